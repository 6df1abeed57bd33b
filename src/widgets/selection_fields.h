#pragma once

#include "models/enums.h"

#include <QAbstractButton>
#include <QColor>
#include <QIcon>
#include <QPointer>
#include <QWidget>
#include <functional>

class QComboBox;
#include <QDialog>
class QLabel;
#include <QLineEdit>
#include <QListWidget>
class QPushButton;

namespace kv {

// The sign of an account balance with its amount. Reports (creditor, debtor, state) on every
// change of the state or of the amount.
class AccountStateAmountField : public QWidget
{
    Q_OBJECT
public:
    using Callback = std::function<void(double creditor, double debtor, AccountStateType state)>;

    AccountStateAmountField(double amount, AccountStateType state, const QString &label,
                            bool readOnly, bool labelAbove, Callback onChanged,
                            QWidget *parent = nullptr);

    double amount() const { return m_amount; }
    AccountStateType state() const { return m_state; }
    void setValues(double amount, AccountStateType state);

    QComboBox *stateList() const { return m_states; }
    QPushButton *amountButton() const { return m_amountButton; }

private:
    void redraw();
    void report();

    double m_amount;
    AccountStateType m_state;
    bool m_readOnly;
    Callback m_onChanged;
    QComboBox *m_states;
    QPushButton *m_amountButton;
};

// The state texts in list order, in the language current when first asked.
const QStringList &accountStateTexts();

// Picks one text of an in-memory list through a popup menu with an optional search box.
// Every dropdown holds its own value, also with several in one form.
class SearchableDropdown : public QWidget
{
    Q_OBJECT
public:
    using Filter = std::function<bool(const QString &item, const QString &search)>;

    SearchableDropdown(Filter filter, QStringList items, bool showSearchBox,
                       std::optional<QString> initialValue = std::nullopt,
                       std::function<void(const QString &)> onChanged = {},
                       const QString &caption = {}, QWidget *parent = nullptr);

    // The case-insensitive "contains" that every caller passes.
    static bool containsIgnoringCase(const QString &item, const QString &search);

    std::optional<QString> value() const { return m_value; }
    void setValue(const QString &value);
    QPushButton *button() const { return m_button; }

    // Opens the menu; the open menu is reachable for keyboard tests.
    void openMenu();
    QDialog *menu() const { return m_menu; }
    QLineEdit *searchBox() const { return m_search; }
    QListWidget *menuList() const { return m_list; }
    // The texts the menu shows now.
    QStringList shownItems() const;

private:
    void refilter(const QString &text);
    void choose(const QString &item);

    Filter m_filter;
    QStringList m_items;
    bool m_showSearchBox;
    std::optional<QString> m_value;
    std::function<void(const QString &)> m_onChanged;
    QPushButton *m_button;
    QPointer<QDialog> m_menu;
    QPointer<QLineEdit> m_search;
    QPointer<QListWidget> m_list;
};

// A labelled drop-down list of texts.
class ChoiceSettingTile : public QWidget
{
    Q_OBJECT
public:
    ChoiceSettingTile(const QString &value, const QString &label, const QStringList &items,
                      const QIcon &icon, std::function<void(const QString &)> onChanged,
                      QWidget *parent = nullptr);
    QString value() const { return m_value; }
    QComboBox *list() const { return m_list; }

private:
    QString m_value;
    QComboBox *m_list;
};

// An on/off switch whose knob shows a check mark when on and a cross when off.
class ToggleSwitch : public QAbstractButton
{
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A labelled on/off switch that reports every change at once.
class SwitchSettingTile : public QWidget
{
    Q_OBJECT
public:
    SwitchSettingTile(bool value, const QString &label, bool bordered, const QColor &borderColour,
                      std::function<void(bool)> onChanged, QWidget *parent = nullptr);
    bool value() const { return m_value; }
    ToggleSwitch *toggle() const { return m_switch; }

private:
    bool m_value;
    ToggleSwitch *m_switch;
};

// A label of at most `lines` lines, cut with an ellipsis.
QLabel *elidedLabel(const QString &text, double size, int lines, QWidget *parent);

} // namespace kv
