/*
 * Builds the dashboard pane in two forms: a wide one with tiles, statistics and a side panel, and
 * a narrow scrolling one with three segments and a drawer laid over it. rebuild() picks the form
 * from the window and is reached from the constructor, from a resize and from a refresh. It swaps
 * the whole body, so the pointers into the old widgets are reset first. The panes and the "more"
 * menu come from homePanesProvider, with a pending page in place of a pane that is not there. The
 * chosen segment is kept in m_segment and outlives a rebuild.
 */
#include "features/home/home_tab.h"

#include "features/routes.h"
#include "features/screen_states.h"

#include "api/image_address.h"
#include "core/app_settings.h"
#include "core/date_format.h"
#include "core/date_time.h"
#include "core/language_profile.h"
#include "core/number_format.h"
#include "core/texts.h"
#include "features/app_state.h"
#include "features/home_panes.h"
#include "features/home/home_menu.h"
#include "features/pending_page.h"
#include "features/role_names.h"
#include "features/shared_providers.h"
#include "features/tile_button.h"
#include "models/connection_state.h"
#include "widgets/account_balance.h"
#include "widgets/after_paint.h"
#include "widgets/icons.h"
#include "widgets/widget_style.h"
#include "widgets/network_image.h"
#include "widgets/wide_layout.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

QString headerRoleName(AppRoles role)
{
    const QString name = roleDisplayName(role);
    return name.isEmpty() ? Tr {u"کەس/کۆمپانیا"_s, u"طرف حساب"_s, u"Customer"_s}.str() : name;
}

namespace {

// The scale multiplies the point size of the label's own font: 10 pt at 1.3 becomes 13 pt. The
// caller places the label in a layout, which gives it its parent.
QLabel *boldLabel(const QString &text, double scale = 1.0)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * scale);
    label->setFont(f);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QString today()
{
    return formatDate(DateTime::currentDateTime());
}

// The user's profile picture in a circle, over a round badge with the user's first letter
// while it loads or when there is none, with a small edit mark.
class Avatar : public QPushButton
{
public:
    // The button paints the letter itself and the picture is a child above it, so a picture that
    // fails to load simply stays hidden and the letter remains. An empty name gives a question
    // mark.
    Avatar(const QString &name, const std::optional<Imagex> &picture, QWidget *parent = nullptr)
        : QPushButton(parent)
        , m_letter(name.isEmpty() ? u"?"_s : name.left(1))
    {
        constexpr int side = 72;
        setFixedSize(side, side);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(name);
        if (picture) {
            auto *image = new NetworkImage(this);
            image->setObjectName(u"avatarPicture"_s);
            image->setOptions(
                {.width = side, .height = side, .shape = NetworkImage::Shape::Circle});
            // Clicks on the picture have to reach the button underneath, or the avatar would stop
            // answering once the picture has loaded. The badge below needs the same.
            image->setAttribute(Qt::WA_TransparentForMouseEvents);
            image->setGeometry(rect());
            image->hide();
            // Connected before setImage(), so that a state reported during that call is not
            // missed.
            connect(image, &NetworkImage::stateChanged, image, [image](NetworkImage::State s) {
                image->setVisible(s == NetworkImage::State::Loaded);
            });
            image->setImage(*picture);
        }
        // Made after the picture, because a later sibling is stacked above an earlier one; the
        // mark would otherwise be covered.
        auto *badge = new QLabel(this);
        badge->setObjectName(u"avatarBadge"_s);
        badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        badge->setPixmap(namedIcon(u"document-edit"_s).pixmap(18, 18));
        badge->setAlignment(Qt::AlignCenter);
        badge->setStyleSheet(
            u"QLabel { background: palette(base); border: 1px solid palette(mid); border-radius: 11px; }"_s);
        // The mark sits in the bottom corner at the reading end: x is 72 - 22 = 50 from left to
        // right, and 0 from right to left. The direction is read once, so the parent must have its
        // own set before the avatar is made.
        const int end = layoutDirection() == Qt::RightToLeft ? 0 : side - 22;
        badge->setGeometry(end, side - 22, 22, 22);
    }

protected:
    // QPushButton's own painting is not called, so no button frame appears; the focus ring that it
    // would have drawn is therefore drawn here.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(palette().color(QPalette::Base), 3));
        p.setBrush(palette().color(QPalette::Highlight).lighter(150));
        // The 3 px pen reaches 1.5 px outside the ellipse, and the inset of 2 keeps that inside
        // the widget.
        p.drawEllipse(rect().adjusted(2, 2, -2, -2));
        QFont f = font();
        f.setPixelSize(30);
        f.setBold(true);
        p.setFont(f);
        p.setPen(palette().color(QPalette::HighlightedText));
        p.drawText(rect(), Qt::AlignCenter, m_letter);
        if (hasFocus()) {
            p.setPen(QPen(palette().color(QPalette::Highlight), 2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(rect().adjusted(1, 1, -1, -1));
        }
    }

private:
    QString m_letter;
};

} // namespace

HomeHeader::HomeHeader(const Profile &user, bool wide, bool loadPicture, QWidget *parent)
    : QFrame(parent)
    , m_wide(wide)
{
    setObjectName(u"homeHeader"_s);
    // Set before the children are made: the avatar reads the inherited direction in its
    // constructor to place its edit mark.
    setLayoutDirection(currentProfile().textDirection);
    setMinimumHeight(wide ? 300 : 320);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(wide ? 8 : 20, 12, wide ? 8 : 20, 12);
    column->setSpacing(6);

    auto *chips = new QHBoxLayout;
    m_menu = new QToolButton(this);
    m_menu->setObjectName(u"menuChip"_s);
    m_menu->setIcon(namedIcon(u"application-menu"_s));
    m_menu->setText(Tr {u"مێنیو"_s, u"منو"_s, u"Menu"_s});
    m_menu->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_menu->setAutoRaise(true);
    // On the primary band: the primary's own text colour.
    QPalette onBand = m_menu->palette();
    onBand.setColor(QPalette::ButtonText, onBand.color(QPalette::HighlightedText));
    m_menu->setPalette(onBand);
    m_menu->setStyleSheet(u"QToolButton { color: palette(highlighted-text); }"_s);
    // In the wide form the menu already stands in the side panel, so the chip does nothing there.
    connect(m_menu, &QToolButton::clicked, this, [this] {
        if (!m_wide)
            Q_EMIT drawerRequested();
    });
    m_connection = new QLabel(this);
    m_connection->setObjectName(u"connectionChip"_s);
    m_connection->setMargin(6);
    const auto showConnection = [this](bool reachable) {
        m_connection->setText(connectionStatusText(reachable));
        const QColor colour = reachable ? colourRoles().positive : colourRoles().negative;
        m_connection->setStyleSheet(u"QLabel { color: %1; background: palette(base);"
                                    u" border-radius: 10px; font-weight: bold; }"_s
                                        .arg(colour.name()));
    };
    // The signal reports only later changes, so the present value is shown by hand first. The
    // header is the receiver, which ends the connection when it is destroyed.
    showConnection(connectionState().serverReachable.value());
    connect(&connectionState().serverReachable, &ObservableBool::changed, this, showConnection);
    chips->addWidget(m_menu);
    chips->addStretch();
    chips->addWidget(m_connection);
    column->addLayout(chips);

    const QString company = settingValues().companyName;
    auto *companyLabel = boldLabel(company, 1.3);
    companyLabel->setObjectName(u"companyName"_s);
    companyLabel->setTextFormat(Qt::PlainText);
    QPalette light = companyLabel->palette();
    light.setColor(QPalette::WindowText, light.color(QPalette::HighlightedText));
    companyLabel->setPalette(light);
    column->addWidget(companyLabel);
    column->addSpacing(wide ? 20 : 16);

    // Stays empty when pictures are not to be loaded or the user has no id yet, and the avatar
    // then shows its letter. User 42 asks for "42.webp".
    std::optional<Imagex> picture;
    if (loadPicture && user.id != 0)
        picture = buildImageRef(user.id, QString::number(user.id) + u".webp"_s,
                                MediaFieldname::profile);
    auto *avatar = new Avatar(user.customer.name.isEmpty() ? user.username : user.customer.name,
                              picture, this);
    avatar->setObjectName(u"avatar"_s);
    connect(avatar, &QPushButton::clicked, this, &HomeHeader::avatarTapped);
    column->addWidget(avatar, 0, Qt::AlignHCenter);

    // The customer's name comes first and the username stands in for an empty one, the same choice
    // as for the avatar's letter. A user "shop1" without a role name reads "shop1 (Customer)" in
    // English.
    const QString name = user.customer.name.isEmpty() ? user.username : user.customer.name;
    m_name = new QLabel(name + u" ("_s + headerRoleName(user.appRole) + u')');
    m_name->setTextFormat(Qt::PlainText);
    m_name->setObjectName(u"nameLine"_s);
    m_name->setAlignment(Qt::AlignCenter);
    m_name->setWordWrap(true);
    QFont semi = m_name->font();
    semi.setWeight(QFont::DemiBold);
    m_name->setFont(semi);
    column->addWidget(m_name);

    // What the user's own account stands at: "Untold" when nothing remains.
    m_balance = new QLabel(formatAccountBalance(user.customer.account));
    m_balance->setObjectName(u"balanceLine"_s);
    m_balance->setAlignment(Qt::AlignCenter);
    column->addWidget(m_balance);
    if (wide) {
        auto *date = new QLabel(toLocalDigits(currentProfile(), today()));
        date->setObjectName(u"dateLine"_s);
        date->setAlignment(Qt::AlignCenter);
        date->setFont(semi);
        column->addWidget(date);
    }
    column->addStretch();
}

QString HomeHeader::nameLine() const
{
    return m_name->text();
}

// Only the balance follows the record. The name line and the avatar keep what the constructor was
// given until a rebuild makes a new header.
void HomeHeader::setCustomer(const Customer &customer)
{
    m_balance->setText(formatAccountBalance(customer.account));
}

void HomeHeader::paintEvent(QPaintEvent *event)
{
    // The status block: a band of the primary colours behind the chips and the company name,
    // with a curved lower edge.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor primary = palette().color(QPalette::Highlight);
    const int band = m_wide ? 130 : 150;
    QLinearGradient gradient(0, 0, width(), band);
    // Never lighter than the primary colour, so its text keeps its contrast on all of it.
    gradient.setColorAt(0, primary.darker(130));
    gradient.setColorAt(1, primary);
    // The lower edge leaves both sides at band - 30 and bends towards a control point at band +
    // 30. For the wide band of 130 these are 100 and 160, so the middle of the curve lies at (100
    // + 2 * 160 + 100) / 4 = 130, which is the band height.
    QPainterPath path;
    path.moveTo(0, 0);
    path.lineTo(width(), 0);
    path.lineTo(width(), band - 30);
    path.quadTo(width() / 2.0, band + 30, 0, band - 30);
    path.closeSubpath();
    p.fillPath(path, gradient);
    QFrame::paintEvent(event);
}

HomeDashboardTab::HomeDashboardTab(const PageContext &context, QWidget *parent)
    : FeaturePage(context, u"homeDashboardTab"_s, Untitled {}, parent)
{
    watchScreenState(*context.scope, u"HomeScaffoldState"_s, this);
    // The home page shows before the sign-in's preload has read the user's own record; the
    // headers follow it when it comes.
    context.scope->watch(customerFormProvider, this, [this](const Customer &customer) {
        // Only the signed-in user's own record may reach the headers; a customer without a
        // positive id, or with another id, is passed over.
        if (customer.id <= 0 || customer.id != currentUser().customerId)
            return;
        // The search goes through all levels, since the narrow form can hold two headers: one on
        // the page and one inside the drawer.
        for (HomeHeader *header : findChildren<HomeHeader *>())
            header->setCustomer(customer);
    });
    rebuild();
}

// Does nothing while the form stays the same, which keeps repeated resizes cheap. It goes on when
// the window crosses between narrow and wide, on the first call, or after refresh() has cleared
// m_built.
void HomeDashboardTab::rebuild()
{
    // The window from the context is preferred, because the tab's own window() is the tab itself
    // as long as it has no parent.
    const bool wide = isWideLayout(context().window ? context().window : window());
    if (m_built && wide == m_wideForm)
        return;
    m_built = true;
    m_wideForm = wide;
    // The drawer is a child of the tab and not of the body, so replacing the body would leave it
    // behind. The null pointer also tells openDrawer() and the Escape handling that there is no
    // drawer, which stays true in the wide form.
    if (m_drawer) {
        m_drawer->deleteLater();
        m_drawer = nullptr;
    }
    // Emptied before the build, because buildSegmentBar() appends to the list and setSegment()
    // walks it. Old buttons left in it would be addressed along with the new ones.
    m_segmentButtons.clear();
    m_segments = nullptr;
    setBody(wide ? buildWide() : buildNarrow());
}

// Makes a fresh header and hands it, with the way to close the menu, to the builder from
// homePanesProvider. The holder is the widget that the caller will put the result in, and callers
// must be ready for a null result.
QWidget *HomeDashboardTab::buildMoreMenu(bool wide, QWidget *holder, std::function<void()> close)
{
    const HomePanes panes = context().scope->read(homePanesProvider);
    if (!panes.more)
        return nullptr;
    // Made under the panel that holds it, so that it is styled once (see PageContext::parent).
    PageContext under = context();
    under.parent = holder;
    auto *header = new HomeHeader(currentUser(), wide,
                                  context().scope->read(featureServicesProvider).contactServer);
    header->setObjectName(u"moreMenuHeader"_s);
    // Only a narrow header emits this signal, so the chip inside the drawer closes it. The
    // connection keeps its own copy of the function, which is why it can be moved away in the last
    // line.
    connect(header, &HomeHeader::drawerRequested, this, close);
    connect(header, &HomeHeader::avatarTapped, this, &HomeDashboardTab::openAccount);
    return panes.more(under, wide, header, std::move(close));
}

// Returns a panel in either case, even when there is no menu to put in it, so callers can size and
// place it without a check.
QWidget *HomeDashboardTab::moreMenu(bool wide)
{
    auto *panel = new QWidget;
    panel->setObjectName(wide ? u"sidePanel"_s : u"drawerPanel"_s);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    if (!wide) {
        // The function may be called after a rebuild has deleted the panel; the guarded pointer
        // turns that late call into nothing.
        const QPointer<QWidget> hidden = panel;
        if (QWidget *menu = buildMoreMenu(false, panel, [hidden] {
                if (hidden)
                    hidden->hide();
            }))
            column->addWidget(menu, 1);
        return panel;
    }
    // Filled by buildWide, a step after the statistics.
    return panel;
}

// Falls back to the pending page in two cases: no builder is registered under the key, or the
// builder returns null. The pending page has no parent yet and gets one from the layout or stack
// it is added to.
QWidget *HomeDashboardTab::paneOr(const QString &key, const QString &pending, QWidget *holder)
{
    PageContext under = context();
    under.parent = holder;
    // The reports feature gives the dashboard its reports list and statistics.
    if (const PageBuilder pane = context().scope->read(homePanesProvider).panes.value(key))
        if (QWidget *built = pane(under))
            return built;
    return new PendingPage(pending);
}

QWidget *HomeDashboardTab::buildWide()
{
    auto *body = new QWidget;
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(8, 8, 8, 8);
    // The tiles take the rows they need, whole, and the statistics the rest; a short window
    // scrolls the two together rather than cutting a row of tiles.
    auto *halvesScroll = new QScrollArea;
    halvesScroll->setWidgetResizable(true);
    halvesScroll->setFrameShape(QFrame::NoFrame);
    halvesScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *halvesBody = new QWidget;
    auto *halves = new QVBoxLayout(halvesBody);
    halves->setContentsMargins(0, 0, 0, 0);
    halves->addWidget(new HomeMenu(context().scope, context().router, true));
    auto *statistics = new QFrame;
    statistics->setObjectName(u"statisticsPanel"_s);
    statistics->setProperty("kvRole", u"card"_s);
    auto *statisticsLayout = new QVBoxLayout(statistics);
    statisticsLayout->setContentsMargins(0, 0, 0, 0);
    // A floor for the statistics: when the window is too short for the tiles and these 160 px, the
    // scroll area starts to scroll instead of squeezing the panel.
    statistics->setMinimumHeight(160);
    // The stretch of 1 is the only one in this column, so the height that the tiles leave goes to
    // the statistics.
    halves->addWidget(statistics, 1);
    halvesScroll->setWidget(halvesBody);
    row->addWidget(halvesScroll, 1);
    auto *side = moreMenu(true);
    side->setFixedWidth(260);
    // The side panel reads in the direction opposite to the profile's.
    side->setLayoutDirection(reverseTextDirection());
    row->addWidget(side);
    // The first frame after sign-in holds the tiles; the statistics and then the side menu
    // follow on later turns of the event loop, a step each: built with the tiles, the three
    // held the interface for some 60 to 100 ms. The statistics wait for that frame to be
    // painted (built on the turn before it, they and the frame's layout and paint made one
    // stretch of some 50 ms). Each step waits on a timer rather than being posted: Qt runs the
    // timers that fall due behind posted calls, so two steps posted one after the other held
    // the timers due meanwhile as long as both took.
    afterFirstPaint(statistics, 200, [this, statistics, statisticsLayout, side] {
        statisticsLayout->addWidget(
            paneOr(u"statisticsGridPanel"_s, Tr {u"ئامار"_s, u"آمار"_s, u"statistics"_s},
                   statistics));
        // The side panel is the timer's context object. If it is destroyed before the timer fires,
        // for example by a change to the narrow form, Qt drops the call.
        QTimer::singleShot(1, side, [this, side] {
            // The side panel is part of the layout and is not closed from within, so the closing
            // function is empty.
            if (QWidget *menu = buildMoreMenu(true, side, [] {}))
                static_cast<QVBoxLayout *>(side->layout())->addWidget(menu, 1);
        });
    });
    return body;
}

// Makes the date row and the three segment buttons. It appends to m_segmentButtons, which
// rebuild() must have emptied before.
QWidget *HomeDashboardTab::buildSegmentBar()
{
    auto *panel = new QWidget;
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(15, 0, 15, 0);
    auto *header = new QHBoxLayout;
    auto *mark = new QLabel;
    mark->setPixmap(namedIcon(u"view-calendar-day"_s).pixmap(22, 22));
    auto *date = new QLabel(toLocalDigits(currentProfile(), today()));
    date->setObjectName(u"today"_s);
    QFont semi = date->font();
    semi.setWeight(QFont::DemiBold);
    date->setFont(semi);
    auto *refreshButton = new QToolButton;
    refreshButton->setObjectName(u"refresh"_s);
    refreshButton->setIcon(namedIcon(u"view-refresh"_s));
    refreshButton->setAutoRaise(true);
    refreshButton->setToolTip(Tr {u"نوێکردنەوە"_s, u"بروزرسانی"_s, u"Update"_s});
    connect(refreshButton, &QToolButton::clicked, this, [this] { refresh(); });
    header->addWidget(mark);
    header->addStretch();
    header->addWidget(date);
    header->addStretch();
    header->addWidget(refreshButton);
    column->addLayout(header);
    column->addSpacing(10);

    auto *bar = new QHBoxLayout;
    const Tr names[]
        = {Tr {u"مێنیو"_s, u"منو"_s, u"Menu"_s}, Tr {u"ڕاپۆرت"_s, u"گزارشات"_s, u"Reportes"_s},
           Tr {u"ئامار"_s, u"آمار"_s, u"statistics"_s}};
    const char16_t *icons[] = {u"view-grid", u"office-report", u"office-chart-pie"};
    // One index ties together the name, the icon, the button and the page in m_segments. The order
    // here must match the order in which buildNarrow() adds the pages: 0 menu, 1 reports, 2
    // statistics.
    for (int i = 0; i < 3; ++i) {
        auto *button = new QPushButton(namedIcon(QString::fromUtf16(icons[i])), names[i]);
        button->setObjectName(u"segment%1"_s.arg(i));
        // A click on a checkable button flips it by itself. setSegment() then sets all three
        // again, so a second click on the current segment does not leave it unchecked.
        button->setCheckable(true);
        button->setMinimumHeight(60);
        connect(button, &QPushButton::clicked, this, [this, i] { setSegment(i); });
        bar->addWidget(button);
        m_segmentButtons.append(button);
    }
    column->addLayout(bar);
    return panel;
}

// Stacks the header, the segment bar and the segment pages in one scroll area, and prepares the
// hidden drawer beside it.
QWidget *HomeDashboardTab::buildNarrow()
{
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 15);
    auto *header = new HomeHeader(currentUser(), false,
                                  context().scope->read(featureServicesProvider).contactServer);
    connect(header, &HomeHeader::drawerRequested, this, &HomeDashboardTab::openDrawer);
    connect(header, &HomeHeader::avatarTapped, this, &HomeDashboardTab::openAccount);
    column->addWidget(header);
    column->addSpacing(10);
    column->addWidget(buildSegmentBar());
    // Has to exist before the panes are built, since they take it as their holder.
    m_segments = new QStackedWidget;
    m_segments->setObjectName(u"segments"_s);
    auto *menu = new HomeMenu(context().scope, context().router, false);
    auto *menuBox = new QWidget;
    auto *menuLayout = new QVBoxLayout(menuBox);
    menuLayout->setContentsMargins(15, 0, 15, 0);
    menuLayout->addWidget(menu);
    m_segments->addWidget(menuBox);
    m_segments->addWidget(
        paneOr(u"reportsPanel"_s, Tr {u"ڕاپۆرت"_s, u"گزارشات"_s, u"Reportes"_s}, m_segments));
    m_segments->addWidget(
        paneOr(u"statisticsPanel"_s, Tr {u"ئامار"_s, u"آمار"_s, u"statistics"_s}, m_segments));
    column->addWidget(m_segments);
    column->addStretch();
    scroll->setWidget(content);
    // Called once both the buttons and the pages exist. It brings back the segment shown before
    // the rebuild: with m_segment at 2 the statistics stay in front after a refresh.
    setSegment(m_segment);

    m_drawer = moreMenu(false);
    // Parented to the tab and kept out of every layout, so that it can lie over the page at a
    // position of its own choosing.
    m_drawer->setParent(this);
    // A plain child widget is transparent by default, and the page below would show through the
    // menu.
    m_drawer->setAutoFillBackground(true);
    m_drawer->hide();
    return scroll;
}

// Also works in the wide form, where there is neither a stack nor a button: the position is just
// remembered for the next narrow build. A value outside 0 to 2 changes nothing.
void HomeDashboardTab::setSegment(int position)
{
    if (position < 0 || position > 2)
        return;
    m_segment = position;
    if (m_segments)
        m_segments->setCurrentIndex(position);
    for (int i = 0; i < m_segmentButtons.size(); ++i) {
        m_segmentButtons[i]->setChecked(i == position);
        QFont f = m_segmentButtons[i]->font();
        f.setWeight(i == position ? QFont::Bold : QFont::DemiBold);
        m_segmentButtons[i]->setFont(f);
    }
}

void HomeDashboardTab::refresh()
{
    // A record that loads becomes the user's own (the header and the customer form show it);
    // one that fails leaves the record as it was.
    setBusy(true);
    // The lambda captures nothing and takes its values as parameters, because these are copied
    // into the coroutine's frame. Captures would live in the temporary lambda object, which is
    // gone by the time the coroutine resumes.
    [](QPointer<HomeDashboardTab> self, ProviderContainer *scope) -> QCoro::Task<void> {
        const qint64 customerId = currentUser().customerId;
        // A user without a customer record has nothing to fetch, and the tab is rebuilt straight
        // away.
        if (customerId > 0)
            co_await fetchCurrentUserCustomer(*scope, customerId);
        // The tab may have been destroyed while the request ran, so nothing of it is touched
        // before this check.
        if (!self)
            co_return;
        self->setBusy(false);
        // The width has not changed, so rebuild() would return at once if the flag stayed set. An
        // open drawer is replaced by a new, hidden one.
        self->m_built = false;
        self->rebuild();
    }(QPointer<HomeDashboardTab>(this), context().scope);
}

// Fills the drawer anew and lays it over the page. It is also called for a drawer that is already
// open, to fit it to a new size.
void HomeDashboardTab::openDrawer()
{
    // No drawer exists in the wide form.
    if (!m_drawer)
        return;
    // The menu follows the role and connection of the moment it is opened.
    for (QWidget *old : m_drawer->findChildren<QWidget *>(u"moreMenu"_s, Qt::FindDirectChildrenOnly))
        delete old;
    const QPointer<QWidget> drawer = m_drawer;
    if (QWidget *menu = buildMoreMenu(false, m_drawer, [drawer] {
            if (drawer)
                drawer->hide();
        }))
        m_drawer->layout()->addWidget(menu);
    // At most 320 px, or the whole tab if that is narrower. In a tab 400 px wide the drawer starts
    // at x = 80 from right to left and at 0 otherwise; at 280 px it covers the full width.
    const int width = std::min(320, this->width());
    const int x = layoutDirection() == Qt::RightToLeft ? this->width() - width : 0;
    m_drawer->setGeometry(x, 0, width, height());
    m_drawer->show();
    // Brings it above the body, which is its sibling.
    m_drawer->raise();
    // With the focus in the drawer, an Escape that it does not use travels up to the tab's
    // keyPressEvent(), which hides it.
    m_drawer->setFocus();
}

void HomeDashboardTab::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Comes before the drawer check: a change to the wide form clears m_drawer, and a change to
    // the narrow one makes a hidden drawer. Only a drawer that stayed open through the resize is
    // laid out again.
    rebuild();
    if (m_drawer && m_drawer->isVisible())
        openDrawer();
}

void HomeDashboardTab::keyPressEvent(QKeyEvent *event)
{
    // Escape is taken only while the drawer is visible; otherwise it goes on to the base class
    // like any other key.
    if (event->key() == Qt::Key_Escape && m_drawer && m_drawer->isVisible()) {
        m_drawer->hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Does nothing when the context has no router.
void HomeDashboardTab::openAccount()
{
    // The signed-in user's own account, by its customer record.
    if (context().router)
        pushRoute(*context().router, routes::signUpInfo, currentUser().customer);
}

} // namespace kv
