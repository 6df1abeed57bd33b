// Money in several currencies with the program as main starts it: the manager signs in
// against a shop with three currencies, opens the market screen from the home page's menu,
// adds a rate by keys, a rate typed wrong is refused on screen, and a stock correction is
// booked on the wastage screen. The admin of the sample shop keeps its two currencies' rates,
// books a surplus that the product's ledger opens again, and puts two banners on the server
// in the order chosen; a seller is offered neither the market nor the wastage screen.

#include "features/events/markets/market_pages.h"
#include "features/events/wastage/wastage_page.h"
#include "features/routes.h"
#include "widgets/entity_picker_field.h"
#include "desk_steps.h"
#include "journey.h"
#include "models/market.h"
#include "core/number_format.h"
#include "widgets/error_message_dialog.h"
#include "widgets/selector_list_view.h"

#include "api/error_decoding.h"
#include "api/media_repository.h"
#include "core/language_profile.h"
#include "features/command_menu.h"
#include "features/events/files/gallery_maker_page.h"
#include "features/events/files/gallery_media.h"
#include "features/events/files/gallery_viewer.h"
#include "features/home/home_menu.h"
#include "features/products/product_detail_page.h"
#include "features/products/product_list_page.h"
#include "features/products/product_table_view.h"
#include "features/reports/cardex_report.h"
#include "features/reports/sales_report_cards.h"
#include "features/settings/settings_page.h"
#include "models/trans_type.h"
#include "test_paths.h"
#include "widgets/amount_line_edit.h"
#include "widgets/async_value_view.h"
#include "widgets/data_grid.h"
#include "widgets/icon_text_tile.h"
#include "widgets/paged_list.h"
#include "widgets/report_command_menu.h"
#include "widgets/report_view.h"

#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QKeyEvent>
#include <QListView>
#include <QMimeData>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {
QJsonObject currencyRow(qint64 id, const QString &name)
{
    return {{u"id"_s, id}, {u"name"_s, name}, {u"golobalName"_s, u"C%1"_s.arg(id)}};
}

// Typed as a keyboard of that script would: one key event per letter.
void typeText(QWidget *w, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

SelectorPickerDialog *openPicker()
{
    return qobject_cast<SelectorPickerDialog *>(QApplication::activeModalWidget());
}

// The shown page of the type, wherever the window puts it.
template<typename P> P *shownPage(const test::Journey &j)
{
    if (P *page = j.pageAs<P>())
        return page;
    for (P *page : j.window()->findChildren<P *>())
        if (page->isVisible())
            return page;
    return nullptr;
}

// Back, page by page, to the home page.
bool backHome(test::Journey &j)
{
    for (int i = 0; i < 6 && !j.pageAs<HomePage>(); ++i) {
        const QWidget *page = j.page();
        const QWidget *modal = QApplication::activeModalWidget();
        QTest::keyClick(j.window(), Qt::Key_Escape);
        // Each Escape closes a dialog or leaves a page.
        (void)QTest::qWaitFor(
            [&] { return j.page() != page || QApplication::activeModalWidget() != modal; }, 5000);
    }
    return j.pageAs<HomePage>() != nullptr;
}

// Whether the home menu offers a tile of that label.
bool homeMenuOffers(test::Journey &j, const QString &label)
{
    if (!j.click(u"destination_home"_s))
        return false;
    HomeMenu *menu = nullptr;
    if (!QTest::qWaitFor([&] { return (menu = j.page()->findChild<HomeMenu *>()) != nullptr; },
                         5000))
        return false;
    return std::any_of(menu->entries().cbegin(), menu->entries().cend(),
                       [&](const HomeMenuEntry &e) { return e.label == label; });
}

// The open-file dialog that the next press opens, answered as a user does: the path typed
// into its name field and Enter.
void answerFileDialog(const QString &path)
{
    auto *poll = new QTimer;
    poll->setInterval(50);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, path] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll->stop();
        poll->deleteLater();
        auto *name = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s);
        if (!name) {
            dialog->reject();
            return;
        }
        // The path as pasted into the name field (typing it letter by letter opens the
        // completion list, which takes the keys), then Enter.
        name->setFocus();
        name->insert(path);
        QTest::keyClick(name, Qt::Key_Return);
        // A dialog that did not take the path must not hold the journey.
        QTimer::singleShot(3000, dialog, [dialog] {
            if (dialog->isVisible()) {
                qWarning("the open-file dialog did not take the path: \"%s\" in %s",
                         qPrintable(dialog->findChild<QLineEdit *>(u"fileNameEdit"_s)->text()),
                         qPrintable(dialog->directory().path()));
                dialog->reject();
            }
        });
    });
    poll->start();
}

// The products pane's visible tab.
ProductsTab *shownTab(const test::Journey &j)
{
    for (ProductsTab *tab : j.page()->findChildren<ProductsTab *>())
        if (tab->isVisible())
            return tab;
    return nullptr;
}

// Presses the command of a command bar by its English name.
bool press(CommandMenu *menu, const QStringList &names, const QString &name)
{
    const qsizetype at = names.indexOf(name);
    if (!menu || at < 0 || at >= menu->commands()->buttons().size())
        return false;
    QToolButton *b = menu->commands()->buttons().at(at);
    QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    return true;
}

QString wastageLabel()
{
    return Tr {u"تێكچوی کاڵا"_s, u"ضایعات،مصرفی،مغایرت"_s, u"Wastage"_s};
}

// The banner gallery of Settings, opened from More.
GalleryMakerPage *openBannerGallery(test::Journey &j)
{
    if (!backHome(j) || !j.click(u"destination_home"_s) || !j.clickMore(MoreEntry::settings)) {
        qWarning("no settings entry on %s", j.page()->metaObject()->className());
        return nullptr;
    }
    SettingsPage *settings = nullptr;
    if (!QTest::qWaitFor([&] { return (settings = shownPage<SettingsPage>(j)) != nullptr; },
                         10000)) {
        qWarning("no settings page");
        return nullptr;
    }
    QWidget *tile = settings->findChild<QWidget *>(u"banner"_s);
    if (!tile || !tile->isEnabled()) {
        qWarning("no banner tile");
        return nullptr;
    }
    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
    GalleryMakerPage *gallery = nullptr;
    (void)QTest::qWaitFor([&] { return (gallery = shownPage<GalleryMakerPage>(j)) != nullptr; },
                          10000);
    return gallery;
}

QJsonArray bannerFiles(const test::Journey &j)
{
    QJsonArray banners;
    for (const QJsonValue &f : j.serverRows(u"files"_s))
        if (f.toObject().value(u"fieldname"_s).toString() == u"banner"_s)
            banners.append(f);
    return banners;
}
} // namespace

class TestCurrencyJourneys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void managerKeepsRates()
    {
        test::Journey j;
        QString error;
        QVERIFY2(j.begin(&error), qPrintable(error));
        QVERIFY2(test::Journey::keyringAvailable(), "the credential store is not reachable");
        j.peer.control({{u"catalogue"_s,
                         QJsonObject {{u"currencies"_s,
                                       QJsonArray {currencyRow(1, u"dinar"_s),
                                                   currencyRow(2, u"dollar"_s),
                                                   currencyRow(3, u"euro"_s)}}}}});
        j.peer.setSettingRow(u"CurrencyDefualtID"_s, u"3"_s);

        // The sign-in loads the currencies with the default the server names.
        QVERIFY(j.signInThroughPage(u"manager"_s, u"manager-pass-26"_s));
        QVERIFY(j.waitForPreload());
        QCOMPARE(currencyTable().size(), 3);
        QCOMPARE(defaultCurrency().id, 3);
        QCOMPARE(defaultCurrency().name, u"euro"_s);
        QVERIFY(multiCurrency());

        // More → "Market": the rates as cards.
        QVERIFY(j.clickMore(MoreEntry::market));
        QTRY_VERIFY(j.pageAs<MarketListPage>());
        auto *market = j.pageAs<MarketListPage>();
        QTRY_VERIFY(market->ratioField(1, false));

        // A rate typed as "1.5.2" is refused on screen and nothing is sent.
        QLineEdit *divisor = market->ratioField(1, false);
        divisor->setFocus();
        divisor->selectAll();
        QTest::keyClicks(divisor, u"1.5.2"_s);
        QTest::mouseClick(market->cardButton(1, true), Qt::LeftButton);
        ErrorMessageDialog *refusal = nullptr;
        QTRY_VERIFY((refusal = j.window()->findChild<ErrorMessageDialog *>()) != nullptr);
        QVERIFY(refusal->findChildren<QLabel *>().size() > 0);
        refusal->close();
        QCOMPARE(j.peer.requestCount(u"MarketUpdate"_s), 0);

        // "Add Market": dollar to euro, chosen in the currency picker by keys, 1 ÷ 0.92.
        QTest::mouseClick(market->addButton(), Qt::LeftButton);
        QTRY_VERIFY(market->openForm());
        auto *form = qobject_cast<MarketFormDialog *>(market->openForm());
        QVERIFY(form);
        const auto pick = [&](QPushButton *box, int row) {
            box->setFocus();
            QTest::keyClick(box, Qt::Key_Space);
            SelectorPickerDialog *picker = nullptr;
            QTRY_VERIFY((picker = openPicker()) != nullptr);
            QTRY_COMPARE(picker->view()->list()->model()->rowCount(), 3);
            QListView *tiles = picker->view()->list();
            tiles->setFocus();
            tiles->setCurrentIndex(tiles->model()->index(row, 0));
            QTest::keyClick(tiles, Qt::Key_Return);
            QTRY_VERIFY(!openPicker());
        };
        pick(form->fromButton(), 1);
        QTRY_COMPARE(form->fromButton()->text(), u"dollar"_s);
        pick(form->toButton(), 2);
        QTRY_COMPARE(form->toButton()->text(), u"euro"_s);
        QLineEdit *d = form->ratioField(false);
        d->setFocus();
        d->selectAll();
        QTest::keyClicks(d, u"0.92"_s);
        QTest::keyClick(d, Qt::Key_Return);
        QTRY_COMPARE(j.serverRows(u"markets"_s).size(), 2);
        const QJsonObject added = j.serverRows(u"markets"_s).last().toObject();
        QCOMPARE(added.value(u"currencyFromRef"_s).toInt(), 2);
        QCOMPARE(added.value(u"currencyToRef"_s).toInt(), 3);
        QCOMPARE(added.value(u"currencyRatioD"_s).toDouble(), 0.92);
        QTRY_VERIFY(std::any_of(marketRates().cbegin(), marketRates().cend(), [&](const Market &m) {
            return m.id == added.value(u"id"_s).toInteger();
        }));

        // Closed with Escape, the list shows the new rate.
        QTest::keyClick(form, Qt::Key_Escape);
        QTRY_VERIFY(market->ratioField(added.value(u"id"_s).toInteger(), false));
        QTest::keyClick(j.window(), Qt::Key_Escape);
        QTRY_VERIFY(j.pageAs<HomePage>());

        // The wastage screen from the home page: 2 cartons (12 each) of the green tea, picked
        // by typing, booked as a surplus.
        QVERIFY(test::tapHomeTile(j, Tr {u"تێكچوی کاڵا"_s, u"ضایعات،مصرفی،مغایرت"_s, u"Wastage"_s}));
        QTRY_VERIFY(j.pageAs<WastagePage>());
        auto *wastage = j.pageAs<WastagePage>();
        QLineEdit *bar = wastage->productField()->bar();
        bar->setFocus();
        typeText(bar, u"چای"_s);
        QTRY_VERIFY(wastage->productField()->panelList()->model()->rowCount() > 0);
        QTRY_COMPARE(wastage->productField()->panelList()->model()->index(0, 0).data().toString(),
                     u"چای سبز"_s);
        QTest::keyClick(bar, Qt::Key_Down);
        QTest::keyClick(wastage->productField()->panelList(), Qt::Key_Return);
        QTRY_COMPARE(wastage->state()->product.id, 1);
        const double stock = wastage->state()->stockNow();
        QTest::keyClick(bar, Qt::Key_Tab); // Tab leaves the product field
        QComboBox *unit = wastage->unitChoice();
        unit->setFocus();
        QTest::keyClick(unit, Qt::Key_Down);
        QTRY_COMPARE(wastage->state()->unitName, u"کارتن"_s);
        wastage->quantityField()->setFocus();
        QTest::keyClicks(wastage->quantityField(), u"2"_s);
        QComboBox *kind = wastage->kindChoice();
        kind->setFocus();
        QTest::keyClick(kind, Qt::Key_Down);
        QTest::keyClick(kind, Qt::Key_Down);
        QTRY_COMPARE(wastage->state()->type, std::optional<qint64>(21));
        QCOMPARE(wastage->state()->stockAfter(), stock + 24);
        QTest::mouseClick(wastage->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(j.serverRows(u"wastages"_s).size(), 1);
        const QJsonObject booked = j.serverRows(u"wastages"_s).first().toObject();
        QCOMPARE(booked.value(u"productRef"_s).toInt(), 1);
        QCOMPARE(booked.value(u"value"_s).toDouble(), 2.0);
        QCOMPARE(booked.value(u"unitRatio"_s).toInt(), 12);
        QCOMPARE(booked.value(u"type"_s).toInt(), 21);
        QCOMPARE(booked.value(u"currencyRef"_s).toInt(), 3);
    }

    // The sample shop: its two currencies, a rate made between them in the exchange form and
    // the stored one changed on its card; a surplus of two cartons booked from the home
    // menu's tile and opened again from the product's ledger; two banners uploaded from
    // Settings and their order swapped, as the server keeps it.
    void adminOnTheSampleShop()
    {
        test::Journey j;
        QString error;
        QVERIFY2(j.beginSignedIn(u"admin"_s, u"admin-pass-26"_s, &error), qPrintable(error));
        QCOMPARE(currencyTable().size(), 2);
        QCOMPARE(defaultCurrency().id, 1);
        QVERIFY(multiCurrency());

        QVERIFY(j.clickMore(MoreEntry::market));
        MarketListPage *market = nullptr;
        QTRY_VERIFY((market = shownPage<MarketListPage>(j)) != nullptr);
        QTRY_VERIFY(market->ratioField(1, true));
        QTest::mouseClick(market->addButton(), Qt::LeftButton);
        QTRY_VERIFY(market->openForm());
        auto *form = qobject_cast<MarketFormDialog *>(market->openForm());
        QVERIFY(form);
        const auto pick = [&](QPushButton *box, int row) {
            box->setFocus();
            QTest::keyClick(box, Qt::Key_Space);
            SelectorPickerDialog *picker = nullptr;
            QTRY_VERIFY((picker = openPicker()) != nullptr);
            QTRY_COMPARE(picker->view()->list()->model()->rowCount(), 2);
            QListView *tiles = picker->view()->list();
            tiles->setFocus();
            tiles->setCurrentIndex(tiles->model()->index(row, 0));
            QTest::keyClick(tiles, Qt::Key_Return);
            QTRY_VERIFY(!openPicker());
        };
        pick(form->fromButton(), 0);
        pick(form->toButton(), 1);
        QTRY_COMPARE(form->toButton()->text(), u"dollar"_s);
        QLineEdit *d = form->ratioField(false);
        d->setFocus();
        d->selectAll();
        QTest::keyClicks(d, u"61000"_s);
        QTest::keyClick(d, Qt::Key_Return);
        QTRY_COMPARE(j.serverRows(u"markets"_s).size(), 2);
        const QJsonObject added = j.serverRows(u"markets"_s).last().toObject();
        QCOMPARE(added.value(u"currencyFromRef"_s).toInt(), 1);
        QCOMPARE(added.value(u"currencyToRef"_s).toInt(), 2);
        QCOMPARE(added.value(u"currencyRatioD"_s).toDouble(), 61000.0);
        QTest::keyClick(form, Qt::Key_Escape);
        QTRY_VERIFY(!market->openForm());

        // The stored dollar rate: its multiplier retyped on its card and sent by "Update",
        // once the list shows the new rate.
        QTRY_VERIFY(market->ratioField(added.value(u"id"_s).toInteger(), false));
        QTRY_VERIFY(!market->isBusy());
        test::Journey::retype(market->ratioField(1, true), u"62000"_s);
        QTest::mouseClick(market->cardButton(1, true), Qt::LeftButton);
        QTRY_COMPARE(
            j.serverRows(u"markets"_s).first().toObject().value(u"currencyRatioM"_s).toDouble(),
            62000.0);
        QTRY_VERIFY(std::any_of(marketRates().cbegin(), marketRates().cend(), [](const Market &m) {
            return m.id == 1 && m.currencyRatioM == 62000;
        }));
        QTest::keyClick(j.window(), Qt::Key_Escape);

        // The home menu's tile: 2 cartons of product 1, picked by typing, booked as a surplus.
        QVERIFY(test::tapHomeTile(j, wastageLabel()));
        WastagePage *wastage = nullptr;
        QTRY_VERIFY((wastage = shownPage<WastagePage>(j)) != nullptr);
        QLineEdit *bar = wastage->productField()->bar();
        bar->setFocus();
        typeText(bar, u"چای"_s);
        QTRY_VERIFY(wastage->productField()->panelList()->model()->rowCount() > 0);
        QTRY_COMPARE(wastage->productField()->panelList()->model()->index(0, 0).data().toString(),
                     u"چای سبز"_s);
        QTest::keyClick(bar, Qt::Key_Down);
        QTest::keyClick(wastage->productField()->panelList(), Qt::Key_Return);
        QTRY_COMPARE(wastage->state()->product.id, 1);
        QCOMPARE(wastage->state()->stockNow(), 10.0);
        QComboBox *unit = wastage->unitChoice();
        unit->setFocus();
        QTest::keyClick(unit, Qt::Key_Down);
        QTRY_COMPARE(wastage->state()->unitName, u"کارتن"_s);
        wastage->quantityField()->setFocus();
        QTest::keyClicks(wastage->quantityField(), u"2"_s);
        QComboBox *kind = wastage->kindChoice();
        kind->setFocus();
        QTest::keyClick(kind, Qt::Key_Down);
        QTest::keyClick(kind, Qt::Key_Down);
        QTRY_COMPARE(wastage->state()->type, std::optional<qint64>(21));
        QCOMPARE(wastage->state()->stockAfter(), 34.0);
        QTRY_VERIFY(wastage->stockAfterLine()->text().contains(profileDigits(u"34"_s)));
        QTest::mouseClick(wastage->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(j.serverRows(u"wastages"_s).size(), 1);
        const QJsonObject booked = j.serverRows(u"wastages"_s).first().toObject();
        QCOMPARE(booked.value(u"productRef"_s).toInt(), 1);
        QCOMPARE(booked.value(u"value"_s).toDouble(), 2.0);
        QCOMPARE(booked.value(u"unitRatio"_s).toInt(), 12);
        QCOMPARE(booked.value(u"type"_s).toInt(), 21);
        QCOMPARE(booked.value(u"currencyRef"_s).toInt(), 1);
        // A new entry follows the saved one, empty.
        QTRY_VERIFY(!wastage->state()->isStored() && wastage->state()->product.id == 0);
        QTest::keyClick(j.window(), Qt::Key_Escape);

        // The product's ledger from the products pane; its surplus line opens the entry.
        QVERIFY(j.click(u"destination_products"_s));
        ProductsTab *tab = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                tab = nullptr;
                for (ProductsTab *t : j.page()->findChildren<ProductsTab *>())
                    if (t->isVisible())
                        tab = t;
                return tab && tab->table() && !tab->table()->screen()->isLoading()
                    && tab->table()->grid()->model()->passingCount() > 0;
            }(),
            20000);
        DataGrid *products = tab->table()->grid();
        int row = -1;
        for (int r = 0; r < products->model()->rowCount(); ++r)
            if (qint64(gridCellNumber(products->model()->displayedRow(r).value(u"id"_s))) == 1)
                row = r;
        QVERIFY(row >= 0);
        QVERIFY(products->triggerRowAction(GridRowAction::View, row));
        CardexReportPage *cardex = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((cardex = shownPage<CardexReportPage>(j)) != nullptr, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!cardex->loadedRecords().isEmpty(), 15000);
        if (cardex->showsGrid())
            cardex->toggleView();
        CardexRowCard *surplus = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (QWidget *w : cardex->cards()->cardWidgets())
                    if (auto *c = qobject_cast<CardexRowCard *>(w);
                        c && c->line().refTable == int(TransType::ContrastPositive))
                        surplus = c;
                return surplus != nullptr;
            }(),
            15000);
        QTest::mouseClick(surplus->button(u"open"_s), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT((wastage = shownPage<WastagePage>(j)) != nullptr, 15000);
        QCOMPARE(wastage->state()->id, std::optional<qint64>(booked.value(u"id"_s).toInteger()));
        QCOMPARE(wastage->state()->product.id, 1);
        QCOMPARE(wastage->state()->unitName, u"کارتن"_s);
        QCOMPARE(wastage->state()->unitRatio, 12.0);
        QCOMPARE(wastage->state()->type, std::optional<qint64>(21));
        QCOMPARE(wastage->state()->value, 2.0);
        QCOMPARE(wastage->kindChoice()->currentIndex(), 1);
        QTest::keyClick(j.window(), Qt::Key_Escape);
        QTRY_VERIFY(!shownPage<WastagePage>(j));

        // Two banners, each picked in the open-file dialog and uploaded, then the second
        // dropped on the first.
        QTemporaryDir pictures;
        QStringList paths;
        for (const QColor &colour : {QColor(Qt::darkCyan), QColor(Qt::darkMagenta)}) {
            QImage image(120, 60, QImage::Format_RGB32);
            image.fill(colour);
            paths << pictures.filePath(colour.name().mid(1) + u".png"_s);
            QVERIFY(image.save(paths.last()));
        }
        for (int n = 0; n < 2; ++n) {
            GalleryMakerPage *gallery = openBannerGallery(j);
            QVERIFY(gallery);
            QTRY_COMPARE(gallery->state().images().size(), n);
            answerFileDialog(paths.at(n));
            QTest::mouseClick(gallery->pickOneButton(), Qt::LeftButton);
            QTRY_VERIFY(!gallery->state().images().isEmpty()
                        && gallery->state().images().last().isLocal);
            QCOMPARE(gallery->state().images().last().localAddress, paths.at(n));
            QTest::mouseClick(gallery->uploadButton(), Qt::LeftButton);
            QTRY_COMPARE(bannerFiles(j).size(), n + 1);
            QTRY_VERIFY(!gallery->state().images().last().isLocal);
            QTest::keyClick(j.window(), Qt::Key_Escape);
            QTRY_VERIFY(!shownPage<GalleryMakerPage>(j));
        }
        const qint64 first = bannerFiles(j).at(0).toObject().value(u"id"_s).toInteger();
        const qint64 second = bannerFiles(j).at(1).toObject().value(u"id"_s).toInteger();
        GalleryMakerPage *gallery = openBannerGallery(j);
        QVERIFY(gallery);
        QTRY_COMPARE(gallery->state().images().size(), 2);
        QCOMPARE(gallery->state().images().at(0).id, first);
        auto *box = gallery->findChild<QScrollArea *>(u"galleryTiles"_s)->widget();
        QWidget *firstTile = nullptr;
        QTRY_VERIFY((firstTile = box->findChild<QWidget *>(u"tile0"_s)) != nullptr
                    && firstTile->isVisible() && firstTile->width() > 0);
        QMimeData dragged;
        dragged.setData(u"application/x-kelvoran-gallery-tile"_s, QByteArray("1"));
        QDropEvent drop(QPointF(firstTile->mapTo(box, firstTile->rect().center())), Qt::MoveAction,
                        &dragged, Qt::LeftButton, Qt::NoModifier);
        // Given to the tiles' box: the application hands drops only to a running drag's target.
        static_cast<QObject *>(box)->event(&drop);
        QTRY_COMPARE(j.peer.requestCount(u"fileUpdate"_s), 2);
        QTRY_VERIFY(!gallery->state().busy());
        QCOMPARE(gallery->state().images().at(0).id, second);
        const auto indexOf = [&](qint64 id) {
            for (const QJsonValue &f : bannerFiles(j))
                if (f.toObject().value(u"id"_s).toInteger() == id)
                    return f.toObject().value(u"index"_s).toInt();
            return -1;
        };
        QCOMPARE(indexOf(second), 0);
        QCOMPARE(indexOf(first), 1);
        QTest::keyClick(j.window(), Qt::Key_Escape);
        QTRY_VERIFY(!shownPage<GalleryMakerPage>(j));
        // Opened again, the gallery shows the server's order.
        gallery = openBannerGallery(j);
        QVERIFY(gallery);
        QTRY_COMPARE(gallery->state().images().size(), 2);
        QCOMPARE(gallery->state().images().at(0).id, second);
        QCOMPARE(gallery->state().images().at(1).id, first);
    }

    // A seller is offered neither the wastage tile nor the market.
    void sellerIsOfferedNeither()
    {
        test::Journey j;
        QString error;
        QVERIFY2(j.beginSignedIn(u"seller"_s, u"seller-pass-26"_s, &error), qPrintable(error));
        QVERIFY(!homeMenuOffers(j, wastageLabel()));
        QVERIFY(!j.clickMore(MoreEntry::market));
        QVERIFY(j.clickMore(MoreEntry::settings)); // the menu itself is there
    }

    // In the Persian edition a shop with one currency is offered no market.
    void oneCurrencyHidesTheMarket()
    {
        test::Journey j;
        QString error;
        QVERIFY2(j.begin(&error), qPrintable(error));
        j.peer.control(
            {{u"catalogue"_s,
              QJsonObject {{u"currencies"_s, QJsonArray {currencyRow(1, u"dinar"_s)}}}}});
        j.peer.setSettingRow(u"CurrencyDefualtID"_s, u"1"_s);
        QVERIFY(j.signInThroughPage(u"admin"_s, u"admin-pass-26"_s));
        QVERIFY(j.waitForPreload());
        QCOMPARE(currencyTable().size(), 1);
        QVERIFY(!multiCurrency());
        QCOMPARE(currentProfile().editionCode, u"fa"_s);
        QVERIFY(!j.clickMore(MoreEntry::market));
        QVERIFY(j.clickMore(MoreEntry::settings));
    }
    // A seller leafs through a product's pictures: the detail's strip opens the viewer over
    // the window at the first picture whichever tile is pressed, and the order sheet pages
    // them; a product without pictures has an empty strip and the placeholder on the sheet.
    void sellerLeafsThroughPictures()
    {
        test::Journey j;
        QString error;
        QVERIFY2(j.beginSignedIn(u"seller"_s, u"seller-pass-26"_s, &error), qPrintable(error));
        // Two pictures in the gallery of product 1, as the manager's gallery uploads them.
        QTemporaryDir dir;
        UploadRequest gallery;
        gallery.kind = MediaFieldname::productgallery;
        gallery.ownerId = 1;
        gallery.flag = true;
        for (int i = 0; i < 2; ++i) {
            QImage image(300, 200, QImage::Format_RGB32);
            image.fill(i == 0 ? QColor(0x2e7d32) : QColor(0x1565c0));
            const QString path = dir.filePath(u"p%1.png"_s.arg(i));
            QVERIFY(image.save(path));
            const auto up = QCoro::waitFor(MediaRepository().upload(
                buildGalleryMediaFile(gallery, i, Imagex {}, QFileInfo(path).size(), false), path));
            QVERIFY2(apiResultHasNoError(up), qPrintable(up.errorText().value_or(QString())));
        }

        const auto openCard = [&](bool withPictures) -> ProductDetailPage * {
            if (!j.pageAs<HomePage>() || !j.click(u"destination_products"_s))
                return nullptr;
            ProductsTab *tab = nullptr;
            if (!QTest::qWaitFor([&] { return (tab = shownTab(j)) != nullptr; }, 10000))
                return nullptr;
            if (!tab->listPage() || !tab->listPage()->isVisible()) {
                (void)QTest::qWaitFor(
                    [&] { return tab->table() && !tab->table()->screen()->isLoading(); }, 20000);
                press(tab->table()->menu(), tab->table()->commandNames(), u"View"_s);
            }
            if (!QTest::qWaitFor(
                    [&] {
                        return tab->listPage() && tab->listPage()->isVisible()
                            && tab->listPage()->model()->recordCount() > 1;
                    },
                    20000))
                return nullptr;
            ProductListPage *list = tab->listPage();
            int row = -1;
            for (int r = 0; r < list->model()->recordCount() && row < 0; ++r)
                if ((list->model()->record(r).id == 1) == withPictures)
                    row = r;
            if (row < 0)
                return nullptr;
            const QModelIndex at = list->model()->index(row);
            list->list()->scrollTo(at);
            QTest::mouseClick(list->list()->viewport(), Qt::LeftButton, {},
                              list->list()->visualRect(at).center());
            ProductDetailPage *detail = nullptr;
            (void)QTest::qWaitFor(
                [&] { return (detail = j.pageAs<ProductDetailPage>()) != nullptr; }, 10000);
            return detail;
        };
        const auto tiles = [&j] {
            return j.page() ? j.page()->findChildren<QToolButton *>(u"productImage"_s)
                            : QList<QToolButton *>();
        };
        const auto orderSheetPages = [&j]() -> int {
            auto *cart = j.page()->findChild<IconTextTile *>(u"addToCart"_s);
            if (!cart)
                return -1;
            QTest::mouseClick(cart, Qt::LeftButton, {}, cart->rect().center());
            QDialog *sheet = nullptr;
            if (!QTest::qWaitFor(
                    [&] {
                        return (sheet = j.page()->findChild<QDialog *>(u"productOrderSheet"_s))
                            != nullptr;
                    },
                    10000))
                return -1;
            auto *slider = sheet->findChild<ProductImageSlider *>();
            const int pages = slider ? slider->pager()->pageCount() : -1;
            QTest::mouseClick(sheet->findChild<QPushButton *>(u"orderSheetOk"_s), Qt::LeftButton);
            (void)QTest::qWaitFor(
                [&] { return !j.page()->findChild<QDialog *>(u"productOrderSheet"_s); }, 5000);
            return pages;
        };

        QVERIFY(openCard(true));
        QTRY_VERIFY_WITH_TIMEOUT(tiles().size() == 2, 10000);
        // Any tile shows the gallery full screen from its first picture; Escape comes back.
        QToolButton *second = tiles().at(1);
        QTest::mouseClick(second, Qt::LeftButton, {}, second->rect().center());
        GalleryViewerPage *viewer = nullptr;
        QTRY_VERIFY((viewer = j.pageAs<GalleryViewerPage>()) != nullptr);
        QCOMPARE(viewer->pageCount(), 2);
        QCOMPARE(viewer->currentPage(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(viewer->pageView(0)->hasPicture(), 10000);
        QTest::keyClick(j.window(), Qt::Key_Escape);
        QTRY_VERIFY(j.pageAs<ProductDetailPage>());
        QCOMPARE(orderSheetPages(), 2);
        QTest::keyClick(j.window(), Qt::Key_Escape);
        QTRY_VERIFY(j.pageAs<HomePage>());

        QVERIFY(openCard(false));
        // A while in which no picture must come.
        test::letTurnsPass();
        QTest::qWait(500);
        QVERIFY(tiles().isEmpty());
        QCOMPARE(orderSheetPages(), 1);
    }
};

QTEST_MAIN(TestCurrencyJourneys)
#include "test_currency_journeys.moc"
