// stored names, indexes, text forms and the readers' fallbacks of every
// enumeration; the access bits; the cheque codes.

#include "models/enums.h"
#include "models/info_type.h"
#include "models/media_enums.h"
#include "models/print_enums.h"
#include "models/trans_type.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

template<typename E> QStringList namesOf()
{
    QStringList names;
    for (int i = 0; i < enumCount<E>(); ++i)
        names << enumName(E(i));
    return names;
}

} // namespace

class TestEnums : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every enumeration: its value names in declared order (the index of each is its position).
    void names_data()
    {
        QTest::addColumn<QStringList>("actual");
        QTest::addColumn<QString>("expected");
        const auto row = [](const char *name, const QStringList &actual, const char16_t *expected) {
            QTest::newRow(name) << actual << QString::fromUtf16(expected);
        };
        row("WorkMode", namesOf<WorkMode>(), u"Both Offline Online");
        row("SyncState", namesOf<SyncState>(), u"OFFLINE ONLINE SYNCING");
        row("SyncFlag", namesOf<SyncFlag>(), u"NON Added Updated Deleted");
        row("ActionType", namesOf<ActionType>(),
            u"NON ADD DEL UPDATE GET SHARE NEW EDIT MENU REFRESH FOCUSE LOAD");
        row("SourceType", namesOf<SourceType>(), u"NON List2 Settle");
        row("AppRoles", namesOf<AppRoles>(),
            u"NON GUEST CUSTOMER VISITOR STOREKEEPER CASHER MANAGER ADMIN DISTRIBUTOR SELLER");
        row("Act", namesOf<Act>(),
            u"NON Read Create Update Delete Archive ReadOwner CreateOwner UpdateOwner DeleteOwner "
            u"FULL FULLOWNER REFER");
        row("ItemgroupPart", namesOf<ItemgroupPart>(),
            u"CustomersType Factors Property1 Property2 Capital Store Property3 CarType OilType "
            u"Currency Place CustomersGroup VisitType ProductBrand non");
        row("LastactCheqeType", namesOf<LastactCheqeType>(),
            u"Payment3Pay Recovered4Pay ReturnedPay5Pay Frustrated6Pay Relapse15Pay Rec7Rec "
            u"Cashed8Rec Returned9Rec Frustrated10Rec SurrenderToBuyer11Rec "
            u"SurrenderToSeller12Rec SurrenderToBank13Rec Recovered14Rec Relapse16Rec");
        row("SoftwareMode", namesOf<SoftwareMode>(),
            u"MANEGMENT VISITORY POS ORDER INOUT DELIVERY SERVICE INSTALMENT MOBILE RESTURANT");
        row("ListViewMode", namesOf<ListViewMode>(), u"ITEM TILE TILE2 TILE1 TABLE");
        row("UnitMode", namesOf<UnitMode>(), u"all min max");
        row("SortFieldName", namesOf<SortFieldName>(), u"updateDate id name");
        row("ChatMessageType", namesOf<ChatMessageType>(),
            u"MESSAGE PRODUCT BROADCAST_MESSAGE BROADCAST_PRODUCT");
        row("ProductTypeFlag", namesOf<ProductTypeFlag>(), u"non specialselling topselling newest");
        row("DistributionState", namesOf<DistributionState>(),
            u"NON INPROGRESS SENT DELIVERED ARCHIVE");
        row("DistributionItemState", namesOf<DistributionItemState>(), u"NON DELIVERED RETURNED");
        row("WeekdayBit", namesOf<WeekdayBit>(),
            u"monday tuesday wednesday thursday friday saturday sunday");
        row("TypeDay", namesOf<TypeDay>(),
            u"Sunday Monday Tuesday Wednesday Thursday Friday Saturday");
        row("TabTransList", namesOf<TabTransList>(),
            u"ALL RECPAY FACTORS CHEQUEREC CHEQUEPAY INOUT");
        row("MainFilterType", namesOf<MainFilterType>(),
            u"ALL RECPAY FACTORS CHEQUEREC CHEQUEPAY INOUT");
        row("PrintPageSize", namesOf<PrintPageSize>(), u"roll8cm a4 a5 roll57");
        row("SubscriptionPositionEnum", namesOf<SubscriptionPositionEnum>(),
            u"non start move disabled denied permissions");
        row("InfoType", namesOf<InfoType>(),
            u"non Income Outgo Sell Buy PreSell RevertSell RevertBuy SellPreAmount BuyPreAmount "
            u"SellDiscount BuyDiscount SellTax BuyTax Recive NotRecived Pay Profit Debtor Creditor "
            u"Stock ChequePay ChequeRec BankAccount Cashbox InstalmentLate InstalmentSettled "
            u"IncomeSettled OutgoSettled ChequePaySettled ChequeRecSettled Visited Visiting "
            u"TakenOrder Commission Transfer Consumption");
        row("MediaFieldname", namesOf<MediaFieldname>(),
            u"photo productgallery customer productcategory productgroup cashs inout product "
            u"banner social profile media x brand");
        row("MediaFileType", namesOf<MediaFileType>(), u"archive audio document image video pdf");
        row("MimeType", namesOf<MimeType>(),
            u"AudioMimeType ArchiveMimeType DocumentMimeType image_jpeg VideoMimeType");
        row("CustomerStateType", namesOf<CustomerStateType>(),
            u"NON UNTOLD DEBTOR CREDITOR VISITING VISITED LASTBUY INSTALLMENT");
        row("InstalmentState", namesOf<InstalmentState>(), u"ALL LATE UNSETTLED SETTLED");
        row("AccountStateType", namesOf<AccountStateType>(), u"UNTOLD DEBTOR CREDITOR");
        row("CardType", namesOf<CardType>(),
            u"Ansar Keshavarzi Mellat Melli Refah Saman Tejarat Others Invalid");
        row("CalendarView", namesOf<CalendarView>(), u"month day week");
        row("DateTimeSelectionType", namesOf<DateTimeSelectionType>(), u"date time");
        row("DateRangeType", namesOf<DateRangeType>(), u"all day week month range");
        row("DateRangeArgsType", namesOf<DateRangeArgsType>(), u"non thisDay thisMonth");
        row("SortDirection", namesOf<SortDirection>(), u"ASC DESC");
        row("SubFilterType", namesOf<SubFilterType>(),
            u"ALL Buy Sell PreSell PreBuy RevertBuy RevertSell Rec Pay Income Outgo Addition "
            u"Deduction ChequeRec ChequePay");
        row("gridcmd", namesOf<gridcmd>(), u"non reload next empty");
        row("TypeAssigning", namesOf<TypeAssigning>(),
            u"ProductsGroup CustomersToVisitors VisitorsToProductsGroup");
        row("VisitorCommissionMode", namesOf<VisitorCommissionMode>(),
            u"non visitorCommission productCommission");
        row("AuthenticateStatus", namesOf<AuthenticateStatus>(),
            u"unauthenticated unauthenticatedFromSignout authenticated");
        row("ColumnsPrintNames", namesOf<ColumnsPrintNames>(),
            u"description price taxPrice rowIndex unitsStr unitPrice code count unit name per "
            u"discountPercent discount sum");
        row("PositionType", namesOf<PositionType>(), u"left right center row");
        row("InfoPrintNames", namesOf<InfoPrintNames>(),
            u"customerName distributorName phone address visitorphone visitorname "
            u"factorDescription sumPrice sumPriceWithsumDiscountItems discountFactor "
            u"sumDiscountItems tax realsum recAmount remainAmount deliveryMethod paymentMethod "
            u"settlementDate settlementDescription previousAccountStatus customerstatus");
        row("TransTypePrint", namesOf<TransTypePrint>(), u"cash order report8cm");
        row("MessageType", namesOf<MessageType>(),
            u"invoiceSell product recive customerState service instalment sms");
    }
    void names()
    {
        QFETCH(QStringList, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual.join(u' '), expected);
    }

    // TransType: 61 values, each at its index.
    void transTypeIndex_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        const char16_t *names[] = {u"NON",
                                   u"Product",
                                   u"Buy",
                                   u"Sell",
                                   u"RevertSell",
                                   u"RevertBuy",
                                   u"AssetBuy",
                                   u"AssetSell",
                                   u"CardPay",
                                   u"CardRec",
                                   u"FishRec",
                                   u"FishPay",
                                   u"InstalmentItems",
                                   u"Income",
                                   u"Outgo",
                                   u"PreSell",
                                   u"RevertTrustIn",
                                   u"RevertTrustOut",
                                   u"TrustIn",
                                   u"TrustOut",
                                   u"Wastages",
                                   u"ContrastPositive",
                                   u"ContrastNegative",
                                   u"WastageSell",
                                   u"WastageNonSell",
                                   u"Production",
                                   u"Use",
                                   u"ChequeRec",
                                   u"UseInProduction",
                                   u"PreBuy",
                                   u"BankAccounts",
                                   u"CashBox",
                                   u"BankMovements",
                                   u"BankActs",
                                   u"Capitals",
                                   u"CashRec",
                                   u"ChequePay",
                                   u"Instalment",
                                   u"Customer",
                                   u"CurrencyHistory",
                                   u"Asset",
                                   u"CashPay",
                                   u"CashBoxFirstBalance",
                                   u"BankAccountFirstBalance",
                                   u"CustomerAccountFirstBalance",
                                   u"Transfer",
                                   u"Deduction",
                                   u"Addition",
                                   u"CashRecDoc",
                                   u"CashPayDoc",
                                   u"CardRecDoc",
                                   u"CardPayDoc",
                                   u"Settlement",
                                   u"Distribution",
                                   u"Instalmentlist",
                                   u"Flags",
                                   u"FishRecDoc",
                                   u"FishPayDoc",
                                   u"UnsettledInvoice",
                                   u"UnsettledPerson",
                                   u"Max"};
        for (int i = 0; i < 61; ++i)
            QTest::addRow("%d", i) << i << QString::fromUtf16(names[i]);
    }
    void transTypeIndex()
    {
        QFETCH(int, index);
        QFETCH(QString, name);
        QCOMPARE(enumCount<TransType>(), 61);
        QCOMPARE(enumName(TransType(index)), name);
        QCOMPARE(enumIndex(enumFromName<TransType>(name)), index);
        QCOMPARE(transTypeFromIndex(index), std::optional<TransType>(TransType(index)));
    }

    void transTypeEdges()
    {
        QCOMPARE(enumText(TransType(60)), u"TransType.Max"_s);
        QCOMPARE(transTypeFromIndex(61), std::nullopt);
        QCOMPARE(transTypeFromIndex(-1), std::nullopt);
        QCOMPARE(enumText(AppRoles::ADMIN), u"AppRoles.ADMIN"_s);
        QCOMPARE(enumText(MediaFieldname::photo), u"MediaFieldname.photo"_s);
    }

    // Reading by name: the first equal name; an unrecognised text gives the first value.
    void fallbacks_data()
    {
        QTest::addColumn<int>("actual");
        QTest::addColumn<int>("expected");
        QTest::newRow("MediaFileType zip")
            << enumIndex(enumFromName<MediaFileType>(u"zip")) << enumIndex(MediaFileType::archive);
        QTest::newRow("MediaFieldname empty")
            << enumIndex(enumFromName<MediaFieldname>(u"")) << enumIndex(MediaFieldname::photo);
        QTest::newRow("MediaFieldname gallery")
            << enumIndex(enumFromName<MediaFieldname>(u"gallery"))
            << enumIndex(MediaFieldname::photo);
        QTest::newRow("MimeType image/jpeg by name")
            << enumIndex(enumFromName<MimeType>(u"image/jpeg"))
            << enumIndex(MimeType::AudioMimeType);
        QTest::newRow("AppRoles lower case")
            << enumIndex(enumFromName<AppRoles>(u"admin")) << enumIndex(AppRoles::NON);
        QTest::newRow("AppRoles MANAGER")
            << enumIndex(enumFromName<AppRoles>(u"MANAGER")) << enumIndex(AppRoles::MANAGER);
        QTest::newRow("index out of range") << enumIndex(enumFromIndex<ItemgroupPart>(15))
                                            << enumIndex(ItemgroupPart::CustomersType);
        QTest::newRow("index out of range, default non")
            << enumIndex(enumFromIndex<ItemgroupPart>(99, ItemgroupPart::non))
            << enumIndex(ItemgroupPart::non);
        QTest::newRow("softwareMode absent")
            << enumIndex(defaultSoftwareMode) << enumIndex(SoftwareMode::VISITORY);
        QTest::newRow("workMode absent") << enumIndex(defaultWorkMode) << enumIndex(WorkMode::Both);
        QTest::newRow("productListView absent") << enumIndex(defaultProductListView) << 4;
        QTest::newRow("unitMode absent") << enumIndex(defaultUnitMode) << 0;
        QTest::newRow("productListSort absent") << enumIndex(defaultProductListSort) << 0;
        QTest::newRow("pageSize absent") << enumIndex(defaultPrintPageSize) << 2;
        QTest::newRow("sunday weekday number") << weekdayNumber(WeekdayBit::sunday) << 7;
        QTest::newRow("monday weekday number") << weekdayNumber(WeekdayBit::monday) << 1;
    }
    void fallbacks()
    {
        QFETCH(int, actual);
        QFETCH(int, expected);
        QCOMPARE(actual, expected);
    }

    void actBits_data()
    {
        QTest::addColumn<int>("act");
        QTest::addColumn<qint64>("bits");
        const QList<std::pair<Act, qint64>> bits = {
            {Act::NON, 0},          {Act::ReadOwner, 1},   {Act::CreateOwner, 2},
            {Act::UpdateOwner, 4},  {Act::DeleteOwner, 8}, {Act::FULLOWNER, 31},
            {Act::Read, 16},        {Act::Create, 32},     {Act::Update, 64},
            {Act::Delete, 128},     {Act::Archive, 256},   {Act::REFER, 512},
            {Act::FULL, 268435455},
        };
        for (const auto &[act, value] : bits)
            QTest::newRow(qPrintable(enumName(act))) << int(act) << value;
    }
    void actBits()
    {
        QFETCH(int, act);
        QFETCH(qint64, bits);
        QCOMPARE(actValue(Act(act)), bits);
        // FULL holds every other bit value.
        QCOMPARE(actValue(Act::FULL) & bits, bits);
    }

    void actOwnerHoldsRead()
    {
        QCOMPARE(actValue(Act::FULLOWNER) & actValue(Act::Read), 16);
        QCOMPARE(31 & 16, 16);
    }

    void chequeCodes_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("code");
        const int codes[] = {3, 4, 5, 6, 15, 7, 8, 9, 10, 11, 12, 13, 14, 16};
        for (int i = 0; i < 14; ++i)
            QTest::newRow(qPrintable(enumName(LastactCheqeType(i)))) << i << codes[i];
    }
    void chequeCodes()
    {
        QFETCH(int, value);
        QFETCH(int, code);
        QCOMPARE(lastActCode(LastactCheqeType(value)), code);
        QCOMPARE(lastActFromCode(code), std::optional<LastactCheqeType>(LastactCheqeType(value)));
    }
    void chequeCodeUnknown()
    {
        QCOMPARE(lastActFromCode(0), std::nullopt);
        QCOMPARE(lastActFromCode(2), std::nullopt);
        QCOMPARE(lastActFromCode(17), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestEnums)
#include "test_enums.moc"
