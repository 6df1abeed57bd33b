'use strict';
// The books of the development server. Every domain posts and removes its journal lines here,
// and after each change the balances are restated from the lines, as a server keeps them:
//   - an account's remain is its credits less its debits; its debtor and creditor carry that
//     balance on its own side (the other 0), which is how every reader of an account takes them;
//   - a line's creditorRemain and debtorRemain are its account's balance just after it, in
//     date order (lines of one moment in id order), on the balance's side.
// A person's account in the default currency goes by two references: the customer's accountRef
// and the same reference with the currency digit after it. Both name one account here.

const lineDefaults = () => ({
  debtor: 0, creditor: 0, creditorRemain: 0, debtorRemain: 0, creditorReserved: 0, debtorReserved: 0,
  currencyRef: 1, currencyRatioM: 1, currencyRatioD: 1, description: '', iDRef: 0, docRef: 0, ownerRef: 0,
  typeRef: 0, codingRef: 0, accountRef: 0, date: new Date().toISOString(),
});

const round = (v) => Math.round(v * 1e6) / 1e6;

function defaultCurrency(store) {
  const row = (store.settings || []).find((s) => s.name === 'CurrencyDefualtID');
  return (row && Number(row.value)) || 1;
}

// The one account a reference names.
function accountKey(store, ref) {
  const text = String(ref);
  if (/^1103\d{6}$/.test(text) && Number(text[9]) === defaultCurrency(store)) return Math.floor(ref / 10);
  return ref;
}

const lines = (store) => store.accounting.lines;
const time = (text) => Date.parse(text) || 0;

// The balances of every account, from its lines; each line's running balance with them.
function restate(store) {
  if (!store.accounting) return;
  const ordered = [...lines(store)].sort((a, b) => time(a.date) - time(b.date) || a.id - b.id);
  const balance = new Map();
  for (const l of ordered) {
    const key = accountKey(store, l.accountRef);
    const after = round((balance.get(key) || 0) + (l.creditor || 0) - (l.debtor || 0));
    balance.set(key, after);
    l.creditorRemain = after > 0 ? after : 0;
    l.debtorRemain = after < 0 ? -after : 0;
  }
  const settle = (account, key) => {
    const remain = balance.get(key) || 0;
    account.remain = remain;
    account.creditor = remain > 0 ? remain : 0;
    account.debtor = remain < 0 ? -remain : 0;
  };
  for (const a of store.accounting.accounts || []) settle(a, accountKey(store, a.id));
  // A customer whose balance moved is a changed customer: devices that copy the customers
  // changed since their last look take the new balance with it.
  const now = new Date().toISOString();
  for (const c of store.customers || []) {
    if (!c.accountRef) continue;
    c.account = c.account || { id: c.accountRef, name: c.name, codingRef: 1103, first: 0 };
    const before = c.account.remain;
    settle(c.account, accountKey(store, c.accountRef));
    if (before !== undefined && before !== c.account.remain) c.updateDate = now;
  }
  store.balances = balance;
}

// The balance of an account that has no record of its own (a person's account in another
// currency).
function balanceOf(store, ref) {
  if (!store.balances) restate(store);
  const remain = store.balances.get(accountKey(store, ref)) || 0;
  return { remain, creditor: remain > 0 ? remain : 0, debtor: remain < 0 ? -remain : 0 };
}

// Books the lines given (each a partial line; an id is kept when given) and answers them.
function post(store, inputs) {
  const posted = inputs.map((input) => {
    const line = { ...lineDefaults(), ...input };
    if (!line.id) line.id = store.newId();
    lines(store).push(line);
    return line;
  });
  restate(store);
  return posted;
}

// A settlement holds its lines by their journal line: lines taken back leave every settlement
// that held them, and its sums are those of the lines it keeps.
function forget(store, ids) {
  if (ids.size === 0) return;
  for (const s of store.accounting.settlements || []) {
    const items = s.items || [];
    const kept = items.filter((i) => !ids.has(i.transactionRef));
    if (kept.length === items.length) continue;
    s.items = kept;
    s.sumDebtor = kept.reduce((sum, i) => sum + (i.debtor || 0), 0);
    s.sumCreditor = kept.reduce((sum, i) => sum + (i.creditor || 0), 0);
  }
}

// Takes back every line the test holds for; answers how many went.
function unpost(store, test) {
  const gone = new Set(lines(store).filter(test).map((l) => l.id));
  store.accounting.lines = lines(store).filter((l) => !test(l));
  forget(store, gone);
  restate(store);
  return gone.size;
}

// The lines the test holds for, replaced by those given; a line given with the id of one it
// replaces stays that line for the settlements that hold it.
function repost(store, test, inputs) {
  const kept = new Set(inputs.map((l) => l.id).filter(Boolean));
  const gone = new Set(lines(store).filter((l) => test(l) && !kept.has(l.id)).map((l) => l.id));
  store.accounting.lines = lines(store).filter((l) => !test(l));
  forget(store, gone);
  return post(store, inputs);
}

// A record's lines booked again keep their ids in order: the n-th line given takes the id of
// the n-th line the test holds for, so that a settlement holding it holds its new amounts;
// lines beyond the old count are new.
function sameIds(store, test) {
  const old = lines(store).filter(test).map((l) => l.id);
  return (l, i) => (l.id || i >= old.length ? l : { ...l, id: old[i] });
}

function rebook(store, test, inputs) {
  return repost(store, test, inputs.map(sameIds(store, test)));
}

module.exports = { accountKey, restate, balanceOf, post, unpost, repost, rebook, sameIds };
