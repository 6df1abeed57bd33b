/*
 * Shows one product on a scrolling detail page, opens a sheet for ordering it, and leafs through a
 * list of products in a dark picture catalog. The detail page keeps its product in a page state
 * that starts with the opener's copy; refresh() asks the repository for the stored one and hands
 * the result to the view, whose content buildView() makes. Adding to the cart reads that state
 * again, not the widgets, and ends in the order sheet. The catalog keeps the product index and the
 * picture index in its own state; showShown() draws from them, so a change of product writes the
 * state first and then calls it.
 */
#include "features/products/product_detail_page.h"

#include "api/access_rights.h"
#include "api/error_decoding.h"
#include "core/language_profile.h"
#include "core/number_format.h"
#include "core/texts.h"
#include "features/events/files/gallery_viewer.h"
#include "features/navigation.h"
#include "features/page_state.h"
#include "features/products/product_cards.h"
#include "features/products/product_images.h"
#include "features/routes.h"
#include "features/products/product_providers.h"
#include "models/market.h"
#include "models/model_context.h"
#include "widgets/icon_text_tile.h"
#include "widgets/icons.h"
#include "widgets/network_image.h"
#include "widgets/product_detail_action_button.h"
#include "widgets/swipe_detector.h"
#include "widgets/wide_layout.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kv {

// The count from filledStars() is padded with hollow stars up to five, so 3 filled gives "★★★☆☆
// (5)". The "(5)" is fixed text and does not follow the rating.
QString ratingStarsText(double rating)
{
    const int filled = filledStars(rating);
    return QString(filled, QChar(0x2605)) + QString(5 - filled, QChar(0x2606)) + u" (5)"_s;
}

namespace {

// A title that shows its detail line when pressed.
QWidget *expandableTile(const QString &name, const QString &title, const QString &detail)
{
    // The box is returned without a parent; adding it to a layout gives it an owner. The name is
    // the stem of the object names: "shipping" gives "shippingTitle" and "shippingDetail".
    auto *box = new QWidget;
    box->setObjectName(name);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    auto *head = new QToolButton;
    head->setObjectName(name + u"Title"_s);
    head->setText(title);
    head->setCheckable(true);
    head->setToolButtonStyle(Qt::ToolButtonTextOnly);
    head->setAutoRaise(true);
    auto *line = new QLabel(detail);
    line->setObjectName(name + u"Detail"_s);
    line->setWordWrap(true);
    // Hidden at first to match the unchecked title button; from then on the visibility follows the
    // button's checked state.
    line->setVisible(false);
    QObject::connect(head, &QToolButton::toggled, line, &QLabel::setVisible);
    column->addWidget(head);
    column->addWidget(line);
    return box;
}

QFrame *divider()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    return line;
}

} // namespace

ProductDetailPage::ProductDetailPage(const PageContext &context, const Product &product,
                                     QWidget *parent)
    : FeaturePage(context, u"productDetailPage"_s, product.name, parent)
{
    // The last function tells whether a held state belongs to this product. Without the comparison
    // of ids, the page could show the state of a product opened before.
    m_state = &pageState<ProductDetailState>(
        u"ProductDetailPageState"_s, context, this,
        [&] {
            auto made = std::make_unique<ProductDetailState>();
            made->productId = product.id;
            // What the opener had, until the stored product arrives.
            made->product = AsyncValue<Product>::loading(product);
            return made;
        },
        [&](const ProductDetailState &held) { return held.productId == product.id; });
    auto *view = loadView<Product>(
        [this](const Product &p, QWidget *) { return buildView(p); });
    // Must come before refresh(), which finds the view to fill through body().
    setBody(view);
    // A state that already has data is shown without a new request. Otherwise refresh() first
    // shows the value at hand, then asks for the stored product.
    if (m_state->product.hasData())
        view->setValue(m_state->product);
    else
        refresh();
}

void ProductDetailPage::refresh()
{
    // The cast goes in two steps because a class template cannot carry Q_OBJECT, so qobject_cast
    // reaches only the base. The static_cast relies on the constructor having set an
    // AsyncValueView<Product> as the body; another kind of body would need a change here.
    auto *view = qobject_cast<AsyncValueViewBase *>(body());
    QPointer<AsyncValueView<Product>> shown(static_cast<AsyncValueView<Product> *>(view));
    // The stored product is shown once it has come; what the opener had stands till then.
    if (m_state->product.value() && shown)
        shown->setValue(AsyncValue<Product>::data(*m_state->product.value()));
    const ProductRepository repository = scope().read(productRepositoryProvider);
    // The reply comes later, when the page or its view may be gone; the guarded pointers turn null
    // then, and the handler checks both before use.
    QPointer<ProductDetailPage> self(this);
    QCoro::connect(repository.repoGetProduct(m_state->productId), this,
                   [self, shown](const ApiResult<Product> &result) {
                       if (!self)
                           return;
                       // Three outcomes: a product without an error replaces the state; a failure
                       // with nothing to show becomes an error value; a failure while a product is
                       // held changes neither the state nor the view.
                       if (apiResultHasNoError(result) && result.data())
                           self->m_state->product = AsyncValue<Product>::data(*result.data());
                       else if (!self->m_state->product.value())
                           self->m_state->product
                               = AsyncValue<Product>::error(errorMessageOf(result));
                       else
                           return; // keeps what the opener had
                       if (shown)
                           shown->setValue(self->m_state->product);
                   });
}

QWidget *ProductDetailPage::buildView(const Product &p)
{
    // Builds the whole content anew from the given product. The reference is only relied on during
    // this call, so handlers that run later take copies or read m_state.
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);

    auto *images = new QHBoxLayout;
    images->addStretch(1);
    // One tile per picture, the placeholder until it has come; a tap shows them all full
    // screen.
    for (int i = 0; i < p.images.size(); ++i) {
        auto *tile = new QToolButton;
        tile->setObjectName(u"productImage"_s);
        tile->setAutoRaise(true);
        tile->setIconSize(QSize(96, 96));
        tile->setIcon(namedIcon(u"image-x-generic"_s));
        tile->setProperty("loaded", false);
        const QString address = productGalleryAddress(p, i);
        // Without an address nothing is loaded: the tile keeps the generic icon and its "loaded"
        // property stays false.
        if (!address.isEmpty()) {
            QPointer<QToolButton> shown(tile);
            loadNetworkPixmap(address, tile, [shown](const QPixmap &picture) {
                // The tile may have been deleted before the picture came, and a null picture means
                // there is nothing to draw; either way the placeholder is left as it is.
                if (!shown || picture.isNull())
                    return;
                // Fits the picture inside the 96 by 96 icon without distortion: one of 400 by 200
                // becomes 96 by 48.
                shown->setIcon(QIcon(picture.scaled(96, 96, Qt::KeepAspectRatio,
                                                    Qt::SmoothTransformation)));
                shown->setProperty("loaded", true);
            });
        }
        // The list is captured by value, since the product reference may be gone by the time of
        // the click.
        connect(tile, &QToolButton::clicked, this, [this, images = p.images] {
            if (router())
                pushRoute(*router(), routes::galleryViewer, images);
        });
        images->addWidget(tile);
    }
    images->addStretch(1);
    column->addLayout(images);

    auto *attributes = new QHBoxLayout;
    for (const Attribute &a : p.selectableAttributes) {
        auto *b = new QPushButton(a.name);
        b->setObjectName(u"attribute"_s);
        attributes->addWidget(b);
    }
    attributes->addStretch(1);
    attributes->addWidget(new ProductDetailActionButton);
    column->addLayout(attributes);

    auto *name = new QLabel(p.name);
    name->setObjectName(u"productName"_s);
    name->setWordWrap(true);
    QFont big = name->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    name->setFont(big);
    column->addWidget(name);

    auto *prices = new QHBoxLayout;
    const UserAccess access = currentUserAccess(scope());
    // hasAccess is itself a callable that may be unset, so it is tested before the call. Unset or
    // refused, the purchase price label is not created at all, rather than hidden.
    if (access.hasAccess && access.hasAccess(TransType::Product, Act::FULL)) {
        auto *purchase = new QLabel(toLocalDigits(currentProfile(), formatAmount(p.lastPurchasePrice)));
        purchase->setObjectName(u"purchasePrice"_s);
        prices->addWidget(purchase);
    }
    // The stretch keeps the sale price at the far end of the row whether or not the purchase price
    // stands before it.
    prices->addStretch(1);
    auto *price = new QLabel(toLocalDigits(
        currentProfile(), formatAmount(amountInDefaultCurrency(p.sellCurrencyRef, p.price))));
    price->setObjectName(u"salePrice"_s);
    prices->addWidget(price);
    column->addLayout(prices);

    auto *stars = new QLabel(toLocalDigits(currentProfile(), ratingStarsText(p.rating)));
    stars->setObjectName(u"rating"_s);
    column->addWidget(stars);
    auto *description = new QLabel(p.description);
    description->setObjectName(u"description"_s);
    description->setWordWrap(true);
    column->addWidget(description);

    auto *cart = new IconTextTile(namedIcon(u"list-add"_s),
                                  Tr {u"زیاد بکە بۆ سەبەتەی کڕین"_s, u"اضافه کردن کالا به فاکتور"_s,
                                      u"ADD TO CART"_s});
    cart->setObjectName(u"addToCart"_s);
    // The handler takes the product from m_state, not from the one this content was built with.
    connect(cart, &IconTextTile::tapped, this, &ProductDetailPage::addToCart);
    column->addWidget(cart);

    column->addWidget(divider());
    // Each title over its own detail line.
    column->addWidget(expandableTile(
        u"shipping"_s, Tr {u"زانیاری گەیاندن"_s, u"اطلاعات تحویل"_s, u"Shipping info"_s},
        Tr {u"زانیاری ورد دەربارەی بژاردەکانی گەیاندن"_s, u"اطلاعات تحویل"_s,
            u"detailed data about shipping options"_s}));
    column->addWidget(divider());
    column->addWidget(expandableTile(
        u"support"_s, Tr {u"یارمەتی و پشتیوانی"_s, u"پشتیبانی"_s, u"Help & Support"_s},
        Tr {u"زانیاری ورد دەربارەی پاڵپشتی"_s, u"اطلاعات پشتیبانی"_s,
            u"detailed data about support"_s}));
    column->addWidget(divider());

    auto *related = new QHBoxLayout;
    related->addWidget(new QLabel(Tr {u"هەروەها دەکرێت ئەمەتان بەدڵ بێت"_s, u"پیشنهاد به شما"_s,
                                      u"You can also like this"_s}));
    related->addStretch(1);
    auto *count = new QLabel(toLocalDigits(currentProfile(), u"0"_s)
                             + Tr {u"بابەتەکان"_s, u"آیتمها"_s, u"Items"_s}.str());
    count->setObjectName(u"relatedCount"_s);
    count->setEnabled(false);
    related->addWidget(count);
    column->addLayout(related);
    column->addStretch(1);
    scroll->setWidget(content);
    return scroll;
}

void ProductDetailPage::addToCart()
{
    // Nothing happens until the state holds a product; the opener's copy is enough, the stored one
    // need not have arrived.
    if (!m_state->product.value())
        return;
    // A copy, so that both steps below work on the same product even if the state is replaced
    // meanwhile.
    const Product product = *m_state->product.value();
    // On a wide window the product goes onto the open invoice at once; the sheet follows on
    // every width, whatever the invoice made of the product.
    if (isWideLayout(this)) {
        // The service may be unset; the invoice step is then skipped and the sheet still opens.
        if (const auto add = scope().read(featureServicesProvider).addToInvoice)
            add(scope(), product);
    }
    openProductOrderSheet(context(), this, product);
}

QDialog *openProductOrderSheet(const PageContext &context, QWidget *over, const Product &product)
{
    auto *sheet = new QDialog(over);
    sheet->setObjectName(u"productOrderSheet"_s);
    // The dialog deletes itself once closed, so a caller that keeps the returned pointer longer
    // needs a QPointer.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setLayoutDirection(Qt::RightToLeft);
    sheet->setMaximumWidth(500);
    sheet->setWindowTitle(product.name);
    auto *column = new QVBoxLayout(sheet);
    ProviderContainer *scope = context.scope;
    // Without a scope the function stays empty, as it does when the service is unset. A non-empty
    // one therefore implies a scope, which makes the dereference below valid.
    const auto quantities = scope ? scope->read(featureServicesProvider).productOrderQuantity
                                  : nullptr;
    column->addWidget(new ProductImageSlider(product.images, modelContext().serverAddress), 1);
    if (quantities)
        column->addWidget(quantities(*scope, product));
    else
        column->addWidget(new QLabel(product.name));
    auto *row = new QHBoxLayout;
    auto *ok = new QPushButton(Tr {u"باشە"_s, u"تایید"_s, u"OK"_s});
    ok->setObjectName(u"orderSheetOk"_s);
    ok->setMinimumHeight(50);
    auto *order = new QPushButton(Tr {u"داواکاری"_s, u"سفارش"_s, u"Order"_s});
    order->setObjectName(u"orderSheetOrder"_s);
    order->setMinimumHeight(50);
    order->setStyleSheet(u"background: #4CAF50; color: white;"_s);
    // The stretch factors share the width 4 to 3: of 350 pixels, OK gets about 200 and Order 150,
    // spacing aside.
    row->addWidget(ok, 4);
    row->addWidget(order, 3);
    column->addLayout(row);
    QObject::connect(ok, &QPushButton::clicked, sheet, &QDialog::accept);
    QObject::connect(order, &QPushButton::clicked, sheet, [sheet, scope] {
        sheet->accept();
        setCurrentPage(*scope, u"entry"_s);
    });
    // open() returns at once, unlike exec(), so the caller gets the sheet while it is still
    // showing.
    sheet->open();
    return sheet;
}

// Steps within 0 to count - 1 and stays put at the ends instead of wrapping. With a count of 5,
// index 1 by 1 gives 2, while 4 by 1 stays 4 and 0 by -1 stays 0. With a count of 0 the index
// comes back unchanged.
int catalogStep(int index, int by, int count)
{
    const int next = index + by;
    return next < 0 || next >= count ? index : next;
}

CatalogPage::CatalogPage(const PageContext &context, const QList<Product> &products,
                         QWidget *parent)
    : FeaturePage(context, u"catalogPage"_s, Tr {u"گەلەری"_s, u"گالری"_s, u"Gallery"_s}, parent)
{
    // The products are copied only into a newly made state; one that is reused keeps its own list
    // and indexes.
    m_state = &pageState<CatalogState>(u"CatalogPageState"_s, context, this, [&] {
        auto made = std::make_unique<CatalogState>();
        made->products = products;
        return made;
    });
    auto *body = new QWidget;
    body->setObjectName(u"catalogBody"_s);
    body->setAttribute(Qt::WA_StyledBackground);
    // The pictures on black, their texts in white, whatever the theme.
    body->setStyleSheet(u"#catalogBody { background: black; } QLabel { color: white; }"_s);
    auto *column = new QVBoxLayout(body);
    // Kept because showShown() puts a new slider into this layout for the product it draws.
    m_column = column;
    m_name = new QLabel;
    m_name->setObjectName(u"catalogName"_s);
    m_name->setAlignment(Qt::AlignCenter);
    column->addWidget(m_name);
    auto *bar = new QHBoxLayout;
    // The order matters: the connections below address the buttons by their place in this list.
    const QList<QPair<QString, QColor>> looks {
        {u"go-home"_s, QColor(0xFF4CAF50)},
        {u"go-next"_s, QColor(0xFF448AFF)},
        {u"go-previous"_s, palette().color(QPalette::Highlight)},
        {u"go-up"_s, QColor(0xFF448AFF)},
        {u"go-down"_s, palette().color(QPalette::Highlight)},
    };
    for (int i = 0; i < looks.size(); ++i) {
        auto *b = new QToolButton;
        // Names count from 1, as the positions of button() do, while m_buttons counts from 0:
        // "catalogButton1" is m_buttons[0].
        b->setObjectName(u"catalogButton%1"_s.arg(i + 1));
        b->setIcon(namedIcon(looks[i].first));
        b->setMinimumHeight(40);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setStyleSheet(u"background: %1;"_s.arg(looks[i].second.name()));
        bar->addWidget(b);
        m_buttons.append(b);
    }
    column->addLayout(bar);
    connect(m_buttons[0], &QToolButton::clicked, this, [this] {
        // The scope is taken before handleBack(), so that the page change after it needs nothing
        // from this page, which may be closing by then.
        ProviderContainer *s = &scope();
        handleBack();
        setCurrentPage(*s, u"entry"_s);
    });
    // From the page shown, which the arrow keys may also have turned.
    const auto turnPage = [this](int by) {
        // The pager is looked up at the click, because showShown() replaces the slider; a pointer
        // captured once would dangle after the first change of product.
        GalleryPager *pager = m_slider->pager();
        pager->showPage(catalogStep(pager->currentPage(), by, pager->pageCount()));
        // Read back from the pager, so the state holds the page really shown.
        m_state->imageIndex = pager->currentPage();
    };
    connect(m_buttons[1], &QToolButton::clicked, this, [turnPage] { turnPage(1); });
    connect(m_buttons[2], &QToolButton::clicked, this, [turnPage] { turnPage(-1); });
    connect(m_buttons[3], &QToolButton::clicked, this, [this] { showProduct(-1); });
    connect(m_buttons[4], &QToolButton::clicked, this, [this] { showProduct(1); });
    m_swipes = new SwipeDetector;
    m_swipes->setChild(body);
    // Swipes run against the buttons: swiping up goes to the next product, whereas the go-up
    // button goes to the previous one.
    connect(m_swipes, &SwipeDetector::swipedUp, this, [this] { showProduct(1); });
    connect(m_swipes, &SwipeDetector::swipedDown, this, [this] { showProduct(-1); });
    setBody(m_swipes);
    // Comes last, since it needs the state, the name label and the column to exist.
    showShown();
}

Product CatalogPage::shownProduct() const
{
    // Also covers an empty list, where index 0 is already out of range; the caller then gets an
    // empty product instead of a failed at().
    if (m_state->index >= 0 && m_state->index < m_state->products.size())
        return m_state->products.at(m_state->index);
    return createEmptyProduct();
}

QToolButton *CatalogPage::button(int position) const
{
    // Positions run from 1; 0 or anything beyond the last button gives null.
    return position >= 1 && position <= m_buttons.size() ? m_buttons[position - 1] : nullptr;
}

void CatalogPage::showProduct(int by)
{
    const int next = catalogStep(m_state->index, by, int(m_state->products.size()));
    // At either end of the list the step changes nothing, and returning here spares rebuilding the
    // slider.
    if (next == m_state->index)
        return;
    m_state->index = next;
    // Must be read before showShown() deletes the slider. It catches turns made with the arrow
    // keys, which do not pass through turnPage.
    m_state->imageIndex = m_slider->pager()->currentPage();
    showShown();
}

void CatalogPage::showShown()
{
    const Product p = shownProduct();
    m_name->setText(p.name + u"  "_s
                    + toLocalDigits(currentProfile(),
                                    formatAmount(amountInDefaultCurrency(p.sellCurrencyRef, p.price))));
    // Deleting a widget also takes it out of its layout, so no removal is needed before the new
    // slider goes in.
    delete m_slider;
    m_slider = new ProductImageSlider(p.images, modelContext().serverAddress);
    // Index 0 puts the slider above the name and the buttons, and the stretch of 1 gives it the
    // spare height.
    m_column->insertWidget(0, m_slider, 1);
    GalleryPager *pager = m_slider->pager();
    // The picture index carries over from the product before, which may have had more pictures:
    // index 4 with a pager of 3 pages becomes 2.
    pager->showPage(std::clamp(m_state->imageIndex, 0, pager->pageCount() - 1));
}

} // namespace kv
