'use strict';
// Accounting: accounts, codings, journal lines (transactions and their log), journal
// documents, banks, bank accounts, cash boxes, cash documents and settlements.
//
// List filters follow one rule, which the client's offline lists follow too: 0, null and
// empty lists mean "any"; accounts come newest id first unless asked otherwise, journal lines
// by date in the asked direction with ties in id order.

const { GraphQLError } = require('graphql');
const ledger = require('../ledger');
const { personAccountRef } = require('../person_account');

const lineFields = `
    id: Int!, date: DateTime2!, codingRef: Int!, accountRef: Int!, typeRef: Int!, iDRef: Int,
    docRef: Int, ownerRef: Int, description: String, creditor: Float, debtor: Float,
    creditorRemain: Float, debtorRemain: Float, creditorReserved: Float, debtorReserved: Float,
    currencyRef: Int, currencyRatioD: Float, currencyRatioM: Float`;
const lineInput = `
    id: Int, date: DateTime2, iDRef: Int, ownerRef: Int, docRef: Int, typeRef: Int,
    accountRef: Int, codingRef: Int, currencyRef: Int, currencyRatioM: Float,
    currencyRatioD: Float, description: String, debtor: Float, creditor: Float`;
const docInput = `
    refID: Int, statusRef: Int, accountFromRef: Int, accountToRef: Int, creatorRef: Int,
    confirmerRef: Int, rateM: Float, rateD: Float, refTable: Int, subject: String,
    date: DateTime2, info: JSONObject`;
const settleInput = `
    refID: Int, statusRef: Int, accountFromRef: Int, accountToRef: Int, creatorRef: Int,
    confirmerRef: Int, rateM: Float, rateD: Float, refTable: Int, subject: String,
    date: DateTime2`;
const settleItemInput = `
    row: Int, settlementHeaderRef: Int, statusRef: Int, debtor: Float, creditor: Float,
    transactionRef: Int`;

const typeDefs = /* GraphQL */ `
  enum AccountField { id name date }
  enum CodingField { id name }
  enum TransactionField { id date }
  enum DocField { id date }

  type Account {
    id: Int!, name: String!, codingRef: Int!, currencyRef: Int, debtor: Float, creditor: Float,
    first: Float, remain: Float, refID: Int, refTable: Int, Transactions: [Transaction!]
  }
  type Coding { id: Int!, name: String!, type: Int!, account: Int! }
  type Transaction { ${lineFields}, Account: Account }
  type TransactionLog { key: String!, dateAct: DateTime2, userAct: Int, action: String, ${lineFields}, Account: Account }
  type Doc {
    id: Int!, date: DateTime2!, refTable: Int!, refID: Int!, statusRef: Int, accountFromRef: Int,
    accountToRef: Int, creatorRef: Int, confirmerRef: Int, rateM: Float, rateD: Float,
    subject: String, info: JSONObject, AccountFrom: Account, AccountTo: Account,
    Creator: NamedRef, Confirmer: NamedRef, Transactions: [Transaction!], creditor: Float,
    debtor: Float
  }
  type Bank { id: Int!, name: String!, description: String }
  type Bankaccount {
    id: Int!, bankRef: Int!, Bank: Bank!, type: String, name: String!, description: String,
    cardNumber: String, date: DateTime2!, account: Account, FirstTransaction: Transaction!
  }
  type Cashbox {
    id: Int!, name: String!, type: Int, date: DateTime2!, currencyRef: Int!, description: String,
    account: Account, FirstTransaction: Transaction
  }
  type CashCustomer { id: Int!, name: String }
  type Cash {
    id: Int!, date: DateTime2!, amount: Float, description: String, type: Boolean,
    cashboxRef: Int, currencyRef: Int, currencyRatioD: Float, currencyRatioM: Float,
    customerRef: Int, visitorRef: Int, recived: Boolean, Customer: CashCustomer
  }
  type SettlementItem {
    id: Int!, row: Int!, settlementHeaderRef: Int!, statusRef: Int!, debtor: Float,
    creditor: Float, transactionRef: Int!, Transaction: Transaction
  }
  type Settlement {
    id: Int!, date: DateTime2!, refTable: Int!, refID: Int!, statusRef: Int, accountFromRef: Int,
    accountToRef: Int, creatorRef: Int, confirmerRef: Int, sumCreditor: Float, sumDebtor: Float,
    rateM: Float, rateD: Float, subject: String, AccountFrom: Account, AccountTo: Account,
    Creator: NamedRef, Confirmer: NamedRef, Settlements: [SettlementItem!]
  }

  input AccountOrderInput { field: AccountField, sortType: OrderDirection }
  input AccountFilterInput {
    contain: String, refTable: [Int!], refID: Int, codingRef: Int, groupRef: Int,
    firstSupplyCustomer: Int, currencyRef: Int
  }
  input CodingOrderInput { field: CodingField!, sortType: OrderDirection }
  input CodingFilterInput { categoryId: Int }
  input CreateCodingDto { type: Int!, account: Int!, name: String! }
  input UpdateCodingDto { id: Int!, type: Int, account: Int, name: String }
  input TransactionOrderInput { field: TransactionField!, sortType: OrderDirection }
  input TransactionFilterInput {
    accountRef: Int, codingRef: Int, codingRefNots: [Int!], codingRefNot: Int, ownerRef: Int,
    idRef: Int, type: Int, currencyRef: Int, fromId: Int, contain: String, typeRef: [Int!],
    action: String, range: RangeInput
  }
  input CreateTransactionInput { ${lineInput} }
  input UpdateTransactionInput { ${lineInput} }
  input DocOrderInput { field: DocField!, sortType: OrderDirection }
  input DocFilterInput {
    creatorRef: Int, confirmerRef: Int, fromId: Int, contain: String, typeRef: [Int!],
    statusRef: [Int!], range: RangeInput
  }
  input CreateDocInput { ${docInput}, idempotencyKey: String, Transactions: [CreateTransactionInput!]! }
  input UpdateDocInput { id: Int!, ${docInput}, addTransactionOnly: Boolean, Transactions: [UpdateTransactionInput!]! }
  input BankOrderInput { sortType: OrderDirection }
  input NameFilterInput { contain: String }
  input CreateBankDto { name: String!, description: String }
  input UpdateBankDto { id: Int!, name: String, description: String }
  input CreateBankaccountDto {
    bankRef: Int!, type: String, name: String!, date: DateTime2, description: String,
    cardNumber: String, FirstTransaction: CreateTransactionInput!
  }
  input UpdateBankaccountDto {
    id: Int!, bankRef: Int, type: String, name: String, date: DateTime2, description: String,
    cardNumber: String, FirstTransaction: UpdateTransactionInput!
  }
  input CreateCashboxDto {
    name: String!, currencyRef: Int!, type: Int, date: DateTime2, description: String,
    FirstTransaction: CreateTransactionInput!
  }
  input UpdateCashboxDto {
    id: Int!, name: String, currencyRef: Int, type: Int, date: DateTime2, description: String,
    FirstTransaction: UpdateTransactionInput!
  }
  input CreateCashDto {
    amount: Float, description: String, type: Boolean, date: DateTime2, customerRef: Int,
    visitorRef: Int, cashboxRef: Int, currencyRef: Int, currencyRatioM: Float, currencyRatioD: Float
  }
  input UpdateCashDto {
    id: Int!, amount: Float, description: String, type: Boolean, date: DateTime2,
    customerRef: Int, visitorRef: Int, cashboxRef: Int, currencyRef: Int, currencyRatioM: Float,
    currencyRatioD: Float
  }
  input CreateSettlementDto { ${settleItemInput} }
  input UpdateSettlementDto { id: Int, ${settleItemInput} }
  input CreateSettlementInput { ${settleInput}, SettlementItems: [CreateSettlementDto!]! }
  input UpdateSettlementInput { id: Int!, ${settleInput}, SettlementItems: [UpdateSettlementDto!]! }

  extend type Query {
    Accounts(orderby: AccountOrderInput, pagination: PaginationInput, filter: AccountFilterInput): [Account!]
    Account(id: Int!): Account
    Codings(pagination: PaginationInput, orderby: CodingOrderInput, filter: CodingFilterInput): [Coding!]
    Coding(id: Int!): Coding
    transactions(pagination: PaginationInput, orderby: TransactionOrderInput, filter: TransactionFilterInput): [Transaction!]
    transactionLogs(pagination: PaginationInput, orderby: TransactionOrderInput, filter: TransactionFilterInput): [TransactionLog!]
    Docs(pagination: PaginationInput, orderby: DocOrderInput, filter: DocFilterInput): [Doc!]
    Doc(id: Int!): Doc
    Banks(pagination: PaginationInput, orderby: BankOrderInput, filter: NameFilterInput): [Bank!]
    Bank(id: Int!): Bank
    Bankaccounts(pagination: PaginationInput, orderby: BankOrderInput, filter: NameFilterInput): [Bankaccount!]
    Bankaccount(id: Int!): Bankaccount
    Cashboxs(pagination: PaginationInput, orderby: BankOrderInput, filter: NameFilterInput): [Cashbox!]
    Cashbox(id: Int!): Cashbox
    Cash(id: Int!): Cash
    Settlement(id: Int!): Settlement
    SettlementByRef(refTable: Int!, refID: Int!): Settlement
  }

  extend type Mutation {
    CodingCreate(newCodingData: CreateCodingDto!): Coding
    CodingUpdate(updateCodingData: UpdateCodingDto!): Coding
    CodingRemove(id: Int!): Coding
    DocCreate(newdocData: CreateDocInput!): Doc
    DocUpdate(updatedocData: UpdateDocInput!): Doc
    DocRemove(id: Int!): Doc
    BankCreate(newBankData: CreateBankDto!): Bank
    BankUpdate(updateBankData: UpdateBankDto!): Bank
    BankRemove(id: Int!): Bank
    BankaccountCreate(newBankaccountData: CreateBankaccountDto!): Bankaccount
    BankaccountUpdate(updateBankaccountData: UpdateBankaccountDto!): Bankaccount
    BankaccountRemove(id: Int!): Bankaccount
    CashboxCreate(newCashboxData: CreateCashboxDto!): Cashbox
    CashboxUpdate(updateCashboxData: UpdateCashboxDto!): Cashbox
    CashboxRemove(id: Int!): Cashbox
    CashCreate(newCashData: CreateCashDto!): Cash
    CashUpdate(updateCashData: UpdateCashDto!): Cash
    CashRemove(id: Int!): Cash
    SettlementCreate(newSettlementData: CreateSettlementInput!): Settlement
    SettlementUpdate(updateSettlementData: UpdateSettlementInput!): Settlement
    SettlementRemove(id: Int!): Settlement
  }
`;

const keys = ['accounts', 'codings', 'lines', 'docs', 'banks', 'bankaccounts', 'cashboxes',
  'cashes', 'settlements'];

function init(store, seed) {
  const a = seed.accounting || {};
  store.accounting = {};
  for (const k of keys) store.accounting[k] = (a[k] || []).map((r) => ({ ...r }));
}

const set = (v) => v !== null && v !== undefined;
const nonZero = (v) => set(v) && v !== 0;
const time = (text) => Date.parse(text);

function resolvers(store, control, helpers) {
  const db = () => store.accounting;
  // A person's account that has no row of its own: read from its id as the client does (the
  // five digits after 1103 are the customer, a tenth digit the currency).
  const personAccount = (id) => {
    const text = String(id);
    if (!/^1103\d{5,6}$/.test(text)) return null;
    const c = store.customer(parseInt(text.slice(4, 9), 10));
    if (!c) return null;
    return { id, name: c.name, codingRef: 1103, currencyRef: text.length === 10 ? Number(text[9]) : 1,
      first: 0, ...ledger.balanceOf(store, id), refID: c.id, refTable: 38 };
  };
  const account = (id) => db().accounts.find((x) => x.id === id) || personAccount(id);
  const withAccount = (line) => line && { ...line, Account: account(line.accountRef) };
  const find = (rows, id) => rows.find((x) => x.id === id) || null;
  const mustFind = (rows, id, what) => {
    const row = find(rows, id);
    if (!row) throw new GraphQLError(`${what} ${id} not found`);
    return row;
  };
  const remove = (rows, id, what) => {
    const i = rows.findIndex((x) => x.id === id);
    if (i < 0) throw new GraphQLError(`${what} ${id} not found`);
    return rows.splice(i, 1)[0];
  };
  // A line as sent, booked under a new id; the running balances are the server's own.
  const lineInput = (input, extra = {}) => {
    const { creditorRemain, debtorRemain, ...fields } = input;
    return { ...fields, ...extra, id: undefined };
  };
  const newLine = (input, extra = {}) => ledger.post(store, [lineInput(input, extra)])[0];
  // A money holder's ledger account, made with it: its coding's digits, then the holder's id in
  // five, so that the digits after the first four name the holder (what a cheque stores).
  const newLedger = (name, refTable, refID, currencyRef) => {
    const codingRef = refTable === 31 ? 1101 : 1102;
    const ledger = {
      id: codingRef * 100000 + refID, name, codingRef, currencyRef,
      debtor: 0, creditor: 0, first: 0, remain: 0, refID, refTable,
    };
    db().accounts.push(ledger);
    return ledger;
  };

  // A money holder's opening line, changed as sent and booked again.
  const rewriteLine = (id, input) => {
    const line = mustFind(db().lines, id, 'line');
    ledger.repost(store, (l) => l.id === id, [{ ...line, ...lineInput(input), id }]);
  };

  // The ledger is named as its holder and goes with it.
  const renameLedger = (id, name) => {
    const ledger = db().accounts.find((a) => a.id === id);
    if (ledger && name !== undefined) ledger.name = name;
  };
  const dropLedger = (id) => {
    const i = db().accounts.findIndex((a) => a.id === id);
    if (i >= 0) db().accounts.splice(i, 1);
  };

  function lineRows(filter, orderby) {
    const f = filter || {};
    const range = f.range || {};
    const contain = (f.contain || '').toLowerCase();
    // An account's lines under either spelling of a person's account.
    const wanted = ledger.accountKey(store, f.accountRef);
    const rows = db().lines.filter((l) =>
      (!nonZero(f.accountRef) || ledger.accountKey(store, l.accountRef) === wanted)
      && (!nonZero(f.currencyRef) || l.currencyRef === f.currencyRef)
      && (!nonZero(f.idRef) || l.iDRef === f.idRef)
      && (!nonZero(f.ownerRef) || l.ownerRef === f.ownerRef)
      && (!f.typeRef || f.typeRef.length === 0 || f.typeRef.includes(l.typeRef))
      && (!set(f.codingRef) || l.codingRef === f.codingRef)
      && (!set(f.codingRefNot) || l.codingRef !== f.codingRefNot)
      && (!f.codingRefNots || !f.codingRefNots.includes(l.codingRef))
      && (!set(f.fromId) || l.id > f.fromId)
      && (!range.from || time(l.date) >= time(range.from))
      && (!range.to || time(l.date) <= time(range.to))
      && (!contain || String(l.description || '').toLowerCase().includes(contain)));
    const dir = orderby && orderby.sortType === 'DESC' ? -1 : 1;
    const field = (orderby && orderby.field) || 'id';
    rows.sort((a, b) => (field === 'date' ? dir * (time(a.date) - time(b.date)) : dir * (a.id - b.id))
      || a.id - b.id);
    return rows;
  }

  function accountRows(filter, orderby) {
    const f = filter || {};
    const contain = (f.contain || '').toLowerCase();
    const kinds = f.refTable || [];
    const currency = f.currencyRef || 0;
    const rows = db().accounts.filter((a) =>
      (kinds.length === 0 ? a.refTable > 0 : kinds.includes(a.refTable))
      && (currency === 0 ? a.currencyRef >= 0 : a.currencyRef === currency)
      && (!nonZero(f.refID) || a.refID === f.refID)
      && (!nonZero(f.codingRef) || a.codingRef === f.codingRef)
      && (!contain || String(a.name).toLowerCase().includes(contain)));
    const dir = orderby && orderby.sortType === 'DESC' ? -1 : 1;
    rows.sort((a, b) => dir * (a.id - b.id));
    return rows;
  }

  const byName = (rows, filter) => {
    const contain = ((filter && filter.contain) || '').toLowerCase();
    return rows.filter((r) => !contain || String(r.name).toLowerCase().includes(contain));
  };
  const bankAccountOut = (b) => b && {
    ...b, Bank: find(db().banks, b.bankRef) || { id: b.bankRef, name: '' },
    account: account(b.accountRef), FirstTransaction: withAccount(find(db().lines, b.firstLineRef)),
  };
  const cashboxOut = (c) => c && {
    ...c, account: account(c.accountRef), FirstTransaction: withAccount(find(db().lines, c.firstLineRef)),
  };
  const docOut = (d) => d && {
    ...d, AccountFrom: account(d.accountFromRef), AccountTo: account(d.accountToRef),
    Creator: d.creatorRef ? { id: d.creatorRef, name: '' } : null,
    Confirmer: d.confirmerRef ? { id: d.confirmerRef, name: '' } : null,
    Transactions: db().lines.filter((l) => l.docRef === d.id).map(withAccount),
  };
  // The creator of a distribution is its distributor's account, named as the account is.
  const creatorOf = (ref) => (ref ? { id: ref, name: (account(ref) || {}).name || '' } : null);
  const settleOut = (s) => s && {
    ...s, AccountFrom: account(s.accountFromRef), AccountTo: account(s.accountToRef),
    Creator: creatorOf(s.creatorRef),
    Confirmer: s.confirmerRef ? { id: s.confirmerRef, name: '' } : null,
    Settlements: s.items.map((i) => ({ ...i, Transaction: withAccount(find(db().lines, i.transactionRef)) })),
  };
  // Receipts and payments arrive with the amount of both lines on the field the document form
  // keeps it in (a receipt's both on creditor, a payment's both on debtor); booked, the side the
  // money leaves is credited and the side it reaches debited. A deduction (its person on the to
  // side) and an addition (its person on the from side) set a counter account against the
  // person: a deduction credits its person, lowering the debt, and charges the counter; an
  // addition charges its person and credits the counter. Other kinds are booked as sent.
  const FLOWING = new Set([48, 49, 50, 51, 56, 57]);
  const DEDUCTION = 46;
  const ADDITION = 47;
  const onTheirSides = (doc, lines) => {
    const against = doc.refTable === DEDUCTION || doc.refTable === ADDITION;
    if (!FLOWING.has(doc.refTable) && !against) return lines;
    const fromAt = lines.findIndex((l) => l.accountRef === doc.accountFromRef);
    const toAt = lines.findIndex((l, i) => l.accountRef === doc.accountToRef && i !== fromAt);
    return lines.map((l, i) => {
      const side = i === fromAt ? 'from' : i === toAt ? 'to' : null;
      if (!side) return l;
      const amount = Math.max(l.creditor || 0, l.debtor || 0);
      const credited = side === (against ? 'to' : 'from');
      return { ...l, creditor: credited ? amount : 0, debtor: credited ? 0 : amount };
    });
  };
  const writeDoc = (doc, input) => {
    const { Transactions, addTransactionOnly, idempotencyKey, ...header } = input;
    Object.assign(doc, header);
    // The key it was first sent with stays on it, as on an invoice.
    if (idempotencyKey && !doc.idempotencyKey) doc.idempotencyKey = idempotencyKey;
    // A line sent with the id of one of the document's lines stays that line, changed.
    const own = new Set(db().lines.filter((l) => l.docRef === doc.id).map((l) => l.id));
    // A line sent without its kind is booked with the document's.
    const booked = Transactions.map((t) => ({
      ...lineInput({ ...t, typeRef: t.typeRef || doc.refTable || 0 }, { docRef: doc.id }),
      id: !addTransactionOnly && own.has(t.id) ? t.id : undefined,
    }));
    if (addTransactionOnly) ledger.post(store, onTheirSides(doc, booked));
    else ledger.repost(store, (l) => l.docRef === doc.id, onTheirSides(doc, booked));
    return docOut(doc);
  };
  // A cash record's two journal lines, on the person and on the cash box, as the server books
  // it (kinds CashRec 35 and CashPay 41, the record's id as iDRef); written again on an update.
  const writeCashLines = (cash) => {
    const typeRef = cash.type ? 35 : 41;
    const box = db().cashboxes.find((c) => c.id === cash.cashboxRef);
    const amount = cash.amount || 0;
    const common = { typeRef, iDRef: cash.id, date: cash.date, currencyRef: cash.currencyRef || 1,
      currencyRatioM: cash.currencyRatioM || 1, currencyRatioD: cash.currencyRatioD || 1,
      description: cash.description || '' };
    const booked = [{ ...common, accountRef: personAccountRef(store, cash.customerRef, cash.currencyRef),
      codingRef: 1103, creditor: cash.type ? amount : 0, debtor: cash.type ? 0 : amount }];
    if (box) booked.push({ ...common, accountRef: box.accountRef, codingRef: 1101,
      debtor: cash.type ? amount : 0, creditor: cash.type ? 0 : amount });
    ledger.rebook(store, (l) => l.iDRef === cash.id && (l.typeRef === 35 || l.typeRef === 41), booked);
  };
  const writeSettle = (s, input) => {
    const { SettlementItems, ...header } = input;
    Object.assign(s, header);
    s.items = SettlementItems.map((i) => ({ ...i, id: i.id || store.newId(), settlementHeaderRef: s.id }));
    s.sumDebtor = s.items.reduce((sum, i) => sum + (i.debtor || 0), 0);
    s.sumCreditor = s.items.reduce((sum, i) => sum + (i.creditor || 0), 0);
    return settleOut(s);
  };

  // Distributions are settlements of kind Distribution (53); "Docs" of that kind lists them as
  // documents. Writing or removing one needs the right on Distribution: ADMIN and MANAGER by
  // their role, another role where its access row grants the act (the service token of the
  // fixtures stands for the shop's own administrator).
  const DISTRIBUTION = 53;
  const ACT = { Create: 32, Update: 64, Delete: 128 };
  // The same rule for any kind: its access row, or the role's own right where the shop's
  // defaults give one (the cashier's on income and expense).
  const KIND_DEFAULTS = { 13: ['CASHER'], 14: ['CASHER'] };
  const requireRight = (ctx, kind, act) => {
    const username = store.sessions && store.sessions.get(ctx && ctx.token);
    if (!username) return;
    const user = (store.users || []).find((u) => u.username === username);
    if (user && ['ADMIN', 'MANAGER'].includes(user.role)) return;
    const roles = ['NON', 'GUEST', 'CUSTOMER', 'VISITOR', 'STOREKEEPER', 'CASHER', 'MANAGER', 'ADMIN',
      'DISTRIBUTOR', 'SELLER'];
    const group = user ? roles.indexOf(user.role) : -1;
    const row = (store.accesses || []).find((a) => a.groupRef === group && a.typeRef === kind);
    const granted = row ? (row.value & act) === act : Boolean(user && (KIND_DEFAULTS[kind] || []).includes(user.role));
    if (!granted) {
      throw new GraphQLError('Forbidden', { extensions: { code: 'FORBIDDEN' } });
    }
  };
  const requireDistributionRight = (ctx, act) => requireRight(ctx, DISTRIBUTION, act);
  const distributionDocs = () => db().settlements.filter((s) => s.refTable === DISTRIBUTION).map((s) => ({
    id: s.id, date: s.date, refTable: s.refTable, refID: s.refID || 0, statusRef: s.statusRef || 0,
    accountFromRef: s.accountFromRef || 0, accountToRef: s.accountToRef || 0, creatorRef: s.creatorRef || 0,
    confirmerRef: s.confirmerRef || 0, rateM: s.rateM || 1, rateD: s.rateD || 1, subject: s.subject || '',
    creditor: s.sumCreditor || 0, debtor: s.sumDebtor || 0, distribution: true,
  }));

  return {
    Accounts: ({ orderby, pagination, filter }) => helpers.page(accountRows(filter, orderby), pagination, 200),
    Account: ({ id }) => account(id),
    Codings: ({ pagination, orderby, filter }) => {
      const type = filter && filter.categoryId;
      const rows = db().codings.filter((c) => !nonZero(type) || c.type === type);
      const dir = orderby && orderby.sortType === 'DESC' ? -1 : 1;
      rows.sort((a, b) => dir * (a.id - b.id));
      return helpers.page(rows, pagination, 1000);
    },
    Coding: ({ id }) => find(db().codings, id),
    CodingCreate: ({ newCodingData }) => {
      const coding = { ...newCodingData, id: store.newId() };
      db().codings.push(coding);
      return coding;
    },
    CodingUpdate: ({ updateCodingData }) =>
      Object.assign(mustFind(db().codings, updateCodingData.id, 'coding'), updateCodingData),
    CodingRemove: ({ id }) => remove(db().codings, id, 'coding'),
    transactions: ({ pagination, orderby, filter }) =>
      helpers.page(lineRows(filter, orderby), pagination, 20).map(withAccount),
    // Every line as inserted once; the log keeps no other history here.
    transactionLogs: ({ pagination, orderby, filter }) => {
      const action = filter && filter.action;
      if (action && action !== 'I') return [];
      return helpers.page(lineRows(filter, orderby), pagination, 20)
        .map((l) => ({ ...withAccount(l), key: `I-${l.id}`, dateAct: l.date, userAct: 0, action: 'I' }));
    },
    Docs: ({ pagination, orderby, filter }) => {
      const f = filter || {};
      const range = f.range || {};
      const contain = (f.contain || '').toLowerCase();
      const kinds = f.typeRef || [];
      const rows = db().docs.concat(kinds.includes(DISTRIBUTION) ? distributionDocs() : []).filter((d) => (!f.typeRef || f.typeRef.length === 0 || f.typeRef.includes(d.refTable))
        && (!nonZero(f.creatorRef) || d.creatorRef === f.creatorRef)
        && (!nonZero(f.confirmerRef) || d.confirmerRef === f.confirmerRef)
        && (!f.statusRef || f.statusRef.length === 0 || f.statusRef.includes(d.statusRef))
        && (!set(f.fromId) || d.id > f.fromId)
        && (!range.from || time(d.date) >= time(range.from))
        && (!range.to || time(d.date) <= time(range.to))
        && (!contain || String(d.subject || '').toLowerCase().includes(contain)));
      const dir = orderby && orderby.sortType === 'DESC' ? -1 : 1;
      rows.sort((a, b) => dir * (time(a.date) - time(b.date)) || a.id - b.id);
      return helpers.page(rows, pagination, 200)
        .map((d) => (d.distribution ? { ...d, Creator: creatorOf(d.creatorRef), Transactions: [] } : docOut(d)));
    },
    Doc: ({ id }) => docOut(find(db().docs, id)),
    DocCreate: ({ newdocData }) => {
      const doc = { id: store.newId(), statusRef: 0 };
      db().docs.push(doc);
      return writeDoc(doc, newdocData);
    },
    DocUpdate: ({ updatedocData }) => writeDoc(mustFind(db().docs, updatedocData.id, 'document'), updatedocData),
    DocRemove: ({ id }, ctx) => {
      const distribution = db().settlements.find((s) => s.id === id && s.refTable === DISTRIBUTION);
      if (distribution) {
        requireDistributionRight(ctx, ACT.Delete);
        const out = distributionDocs().find((d) => d.id === id);
        remove(db().settlements, id, 'settlement');
        return { ...out, Creator: creatorOf(out.creatorRef), Transactions: [] };
      }
      const doc = docOut(mustFind(db().docs, id, 'document'));
      // A journal document goes only with the delete right on the kinds of its lines.
      for (const kind of new Set(db().lines.filter((l) => l.docRef === id).map((l) => l.typeRef))) {
        requireRight(ctx, kind, ACT.Delete);
      }
      remove(db().docs, id, 'document');
      ledger.unpost(store, (l) => l.docRef === id);
      return doc;
    },
    Banks: ({ pagination, filter }) => helpers.page(byName(db().banks, filter), pagination, 1000),
    Bank: ({ id }) => find(db().banks, id),
    BankCreate: ({ newBankData }) => {
      const bank = { description: '', ...newBankData, id: store.newId() };
      db().banks.push(bank);
      return bank;
    },
    BankUpdate: ({ updateBankData }) => Object.assign(mustFind(db().banks, updateBankData.id, 'bank'), updateBankData),
    BankRemove: ({ id }) => remove(db().banks, id, 'bank'),
    Bankaccounts: ({ pagination, filter }) =>
      helpers.page(byName(db().bankaccounts, filter), pagination, 1000).map(bankAccountOut),
    Bankaccount: ({ id }) => bankAccountOut(find(db().bankaccounts, id)),
    BankaccountCreate: ({ newBankaccountData }) => {
      const { FirstTransaction, ...fields } = newBankaccountData;
      const b = { type: '', description: '', cardNumber: '', date: new Date().toISOString(), ...fields, id: store.newId() };
      const ledger = newLedger(b.name, 30, b.id, FirstTransaction.currencyRef || 1);
      b.accountRef = ledger.id;
      b.firstLineRef = newLine({ ...FirstTransaction, id: undefined },
        { accountRef: ledger.id, typeRef: 43, iDRef: b.id }).id;
      db().bankaccounts.push(b);
      return bankAccountOut(b);
    },
    BankaccountUpdate: ({ updateBankaccountData }) => {
      const { FirstTransaction, ...fields } = updateBankaccountData;
      const b = Object.assign(mustFind(db().bankaccounts, fields.id, 'bank account'), fields);
      renameLedger(b.accountRef, b.name);
      rewriteLine(b.firstLineRef, FirstTransaction);
      return bankAccountOut(b);
    },
    BankaccountRemove: ({ id }) => {
      const out = bankAccountOut(remove(db().bankaccounts, id, 'bank account'));
      dropLedger(out.accountRef);
      return out;
    },
    Cashboxs: ({ pagination, filter }) =>
      helpers.page(byName(db().cashboxes, filter), pagination, 1000).map(cashboxOut),
    Cashbox: ({ id }) => cashboxOut(find(db().cashboxes, id)),
    CashboxCreate: ({ newCashboxData }) => {
      const { FirstTransaction, ...fields } = newCashboxData;
      const c = { type: 0, description: '', date: new Date().toISOString(), ...fields, id: store.newId() };
      const ledger = newLedger(c.name, 31, c.id, c.currencyRef);
      c.accountRef = ledger.id;
      c.firstLineRef = newLine({ ...FirstTransaction, id: undefined },
        { accountRef: ledger.id, typeRef: 42, iDRef: c.id, currencyRef: c.currencyRef }).id;
      db().cashboxes.push(c);
      return cashboxOut(c);
    },
    CashboxUpdate: ({ updateCashboxData }) => {
      const { FirstTransaction, ...fields } = updateCashboxData;
      const c = Object.assign(mustFind(db().cashboxes, fields.id, 'cash box'), fields);
      renameLedger(c.accountRef, c.name);
      rewriteLine(c.firstLineRef, FirstTransaction);
      return cashboxOut(c);
    },
    CashboxRemove: ({ id }) => {
      const out = cashboxOut(remove(db().cashboxes, id, 'cash box'));
      dropLedger(out.accountRef);
      return out;
    },
    Cash: ({ id }) => find(db().cashes, id),
    CashCreate: ({ newCashData }) => {
      const cash = { recived: false, ...newCashData, id: store.newId() };
      cash.Customer = cash.customerRef ? { id: cash.customerRef, name: '' } : null;
      db().cashes.push(cash);
      writeCashLines(cash);
      return cash;
    },
    CashUpdate: ({ updateCashData }) => {
      const cash = Object.assign(mustFind(db().cashes, updateCashData.id, 'cash document'), updateCashData);
      writeCashLines(cash);
      return cash;
    },
    // The record's journal lines go with it, as a document's do.
    CashRemove: ({ id }) => {
      const cash = remove(db().cashes, id, 'cash document');
      ledger.unpost(store, (l) => l.iDRef === id && (l.typeRef === 35 || l.typeRef === 41));
      return cash;
    },
    Settlement: ({ id }) => settleOut(find(db().settlements, id)),
    SettlementByRef: ({ refTable, refID }) =>
      settleOut(db().settlements.find((s) => s.refTable === refTable && s.refID === refID) || null),
    SettlementCreate: ({ newSettlementData }, ctx) => {
      if (newSettlementData.refTable === DISTRIBUTION) requireDistributionRight(ctx, ACT.Create);
      const s = { id: store.newId(), statusRef: 0 };
      db().settlements.push(s);
      return writeSettle(s, newSettlementData);
    },
    SettlementUpdate: ({ updateSettlementData }, ctx) => {
      const stored = mustFind(db().settlements, updateSettlementData.id, 'settlement');
      if (stored.refTable === DISTRIBUTION || updateSettlementData.refTable === DISTRIBUTION) {
        requireDistributionRight(ctx, ACT.Update);
      }
      return writeSettle(stored, updateSettlementData);
    },
    SettlementRemove: ({ id }) => settleOut(remove(db().settlements, id, 'settlement')),
  };
}

module.exports = { typeDefs, init, resolvers };
