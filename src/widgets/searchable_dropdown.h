#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace kv {

// Picks one text of an in-memory list through a popup menu with an optional search box.
// Every dropdown holds its own value, also with several in one form. From the search box,
// Down moves into the list and Enter picks the current row.
class SearchableDropdown : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QStringList items READ items WRITE setItems)
    Q_PROPERTY(bool searchBoxShown READ isSearchBoxShown WRITE setSearchBoxShown)
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
public:
    using Filter = std::function<bool(const QString &item, const QString &search)>;

    explicit SearchableDropdown(QWidget *parent = nullptr);

    // The case-insensitive "contains", the filter unless another is set.
    static bool containsIgnoringCase(const QString &item, const QString &search);

    QStringList items() const { return m_items; }
    void setItems(const QStringList &items) { m_items = items; }
    void setFilter(Filter filter) { m_filter = std::move(filter); }
    bool isSearchBoxShown() const { return m_showSearchBox; }
    void setSearchBoxShown(bool shown) { m_showSearchBox = shown; }
    QString caption() const;
    void setCaption(const QString &caption);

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

Q_SIGNALS:
    void picked(const QString &item);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refilter(const QString &text);
    void choose(const QString &item);

    Filter m_filter = &SearchableDropdown::containsIgnoringCase;
    QStringList m_items;
    bool m_showSearchBox = false;
    std::optional<QString> m_value;
    QLabel *m_caption;
    QPushButton *m_button;
    QPointer<QDialog> m_menu;
    QPointer<QLineEdit> m_search;
    QPointer<QListWidget> m_list;
};

} // namespace kv
