// The category list of "CategoryList" and its entry editor against the development server:
// New makes a category on the server, a stored one's Delete asks first, a blank name is
// refused, Cancel drops a picked colour; sellers see no Edit, Add, image or New. And the
// reduced list and the product pick.

#include "../../support/event_turns.h"
#include "../../api/repository_fixture.h"
#include "../../support/feature_fixture.h"
#include "../../support/sample_products.h"
#include "features/products/category_picker.h"
#include "widgets/category_editor.h"
#include "widgets/choice_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

void signInAs(AppRoles role)
{
    Profile user = guestProfile();
    user.appRole = role;
    setCurrentUser(user);
}

void typeText(QWidget *field, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

template<typename W> W *waitForModal()
{
    W *found = nullptr;
    (void)QTest::qWaitFor([&found] { return (found = qobject_cast<W *>(QApplication::activeModalWidget())); },
                    5000);
    return found;
}

int rowOf(QListView *list, qint64 id)
{
    for (int r = 0; r < list->model()->rowCount(); ++r) {
        if (list->model()->index(r, 0).data(SelectorTileModel::IdRole).toLongLong() == id)
            return r;
    }
    return -1;
}

QJsonObject serverCategory(const test::PeerServer &peer, const QString &name)
{
    for (const QJsonValue &row : test::serverRows(peer, u"productSubs"_s)) {
        if (row.toObject().value(u"name"_s).toString() == name)
            return row.toObject();
    }
    return {};
}

} // namespace

class TestCategoryList : public QObject
{
    Q_OBJECT

    test::RepositoryFixture m_server;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.peer.errorText()));
        test::useProfile(u"fa"_s);
    }
    void init()
    {
        m_server.freshDatabase();
        signInAs(AppRoles::MANAGER);
    }
    void cleanup()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible())
                d->reject();
        }
    }

    // New opens the editor on an entry of id 0: no id, no Delete; a blank name is refused;
    // Save creates it on the server and in the list.
    void newCreatesOnTheServer()
    {
        test::FeatureFixture fixture;
        auto *page = fixture.show(new CategoryListPage(fixture.context()));
        QListView *tiles = page->list()->list();
        QTRY_COMPARE_WITH_TIMEOUT(tiles->model()->rowCount(), 2, 10000);
        QVERIFY(page->list()->newButton()->isVisible());
        page->list()->newButton()->click();
        auto *editor = waitForModal<CategoryEditor>();
        QVERIFY(editor);
        QVERIFY(!editor->deleteButton());
        QVERIFY(!editor->idLabel()->isVisibleTo(editor));
        typeText(editor->nameField(), u"   "_s);
        editor->saveButton()->click();
        QVERIFY(editor->nameError()->isVisibleTo(editor));
        QCOMPARE(editor->nameError()->text(), u"نام الزامی است"_s);
        editor->nameField()->clear();
        typeText(editor->nameField(), u"دمنوش"_s);
        QPointer<CategoryEditor> open(editor);
        editor->saveButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!open || !open->isVisible(), 10000);
        const QJsonObject held = serverCategory(m_server.peer, u"دمنوش"_s);
        QVERIFY(!held.isEmpty());
        QTRY_COMPARE(tiles->model()->rowCount(), 3);
    }

    // A tile's Edit opens the editor of that entry; Cancel after picking a colour keeps the
    // old colour; Delete asks first, No keeps it, Yes removes it on the server.
    void editThenDeleteAsksFirst()
    {
        test::FeatureFixture fixture;
        auto *page = fixture.show(new CategoryListPage(fixture.context()));
        QListView *tiles = page->list()->list();
        QTRY_COMPARE_WITH_TIMEOUT(tiles->model()->rowCount(), 2, 10000);
        const int row = rowOf(tiles, 21);
        QVERIFY(row >= 0);
        Q_EMIT page->list()->editRequested(row);
        auto *editor = waitForModal<CategoryEditor>();
        QVERIFY(editor);
        QCOMPARE(editor->nameField()->text(), u"نوشیدنی سرد"_s);
        QVERIFY(editor->idLabel()->isVisibleTo(editor));
        editor->setWorkingColor(0xFFF44336);
        editor->cancelButton()->click();
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(serverCategory(m_server.peer, u"نوشیدنی سرد"_s).value(u"info"_s).toObject()
                     .value(u"color"_s).toDouble(), 4294967295.0);

        Q_EMIT page->list()->editRequested(row);
        editor = waitForModal<CategoryEditor>();
        QVERIFY(editor && editor->deleteButton());
        editor->deleteButton()->click();
        auto *ask = waitForModal<ChoiceDialog>();
        QVERIFY(ask);
        ask->button(ChoiceDialog::No)->click();
        test::letTurnsPass();
        QTest::qWait(50); // a while in which nothing may be removed
        QVERIFY(!serverCategory(m_server.peer, u"نوشیدنی سرد"_s).isEmpty());
        editor->deleteButton()->click();
        ask = waitForModal<ChoiceDialog>();
        QVERIFY(ask);
        ask->button(ChoiceDialog::Yes)->click();
        QTRY_VERIFY_WITH_TIMEOUT(serverCategory(m_server.peer, u"نوشیدنی سرد"_s).isEmpty(), 10000);
        QTRY_COMPARE(tiles->model()->rowCount(), 1);
    }

    // Edit, Add, the image button and New are for administrators and managers.
    void rolesDecideTheControls_data()
    {
        QTest::addColumn<AppRoles>("role");
        QTest::addColumn<bool>("offered");
        QTest::newRow("SELLER") << AppRoles::SELLER << false;
        QTest::newRow("MANAGER") << AppRoles::MANAGER << true;
        QTest::newRow("ADMIN") << AppRoles::ADMIN << true;
    }
    void rolesDecideTheControls()
    {
        QFETCH(AppRoles, role);
        QFETCH(bool, offered);
        signInAs(role);
        test::FeatureFixture fixture;
        CategoryItemPickerNotifier list(&fixture.scope->notifier(categoryItemFilterProvider)->value);
        SelectorListView view(&list, {.showAll = false, .showNewButton = true, .showImage = true,
                                      .showAddButton = true});
        view.resize(800, 600);
        view.show();
        QTRY_COMPARE_WITH_TIMEOUT(view.list()->model()->rowCount(), 2, 10000);
        QCOMPARE(view.newButton()->isVisible(), offered);
        auto *tiles = qobject_cast<SelectorTileDelegate *>(view.list()->itemDelegate());
        const QRect tile = view.list()->visualRect(view.list()->model()->index(0, 0)).adjusted(1, 1, -1, -1);
        QList<SelectorTileDelegate::Button> found;
        for (int x = tile.left(); x <= tile.right(); x += 2) {
            for (int y = tile.top(); y <= tile.bottom(); y += 2)
                found.append(tiles->buttonAt(tile, {x, y}, view.list()->layoutDirection()));
        }
        for (auto b : {SelectorTileDelegate::Button::Edit, SelectorTileDelegate::Button::Add,
                       SelectorTileDelegate::Button::Image})
            QCOMPARE(found.contains(b), offered);
    }

    // The reduced list: Cancel always, never an Add button, a double click chooses nothing.
    void liteList()
    {
        test::FeatureFixture fixture;
        CategoryItemPickerNotifier list(&fixture.scope->notifier(categoryItemFilterProvider)->value);
        SelectorListViewLite view(&list, true);
        view.resize(800, 600);
        view.show();
        QTRY_COMPARE_WITH_TIMEOUT(view.list()->model()->rowCount(), 3, 10000);
        QVERIFY(view.cancelButton()->isVisible());
        QVERIFY(!view.options().showAddButton);
        QVERIFY(!view.options().selectOnDoubleTap);
    }

    // The awaitable pick of other screens: the products as tiles, "All" first; a click
    // answers the product.
    void pickProduct()
    {
        test::putSampleProduct(m_server.peer);
        // Both mode lists from the catalogue, which this test does not fill.
        m_server.setRoad(WorkMode::Online, true);
        QWidget window;
        window.resize(900, 700);
        window.show();
        auto answer = std::make_shared<std::optional<std::optional<Product>>>();
        [](QWidget *w, std::shared_ptr<std::optional<std::optional<Product>>> out) -> QCoro::Task<void> {
            *out = co_await pickProductFromList(w);
        }(&window, answer);
        auto *dialog = waitForModal<SelectorPickerDialog>();
        QVERIFY(dialog);
        QListView *tiles = dialog->view()->list();
        QTRY_VERIFY_WITH_TIMEOUT(rowOf(tiles, test::sampleProductId) > 0, 10000);
        QCOMPARE(tiles->model()->index(0, 0).data(SelectorTileModel::IdRole).toLongLong(), 0);
        QTest::mouseClick(tiles->viewport(), Qt::LeftButton, {},
                          tiles->visualRect(tiles->model()->index(rowOf(tiles, test::sampleProductId), 0))
                              .center());
        QTRY_VERIFY(answer->has_value());
        QVERIFY(answer->value());
        QCOMPARE(answer->value()->id, test::sampleProductId);
        QCOMPARE(answer->value()->units.size(), 3);
    }
};

QTEST_MAIN(TestCategoryList)
#include "test_category_list.moc"
