// Display texts of the enumerations: the general kind names, the three label
// tables with their overwrite rule, the statistics and distribution labels
//, the document-kind names and their Kurdish-edition rule,
// the account states, and each process-wide table keeping the language of its
// first use.

#include "core/texts.h"
#include "models/enums.h"
#include "models/info_type.h"
#include "models/inout.h"
#include "models/order.h"
#include "models/trans_type.h"
#include "models/visit.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {
// These four objects live at namespace scope for the whole run, so textsOf can hand out references
// to them. The names follow the texts that come back, not the Kind passed in: Kind::En is the one
// that yields فرۆش for Sell here. Keep that pairing when adding a language, or the rows tagged ku
// compare against the wrong table.
const AppLocalizations kurdish(AppLocalizations::Kind::En); // the Kurdish profile's texts
const AppLocalizations kuLocale(AppLocalizations::Kind::Ku);
const AppLocalizations persian(AppLocalizations::Kind::Fa);
const AppLocalizations english(AppLocalizations::Kind::Ar); // no Arabic texts: the English column

// Turns the language tag of a data row into the texts to build from. Tags without a branch fall
// through to the English column; "en" relies on this, and a mistyped tag ends up there too, so a
// row that unexpectedly sees English words probably has a wrong tag.
const AppLocalizations &textsOf(const QString &language)
{
    if (language == u"ku")
        return kurdish;
    if (language == u"ku-locale")
        return kuLocale;
    if (language == u"fa")
        return persian;
    return english;
}
} // namespace

// Two groups of tests share this class. Most call a build function with explicit texts and do not
// depend on the current language. The others go through the process-wide functions, whose answers
// follow setCurrentTexts; initTestCase and tablesFollowTheLanguage both leave Persian current for
// them. Data-driven tests come in pairs: the _data slot fills the rows, and the slot of the same
// name runs once for each.
class TestDisplayNames : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the first test. Each table is asked while Kurdish is current
    // and the language is switched afterwards, so tablesFollowTheLanguage would catch a table that
    // stays with the language it was first built in. Without these early calls such a table would
    // first be built in Persian and pass its first checks unnoticed.
    void initTestCase()
    {
        // First use of every process-wide table under the Kurdish texts.
        setCurrentTexts(kurdish);
        // The kv:: prefix is required: this class has a slot called transTypeNames, and inside the
        // class that name hides the free function. The same holds for documentKindNames below and
        // for infoTypeLabels in the next test.
        kv::transTypeNames();
        transTypeByLabel();
        transTypeChoices();
        accountingDocKindByLabel();
        infoTypeLabelMap();
        distributionItemStateNameMap();
        distributionStateNameMap();
        kv::documentKindNames();
        setCurrentTexts(persian);
    }

    // The tables were first asked under the Kurdish texts; now the Persian ones are current,
    // and every table speaks Persian.
    void tablesFollowTheLanguage()
    {
        QCOMPARE(transTypeName(TransType::Sell), u"فروش"_s);
        QCOMPARE(transTypeByLabel().value(u"فروش"_s), std::optional(TransType::Sell));
        // The Kurdish label must be gone as well. If the Persian entries were merely added to the
        // old table, the line above would still pass and this one would fail.
        QCOMPARE(transTypeByLabel().value(u"فرۆش"_s), std::nullopt);
        QCOMPARE(transTypeChoices().at(0), buildTransTypeChoices(persian).at(0));
        QCOMPARE(accountingDocKindByLabel().value(u"جابجایی"_s), std::optional(TransType::Transfer));
        QCOMPARE(kv::infoTypeLabels(InfoType::Sell), u"فروش"_s);
        // The expected text comes from a freshly built Persian table, so this checks which
        // language the shared table speaks; the wording itself is pinned in distributionLabels.
        QCOMPARE(distributionItemStateNames(DistributionItemState::RETURNED),
                 buildDistributionItemStateNames(persian).value(DistributionItemState::RETURNED));
        QCOMPARE(distributionStateNames(DistributionState::SENT),
                 buildDistributionStateNames(persian).value(DistributionState::SENT));
        QCOMPARE(documentKindName(TransType::Income), u"درآمد"_s);
        // And back: the Kurdish tables again.
        setCurrentTexts(kurdish);
        // Going back to a language used before must work too, which a table that switches a single
        // time would not manage.
        QCOMPARE(transTypeName(TransType::Sell), u"فرۆش"_s);
        QCOMPARE(documentKindName(TransType::Income), u"داهات"_s);
        setCurrentTexts(persian);
    }

    // 55 kinds have a name; the six others none.
    void transTypeNames_data()
    {
        QTest::addColumn<QString>("language");
        // Enumerators travel through the data table as int and are cast back to the enum type in
        // the test slot.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        // In Persian the leading dot is all that separates CashRecDoc from CashRec in the next
        // row. Dropping it as a typing slip would give two kinds the same name.
        QTest::newRow("fa CashRecDoc") << u"fa"_s << int(TransType::CashRecDoc) << u".دریافت نقد"_s;
        QTest::newRow("fa CashRec") << u"fa"_s << int(TransType::CashRec) << u"دریافت نقد"_s;
        QTest::newRow("fa Deduction")
            << u"fa"_s << int(TransType::Deduction) << u"کاهش بدهی | تخفیف فروش"_s;
        QTest::newRow("fa NON") << u"fa"_s << int(TransType::NON) << u"موقت"_s;
        QTest::newRow("ku Sell") << u"ku"_s << int(TransType::Sell) << u"فرۆش"_s;
        QTest::newRow("ku FishRecDoc")
            << u"ku"_s << int(TransType::FishRecDoc) << u"فیشی وەرگرتنی."_s;
        QTest::newRow("ku TrustIn") << u"ku"_s << int(TransType::TrustIn) << u"وەسڵی ئهسپاردهیی"_s;
        // QCOMPARE on strings is exact, so the double space here and the trailing space of
        // "Sellable Wastage " below are part of the expected names. An editor that trims or
        // collapses blanks inside literals would make these rows fail.
        QTest::newRow("ku ChequePay two spaces")
            << u"ku"_s << int(TransType::ChequePay) << u"چەکەی  پێدان"_s;
        QTest::newRow("en WastageSell")
            << u"en"_s << int(TransType::WastageSell) << u"Sellable Wastage "_s;
        QTest::newRow("en Distribution")
            << u"en"_s << int(TransType::Distribution) << u"distribution"_s;
    }
    // Builds a new table for each row, so neither the current language nor the order of the rows
    // matters. The expected name is wrapped in std::optional because the lookup returns one: a
    // missing entry is nullopt, which differs from an entry with an empty text.
    void transTypeNames()
    {
        QFETCH(QString, language);
        QFETCH(int, kind);
        QFETCH(QString, name);
        const TransTypeNames map = buildTransTypeNames(textsOf(language));
        QCOMPARE(map.value(TransType(kind)), std::optional(name));
    }

    void transTypeNamesAbsent_data()
    {
        QTest::addColumn<int>("kind");
        // Each row is tagged with the kind's own name, so a failure shows which one gained an
        // entry. Giving one of these kinds a name means removing it here and raising the 55 below.
        for (TransType k :
             {TransType::Settlement, TransType::Instalmentlist, TransType::Flags,
              TransType::UnsettledInvoice, TransType::UnsettledPerson, TransType::Max})
            QTest::newRow(qPrintable(enumName(k))) << int(k);
    }
    void transTypeNamesAbsent()
    {
        QFETCH(int, kind);
        const TransTypeNames map = buildTransTypeNames(persian);
        QCOMPARE(map.kinds.size(), 55);
        QCOMPARE(map.value(TransType(kind)), std::nullopt);
        // Absence looks different at the two levels: the map's lookup answers nullopt, while
        // transTypeName turns that into an empty string that callers can display directly.
        QCOMPARE(transTypeName(TransType(kind)), QString());
        // The map's order is that.
        QCOMPARE(map.kinds.first(), TransType::NON);
        // Together with the first and last kind, this fixes the order at one inner point: index 12
        // is the thirteenth entry. Inserting a kind before FishRecDoc shifts it and fails here
        // even if the total is adjusted.
        QCOMPARE(map.kinds.at(12), TransType::FishRecDoc);
        QCOMPARE(map.kinds.last(), TransType::Distribution);
    }

    // key counts and the overwrite rule (a later entry replaces the kind, the key
    // keeps its first position).
    void labelCounts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("keys");
        // The list has 56 entries and a repeated label takes no new key. 54 keys therefore mean
        // two entries reuse an earlier label, and the 49 of English mean seven do. Changing one
        // translation can alter a count by creating or removing such a clash.
        QTest::newRow("Kurdish") << u"ku"_s << 54;
        QTest::newRow("Persian") << u"fa"_s << 54;
        QTest::newRow("English") << u"en"_s << 49;
    }
    void labelCounts()
    {
        QFETCH(QString, language);
        QFETCH(int, keys);
        // The entry list takes no language, so its size is the same for each row; the languages
        // differ just in how many labels coincide.
        QCOMPARE(transTypeLabelEntries().size(), 56);
        QCOMPARE(buildTransTypeByLabel(textsOf(language)).size(), keys);
    }

    void labelLookups_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("kind"); // -1: no kind
        QTest::newRow("ku card rec")
            << u"ku"_s << u"وه رگرتن به کارت"_s << int(TransType::CardRecDoc);
        QTest::newRow("fa card rec") << u"fa"_s << u"دریافت کارت"_s << int(TransType::CardRecDoc);
        QTest::newRow("fa first balance")
            << u"fa"_s << u"اولیه حساب"_s << int(TransType::CustomerAccountFirstBalance);
        QTest::newRow("en Card Pay") << u"en"_s << u"Card Pay"_s << int(TransType::CardPayDoc);
        // Here the overwrite rule shows. CardRec enters "Card receipts" first, the later
        // CardRecDoc entry has the same English text, and the lookup gives CardRecDoc. Reordering
        // the entries could change which kind wins.
        QTest::newRow("en Card receipts")
            << u"en"_s << u"Card receipts"_s << int(TransType::CardRecDoc);
        QTest::newRow("en Receipt Receive")
            << u"en"_s << u"Receipt Receive"_s << int(TransType::FishRecDoc);
        QTest::newRow("en Payment Receipt")
            << u"en"_s << u"Payment Receipt"_s << int(TransType::FishPay);
        QTest::newRow("en Cash receipts")
            << u"en"_s << u"Cash receipts"_s << int(TransType::CashRecDoc);
        QTest::newRow("en Cash pay") << u"en"_s << u"Cash pay"_s << int(TransType::CashPayDoc);
        QTest::newRow("en Order") << u"en"_s << u"Order"_s << int(TransType::PreSell);
        QTest::newRow("ku Order") << u"ku"_s << u"داواکاری"_s << int(TransType::PreSell);
        // Two different Persian labels, this one and the next, lead to PreSell. The table is
        // many-to-one, so a label cannot be recovered from its kind without choosing between them.
        QTest::newRow("fa pre-invoice")
            << u"fa"_s << u"پیش فاکتور فروش"_s << int(TransType::PreSell);
        QTest::newRow("fa order") << u"fa"_s << u"سفارش"_s << int(TransType::PreSell);
        // A table answers in its own language alone: an English label in the Persian table, or a
        // Persian one in the Kurdish table, finds nothing instead of falling back.
        QTest::newRow("fa another language") << u"fa"_s << u"Sell"_s << -1;
        QTest::newRow("ku Persian text") << u"ku"_s << u"فروش"_s << -1;
        QTest::newRow("ku-locale FishRecDoc")
            << u"ku-locale"_s << u"فیشی وەرگرتنی."_s << int(TransType::FishRecDoc);
        QTest::newRow("ku-locale TrustIn")
            << u"ku-locale"_s << u"وەسڵی ئهسپاردهیی"_s << int(TransType::TrustIn);
        QTest::newRow("ku-locale TrustOut")
            << u"ku-locale"_s << u"وەسڵی ئهسپاردەیی لای ئهوانیتر"_s << int(TransType::TrustOut);
        // Compare with the ku-locale rows above: this TrustIn has a space inside the second word,
        // and the FishRecDoc below stores its full stop first, not last. The two Kurdish sources
        // must stay apart. Right-to-left display can hide where the stop is stored, so check the
        // character order, not the look on screen.
        QTest::newRow("ku profile TrustIn")
            << u"ku"_s << u"وەسڵی ئه سپاردهیی"_s << int(TransType::TrustIn);
        QTest::newRow("ku profile FishRecDoc")
            << u"ku"_s << u".فیشی وەرگرتنی"_s << int(TransType::FishRecDoc);
    }
    void labelLookups()
    {
        QFETCH(QString, language);
        QFETCH(QString, label);
        QFETCH(int, kind);
        const KindLabelMap map = buildTransTypeByLabel(textsOf(language));
        // The -1 marker becomes nullopt before any cast, so no TransType is made from a negative
        // number.
        const std::optional<TransType> expected
            = kind < 0 ? std::nullopt : std::optional(TransType(kind));
        QCOMPARE(map.value(label), expected);
    }

    // The lookups cannot show where a key sits, so the order is checked by index.
    void labelKeyOrder()
    {
        const KindLabelMap map = buildTransTypeByLabel(english);
        // "Card receipts" keeps the position of its first entry (CardRec, entry 10).
        QCOMPARE(map.keys().at(0), u"Temp"_s);
        QCOMPARE(map.keys().indexOf(u"Card receipts"_s), 9);
        // These two labels follow directly after "Card receipts". If overwriting moved a key to
        // the end instead of leaving it in place, these positions would change as well.
        QCOMPARE(map.keys().indexOf(u"Receipt Receive"_s), 10);
        QCOMPARE(map.keys().indexOf(u"Payment Receipt"_s), 11);
        const KindLabelMap fa = buildTransTypeByLabel(persian);
        QVERIFY(fa.keys().contains(u"پیش فاکتور فروش"_s));
        QVERIFY(fa.keys().contains(u"سفارش"_s));
    }

    void choices_data()
    {
        QTest::addColumn<QString>("language");
        // The index into the list is the numeric value of the kind, which is why most rows cast an
        // enumerator. Index 0 holds the heading "Type" in the row's language.
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");
        QTest::newRow("fa 0") << u"fa"_s << 0 << u"نوع"_s;
        QTest::newRow("ku 0") << u"ku"_s << 0 << u"جۆر"_s;
        QTest::newRow("en 0") << u"en"_s << 0 << u"Type"_s;
        QTest::newRow("fa Buy") << u"fa"_s << int(TransType::Buy) << u"خرید"_s;
        QTest::newRow("fa PreSell entry 18")
            << u"fa"_s << int(TransType::PreSell) << u"پیش فاکتور فروش"_s;
        QTest::newRow("fa FishPay") << u"fa"_s << int(TransType::FishPay) << u"پرداخت فیش"_s;
        // 44 is the last valid index of the 45 entries.
        QTest::newRow("fa 44") << u"fa"_s << 44 << u"اولیه حساب"_s;
        QTest::newRow("en PreBuy") << u"en"_s << int(TransType::PreBuy) << u"Purchase"_s;
    }
    void choices()
    {
        QFETCH(QString, language);
        QFETCH(int, index);
        QFETCH(QString, text);
        const QStringList list = buildTransTypeChoices(textsOf(language));
        // The size is compared first because at() requires a valid index; a failed QCOMPARE leaves
        // the slot before a list that is too short is read.
        QCOMPARE(list.size(), 45);
        QCOMPARE(list.at(index), text);
    }
    // A kind outside the choices gives an empty string, although Transfer does have a label in the
    // accounting table.
    void choiceBeyond44() { QCOMPARE(transTypeChoice(TransType::Transfer), QString()); }

    // Checks the smaller label table of accounting documents, again keyed by text in a fixed
    // order. Its size is 12 in both languages, with Transfer first and ChequePay last in Persian.
    // Labels that other documents use, such as "Sell", must give nullopt here.
    void accountingDocKinds()
    {
        const KindLabelMap fa = buildAccountingDocKindByLabel(persian);
        QCOMPARE(fa.size(), 12);
        QCOMPARE(fa.keys().first(), u"جابجایی"_s);
        QCOMPARE(fa.value(u".دریافت نقد"_s), std::optional(TransType::CashRecDoc));
        QCOMPARE(fa.value(u"دریافت کارت"_s), std::optional(TransType::CardRecDoc));
        QCOMPARE(fa.value(u"پرداخت چک"_s), std::optional(TransType::ChequePay));
        QCOMPARE(fa.keys().last(), u"پرداخت چک"_s);
        const KindLabelMap en = buildAccountingDocKindByLabel(english);
        QCOMPARE(en.size(), 12);
        QCOMPARE(en.value(u"Receipt Receive"_s), std::optional(TransType::FishRecDoc));
        QCOMPARE(en.value(u"Sell"_s), std::nullopt);
    }

    // every InfoType has a label; word labels join with one space.
    void infoTypeLabels_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("label");
        QTest::newRow("fa BuyPreAmount") << u"fa"_s << int(InfoType::BuyPreAmount)
                                         << (u"مبلغ پیش"_s + u' ' + u"پرداخت"_s + u' ' + u"خرید"_s);
        QTest::newRow("en SellPreAmount")
            << u"en"_s << int(InfoType::SellPreAmount) << u"pre Amount receive Sell"_s;
        // Since words are joined with a single space, the second one has to come from the words
        // themselves. It must not be normalised away, and neither must the trailing space in the
        // Pay row.
        QTest::newRow("ku SellPreAmount two spaces")
            << u"ku"_s << int(InfoType::SellPreAmount) << u"پێشەکی  وەرگرتن فرۆش"_s;
        QTest::newRow("en NotRecived") << u"en"_s << int(InfoType::NotRecived) << u"not Received"_s;
        QTest::newRow("en InstalmentLate")
            << u"en"_s << int(InfoType::InstalmentLate) << u"instalment Unsettled"_s;
        QTest::newRow("en Recive") << u"en"_s << int(InfoType::Recive) << u"Recive"_s;
        QTest::newRow("en Stock") << u"en"_s << int(InfoType::Stock) << u"Stock Products"_s;
        QTest::newRow("en TakenOrder")
            << u"en"_s << int(InfoType::TakenOrder) << u"Taken Order Visitor"_s;
        QTest::newRow("fa ChequeRecSettled")
            << u"fa"_s << int(InfoType::ChequeRecSettled) << u"چکهای دریافتی تسویه شده"_s;
        QTest::newRow("ku Pay trailing space") << u"ku"_s << int(InfoType::Pay) << u"پێدان "_s;
        QTest::newRow("en non") << u"en"_s << int(InfoType::non) << u"NONE"_s;
        // Labels are not derived from the enumerator names: Consumption reads "Use", and
        // InstalmentLate above reads "instalment Unsettled".
        QTest::newRow("en Consumption") << u"en"_s << int(InfoType::Consumption) << u"Use"_s;
    }
    void infoTypeLabels()
    {
        QFETCH(QString, language);
        QFETCH(int, kind);
        QFETCH(QString, label);
        const auto map = buildInfoTypeLabels(textsOf(language));
        // A new InfoType needs a label and a higher count here.
        QCOMPARE(map.size(), 37);
        QCOMPARE(map.value(InfoType(kind)), label);
    }

    void distributionLabels_data()
    {
        QTest::addColumn<QString>("language");
        // All labels of one enumeration are packed into one string, separated by bars and in
        // enumerator order: three item states give two bars, five distribution states give four.
        QTest::addColumn<QString>("itemNames");
        QTest::addColumn<QString>("stateNames");
        QTest::newRow("en") << u"en"_s << u"NONE|Delivered|returned"_s
                            << u"NONE|InProgress|Send|Delivered|archive"_s;
        QTest::newRow("fa") << u"fa"_s << u"هیچکدام|تحویل شده|برگشتی"_s
                            << u"هیچکدام|در حال بررسی|ارسال|تحویل شده|آرشیو"_s;
        QTest::newRow("ku") << u"ku"_s << u"هیچ کامیان|گەیندراوە|گەڕاندنەوە"_s
                            << u"هیچ کامیان|لە جێبەجێکردن دایە|ناردن|گەیندراوە|ئەرشیف"_s;
    }
    void distributionLabels()
    {
        QFETCH(QString, language);
        QFETCH(QString, itemNames);
        QFETCH(QString, stateNames);
        const auto items = buildDistributionItemStateNames(textsOf(language));
        QStringList itemTexts;
        // Walks the values from 0 up to the count, which relies on the enumerators being numbered
        // without gaps. An added state lengthens the joined text, so the rows must grow with it.
        for (int i = 0; i < enumCount<DistributionItemState>(); ++i)
            itemTexts << items.value(DistributionItemState(i));
        QCOMPARE(itemTexts.join(u'|'), itemNames);
        const auto states = buildDistributionStateNames(textsOf(language));
        QStringList stateTexts;
        for (int i = 0; i < enumCount<DistributionState>(); ++i)
            stateTexts << states.value(DistributionState(i));
        QCOMPARE(stateTexts.join(u'|'), stateNames);
    }

    // 17 kinds, 11 in the Kurdish edition.
    void documentKindNames_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("kurdishEdition");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("chequePay");
        QTest::newRow("Persian edition") << u"fa"_s << false << 17 << u"درآمد"_s << u"پرداخت چک"_s;
        // The edition is a flag of its own, passed beside the texts. With it set, six of the 17
        // kinds drop out and ChequePay is among them, hence the empty expected text.
        QTest::newRow("Kurdish edition") << u"ku"_s << true << 11 << u"داهات"_s << QString();
        QTest::newRow("English column")
            << u"en"_s << false << 17 << u"Income"_s << u"Cheque Pays"_s;
    }
    void documentKindNames()
    {
        QFETCH(QString, language);
        QFETCH(bool, kurdishEdition);
        QFETCH(int, count);
        QFETCH(QString, first);
        QFETCH(QString, chequePay);
        const auto map = buildDocumentKindNames(textsOf(language), kurdishEdition);
        QCOMPARE(map.size(), count);
        QCOMPARE(map.first().second, first);
        // Stays empty when the loop meets no ChequePay, which is what the Kurdish row expects. The
        // table is a sequence of pairs, so the kind is searched for, and first() and last() can
        // check the order.
        QString name;
        for (const auto &[kind, text] : map) {
            if (kind == TransType::ChequePay)
                name = text;
        }
        QCOMPARE(name, chequePay);
        QCOMPARE(map.last().first, TransType::Capitals);
    }

    void describeOrderText()
    {
        Order order;
        order.id = 5;
        order.type = TransType::ChequePay; // no entry in the process-wide map? it has one here
        order.sumPrice = 1200;
        const QString text = describeOrder(order);
        // Pins just the id between its separators; the wording around it, and the price set above,
        // are left open.
        QVERIFY2(text.contains(u" - 5 - "_s), qPrintable(text));
        order.type = TransType::Settlement; // a kind without an entry starts with the empty text
        QVERIFY(describeOrder(order).startsWith(u" - 5 - "_s));
    }

    void accountStates_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("ku");
        QTest::addColumn<QString>("fa");
        QTest::addColumn<QString>("en");
        QTest::newRow("UNTOLD") << 0 << u"بێحیساب"_s << u"بیحساب"_s << u"Untold"_s;
        QTest::newRow("DEBTOR") << 1 << u"قەرزدار"_s << u"بدهکار"_s << u"Debtor"_s;
        QTest::newRow("CREDITOR") << 2 << u"داواکار"_s << u"بستانکار"_s << u"Creditor"_s;
    }
    void accountStates()
    {
        QFETCH(int, state);
        QFETCH(QString, ku);
        QFETCH(QString, fa);
        QFETCH(QString, en);
        // The function returns the three languages together, so one call covers all columns and
        // the current language plays no part.
        const Tr text = accountStateTypeText(AccountStateType(state));
        QCOMPARE(text.ku, ku);
        QCOMPARE(text.fa, fa);
        QCOMPARE(text.en, en);
    }
};

// Generates a main() with a QCoreApplication, so the test needs no display. The .moc include after
// it is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestDisplayNames)
#include "test_display_names.moc"
