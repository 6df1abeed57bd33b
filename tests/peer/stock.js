'use strict';
// The stock of the development server, kept as a server keeps it: every document that moves
// goods books one stock-ledger (cardex) line per product and moves the product's own stock
// (`value`) with it, and a document removed or changed takes its lines back out. A product
// whose stock moved gets a new updateDate, so that a client's pass over the products changed
// since its last one brings the new stock. A line's remain (`valueR`) is the product's stock
// just after it; taking a line out restates the remains of that product's later lines. A
// pre-sale holds its goods in the product's reserve (reservedValue) without moving its stock.

const { stamp } = require('./domains/catalogue');

const productOf = (store, id) => (store.productIndex && store.productIndex.get(id))
  || (store.products || []).find((x) => x.id === id) || null;

// The stock a product holds now: its own row's; for a product the catalogue does not know,
// what the ledger has moved.
function stockOf(store, id) {
  const p = productOf(store, id);
  if (p) return p.value || 0;
  return (store.cardexStock && store.cardexStock.get(id)) || 0;
}

function setStock(store, id, remain) {
  const p = productOf(store, id);
  if (p) {
    p.value = remain;
    p.updateDate = stamp(store);
    return;
  }
  store.cardexStock = store.cardexStock || new Map();
  store.cardexStock.set(id, remain);
}

// Books a line that moves `delta` (goods in above 0, out below) of a product; the rest of the
// line's fields come from `fields`. Answers the line.
function post(store, productRef, delta, fields) {
  store.cardex = store.cardex || [];
  const remain = stockOf(store, productRef) + delta;
  setStock(store, productRef, remain);
  const feeR = fields.feeR !== undefined ? fields.feeR : fields.fee || 0;
  const line = { id: store.newId(), date: new Date().toISOString(), ...fields, productRef,
    value: Math.abs(delta), incDec: delta > 0, valueR: remain, feeR, sumR: remain * feeR };
  store.cardex.push(line);
  return line;
}

// Takes out every line `match` picks, gives each product back what they moved and restates
// the remains of its lines booked after them.
function unpost(store, match) {
  if (!store.cardex) return;
  const kept = [];
  const moved = new Map(); // product -> what its removed lines had moved so far
  for (const line of store.cardex) {
    const back = moved.get(line.productRef) || 0;
    if (match(line)) {
      moved.set(line.productRef, back + (line.incDec ? line.value : -line.value));
      continue;
    }
    if (back) {
      line.valueR -= back;
      line.sumR = line.valueR * (line.feeR || 0);
    }
    kept.push(line);
  }
  store.cardex = kept;
  for (const [id, back] of moved) {
    if (back) setStock(store, id, stockOf(store, id) - back);
  }
}

// Moves `delta` of a product's stock into its reserve (a pre-sale's goods held for the
// customer; below 0, given back). The stock itself stays; the product is changed. Answers
// whether the catalogue knows the product.
function reserve(store, id, delta) {
  const p = productOf(store, id);
  if (!p) return false;
  p.reservedValue = (p.reservedValue || 0) + delta;
  p.updateDate = stamp(store);
  return true;
}

module.exports = { stockOf, post, unpost, reserve };
