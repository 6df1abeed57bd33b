// Builds a small form from the shared controls under the Persian and the Kurdish profile, with
// the application's own theme: it reads right to left, its labels share one column, numbers
// stand at the trailing edge in the profile's digits, the Kurdish form holds no Persian text,
// and its PNG is kept for a look.
#include "../support/screen_look.h"
#include "core/language_profile.h"
#include "core/texts.h"
#include "models/enums.h"
#include "widgets/account_state_field.h"
#include "widgets/amount_field.h"
#include "widgets/form_rows.h"
#include "widgets/binary_choice_field.h"
#include "widgets/label_value_text.h"
#include "widgets/percent_field.h"
#include "widgets/quantity_stepper.h"
#include "widgets/search_app_bar.h"
#include "widgets/setting_tiles.h"
#include "widgets/widget_style.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace kv;

// form() runs once for each profile row and builds the whole window anew. It checks geometry and
// texts first and takes the picture near the end, so an earlier failure leaves no new PNG for that
// profile.
class TestFormScreenshots : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void form_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::newRow("persian") << u"fa"_s;
        // The profile code for the Kurdish row is "en". The check for Persian texts further down
        // depends on this same code.
        QTest::newRow("kurdish") << u"en"_s;
    }
    void form()
    {
        QFETCH(QString, profile);
        // Profile and texts are in place before the first control is built, so no control can pick
        // up captions or digits of the previous row.
        QVERIFY(selectLanguageProfile(profile));
        QVERIFY(loadLocalizedTexts(profile));
        kv::test::applyApplicationLook();
        QWidget window;
        window.resize(1200, 600);
        applyProfileLook(&window);
        auto *column = new QVBoxLayout(&window);
        column->setSpacing(10);
        column->addWidget(new SearchAppBar(&window));
        auto *form = new QFormLayout;
        // Leading means the right side in a right-to-left window, which is what the shared caption
        // edge below relies on.
        form->setLabelAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        column->addLayout(form);

        auto *amount = new AmountField(&window);
        amount->setName(u"amount"_s);
        amount->setLabel(Tr {u"بڕ"_s, u"مبلغ"_s, u"Amount"_s});
        amount->setValue(1250000);
        addFieldRow(form, amount);
        auto *discount = new PercentField(&window);
        discount->setName(u"discount"_s);
        discount->setLabel(Tr {u"داشکاندن"_s, u"تخفیف"_s, u"Discount"_s});
        // The three figures agree with each other: 10 percent of 200000 is 20000.
        discount->setValues(10, 200000, 20000);
        addFieldRow(form, discount);
        auto *rows = new QuantityStepper(&window);
        rows->setName(u"rowheight"_s);
        rows->setLabel(Tr {u"بەرزی ڕیز"_s, u"ارتفاع ردیف"_s, u"Row height"_s});
        rows->setRange(1, 100);
        rows->setValue(24);
        addFieldRow(form, rows);
        auto *state = new AccountStateAmountField(&window);
        state->setLabel(Tr {u"دوا دۆخ"_s, u"اخرین وضعیت"_s, u"the last situation"_s});
        state->setValues(500000, AccountStateType::DEBTOR);
        addFieldRow(form, state);
        auto *print = new SwitchSettingTile(&window);
        print->setLabel(Tr {u"چاپی ڕاستەوخۆ"_s, u"چاپ مستقیم"_s, u"Direct Print"_s});
        print->setValue(true);
        print->setOptions({true, Qt::gray});
        // The tile, the choice and the sum go straight into the column. They are no rows of the
        // form layout, so they have no caption there and are left out of the caption check.
        column->addWidget(print);
        auto *kind = new BinaryChoiceField(&window);
        kind->setChoices({0, Tr {u"کاڵا"_s, u"کالا"_s, u"Goods"_s}},
                         {1, Tr {u"خزمەتگوزاری"_s, u"خدمات"_s, u"Services"_s}});
        kind->setValue(0);
        column->addWidget(kind);
        auto *sum = new LabelValueText(&window);
        sum->setLabel(Tr {u"کۆ"_s, u"جمع کل"_s, u"Sum"_s});
        // This control is handed finished text, so the digits are converted here; the amount
        // fields above take plain numbers.
        sum->setValue(profileDigits(plainAmountText(1250000)));
        sum->setOptions({19, Qt::gray, Qt::darkGreen});
        column->addWidget(sum);
        column->addStretch();
        window.show();
        // Positions are read below, and the layouts have settled only once the window is on
        // screen.
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QCOMPARE(window.layoutDirection(), Qt::RightToLeft);
        // One label column: every caption ends at the same right edge, right of its control.
        const QList<QWidget *> fields {amount, discount, rows, state};
        // Empty until the first caption sets the edge; every later caption is compared with that
        // one.
        std::optional<int> labelEdge;
        for (QWidget *field : fields) {
            // labelForField gives null for a widget that is no row of this layout, and the cast
            // gives null if the caption is no QLabel. Either case stops at the next line.
            auto *caption = qobject_cast<QLabel *>(form->labelForField(field));
            QVERIFY(caption);
            // Both positions are mapped to the window, because coordinates in different parents
            // cannot be compared.
            const QRect box(caption->mapTo(&window, QPoint()), caption->size());
            if (!labelEdge)
                labelEdge = box.right();
            QCOMPARE(box.right(), *labelEdge);
            QVERIFY(box.left() > field->mapTo(&window, QPoint()).x());
        }
        // The typed amount stays left to right, at the trailing (left) edge, in the profile's
        // digits.
        QCOMPARE(amount->entry()->layoutDirection(), Qt::LeftToRight);
        // The mask drops the vertical flags, which would otherwise make the comparison fail.
        QCOMPARE(amount->entry()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
        QCOMPARE(amount->entry()->text(), toLocalDigits(currentProfile(), u"1,250,000"_s));
        QCOMPARE(state->amountButton()->text(), toLocalDigits(currentProfile(), u"500,000"_s));
        // Guards the two comparisons above: if toLocalDigits returned its input unchanged, they
        // would pass with Latin digits, but this line would not.
        QVERIFY(!amount->entry()->text().contains(u'1'));
        // The application's theme and font are in force.
        QCOMPARE(QApplication::palette().color(QPalette::Window),
                 buildLightTheme().palette.color(QPalette::Window));
        // The font may carry several families, so the interface family only has to be among them.
        QVERIFY(QApplication::font().families().contains(interfaceFontFamily()));

        if (profile == u"en"_s) {
            const QStringList persian = kv::test::persianTextsShown(&window);
            // The texts found are joined into the failure message, so a failed run names the
            // captions to look at.
            QVERIFY2(persian.isEmpty(), qPrintable(persian.join(u", "_s)));
        }
        QVERIFY(window.grab().save(kv::test::screenshotPath(u"form_"_s + profile)));
        // The picture is saved first, so a failed look check still leaves it on disk for
        // comparison.
        KV_VERIFY_LOOK(&window);
    }
};

QTEST_MAIN(TestFormScreenshots)
#include "test_form_screenshots.moc"
