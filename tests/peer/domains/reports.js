'use strict';
// Report figures that belong to no document domain: the daily history and the monthly
// account statement of one currency (the currency is part of the statement's filter).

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
  extend type Query {
    Infohistoris(pagination: PaginationInput, orderby: InfohistoriOrderInput, filter: InfohistoriFilterInput): [Infohistori!]
    accountMonthlyReport(filter: FilterAccountOptionsArgs): [MonthlyAccount!]
  }
`;

function init(store, seed) {
  const r = seed.reports || {};
  store.dailyHistory = r.dailyHistory || [];
  store.monthlyAccounts = r.monthlyAccounts || [];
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
    // Every currency when none is named.
    accountMonthlyReport: ({ filter }) => {
      const currency = filter && filter.currencyRef;
      return store.monthlyAccounts.filter((a) => !currency || a.currencyRef === currency);
    },
  };
}

module.exports = { typeDefs, init, resolvers };
