#pragma once

// The GraphQL texts of cheques, income and expense documents, instalment plans, visits,
// places, tracking points, chats, calendar events, wastage entries and the reports.

#include <QString>

namespace kv::gql {

QString chequePays();
QString chequePay();
QString chequePayCreate();
QString chequePayUpdate();
QString chequePayRemove();
QString chequeRecs();
QString chequeRec();
QString chequeRecCreate();
QString chequeRecUpdate();
QString chequeRecRemove();

QString inouts();
QString inout();
QString inoutCreate();
QString inoutUpdate();
QString inoutRemove();

QString instalment();
QString instalments();
QString instalmentItems();
QString instalmentCreate();
QString instalmentUpdate();
QString instalmentRemove();

QString visit();
QString visits();
QString visitLasts();
QString visitLast();
QString visitCreate();
QString visitUpdate();
QString visitRemove();

QString place();
QString places();
QString placeCreate();
QString placeUpdate();
QString placeRemove();

QString tracking();
QString trackings();
QString trackingCreate();

} // namespace kv::gql
