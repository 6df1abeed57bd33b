'use strict';
// Instalment plans and their items. One plan is read by a text key: "c" and a code finds the
// plan with that code, any other text is its id.

const { GraphQLError } = require('graphql');

// The journal kind of a plan (TransType Instalment), the refTable of its settlement.
const instalmentKind = 37;

const itemFields = `
    instalmentRef: Int, amount: Float, amountRecive: Float, expireDate: DateTime2, recive: Boolean,
    recDate: DateTime2, description: String, docRef: Int`;
const planInput = `
    type: Int, discount: Float, amount: Float, itemCount: Int, itemAmount: Float, countPay: Int,
    code: String, totalAmount: Float, preAmount: Float, receivedAmount: Float, periodCount: Int,
    periodType: Int, completed: Boolean, docRef: Int, customerRef: Int, description: String,
    info: String, startDate: DateTime2, items: [CreateInstalmentItem!]!`;

const typeDefs = /* GraphQL */ `
  type InstalmentItem { id: Int!, ${itemFields} }
  type Instalment {
    id: Int!, code: String, type: Int, totalAmount: Float, preAmount: Float, discount: Float,
    amount: Float, receivedAmount: Float, itemCount: Int, itemAmount: Float, countPay: Int,
    periodCount: Int, periodType: Int, startDate: DateTime2, completed: Boolean, docRef: Int,
    description: String, info: String, customerRef: Int, Customer: NamedRef, items: [InstalmentItem!]
  }
  input CreateInstalmentItem { id: Int, ${itemFields} }
  input InstalmentFilterInput {
    contain: String, range: RangeInput, rangeItemExpire: RangeInput, rangeItemRecive: RangeInput,
    customerId: Int, statusRefs: [Int!], userid: Int
  }
  input CreateInstalmentDto { ${planInput} }
  input UpdateInstalmentDto { id: Int!, ${planInput} }
  extend type Query {
    Instalment(id: String): Instalment
    Instalments(pagination: PaginationInput, orderby: SortInput, filter: InstalmentFilterInput): [Instalment!]
    InstalmentItems(pagination: PaginationInput, orderby: SortInput, filter: InstalmentFilterInput): [InstalmentItem!]
  }
  extend type Mutation {
    InstalmentCreate(newInstalmentData: CreateInstalmentDto!): Instalment
    InstalmentUpdate(updateInstalmentData: UpdateInstalmentDto!): Instalment
    InstalmentRemove(id: Int): Instalment
  }
`;

function init(store, seed) {
  store.instalments = (seed.instalments || []).map((r) => ({ ...r, items: (r.items || []).map((i) => ({ ...i })) }));
}

function resolvers(store, control, helpers) {
  const { rows, page } = helpers;
  const named = (id) => (id ? { id, name: (store.customer(id) || { name: '' }).name } : null);
  const out = (p) => p && { ...p, Customer: named(p.customerRef) };
  // The states of a plan: 1 late (an instalment unpaid past its due date), 2 unsettled (not
  // completed), 3 settled (completed); none asked lists every plan.
  const late = (p) => (p.items || []).some((i) => !i.recive && Date.parse(i.expireDate) < Date.now());
  const inState = (p, state) => (state === 1 ? late(p) : state === 2 ? !p.completed
    : state === 3 ? !!p.completed : true);
  // A range sent without either bound limits nothing.
  const bounded = (range) => !!range && !!(range.from || range.to);
  const dueWithin = (p, range) => !bounded(range)
    || (p.items || []).some((i) => rows.inRange(i.expireDate, range));
  const matches = (p, f) => (!f.customerId || p.customerRef === f.customerId)
    && rows.inRange(p.startDate, f.range)
    && (!f.statusRefs || f.statusRefs.length === 0 || f.statusRefs.some((s) => inState(p, s)))
    && (!f.contain || [p.code, p.description, named(p.customerRef) && named(p.customerRef).name]
      .some((t) => String(t || '').toLowerCase().includes(f.contain.toLowerCase())));
  const planMatches = (p, f) => matches(p, f) && dueWithin(p, f.rangeItemExpire);
  const plans = (f) => store.instalments.filter((p) => matches(p, f || {}));
  const write = (plan, input) => {
    const { items, ...fields } = input;
    Object.assign(plan, fields);
    plan.items = items.map((i) => ({ recive: false, amountRecive: 0, description: '', recDate: null,
      docRef: null, ...i, id: i.id || store.newId(), instalmentRef: plan.id }));
    return out(plan);
  };
  // Every plan has one settlement, as every invoice has: the receipts on the plan are its lines.
  const openSettlement = (plan) => {
    const customer = store.customer(plan.customerRef);
    const s = { id: store.newId(), date: plan.startDate || new Date().toISOString(),
      refTable: instalmentKind, refID: plan.id, statusRef: 0,
      accountFromRef: customer ? customer.accountRef : 0, rateM: 1, rateD: 1, subject: null,
      items: [], sumDebtor: 0, sumCreditor: 0 };
    store.accounting.settlements.push(s);
  };
  return {
    Instalment: ({ id }) => {
      const key = String(id);
      if (key.startsWith('c')) return out(store.instalments.find((p) => p.code === key.slice(1)) || null);
      const n = Number(key);
      if (!Number.isInteger(n)) throw new GraphQLError(`instalment key ${key} is not an id`);
      return out(rows.find(store.instalments, n));
    },
    Instalments: ({ pagination, filter }) =>
      page(store.instalments.filter((p) => planMatches(p, filter || {})), pagination, 10).map(out),
    InstalmentItems: ({ pagination, filter }) => {
      const f = filter || {};
      const items = plans(f).flatMap((p) => p.items)
        .filter((i) => rows.inRange(i.expireDate, f.rangeItemExpire)
          && (!bounded(f.rangeItemRecive) || (i.recDate && rows.inRange(i.recDate, f.rangeItemRecive))));
      return page(items, pagination, 10);
    },
    InstalmentCreate: ({ newInstalmentData }) => {
      const plan = { id: store.newId() };
      store.instalments.push(plan);
      const written = write(plan, newInstalmentData);
      openSettlement(plan);
      return written;
    },
    InstalmentUpdate: ({ updateInstalmentData }) =>
      write(rows.mustFind(store.instalments, updateInstalmentData.id, 'instalment'), updateInstalmentData),
    InstalmentRemove: ({ id }) => {
      const removed = out(rows.remove(store.instalments, id, 'instalment'));
      store.accounting.settlements = store.accounting.settlements
        .filter((s) => !(s.refTable === instalmentKind && s.refID === id));
      return removed;
    },
  };
}

module.exports = { typeDefs, init, resolvers };
