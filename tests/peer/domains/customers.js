'use strict';
// Customers: one, a filtered page, create, update and remove. The list applies the same
// conditions as the client's local customer list, so a test can compare the two answers.

const { GraphQLError } = require('graphql');
const ledger = require('../ledger');

const typeDefs = /* GraphQL */ `
  enum CustomerField { id name date updateDate code }

  type CustomerEntry { id: Int!, name: String!, value: Int, part: Int }
  type CustomerAccount {
    id: Int!, name: String!, first: Float, debtor: Float, creditor: Float, remain: Float,
    codingRef: Int!, refTable: Int, refID: Int, currencyRef: Int
  }
  type CustomerImage { id: Int, filename: String }
  type CustomerVisit {
    id: Int!, date: DateTime2!, dateNext: DateTime2, stayingTime: Int!, typeRef: Int,
    status: Int!, visitorRef: Int!, customerRef: Int!, description: String,
    latitudes: Float!, longitudes: Float!, position: JSON
  }
  type CustomerTrans { id: Int!, debtor: Float, creditor: Float }

  type Customer {
    id: Int!
    docID: Int
    accountRef: Int
    name: String!
    code: String
    latitudes: Float
    longitudes: Float
    position: JSON
    mobile: String
    groupRef: Int
    description: String
    active: Boolean
    rating: Int
    placeRef: Int
    nationalCode: String
    updateDate: DateTime2
    dateSendSms: DateTime2
    dateCreate: DateTime2
    tel: String
    email: String
    visitorRef: Int
    priceType: Int
    typeRef: Int
    Type: CustomerEntry
    account: CustomerAccount
    Visitor: NamedRef
    visitorPercent: Float
    VisitLast: CustomerVisit
    Image: CustomerImage
    Group: CustomerEntry
    addresses: JSON
    addressPrintFormat: String
    transaction: CustomerTrans
  }

  input CustomerOrderInput { field: CustomerField!, sortType: OrderDirection }
  input CustomerFilterInput {
    contain: String, categoryId: Int, type: Int, placeRef: Int, visitorRef: Int,
    typeRef: [Int!], types: [Int!], range: RangeInput, updateDate: DateTime2, ver: Int,
    counting: Int, lastVisit: Int, lastVisitDate: DateTime2, catRef: Int,
    deptorGreaterthan: Float, intervalDays: Int, lastVisitVisitorRef: Int
  }
  input CustomerAccountInput {
    id: Int, name: String, first: Float, debtor: Float, creditor: Float, remain: Float,
    codingRef: Int, refTable: Int, refID: Int, currencyRef: Int
  }
  input CustomerImageInput { id: Int, filename: String, path: String }
  input CreateCustomerDto {
    docID: Int, accountRef: Int, name: String!, priceType: Int, Image: CustomerImageInput,
    account: CustomerAccountInput, typeRef: Int, groupRef: Int, description: String,
    active: Boolean, rating: Int, placeRef: Int, code: String, nationalCode: String,
    dateCreate: DateTime2, updateDate: DateTime2, dateSendSms: DateTime2, tel: String,
    mobile: String, email: String, visitorRef: Int, visitorPercent: Float,
    VisitLast: JSONObject, addresses: JSONObject, addressPrintFormat: String,
    latitudes: Float, longitudes: Float, position: JSONObject, idempotencyKey: String
  }
  input UpdateCustomerDto {
    id: Int!, docID: Int, accountRef: Int, name: String!, priceType: Int,
    Image: CustomerImageInput, account: CustomerAccountInput, typeRef: Int, groupRef: Int,
    description: String, active: Boolean, rating: Int, placeRef: Int, code: String,
    nationalCode: String, dateCreate: DateTime2, updateDate: DateTime2, dateSendSms: DateTime2,
    tel: String, mobile: String, email: String, visitorRef: Int, visitorPercent: Float,
    VisitLast: JSONObject, addresses: JSONObject, addressPrintFormat: String,
    latitudes: Float, longitudes: Float, position: JSONObject
  }

  extend type Query {
    Customer(id: Int!): Customer
    Customers(pagination: PaginationInput, orderby: CustomerOrderInput,
              filter: CustomerFilterInput): [Customer!]
  }
  extend type Mutation {
    CustomerCreate(newCustomerData: CreateCustomerDto!): Customer
    CustomerUpdate(updateCustomerData: UpdateCustomerDto!): Customer
    CustomerRemove(id: Int!): Customer
  }
`;

const tolerance = 0.00001;
const remainOf = (c) => (c.account && typeof c.account.remain === 'number' ? c.account.remain : NaN);
const time = (text) => (text ? Date.parse(text) : NaN);

// The conditions of the customer filter, each left out at its no-test value.
function matches(c, f, now) {
  const contain = (f.contain || '').toLowerCase();
  if (contain && ![c.name, c.code, c.mobile, c.tel].some((t) => String(t || '').toLowerCase().includes(contain)))
    return false;
  if (f.deptorGreaterthan && !(remainOf(c) < -f.deptorGreaterthan)) return false;
  if (f.placeRef && c.placeRef !== f.placeRef) return false;
  for (const state of f.typeRef || []) {
    const r = remainOf(c);
    if (state === 1 && !(Math.abs(r) <= tolerance)) return false;
    if (state === 2 && !(r < -tolerance)) return false;
    if (state === 3 && !(r > tolerance)) return false;
  }
  if (f.categoryId && !(c.Group && c.Group.id === f.categoryId)) return false;
  if (f.visitorRef != null && c.visitorRef !== f.visitorRef) return false;
  if (f.catRef != null) {
    if (f.catRef !== 0 && c.groupRef !== f.catRef) return false;
    if (f.catRef === 0 && c.groupRef != null && c.groupRef !== 0) return false;
  }
  if (f.intervalDays && c.dateSendSms && !(time(c.dateSendSms) < now - f.intervalDays * 86400000))
    return false;
  const typeValue = c.Type ? c.Type.value : null;
  if ((f.types || []).length && !f.types.includes(typeValue)) return false;
  if (f.type) {
    if (f.type === 2 && !(typeValue === 2 || !c.Type)) return false;
    if (f.type !== 2 && typeValue !== f.type) return false;
  }
  const range = f.range || {};
  if (range.from && !(time(c.dateCreate) >= time(range.from))) return false;
  if (range.to && !(time(c.dateCreate) <= time(range.to))) return false;
  if (f.updateDate && !(time(c.updateDate) > time(f.updateDate))) return false;
  return true;
}

// With lastVisit each customer carries its latest visit; with a visitor and a day as well only
// the customers whose visit by that visitor falls on that day (the day's plan) are listed, each
// carrying that visit.
function withLastVisits(rows, store, f) {
  if (!f.lastVisit) return rows;
  const visits = store.visits || [];
  const day = (t) => (t ? String(t).slice(0, 10) : '');
  const latest = (id) => visits.filter((v) => v.customerRef === id)
    .sort((a, b) => Date.parse(b.date) - Date.parse(a.date) || b.id - a.id)[0] || null;
  if (f.lastVisitVisitorRef && f.lastVisitDate) {
    const wanted = day(f.lastVisitDate);
    return rows.map((c) => {
      const plan = visits.find((v) => v.customerRef === c.id && v.visitorRef === f.lastVisitVisitorRef
        && day(v.dateNext) === wanted);
      return plan ? { ...c, VisitLast: { ...plan } } : null;
    }).filter(Boolean);
  }
  return rows.map((c) => {
    const v = latest(c.id);
    return v ? { ...c, VisitLast: { ...v } } : { ...c, VisitLast: null };
  });
}

// By the order's field (updateDate and the dates by time), ties in id order, so that pages
// never overlap; the seed order without one.
function sortRows(rows, orderby) {
  if (!orderby || !orderby.field) return rows;
  const sign = orderby.sortType === 'DESC' ? -1 : 1;
  const field = orderby.field === 'date' ? 'dateCreate' : orderby.field;
  const key = (c) => (field === 'updateDate' || field === 'dateCreate' ? time(c[field]) || 0 : c[field]);
  return [...rows].sort((a, b) => {
    const x = key(a);
    const y = key(b);
    if (x < y) return -sign;
    if (x > y) return sign;
    return a.id - b.id;
  });
}

// POST /__control {"customers": C}: C.reset: true puts back the seed rows; C.clear: true
// leaves none; C.grow: N adds generated customers until there are N;
// C.updateDates: {id: iso} sets the updateDate of the customers named; C.remove: [ids] drops
// customers without a trace; C.openingDocuments: true makes each customer created from then on
// its own opening document (kind Customer, no lines), whose id the customer carries as docID,
// as a server that opens the document itself does (false, C.reset and a plain reset stop it).
function command(cmd, store) {
  if (cmd.reset) store.customerOpeningDocuments = false;
  const c = cmd.customers;
  if (!c) return null;
  if (c.reset) {
    store.customers = store.customerSeed.map((r) => ({ ...r }));
    store.customerOpeningDocuments = false;
  }
  if (typeof c.openingDocuments === 'boolean') store.customerOpeningDocuments = c.openingDocuments;
  if (c.clear) store.customers = [];
  if (c.grow) {
    let id = store.customers.reduce((m, r) => Math.max(m, r.id), 0);
    const base = Date.parse('2025-01-01T00:00:00.000Z');
    while (store.customers.length < c.grow) {
      id += 1;
      store.customers.push({ id, name: `مشتری ${id}`, code: `C${id}`, accountRef: 110300000 + id,
        dateCreate: '2025-01-01T00:00:00.000Z', updateDate: new Date(base + id * 1000).toISOString() });
    }
  }
  for (const [id, date] of Object.entries(c.updateDates || {})) {
    const row = store.customer(Number(id));
    if (row) row.updateDate = date;
  }
  for (const id of c.remove || []) store.customers = store.customers.filter((r) => r.id !== id);
  if (store.accounting) ledger.restate(store);
  return { customers: store.customers.length };
}

function init(store, seed) {
  store.customerSeed = (seed.customers || []).map((c) => ({ ...c }));
  store.customers = store.customerSeed.map((c) => ({ ...c }));
  store.customerEntries = seed.customerEntries || [];
  store.customerOpeningDocuments = false;
}

const CUSTOMER_KIND = 38; // TransType Customer

// The opening document of a new customer, in the accounting domain's documents.
function openingDocument(store, customer) {
  const docs = store.accounting && store.accounting.docs;
  if (!docs) return null;
  const doc = { id: store.newId(), statusRef: 0, date: customer.dateCreate, refTable: CUSTOMER_KIND,
    refID: customer.id, subject: '' };
  docs.push(doc);
  return doc.id;
}

function resolvers(store) {
  const entry = (id) => store.customerEntries.find((e) => e.id === id) || null;
  // The stored form of a customer the client sent: its lookup entries resolved, the client's
  // own image reference and device position not kept.
  function stored(data, id, previous = {}) {
    const { Image, position, idempotencyKey, ...rest } = data;
    const c = { ...previous, ...rest, id, updateDate: new Date().toISOString() };
    c.Type = c.typeRef ? entry(c.typeRef) : null;
    c.Group = c.groupRef ? entry(c.groupRef) : null;
    c.accountRef = c.accountRef || 110300000 + id;
    // The balance is the server's, from the customer's lines, whatever the client sent.
    c.account = { ...(c.account || {}), id: c.accountRef, name: c.name, codingRef: 1103 };
    return c;
  }
  return {
    Customer: ({ id }) => store.customer(id),
    // A counting request answers one row whose id is the number of customers that match.
    Customers: ({ pagination, orderby, filter }) => {
      const now = Date.now();
      const page = (pagination && pagination.page) || 1;
      const take = (pagination && pagination.take) || 20;
      const rows = withLastVisits(store.customers.filter((c) => matches(c, filter || {}, now)), store,
        filter || {});
      if (filter && filter.counting === 1) return [{ id: rows.length, name: '' }];
      return sortRows(rows, orderby).slice((page - 1) * take, page * take);
    },
    CustomerCreate: ({ newCustomerData }) => {
      const customer = stored({ dateCreate: new Date().toISOString(), ...newCustomerData }, store.newId());
      if (store.customerOpeningDocuments) customer.docID = openingDocument(store, customer);
      store.customers.push(customer);
      ledger.restate(store);
      return customer;
    },
    CustomerUpdate: ({ updateCustomerData }) => {
      const index = store.customers.findIndex((c) => c.id === updateCustomerData.id);
      if (index < 0) throw new GraphQLError('user not found');
      store.customers[index] = stored(updateCustomerData, updateCustomerData.id, store.customers[index]);
      ledger.restate(store);
      return store.customers[index];
    },
    CustomerRemove: ({ id }) => {
      const index = store.customers.findIndex((c) => c.id === id);
      if (index < 0) throw new GraphQLError('user not found');
      return store.customers.splice(index, 1)[0];
    },
  };
}

module.exports = { typeDefs, init, resolvers, command };
