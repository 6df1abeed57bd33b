/*
 * Joins a text bar to a floating list of entries that a notifier loads page by page. Typing, the
 * search button or the Down key opens the panel, hands the bar's text to the notifier and asks for
 * page 1; the notifier's changed signal then rebuilds the list. Scrolling to the end asks for the
 * next page, with m_fetching holding back further requests until changed arrives. Choosing a row
 * closes the panel, puts the name in the bar and reports the entry after a delay, while Escape or
 * leaving the field reports a dismissal.
 */
#include "widgets/entity_picker_field.h"

#include "core/texts.h"
#include "widgets/icons.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace kv {

// A name "Cash" with 3 items becomes "Cash (3)"; a count of 0 or less leaves the name alone.
QString entityPickerTitle(const PickerEntry &entry)
{
    if (entry.itemCount > 0)
        return entry.name + u" ("_s + QString::number(entry.itemCount) + u')';
    return entry.name;
}

EntityPickerField::EntityPickerField(PickerNotifierCore *notifier, EntityPickerOptions options,
                                     QWidget *parent)
    : QFrame(parent)
    , m_notifier(notifier)
    , m_options(std::move(options))
{
    setObjectName(u"entityPickerField"_s);
    setFrameShape(QFrame::StyledPanel);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    if (m_options.leadingButton)
        row->addWidget(m_options.leadingButton);
    m_bar = new QLineEdit(m_options.initialText);
    m_bar->setObjectName(u"entityPickerBar"_s);
    m_bar->setFrame(false);
    m_bar->setPlaceholderText(m_options.label);
    m_bar->setAccessibleName(m_options.label);
    QFont hint = m_bar->font();
    // Italic marks the placeholder. The textEdited handler and setText() repeat this, so the font
    // follows the text however it changes.
    hint.setItalic(m_bar->text().isEmpty());
    m_bar->setFont(hint);
    row->addWidget(m_bar, 1);
    for (QWidget *w : std::as_const(m_options.trailingButtons))
        row->addWidget(w);
    m_search = new QToolButton;
    m_search->setObjectName(u"entityPickerSearch"_s);
    m_search->setIcon(namedIcon(u"edit-find"_s));
    m_search->setAccessibleName(Tr {u"گەڕان"_s, u"جستجو"_s, u"Search"_s});
    m_search->setAutoRaise(true);
    // Taking the focus from the bar would look like leaving the field and close an open panel.
    m_search->setFocusPolicy(Qt::NoFocus);
    row->addWidget(m_search);
    setFocusProxy(m_bar);

    // The panel floats over the window under the bar, so the form beneath keeps its layout.
    m_panel = new QFrame;
    m_panel->setObjectName(u"entityPickerPanel"_s);
    m_panel->setFrameShape(QFrame::StyledPanel);
    m_panel->setAutoFillBackground(true);
    auto *column = new QVBoxLayout(m_panel);
    column->setContentsMargins(2, 2, 2, 2);
    m_list = new QListView;
    m_list->setObjectName(u"entityPickerList"_s);
    // Entries with a description take two lines, so rows differ in height.
    m_list->setUniformItemSizes(false);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_model = new QStandardItemModel(m_list);
    m_list->setModel(m_model);
    column->addWidget(m_list);
    m_panel->hide();

    m_bar->installEventFilter(this);
    m_list->installEventFilter(this);
    // textEdited reports only the user's typing, so setText() starts no search and opens no panel.
    connect(m_bar, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_options.readOnly)
            return;
        QFont f = m_bar->font();
        f.setItalic(text.isEmpty());
        m_bar->setFont(f);
        if (m_notifier)
            m_notifier->setSearchText(text);
        if (isPanelOpen())
            fetchFirstPage();
        else
            openPanel();
    });
    connect(m_search, &QToolButton::clicked, this, [this] { openPanel(); });
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &i) { choose(i.row()); });
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // Acts only at the very bottom, and not while a page is on its way, since one scroll can
        // report the maximum more than once. Page 1 is left to fetchFirstPage().
        if (!m_notifier || m_fetching || value < m_list->verticalScrollBar()->maximum())
            return;
        if (const std::optional<int> next = m_notifier->nextPageKey(); next && *next > 1) {
            m_fetching = true;
            [[maybe_unused]] QCoro::Task<void> more = m_notifier->fetchPage(*next, pageSize);
        }
    });
    if (m_notifier)
        connect(m_notifier, &NotifierBase::changed, this, [this] {
            // Cleared on any change, a failed fetch that reports one included, so scrolling can
            // ask again.
            m_fetching = false;
            if (isPanelOpen())
                showEntries();
        });
    setReadOnly(m_options.readOnly);
}

EntityPickerField::~EntityPickerField()
{
    delete m_panel; // it floats over the window, outside this widget
}

bool EntityPickerField::isPanelOpen() const
{
    return m_panel && m_panel->isVisible();
}

void EntityPickerField::setText(const QString &text)
{
    m_bar->setText(text);
    QFont f = m_bar->font();
    f.setItalic(text.isEmpty());
    m_bar->setFont(f);
}

// Waits for the event loop, so several calls in a row cost one update: "A" then "B" writes only
// "B". The value is compared at that time, and equal text is left alone because setting it would
// move the cursor.
void EntityPickerField::setValueText(const QString &text)
{
    m_valueText = text;
    if (m_resyncQueued)
        return;
    m_resyncQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_resyncQueued = false;
        if (m_bar->text() != m_valueText)
            setText(m_valueText);
    });
}

QString EntityPickerField::text() const
{
    return m_bar->text();
}

void EntityPickerField::setReadOnly(bool readOnly)
{
    m_options.readOnly = readOnly;
    m_bar->setReadOnly(readOnly);
    m_search->setEnabled(!readOnly);
    if (readOnly)
        closePanel();
}

void EntityPickerField::openPanel()
{
    if (m_options.readOnly || !m_notifier)
        return;
    // Done at each opening because the field may have been moved to another window since. The
    // panel must be the window's child before placePanel(), which works in window coordinates.
    // setParent() also hides it, so show() has to follow.
    if (m_panel->parentWidget() != window()) {
        m_panel->setParent(window());
        m_panel->setLayoutDirection(layoutDirection());
    }
    placePanel();
    m_panel->show();
    m_panel->raise();
    // Set before fetching, so page 1 is for the text now in the bar. showEntries() then fills the
    // panel with what the notifier already holds, without waiting for the answer.
    m_notifier->setSearchText(m_bar->text());
    fetchFirstPage();
    showEntries();
}

void EntityPickerField::closePanel()
{
    if (!isPanelOpen())
        return;
    m_panel->hide();
}

// A closed panel needs nothing, since opening it fetches page 1 anyway.
void EntityPickerField::refresh()
{
    if (isPanelOpen())
        fetchFirstPage();
}

void EntityPickerField::fetchFirstPage()
{
    if (!m_notifier)
        return;
    // Set before the call: the coroutine runs at once up to its first wait and could report a
    // change by then, which must find the flag set to clear it. Dropping the task doesn't cancel
    // it; the result comes through changed.
    m_fetching = true;
    [[maybe_unused]] QCoro::Task<void> first = m_notifier->fetchPage(1, pageSize);
}

// Under the bar: 500 × 600 at most, and no more than 60 % of the window's height.
void EntityPickerField::placePanel()
{
    QWidget *w = window();
    const QPoint under = mapTo(w, QPoint(0, height()));
    // At least 280 even under a narrow field: 200 gives 280, 350 stays, 700 gives 500.
    const int width = qMin(500, qMax(this->width(), 280));
    // As high as its rows need, within the limits.
    const int rows = qMax(1, m_model->rowCount());
    // The list's hint is -1 without rows, so the text height plus 8 stands in.
    const int row = qMax(m_list->sizeHintForRow(0), fontMetrics().height() + 8);
    // In a window 800 high the limit is 480: 5 rows of 30 need 166 and get it, 20 rows need 616
    // and are cut to 480.
    const int height = std::min({600, int(w->height() * 0.6), rows * row + 16});
    // Right-to-left lines up the right edges: a field at 600, 200 wide, with a 280 panel gives
    // 520.
    int x = layoutDirection() == Qt::RightToLeft ? under.x() + this->width() - width : under.x();
    x = qBound(0, x, qMax(0, w->width() - width));
    // Too little room below moves the panel up, over the bar if need be. With the bar ending at
    // 700 in a window 800 high, a panel of 166 starts at 634.
    const int y = qMin(under.y(), qMax(0, w->height() - height));
    m_panel->setGeometry(x, y, width, height);
}

// Rebuilds m_entries and the rows together, so a row number is also an index into m_entries;
// choose() relies on that. The message row has no entry, so choosing it does nothing.
void EntityPickerField::showEntries()
{
    m_entries.clear();
    m_model->clear();
    if (!m_notifier)
        return;
    for (int row = 0; row < m_notifier->entryCount(); ++row) {
        const PickerEntry e = m_notifier->entryAt(row);
        m_entries.append(e);
        QString text = entityPickerTitle(e);
        auto *item = new QStandardItem(text);
        if (!e.description.isEmpty())
            item->setText(text + u'\n' + e.description);
        item->setToolTip(text);
        m_model->appendRow(item);
    }
    if (m_entries.isEmpty()) {
        const bool failed = !m_notifier->error().isEmpty();
        auto *item = new QStandardItem(failed ? u"Something Went Wrong!"_s
                                              : u"No More Items Found!"_s);
        // Enabled but not selectable, as it is a message and not a choice.
        item->setFlags(Qt::ItemIsEnabled);
        m_model->appendRow(item);
    }
    // The number of rows has changed, and the panel's height depends on it.
    if (isPanelOpen())
        placePanel();
}

void EntityPickerField::choose(int row)
{
    if (row < 0 || row >= m_entries.size())
        return;
    // A copy, because m_entries may be rebuilt before the delayed report goes out.
    const PickerEntry chosen = m_entries.at(row);
    // Closed before the focus moves back to the bar, so the list's FocusOut isn't taken for a
    // dismissal.
    closePanel();
    setText(chosen.name);
    m_bar->setFocus();
    QTimer::singleShot(reportDelayMs, this, [this, chosen] { Q_EMIT entityChosen(chosen); });
}

bool EntityPickerField::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched == m_bar && key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier) {
            if (!isPanelOpen())
                openPanel();
            // Asked again because openPanel() refuses when the field is read-only or has no
            // notifier.
            if (isPanelOpen()) {
                m_list->setFocus();
                if (!m_list->currentIndex().isValid() && m_model->rowCount() > 0)
                    m_list->setCurrentIndex(m_model->index(0, 0));
            }
            return true;
        }
        if (key->key() == Qt::Key_Escape && isPanelOpen()) {
            // Hidden before the focus moves, so FocusOut finds no open panel and dismissed is sent
            // once.
            closePanel();
            m_bar->setFocus();
            Q_EMIT dismissed();
            return true;
        }
        if (watched == m_list && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            choose(m_list->currentIndex().row());
            return true;
        }
    }
    if (event->type() == QEvent::FocusOut && isPanelOpen()) {
        // Leaving the field (Tab, a click elsewhere) closes the panel.
        QTimer::singleShot(0, this, [this] {
            // Looked up a turn later, when the focus has settled. Moving between the bar and the
            // list keeps the panel, and a panel closed in the meantime sends nothing more.
            QWidget *now = QApplication::focusWidget();
            if (now != m_bar && now != m_list && isPanelOpen()) {
                closePanel();
                Q_EMIT dismissed();
            }
        });
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace kv
