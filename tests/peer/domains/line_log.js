'use strict';
// The server's log of journal lines: every line inserted ("I"), changed ("U") or removed ("D"),
// with the time and the user whose request did it. The seed's lines stand in it as inserted.
// After each mutation the lines are compared with those last seen, so whichever domain changed
// them, the change is logged once; `transactionLogs` answers from the log, newest first, and
// only the kinds whose letters its `action` holds (every kind when it holds none).

function init(store) {
  const lines = (store.accounting && store.accounting.lines) || [];
  store.lineLog = { seen: new Map(), entries: [], seq: 0 };
  for (const l of lines) {
    store.lineLog.seen.set(l.id, JSON.stringify(l));
    store.lineLog.entries.push({ seq: ++store.lineLog.seq, action: 'I', dateAct: l.date, userAct: 0, line: { ...l } });
  }
}

function resolvers(store) {
  wrap.store = store;
  return {};
}

const set = (v) => v !== null && v !== undefined;
const nonZero = (v) => set(v) && v !== 0;

function userIdOf(store, ctx) {
  const name = store.sessions && store.sessions.get(ctx && ctx.token);
  const user = name && (store.users || []).find((u) => u.username === name);
  return user ? user.id : 0;
}

// Logs what changed in the lines since the last look.
function record(store, ctx) {
  const log = store.lineLog;
  if (!log || !store.accounting) return;
  const now = new Date().toISOString();
  const userAct = userIdOf(store, ctx);
  const current = new Map();
  for (const l of store.accounting.lines || []) current.set(l.id, l);
  for (const [id, l] of current) {
    const text = JSON.stringify(l);
    const before = log.seen.get(id);
    if (before === text) continue;
    log.entries.push({ seq: ++log.seq, action: before === undefined ? 'I' : 'U', dateAct: now, userAct, line: { ...l } });
    log.seen.set(id, text);
  }
  for (const [id, text] of log.seen) {
    if (current.has(id)) continue;
    log.entries.push({ seq: ++log.seq, action: 'D', dateAct: now, userAct, line: JSON.parse(text) });
    log.seen.delete(id);
  }
}

// The root fields that write: the fields of every domain's `extend type Mutation { ... }` and
// the base schema's. Only they can change the lines, so only after them are the lines compared.
function mutationNames() {
  const texts = [require('../schema').typeDefs, ...require('./index').map((d) => d.typeDefs || '')];
  const names = new Set();
  for (const text of texts) {
    for (const block of text.matchAll(/type Mutation\s*\{([^}]*)\}/g)) {
      for (const field of block[1].matchAll(/^\s*(\w+)\s*[(:]/gm)) names.add(field[1]);
    }
  }
  return names;
}

function wrap(root, helpers) {
  const store = wrap.store;
  const writes = mutationNames();
  const account = (line) => {
    const found = root.Account ? root.Account({ id: line.accountRef }) : null;
    return found || null;
  };
  for (const name of Object.keys(root)) {
    if (!writes.has(name) || typeof root[name] !== 'function') continue;
    const resolve = root[name];
    root[name] = (args, ctx, ...rest) => {
      const answer = resolve(args, ctx, ...rest);
      if (answer && typeof answer.then === 'function') {
        return answer.then((value) => { record(store, ctx); return value; },
                           (error) => { record(store, ctx); throw error; });
      }
      record(store, ctx);
      return answer;
    };
  }
  root.transactionLogs = ({ pagination, orderby, filter }, ctx) => {
    record(store, ctx);
    const f = filter || {};
    const range = f.range || {};
    const letters = f.action || '';
    const contain = (f.contain || '').toLowerCase();
    const time = (t) => Date.parse(t);
    const found = store.lineLog.entries.filter(({ action, line: l }) =>
      (!letters || letters.includes(action))
      && (!nonZero(f.accountRef) || l.accountRef === f.accountRef)
      && (!nonZero(f.currencyRef) || l.currencyRef === f.currencyRef)
      && (!nonZero(f.idRef) || l.iDRef === f.idRef)
      && (!nonZero(f.ownerRef) || l.ownerRef === f.ownerRef)
      && (!f.typeRef || f.typeRef.length === 0 || f.typeRef.includes(l.typeRef))
      && (!set(f.codingRef) || l.codingRef === f.codingRef)
      && (!set(f.codingRefNot) || l.codingRef !== f.codingRefNot)
      && (!f.codingRefNots || !f.codingRefNots.includes(l.codingRef))
      && (!range.from || time(l.date) >= time(range.from))
      && (!range.to || time(l.date) <= time(range.to))
      && (!contain || String(l.description || '').toLowerCase().includes(contain)));
    const dir = orderby && orderby.sortType === 'ASC' ? 1 : -1;
    found.sort((a, b) => dir * (time(a.line.date) - time(b.line.date)) || dir * (a.seq - b.seq));
    return helpers.page(found, pagination, 20).map(({ seq, action, dateAct, userAct, line }) => ({
      ...line, Account: account(line), key: `${action}-${line.id}-${seq}`, dateAct, userAct, action,
    }));
  };
}

module.exports = { typeDefs: '', init, resolvers, wrap };
