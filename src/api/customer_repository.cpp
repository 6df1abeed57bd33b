/*
 * Reads and writes customers through the server or the device's copy, and carries server answers
 * back into that copy. The remote source builds the GraphQL texts and variables; the repository
 * hands ruleRead and ruleWrite one function for the local road, one for the server and one that
 * stores the server's answer. Answers are stored without a sync mark, because a mark is what makes
 * the push at the end of the file send a row. Long local pages are read in parts to keep the event
 * loop turning.
 */
#include "api/customer_repository.h"

#include "api/graphql_runner.h"
#include "api/list_variables.h"
#include "models/person_account.h"

#include <QCoroTimer>
#include <chrono>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// The fields every customer operation asks for; `extra` goes in after `after`.
QString customerSelection(const QString &after = {}, const QString &extra = {})
{
    QStringList fields {u"id"_s,           u"docID"_s,       u"accountRef"_s,
                        u"name"_s,         u"code"_s,        u"latitudes"_s,
                        u"longitudes"_s,   u"position"_s,    u"mobile"_s,
                        u"groupRef"_s,     u"description"_s, u"active"_s,
                        u"rating"_s,       u"placeRef"_s,    u"nationalCode"_s,
                        u"updateDate"_s,   u"dateSendSms"_s, u"dateCreate"_s,
                        u"tel"_s,          u"email"_s,       u"visitorRef"_s,
                        u"priceType"_s,    u"Type { id name value part }"_s,
                        u"account { id name first debtor creditor remain codingRef refTable "
                        u"refID currencyRef }"_s,
                        u"Visitor { id name }"_s,
                        u"visitorPercent"_s,
                        u"VisitLast { id date dateNext stayingTime typeRef status visitorRef "
                        u"customerRef description latitudes longitudes position }"_s,
                        u"Image { id filename }"_s,
                        u"Group { id part name value }"_s,
                        u"addresses"_s,    u"addressPrintFormat"_s,
                        u"transaction { id debtor creditor }"_s};
    // `after` must equal a whole entry: "priceType" with "typeRef" puts typeRef right behind
    // priceType. A text that is not in the list gives index -1, and `extra` would then go in
    // first.
    if (!after.isEmpty())
        fields.insert(fields.indexOf(after) + 1, extra);
    return u"    "_s + fields.join(u"\n    "_s) + u'\n';
}

QString customerQuery()
{
    return u"query Customer($id: Int!) {\n  Customer(id: $id) {\n"_s + customerSelection()
        + u"  }\n}\n"_s;
}

// Of these variables, $orderbyField alone is declared as required, so customerListVariables has to
// supply it; the others may be null or absent.
QString customersQuery()
{
    return u"query Customers($page: Int, $take: Int, $contain: String, $orderbyType: "
           u"OrderDirection, $orderbyField: CustomerField!, $categoryId: Int, $type: Int, "
           u"$placeRef: Int, $typeRef: [Int!], $types: [Int!], $from: DateTime2, $to: DateTime2, "
           u"$updateDate: DateTime2, $ver: Int, $counting: Int, $lastVisitDate: DateTime2, "
           u"$lastVisit: Int, $catRef: Int, $visitorRef: Int, $deptorGreaterthan: Float, "
           u"$intervalDays: Int, $lastVisitVisitorRef: Int) {\n"
           u"  Customers(\n    pagination: {page: $page, take: $take}\n"
           u"    orderby: {field: $orderbyField, sortType: $orderbyType}\n"
           u"    filter: {contain: $contain, categoryId: $categoryId, type: $type, placeRef: "
           u"$placeRef, visitorRef: $visitorRef, typeRef: $typeRef, types: $types, range: {from: "
           u"$from, to: $to}, updateDate: $updateDate, ver: $ver, counting: $counting, lastVisit: "
           u"$lastVisit, lastVisitDate: $lastVisitDate, catRef: $catRef, deptorGreaterthan: "
           u"$deptorGreaterthan, intervalDays: $intervalDays, lastVisitVisitorRef: "
           u"$lastVisitVisitorRef}\n  ) {\n"_s
        + customerSelection() + u"  }\n}\n"_s;
}

// The name serves both as the operation and as its field, as in "mutation
// CustomerCreate($Customer: CreateCustomerDto!)" followed by "CustomerCreate(newCustomerData:
// $Customer)". The variable is called Customer in each mutation built here, so callers must send
// their data under that key.
QString customerMutation(const QString &name, const QString &type, const QString &argument,
                         const QString &selection)
{
    return u"mutation %1($Customer: %2!) {\n  %1(%3: $Customer) {\n"_s.arg(name, type, argument)
        + selection + u"  }\n}\n"_s;
}

// Ends inside the open selection; remove() appends the fields and both closing braces.
const QString customerRemoveMutation = u"mutation CustomerRemove($id: Int!) {\n"
                                       u"  CustomerRemove(id: $id) {\n"_s;

} // namespace

QString customersQueryText()
{
    return customersQuery();
}

QCoro::Task<ApiResult<Customer>> CustomerRemoteSource::get(qint64 id) const
{
    return runGraphQLOperation(u"Customer"_s, customerQuery(), {{u"id"_s, id}}, customerFromJson);
}

QCoro::Task<ApiResult<QList<Customer>>> CustomerRemoteSource::list(CustomerListFilter filter) const
{
    return runGraphQLListOperation(u"Customers"_s, customersQuery(),
                                   customerListVariables(filter).toObject(), customerFromJson);
}

QCoro::Task<ApiResult<Customer>> CustomerRemoteSource::create(Customer customer,
                                                              QString idempotencyKey) const
{
    customer.id = 0; // the server gives the id; a local one never leaves this machine
    JsonMap data = writeCustomerJson(customer);
    // The key goes inside the customer's own data, not beside it as a second variable. A direct
    // create through the repository passes none; the offline push hands one in.
    if (!idempotencyKey.isEmpty())
        data.insert(u"idempotencyKey"_s, idempotencyKey);
    JsonMap variables;
    variables.insert(u"Customer"_s, data);
    return runGraphQLOperation(
        u"CustomerCreate"_s,
        customerMutation(u"CustomerCreate"_s, u"CreateCustomerDto"_s, u"newCustomerData"_s,
                         customerSelection(u"priceType"_s, u"typeRef"_s)),
        variables.toObject(), customerFromJson);
}

QCoro::Task<ApiResult<Customer>> CustomerRemoteSource::update(Customer customer) const
{
    return runGraphQLOperation(
        u"CustomerUpdate"_s,
        customerMutation(u"CustomerUpdate"_s, u"UpdateCustomerDto"_s, u"updateCustomerData"_s,
                         customerSelection(u"visitorRef"_s, u"typeRef"_s)),
        wrapCustomerJson(customer).toObject(), customerFromJson);
}

QCoro::Task<ApiResult<Customer>> CustomerRemoteSource::remove(qint64 id) const
{
    return runGraphQLOperation(u"CustomerRemove"_s,
                               customerRemoveMutation + customerSelection() + u"  }\n}\n"_s,
                               {{u"id"_s, id}}, customerFromJson);
}

QCoro::Task<ApiResult<Customer>> CustomerRepository::repoGetCustomer(qint64 id) const
{
    // The functions below capture these copies instead of the repository itself, so they stay
    // valid if the repository is gone before the task ends. The other repository calls do the
    // same.
    const CustomersLocalService local = m_local;
    const CustomerRemoteSource remote = m_remote;
    // The fetched customer is stored as the server has it: marking it Updated would send it
    // back at the next push. A copy of the server's, read again after each sale to the
    // customer: its commit leaves the flush to the database's thread.
    return ruleRead<Customer>(
        {.id = id}, [=] { return local.get(id); }, [=] { return remote.get(id); },
        [=](const Customer &answer) {
            {
                // The inner braces matter: the deferral ends with them, before flushLocalWrites is
                // called.
                const DeferredFlush later;
                local.update(unmarked(answer), false);
            }
            (void)flushLocalWrites();
        });
}

namespace {

// A page of the device's copy read as the pages of a tenth of it that make it up, a turn of
// the event loop after each: a page of 1 000 customers read at once held a picker's keys for
// 50 ms and more on a busy machine. Read in turn, each goes on from where the one before ended,
// so the rows are the page's own; a write in between is seen by the parts read after it, as
// by a page read after it.
QCoro::Task<ApiResult<QList<Customer>>> localPageInSteps(CustomersLocalService local,
                                                       CustomerListFilter filter)
{
    constexpr qint64 parts = 10;
    // Pages under 20 rows, or not divisible by ten, are read in one go. A take of 25 would give
    // parts of 2 rows, which reach 20 rows at most and start at the wrong offset.
    if (filter.take < 2 * parts || filter.take % parts != 0)
        co_return local.gets(filter);
    CustomerListFilter part = filter;
    part.take = filter.take / parts;
    // Turns the page number into that of its first part. Page 3 with a take of 1000 becomes parts
    // 21 to 30 of 100 rows, which are rows 2001 to 3000. A page below 1 counts as page 1.
    const qint64 first = (qMax<qint64>(filter.page, 1) - 1) * parts + 1;
    QList<Customer> rows;
    for (qint64 n = 0; n < parts; ++n) {
        if (n > 0) {
            QCoro::Task<> turn = QCoro::sleepFor(std::chrono::milliseconds(0));
            co_await turn;
        }
        part.page = first + n;
        ApiResult<QList<Customer>> read = local.gets(part);
        // One failed part fails the page: the rows gathered so far are dropped, so a caller never
        // takes a cut-off page for a full one.
        if (!apiResultHasNoError(read) || !read.data())
            co_return read;
        // Taken before the rows are moved out, as the list's size cannot be relied on afterwards.
        const qsizetype got = read.data()->size();
        rows.append(std::move(*read.data()));
        // A short part is the end of the list. With 250 customers and a take of 1000, the parts
        // bring 100, 100 and 50 rows, and the other seven are not read.
        if (got < part.take)
            break;
    }
    co_return ApiResultData<QList<Customer>>(std::move(rows));
}

} // namespace

QCoro::Task<ApiResult<QList<Customer>>>
CustomerRepository::repoListCustomers(CustomerListFilter filter) const
{
    const CustomersLocalService local = m_local;
    const CustomerRemoteSource remote = m_remote;
    // A filter on the last visit switches localInBoth off.
    const ReadRule rule {.localInBoth = !filter.lastVisit};
    // Asked with the same rule that ruleRead gets, so a page bound for the device's copy is read
    // in steps instead of all at once.
    if (readRoad(CallState::now(), rule) == Road::Local)
        return localPageInSteps(local, std::move(filter));
    return ruleRead<QList<Customer>>(
        rule, [=] { return local.gets(filter); }, [=] { return remote.list(filter); },
        [=](const QList<Customer> &page) { local.save(page); });
}

QCoro::Task<ApiResult<Customer>> CustomerRepository::repoCreateCustomer(Customer customer) const
{
    const CustomersLocalService local = m_local;
    const CustomerRemoteSource remote = m_remote;
    return ruleWrite<Customer>(
        customerWriteRule, WriteKind::Create, 0,
        [=] {
            Customer made = customer;
            made.id = 0;
            // This mark is how a later removal can tell that the server has never seen the
            // customer.
            made.syncFlag = SyncFlag::Added;
            return local.add(made);
        },
        [=] { return remote.create(customer); },
        [=](const Customer &answer) { local.add(unmarked(answer)); });
}

QCoro::Task<ApiResult<Customer>> CustomerRepository::repoUpdateCustomer(Customer customer) const
{
    const CustomersLocalService local = m_local;
    const CustomerRemoteSource remote = m_remote;
    // The caller's customer goes to the device's copy or to the server; on the server road, the
    // answer is what gets stored, so values the server changed end up in the copy too.
    return ruleWrite<Customer>(
        customerWriteRule, WriteKind::Update, customer.id,
        [=] { return local.update(customer); }, [=] { return remote.update(customer); },
        [=](const Customer &answer) { local.update(unmarked(answer), false); });
}

QCoro::Task<ApiResult<Customer>> CustomerRepository::repoRemoveCustomer(Customer customer) const
{
    const CustomersLocalService local = m_local;
    const CustomerRemoteSource remote = m_remote;
    // With no row stored under the id, the caller's customer and its mark decide instead. After a
    // removal on the server, the local row is deleted by the id in the answer.
    return ruleWrite<Customer>(
        customerWriteRule, WriteKind::Remove, customer.id,
        [=] {
            // The stored mark decides: a customer still Added never reached the server.
            return local.delSafe(local.getbyid(customer.id).value_or(customer));
        },
        [=] { return remote.remove(customer.id); },
        [=](const Customer &answer) { local.delByID(answer.id); });
}

bool isPersonAccount(const Account &account)
{
    return account.refTable == TransType::Customer || isPersonAccountId(account.id);
}

// Puts a changed account into its stored customer and publishes the result. Accounts that belong
// to no person, and customers the device does not hold, end the call without publishing anything.
void refreshCustomerAccount(const Account &account, CustomerResultNotifier &published,
                            const CustomersLocalService &local)
{
    if (!isPersonAccount(account))
        return;
    // A flagged customer account outside the person range still names its customer.
    const qint64 customerId
        = isPersonAccountId(account.id) ? customerIdOfAccount(account.id) : account.refID;
    const auto stored = local.get(customerId);
    if (!apiResultHasNoError(stored) || !stored.data())
        return;
    // The balance is the server's own figure, not a change to push: the row keeps its mark.
    const Customer changed = customerCopyWith(*stored.data(), {.account = account});
    try {
        // Written straight to the collection in one transaction, past the service's update, so the
        // sync mark read with the row goes back unchanged. If the write throws, a failure is
        // published and the changed customer is not.
        const Collection<Customer> rows = local.collection();
        rows.database().write([&] { rows.put(changed); });
    } catch (const std::exception &e) {
        published.setState(ApiResultFailure<Customer>(QString::fromUtf8(e.what()), ActionType::UPDATE));
        return;
    }
    published.setState(ApiResultData<Customer>(changed, ActionType::UPDATE));
}

// Not a coroutine itself: it returns the task of pushOfflineChanges, so the functions hold their
// own copies of `remote`, which ends with this call.
QCoro::Task<OfflinePushReport> pushOfflineCustomers(CustomersLocalService local)
{
    const CustomerRemoteSource remote;
    PushOperations<Customer> ops;
    // Passing the key on puts it into the create data as idempotencyKey, while the row's local id
    // is reset to 0 by create().
    ops.create = [remote](Customer c, QString key) { return remote.create(c, key); };
    ops.update = [remote](Customer c) { return remote.update(c); };
    ops.remove = [remote](Customer c) { return remote.remove(c.id); };
    return pushOfflineChanges<Customer>(local, ops);
}

} // namespace kv
