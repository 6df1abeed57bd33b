/*
 * Builds the starting statistics filters of two lists and shows a filter's figures as a column of
 * tiles. The strip watches the statistics provider for its filter, and every answer that is not
 * loading replaces the tiles or shows the failure label, then emits shown. Refreshing invalidates
 * the provider's result and watches anew. Without a scope the strip stays empty.
 */
#include "features/list_statistics.h"

#include "api/statistics_source.h"
#include "core/language_profile.h"
#include "core/texts.h"
#include "models/enum_names.h"
#include "models/info_type.h"
#include "platform/state/provider_container.h"
#include "widgets/async_value_view.h"
#include "widgets/icons.h"
#include "widgets/report_command_menu.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

StatisticsFilter customerListStatisticsFilter()
{
    return initStatisticsFilter(DateRangeArgsType::non, {InfoType::Debtor, InfoType::Creditor});
}

StatisticsFilter historyStatisticsFilter()
{
    return initStatisticsFilter(DateRangeArgsType::thisDay, {InfoType::Recive, InfoType::Pay});
}

StatisticsStrip::StatisticsStrip(const PageContext &context, StatisticsFilter filter,
                                 const QString &name, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_filter(std::move(filter))
{
    setObjectName(name);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_failure = new QLabel(Tr {u"شکستی هێنا"_s, u"ناموفق"_s, u"Faild"_s}, this);
    m_failure->setObjectName(name + u"Failed"_s);
    m_failure->hide();
    m_column->addWidget(m_failure);
    follow();
}

void StatisticsStrip::refreshFigures()
{
    if (!m_context.scope)
        return;
    // Invalidated before the new watch, so that the watch asks for new figures instead of getting
    // the kept ones.
    m_context.scope->invalidate(statisticsResultProvider()(m_filter));
    follow();
}

void StatisticsStrip::follow()
{
    if (!m_context.scope)
        return;
    // The old context object goes before a new one is made, so repeated refreshes do not pile up
    // watches.
    delete m_watch;
    m_watch = new QObject(this);
    QPointer<StatisticsStrip> self(this);
    const auto show = [self](const AsyncValue<ApiResult<QList<StatisticsItem>>> &figures) {
        // While figures load, the earlier tiles stay in place and shown is not emitted.
        if (!self || figures.isLoading())
            return;
        qDeleteAll(self->m_tiles);
        self->m_tiles.clear();
        const std::optional<ApiResult<QList<StatisticsItem>>> &result = figures.value();
        // Failure is a read without a value, an answer carrying an error, or one without data. An
        // empty list is none of these: it gives no tiles and no failure label.
        const bool failed = !result || !apiResultHasNoError(*result) || !result->data();
        self->m_failure->setVisible(failed);
        if (!failed) {
            for (const StatisticsItem &item : *result->data()) {
                SummaryTileData data;
                data.value = toLocalDigits(currentProfile(), item.valueStr);
                // Named now: the figures may have been read under another language.
                data.caption = infoTypeLabels(item.kind);
                data.count = item.count;
                // Black at 31 of 255, about 12 percent opaque.
                data.colour = QColor(0, 0, 0, 31);
                data.icon = materialIcon(IconCode::Refresh);
                data.onTap = [self] {
                    if (self)
                        self->refreshFigures();
                };
                auto *tile = new SummaryTile(data, self);
                tile->setObjectName(self->objectName() + u'_' + enumName(item.kind));
                self->m_column->addWidget(tile);
                self->m_tiles << tile;
            }
        }
        Q_EMIT self->shown();
    };
    // The same function handles the value watch returns at once and the later ones, so figures
    // already held appear without waiting for a change.
    show(m_context.scope->watch(statisticsResultProvider()(m_filter), m_watch.data(), show));
}

} // namespace kv
