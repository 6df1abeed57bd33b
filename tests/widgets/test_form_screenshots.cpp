// Builds a small form from the shared controls under the Persian and the Kurdish profile,
// checks that it reads right to left and keeps its PNG for a look.
#include "core/language_profile.h"
#include "core/texts.h"
#include "models/enums.h"
#include "widgets/amount_field.h"
#include "widgets/info_elements.h"
#include "widgets/quantity_stepper.h"
#include "widgets/search_bar.h"
#include "widgets/selection_fields.h"
#include "widgets/widget_style.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace kv;

class TestFormScreenshots : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void form_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::newRow("persian") << u"fa"_s;
        QTest::newRow("kurdish") << u"en"_s;
    }
    void form()
    {
        QFETCH(QString, profile);
        QVERIFY(selectLanguageProfile(profile));
        QVERIFY(loadLocalizedTexts(profile));
        QWidget window;
        window.resize(1200, 560);
        applyProfileLook(&window);
        auto *column = new QVBoxLayout(&window);
        column->setSpacing(10);
        column->addWidget(new SearchAppBar([](const QString &) {}, {}, &window));
        auto *amount = new AmountField(true, u"amount"_s, {}, false,
                                       Tr {u"بڕ"_s, u"مبلغ"_s, u"Amount"_s}, 1250000, &window);
        column->addWidget(amount);
        column->addWidget(new PercentField(u"discount"_s, {}, false,
                                           Tr {u"داشکاندن"_s, u"تخفیف"_s, u"Discount"_s}, 16, 10,
                                           200000, 20000, Qt::blue, &window));
        column->addWidget(new QuantityStepper(
            u"rowheight"_s, {}, Tr {u"بەرزی ڕیز"_s, u"ارتفاع ردیف"_s, u"Row height"_s}, 100, 1, 24,
            &window));
        column->addWidget(new AccountStateAmountField(
            500000, AccountStateType::DEBTOR,
            Tr {u"دوا دۆخ"_s, u"اخرین وضعیت"_s, u"the last situation"_s}, false, false, {},
            &window));
        column->addWidget(
            new SwitchSettingTile(true, Tr {u"چاپی ڕاستەوخۆ"_s, u"چاپ مستقیم"_s, u"Direct Print"_s},
                                  true, Qt::gray, {}, &window));
        column->addWidget(new BinaryChoiceField(
            0, {0, Tr {u"کاڵا"_s, u"کالا"_s, u"Goods"_s}},
            {1, Tr {u"خزمەتگوزاری"_s, u"خدمات"_s, u"Services"_s}}, {}, &window));
        column->addWidget(new LabelValueText(Tr {u"کۆ"_s, u"جمع کل"_s, u"Sum"_s}, u"1,250,000"_s,
                                             19, Qt::gray, Qt::darkGreen, &window));
        column->addStretch();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QCOMPARE(window.layoutDirection(), Qt::RightToLeft);
        // The caption stands on the right of its entry; the typed amount stays left to right.
        QLabel *caption = amount->findChild<QLabel *>();
        QVERIFY(caption->mapTo(&window, QPoint()).x()
                > amount->entry()->mapTo(&window, QPoint()).x());
        QCOMPARE(amount->entry()->layoutDirection(), Qt::LeftToRight);
        QCOMPARE(amount->entry()->font().family(), interfaceFontFamily());

        const QString dir = QStringLiteral(KV_BINARY_DIR) + u"/screenshots"_s;
        QVERIFY(QDir().mkpath(dir));
        QVERIFY(window.grab().save(dir + u"/form_"_s + profile + u".png"_s));
    }
};

QTEST_MAIN(TestFormScreenshots)
#include "test_form_screenshots.moc"
