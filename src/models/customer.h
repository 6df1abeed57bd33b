#pragma once

// The customer record: customers, suppliers, visitors,
// distributors and the customer record of a user.

#include "core/date_time.h"
#include "models/account_doc.h"
#include "models/address.h"
#include "models/imagex.h"
#include "models/itemgroup.h"
#include "models/json_io.h"
#include "models/visit.h"

#include <optional>

namespace kv {

struct Customer
{
    qint64 id = 0;
    qint64 accountRef = 0;
    QString name;
    QString code;
    QString nationalCode;
    std::optional<qint64> priceType;
    qint64 docID = 0;
    Account account;
    std::optional<Itemgroup> type; // a CustomersType entry
    std::optional<Itemgroup> cat; // a CustomersGroup entry
    std::optional<qint64> catRef;
    QString description;
    bool active = true;
    qint64 rating = 0;
    std::optional<qint64> placeRef;
    DateTime dateCreate;
    DateTime updateDate;
    DateTime dateSendSms;
    QString tel;
    QString mobile;
    QString email;
    qint64 visitorRef = 0;
    QString visitorName;
    double visitorPercent = 0;
    std::optional<Visit> VisitLast;
    Address address;
    QString addressPrint;
    double latitudes = 0;
    double longitudes = 0;
    std::optional<Trans> transaction; // the opening journal line
    std::optional<MapPosition> position; // not stored locally
    std::optional<Imagex> image; // the placeholder image when there is none
    SyncFlag syncFlag = SyncFlag::NON;

    // Equality fields: id, accountRef, name, account, description, active,
    // rating, code, dateCreate, tel, mobile, email, visitorRef, address, latitudes, longitudes.
    bool operator==(const Customer &o) const;
};
size_t qHash(const Customer &c, size_t seed = 0);

struct CustomerArgs
{
    std::optional<qint64> id {};
    std::optional<QString> name {};
    std::optional<qint64> visitorRef {};
    std::optional<QString> visitorName {};
};
// A new customer with the defaults; the visitor defaults to the signed-in
// user's customer id and name.
Customer createCustomer(const CustomerArgs &args = {});
// The same into a customer that was just default-made (readers fill the customers of a record
// where they stand).
void initCustomer(Customer &c, const CustomerArgs &args = {});
// A new customer from an id, a name and optional account id, mobile and telephone; the
// visitor is always the signed-in user.
Customer createCustomerRef(qint64 id, const QString &name, std::optional<qint64> accountRef = {},
                           std::optional<QString> mobile = {}, std::optional<QString> tel = {});

// The customer's JSON map.
JsonMap writeCustomerJson(const Customer &c);
// {"Customer": map}: the variable of the customer mutations and the nested JSON form.
JsonMap wrapCustomerJson(const Customer &c);
// {"customer": map}: merged into the user profile's map.
JsonMap customerToJson(const Customer &c);
// The full reader: "id", "name" required; the rest take their defaults.
std::optional<Customer> customerFromJson(const QJsonObject &json, QString *error = nullptr);
// The short reader (an order's visitor and distributor): "id", "name" required; "tel",
// "mobile"; "accountRef", else the id plus 110300000.
std::optional<Customer> customerRefFromJson(const QJsonObject &json, QString *error = nullptr);

struct CustomerChanges
{
    std::optional<qint64> id {};
    std::optional<QString> name {};
    std::optional<std::optional<qint64>> priceType {};
    std::optional<Account> account {};
    std::optional<Itemgroup> type {}, cat {};
    std::optional<qint64> catRef {};
    std::optional<QString> description {};
    std::optional<bool> active {};
    std::optional<qint64> placeRef {};
    std::optional<QString> code {}, nationalCode {};
    std::optional<DateTime> dateSendSms {};
    std::optional<QString> tel {}, mobile {}, email {};
    std::optional<qint64> visitorRef {};
    std::optional<QString> visitorName {};
    std::optional<double> visitorPercent {};
    std::optional<Address> address {};
    std::optional<QString> addressPrint {};
    std::optional<double> latitudes {}, longitudes {};
    std::optional<MapPosition> position {};
};
// given fields replaced (type and cat as new entries with NON); docID,
// accountRef, image, rating, dateCreate, updateDate, VisitLast, syncFlag kept; no transaction.
Customer customerCopyWith(const Customer &c, const CustomerChanges &changes = {});
// every field kept but the name.
Customer customerWithName(const Customer &c, const QString &name);

} // namespace kv
