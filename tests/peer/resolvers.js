'use strict';
// Root resolvers of the development server.

const { GraphQLError } = require('graphql');

// Yields what publish() hands to the topic, until the subscriber leaves.
function makeTopic() {
  const listeners = new Set();
  return {
    publish(value) { for (const l of listeners) l(value); },
    subscribe() {
      const queue = [];
      let wake = null;
      let closed = false;
      const listener = (v) => { queue.push(v); if (wake) { wake(); wake = null; } };
      listeners.add(listener);
      return {
        [Symbol.asyncIterator]() { return this; },
        async next() {
          while (queue.length === 0 && !closed) await new Promise((r) => { wake = r; });
          if (closed) return { value: undefined, done: true };
          return { value: queue.shift(), done: false };
        },
        async return() {
          closed = true;
          listeners.delete(listener);
          if (wake) { wake(); wake = null; }
          return { value: undefined, done: true };
        },
      };
    },
  };
}

// One page of rows: pagination {page (from 1), take}; take defaults to `take`.
function page(rows, pagination, take = 20) {
  const p = (pagination && pagination.page) || 1;
  const t = (pagination && pagination.take) || take;
  return rows.slice((p - 1) * t, p * t);
}

// Finding, requiring and removing rows by id, with the errors a real server gives.
const rowHelpers = {
  find: (rows, id) => rows.find((x) => x.id === id) || null,
  mustFind(rows, id, what) {
    const row = rowHelpers.find(rows, id);
    if (!row) throw new GraphQLError(`${what} ${id} not found`);
    return row;
  },
  remove(rows, id, what) {
    const i = rows.findIndex((x) => x.id === id);
    if (i < 0) throw new GraphQLError(`${what} ${id} not found`);
    return rows.splice(i, 1)[0];
  },
  // Rows whose date lies in the range (either end may be open).
  inRange(value, range) {
    if (!range) return true;
    const t = Date.parse(value);
    if (range.from && !(t >= Date.parse(range.from))) return false;
    if (range.to && !(t <= Date.parse(range.to))) return false;
    return true;
  },
  // The stored form of an input: its idempotency key is not kept.
  fields(input) {
    const { idempotencyKey, ...rest } = input;
    return rest;
  },
};

const uploadFolders = { uploadAvatar: 'avatar', uploadGallery: 'gallery', uploadPhoto: 'media' };

function makeRoot(store, control, domains = []) {
  const topics = { ChatAdded: makeTopic(), ChatMessageAdded: makeTopic() };
  control.topics = topics;

  function upload(field) {
    return ({ file, mediaData }) => {
      if (!file || !file.buffer) throw new GraphQLError('File part missing');
      // Gallery pictures are read straight from the gallery folder; other uses have one each.
      const folder = field === 'uploadGallery' ? 'gallery' : `${uploadFolders[field]}/${mediaData.fieldname}`;
      const stored = store.storeFile(folder, file);
      const record = {
        id: store.newId(), fieldname: mediaData.fieldname, filename: stored.filename,
        type: mediaData.type || 'image', path: stored.path, mimetype: file.mimetype,
        size: file.size, entityRef: mediaData.entityRef ?? 1, idRef: mediaData.idRef ?? 0,
        index: mediaData.index ?? 0, owner: '0', uploadedName: file.filename,
        sentFilename: mediaData.filename, // what the client named it, for the tests
      };
      // The firm's logo and invoice header are read at fixed addresses as well.
      const fixed = field === 'uploadAvatar' && mediaData.fieldname === 'profile' ? 'avatar/profile/0.webp'
        : field === 'uploadPhoto' && mediaData.filename === 'invoiceheader' ? 'media/invoiceheader.webp'
          : null;
      if (fixed) {
        store.publicFiles.set(fixed, { buffer: file.buffer, mimetype: file.mimetype });
        record.fixedPath = fixed;
        // The firm's header is known by its name, so a later run finds its record.
        if (mediaData.filename === 'invoiceheader') record.filename = 'invoiceheader';
      }
      store.files.push(record);
      return record;
    };
  }

  const root = {
    health: () => 'ok',
    appinfo: ({ type }) => store.appinfo[type] || null,
    files: ({ pagination, filter }) => {
      const take = (pagination && pagination.take) || 50;
      return store.files
        .filter((f) => (!filter || filter.entityRef == null || f.entityRef === filter.entityRef)
                    && (!filter || !filter.fieldname || f.fieldname === filter.fieldname))
        .sort((a, b) => a.id - b.id)
        .slice(0, take);
    },
    // The lines of one customer and product (0 = any), newest order first unless ASC.
    OrderItem: ({ filter, pagination, orderby }) => {
      const f = filter || {};
      const page = (pagination && pagination.page) || 1;
      const take = (pagination && pagination.take) || 100;
      const rows = store.orderLines.filter((l) => (!f.customerId || l.order.customerRef === f.customerId)
                                              && (!f.productId || l.productRef === f.productId));
      const direction = orderby && orderby.sortType === 'ASC' ? 1 : -1;
      rows.sort((a, b) => direction * (Date.parse(a.order.date) - Date.parse(b.order.date)));
      return rows.slice((page - 1) * take, page * take);
    },
    // The seeded figures of the asked kinds (all when none is named); a figure seeded for a
    // customer counts only when that customer is asked, the others only when none is.
    Statistics: ({ filter }) => {
      const kinds = filter.types || [];
      const customer = filter.customerRef || 0;
      const seeded = store.statistics.filter((s) => (kinds.length === 0 || kinds.includes(s.kind))
        && (s.customerRef || 0) === customer);
      // The debtors' and creditors' totals, named and not seeded, follow the customers' balances.
      const balances = [['Debtor', 18, (r) => (r < 0 ? -r : 0)], ['Creditor', 19, (r) => (r > 0 ? r : 0)]];
      for (const [kind, type, part] of balances) {
        if (!kinds.includes(kind) || customer || seeded.some((s) => s.kind === kind)) continue;
        const owing = store.customers.map((c) => part((c.account && c.account.remain) || 0))
          .filter((v) => v > 0);
        const value = owing.reduce((a, b) => a + b, 0);
        seeded.push({ kind, type, value, valueStr: value.toLocaleString('en-US'), count: owing.length });
      }
      return seeded;
    },
    fileUpdate: ({ updateMediaData }) => {
      const file = store.files.find((f) => f.id === updateMediaData.id);
      if (!file) return null;
      Object.assign(file, updateMediaData);
      return file;
    },
    fileRemove: ({ id }) => {
      const index = store.files.findIndex((f) => f.id === id);
      if (index < 0) throw new GraphQLError('file not found');
      const removed = store.files.splice(index, 1)[0];
      if (removed.fixedPath) store.publicFiles.delete(removed.fixedPath);
      return removed;
    },
    uploadAvatar: upload('uploadAvatar'),
    uploadGallery: upload('uploadGallery'),
    uploadPhoto: upload('uploadPhoto'),
    ChatAdded: () => topics.ChatAdded.subscribe(),
    ChatMessageAdded: () => topics.ChatMessageAdded.subscribe(),
  };

  const helpers = { makeTopic, topics, page, rows: rowHelpers };
  for (const d of domains) Object.assign(root, d.resolvers(store, control, helpers));
  for (const d of domains) if (d.wrap) d.wrap(root, helpers);

  // A create that repeats an idempotency key the server has seen is dropped and answered with
  // the first result, so a sync that is cut off and rerun creates nothing twice.
  for (const name of Object.keys(root)) {
    if (!name.endsWith('Create')) continue;
    const resolve = root[name];
    root[name] = (args, ...rest) => {
      const key = findIdempotencyKey(args);
      if (!key) return resolve(args, ...rest);
      const seen = store.idempotent.get(`${name}:${key}`);
      if (seen) return seen;
      const result = resolve(args, ...rest);
      store.idempotent.set(`${name}:${key}`, result);
      return result;
    };
  }
  return root;
}

// The first non-empty "idempotencyKey" among the arguments, searched two levels deep.
function findIdempotencyKey(args, depth = 0) {
  if (!args || typeof args !== 'object' || depth > 2) return '';
  if (typeof args.idempotencyKey === 'string' && args.idempotencyKey) return args.idempotencyKey;
  for (const value of Object.values(args)) {
    const key = findIdempotencyKey(value, depth + 1);
    if (key) return key;
  }
  return '';
}

module.exports = { makeRoot };
