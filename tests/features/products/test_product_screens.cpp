// The product screens as they look, under both profiles with the application's theme: the
// quick form, the tabs in a wide and a narrow window, the compact form, the category picker
// and the entry editor, each saved as a picture and passing the look check (contrast,
// nothing cut off, the profile's digits), right to left, its form labels in one column.

#include "../../api/repository_fixture.h"
#include "../../support/feature_fixture.h"
#include "../../support/sample_products.h"
#include "../../support/screen_look.h"
#include "features/products/category_picker.h"
#include "features/products/product_compact_form.h"
#include "features/products/product_form.h"
#include "features/products/product_providers.h"
#include "models/market.h"
#include "widgets/category_editor.h"

#include <QFormLayout>
#include <QLabel>
#include <QListView>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// The labels of each form of the picture end on one line.
QStringList labelsOutOfColumn(QWidget *root)
{
    // Each form is judged on its own against its first visible label. With right edges at 900, 900
    // and 880 the result is one line, "a label ends at 880, not 900"; an empty list means that all
    // is in order.
    QStringList out;
    for (QFormLayout *form : root->findChildren<QFormLayout *>()) {
        QList<int> edges;
        for (int row = 0; row < form->rowCount(); ++row) {
            // A row without a label gives no item here, and hidden or empty labels have no visible
            // edge to compare, so they are skipped.
            QLayoutItem *item = form->itemAt(row, QFormLayout::LabelRole);
            if (item && item->widget() && item->widget()->isVisible()
                && !qobject_cast<QLabel *>(item->widget())->text().isEmpty())
                edges.append(item->widget()->mapTo(root, item->widget()->rect().topRight()).x());
        }
        // A form without visible labels leaves the list empty, so the loop does not run and
        // first() is not reached.
        for (int e : edges) {
            if (e != edges.first())
                out << u"a label ends at %1, not %2"_s.arg(e).arg(edges.first());
        }
    }
    return out;
}

} // namespace

class TestProductScreens : public QObject
{
    Q_OBJECT

    test::RepositoryFixture m_server;

    // The picture is saved before the checks, so a screen that fails them can still be looked at.
    // A failed check returns from this helper only, and the calling test goes on.
    void shoot(QWidget *widget, const QString &name)
    {
        // Pending layout and paint events are handled first, so that the picture shows the
        // finished screen.
        QApplication::processEvents();
        widget->grab().save(test::screenshotPath(name));
        KV_VERIFY_LOOK(widget, test::LookOptions {.dataTexts = {u"C400"_s, u"6260040"_s}});
        const QStringList labels = labelsOutOfColumn(widget);
        QVERIFY2(labels.isEmpty(), qPrintable(name + u": "_s + labels.join(u"; "_s)));
        QCOMPARE(widget->layoutDirection(), Qt::RightToLeft);
    }

private Q_SLOTS:
    // The fixtures below get no services of their own, so the manager's role is set on the current
    // user instead.
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.peer.errorText()));
        Profile manager = guestProfile();
        manager.appRole = AppRoles::MANAGER;
        setCurrentUser(manager);
    }

    void screens_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("code");
        // The first text only names the pictures; the second is the code that selects the profile.
        QTest::newRow("fa") << u"fa"_s << u"fa"_s;
        QTest::newRow("ku") << u"ku"_s << u"en"_s;
    }
    void screens()
    {
        QFETCH(QString, profile);
        QFETCH(QString, code);
        test::useProfile(code);
        test::applyApplicationLook();
        // The sample product is stored after the database is renewed, or it would be wiped with
        // the rest.
        m_server.freshDatabase();
        test::putSampleProduct(m_server.peer);
        setCurrencyTable({Currency {.id = 1, .name = u"تومان"_s}, Currency {.id = 2, .name = u"dollar"_s}});

        struct Shot
        {
            const char *name;
            int width;
            bool quick;
        };
        for (const Shot &shot : {Shot {"product_quick_form", 1280, true},
                                 Shot {"product_form_wide", 1280, false},
                                 Shot {"product_form_narrow", 700, false}}) {
            test::FeatureFixture fixture({}, shot.width);
            fixture.window->resize(shot.width, 800);
            // The setting is written before the page is made, so it is already there when the page
            // chooses between the quick form and the tabs.
            fixture.settings.writeBool(u"productminiform"_s, shot.quick);
            auto *page = fixture.show(new ProductEditPageAlt(fixture.context(), test::sampleProductId));
            // The form is null until the page has built it, and the picture and the tabs below
            // need it.
            QTRY_VERIFY_WITH_TIMEOUT(page->form(), 10000);
            shoot(fixture.window.get(), QString::fromLatin1(shot.name) + u'_' + profile);
            // A form without a tab bar gives one picture. Otherwise the first tab is already taken
            // above, and tabs 1 to 3 follow with names such as "product_form_wide_tab1_fa".
            if (page->form()->tabBar()) {
                for (int tab = 1; tab < 4; ++tab) {
                    page->form()->selectTab(tab);
                    shoot(fixture.window.get(),
                          QString::fromLatin1(shot.name) + u"_tab%1_"_s.arg(tab) + profile);
                }
            }
        }
        {
            test::FeatureFixture fixture({}, 1280);
            auto *page = fixture.show(new ProductEditPage(fixture.context(), test::sampleProductId));
            QTRY_VERIFY_WITH_TIMEOUT(page->form(), 10000);
            shoot(fixture.window.get(), u"product_compact_form_"_s + profile);
        }
        {
            test::FeatureFixture fixture({}, 1280);
            fixture.window->show();
            // The dialog is declared after the fixture, so it is destroyed before the window that
            // is its parent; the other way round the window would delete an object on the stack.
            ProductCategoryPickerDialog picker(fixture.scope.get(), true, fixture.window.get());
            picker.show();
            QTRY_VERIFY_WITH_TIMEOUT(picker.groups()->list()->model()->rowCount() >= 2, 10000);
            // Choosing the first group fills the category list, so the groups must have arrived
            // before it and the categories are waited for after it.
            picker.chooseGroup(0);
            QTRY_VERIFY_WITH_TIMEOUT(picker.categories()->list()->model()->rowCount() >= 1, 10000);
            shoot(&picker, u"category_picker_"_s + profile);
        }
        {
            CategoryEditor editor({.id = 11, .name = u"نوشیدنی گرم"_s, .color = 0xFFF44336}, {});
            editor.show();
            QVERIFY(QTest::qWaitForWindowExposed(&editor));
            shoot(&editor, u"category_editor_"_s + profile);
        }
    }
};

QTEST_MAIN(TestProductScreens)
#include "test_product_screens.moc"
