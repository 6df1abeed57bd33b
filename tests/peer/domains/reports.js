'use strict';
// Report figures that belong to no document domain: the daily history, the monthly account
// statement of one currency (the currency is part of the statement's filter) and the stock
// ledger (cardex) of a product, newest first.

const typeDefs = /* GraphQL */ `
  enum InfohistoriField { date day }
  type Infohistori { day: String!, sell: Float, profit: Float, recive: Float, income: Float, outgo: Float }
  input InfohistoriOrderInput { field: InfohistoriField!, sortType: OrderDirection }
  input InfohistoriFilterInput { range: RangeInput }
  input FilterAccountOptionsArgs { currencyRef: Int }
  type MonthlyAccount {
    accountId: Int!, accountName: String, monthLabels: [String!], lastCreditorDate: String,
    debitMonth1: Float, creditMonth1: Float, debitMonth2: Float, creditMonth2: Float,
    debitMonth3: Float, creditMonth3: Float, debitMonth4: Float, creditMonth4: Float,
    debitMonth5: Float, creditMonth5: Float, debitMonth6: Float, creditMonth6: Float
  }
  type CardexMatching { id: Int!, fee: Float, buyRef: Int, sellRef: Int, matched: Float, buyRemain: Float, sellRemain: Float }
  type CardexUnit { id: Int!, unitName: String, unitRatio: Float }
  type Cardex {
    id: Int!, date: DateTime2, refTable: Int!, value: Float!, fee: Float!, productRef: Int!, refId: Int!,
    incDec: Boolean!, sum: Float!, valueR: Float!, feeR: Float!, sumR: Float!, productItemRef: Int,
    currencyRef: Int!, currencyRatioM: Float!, currencyRatioD: Float!, ProductItem: CardexUnit,
    customer: NamedRef, MatchingsBuy: [CardexMatching!], MatchingsSell: [CardexMatching!]
  }
  input CardexFilterInput { productRef: Int, range: RangeInput }
  extend type Query {
    Cardexs(pagination: PaginationInput, orderby: SortInput, filter: CardexFilterInput): [Cardex!]
    Infohistoris(pagination: PaginationInput, orderby: InfohistoriOrderInput, filter: InfohistoriFilterInput): [Infohistori!]
    accountMonthlyReport(filter: FilterAccountOptionsArgs): [MonthlyAccount!]
  }
`;

function init(store, seed) {
  const r = seed.reports || {};
  store.dailyHistory = r.dailyHistory || [];
  store.dailySeed = store.dailyHistory.map((d) => ({ ...d }));
  store.monthlyAccounts = r.monthlyAccounts || [];
  store.monthlySeed = store.monthlyAccounts.map((a) => ({ ...a }));
  store.cardexSeed = r.cardex || [];
  store.cardex = store.cardexSeed.map((c) => ({ ...c }));
}

function resolvers(store, control, helpers) {
  const { rows, page } = helpers;
  return {
    Infohistoris: ({ pagination, orderby, filter }) => {
      const range = filter && filter.range;
      const found = store.dailyHistory.filter((d) => rows.inRange(d.day, range));
      const dir = orderby && orderby.sortType === 'DESC' ? -1 : 1;
      found.sort((a, b) => dir * (Date.parse(a.day) - Date.parse(b.day)));
      return page(found, pagination, 30);
    },
    Cardexs: ({ pagination, orderby, filter }) => {
      const f = filter || {};
      const found = store.cardex.filter((c) => (f.productRef == null || c.productRef === f.productRef)
        && rows.inRange(c.date, f.range));
      const dir = orderby && orderby.sortType === 'ASC' ? 1 : -1;
      found.sort((a, b) => dir * (Date.parse(a.date) - Date.parse(b.date) || a.id - b.id));
      return page(found, pagination, 20);
    },
    // Every currency when none is named.
    accountMonthlyReport: ({ filter }) => {
      const currency = filter && filter.currencyRef;
      return store.monthlyAccounts.filter((a) => !currency || a.currencyRef === currency);
    },
  };
}

// {"reports": {"monthlyAccounts": [...]}} replaces the monthly statement's accounts and
// {"reports": {"dailyHistory": [...]}} the days of the daily history, {"reports": {"cardex":
// [...]}} the stock ledger's lines; a reset brings the seed's
// back, and the seed's stock ledger.
function command(cmd, store) {
  if (cmd.reset && store.monthlySeed) store.monthlyAccounts = store.monthlySeed.map((a) => ({ ...a }));
  if (cmd.reset && store.dailySeed) store.dailyHistory = store.dailySeed.map((d) => ({ ...d }));
  // The ledger of the seed again, and the stock it runs from the products' own.
  if (cmd.reset && store.cardexSeed) {
    store.cardex = store.cardexSeed.map((c) => ({ ...c }));
    store.cardexStock = new Map();
  }
  const c = cmd.reports;
  if (!c) return null;
  if (Array.isArray(c.monthlyAccounts)) store.monthlyAccounts = c.monthlyAccounts;
  if (Array.isArray(c.dailyHistory)) store.dailyHistory = c.dailyHistory;
  if (Array.isArray(c.cardex)) store.cardex = c.cardex;
  return {};
}

module.exports = { typeDefs, init, resolvers, command };
