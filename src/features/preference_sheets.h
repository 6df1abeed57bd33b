#pragma once

// The theme and language sheets of the sign-in screen: bottom sheets over the window.

#include "features/feature_pages.h"

#include <QDialog>

class QCheckBox;
class QPushButton;

namespace kv {

// A dialog that stands at the bottom of the window, full width, with rounded top corners and
// a small handle; Escape closes it.
class BottomSheet : public QDialog
{
    Q_OBJECT

public:
    explicit BottomSheet(QWidget *window);
    // An entry that reads like a list row; Enter presses it.
    QPushButton *addEntry(const QString &objectName, const QString &text, const QIcon &icon = {});
    void place();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

// "Light", "Dark", "Custom Color" and the "Random Theme Color" switch.
class ThemeSheet : public BottomSheet
{
    Q_OBJECT

public:
    ThemeSheet(ProviderContainer *scope, QWidget *window);
    QCheckBox *randomSwitch() const { return m_random; }

private:
    ProviderContainer *m_scope;
    QCheckBox *m_random;
};

// The colour dialog: each colour tried applies at once; Cancel puts the starting colour back.
// True when the user confirmed.
QCoro::Task<bool> pickThemeColor(ProviderContainer *scope, QWidget *context);

// One entry per selectable profile: Kurdish ("en"), then Persian ("fa").
class LanguageSheet : public BottomSheet
{
    Q_OBJECT

public:
    LanguageSheet(ProviderContainer *scope, QWidget *window);
};

// Closes nothing itself: switches to the profile of the code and stores it as "lang".
void chooseLanguage(ProviderContainer &scope, const QString &localeCode);

} // namespace kv
