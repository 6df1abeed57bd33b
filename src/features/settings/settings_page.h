#pragma once

// The settings screen: the firm's server rows and this device's preferences in one list,
// each applied the moment it changes.

#include "features/feature_pages.h"
#include "features/settings/settings_state.h"

#include <QWidget>
#include <functional>

class QFormLayout;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace kv {

// The firm's logo with its edit button (managers only), which opens the image picker; shown
// on the settings and the print settings screens.
QWidget *firmLogoTile(const PageContext &context, bool manager);

class SettingsPage : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsPage(const PageContext &context, QWidget *parent = nullptr);

    SettingsState &state() { return m_state; }
    // The control of a setting by its row or preference key (the object name of the tile).
    QWidget *tile(const QString &key) const;
    // Shows the values in force in every control again.
    void refresh();
    QString lastError() const { return m_lastError; }

Q_SIGNALS:
    // After each save: the key and the message shown, empty when it was stored.
    void saveFinished(const QString &key, const QString &error);

private:
    void build();
    void finish(const QString &key, const QString &error);
    QFormLayout *section(const QString &title);
    void addRowText(QFormLayout *form, const QString &name, const QString &title,
                    bool multiLine = false, bool numeric = false, bool enabled = true);
    void addRowSwitch(QFormLayout *form, const QString &name, const QString &title);
    void addPreferenceSwitch(QFormLayout *form, const QString &key, const QString &title,
                             bool defaultValue, SettingEditor editor);
    void addChoice(QFormLayout *form, const QString &key, const QString &title,
                   const QStringList &items, std::function<QString()> current,
                   std::function<void(const QString &)> pick, bool enabled = true);
    void openBanner();
    void pickDefaultCustomer();

    PageContext m_context;
    // The page scope's, kept across a rebuild of the page.
    SettingsState &m_state;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_column = nullptr;
    QList<std::function<void()>> m_refreshers;
    QString m_lastError;
};

} // namespace kv
