/*
 * Shows the chosen value on a button that opens a popup list, optionally with a search box above
 * it. openMenu builds the popup anew each time, refilter fills its list from m_items, and choose
 * stores the pick, closes the popup and announces it. The popup is deleted when it closes, so
 * refilter, shownItems and choose test their pointers first.
 */
#include "widgets/searchable_dropdown.h"
#include "widgets/widget_style.h"

#include "core/texts.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

// ---- SearchableDropdown ----

SearchableDropdown::SearchableDropdown(QWidget *parent)
    : QWidget(parent)
{
    // Shared by all instances and never counted down, so a number is not reused after a dropdown
    // is destroyed.
    static int counter = 0;
    // Each dropdown its own form name, so two in one form keep two values.
    setObjectName(u"searchable_dropdown_offline_%1"_s.arg(++counter));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    m_caption = plainLabel(this);
    m_caption->setObjectName(u"kvCaption"_s);
    m_caption->setTextFormat(Qt::PlainText);
    m_caption->hide();
    column->addWidget(m_caption);
    m_button = new QPushButton(this);
    m_button->setText(u"  ▾"_s);
    m_button->setStyleSheet(u"QPushButton{text-align:left;padding:6px 10px;}"_s);
    column->addWidget(m_button);
    connect(m_button, &QPushButton::clicked, this, &SearchableDropdown::openMenu);
}

bool SearchableDropdown::containsIgnoringCase(const QString &item, const QString &search)
{
    // Both sides are lowered, so "LIST" finds "Playlist"; an empty search matches every item.
    return item.toLower().contains(search.toLower());
}

QString SearchableDropdown::caption() const
{
    return m_caption->text();
}

void SearchableDropdown::setCaption(const QString &caption)
{
    m_caption->setText(caption);
    m_caption->setVisible(!caption.isEmpty());
}

void SearchableDropdown::setValue(const QString &value)
{
    m_value = value;
    // The arrow belongs to the button text only; m_value stays without it. No picked is emitted
    // here, unlike in choose.
    m_button->setText(value + u"  ▾"_s);
}

void SearchableDropdown::openMenu()
{
    if (m_menu)
        return;
    m_menu = new QDialog(this, Qt::Popup);
    m_menu->setAttribute(Qt::WA_DeleteOnClose);
    auto *column = new QVBoxLayout(m_menu);
    column->setContentsMargins(4, 4, 4, 4);
    if (m_showSearchBox) {
        m_search = new QLineEdit(m_menu);
        m_search->setPlaceholderText(Tr {u"گەڕان"_s, u"جستجو"_s, u"Search"_s}.str());
        column->addWidget(m_search);
        connect(m_search, &QLineEdit::textChanged, this, &SearchableDropdown::refilter);
        // Lets eventFilter see the Down key before the line edit handles it.
        m_search->installEventFilter(this);
        connect(m_search, &QLineEdit::returnPressed, this, [this] {
            // currentRow() is -1 when no row is current, and the first item is taken then. With an
            // empty list Enter does nothing.
            if (m_list->count() > 0)
                choose(m_list->item(m_list->currentRow() < 0 ? 0 : m_list->currentRow())->text());
        });
    }
    m_list = new QListWidget(m_menu);
    column->addWidget(m_list);
    connect(m_list, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *item) { choose(item->text()); });
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { choose(item->text()); });
    // The new search box has not emitted textChanged, so the list needs this first fill; empty
    // text lets all items through.
    refilter(QString());
    // At least 200 wide: a dropdown of 120 gets 200, one of 340 gets 340.
    m_menu->resize(qMax(width(), 200), 260);
    m_menu->move(mapToGlobal(QPoint(0, height())));
    m_menu->show();
    if (m_search)
        m_search->setFocus();
    else
        m_list->setFocus();
}

void SearchableDropdown::refilter(const QString &text)
{
    if (!m_list)
        return;
    m_list->clear();
    for (const QString &item : std::as_const(m_items)) {
        // Without a filter function typing hides nothing.
        if (text.isEmpty() || !m_filter || m_filter(item, text))
            m_list->addItem(item);
    }
    // Makes the first match current, so Enter in the search box picks it.
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
}

QStringList SearchableDropdown::shownItems() const
{
    QStringList shown;
    if (m_list) {
        for (int i = 0; i < m_list->count(); ++i)
            shown.append(m_list->item(i)->text());
    }
    return shown;
}

void SearchableDropdown::choose(const QString &item)
{
    // The value is set before picked goes out, so listeners find it already in place. The callers
    // pass a copy from text(), which does not depend on the list surviving the close.
    setValue(item);
    if (m_menu)
        m_menu->close();
    Q_EMIT picked(item);
}

bool SearchableDropdown::eventFilter(QObject *watched, QEvent *event)
{
    // Down moves from the search box into the list, on its current row. The type comes first:
    // while the menu is torn down its children are no longer what the pointers say.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down
        && m_search && watched == m_search.data() && m_list && m_list->count() > 0) {
        m_list->setFocus();
        if (m_list->currentRow() < 0)
            m_list->setCurrentRow(0);
        // Reports the key as handled, so the line edit does not receive it too.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kv
