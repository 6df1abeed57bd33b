/*
 * Matches the rows of a customer sheet to the server's customers, then creates, changes or looks
 * up each one. The three commands at the end share one course: ask sheetCommandRefusal, download
 * the whole customer list, then walk the rows one after another, writing texts to the status
 * column and counting outcomes. Until outcome.ran is set, a return carries only a refusal or load
 * failure and no row has been handled. The add-or-update command also loads the type and group
 * lists and keeps them and its customer index current, so that a later row finds what an earlier
 * one made. The table is changed in place, and the outcome carries the counts and the closing
 * message.
 */
#include "features/sheets/customer_sheet_import.h"

#include "api/access_rights.h"
#include "api/accounting_repositories.h"
#include "api/error_decoding.h"
#include "core/texts.h"
#include "models/market.h"

#include <QHash>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// A result without data counts as failed even when it holds no exception, so callers may
// dereference data() once this has returned false. An error text is not looked at.
template<typename T> bool failed(const ApiResult<T> &result)
{
    return result.exception().has_value() || !result.data().has_value();
}

// Every customer of the server, a thousand at a time; the failed result of the first page
// that fails.
QCoro::Task<ApiResult<QList<Customer>>> serverCustomers(CustomerRemoteSource remote)
{
    // Collects the pages in the order they arrive; this order later decides which of several
    // customers with one code or name is matched.
    QList<Customer> all;
    for (int page = 1;; ++page) {
        CustomerListFilter filter;
        filter.page = page;
        filter.take = 1000;
        ApiResult<QList<Customer>> result = co_await remote.list(filter);
        // A page that did not come fails the whole listing: matching against part of it
        // would make the customers of the later pages a second time.
        if (failed(result))
            co_return result;
        const QList<Customer> rows = *result.data();
        all.append(rows);
        // A page shorter than the 1000 asked for is the last. With 2500 customers the third page
        // brings 500 and ends the loop; with exactly 2000 the third page comes back empty and does
        // the same.
        if (rows.size() < 1000)
            break;
    }
    co_return ApiResult<QList<Customer>>(all, std::nullopt, std::nullopt);
}

// The server's customers with where each is by id, code and name, kept as rows are made and
// changed: of several with one key, the first in the list is the one found, as a search from
// the top would find it (without searching the whole list for every row of a large sheet).
class KnownCustomers
{
public:
    // The list must be in m_all before the loop, because index() reads each customer from there.
    explicit KnownCustomers(QList<Customer> all)
        : m_all(std::move(all))
    {
        for (qsizetype i = 0; i < m_all.size(); ++i)
            index(i);
    }

    qsizetype size() const { return m_all.size(); }
    // The reference points into m_all and may dangle after replace() or append(), so take a copy
    // of the customer before changing the list.
    const Customer &at(qsizetype i) const { return m_all.at(i); }
    // -1 when none has it.
    qsizetype byId(qint64 id) const { return first(m_ids, id); }
    // Exact and case-sensitive. Customers without a code are indexed under the empty text like the
    // others, so asking with an empty code would find the first of them; callers check for that
    // beforehand.
    qsizetype byCode(const QString &code) const { return first(m_codes, code); }
    // Exact and case-sensitive as well, unlike the lookup of types and groups by name, which
    // ignores case.
    qsizetype byName(const QString &name) const { return first(m_names, name); }

    // Swaps the customer at a position and moves its index entries to the new keys. The position
    // itself stays, so the other entries remain valid.
    void replace(qsizetype i, Customer customer)
    {
        // Must come before the assignment: the old id, code and name are read from m_all, and once
        // overwritten their entries could no longer be found and would keep pointing here.
        unindex(i);
        m_all[i] = std::move(customer);
        index(i);
    }
    // Nothing is ever taken out of m_all, so existing positions hold and only the new last one
    // needs indexing.
    void append(Customer customer)
    {
        m_all.append(std::move(customer));
        index(m_all.size() - 1);
    }

private:
    // For each key, the ascending positions of the customers that have it. A key with no positions
    // left is removed, so a list found here has at least one element.
    template<typename K> using Positions = QHash<K, QList<qsizetype>>;

    template<typename K> static qsizetype first(const Positions<K> &positions, const K &key)
    {
        const auto it = positions.constFind(key);
        // Takes the first position without checking for an empty list, which relies on drop()
        // erasing a key together with its last position.
        return it == positions.cend() ? -1 : it->first();
    }
    template<typename K> static void add(Positions<K> &positions, const K &key, qsizetype i)
    {
        QList<qsizetype> &at = positions[key];
        // Inserts in sorted place rather than at the end, so the lowest position stays in front.
        // If a code stands at 2 and 7 and customer 5 is changed to it, the list becomes 2, 5, 7
        // and customer 2 is still the one found.
        at.insert(std::lower_bound(at.begin(), at.end(), i), i);
    }
    template<typename K> static void drop(Positions<K> &positions, const K &key, qsizetype i)
    {
        const auto it = positions.find(key);
        if (it == positions.end())
            return;
        it->removeOne(i);
        // An emptied list must not stay behind, since first() would then read an element that does
        // not exist.
        if (it->isEmpty())
            positions.erase(it);
    }
    void index(qsizetype i)
    {
        // index() and unindex() have to cover the same three keys; a key added to one alone would
        // leave stale or absent positions.
        const Customer &c = m_all.at(i);
        add(m_ids, c.id, i);
        add(m_codes, c.code, i);
        add(m_names, c.name, i);
    }
    void unindex(qsizetype i)
    {
        const Customer &c = m_all.at(i);
        drop(m_ids, c.id, i);
        drop(m_codes, c.code, i);
        drop(m_names, c.name, i);
    }

    // The customers in server order, followed by those made during the run. The three hashes below
    // hold positions in this list, so it may only be changed through replace() and append().
    QList<Customer> m_all;
    Positions<qint64> m_ids;
    Positions<QString> m_codes;
    Positions<QString> m_names;
};

// The entries of one lookup list, a thousand at a time.
// Every entry of the kind, or the failed result of the first page that fails: entries are
// found by name in it or made, so a partial list would make some a second time.
QCoro::Task<ApiResult<QList<Itemgroup>>> lookupEntries(ItemGroupRepository groups,
                                                       ItemgroupPart part)
{
    QList<Itemgroup> all;
    for (int page = 1;; ++page) {
        // The argument is the page size, which the test for a short last page below has to match.
        ListQueryArgs args(1000);
        args.page = page;
        args.type = int(part);
        ApiResult<QList<Itemgroup>> result = co_await groups.list(args);
        if (failed(result))
            co_return result;
        const QList<Itemgroup> rows = *result.data();
        all.append(rows);
        if (rows.size() < 1000)
            break;
    }
    co_return ApiResult<QList<Itemgroup>>(all, std::nullopt, std::nullopt);
}

// Compares without regard to case and returns the first match. An empty name finds nothing, even
// if the list has an entry without a name.
std::optional<Itemgroup> entryByName(const QList<Itemgroup> &entries, const QString &name)
{
    if (name.isEmpty())
        return std::nullopt;
    const QString wanted = name.toLower();
    for (const Itemgroup &e : entries) {
        if (e.name.toLower() == wanted)
            return e;
    }
    return std::nullopt;
}

// The first entry with the id, or nothing. The caller treats nothing differently for the two
// lists: a type is then sought by name, while a group id is kept with a bare entry.
std::optional<Itemgroup> entryById(const QList<Itemgroup> &entries, qint64 id)
{
    for (const Itemgroup &e : entries) {
        if (e.id == id)
            return e;
    }
    return std::nullopt;
}

// The entry of the name, created (once per run: it joins the list) when the list lacks it.
QCoro::Task<std::optional<Itemgroup>> entryFoundOrMade(ItemGroupRepository groups,
                                                       QList<Itemgroup> *entries,
                                                       ItemgroupPart part, QString name)
{
    // The list is passed by pointer because a new entry is added to it after the wait for the
    // server, so it must outlive this coroutine; the callers await it at once with a list of their
    // own. The name is taken by value so that it too lasts across the wait.
    if (std::optional<Itemgroup> found = entryByName(*entries, name))
        co_return found;
    Itemgroup entry;
    entry.name = name.trimmed();
    entry.part = part;
    const ApiResult<Itemgroup> made = co_await groups.create(entry);
    // A refused creation does not stop the row: the caller gets nothing and leaves the customer's
    // type or group as it was.
    if (failed(made))
        co_return std::nullopt;
    // The server's record is kept rather than the one sent, so that later rows with this name use
    // the id it was given.
    entries->append(*made.data());
    co_return made.data();
}

// The first key of the list whose column the table has, even when its cell is empty.
std::optional<QString> firstColumnText(const SheetTable &table, int row, const QStringList &keys)
{
    // The presence of the column decides, not its content. If the table has both "group" and
    // "catname" and the "group" cell is empty, the result is the empty text and "catname" is not
    // read.
    for (const QString &key : keys) {
        if (findColumnIndex(table, key) >= 0)
            return cellText(table, row, key).value_or(QString());
    }
    return std::nullopt;
}

// Unlike firstColumnText, this moves on to the next key when a cell is empty, unreadable or below
// 1. With 0 under "typeid" and 12 under "typeref" the answer is 12.
std::optional<qint64> positiveId(const SheetTable &table, int row, const QStringList &keys)
{
    for (const QString &key : keys) {
        const std::optional<qint64> id = sheetInteger(sheetText(table, row, key));
        if (id && *id >= 1)
            return id;
    }
    return std::nullopt;
}

Address addressFromSheetRow(const SheetTable &table, int row)
{
    // Turns an absent column and an empty cell alike into no value, so an address without any
    // filled cell stays empty and applyRow can tell that the row gives none.
    const auto part = [&](const QStringList &keys) -> std::optional<QString> {
        const std::optional<QString> text = firstColumnText(table, row, keys);
        if (!text || text->isEmpty())
            return std::nullopt;
        return text;
    };
    // In each pair the first name wins when the table has both columns.
    Address a;
    a.country = part({u"country"_s, u"addresscountry"_s});
    a.province = part({u"addressprovince"_s, u"province"_s});
    a.city = part({u"addresscity"_s, u"city"_s});
    a.street = part({u"addressstreet"_s, u"street"_s});
    a.state = part({u"state"_s, u"addressstate"_s});
    a.zip = part({u"zip"_s, u"addresszip"_s});
    if (const auto lat = part({u"addresslatitude"_s, u"latitude"_s}))
        a.latitude = sheetNumber(*lat);
    if (const auto lon = part({u"addresslongitude"_s, u"longitude"_s}))
        a.longitude = sheetNumber(*lon);
    return a;
}

// The fields a row gives, over the customer it starts from; empty texts and unreadable
// numbers leave the field as it is.
void applyRow(Customer &c, const SheetTable &table, int row)
{
    // Copies a cell into its field only when it holds text, so an empty cell cannot erase what the
    // server has.
    const auto text = [&](const QString &key, QString &field) {
        const QString value = sheetText(table, row, key);
        if (!value.isEmpty())
            field = value;
    };
    // Set without a test for empty: the caller has already passed over rows without a name.
    c.name = sheetText(table, row, u"name"_s);
    text(u"code"_s, c.code);
    text(u"tel"_s, c.tel);
    text(u"mobile"_s, c.mobile);
    text(u"email"_s, c.email);
    text(u"nationalcode"_s, c.nationalCode);
    text(u"description"_s, c.description);
    text(u"addressprint"_s, c.addressPrint);
    if (const auto percent = sheetNumber(sheetText(table, row, u"visitorpercent"_s)))
        c.visitorPercent = *percent;
    if (const auto priceType = sheetInteger(sheetText(table, row, u"pricetype"_s)))
        c.priceType = *priceType;
    if (const auto active = parseSheetBool(sheetText(table, row, u"active"_s)))
        c.active = *active;
    // A plain "latitude" column serves twice: here when there is no "latitudes" column, and in the
    // address when there is no "addresslatitude" column. The longitude below works alike.
    if (const auto lat = firstColumnText(table, row, {u"latitudes"_s, u"latitude"_s}))
        if (const auto v = sheetNumber(*lat))
            c.latitudes = *v;
    if (const auto lon = firstColumnText(table, row, {u"longitudes"_s, u"longitude"_s}))
        if (const auto v = sheetNumber(*lon))
            c.longitudes = *v;
    const Address address = addressFromSheetRow(table, row);
    // The address is replaced as a whole, not field by field: a row that gives only a city yields
    // an address with only that city. A row with no address cells keeps the stored one.
    if (!address.isEmpty())
        c.address = address;
}

void writeStatus(SheetTable &table, int row, int column, const QString &status)
{
    setCell(table, row, column, status);
}

int statusColumnOf(SheetTable &table)
{
    // The column is added only when missing and its position is looked up afterwards, since it has
    // none before.
    if (findColumnIndex(table, u"status"_s) < 0)
        ensureExtraColumns(table, {u"status"_s});
    return findColumnIndex(table, u"status"_s);
}

// The opening balance of a new customer: its first-balance line in the customer's opening
// document, or in a new one when the server made none. The empty text on success.
QCoro::Task<QString> recordOpeningBalance(std::shared_ptr<const DocRepository> documents,
                                          Customer customer)
{
    // The customer already exists when this runs, so each failure here comes back as a text for
    // the row's status and undoes nothing.
    if (!documents)
        co_return u"no journal documents"_s;
    const qint64 currency = defaultCurrency().id;
    Trans line = createTrans({.type = TransType::CustomerAccountFirstBalance,
                              .idRef = customer.id,
                              .accountRef = (110300000 + customer.id) * 10 + currency,
                              .codingRef = 310105,
                              .creditor = customer.account.creditor,
                              .debtor = customer.account.debtor,
                              .currencyRef = currency});
    // The server has already made an opening document. It is read first, so that the update
    // carries the lines it holds together with the new one.
    if (customer.docID >= 1) {
        const ApiResult<Doc> read = co_await documents->get(customer.docID);
        if (failed(read))
            co_return errorMessageOf(read);
        Doc doc = *read.data();
        line.docRef = doc.id;
        doc.items.append(line);
        const ApiResult<Doc> stored = co_await documents->update(doc);
        co_return failed(stored) ? errorMessageOf(stored) : QString();
    }
    // A customer's own document, the kind whose lines travel as they are.
    Doc doc = initDoc({.type = TransType::Customer, .items = QList<Trans> {line}});
    // Ties the new document to the customer; the line carries the same id in idRef.
    doc.refID = customer.id;
    const ApiResult<Doc> made = co_await documents->create(doc);
    co_return failed(made) ? errorMessageOf(made) : QString();
}

} // namespace

// The column names this sheet adds to those of the user's file, matched without regard to case.
// loadCustomerInfoFromSheet passes them to ensureExtraColumns before it fills any cell.
SheetColumns customerSheetColumns()
{
    return {{u"status"_s, u"idcustomer"_s, u"visitorpercentold"_s, u"debtor"_s, u"creditor"_s,
             u"remain"_s},
            Qt::CaseInsensitive};
}

// The title shown for a sheet header, whatever its case. Alternative headers for one field, such
// as "city" and "addresscity", share a title.
QString customerColumnTitle(const QString &header)
{
    const QString key = header.toLower();
    const Tr old {u"کۆن"_s, u"قدیم"_s, u"Old"_s, u"قديم"_s};
    const Tr visitor {u"نرخی مەندوب"_s, u"سهم ویزیتور"_s, u"Visitor Price"_s};
    if (key == u"code")
        return Tr {u"کۆد"_s, u"کد"_s, u"Code"_s};
    if (key == u"name")
        return Tr {u"ناو"_s, u"نام"_s, u"Name"_s};
    if (key == u"tel")
        return Tr {u"تەلەفۆن"_s, u"تلفن"_s, u"Phone"_s};
    if (key == u"mobile")
        return Tr {u"موبایل"_s, u"موبایل"_s, u"Mobile"_s};
    if (key == u"email")
        return Tr {u"ئیمەیڵ"_s, u"ایمیل"_s, u"Email"_s};
    if (key == u"nationalcode")
        return Tr {u"کۆدی تایبهت"_s, u"کد ملی"_s, u"National Code"_s};
    if (key == u"description")
        return Tr {u"تێبینی"_s, u"توضیح"_s, u"Description"_s};
    if (key == u"visitorpercent")
        return visitor;
    // Joins the visitor title and the word for old, so this column reads as the earlier value of
    // "visitorpercent".
    if (key == u"visitorpercentold")
        return visitor.str() + u' ' + old.str();
    if (key == u"idcustomer")
        return Tr {u"ناسنامەی کڕیار"_s, u"شناسه مشتری"_s, u"Customer ID"_s, u"معرف العميل"_s};
    if (key == u"status")
        return Tr {u"دۆخ"_s, u"وضعیت"_s, u"Status"_s};
    if (key == u"active")
        return Tr {u"ئەکتیڤ"_s, u"فعال"_s, u"Active"_s};
    if (key == u"pricetype")
        return Tr {u"نرخی فروش"_s, u"قیمت فروش"_s, u"Price"_s};
    if (key == u"typeid" || key == u"typeref" || key == u"typename")
        return Tr {u"جۆر"_s, u"نوع"_s, u"Type"_s};
    if (key == u"catref" || key == u"groupid" || key == u"group" || key == u"catname")
        return Tr {u"گروپ"_s, u"گروه"_s, u"Group"_s};
    if (key == u"country")
        return Tr {u"وڵات"_s, u"کشور"_s, u"Country"_s};
    if (key == u"addressprovince" || key == u"province")
        return Tr {u"پارێزگا"_s, u"استان"_s, u"Province"_s};
    if (key == u"addresscity" || key == u"city")
        return Tr {u"شار"_s, u"شهر"_s, u"City"_s};
    if (key == u"addressstreet" || key == u"street")
        return Tr {u"شەقام"_s, u"خیابان"_s, u"Street"_s};
    if (key == u"addressprint")
        return Tr {u"ناونیشان"_s, u"آدرس"_s, u"Address"_s};
    if (key == u"debtor")
        return Tr {u"قەرزدار"_s, u"بدهکار"_s, u"Debtor"_s};
    if (key == u"creditor")
        return Tr {u"داواکار"_s, u"بستانکار"_s, u"Creditor"_s};
    if (key == u"remain")
        return Tr {u"ماوە"_s, u"باقیمانده"_s, u"Remain"_s};
    // An empty text tells the caller that the header is not one of the known columns.
    return {};
}

// The opening account of a new customer. A readable "remain" decides alone, and debtor and
// creditor are then not read.
Account accountFromSheetRow(const SheetTable &table, int row)
{
    Account account = createAccount();
    if (const auto remain = sheetNumber(sheetText(table, row, u"remain"_s))) {
        // The sign chooses the side: a remain of -250 gives debtor 250 and creditor 0, one of 400
        // gives creditor 400 and debtor 0.
        account.creditor = *remain > 0 ? *remain : 0;
        account.debtor = *remain < 0 ? -*remain : 0;
        account.remain = *remain;
        return account;
    }
    const QString debtor = sheetText(table, row, u"debtor"_s);
    const QString creditor = sheetText(table, row, u"creditor"_s);
    // With all balance cells blank the account stays as createAccount() made it, and the caller
    // records no opening balance unless that has an amount.
    if (debtor.trimmed().isEmpty() && creditor.trimmed().isEmpty())
        return account;
    // A blank side counts as zero here, as a new customer has no earlier amount: debtor 100 with a
    // blank creditor gives a remain of -100.
    account.debtor = sheetNumber(debtor).value_or(0);
    account.creditor = sheetNumber(creditor).value_or(0);
    account.remain = account.creditor - account.debtor;
    return account;
}

// The same reading for a customer that exists, starting from its current account. No value means
// the row says nothing about the balance, and the caller keeps the account untouched.
std::optional<Account> updateAccountFromSheetRow(const Account &current, const SheetTable &table,
                                                 int row)
{
    Account account = current;
    if (const auto remain = sheetNumber(sheetText(table, row, u"remain"_s))) {
        account.creditor = *remain > 0 ? *remain : 0;
        account.debtor = *remain < 0 ? -*remain : 0;
        account.remain = *remain;
        return account;
    }
    const auto debtor = sheetNumber(sheetText(table, row, u"debtor"_s));
    const auto creditor = sheetNumber(sheetText(table, row, u"creditor"_s));
    if (!debtor && !creditor)
        return std::nullopt;
    // A side the row does not give keeps its current amount instead of becoming zero. With debtor
    // 300 and creditor 50 on the account and only creditor 80 in the row, the remain becomes 80 -
    // 300 = -220.
    account.debtor = debtor.value_or(current.debtor);
    account.creditor = creditor.value_or(current.creditor);
    account.remain = account.creditor - account.debtor;
    return account;
}

QString customerAddEditLabel()
{
    return Tr {u"زیادکردن/دەستکاری کڕیار لە ئێکسڵ"_s, u"افزودن/ویرایش مشتری از اکسل"_s,
               u"Add/Edit customers from Excel"_s, u"إضافة/تعديل العملاء من Excel"_s};
}

QString customerAddEditQuestion()
{
    return Tr {u"دڵنیایت لە زیادکردن/دەستکاری کڕیاران لە ئێکسڵ؟"_s,
               u"آیا از افزودن/ویرایش مشتریان از اکسل اطمینان دارید؟"_s,
               u"Are you sure you want to add/edit customers from Excel?"_s,
               u"هل أنت متأكد من إضافة/تعديل العملاء من Excel؟"_s};
}

// Table and services are held by value, so both last across every wait for the server. Rows are
// handled strictly in turn, because each may depend on customers, types and groups made by the
// rows before it.
QCoro::Task<SheetRunOutcome> addOrUpdateCustomersFromSheet(std::shared_ptr<SheetTable> table,
                                                           CustomerSheetServices services,
                                                           SheetProgress progress)
{
    SheetRunOutcome outcome;
    // Both rights are asked for up front, since whether a row creates or updates is known only
    // once it has been matched.
    outcome.message = sheetCommandRefusal(
        *table, {.kind = TransType::Customer, .acts = {Act::Create, Act::Update}});
    if (!outcome.message.isEmpty())
        co_return outcome;
    ApiResult<QList<Customer>> listed = co_await serverCustomers(services.remote);
    if (failed(listed)) {
        outcome.message = serverNeededText(errorMessageOf(listed));
        co_return outcome;
    }
    KnownCustomers known(*listed.data());
    const ApiResult<QList<Itemgroup>> listedTypes
        = co_await lookupEntries(services.groups, ItemgroupPart::CustomersType);
    // Without the full list of types a name could be created a second time, so the run ends before
    // the first row. The groups below are treated the same way.
    if (failed(listedTypes)) {
        outcome.message = serverNeededText(errorMessageOf(listedTypes));
        co_return outcome;
    }
    QList<Itemgroup> types = *listedTypes.data();
    const ApiResult<QList<Itemgroup>> listedGroups
        = co_await lookupEntries(services.groups, ItemgroupPart::CustomersGroup);
    if (failed(listedGroups)) {
        outcome.message = serverNeededText(errorMessageOf(listedGroups));
        co_return outcome;
    }
    QList<Itemgroup> groups = *listedGroups.data();
    // Left until the three lists have arrived, so that a failed load adds no status column to the
    // sheet.
    const int status = statusColumnOf(*table);
    outcome.ran = true;
    // One row after another the server answers; their local copies share commits.
    const MirrorBatch mirrored;
    const int total = int(table->rows.size());
    for (int r = 0; r < total; ++r) {
        if (progress)
            progress(r, total);
        const QString code = sheetText(*table, r, u"code"_s);
        const QString name = sheetText(*table, r, u"name"_s);
        if (code.isEmpty() && name.isEmpty()) {
            writeStatus(*table, r, status, codeIsEmptyText());
            ++outcome.errors;
            continue;
        }
        if (name.isEmpty())
            continue; // a code alone says too little to make a customer
        // A number cell that is no number refuses the row rather than being taken as empty.
        if (const QString bad = sheetNumberRefusal(
                *table, r,
                {u"remain"_s, u"debtor"_s, u"creditor"_s, u"visitorpercent"_s, u"latitudes"_s,
                 u"latitude"_s, u"longitudes"_s, u"longitude"_s, u"addresslatitude"_s,
                 u"addresslongitude"_s});
            !bad.isEmpty()) {
            writeStatus(*table, r, status, bad);
            ++outcome.errors;
            continue;
        }
        qsizetype match = -1;
        // The customer id goes first, which lets a row change the code or name of the customer it
        // names. An id the server does not know falls through to the code or the name.
        if (const auto id = sheetInteger(sheetText(*table, r, u"idcustomer"_s)); id && *id >= 1)
            match = known.byId(*id);
        // A row with a code is that code's customer; the name is tried only without one, so
        // that a new code never takes over a namesake.
        if (match < 0)
            match = code.isEmpty() ? known.byName(name) : known.byCode(code);
        const bool found = match >= 0;

        std::optional<Itemgroup> type;
        // An id counts only if the list has it; otherwise the type name is tried, and with neither
        // the customer keeps its type.
        if (const auto typeId = positiveId(*table, r, {u"typeid"_s, u"typeref"_s}))
            type = entryById(types, *typeId);
        const QString typeName = sheetText(*table, r, u"typename"_s);
        if (!type && !typeName.isEmpty())
            type = co_await entryFoundOrMade(services.groups, &types, ItemgroupPart::CustomersType,
                                             typeName);

        std::optional<qint64> groupId = positiveId(*table, r, {u"catref"_s, u"groupid"_s});
        std::optional<Itemgroup> group;
        const QString groupName
            = firstColumnText(*table, r, {u"group"_s, u"catname"_s}).value_or(QString());
        // A group id wins outright: when the row gives one, the group name is not read and no
        // group is created from it.
        if (!groupId && !groupName.isEmpty()) {
            group = co_await entryFoundOrMade(services.groups, &groups,
                                              ItemgroupPart::CustomersGroup, groupName);
            if (group)
                groupId = group->id;
        }
        if (groupId && !group) {
            group = entryById(groups, *groupId);
            // An id missing from the list is still used. The bare entry carries only that id, so
            // catRef and cat agree on the customer that is sent.
            if (!group) {
                Itemgroup bare;
                bare.id = *groupId;
                group = bare;
            }
        }

        // A copy in both cases; the index is changed only after the server has accepted the
        // customer, so a failed row leaves it as it was.
        Customer customer = found ? known.at(match) : createCustomer({.name = name});
        applyRow(customer, *table, r);
        if (groupId) {
            customer.catRef = *groupId;
            customer.cat = group;
        }
        if (type)
            customer.type = type;
        if (found) {
            // No debtor, creditor or remain in the row leaves the balance alone, and no
            // opening-balance document is written for an existing customer.
            if (const auto account = updateAccountFromSheetRow(customer.account, *table, r))
                customer.account = *account;
            const ApiResult<Customer> saved
                = co_await services.customers.repoUpdateCustomer(customer);
            if (failed(saved)) {
                writeStatus(*table, r, status, errorStatusText(errorMessageOf(saved)));
                ++outcome.errors;
                continue;
            }
            // Reindexes under the saved code and name, so that later rows are matched by the new
            // values and not by the old ones.
            known.replace(match, *saved.data());
            writeStatus(*table, r, status, updateSuccessText());
            ++outcome.updated;
            continue;
        }
        customer.account = accountFromSheetRow(*table, r);
        const ApiResult<Customer> made = co_await services.customers.repoCreateCustomer(customer);
        if (failed(made)) {
            writeStatus(*table, r, status, errorStatusText(errorMessageOf(made)));
            ++outcome.errors;
            continue;
        }
        Customer created = *made.data();
        // Makes a repeated row update instead of create: with the same new code on two rows, the
        // first counts as added and the second as updated.
        known.append(created);
        // Counted before the opening balance is tried. If that fails, the status shows the error,
        // but the customer exists and the row stays among the added, not the errors.
        ++outcome.added;
        QString balance;
        // Zero on both sides writes no journal line at all.
        if (customer.account.creditor > 0 || customer.account.debtor > 0) {
            // The id and docID come from the server's answer, the amounts from the sheet row;
            // recordOpeningBalance needs both in one customer.
            created.account.creditor = customer.account.creditor;
            created.account.debtor = customer.account.debtor;
            balance = co_await recordOpeningBalance(services.documents, created);
        }
        writeStatus(*table, r, status,
                    balance.isEmpty() ? addSuccessText() : errorStatusText(balance));
    }
    // The loop reports a row before handling it, so its last call is one short of the total; this
    // one completes the count.
    if (progress)
        progress(total, total);
    ++table->gridKeyCounter;
    outcome.message = addUpdateSummaryText(outcome.added, outcome.updated, outcome.errors);
    co_return outcome;
}

// Looks up each row's customer and writes its id and present visitor percent into the sheet;
// nothing is sent to change the server.
QCoro::Task<SheetRunOutcome> loadCustomerInfoFromSheet(std::shared_ptr<SheetTable> table,
                                                       CustomerSheetServices services)
{
    SheetRunOutcome outcome;
    outcome.message = sheetCommandRefusal(*table, SheetCommandNeeds {});
    if (!outcome.message.isEmpty())
        co_return outcome;
    ApiResult<QList<Customer>> listed = co_await serverCustomers(services.remote);
    if (failed(listed)) {
        outcome.message = serverNeededText(errorMessageOf(listed));
        co_return outcome;
    }
    // Must precede the index lookups below, which would find no position for a column not yet
    // added.
    ensureExtraColumns(*table, customerSheetColumns().extraColumns);
    const int status = statusColumnOf(*table);
    const int idColumn = findColumnIndex(*table, u"idcustomer"_s);
    const int oldColumn = findColumnIndex(*table, u"visitorpercentold"_s);
    outcome.ran = true;
    for (int r = 0; r < table->rows.size(); ++r) {
        const QString code = sheetText(*table, r, u"code"_s);
        const QString name = sheetText(*table, r, u"name"_s);
        if (code.isEmpty() && name.isEmpty()) {
            writeStatus(*table, r, status, codeIsEmptyText());
            ++outcome.errors;
            continue;
        }
        // The code decides when there is one and the name only otherwise, both compared exactly.
        // The first match in server order is taken, as KnownCustomers does.
        const auto same
            = [&](const Customer &c) { return code.isEmpty() ? c.name == name : c.code == code; };
        const auto it = std::find_if(listed.data()->cbegin(), listed.data()->cend(), same);
        if (it == listed.data()->cend()) {
            // Cleared so that an id or percent from an earlier run does not stand beside a row
            // whose customer is no longer found.
            setCell(*table, r, idColumn, QString());
            setCell(*table, r, oldColumn, QString());
            writeStatus(*table, r, status,
                        Tr {u"کڕیار نەدۆزرایەوە"_s, u"مشتری یافت نشد"_s, u"Customer not found"_s,
                            u"العميل غير موجود"_s});
            ++outcome.errors;
            continue;
        }
        // With the id in the sheet, a later add-or-update run matches this row by it before trying
        // code or name.
        setCell(*table, r, idColumn, QString::number(it->id));
        setCell(*table, r, oldColumn, QString::number(it->visitorPercent));
        writeStatus(*table, r, status, sheetSuccessText());
        ++outcome.succeeded;
    }
    ++table->gridKeyCounter;
    outcome.message = completedText(outcome.succeeded, outcome.errors);
    co_return outcome;
}

// Changes the visitor percent of existing customers and creates none. Rows are matched by code, or
// by name without one; the "idcustomer" column is not consulted.
QCoro::Task<SheetRunOutcome> applyVisitorPercentFromSheet(std::shared_ptr<SheetTable> table,
                                                          CustomerSheetServices services,
                                                          SheetProgress progress)
{
    SheetRunOutcome outcome;
    outcome.message
        = sheetCommandRefusal(*table,
                              {TransType::Customer,
                               {Act::Update},
                               u"visitorpercent"_s,
                               Tr {u"فایل دەبێت ستوونی code و visitorpercent لەخۆبگرێت"_s,
                                   u"فایل باید شامل ستونهای code و visitorpercent باشد"_s,
                                   u"File must contain code and visitorpercent columns"_s,
                                   u"يجب أن يحتوي الملف على أعمدة code و visitorpercent"_s}});
    if (!outcome.message.isEmpty())
        co_return outcome;
    ApiResult<QList<Customer>> listed = co_await serverCustomers(services.remote);
    if (failed(listed)) {
        outcome.message = serverNeededText(errorMessageOf(listed));
        co_return outcome;
    }
    const QList<Customer> known = *listed.data();
    const int status = statusColumnOf(*table);
    outcome.ran = true;
    // One row after another the server answers; their local copies share commits.
    const MirrorBatch mirrored;
    const int total = int(table->rows.size());
    for (int r = 0; r < total; ++r) {
        if (progress)
            progress(r, total);
        const QString code = sheetText(*table, r, u"code"_s);
        const QString name = sheetText(*table, r, u"name"_s);
        const QString text = sheetText(*table, r, u"visitorpercent"_s).trimmed();
        QString result;
        bool success = false;
        const auto same
            = [&](const Customer &c) { return code.isEmpty() ? c.name == name : c.code == code; };
        const auto it = std::find_if(known.cbegin(), known.cend(), same);
        const std::optional<double> percent = sheetNumber(text);
        // This test has to come first: with both cells empty the search above compares empty names
        // and could have found a customer without a name.
        if (code.isEmpty() && name.isEmpty()) {
            result = codeIsEmptyText();
        } else if (text.isEmpty()) {
            result = codeOrPriceEmptyText();
        } else if (!percent || *percent < 0) {
            // Covers text that is no number as well as negative values; 0 is accepted.
            result = invalidPriceText();
        } else if (it == known.cend()) {
            result = Tr {u"کڕیار نەدۆزرایەوە"_s, u"مشتری یافت نشد"_s, u"Customer not found"_s,
                         u"العميل غير موجود"_s};
        } else if (*percent == it->visitorPercent) {
            result = Tr {u"ڕێژەی سەردانکەر بەبێ گۆڕان"_s, u"درصد ویزیتور بدون تغییر"_s,
                         u"Visitor percent unchanged"_s, u"نسبة الزائر دون تغيير"_s};
            // An equal percent counts as success without a request, so running the same sheet
            // again sends only what still differs.
            success = true;
        } else {
            // The whole customer is sent with one field changed, so the other fields go back as
            // they were listed.
            Customer changed = *it;
            changed.visitorPercent = *percent;
            const ApiResult<Customer> saved
                = co_await services.customers.repoUpdateCustomer(changed);
            success = !failed(saved);
            result = success
                ? Tr {u"ڕێژەی سەردانکەر بە سەرکەوتوویی نوێکرایەوە"_s,
                      u"درصد ویزیتور با موفقیت بهروز شد"_s,
                      u"Visitor percent updated successfully"_s, u"تم تحديث نسبة الزائر بنجاح"_s}
                      .str()
                : errorStatusText(errorMessageOf(saved));
        }
        writeStatus(*table, r, status, result);
        // No branch leaves the loop early, so each row gets a status and is counted exactly once;
        // succeeded and errors add up to the number of rows.
        ++(success ? outcome.succeeded : outcome.errors);
    }
    ++table->gridKeyCounter;
    outcome.message = completedText(outcome.succeeded, outcome.errors);
    co_return outcome;
}

} // namespace kv
