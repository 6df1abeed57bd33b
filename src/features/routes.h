#pragma once

// Every route of the application by name, with the type of the value it is opened with: what
// a screen of any feature pushes (pushRoute), so that the compiler checks the value. The
// rest of a route (its path, rights and page) is declared by its feature, from these.

#include "features/route_declaration.h"
#include "features/route_extras.h"
#include "models/account_doc.h"
#include "models/customer.h"
#include "models/order.h"
#include "models/product.h"
#include "models/settle.h"
#include "models/production.h"
#include "platform/notify/received_action.h"

namespace kv {

// A stored record's id, or none for a new one.
using RecordId = std::optional<qint64>;
// An instalment plan's number: the plan screens hand it over as text, the document history
// as the integer it is.
using PlanId = std::optional<std::variant<qint64, QString>>;
// The journal-document form: a stored document's id, a document to start from, or a new
// document of any kind (another extra reads as none).
using DocTarget = std::variant<qint64, Doc, std::monostate>;
// The settlement screen: a stored settlement's id, a header (by its reference), or a free
// settlement.
using SettleTarget = std::variant<qint64, Settle, std::monostate>;

namespace routes {

inline constexpr Route<NoValue> root {u"root"};
inline constexpr Route<NoValue> home {u"home"};
inline constexpr Route<NoValue> login {u"login"};
inline constexpr Route<NoValue> CategoryList {u"CategoryList"};
inline constexpr Route<NoValue> QRReader {u"QRReader"};
inline constexpr Route<NoValue> setting {u"setting"};
inline constexpr Route<NoValue> invoceSettings {u"invoceSettings"};
inline constexpr Route<PrintRequest> printViewer {u"printViewer"};
inline constexpr Route<NoValue> signUp {u"signUp"};
inline constexpr Route<std::optional<Customer>> signUpInfo {u"signUpInfo"};
inline constexpr Route<UploadRequest> imagePicker {u"imagePicker"};
inline constexpr Route<NoValue> reportTrans {u"reportTrans"};
inline constexpr Route<NoValue> reportLogTrans {u"reportLogTrans"};
inline constexpr Route<NoValue> orderItemsReport {u"orderItemsReport"};
inline constexpr Route<NoValue> orderItemsAggReport {u"orderItemsAggReport"};
inline constexpr Route<NoValue> ordersReport {u"ordersReport"};
inline constexpr Route<NoValue> chequeRecReport {u"chequeRecReport"};
inline constexpr Route<NoValue> chequePayReport {u"chequePayReport"};
inline constexpr Route<NoValue> reportCardex {u"reportCardex"};
inline constexpr Route<NoValue> reportStock {u"reportStock"};
inline constexpr Route<NoValue> reportHistory {u"reportHistory"};
inline constexpr Route<NoValue> reportVisit {u"reportVisit"};
inline constexpr Route<NoValue> reportTracking {u"reportTracking"};
inline constexpr Route<NoValue> reportInOut {u"reportInOut"};
inline constexpr Route<NoValue> reportAccountMonthly {u"reportAccountMonthly"};
inline constexpr Route<NoValue> reportStatistics {u"reportStatistics"};
inline constexpr Route<QList<Product>> catalog {u"catalog"};
inline constexpr Route<NoValue> imageUploader {u"imageUploader"};
inline constexpr Route<SettleTarget> settlement {u"settlement"};
inline constexpr Route<RecordId> distribution {u"distribution"};
inline constexpr Route<RecordId> chat {u"chat"};
inline constexpr Route<std::optional<WastageRecord>> wastage {u"wastage"};
inline constexpr Route<NoValue> distributionList {u"distributionList"};
inline constexpr Route<PlanId> instalment {u"instalment"};
inline constexpr Route<NoValue> instalmentlist {u"instalmentlist"};
inline constexpr Route<NoValue> instalmentitemslist {u"instalmentitemslist"};
inline constexpr Route<RecordId> cash {u"cash"};
inline constexpr Route<NoValue> cashpay {u"cashpay"};
inline constexpr Route<NoValue> cashrec {u"cashrec"};
inline constexpr Route<RecordId> inout {u"inout"};
inline constexpr Route<NoValue> income {u"income"};
inline constexpr Route<NoValue> outgo {u"outgo"};
inline constexpr Route<DocTarget> doc {u"doc"};
inline constexpr Route<RecordId> bankAccounts {u"bankAccounts"};
inline constexpr Route<RecordId> cashbox {u"cashbox"};
inline constexpr Route<NoValue> roles {u"roles"};
inline constexpr Route<QList<Product>> barcode {u"barcode"};
inline constexpr Route<QList<Customer>> sms {u"sms"};
inline constexpr Route<Customer> trackmap {u"trackmap"};
inline constexpr Route<NoValue> assigning {u"assigning"};
inline constexpr Route<NoValue> about {u"about"};
inline constexpr Route<RecordId> chequeRec {u"chequeRec"};
inline constexpr Route<RecordId> chequePay {u"chequePay"};
inline constexpr Route<NoValue> marketList {u"marketList"};
inline constexpr Route<NoValue> invoice {u"invoice"};
inline constexpr Route<NoValue> orders {u"orders"};
inline constexpr Route<Product> productDetail {u"productDetail"};
inline constexpr Route<std::optional<Product>> productForm {u"productForm"};
inline constexpr Route<std::optional<Customer>> customerDetail {u"customerDetail"};
inline constexpr Route<std::optional<Customer>> customerForm {u"customerForm"};
inline constexpr Route<Order> orderDetail {u"orderDetail"};
inline constexpr Route<NoValue> calendar {u"calendar"};
inline constexpr Route<ReceivedAction> notificationPage {u"notificationPage"};
inline constexpr Route<NoValue> customerExcelImport {u"customerExcelImport"};
inline constexpr Route<NoValue> productExcelImport {u"productExcelImport"};
inline constexpr Route<QList<Imagex>> galleryViewer {u"galleryViewer"};

} // namespace routes

} // namespace kv
