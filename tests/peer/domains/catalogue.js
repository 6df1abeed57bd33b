'use strict';
// The catalogue: products, product groups and sub-groups, lookup-list entries, currencies and
// exchange rates. The product list pages, sorts and filters as the client's catalogue does; a
// counting request answers one row of totals (id = number of products, value = total stock,
// price = total stock value).
//
// POST /__control {"catalogue": C} arranges the catalogue for a test or a benchmark:
//   C.reset: true                 back to the seed rows (so does the general {"reset": true})
//   C.grow: N                     add generated products until there are N
//   C.touch: N                    give N products (the lowest ids) a new, distinct updateDate
//   C.updateDates: {id: iso}      set the updateDate of the products named
//   C.remove: [ids]               drop products without a trace (the completeness check)
//   C.put: [products]             store the products as given (replacing those of their ids)
//   C.groups: N                   add generated product groups until there are N

const { GraphQLError } = require('graphql');

const typeDefs = /* GraphQL */ `
  enum ProductField { updateDate id name }
  enum ItemgroupField { id name part value }

  type ProductUnitRow {
    id: Int!, ProductRef: Int, name: String!, ratio: Float, salePrice: Float,
    salePrice2: Float, salePrice3: Float
  }
  type ProductCategoryRef { id: Int!, name: String }
  type CatalogueImage { id: Int, fieldname: String, filename: String }
  type Product {
    id: Int!, name: String!, subTitle: String, categoryId: Int, category: ProductCategoryRef,
    price: Float, priceBack: Float, priceWholesale: Float, discount: Float, value: Float,
    firstValue: Float, unitRatio: Float, reservedValue: Float, description: String,
    specs: JSON, Brand: NamedRef, brandRef: Int, saleInApp: Boolean, active: Boolean,
    code: String, firstPurchasePrice: Float, lastPurchasePrice: Float, avgPurchasePrice: Float,
    curPriceRatioM: Float, curPriceRatioD: Float, curPrice: Float, curValue: Float,
    taxPercent: Float, changedPrice: Float, visitorPercent: Float, orderPoint: Float,
    property2: String, property3: String, type: Int, rank: Int, priceType: Int,
    check: Boolean, changedPriceMode: Boolean, orderPointFlag: Boolean,
    changedPriceDate: DateTime2, expireDate: DateTime2, curExpireDate: DateTime2,
    barcode: String, date: DateTime2, updateDate: DateTime2, discountEndDate: DateTime2,
    buyCurrencyRef: Int, sellCurrencyRef: Int, lastIDCardexInc: Int, curIDCardex: Int,
    unitName: String, VisitorGroup: NamedRef, visitorGroupRef: Int, images: [MediaFile!],
    showFlag: Int, typeFlag: Int, units: [ProductUnitRow!]
  }
  type ProductGroup {
    id: Int!, name: String!, itemsCount: Int, info: JSON, parentId: Int, image: CatalogueImage
  }
  type ProductSub {
    id: Int!, name: String!, itemsCount: Int, info: JSON, parentId: Int, image: CatalogueImage
  }
  type Itemgroup { id: Int!, name: String!, part: Int, value: Int, image: CatalogueImage }
  type Currency { id: Int!, name: String!, golobalName: String }
  type Market {
    id: Int!, currencyFromRef: Int!, currencyToRef: Int!, currencyRatioM: Float,
    currencyRatioD: Float, datetime: DateTime2!, visable: Boolean, CurrencyFrom: Currency!,
    CurrencyTo: Currency!
  }

  input PriceRangeInput { from: Float, to: Float }
  input ProductOrderInput { field: ProductField!, sortType: OrderDirection }
  input ProductFilterInput {
    contain: String, categoryId: Int, typeFlag: Int, groupId: Int, saleinapp: Int,
    visitorGroupRef: Int, brandRef: Int, containNum: String, showFlag: Int,
    updateDate: DateTime2, showNegative: Int, priceRange: PriceRangeInput, ver: Int,
    counting: Int
  }
  input GroupFilterInput { showFlag: Int, contain: String, categoryId: Int, groupId: Int }
  input GroupOrderInput { field: ProductField, sortType: OrderDirection }
  input ProductUnitInput {
    id: Int, name: String, ratio: Float, value: Float, ProductRef: Int, salePrice: Float,
    salePrice2: Float, salePrice3: Float
  }
  input CreateProductDto {
    id: Int, name: String!, subTitle: String, price: Float, priceBack: Float,
    priceWholesale: Float, orderPointFlag: Boolean, expireDate: DateTime2, rank: Int,
    discount: Float, categoryId: Int, brandRef: Int, showFlag: Int, typeFlag: Int, value: Float,
    firstValue: Float, description: String, active: Boolean, saleInApp: Boolean, rating: Float,
    code: String, barcode: String, date: DateTime2, unitName: String, unitRatio: Float,
    discountEndDate: DateTime2, firstPurchasePrice: Float, check: Boolean, type: Int,
    property2: String, property3: String, orderPoint: Float, priceType: Int,
    visitorPercent: Float, taxPercent: Float, visitorGroupRef: Int, models: [String!],
    link: String, pin: Boolean, specs: JSON, units: [ProductUnitInput!]
  }
  input ProductUpdateToolsDto { action: Int!, value: Float!, data: Float!, items: [Int!]! }
  type ProductUpdateToolsResult { res: Boolean }
  input UpdateProductDto {
    id: Int!, name: String!, subTitle: String, price: Float, priceBack: Float,
    priceWholesale: Float, orderPointFlag: Boolean, expireDate: DateTime2, rank: Int,
    discount: Float, categoryId: Int, brandRef: Int, showFlag: Int, typeFlag: Int, value: Float,
    firstValue: Float, description: String, active: Boolean, saleInApp: Boolean, rating: Float,
    code: String, barcode: String, date: DateTime2, unitName: String, unitRatio: Float,
    discountEndDate: DateTime2, firstPurchasePrice: Float, check: Boolean, type: Int,
    property2: String, property3: String, orderPoint: Float, priceType: Int,
    visitorPercent: Float, taxPercent: Float, visitorGroupRef: Int, models: [String!],
    link: String, pin: Boolean, specs: JSON, units: [ProductUnitInput!]
  }
  input ProductGroupDto { id: Int, name: String!, info: JSONObject, itemCount: Int }
  input ProductSubDto { id: Int, name: String!, parentId: Int!, info: JSONObject }
  input ItemgroupOrderInput { field: ItemgroupField, sortType: OrderDirection }
  input ItemgroupFilterInput { categoryId: Int!, contain: String }
  input CreateItemgroupDto { part: Int!, name: String!, value: Int }
  input UpdateItemgroupDto { id: Int!, part: Int!, name: String!, value: Int }
  input CurrencyOrderInput { sortType: OrderDirection }
  input CurrencyFilterInput { contain: String }
  input CreateCurrencyDto { name: String!, golobalName: String }
  input UpdateCurrencyDto { id: Int!, name: String!, golobalName: String }
  input CreateMarketDto {
    currencyFromRef: Int!, currencyToRef: Int!, currencyRatioM: Float, currencyRatioD: Float
  }
  input UpdateMarketDto { id: Int!, currencyRatioM: Float, currencyRatioD: Float }

  extend type Query {
    Products(pagination: PaginationInput, orderby: ProductOrderInput!,
             filter: ProductFilterInput): [Product!]
    Product(id: Int!): Product
    ProductByBarcode(barcode: String!): Product
    ProductGroups(pagination: PaginationInput, filter: GroupFilterInput,
                  orderby: GroupOrderInput): [ProductGroup!]
    ProductGroup(id: Int!): ProductGroup
    ProductSubs(pagination: PaginationInput, filter: GroupFilterInput,
                orderby: GroupOrderInput): [ProductSub!]
    ProductSub(id: Int!): ProductSub
    Itemgroups(pagination: PaginationInput, orderby: ItemgroupOrderInput,
               filter: ItemgroupFilterInput!): [Itemgroup!]
    Itemgroup(id: Int!): Itemgroup
    Currencys(pagination: PaginationInput, orderby: CurrencyOrderInput,
              filter: CurrencyFilterInput): [Currency!]
    Currency(id: Int!): Currency
    Markets(pagination: PaginationInput, orderby: CurrencyOrderInput,
            filter: CurrencyFilterInput): [Market!]
    Market(id: Int!): Market
  }
  extend type Mutation {
    ProductCreate(newProductData: CreateProductDto!): Product
    ProductUpdate(updateProductData: UpdateProductDto!): Product
    ProductRemove(id: Int!): Product
    ProductUpdateTools(productUpdate: ProductUpdateToolsDto!): ProductUpdateToolsResult
    ProductGroupCreate(newProductGroupData: ProductGroupDto!): ProductGroup
    ProductGroupUpdate(updateProductGroupData: ProductGroupDto!): ProductGroup
    ProductGroupRemove(id: Int!): ProductGroup
    ProductSubCreate(newProductSubData: ProductSubDto!): ProductSub
    ProductSubUpdate(updateProductSubData: ProductSubDto!): ProductSub
    ProductSubRemove(id: Int!): ProductSub
    ItemgroupCreate(newItemgroupData: CreateItemgroupDto!): Itemgroup
    ItemgroupUpdate(updateItemgroupData: UpdateItemgroupDto!): Itemgroup
    ItemgroupRemove(id: Int!): Itemgroup
    CurrencyCreate(newCurrencyData: CreateCurrencyDto!): Currency
    CurrencyUpdate(updateCurrencyData: UpdateCurrencyDto!): Currency
    CurrencyRemove(id: Int!): Currency
    MarketCreate(newMarketData: CreateMarketDto!): Market
    MarketUpdate(updateMarketData: UpdateMarketDto!): Market
    MarketRemove(id: Int!): Market
  }
`;

const copyAll = (rows) => (rows || []).map((r) => JSON.parse(JSON.stringify(r)));
const time = (text) => (text ? Date.parse(text) : NaN);

function init(store, seed) {
  store.catalogueSeed = seed;
  resetCatalogue(store);
}

function resetCatalogue(store) {
  const seed = store.catalogueSeed;
  store.products = copyAll(seed.products);
  store.productIndex = new Map(store.products.map((p) => [p.id, p]));
  store.productGroups = copyAll(seed.productGroups);
  store.productSubs = copyAll(seed.productSubs);
  store.itemgroups = copyAll(seed.itemgroups);
  store.currencies = copyAll(seed.currencies);
  store.markets = copyAll(seed.markets);
  store.lastStamp = 0;
}

// A new updateDate for every change, never equal to the one before.
function stamp(store) {
  store.lastStamp = Math.max(Date.now(), store.lastStamp + 1);
  return new Date(store.lastStamp).toISOString();
}

function generated(id, updateDate) {
  return {
    id, name: `کالا ${id}`, code: `P${id}`, barcode: `62${String(id).padStart(10, '0')}`,
    categoryId: 1 + (id % 3), category: { id: 1 + (id % 3), name: 'دسته' }, price: 1000 + (id % 97),
    priceWholesale: 900, value: id % 50, reservedValue: 0, active: true, saleInApp: true,
    unitName: 'عدد', unitRatio: 1, date: '2024-01-01T00:00:00.000Z', updateDate,
    showFlag: 0, typeFlag: 0, units: [],
  };
}

function command(cmd, store) {
  if (cmd.reset) resetCatalogue(store); // every test function starts from the seed rows
  const c = cmd.catalogue;
  if (!c) return null;
  if (c.reset) resetCatalogue(store);
  // The shop's currencies replaced as a whole; {"currencyCount": N} makes N of them.
  if (c.currencies) store.currencies = copyAll(c.currencies).map((r) => ({ golobalName: '', ...r }));
  if (c.currencyCount) {
    store.currencies = [];
    for (let id = 1; id <= c.currencyCount; id += 1) {
      store.currencies.push({ id, name: `currency ${id}`, golobalName: `C${id}` });
    }
  }
  if (c.grow) {
    const base = Date.parse('2024-01-01T00:00:00.000Z');
    let id = store.products.reduce((m, p) => Math.max(m, p.id), 0);
    while (store.products.length < c.grow) {
      id += 1;
      const p = generated(id, new Date(base + id * 1000).toISOString());
      store.products.push(p);
      store.productIndex.set(id, p);
    }
  }
  if (c.touch) {
    const sorted = [...store.products].sort((a, b) => a.id - b.id);
    for (const p of sorted.slice(0, c.touch)) {
      p.updateDate = stamp(store);
      p.price = (p.price || 0) + 1;
    }
  }
  for (const [id, date] of Object.entries(c.updateDates || {})) {
    const p = store.productIndex.get(Number(id));
    if (p) p.updateDate = date;
  }
  if (c.groups) {
    let id = store.productGroups.reduce((m, g) => Math.max(m, g.id), 0);
    while (store.productGroups.length < c.groups) {
      id += 1;
      store.productGroups.push({ id, name: `Group ${id}`, itemsCount: 0, info: { color: 4294967295 } });
    }
  }
  // A product's gallery by its id, the file names in order: {"images": {"1": ["tea.png"]}}.
  for (const [id, files] of Object.entries(c.images || {})) {
    const p = store.productIndex.get(Number(id));
    if (!p) continue;
    p.images = files.map((filename, index) => ({
      id: index + 1, fieldname: 'productgallery', filename, type: 'image',
      path: `/public/gallery/${filename}`, mimetype: 'image/png', size: 1,
      entityRef: Number(id), idRef: Number(id), index,
    }));
  }
  for (const given of c.put || []) {
    const p = { ...given };
    const previous = store.products.findIndex((r) => r.id === p.id);
    if (previous >= 0) store.products[previous] = p;
    else store.products.push(p);
    store.productIndex.set(p.id, p);
  }
  for (const id of c.remove || []) {
    store.products = store.products.filter((p) => p.id !== id);
    store.productIndex.delete(id);
  }
  return { products: store.products.length, groups: store.productGroups.length };
}

function matches(p, f, store) {
  if (f.showNegative === 0 && !(p.value > 0)) return false;
  if (f.categoryId && p.categoryId !== f.categoryId) return false;
  if (f.typeFlag && p.typeFlag !== f.typeFlag) return false;
  if (f.groupId && f.groupId > 0) {
    const subs = store.productSubs.filter((s) => s.parentId === f.groupId).map((s) => s.id);
    if (subs.length ? !subs.includes(p.categoryId) : p.categoryId !== f.groupId) return false;
  }
  if (f.saleinapp != null && f.saleinapp !== 2 && Boolean(p.saleInApp) !== (f.saleinapp === 1))
    return false;
  if (f.visitorGroupRef != null && (p.visitorGroupRef || 0) !== f.visitorGroupRef) return false;
  if (f.brandRef && p.brandRef !== f.brandRef) return false;
  const words = String(f.contain || '').toLowerCase().split(' ').filter((w) => w);
  if (words.length === 1) {
    if (![p.name, p.barcode, p.code].some((t) => String(t || '').toLowerCase().includes(words[0])))
      return false;
  } else if (words.length > 1) {
    if (!words.every((w) => String(p.name || '').toLowerCase().includes(w))) return false;
  }
  const range = f.priceRange || {};
  if (range.from != null && !(p.price >= range.from)) return false;
  if (range.to != null && !(p.price <= range.to)) return false;
  if (f.updateDate && !(time(p.updateDate) > time(f.updateDate))) return false;
  return true;
}

function sortRows(rows, orderby) {
  const field = (orderby && orderby.field) || 'id';
  const sign = orderby && orderby.sortType === 'DESC' ? -1 : 1;
  const key = field === 'updateDate' ? (p) => time(p.updateDate) : (p) => p[field];
  return rows.sort((a, b) => {
    const x = key(a);
    const y = key(b);
    if (x < y) return -sign;
    if (x > y) return sign;
    return a.id - b.id; // a stable order for equal keys, so pages never overlap
  });
}

function slice(rows, pagination, take) {
  const p = (pagination && pagination.page) || 1;
  const t = (pagination && pagination.take) || take;
  if (p < 1 || t < 0) throw new GraphQLError('bad pagination');
  return rows.slice((p - 1) * t, p * t);
}

// Finds a row by id or throws as the server does for a missing one.
function byId(rows, id, what) {
  const row = rows.find((r) => r.id === id);
  if (!row) throw new GraphQLError(`${what} not found`);
  return row;
}

function resolvers(store) {
  const currency = (id) => store.currencies.find((c) => c.id === id) || { id, name: '' };
  const marketRow = (m) => ({ ...m, CurrencyFrom: currency(m.currencyFromRef), CurrencyTo: currency(m.currencyToRef) });
  // Currencies and rates drive every conversion: only the shop's managers change them (the
  // service token of the fixtures stands for the shop's own administrator).
  const managersOnly = (resolve) => (args, ctx) => {
    const username = store.sessions && store.sessions.get(ctx && ctx.token);
    const user = username && (store.users || []).find((u) => u.username === username);
    if (username && (!user || !['ADMIN', 'MANAGER'].includes(user.role))) {
      throw new GraphQLError('Forbidden', { extensions: { code: 'FORBIDDEN' } });
    }
    return resolve(args, ctx);
  };
  // A product's pictures are its gallery files (by position), unless the row names its own.
  const galleryOf = (p) => (p.images && p.images.length ? p.images
    : (store.files || []).filter((f) => f.fieldname === 'productgallery' && f.idRef === p.id)
      .sort((a, b) => (a.index || 0) - (b.index || 0) || a.id - b.id));
  const withUnits = (p) => ({ ...p, units: (p.units || []).map((u) => ({ ...u, ProductRef: p.id })),
    images: galleryOf(p) });

  function storedProduct(data, id, previous = {}) {
    const p = { ...previous, ...data, id, updateDate: stamp(store) };
    p.units = (data.units || previous.units || []).map((u, i) => ({ ...u, id: u.id || id * 100 + i + 1 }));
    if (p.categoryId) {
      const sub = store.productSubs.find((s) => s.id === p.categoryId);
      p.category = { id: p.categoryId, name: sub ? sub.name : '' };
    }
    return p;
  }

  function groupWrite(rows, data, id) {
    const { itemCount, ...rest } = data;
    const previous = rows.find((r) => r.id === id);
    const row = { itemsCount: 0, ...(previous || {}), ...rest, id };
    if (itemCount != null) row.itemsCount = itemCount;
    if (previous) rows[rows.indexOf(previous)] = row;
    else rows.push(row);
    return row;
  }

  function removeFrom(name, id, what) {
    const row = byId(store[name], id, what);
    store[name] = store[name].filter((r) => r !== row);
    return row;
  }

  return {
    Products: ({ pagination, orderby, filter }) => {
      const f = filter || {};
      const rows = store.products.filter((p) => matches(p, f, store));
      if (f.counting === 1) {
        const stock = rows.reduce((s, p) => s + (p.value || 0) + (p.reservedValue || 0), 0);
        const worth = rows.reduce((s, p) => s + ((p.value || 0) + (p.reservedValue || 0)) * (p.price || 0), 0);
        return [{ id: rows.length, name: '', value: stock, price: worth, units: [] }];
      }
      return slice(sortRows(rows, orderby), pagination, 20).map(withUnits);
    },
    Product: ({ id }) => withUnits(byId(store.products, id, 'product')),
    ProductByBarcode: ({ barcode }) => {
      const key = String(barcode).trim().toLowerCase();
      const p = key && store.products.find((r) => String(r.barcode || '').trim().toLowerCase() === key);
      if (!p) throw new GraphQLError('product not found');
      return withUnits(p);
    },
    ProductCreate: ({ newProductData }) => {
      if (!String(newProductData.name).trim()) throw new GraphQLError('Name Required');
      const p = storedProduct(newProductData, store.newId());
      store.products.push(p);
      store.productIndex.set(p.id, p);
      return withUnits(p);
    },
    ProductUpdate: ({ updateProductData }) => {
      const previous = byId(store.products, updateProductData.id, 'product');
      const p = storedProduct(updateProductData, previous.id, previous);
      store.products[store.products.indexOf(previous)] = p;
      store.productIndex.set(p.id, p);
      return withUnits(p);
    },
    // Many products at once: action 1 sets the visitors' share, action 2 raises the sale price
    // (and the first unit's) by `value` percent, rounded to a multiple of `data` when above 0.
    ProductUpdateTools: ({ productUpdate }) => {
      const { action, value, data, items } = productUpdate;
      if (!items.length || (action !== 1 && action !== 2)) throw new GraphQLError('Data Required');
      const round = (n) => (data > 0 ? Math.round(n / data) * data : n);
      for (const id of items) {
        const previous = byId(store.products, id, 'product');
        const change = action === 1
          ? { visitorPercent: value }
          : { price: round(previous.price * (1 + value / 100)) };
        if (action === 2 && previous.units && previous.units.length)
          change.units = previous.units.map((u, i) => (i === 0 ? { ...u, salePrice: change.price } : u));
        const p = storedProduct(change, previous.id, previous);
        store.products[store.products.indexOf(previous)] = p;
        store.productIndex.set(p.id, p);
      }
      return { res: true };
    },
    ProductRemove: ({ id }) => {
      const p = removeFrom('products', id, 'product');
      store.productIndex.delete(id);
      return withUnits(p);
    },

    ProductGroups: ({ pagination, filter }) => {
      const contain = String((filter && filter.contain) || '').toLowerCase();
      const rows = store.productGroups.filter((g) => !contain || g.name.toLowerCase().includes(contain));
      return slice(rows, pagination, 1000);
    },
    ProductGroup: ({ id }) => byId(store.productGroups, id, 'group'),
    ProductGroupCreate: ({ newProductGroupData }) => groupWrite(store.productGroups, newProductGroupData, store.newId()),
    ProductGroupUpdate: ({ updateProductGroupData }) => {
      byId(store.productGroups, updateProductGroupData.id, 'group');
      return groupWrite(store.productGroups, updateProductGroupData, updateProductGroupData.id);
    },
    ProductGroupRemove: ({ id }) => removeFrom('productGroups', id, 'group'),

    ProductSubs: ({ pagination, filter }) => {
      const f = filter || {};
      const contain = String(f.contain || '').toLowerCase();
      const rows = store.productSubs
        .filter((s) => (!f.groupId || s.parentId === f.groupId) && (!contain || s.name.toLowerCase().includes(contain)))
        .sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : a.id - b.id));
      return slice(rows, pagination, 1000);
    },
    ProductSub: ({ id }) => byId(store.productSubs, id, 'sub-group'),
    ProductSubCreate: ({ newProductSubData }) => groupWrite(store.productSubs, newProductSubData, store.newId()),
    ProductSubUpdate: ({ updateProductSubData }) => {
      byId(store.productSubs, updateProductSubData.id, 'sub-group');
      return groupWrite(store.productSubs, updateProductSubData, updateProductSubData.id);
    },
    ProductSubRemove: ({ id }) => removeFrom('productSubs', id, 'sub-group'),

    Itemgroups: ({ pagination, orderby, filter }) => {
      const contain = String(filter.contain || '').toLowerCase();
      const rows = store.itemgroups.filter((g) => g.part === filter.categoryId
        && (!contain || g.name.toLowerCase().includes(contain)));
      const field = (orderby && orderby.field) || 'id';
      const sign = orderby && orderby.sortType === 'DESC' ? -1 : 1;
      rows.sort((a, b) => (a[field] < b[field] ? -sign : a[field] > b[field] ? sign : a.id - b.id));
      return slice(rows, pagination, 20);
    },
    Itemgroup: ({ id }) => byId(store.itemgroups, id, 'item group'),
    ItemgroupCreate: ({ newItemgroupData }) => {
      const row = { value: 0, ...newItemgroupData, id: store.newId() };
      store.itemgroups.push(row);
      return row;
    },
    ItemgroupUpdate: ({ updateItemgroupData }) => {
      const row = byId(store.itemgroups, updateItemgroupData.id, 'item group');
      Object.assign(row, updateItemgroupData);
      return row;
    },
    ItemgroupRemove: ({ id }) => removeFrom('itemgroups', id, 'item group'),

    Currencys: () => store.currencies,
    Currency: ({ id }) => byId(store.currencies, id, 'currency'),
    CurrencyCreate: managersOnly(({ newCurrencyData }) => {
      const row = { golobalName: '', ...newCurrencyData, id: store.newId() };
      store.currencies.push(row);
      return row;
    }),
    CurrencyUpdate: managersOnly(({ updateCurrencyData }) => {
      const row = byId(store.currencies, updateCurrencyData.id, 'currency');
      Object.assign(row, updateCurrencyData);
      return row;
    }),
    CurrencyRemove: managersOnly(({ id }) => removeFrom('currencies', id, 'currency')),

    Markets: () => store.markets.map(marketRow),
    Market: ({ id }) => marketRow(byId(store.markets, id, 'market')),
    MarketCreate: managersOnly(({ newMarketData }) => {
      byId(store.currencies, newMarketData.currencyFromRef, 'currency');
      byId(store.currencies, newMarketData.currencyToRef, 'currency');
      const row = { currencyRatioM: 1, currencyRatioD: 1, ...newMarketData, id: store.newId(),
                    datetime: new Date().toISOString(), visable: true };
      store.markets.push(row);
      return marketRow(row);
    }),
    MarketUpdate: managersOnly(({ updateMarketData }) => {
      const row = byId(store.markets, updateMarketData.id, 'market');
      Object.assign(row, updateMarketData, { datetime: new Date().toISOString() });
      return marketRow(row);
    }),
    MarketRemove: managersOnly(({ id }) => marketRow(removeFrom('markets', id, 'market'))),
  };
}

module.exports = { typeDefs, init, resolvers, command, stamp };
