// The selector lists of lookup values against the development server and the local store:
// the "All" and "NONE" entries, the search among loaded entries, paging, adds, edits and
// removals; the shared picker list driven by keys; the shared result providers.

#include "../support/event_turns.h"
#include "../api/repository_fixture.h"
#include "../support/feature_fixture.h"
#include "features/selectors.h"
#include "features/shared_providers.h"
#include "models/user.h"
#include "widgets/selector_list_view.h"

#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

constexpr int brands = int(ItemgroupPart::ProductBrand);

// The picker dialog on show (a closed one may wait for its deletion).
SelectorPickerDialog *openDialog(QWidget *window)
{
    for (auto *d : window->findChildren<SelectorPickerDialog *>()) {
        if (d->isVisible())
            return d;
    }
    return nullptr;
}

// Types a text of any script, one key at a time (keyClicks takes Latin letters only).
void typeText(QWidget *field, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

template<typename T> QList<qint64> idsOf(const QList<T> &items)
{
    QList<qint64> ids;
    for (const T &e : items)
        ids.append(e.id);
    return ids;
}

} // namespace

class TestSelectors : public QObject
{
    Q_OBJECT

private:
    test::RepositoryFixture m_server;

    int asked() const { return m_server.peer.requestCount(u"Itemgroups"_s); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.peer.errorText()));
        test::useProfile(u"fa"_s);
        setCurrentTexts(AppLocalizations(AppLocalizations::Kind::Fa));
    }

    void init() { m_server.freshDatabase(); }

    // The first page: NONE, All, then the records; a search keeps the entries whose name
    // holds it, the two added ones included.
    void entriesOnTop_data()
    {
        QTest::addColumn<bool>("all");
        QTest::addColumn<bool>("none");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::newRow("plain") << false << false << QString() << QList<qint64> {2, 1};
        QTest::newRow("all") << true << false << QString() << QList<qint64> {0, 2, 1};
        QTest::newRow("none") << false << true << QString() << QList<qint64> {-1, 2, 1};
        QTest::newRow("both") << true << true << QString() << QList<qint64> {-1, 0, 2, 1};
        QTest::newRow("search finds records") << true << true << u"برند"_s << QList<qint64> {2, 1};
        QTest::newRow("search finds All") << true << true << u"همه"_s << QList<qint64> {0};
        QTest::newRow("search finds All, the records after it not")
            << true << false << u"همه"_s << QList<qint64> {0};
        QTest::newRow("search finds nothing") << true << true << u"qqq"_s << QList<qint64> {};
    }
    void entriesOnTop()
    {
        QFETCH(bool, all);
        QFETCH(bool, none);
        QFETCH(QString, search);
        QFETCH(QList<qint64>, ids);
        ListQueryArgs filter;
        filter.type = brands;
        filter.contain = search;
        ItemGroupSelectorNotifier selector(&filter);
        selector.showAll = all;
        selector.showNone = none;
        QCoro::waitFor(selector.fetchPage(1, 20));
        QCOMPARE(idsOf(selector.state().items), ids);
        QCOMPARE(selector.state().error, QString());
        // The added entries are never among the loaded records.
        QVERIFY(!idsOf(selector.loadedItems()).contains(0));
        if (all && none && search.isEmpty()) {
            QCOMPARE(selector.state().items.at(0).name, u"هیچکدام"_s);
            QCOMPARE(selector.state().items.at(1).name, u"همه"_s);
            QCOMPARE(selector.state().items.at(1).part, ItemgroupPart::non);
        }
    }

    // Fewer than 3 letters, or a text the loaded records hold, is answered without the
    // server; 3 letters that find nothing, or a forced search, ask it.
    void localSearch()
    {
        ListQueryArgs filter;
        filter.type = brands;
        ItemGroupSelectorNotifier selector(&filter);
        QCoro::waitFor(selector.fetchPage(1, 20));
        const int before = asked();
        QCOMPARE(before, 1);

        filter.contain = u"zz"_s;
        QCoro::waitFor(selector.fetchPage(1, 20));
        QVERIFY(selector.state().items.isEmpty());
        filter.contain = u"دوم"_s;
        QCoro::waitFor(selector.fetchPage(1, 20));
        QCOMPARE(idsOf(selector.state().items), (QList<qint64> {2}));
        QCOMPARE(asked(), before);
        // The loaded records are still those of the last server page.
        QCOMPARE(selector.loadedItems().size(), 2);

        filter.contain = u"xyz"_s;
        QCoro::waitFor(selector.fetchPage(1, 20));
        QCOMPARE(asked(), before + 1);
        QVERIFY(selector.state().items.isEmpty());
        QVERIFY(selector.loadedItems().isEmpty());

        filter.contain = u"برند"_s;
        filter.refreshFromServer = true;
        QCoro::waitFor(selector.fetchPage(1, 20));
        QCOMPARE(asked(), before + 2);
        QCOMPARE(idsOf(selector.state().items), (QList<qint64> {2, 1}));
        QVERIFY(!filter.refreshFromServer); // a server fetch clears it
    }

    // A full page gives a next key, a short one ends the list; a page asked for again only
    // filters the loaded records once more.
    void paging()
    {
        ListQueryArgs filter;
        filter.type = brands;
        ItemGroupSelectorNotifier selector(&filter);
        selector.showAll = true;
        QCoro::waitFor(selector.fetchPage(1, 1));
        // The server lists the newest first.
        QCOMPARE(idsOf(selector.state().items), (QList<qint64> {0, 2}));
        QCOMPARE(selector.state().nextPageKey, std::optional(2));
        QCOMPARE(filter.take, qint64(1));
        QCoro::waitFor(selector.fetchPage(2, 1));
        QCOMPARE(idsOf(selector.state().items), (QList<qint64> {0, 2, 1}));
        QCOMPARE(selector.state().requestedKeys, (QList<int> {1, 2}));
        const int before = asked();
        QCoro::waitFor(selector.fetchPage(2, 1));
        QCOMPARE(asked(), before);
        // What is loaded, "All" still on top.
        QCOMPARE(idsOf(selector.state().items), (QList<qint64> {0, 2, 1}));
        QCoro::waitFor(selector.fetchPage(3, 1));
        QCOMPARE(selector.state().nextPageKey, std::nullopt);
        QCOMPARE(selector.state().requestedKeys, (QList<int> {1, 2, 3}));
        QCOMPARE(selector.loadedItems().size(), 2);
    }

    // What the server listed in Both mode is kept locally; offline the local store answers,
    // one kind at a time and page by page.
    void offlineFromLocalStore()
    {
        ListQueryArgs filter;
        filter.type = brands;
        ItemGroupSelectorNotifier online(&filter);
        QCoro::waitFor(online.fetchPage(1, 20));
        filter.type = int(ItemgroupPart::Store);
        QCoro::waitFor(online.fetchPage(1, 20));
        QCOMPARE(idsOf(online.state().items), (QList<qint64> {4}));

        m_server.setRoad(WorkMode::Offline, true);
        const int before = asked();
        filter.type = brands;
        ItemGroupSelectorNotifier offline(&filter);
        offline.showNone = true;
        QCoro::waitFor(offline.fetchPage(1, 1));
        QCOMPARE(idsOf(offline.state().items), (QList<qint64> {-1, 1}));
        QCoro::waitFor(offline.fetchPage(2, 1));
        QCOMPARE(idsOf(offline.state().items), (QList<qint64> {-1, 1, 2}));
        QCOMPARE(asked(), before);
    }

    // Adds, edits and removals change the list only when the repository agrees; the
    // outcome is the command result either way.
    void writes()
    {
        m_server.setRoad(WorkMode::Online, true);
        ListQueryArgs filter;
        filter.type = brands;
        ItemGroupSelectorNotifier selector(&filter);
        QCoro::waitFor(selector.fetchPage(1, 20));

        const auto made
            = QCoro::waitFor(selector.addEntry(initItemgroup(0, u"برند سوم"_s, ItemgroupPart::ProductBrand)));
        QVERIFY(apiResultHasNoError(made));
        QCOMPARE(selector.state().items.size(), 3);
        const Itemgroup third = selector.state().items.last();
        QVERIFY(third.id > 4);
        QCOMPARE(selector.commandResult().state()->actionType, ActionType::ADD);
        // The new entry is found by a search among the loaded ones.
        filter.contain = u"سوم"_s;
        QCoro::waitFor(selector.fetchPage(1, 20));
        QCOMPARE(idsOf(selector.state().items), (QList<qint64> {third.id}));
        filter.contain.clear();
        QCoro::waitFor(selector.fetchPage(1, 20));

        Itemgroup renamed = third;
        renamed.name = u"برند تازه"_s;
        const auto nameOf = [&selector](qint64 id) {
            for (const Itemgroup &g : selector.state().items) {
                if (g.id == id)
                    return g.name;
            }
            return QString();
        };
        QVERIFY(apiResultHasNoError(QCoro::waitFor(selector.updateEntry(renamed))));
        QCOMPARE(nameOf(third.id), u"برند تازه"_s);

        m_server.peer.control({{u"fault"_s, QJsonObject {{u"kind"_s, u"graphqlError"_s},
                                                          {u"operation"_s, u"ItemgroupUpdate"_s}}}});
        Itemgroup refused = renamed;
        refused.name = u"نام دیگر"_s;
        const auto failed = QCoro::waitFor(selector.updateEntry(refused));
        QVERIFY(!apiResultHasNoError(failed));
        QCOMPARE(nameOf(third.id), u"برند تازه"_s);
        QVERIFY(!apiResultHasNoError(*selector.commandResult().state()));

        QVERIFY(apiResultHasNoError(QCoro::waitFor(selector.removeEntry(renamed))));
        QCOMPARE(idsOf(selector.state().items), (QList<qint64> {2, 1}));
        QCOMPARE(selector.commandResult().state()->actionType, ActionType::DEL);
        selector.clearPickerResult();
        QVERIFY(apiResultHasNoError(*selector.commandResult().state()));
        QVERIFY(!selector.commandResult().state()->data());
    }

    // A failed page keeps the entries and shows the failure's text.
    void failedPage()
    {
        ListQueryArgs filter;
        filter.type = brands;
        ItemGroupSelectorNotifier selector(&filter);
        QCoro::waitFor(selector.fetchPage(1, 1));
        m_server.peer.control({{u"fault"_s, QJsonObject {{u"kind"_s, u"graphqlError"_s},
                                                          {u"operation"_s, u"Itemgroups"_s}}}});
        QCoro::waitFor(selector.fetchPage(2, 1));
        QVERIFY(!selector.state().error.isEmpty());
        QCOMPARE(idsOf(selector.state().items), (QList<qint64> {2}));
    }

    // The bank and place selectors build their lists by the same rules, through the
    // providers over their shared filters.
    void otherSelectors()
    {
        ProviderContainer scope;
        BankSelectorNotifier *banks = scope.notifier(bankSelectorProvider);
        banks->showAll = true;
        QCoro::waitFor(banks->fetchPage(1, 20));
        QVERIFY(banks->state().items.size() > 1);
        QCOMPARE(banks->state().items.first().id, 0);
        QCOMPARE(banks->state().items.first().syncFlag, SyncFlag::NON);
        QCOMPARE(&banks->filter(), &scope.notifier(bankFilterProvider)->value);

        PlaceSelectorNotifier *places = scope.notifier(placeSelectorProvider);
        places->showNone = true;
        scope.notifier(placeFilterProvider)->value.contain = u"ank"_s;
        QCoro::waitFor(places->fetchPage(1, 20));
        QCOMPARE(idsOf(places->state().items), (QList<qint64> {92}));
        QCOMPARE(idsOf(buildPlaceDropdownItems(*places, places->loadedItems(), true)),
                 (QList<qint64> {92}));
        scope.notifier(placeFilterProvider)->value.contain.clear();
        QCOMPARE(idsOf(buildPlaceDropdownItems(*places, places->loadedItems(), true)),
                 (QList<qint64> {-1, 92}));
    }

    // The picker list by keys: the search narrows the tiles, Down and Enter choose, Escape
    // and Cancel close without a choice; with selectOnDoubleTap a click only selects.
    void pickerByKeys()
    {
        test::FeatureFixture f;
        ListQueryArgs filter;
        filter.type = brands;
        ItemGroupSelectorNotifier selector(&filter);
        SelectorListOptions options;
        options.showNone = true;
        auto chosen = openSelectorPicker(f.window.get(), &selector, options);
        auto *dialog = openDialog(f.window.get());
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        SelectorListView *view = dialog->view();
        QTRY_COMPARE(view->list()->model()->rowCount(), 4);
        QVERIFY(selector.showAll && selector.showNone);
        QVERIFY(view->cancelButton()->isVisible());
        QVERIFY(!view->newButton()->isVisible());
        typeText(view->searchField(), u"برند"_s);
        QTRY_COMPARE(view->list()->model()->rowCount(), 2);
        QCOMPARE(filter.contain, u"برند"_s);
        QTest::keyClick(view->searchField(), Qt::Key_Down);
        QTest::keyClick(view->searchField(), Qt::Key_Return);
        const std::optional<Itemgroup> picked = QCoro::waitFor(std::move(chosen));
        QVERIFY(picked);
        QCOMPARE(picked->id, 1); // the second tile: the newest first

        // A second view starts from the search text left in the filter.
        auto again = openSelectorPicker(f.window.get(), &selector, options);
        dialog = openDialog(f.window.get());
        QVERIFY(dialog);
        QCOMPARE(dialog->view()->searchField()->text(), u"برند"_s);
        QTest::keyClick(dialog->view()->searchField(), Qt::Key_Escape);
        QCOMPARE(QCoro::waitFor(std::move(again)), std::nullopt);

        filter.contain.clear();
        options.selectOnDoubleTap = true;
        // A manager edits entries with F2, never "NONE" or "All", which stand for none.
        const Profile signedIn = currentUser();
        Profile manager = signedIn;
        manager.appRole = AppRoles::MANAGER;
        setCurrentUser(manager);
        auto third = openSelectorPicker(f.window.get(), &selector, options);
        dialog = openDialog(f.window.get());
        QVERIFY(dialog);
        view = dialog->view();
        QTRY_COMPARE(view->list()->model()->rowCount(), 4);
        QSignalSpy edits(view, &SelectorListView::editRequested);
        for (int row : {0, 1, 2}) {
            view->list()->setCurrentIndex(view->list()->model()->index(row, 0));
            QTest::keyClick(view->list(), Qt::Key_F2);
        }
        QCOMPARE(edits.size(), 1);
        QCOMPARE(edits.first().first().toInt(), 2);
        setCurrentUser(signedIn);
        QSignalSpy selected(view, &SelectorListView::selected);
        const QRect tile = view->list()->visualRect(view->list()->model()->index(1, 0));
        QTest::mouseClick(view->list()->viewport(), Qt::LeftButton, {}, tile.center());
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.first().first().toInt(), 1);
        QVERIFY(dialog->isVisible());
        QTest::mouseClick(view->cancelButton(), Qt::LeftButton);
        QCOMPARE(QCoro::waitFor(std::move(third)), std::nullopt);
    }

    // Scrolling to the end of the tiles asks for the next page of 50.
    void pickerPages()
    {
        m_server.setRoad(WorkMode::Online, true);
        const ItemGroupRepository repository;
        for (int i = 0; i < 60; ++i) {
            QVERIFY(apiResultHasNoError(QCoro::waitFor(repository.create(
                initItemgroup(0, u"انبار %1"_s.arg(i), ItemgroupPart::Store)))));
        }
        test::FeatureFixture f;
        ListQueryArgs filter;
        filter.type = int(ItemgroupPart::Store);
        ItemGroupSelectorNotifier selector(&filter);
        SelectorListOptions options;
        options.showAll = false;
        SelectorListView view(&selector, options);
        view.resize(700, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_COMPARE(view.list()->model()->rowCount(), 50);
        QCOMPARE(selector.state().nextPageKey, std::optional(2));
        test::letTurnsPass();
        QTest::qWait(50); // a while in which no further page may be asked for
        QCOMPARE(view.list()->model()->rowCount(), 50); // the tiles fill the view
        view.list()->verticalScrollBar()->setValue(view.list()->verticalScrollBar()->maximum());
        QTRY_COMPARE(view.list()->model()->rowCount(), 61);
        QCOMPARE(selector.state().nextPageKey, std::nullopt);
    }

    // With no customer selected the account list stays empty and the opening-balance lines
    // of customer 0 are still asked for.
    void selectedCustomerAccounts()
    {
        m_server.setRoad(WorkMode::Online, true);
        ProviderContainer scope;
        const int accounts = m_server.peer.requestCount(u"Accounts"_s);
        const int lines = m_server.peer.requestCount(u"transactions"_s);
        QCoro::waitFor(loadSelectedCustomerAccounts(scope));
        QCOMPARE(m_server.peer.requestCount(u"Accounts"_s), accounts);
        QCOMPARE(m_server.peer.requestCount(u"transactions"_s), lines + 1);
        const auto held = scope.read(accountListNotifierProvider);
        QVERIFY(apiResultHasNoError(held));
        QVERIFY(held.data()->isEmpty());
    }

    // An unknown customer: the error is the stored result and the selection stays.
    void fetchUnknownCustomer()
    {
        m_server.setRoad(WorkMode::Online, true);
        ProviderContainer scope;
        Customer kept;
        kept.id = 5;
        kept.name = u"کیان"_s;
        scope.notifier(selectedCustomerProvider)->set(kept);
        const auto answer = QCoro::waitFor(fetchCustomer(scope, 987654));
        QVERIFY(!isSuccess(answer));
        QCOMPARE(answer.actionType, ActionType::GET);
        QVERIFY(!isSuccess(scope.read(customerResultProvider)));
        QCOMPARE(scope.read(selectedCustomerProvider).id, 5);
    }
};

QTEST_MAIN(TestSelectors)
#include "test_selectors.moc"
