'use strict';
// Paid cheques (chequePay...) and received cheques (Chequerec...). A list is ordered by the
// date field its filter names; 0, null and empty lists in a filter mean "any". A cheque's
// state (lastActRef) is one of the state codes; a received cheque is created in state 7 and
// gets its state, state date, bank account, cash box and person only through an update.

const { GraphQLError } = require('graphql');
const ledger = require('../ledger');

const payCodes = [3, 4, 5, 6, 15];
const recCodes = [7, 8, 9, 10, 11, 12, 13, 14, 16];

const typeDefs = /* GraphQL */ `
  enum ChequeField { ExpireyDate DateLastAct ExportDate }
  type ChequePay {
    id: Int!, serial: String!, exportDate: DateTime2!, expireyDate: DateTime2!, customerRef: Int!,
    accountRef: Int!, lastActRef: Int!, dateLastAct: DateTime2, amount: Float!, description: String,
    currentYear: Boolean!, toPerson: String, sayadNo: String, systemState: String,
    Customer: NamedRef, Bankaccount: NamedRef
  }
  type Chequerec {
    id: Int!, serial: String!, exportDate: DateTime2!, expireyDate: DateTime2!, amount: Float!,
    bankName: String, customerRef: Int!, lastActRef: Int!, dateLastAct: DateTime2,
    description: String, toPerson: String, accountNumber: String, accountOwner: String,
    bankAccountRef: Int, personRef: Int, cashboxRef: Int, sayadNo: String, systemState: String,
    currentYear: Boolean, Customer: NamedRef, Bankaccount: NamedRef, Person: NamedRef, Cashbox: NamedRef
  }
  input ChequeOrderInput { field: ChequeField, sortType: OrderDirection }
  input ChequeFilterInput {
    expireyDate: RangeInput, exportDate: RangeInput, dateLastAct: RangeInput, lastActRef: [Int!],
    customerRef: Int, systemState: Int, contain: String
  }
  input CreateChequePayDto {
    serial: String!, exportDate: DateTime2!, expireyDate: DateTime2!, amount: Float!,
    accountRef: Int!, customerRef: Int!, description: String, toPerson: String,
    currentYear: Boolean, sayadNo: String, systemState: String
  }
  input UpdateChequePayDto {
    id: Int!, serial: String, exportDate: DateTime2, expireyDate: DateTime2, amount: Float,
    accountRef: Int, customerRef: Int, description: String, toPerson: String,
    currentYear: Boolean, sayadNo: String, systemState: String, lastActRef: Int,
    dateLastAct: DateTime2
  }
  input CreateChequerecDto {
    serial: String!, exportDate: DateTime2!, expireyDate: DateTime2!, amount: Float!,
    bankName: String, customerRef: Int!, description: String, toPerson: String,
    accountNumber: String, accountOwner: String, currentYear: Boolean, sayadNo: String,
    systemState: String
  }
  input UpdateChequerecDto {
    id: Int!, serial: String, exportDate: DateTime2, expireyDate: DateTime2, amount: Float,
    bankName: String, customerRef: Int, description: String, toPerson: String,
    accountNumber: String, accountOwner: String, currentYear: Boolean, lastActRef: Int,
    dateLastAct: DateTime2, bankAccountRef: Int, personRef: Int, cashboxRef: Int,
    sayadNo: String, systemState: String
  }
  extend type Query {
    chequePays(orderby: ChequeOrderInput, pagination: PaginationInput, filter: ChequeFilterInput): [ChequePay!]
    chequePay(id: Int): ChequePay
    Chequerecs(orderby: ChequeOrderInput, pagination: PaginationInput, filter: ChequeFilterInput): [Chequerec!]
    Chequerec(id: Int): Chequerec
  }
  extend type Mutation {
    chequePayCreate(newChequePayData: CreateChequePayDto!): ChequePay
    chequePayUpdate(updateChequePayData: UpdateChequePayDto!): ChequePay
    chequePayRemove(id: Int): ChequePay
    ChequerecCreate(newChequerecData: CreateChequerecDto!): Chequerec
    ChequerecUpdate(updateChequerecData: UpdateChequerecDto!): Chequerec
    ChequerecRemove(id: Int): Chequerec
  }
`;

function init(store, seed) {
  const c = seed.cheques || {};
  store.cheques = { pays: (c.pays || []).map((r) => ({ ...r })), recs: (c.recs || []).map((r) => ({ ...r })) };
}

const dateKey = { ExpireyDate: 'expireyDate', DateLastAct: 'dateLastAct', ExportDate: 'exportDate' };

function resolvers(store, control, helpers) {
  const { rows, page } = helpers;
  const named = (id) => (id ? { id, name: (store.customer(id) || { name: '' }).name } : null);
  const bankAccount = (id) => {
    const accounts = (store.accounting && store.accounting.bankaccounts) || [];
    const b = id ? accounts.find((x) => x.id === id) : null;
    return id ? { id, name: b ? b.name : '' } : null;
  };
  const cashbox = (id) => {
    const boxes = (store.accounting && store.accounting.cashboxes) || [];
    const b = id ? boxes.find((x) => x.id === id) : null;
    return id ? { id, name: b ? b.name : '' } : null;
  };
  const payOut = (c) => c && { ...c, Customer: named(c.customerRef), Bankaccount: bankAccount(c.accountRef) };
  const recOut = (c) => c && {
    ...c, Customer: named(c.customerRef), Bankaccount: bankAccount(c.bankAccountRef),
    Person: named(c.personRef), Cashbox: cashbox(c.cashboxRef),
  };
  const checkState = (code, codes) => {
    if (code !== undefined && code !== null && !codes.includes(code))
      throw new GraphQLError(`lastActRef ${code} is not a state of this cheque`);
  };

  function list(all, orderby, pagination, filter) {
    const f = filter || {};
    const contain = (f.contain || '').toLowerCase();
    const states = f.lastActRef || [];
    const found = all.filter((c) => (!f.customerRef || c.customerRef === f.customerRef)
      && (states.length === 0 || states.includes(c.lastActRef))
      && rows.inRange(c.expireyDate, f.expireyDate) && rows.inRange(c.exportDate, f.exportDate)
      && (!f.dateLastAct || !(f.dateLastAct.from || f.dateLastAct.to)
          || (c.dateLastAct && rows.inRange(c.dateLastAct, f.dateLastAct)))
      && (!contain || [c.serial, c.description, c.sayadNo].some((t) => String(t || '').toLowerCase().includes(contain))));
    const key = dateKey[(orderby && orderby.field) || 'ExpireyDate'];
    const dir = orderby && orderby.sortType === 'DESC' ? -1 : 1;
    found.sort((a, b) => dir * ((Date.parse(a[key]) || 0) - (Date.parse(b[key]) || 0)) || a.id - b.id);
    return page(found, pagination, 100);
  }

  const db = () => store.cheques;
  // A cheque's two journal lines, as the server books it: the person's (paid: debtor, received:
  // creditor) and the other side's, where the cheque's money stands in its state; booked again
  // on every update under the ids it had, gone with the cheque. A cheque returned, cancelled or
  // given back books nothing.
  const IN_HAND = 1102000;
  const ledgerOf = (rows, id) => {
    const holder = id ? ((store.accounting && store.accounting[rows]) || []).find((x) => x.id === id) : null;
    return holder ? holder.accountRef : null;
  };
  const personLedger = (id) => {
    const person = store.customer(id);
    return person ? person.accountRef : 110300000 + (id || 0);
  };
  // A received cheque's money is in hand until it is cashed into the cash box (8) or collected
  // into the bank account (14) that its state names, or passed on to a person (11, 12). A
  // reference left from an earlier state stays on the cheque and counts for nothing.
  const recHolder = (c) => {
    switch (c.lastActRef) {
      case 9: case 10: case 16: return null;
      case 8: return ledgerOf('cashboxes', c.cashboxRef) || IN_HAND;
      case 14: return ledgerOf('bankaccounts', c.bankAccountRef) || IN_HAND;
      case 11: case 12: return c.personRef ? personLedger(c.personRef) : IN_HAND;
      default: return IN_HAND;
    }
  };
  const payHolder = (c) => ([5, 6, 15].includes(c.lastActRef) ? null
    : ledgerOf('bankaccounts', c.accountRef) || 110200000 + (c.accountRef || 0));
  const ownLines = (typeRef, id) => (l) => l.typeRef === typeRef && l.iDRef === id;
  const dropLines = (typeRef, id) => {
    if (store.accounting) ledger.unpost(store, ownLines(typeRef, id));
  };
  const bookLines = (typeRef, c, otherAccount) => {
    if (!store.accounting) return;
    const amount = c.amount || 0;
    const paid = typeRef === 36;
    const common = { typeRef, iDRef: c.id, docRef: 0, ownerRef: 0, date: c.exportDate || new Date().toISOString(),
      currencyRef: 1, currencyRatioM: 1, currencyRatioD: 1, description: c.description || '' };
    const booked = otherAccount === null ? [] : [
      { ...common, accountRef: personLedger(c.customerRef), codingRef: 1103,
        debtor: paid ? amount : 0, creditor: paid ? 0 : amount },
      { ...common, accountRef: otherAccount, codingRef: Number(String(otherAccount).slice(0, 4)),
        debtor: paid ? 0 : amount, creditor: paid ? amount : 0 }];
    ledger.rebook(store, ownLines(typeRef, c.id), booked);
  };
  const bookPay = (c) => { bookLines(36, c, payHolder(c)); return c; };
  const bookRec = (c) => { bookLines(27, c, recHolder(c)); return c; };
  return {
    chequePays: ({ orderby, pagination, filter }) => list(db().pays, orderby, pagination, filter).map(payOut),
    chequePay: ({ id }) => payOut(rows.find(db().pays, id)),
    chequePayCreate: ({ newChequePayData }) => {
      const c = { description: '', toPerson: '', currentYear: true, sayadNo: '', systemState: '',
        ...rows.fields(newChequePayData), id: store.newId(), lastActRef: 3, dateLastAct: new Date().toISOString() };
      db().pays.push(c);
      return payOut(bookPay(c));
    },
    chequePayUpdate: ({ updateChequePayData }) => {
      checkState(updateChequePayData.lastActRef, payCodes);
      return payOut(bookPay(Object.assign(rows.mustFind(db().pays, updateChequePayData.id, 'cheque'), updateChequePayData)));
    },
    chequePayRemove: ({ id }) => {
      const c = rows.remove(db().pays, id, 'cheque');
      dropLines(36, id);
      return payOut(c);
    },
    Chequerecs: ({ orderby, pagination, filter }) => list(db().recs, orderby, pagination, filter).map(recOut),
    Chequerec: ({ id }) => recOut(rows.find(db().recs, id)),
    ChequerecCreate: ({ newChequerecData }) => {
      const c = { bankName: '', description: '', toPerson: '', accountNumber: '', accountOwner: '',
        sayadNo: '', systemState: '', currentYear: true, ...rows.fields(newChequerecData), id: store.newId(),
        lastActRef: 7, dateLastAct: null, bankAccountRef: null, personRef: null, cashboxRef: null };
      db().recs.push(c);
      return recOut(bookRec(c));
    },
    ChequerecUpdate: ({ updateChequerecData }) => {
      checkState(updateChequerecData.lastActRef, recCodes);
      return recOut(bookRec(Object.assign(rows.mustFind(db().recs, updateChequerecData.id, 'cheque'), updateChequerecData)));
    },
    ChequerecRemove: ({ id }) => {
      const c = rows.remove(db().recs, id, 'cheque');
      dropLines(27, id);
      return recOut(c);
    },
  };
}

// POST /__control {cheques: {grow: {count, prefix}}}: that many received cheques of the first
// customer at once, serials prefix0, prefix1 …, for lists that page through thousands; they book
// no journal lines.
function command(cmd, store) {
  const g = cmd.cheques && cmd.cheques.grow;
  if (!g) return null;
  const prefix = String(g.prefix || 'G-');
  for (let i = 0; i < (g.count || 0); i += 1) {
    store.cheques.recs.push({ id: store.newId(), serial: `${prefix}${i}`, exportDate: '2026-01-10T00:00:00.000',
      expireyDate: '2026-04-01T00:00:00.000', amount: 1000 + i, bankName: '', customerRef: 1, lastActRef: 7,
      dateLastAct: null, description: '', toPerson: '', accountNumber: '', accountOwner: '', bankAccountRef: null,
      personRef: null, cashboxRef: null, sayadNo: '', systemState: '', currentYear: true });
  }
  return {};
}

module.exports = { typeDefs, init, resolvers, command };
