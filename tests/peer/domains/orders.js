'use strict';
// Orders: the sales and purchase invoices with their lines, the order-line report and the
// sums. A new invoice is posted as the server posts it: one journal line on the customer's
// account and one settlement of the remaining amount, whose id the invoice carries as docID.
// Invoices carry the idempotency key they were created with; a repeated create with the same
// key is answered with the first result (resolvers.js).
// While the setting software_allowNegativeProductSell is "false" a sale above the stock of one
// of its products is refused, as the server refuses it: a GraphQL error whose extensions carry
// the type "negative_products_sell" and the product's name and stock. The seed allows it;
// {"orders": {"allowNegativeSell": false}} on /__control switches the setting (true back), and
// a reset puts the seeded value back.
// Profit is the administrator's figure: to a token whose user holds no Read right on Flags
// every "profit" reads 0 (the key stays, the line readers require it), and an update from
// such a user keeps the stored profit rather than the 0 it was shown.
// A sale or purchase (not a pre-invoice) adds one stock-ledger (cardex) line per invoice line,
// its remain the product's stock after it, and moves the product's stock (tests/peer/stock.js);
// an invoice changed or removed takes its lines back out first.
// While the setting sell_productReservedMode is on (the seed's "true"; off only for "no" or
// "false") a pre-sale reserves its goods: each line's base quantity is added to the product's
// reservedValue, which the client takes off the stock it shows as free. A pre-sale changed
// (into a sale too) or removed gives back what it reserved first, whatever the setting is then.
// A reset puts the seeded setting back and forgets the reservations with the seeded products.
// The money of an invoice in a currency other than the default is booked on the customer's
// account in that currency (person_account.js), the journal line and the settlement alike.

const { GraphQLError } = require('graphql');
const ledger = require('../ledger');
const { personAccountRef } = require('../person_account');
const stock = require('../stock');

const orderHead = `
    date: DateTime2, customerRef: Int, orderStatus: OrderStatusInput, type: Int,
    settlementDate: DateTime2, info: JSONObject, sumPrice: Float, tax: Float, taxPercent: Float,
    discount: Float, discountPercent: Float, realsum: Float, recAmount: Float,
    remainAmount: Float, visitorRef: Int, visitorAmount: Float, visitorPercent: Float,
    distributorRef: Int, currencyRef: Int, docID: Int, currencyRatioM: Float,
    currencyRatioD: Float, description: String, idempotencyKey: String,
    items: [OrderRowInput!]!`;
const rowFields = `
    quantity: Float!, per: Float!, unitName: String!, sum: Float!, discount: Float,
    discountPercent: Float, unitRatio: Float!, profit: Float!, sellPrice: Float!,
    visitorPrice: Float, visitorPercent: Float, description: String`;

const typeDefs = /* GraphQL */ `
  type OrderAccount {
    id: Int!, name: String, debtor: Float, creditor: Float, remain: Float, codingRef: Int, refID: Int
  }
  type OrderCustomer {
    id: Int!, name: String, code: String, addresses: JSON, addressPrintFormat: String,
    tel: String, mobile: String, accountRef: Int, account: OrderAccount
  }
  type OrderRowProduct { id: Int!, name: String, value: Float, code: String }
  type OrderRow {
    row: Int, id: Int!, expireDate: DateTime2, productRef: Int!, product: OrderRowProduct, ${rowFields}
  }
  type Order {
    id: Int!, date: DateTime2!, settlementDate: DateTime2, customerRef: Int,
    customer: OrderCustomer, orderstatus: NamedRef, orderstatusID: Int, distributorRef: Int,
    Distributor: NamedRef, OwnerRef: Int, type: Int!, docID: Int, sumPrice: Float, tax: Float,
    taxPercent: Float, discount: Float, discountPercent: Float, realsum: Float,
    recAmount: Float, remainAmount: Float, profit: Float, Visitor: OrderCustomer,
    visitorRef: Int, currencyRef: Int, visitorAmount: Float, visitorPercent: Float,
    currencyRatioM: Float, currencyRatioD: Float, description: String, info: JSONObject,
    items: [OrderRow!]
  }
  input OrderStatusInput { id: Int!, name: String, part: Int, value: Float }
  input OrderRowInput {
    FactorRef: Int, id: Int, row: Int, expireDate: DateTime2, productRef: Int!, ${rowFields}
  }
  input CreateOrderDto { ${orderHead} }
  input UpdateOrderDto { id: Int!, ${orderHead} }
  input OrderFilterInput {
    range: RangeInput, customerId: Int, typeRef: [Int!], userid: Int, visitorId: Int, items: Boolean
  }

  extend type Query {
    Order(id: Int!): Order
    Orders(filter: OrderFilterInput, pagination: PaginationInput, orderby: SortInput): [Order!]
    Sum(filter: OrderFilterInput): Order
    OrderItems(filter: OrderItemFilterInput, pagination: PaginationInput, orderby: SortInput): [OrderLine!]
  }
  extend type Mutation {
    OrderCreate(newOrderData: CreateOrderDto!): Order
    OrderUpdate(updateOrderData: UpdateOrderDto!): Order
    OrderRemove(id: Int!): Order
  }
`;

const negativeSetting = 'software_allowNegativeProductSell';
const reservedSetting = 'sell_productReservedMode';

function init(store, seed) {
  store.orders = (seed.orders || []).map((o) => ({ ...o }));
  const row = (seed.settings || []).find((s) => s.name === negativeSetting);
  store.negativeSellSeed = row ? row.value : 'true';
  const reserved = (seed.settings || []).find((s) => s.name === reservedSetting);
  store.reservedModeSeed = reserved ? reserved.value : null;
  store.reservations = new Map(); // pre-sale id -> [[product, base quantity reserved]]
}

function setSetting(store, name, value) {
  let row = (store.settings || []).find((s) => s.name === name);
  if (!row) {
    row = { name, value };
    store.settings.push(row);
  }
  row.value = value;
}

function setNegativeSell(store, value) {
  setSetting(store, negativeSetting, value);
}

// Off only when the row says no or false, in any letter case; on when it is missing.
function reservedMode(store) {
  const row = (store.settings || []).find((s) => s.name === reservedSetting);
  return !row || !['no', 'false'].includes(String(row.value).toLowerCase());
}

function command(cmd, store) {
  if (cmd.reset) {
    setNegativeSell(store, store.negativeSellSeed);
    if (store.reservedModeSeed !== null) setSetting(store, reservedSetting, store.reservedModeSeed);
    else store.settings = (store.settings || []).filter((s) => s.name !== reservedSetting);
    store.reservations = new Map();
  }
  const c = cmd.orders;
  if (!c) return null;
  if (c.allowNegativeSell !== undefined) setNegativeSell(store, c.allowNegativeSell ? 'true' : 'false');
  return {};
}

const time = (text) => Date.parse(text);
const nonZero = (v) => v !== null && v !== undefined && v !== 0;
// Buy and RevertSell bring goods in and money out: the customer is credited with them, and
// their remainder is settled on the debtor side; every other kind the other way round.
const credited = (type) => type === 2 || type === 4;
// Only sales, purchases and their returns move money; a pre-invoice books a line of nothing.
const moneyMoves = (type) => [2, 3, 4, 5].includes(type);

const roleNames = ['NON', 'GUEST', 'CUSTOMER', 'VISITOR', 'STOREKEEPER', 'CASHER', 'MANAGER',
  'ADMIN', 'DISTRIBUTOR', 'SELLER'];
const flagsPart = 55;
const readBit = 16;
// Goods in: Buy and RevertSell; goods out: Sell and RevertBuy. Pre-invoices move nothing.
const stockSign = (type) => ({ 2: 1, 4: 1, 3: -1, 5: -1 }[type] || 0);

function resolvers(store, control, helpers) {
  const accounting = () => store.accounting;
  const mayReadProfit = (ctx) => {
    const name = store.sessions && store.sessions.get(ctx && ctx.token);
    const user = name && (store.users || []).find((u) => u.username === name);
    if (!user) return false;
    if (user.role === 'ADMIN') return true;
    const group = roleNames.indexOf(user.role);
    return (store.accesses || []).some((a) => a.groupRef === group && a.typeRef === flagsPart
      && (a.value & readBit) === readBit);
  };
  const ownerOf = (ctx) => {
    const name = store.sessions && store.sessions.get(ctx && ctx.token);
    const user = name && (store.users || []).find((u) => u.username === name);
    return user ? user.id : 0;
  };
  const withoutProfit = (o) => o && { ...o, profit: 0,
    items: (o.items || []).map((i) => ({ ...i, profit: 0 })) };
  const shown = (ctx, o) => (mayReadProfit(ctx) ? o : withoutProfit(o));
  const addCardex = (o) => {
    const sign = stockSign(o.type);
    if (!sign) return;
    const customer = store.customer(o.customerRef);
    for (const i of o.items) {
      const p = (store.productIndex && store.productIndex.get(i.productRef)) || {};
      const value = i.quantity * (i.unitRatio || 1);
      const fee = value ? i.sum / value : i.per;
      stock.post(store, i.productRef, sign * value, { date: o.date || new Date().toISOString(),
        refTable: o.type, fee, refId: o.id, sum: i.sum, feeR: p.lastPurchasePrice || fee,
        productItemRef: null, currencyRef: o.currencyRef || 1, currencyRatioM: 1, currencyRatioD: 1,
        ProductItem: { id: 0, unitName: i.unitName || '', unitRatio: i.unitRatio || 1 },
        customer: customer ? { id: customer.id, name: customer.name } : null,
        MatchingsBuy: [], MatchingsSell: [] });
    }
  };
  // The invoice's stock-ledger lines out again, their goods back in stock (or out again).
  const removeCardex = (o) => stock.unpost(store, (c) => c.refId === o.id && c.refTable === o.type);
  // A pre-sale's goods held for its customer, and what it held given back.
  const reserve = (o) => {
    if (o.type !== 15 || !reservedMode(store)) return;
    const held = [];
    for (const i of o.items) {
      const value = i.quantity * (i.unitRatio || 1);
      if (stock.reserve(store, i.productRef, value)) held.push([i.productRef, value]);
    }
    store.reservations.set(o.id, held);
  };
  const release = (o) => {
    for (const [id, value] of store.reservations.get(o.id) || []) stock.reserve(store, id, -value);
    store.reservations.delete(o.id);
  };
  // The product's name in the catalogue, as the server names a line's product.
  const catalogueName = (id) => ((store.productIndex && store.productIndex.get(id)) || {}).name || '';
  const customerOut = (id) => {
    const c = store.customer(id);
    return c && {
      id: c.id, name: c.name, code: c.code || '', addresses: c.addresses || null,
      addressPrintFormat: c.addressPrintFormat || '', tel: c.tel || '', mobile: c.mobile || '',
      accountRef: c.accountRef, account: c.account || null,
    };
  };
  const orderOut = (o) => o && {
    ...o,
    customer: customerOut(o.customerRef),
    orderstatus: o.orderStatus ? { id: o.orderStatus.id, name: o.orderStatus.name || '' } : null,
    orderstatusID: o.orderStatus ? o.orderStatus.id : 0,
    Visitor: nonZero(o.visitorRef) ? customerOut(o.visitorRef) : null,
    Distributor: nonZero(o.distributorRef) ? { id: o.distributorRef, name: '' } : null,
    items: o.items.map((i) => ({ ...i, product: { id: i.productRef, name: i.productName || catalogueName(i.productRef), value: 0, code: '' } })),
  };
  const check = (data, previous) => {
    if (!Number.isInteger(data.type) || data.type < 1 || data.type > 60)
      throw new GraphQLError(`order type ${data.type} is not a document kind`);
    if (!store.customer(data.customerRef)) throw new GraphQLError(`customer ${data.customerRef} not found`);
    for (const i of data.items) {
      if (!(i.quantity > 0)) throw new GraphQLError(`line ${i.row}: the quantity must be above 0`);
    }
    checkStock(data, previous);
  };
  // A sale (goods out, a pre-invoice aside) may not take a product below 0 while the setting
  // forbids it: the base quantity of each product summed over the lines, against its stock.
  const checkStock = (data, previous) => {
    const row = (store.settings || []).find((s) => s.name === negativeSetting);
    if (!row || row.value !== 'false' || credited(data.type) || data.type === 15) return;
    const wanted = new Map();
    for (const i of data.items) {
      wanted.set(i.productRef, (wanted.get(i.productRef) || 0) + i.quantity * (i.unitRatio || 1));
    }
    // A changed invoice gives back what it took before it takes again.
    const taken = new Map();
    if (previous) {
      for (const c of store.cardex || []) {
        if (c.refId === previous.id && c.refTable === previous.type)
          taken.set(c.productRef, (taken.get(c.productRef) || 0) + (c.incDec ? -c.value : c.value));
      }
    }
    for (const [id, quantity] of wanted) {
      const p = (store.productIndex && store.productIndex.get(id))
        || (store.products || []).find((x) => x.id === id);
      const stock = (p ? p.value || 0 : 0) + (taken.get(id) || 0);
      if (quantity > stock) {
        const name = p ? p.name : String(id);
        throw new GraphQLError('lack Of Inventory', { extensions: {
          type: 'negative_products_sell', message: 'lack Of Inventory', statusCode: 400,
          data: [{ productname: name, productvalue: stock }] } });
      }
    }
  };
  const rows = (order, items) => items.map((i, n) => {
    const { FactorRef, ...line } = i;
    return { ...line, id: store.newId(), row: line.row || n + 1, FactorRef: order.id };
  });
  // The invoice's journal line on the customer's account: a sale charges the customer with
  // what is payable, a purchase credits them with it.
  const invoiceLine = (o) => {
    const sum = o.items.reduce((s, i) => s + i.sum, 0);
    const payable = o.realsum !== undefined && o.realsum !== null ? o.realsum : sum - (o.discount || 0) + (o.tax || 0);
    const amount = moneyMoves(o.type) ? payable : 0;
    return {
      date: o.date, typeRef: o.type, iDRef: o.id, docRef: 0, ownerRef: o.OwnerRef || 0,
      accountRef: personAccountRef(store, o.customerRef, o.currencyRef), codingRef: 1103,
      description: o.description || '',
      currencyRef: o.currencyRef || 1, currencyRatioM: o.currencyRatioM || 1, currencyRatioD: o.currencyRatioD || 1,
      creditor: credited(o.type) ? amount : 0, debtor: credited(o.type) ? 0 : amount,
    };
  };
  const ownLine = (o) => (l) => l.iDRef === o.id && l.typeRef === o.type && l.codingRef === 1103;
  // The settlement's one item: the remainder, on the side of the invoice's kind.
  const settleItem = (o, settle, lineId) => {
    const amount = o.remainAmount || 0;
    return { id: store.newId(), row: 1, settlementHeaderRef: settle.id, statusRef: 0,
      debtor: credited(o.type) ? amount : 0, creditor: credited(o.type) ? 0 : amount, transactionRef: lineId };
  };
  // The invoice's journal line and settlement, as the server posts them.
  const post = (o) => {
    const settle = { id: store.newId(), date: o.date, refTable: o.type, refID: o.id, statusRef: 0,
      accountFromRef: personAccountRef(store, o.customerRef, o.currencyRef), rateM: 1, rateD: 1, subject: null };
    o.docID = settle.id;
    const [line] = ledger.post(store, [invoiceLine(o)]);
    settle.items = [settleItem(o, settle, line.id)];
    settle.sumDebtor = settle.items[0].debtor;
    settle.sumCreditor = settle.items[0].creditor;
    accounting().settlements.push(settle);
  };
  // An invoice changed: its line booked again under the same id. Its settlement is the
  // settlement screens' to change; it only follows a change of kind and of the party's account
  // (another customer, or another currency), as the line does.
  const repost = (o, previousType) => {
    const own = ownLine({ ...o, type: previousType });
    const old = accounting().lines.find(own);
    ledger.repost(store, own, [{ ...invoiceLine(o), id: old ? old.id : undefined }]);
    const settle = accounting().settlements.find((s) => s.refID === o.id && s.refTable === previousType);
    if (settle) {
      settle.refTable = o.type;
      settle.accountFromRef = personAccountRef(store, o.customerRef, o.currencyRef);
    }
  };
  const unpost = (o) => {
    ledger.unpost(store, (l) => l.iDRef === o.id && l.typeRef === o.type);
    accounting().settlements = accounting().settlements.filter((s) => !(s.refID === o.id && s.refTable === o.type));
  };
  const mustFind = (id) => {
    const o = store.orders.find((x) => x.id === id);
    if (!o) throw new GraphQLError(`order ${id} not found`);
    return o;
  };
  const filtered = (filter) => {
    const f = filter || {};
    const range = f.range || {};
    return store.orders.filter((o) => (!nonZero(f.customerId) || o.customerRef === f.customerId)
      && (!nonZero(f.visitorId) || o.visitorRef === f.visitorId)
      && (!f.typeRef || f.typeRef.length === 0 || f.typeRef.includes(o.type))
      && (!range.from || time(o.date) >= time(range.from))
      && (!range.to || time(o.date) <= time(range.to)));
  };

  return {
    Order: ({ id }, ctx) => shown(ctx, orderOut(store.orders.find((o) => o.id === id) || null)),
    Orders: ({ filter, pagination, orderby }, ctx) => {
      const dir = orderby && orderby.sortType === 'ASC' ? 1 : -1;
      const list = filtered(filter).sort((a, b) => dir * (time(a.date) - time(b.date)) || a.id - b.id);
      return helpers.page(list, pagination, 20).map((o) => shown(ctx, orderOut(o)));
    },
    Sum: ({ filter }, ctx) => {
      const list = filtered(filter);
      const total = (k) => list.reduce((s, o) => s + (o[k] || 0), 0);
      return { id: 0, date: new Date().toISOString(), type: 0, customerRef: 0, sumPrice: total('sumPrice'),
        tax: total('tax'), discount: total('discount'), realsum: total('realsum'), recAmount: total('recAmount'),
        remainAmount: total('remainAmount'), profit: mayReadProfit(ctx) ? total('profit') : 0, items: [] };
    },
    OrderItems: (args, ctx) => {
      const answer = orderItems(args);
      return mayReadProfit(ctx) ? answer : answer.map((l) => ({ ...l, profit: 0 }));
    },
    OrderCreate: ({ newOrderData }, ctx) => {
      check(newOrderData);
      const { items, docID, ...head } = newOrderData;
      // The invoice belongs to the user who made it, as the server records it.
      const o = { profit: 0, ...head, OwnerRef: ownerOf(ctx), id: store.newId() };
      o.items = rows(o, items);
      post(o);
      store.orders.push(o);
      addCardex(o);
      reserve(o);
      return shown(ctx, orderOut(o));
    },
    OrderUpdate: ({ updateOrderData }, ctx) => {
      const o = mustFind(updateOrderData.id);
      check(updateOrderData, o);
      const { items, docID, idempotencyKey, ...head } = updateOrderData;
      const keep = !mayReadProfit(ctx);
      const profits = new Map(o.items.map((i) => [i.row, i.profit]));
      const profit = o.profit;
      const previousType = o.type;
      removeCardex(o);
      release(o);
      Object.assign(o, head);
      o.items = rows(o, items);
      if (keep) {
        o.profit = profit;
        for (const i of o.items) i.profit = profits.has(i.row) ? profits.get(i.row) : 0;
      }
      repost(o, previousType);
      addCardex(o);
      reserve(o);
      return shown(ctx, orderOut(o));
    },
    OrderRemove: ({ id }, ctx) => {
      const o = mustFind(id);
      store.orders.splice(store.orders.indexOf(o), 1);
      unpost(o);
      removeCardex(o);
      release(o);
      return shown(ctx, orderOut(o));
    },
  };

  function orderItems({ filter, pagination }) {
      const f = filter || {};
      const lines = [];
      for (const o of store.orders) {
        if (nonZero(f.customerId) && o.customerRef !== f.customerId) continue;
        if (f.factorType && f.factorType.length && !f.factorType.includes(o.type)) continue;
        if (f.factorIds && f.factorIds.length && !f.factorIds.includes(o.id)) continue;
        for (const i of o.items) {
          if (nonZero(f.productId) && i.productRef !== f.productId) continue;
          const known = (store.productIndex && store.productIndex.get(i.productRef)) || {};
          lines.push({ ...i, product: { id: i.productRef, name: known.name || '', code: known.code || '' },
            order: { id: o.id, date: o.date, customerRef: o.customerRef, customer: customerOut(o.customerRef),
              type: o.type, visitorRef: o.visitorRef, Visitor: null, orderstatus: null } });
        }
      }
      if (f.aggregation !== 1) return helpers.page(lines, pagination, 100);
      // Aggregation 1: one line per product, its figures added up, named by its description.
      const byProduct = new Map();
      for (const l of lines) {
        const a = byProduct.get(l.productRef);
        if (!a) {
          byProduct.set(l.productRef, { ...l, description: l.product.name, product: null, order: null });
          continue;
        }
        for (const k of ['quantity', 'sum', 'discount', 'profit', 'visitorPrice'])
          a[k] = (a[k] || 0) + (l[k] || 0);
        a.per = a.quantity ? a.sum / a.quantity : a.per;
      }
      return helpers.page([...byProduct.values()], pagination, 100);
  }
}

module.exports = { typeDefs, init, resolvers, command };
