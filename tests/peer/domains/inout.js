'use strict';
// Income and expense documents. The list takes the kind as an integer (1 income, 2 expense,
// 0 both) and is ordered by date; a document names its category (subRef) and customer. Each
// document made here has its settlement (refTable Income or Outgo, refID the document) and its
// two journal lines: an income charges the party and credits its category, an expense the
// other way round; the money paid against it is a document of its own.

const ledger = require('../ledger');
const { personAccountRef } = require('../person_account');

const typeDefs = /* GraphQL */ `
  enum InOutField { id date }
  type InOut {
    id: Int!, docID: Int, date: DateTime2!, amount: Float!, recPayAmount: Float, description: String,
    type: Boolean!, customerRef: Int!, projectRef: Int, subRef: Int!, currencyRef: Int,
    currencyRatioD: Float, currencyRatioM: Float, Customer: NamedRef, Category: NamedRef
  }
  input InOutOrderInput { sortType: OrderDirection, field: InOutField }
  input InOutFilterInput {
    range: RangeInput, projectRef: Int, type: Int, subRef: Int, contain: String, ownerRef: Int,
    customerRef: Int, currencyRef: Int
  }
  input CreateInOutDto {
    amount: Float!, recPayAmount: Float, description: String, type: Boolean!, date: DateTime2!,
    subRef: Int!, customerRef: Int!, projectRef: Int, currencyRef: Int, currencyRatioD: Float,
    currencyRatioM: Float
  }
  input UpdateInOutDto {
    id: Int!, amount: Float, recPayAmount: Float, description: String, type: Boolean,
    date: DateTime2, subRef: Int, customerRef: Int, projectRef: Int, currencyRef: Int,
    currencyRatioD: Float, currencyRatioM: Float
  }
  extend type Query {
    inouts(filter: InOutFilterInput, pagination: PaginationInput, orderby: InOutOrderInput): [InOut!]
    inout(id: Int): InOut
  }
  extend type Mutation {
    inoutCreate(newInOutData: CreateInOutDto!): InOut
    inoutUpdate(updateInOutData: UpdateInOutDto!): InOut
    inoutRemove(id: Int): InOut
  }
`;

function init(store, seed) {
  store.inouts = (seed.inouts || []).map((r) => ({ ...r }));
}

function resolvers(store, control, helpers) {
  const { rows, page } = helpers;
  const named = (id) => (id ? { id, name: (store.customer(id) || { name: '' }).name } : null);
  const codingName = (id) => ((store.accounting.codings || []).find((c) => c.id === id) || { name: '' }).name;
  // The kind a document's settlement names (the TransType index of Income or Outgo).
  const kindOf = (d) => (d.type ? 13 : 14);
  // The party's account in the document's currency.
  const partyAccount = (d) => personAccountRef(store, d.customerRef, d.currencyRef);
  // One settlement per document, as the server keeps one per invoice: on the party's account
  // in the document's currency, no lines until money is paid against it.
  const settle = (d) => {
    store.accounting.settlements.push({ id: store.newId(), date: d.date, refTable: kindOf(d), refID: d.id,
      statusRef: 0, accountFromRef: store.customer(d.customerRef) ? partyAccount(d) : 0, rateM: 1, rateD: 1, subject: null,
      sumDebtor: 0, sumCreditor: 0, items: [] });
  };
  // A changed document's settlement follows its party (another customer, another currency).
  const followParty = (before, d) => {
    const s = store.accounting.settlements.find((x) => x.refID === before.id && x.refTable === kindOf(before));
    if (s) s.accountFromRef = store.customer(d.customerRef) ? partyAccount(d) : 0;
  };
  const ownLines = (d) => (l) => l.iDRef === d.id && (l.typeRef === 13 || l.typeRef === 14);
  const book = (d) => {
    const amount = d.amount || 0;
    const common = { typeRef: kindOf(d), iDRef: d.id, date: d.date, description: d.description || '',
      currencyRef: d.currencyRef || 1, currencyRatioM: d.currencyRatioM || 1, currencyRatioD: d.currencyRatioD || 1 };
    ledger.repost(store, ownLines(d), [
      { ...common, accountRef: partyAccount(d), codingRef: 1103,
        debtor: d.type ? amount : 0, creditor: d.type ? 0 : amount },
      { ...common, accountRef: d.subRef, codingRef: d.subRef, debtor: d.type ? 0 : amount, creditor: d.type ? amount : 0 },
    ].map(ledger.sameIds(store, ownLines(d))));
  };
  const out = (d) => d && { ...d, Customer: named(d.customerRef), Category: d.subRef ? { id: d.subRef, name: codingName(d.subRef) } : null };
  return {
    inouts: ({ filter, pagination, orderby }) => {
      const f = filter || {};
      const contain = (f.contain || '').toLowerCase();
      const found = store.inouts.filter((d) => rows.inRange(d.date, f.range)
        && (!f.type || d.type === (f.type === 1))
        && (!f.subRef || d.subRef === f.subRef)
        && (!f.customerRef || d.customerRef === f.customerRef)
        && (!f.projectRef || d.projectRef === f.projectRef)
        && (!f.currencyRef || d.currencyRef === f.currencyRef)
        && (!contain || String(d.description || '').toLowerCase().includes(contain)));
      const dir = orderby && orderby.sortType === 'ASC' ? 1 : -1;
      found.sort((a, b) => dir * (Date.parse(a.date) - Date.parse(b.date)) || a.id - b.id);
      return page(found, pagination, 100).map(out);
    },
    inout: ({ id }) => out(rows.find(store.inouts, id)),
    inoutCreate: ({ newInOutData }) => {
      const id = store.newId();
      const d = { recPayAmount: 0, description: '', currencyRef: 1, currencyRatioM: 1, currencyRatioD: 1,
        projectRef: null, ...newInOutData, id, docID: id };
      store.inouts.push(d);
      settle(d);
      book(d);
      return out(d);
    },
    inoutUpdate: ({ updateInOutData }) => {
      const d = rows.mustFind(store.inouts, updateInOutData.id, 'document');
      const before = { ...d };
      Object.assign(d, updateInOutData);
      followParty(before, d);
      book(d);
      return out(d);
    },
    inoutRemove: ({ id }) => {
      const d = rows.remove(store.inouts, id, 'document');
      const accounting = store.accounting;
      accounting.settlements = accounting.settlements.filter((s) => !(s.refID === d.id && s.refTable === kindOf(d)));
      ledger.unpost(store, ownLines(d));
      return out(d);
    },
  };
}

module.exports = { typeDefs, init, resolvers };
