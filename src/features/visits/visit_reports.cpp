/*
 * Builds the two field reports, tracking points and visits, as pages of cards over paged models.
 * Search text, filter dialog and refresh button write to a filter held in a shared provider, set
 * its page back to 1 and refresh the model, which then reads that filter. The dialog edits a
 * separate ReportFilter kept in the page state, and the apply functions copy it into the list's
 * filter. One delegate paints the cards of both pages from a small record that each page fills by
 * row; it also fixes where the pin lies, so that a click there can open the place on the map.
 */
#include "features/visits/visit_reports.h"

#include "core/date_format.h"
#include "core/language_profile.h"
#include "core/texts.h"
#include "features/command_menu.h"
#include "features/page_state.h"
#include "features/selectors.h"
#include "features/visits/visit_data.h"
#include "features/visits/visit_lists.h"
#include "models/enum_names.h"
#include "widgets/filter_dialog.h"
#include "widgets/icons.h"
#include "widgets/report_command_menu.h"
#include "widgets/report_view.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// The pages act on these values and not on an entry's position, so entries can be reordered. 0 has
// to stay unused: the tracking page takes it for a tap that matches no entry.
enum Command { Filters = 1, View = 3, Print = 4, Refresh = 5 };

QList<MenuEntry> headerEntries()
{
    return {
        {materialIcon(0xe152), Tr {u"فلتەرەکان"_s, u"فیلتر"_s, u"Filters"_s}, Filters},
        {materialIcon(IconCode::Print), Tr {u"چاپکردن"_s, u"چاپ"_s, u"Print"_s}, Print},
        {materialIcon(IconCode::Refresh), Tr {u"نوێکردنەوە"_s, u"تازه کردن"_s, u"Refresh"_s}, Refresh},
        {materialIcon(IconCode::View), Tr {u"نیشاندان"_s, u"نمایش"_s, u"View"_s}, View},
    };
}

QLabel *reportTitle(const Tr &second, QWidget *parent)
{
    auto *title = new QLabel(Tr {u"ڕاپۆرت"_s, u"گزارش"_s, u"Report"_s}.str() + u" "_s + second.str(),
                             parent);
    title->setObjectName(u"reportTitle"_s);
    title->setAlignment(Qt::AlignCenter);
    title->setContentsMargins(0, 5, 0, 5);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    return title;
}

// Wraps the customer and visitor services, which return a Customer, into the pickers the report
// form expects. A service that is not set gives an empty picker, and a cancelled choice is passed
// on as nothing.
ReportViewPickers visitorPickers(ProviderContainer &scope)
{
    ReportViewPickers pickers;
    const FeatureServices services = scope.read(featureServicesProvider);
    const auto pickerOf = [](auto pick) -> RecordPicker {
        if (!pick)
            return {};
        // The service is captured by value because the services copy is local to this function,
        // while the picker is called later from the form.
        return [pick](QWidget *context) -> QCoro::Task<std::optional<PickedRecord>> {
            const std::optional<Customer> chosen = co_await pick(context);
            if (!chosen)
                co_return std::nullopt;
            co_return PickedRecord {chosen->id, chosen->name, chosen->accountRef};
        };
    };
    pickers.customer = pickerOf(services.pickCustomer);
    pickers.visitor = pickerOf(services.pickVisitor);
    return pickers;
}

// The pin's click on a card of the list.
void onPinClicked(QListView *list, std::function<void(int)> open)
{
    // The pin is painted, not a widget, so a click on the card is tested against the pin's
    // rectangle. The clicked signal carries no position, hence the cursor; it is mapped to the
    // viewport because visualRect uses those coordinates. The list as context object ends the
    // connection with the list.
    QObject::connect(list, &QListView::clicked, list, [list, open](const QModelIndex &index) {
        const QPoint at = list->viewport()->mapFromGlobal(QCursor::pos());
        const QRect card = list->visualRect(index);
        if (FieldCardDelegate::pinRect(card, list->layoutDirection()).contains(at)
)
            open(index.row());
    });
}

bool openPlaceInMap(ProviderContainer &scope, double latitude, double longitude)
{
    const FeatureServices services = scope.read(featureServicesProvider);
    // False when no map service is set; the pages do not use the result, so the click then has no
    // effect.
    return services.openMapAt && services.openMapAt(latitude, longitude);
}

} // namespace

QCoro::Task<bool> showReportPanelDialog(QWidget *context, ReportView *view)
{
    co_return co_await showFilterDialog(context, view, FilterBoxKind::Responsive);
}

QString trackingCardTitle(const Tracking &point)
{
    // The range is tested before the cast, so a kind the enum does not know shows its number: type
    // -1 with id 12 gives "-1: 12".
    const QString kind = point.typeRef >= 0 && point.typeRef < enumCount<SubscriptionPositionEnum>()
        ? enumName(SubscriptionPositionEnum(point.typeRef))
        : QString::number(point.typeRef);
    return kind + u": "_s + QString::number(point.id);
}

QString trackingVisitorText(const Tracking &point)
{
    // The id in front tells visitors of the same name apart, as in "7.name".
    return QString::number(point.visitorRef) + u"."_s + point.visitorName;
}

QString trackingPositionText(const Tracking &point)
{
    // Longitude comes first here, the reverse of the order openPlaceInMap takes. Six fixed
    // decimals: 45.5 and 35.25 give "45.500000,35.250000".
    return QString::number(point.longitudes, 'f', 6) + u","_s
        + QString::number(point.latitudes, 'f', 6);
}

QString visitCardTitle(const Visit &visit)
{
    return visit.typeName + u": "_s + QString::number(visit.id);
}

ReportFilter trackingReportFilter(bool everyone)
{
    // Unlike the visit report, this one starts with the date range set to thisDay.
    ReportFilter filter(true, false, false, everyone, std::nullopt, true,
                        DateRangeArgsType::thisDay);
    return filter;
}

ReportFilter visitReportFilter(bool everyone)
{
    return ReportFilter(true, true, false, everyone, std::nullopt, true);
}

// Copies just the fields the form edits, so the search text in contain survives. The visitor goes
// into accountRef, with 0 when none is chosen. The page is set to 0 here, and openFilters sets it
// to 1 once the dialog closes.
void applyTrackingReportFilter(const ReportFilter &from, TrackingFilter &to)
{
    to.page = 0;
    to.dateRange = from.dateRange;
    to.accountRef = from.visitorId.value_or(0);
}

// An unset visitor or customer becomes 0. The visit type and state are left alone, since the panel
// and the state bar write them straight into this filter.
void applyVisitReportFilter(const ReportFilter &from, VisitListFilter &to)
{
    to.page = 0;
    to.visitorRef = from.visitorId.value_or(0);
    to.customerRef = from.customerId.value_or(0);
    to.dateRange = from.dateRange;
}

FieldCardDelegate::FieldCardDelegate(CardOf cardOf, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_cardOf(std::move(cardOf))
{
}

// Shared by painting and click testing, so both must pass the full card rectangle. For a card of
// 300 by 120 at 0,0 the inset right edge is 291 and the bottom 115, which puts the 32 pixel pin at
// 251,77, or at 16,77 from right to left.
QRect FieldCardDelegate::pinRect(const QRect &card, Qt::LayoutDirection direction)
{
    const QRect inner = card.adjusted(8, 4, -8, -4);
    const int size = 32;
    const int x = direction == Qt::RightToLeft ? inner.left() + 8 : inner.right() - 8 - size;
    return QRect(x, inner.bottom() - size - 6, size, size);
}

QSize FieldCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // Must match the 14 point bold font that paint uses for the title and the band. With font
    // heights of 22 and 16 the card is 44 + 32 + 56 = 132 high; the band then ends at 56 and the
    // pin starts at 89, so a larger font or another row in paint needs a change here too.
    const QFontMetrics big(QFont(option.font.family(), 14, QFont::Bold));
    return QSize(300, big.height() * 2 + option.fontMetrics.height() * 2 + 56);
}

void FieldCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    const QVariant kind = index.data(PagedListModelBase::RowKindRole);
    // The model also has rows that are not records. They show their display text and must return
    // before m_cardOf, which looks up a record by row. A model without this role has its rows
    // treated as records.
    if (kind.isValid() && kind.toInt() != int(PagedListModelBase::RowKind::Record)) {
        painter->save();
        painter->setPen(option.palette.color(QPalette::Text));
        painter->drawText(option.rect, Qt::AlignCenter, index.data(Qt::DisplayRole).toString());
        painter->restore();
        return;
    }
    const Card card = m_cardOf(index.row());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect box = option.rect.adjusted(8, 4, -8, -4);
    painter->setPen(option.palette.color(QPalette::Mid));
    painter->setBrush(option.palette.color(QPalette::Base));
    painter->drawRoundedRect(box, 8, 8);
    const bool rtl = option.direction == Qt::RightToLeft;
    // The painter mirrors left and right in a right-to-left profile; the rectangles below are
    // placed by hand.
    painter->setLayoutDirection(option.direction);
    // Left and right stand for start and end here: drawText swaps them once the painter's
    // direction is right to left.
    const Qt::Alignment lead = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment trail = Qt::AlignRight | Qt::AlignVCenter;
    QFont big = option.font;
    big.setPointSize(14);
    big.setBold(true);
    const QFontMetrics bigMetrics(big);
    const QRect inner = box.adjusted(12, 6, -12, -6);
    QRect row(inner.left(), inner.top(), inner.width(), bigMetrics.height());
    painter->setPen(option.palette.color(QPalette::Text));
    painter->setFont(option.font);
    painter->drawText(row, trail, card.date);
    painter->setFont(big);
    // The title gives up the date's width plus a gap of 12, taken off the side where the date
    // stands. In a row of 260 with a date of 100 it keeps 148 and is elided to that. The date is
    // measured in the normal font, the one it was drawn with.
    const int dateWidth = option.fontMetrics.horizontalAdvance(card.date) + 12;
    QRect titleRect = row.adjusted(rtl ? dateWidth : 0, 0, rtl ? 0 : -dateWidth, 0);
    painter->drawText(titleRect, lead, bigMetrics.elidedText(card.title, Qt::ElideRight, titleRect.width()));
    // Placed 4 pixels under the title row. The text is elided to the width less 12, which matches
    // the 6 pixel margin on both sides.
    QRect band(inner.left(), row.bottom() + 4, inner.width(), bigMetrics.height());
    painter->fillRect(band, option.palette.color(QPalette::AlternateBase));
    painter->drawText(band.adjusted(6, 0, -6, 0), lead,
                      bigMetrics.elidedText(card.band, Qt::ElideRight, band.width() - 12));
    // The chips, then the pin at the far end.
    painter->setFont(option.font);
    // Takes option.rect and not box: pinRect makes the inset itself, and the click test passes the
    // full rectangle as well. Passing box would shift the painted pin away from the place that
    // reacts.
    const QRect pin = pinRect(option.rect, option.direction);
    // The leading edge of the next chip. From left to right, a text 50 wide makes a chip of 66, so
    // the next one after 20 starts at 94; from right to left the chip extends to the left of x and
    // x decreases.
    int x = rtl ? inner.right() : inner.left();
    const int chipHeight = option.fontMetrics.height() + 8;
    const int chipTop = pin.center().y() - chipHeight / 2;
    for (const QString &chip : card.chips) {
        const int w = option.fontMetrics.horizontalAdvance(chip) + 16;
        const QRect r(rtl ? x - w : x, chipTop, w, chipHeight);
        painter->setPen(option.palette.color(QPalette::Mid));
        painter->setBrush(option.palette.color(QPalette::Button));
        painter->drawRoundedRect(r, chipHeight / 2.0, chipHeight / 2.0);
        painter->setPen(option.palette.color(QPalette::ButtonText));
        painter->drawText(r, Qt::AlignCenter, chip);
        x = rtl ? x - w - 8 : x + w + 8;
    }
    // Painted last, so the pin lies on top of whatever the chips have drawn.
    materialIcon(IconCode::LocationPin, option.palette.color(QPalette::Highlight))
        .paint(painter, pin);
    painter->restore();
}

TrackingReportPage::TrackingReportPage(const PageContext &context, QWidget *parent)
    : FeaturePage(context, u"TrackingReportPage"_s, Tr {u"چاودێری"_s, u"ردیابی"_s, u"Tracking"_s},
                  parent)
{
    const bool everyone = seesEveryVisitor(currentUserAccess(scope()).role);
    // The dialog's filter is kept in the page state because openFilters gives the form a pointer
    // to it. The role decides whether the form starts with the choice of everyone.
    m_state = &pageState<FieldReportState>(u"TrackingReportState"_s, context, this, [everyone] {
        return std::make_unique<FieldReportState>(FieldReportState {trackingReportFilter(everyone)});
    });
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    CommandMenu::Options options;
    options.onSearch = [this](const QString &text) { search(text); };
    options.commands = headerEntries();
    m_commands = new CommandMenu(&scope(), options, body);
    // This menu reports the position tapped, so it is looked up in a list built afresh;
    // headerEntries must therefore give the same order on each call.
    connect(m_commands->commands(), &ButtonRow::tapped, this, [this](int i) {
        const QList<MenuEntry> entries = headerEntries();
        const int value = i >= 0 && i < entries.size() ? entries.at(i).value : 0;
        if (value == Filters)
            openFilters();
        else if (value == Refresh)
            m_points->refresh();
    });
    layout->addWidget(m_commands);
    layout->addWidget(reportTitle(Tr {u"چاودێری"_s, u"ردیابی"_s, u"Tracking"_s}, body));

    m_points = new TrackingPagedNotifier(&scope(), this);
    auto *list = new PagedListView(body);
    list->setObjectName(u"trackingCards"_s);
    m_list = list;
    list->setModel(m_points);
    // Cards are made from the model's record at each paint and not stored, so a refreshed record
    // shows without any further update here.
    list->setItemDelegate(new FieldCardDelegate(
        [this](int row) {
            const Tracking &p = m_points->record(row);
            return FieldCardDelegate::Card {trackingCardTitle(p), formatDateTime(p.date),
                                            trackingVisitorText(p),
                                            {trackingPositionText(p),
                                             QString::number(p.distance) + u"m"_s}};
        },
        list));
    onPinClicked(list, [this](int row) { openPlace(row); });
    layout->addWidget(list, 1);

    m_refresh = new ScrollTopRefreshButton(body);
    m_refresh->setList(list);
    connect(m_refresh, &ScrollTopRefreshButton::refreshRequested, this, [this] {
        // The page is put back before the refresh because the model reads the shared filter when
        // it asks for records.
        scope().notifier(trackingFilterProvider)->value.page = 1;
        m_points->refresh();
    });
    layout->addWidget(m_refresh, 0, Qt::AlignHCenter);
    setBody(body);
}

void TrackingReportPage::search(const QString &text)
{
    // Changed in place through the reference. A new text makes a new result, so the page goes back
    // to 1 before the refresh.
    TrackingFilter &filter = scope().notifier(trackingFilterProvider)->value;
    filter.contain = text;
    filter.page = 1;
    m_points->refresh();
}

QCoro::Task<void> TrackingReportPage::openFilters()
{
    QPointer<TrackingReportPage> self(this);
    ReportViewOptions form;
    form.filter = &m_state->filter;
    form.pickers = visitorPickers(scope());
    // The form may call this while the dialog is open, so it holds a guarded pointer to the page
    // and finds the list's filter anew at the time of the call.
    form.onApply = [self] {
        if (self)
            applyTrackingReportFilter(self->m_state->filter,
                                      self->scope().notifier(trackingFilterProvider)->value);
    };
    auto *view = new ReportView(form);
    view->setObjectName(u"trackingFilterView"_s);
    m_filterView = view;
    co_await showReportPanelDialog(this, view);
    if (!self)
        co_return;
    // However the dialog closed, the list starts again from its first page.
    scope().notifier(trackingFilterProvider)->value.page = 1;
    m_points->refresh();
}

void TrackingReportPage::refresh()
{
    m_points->refresh();
}

void TrackingReportPage::openPlace(int row)
{
    // The list has rows that are not records, such as those paint shows as plain text, and they
    // must not reach record().
    if (row < 0 || row >= m_points->recordCount())
        return;
    const Tracking &p = m_points->record(row);
    openPlaceInMap(scope(), p.latitudes, p.longitudes);
}

VisitsReportPanel::VisitsReportPanel(ProviderContainer *scope, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
{
    setObjectName(u"visitsReportPanel"_s);
    // Reduces the chosen item group to its id and name, the two values the filter stores. The
    // scope is held as a bare pointer, so it has to outlive the panel.
    m_pick = [scope](QWidget *over) -> QCoro::Task<std::optional<std::pair<qint64, QString>>> {
        const std::optional<Itemgroup> chosen
            = co_await pickItemGroup(*scope, over, ItemgroupPart::VisitType);
        if (!chosen)
            co_return std::nullopt;
        co_return std::pair {chosen->id, chosen->name};
    };
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_tile = new QPushButton(this);
    m_tile->setObjectName(u"visitTypeTile"_s);
    m_tile->setIcon(materialIcon(0xe0ee));
    m_tile->setMinimumHeight(60);
    m_tile->setStyleSheet(u"text-align: left; padding: 0 12px"_s);
    // One method serves both buttons: false opens the picker, true clears the type.
    connect(m_tile, &QPushButton::clicked, this, [this] { pickVisitTypeFilter(false); });
    row->addWidget(m_tile, 1);
    m_clear = new QPushButton(materialIcon(IconCode::Clear), QString(), this);
    m_clear->setObjectName(u"visitTypeClear"_s);
    connect(m_clear, &QPushButton::clicked, this, [this] { pickVisitTypeFilter(true); });
    row->addWidget(m_clear);
    // The panel is made anew for each opening of the dialog, so it reads the type chosen earlier
    // from the shared filter.
    showType();
}

void VisitsReportPanel::showType()
{
    const VisitListFilter &filter = m_scope->notifier(visitListFilterProvider)->value;
    m_tile->setText(Tr {u"دۆخ"_s, u"وضعیت"_s, u"Status"_s}.str()
                    + (filter.typeName.isEmpty() ? QString() : u"   "_s + filter.typeName));
}

// Writes straight into the shared list filter without waiting for the form's apply. Clearing sets
// id 0 and an empty name together, since the tile shows the name while the id goes with the
// filter; changing one alone would let them disagree.
QCoro::Task<void> VisitsReportPanel::pickVisitTypeFilter(bool clear)
{
    QPointer<VisitsReportPanel> self(this);
    QPointer<FilterHolder<VisitListFilter>> holder(m_scope->notifier(visitListFilterProvider));
    if (clear) {
        holder->value.typeRef = 0;
        holder->value.typeName.clear();
        showType();
        co_return;
    }
    auto picking = m_pick(this);
    const std::optional<std::pair<qint64, QString>> chosen = co_await picking;
    // The dialog may close, or the filter's holder go, while the picker is open. A cancelled pick
    // keeps the type as it was.
    if (!self || !holder || !chosen)
        co_return;
    holder->value.typeRef = chosen->first;
    holder->value.typeName = chosen->second;
    showType();
}

VisitReportPage::VisitReportPage(const PageContext &context, QWidget *parent)
    : FeaturePage(context, u"VisitReportPage"_s, Tr {u"سەردان"_s, u"ویزیت"_s, u"Visit"_s}, parent)
{
    const bool everyone = seesEveryVisitor(currentUserAccess(scope()).role);
    m_state = &pageState<FieldReportState>(u"VisitReportState"_s, context, this, [everyone] {
        return std::make_unique<FieldReportState>(FieldReportState {visitReportFilter(everyone)});
    });
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    m_commands = new ReportCommandMenu(
        {.entries = headerEntries(), .onSearch = [this](const QString &text) { search(text); }}, body);
    // This menu passes the entry's own value, so no lookup by position is needed as on the
    // tracking page.
    connect(m_commands, &ReportCommandMenu::entryTapped, this, [this](int value) {
        if (value == Filters)
            openFilters();
        else if (value == Refresh)
            m_visits->refresh();
    });
    layout->addWidget(m_commands);
    layout->addWidget(reportTitle(Tr {u"سەردان"_s, u"ویزیت"_s, u"Visit"_s}, body));

    m_visits = new VisitsPagedNotifier(&scope(), this);
    auto *list = new PagedListView(body);
    list->setObjectName(u"visitCards"_s);
    m_list = list;
    list->setModel(m_visits);
    // The band shows the customer, and the single chip the visitor's name after a "#".
    list->setItemDelegate(new FieldCardDelegate(
        [this](int row) {
            const Visit &v = m_visits->record(row);
            return FieldCardDelegate::Card {visitCardTitle(v), formatDateTime(v.date),
                                            v.customerName, {u"#"_s + v.visitorName}};
        },
        list));
    onPinClicked(list, [this](int row) { openPlace(row); });
    layout->addWidget(list, 1);
    m_refresh = new ScrollTopRefreshButton(body);
    m_refresh->setList(list);
    connect(m_refresh, &ScrollTopRefreshButton::refreshRequested, this, [this] {
        scope().notifier(visitListFilterProvider)->value.page = 1;
        m_visits->refresh();
    });
    layout->addWidget(m_refresh, 0, Qt::AlignHCenter);
    setBody(body);
}

void VisitReportPage::search(const QString &text)
{
    VisitListFilter &filter = scope().notifier(visitListFilterProvider)->value;
    filter.contain = text;
    filter.page = 1;
    m_visits->refresh();
}

QCoro::Task<void> VisitReportPage::openFilters()
{
    QPointer<VisitReportPage> self(this);
    // Points into the provider's holder. The state bar and the apply callback both write through
    // it, so their changes end up in the filter the list reads.
    VisitListFilter *filter = &scope().notifier(visitListFilterProvider)->value;
    m_panel = new VisitsReportPanel(&scope());
    m_stateBar = new VisitFilterBar(filter);
    ReportViewOptions form;
    form.filter = &m_state->filter;
    form.pickers = visitorPickers(scope());
    form.leadingItems = {m_panel.data(), m_stateBar.data()};
    // Carries over only the fields of the form; the type and the state are already in the filter
    // by then.
    form.onApply = [self, filter] {
        if (self)
            applyVisitReportFilter(self->m_state->filter, *filter);
    };
    auto *view = new ReportView(form);
    view->setObjectName(u"visitFilterView"_s);
    m_filterView = view;
    co_await showReportPanelDialog(this, view);
    if (!self)
        co_return;
    // Runs even if the form was not applied, because the type or the state may have changed in the
    // filter while the dialog was open, and the list has to show that.
    scope().notifier(visitListFilterProvider)->value.page = 1;
    m_visits->refresh();
}

void VisitReportPage::refresh()
{
    m_visits->refresh();
}

void VisitReportPage::openPlace(int row)
{
    // As on the tracking page, a row past the records has no visit to open.
    if (row < 0 || row >= m_visits->recordCount())
        return;
    const Visit &v = m_visits->record(row);
    openPlaceInMap(scope(), v.latitudes, v.longitudes);
}

} // namespace kv
