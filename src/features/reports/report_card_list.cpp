/*
 * Drives the cards of a paged list whatever their record type: the typed subclass keeps the
 * records and fetches pages, while this base decides when to ask, places the finished cards and
 * shows the empty text or the error. Scrolling, Retry and a page too short to scroll all lead to
 * one request method, which hands over to the subclass, and the answer comes back with cards or a
 * failure. A generation number ties each answer to the reload it belongs to. The view mode kept
 * for a report page is also handled here.
 */
#include "features/reports/report_card_list.h"

#include "core/app_settings.h"
#include "core/texts.h"
#include "features/page_state.h"
#include "widgets/async_value_view.h"
#include "widgets/paged_list.h"
#include "widgets/widget_style.h"

#include <QLabel>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

QString reportCardPageErrorText()
{
    return pageErrorText();
}

namespace {

struct ReportViewModeState
{
    ListViewMode mode = ListViewMode::TABLE;
};

} // namespace

ListViewMode *keptReportViewMode(const QString &name, const PageContext &context, QObject *page)
{
    if (!context.scope)
        return nullptr;
    ReportViewModeState &kept = pageState<ReportViewModeState>(
        name, context, page,
        [] {
            auto s = std::make_unique<ReportViewModeState>();
            // The setting is a plain number cast to the enum, read when the state is created;
            // later toggles change the kept mode, not the setting.
            s->mode = ListViewMode(settingValues().transListView);
            return s;
        },
        [](const ReportViewModeState &) { return true; });
    return &kept.mode;
}

ListViewMode toggledListViewMode(ListViewMode mode)
{
    return mode == ListViewMode::TILE ? ListViewMode::TABLE : ListViewMode::TILE;
}

ReportCardListBase::ReportCardListBase(QWidget *parent)
    : QScrollArea(parent)
{
    setObjectName(u"reportCards"_s);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    m_content = new QWidget;
    m_column = new QVBoxLayout(m_content);
    m_empty = plainLabel(
        Tr {u"هیچ داتایەک نییە"_s, u"داده‌ای وجود ندارد"_s, u"No data"_s},
        m_content);
    m_empty->setObjectName(u"noCards"_s);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->hide();
    m_column->addWidget(m_empty);
    m_error = new LoadErrorPanel(m_content);
    m_column->addWidget(m_error);
    m_column->addStretch(1);
    setWidget(m_content);
    // Retry asks the failed page again; the cards before it stay.
    connect(m_error, &LoadErrorPanel::retryRequested, this, [this] {
        clearError();
        m_error->setError({});
        loadNext();
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // Within 40 pixels of the bottom counts as the end, so with a maximum of 900 the next page
        // is asked from 860 on.
        if (value >= verticalScrollBar()->maximum() - 40)
            loadNext();
    });
}

QList<QWidget *> ReportCardListBase::cardWidgets() const
{
    QList<QWidget *> out;
    for (QWidget *card : m_cards)
        if (card)
            out.append(card);
    return out;
}

void ReportCardListBase::reload()
{
    // An answer still on its way carries the old number, so the subclass drops it and does not
    // call finishPage. That is why m_loading has to be cleared here as well.
    ++m_generation;
    for (QWidget *card : std::as_const(m_cards))
        delete card;
    m_cards.clear();
    clearRecords();
    m_loading = false;
    m_error->setError({});
    m_empty->hide();
    loadNext();
}

void ReportCardListBase::loadNext()
{
    const std::optional<int> page = nextPage();
    if (m_loading || !page || hasError())
        return;
    m_loading = true;
    m_asked.append(*page);
    startPage(*page, m_generation);
}

void ReportCardListBase::finishPage(const QList<QWidget *> &cards,
                                    const std::optional<QString> &error, bool empty)
{
    m_loading = false;
    if (error) {
        m_error->setError(*error);
        Q_EMIT pageFailed(*error);
        return;
    }
    // New cards go in just before the error panel, which keeps the panel and the stretch below
    // them and the cards in record order.
    int at = m_column->indexOf(m_error);
    for (QWidget *card : cards) {
        card->setParent(m_content);
        m_column->insertWidget(at++, card);
        card->show();
        m_cards.append(card);
    }
    m_empty->setVisible(empty);
    Q_EMIT pageLoaded();
    QPointer<ReportCardListBase> self(this);
    // Put off to the event loop so that the layout can give the scroll bar its new range before
    // maybeMore reads it.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->maybeMore();
    });
}

void ReportCardListBase::maybeMore()
{
    // Cards that do not fill the view leave nothing to scroll: the next page comes at once.
    if (isVisible() && verticalScrollBar()->maximum() == 0)
        loadNext();
}

} // namespace kv
