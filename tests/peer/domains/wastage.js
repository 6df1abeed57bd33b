'use strict';
// Wastage entries: a quantity of a product written off. The writes answer the id alone. A new
// entry adds its stock-ledger (cardex) line: up for a positive contrast, down for the others.
// A unit's ratio is a Float, as a product unit's is: a unit of 12.5 pieces books 12.5 a unit.

const wastageFields = `
    productRef: Int, value: Float, date: DateTime2, description: String, type: Int, amount: Float,
    unitName: String, unitRatio: Float, currencyRef: Int, currencyRatioM: Int, currencyRatioD: Int,
    baseAmount: Float, typeDes: String, projectRef: Int`;

const typeDefs = /* GraphQL */ `
  type WastageProduct { id: Int!, name: String, unitName: String, price: Float, value: Float }
  type Wastage {
    id: Int!, ${wastageFields}, refID: Int, docID: Int, Project: NamedRef, Product: WastageProduct
  }
  input CreateWastageDto { ${wastageFields} }
  input UpdateWastageDto { id: Int!, ${wastageFields} }
  extend type Query { wastage(id: Int!): Wastage }
  extend type Mutation {
    wastageCreate(createWastageInput: CreateWastageDto!): Wastage
    wastageUpdate(updateWastageInput: UpdateWastageDto!): Wastage
    wastageRemove(id: Int!): Wastage
  }
`;

function init(store, seed) {
  store.wastageSeed = seed.wastages || [];
  store.wastages = store.wastageSeed.map((r) => ({ ...r }));
}

// Every test function starts from the seed's entries.
function command(cmd, store) {
  if (cmd.reset) store.wastages = store.wastageSeed.map((r) => ({ ...r }));
  return null;
}

function resolvers(store, control, helpers) {
  const { rows } = helpers;
  // The entry's product as the query selects it: no units.
  const productOf = (w) => {
    const p = (store.products || []).find((x) => x.id === w.productRef);
    return p ? { id: p.id, name: p.name, unitName: p.unitName, price: p.price, value: p.value } : null;
  };
  const out = (w) => w && { ...w, Project: w.projectRef ? { id: w.projectRef, name: '' } : null, Product: productOf(w) };
  const addCardex = (w) => {
    const p = (store.productIndex && store.productIndex.get(w.productRef))
      || (store.products || []).find((x) => x.id === w.productRef);
    if (!p) return;
    store.cardex = store.cardex || [];
    store.cardexStock = store.cardexStock || new Map();
    const value = (w.value || 0) * (w.unitRatio || 1);
    const before = store.cardexStock.has(p.id) ? store.cardexStock.get(p.id) : (p.value || 0);
    const remain = before + (w.type === 21 ? value : -value);
    store.cardexStock.set(p.id, remain);
    const fee = value ? (w.amount || 0) / value : 0;
    store.cardex.push({ id: store.newId(), date: w.date || new Date().toISOString(), refTable: w.type || 20,
      value, fee, productRef: p.id, refId: w.id, incDec: w.type === 21, sum: w.amount || 0, valueR: remain,
      feeR: fee, sumR: remain * fee, productItemRef: null, currencyRef: w.currencyRef || 1,
      currencyRatioM: 1, currencyRatioD: 1, ProductItem: { id: 0, unitName: w.unitName || '', unitRatio: w.unitRatio || 1 },
      customer: null, MatchingsBuy: [], MatchingsSell: [] });
  };
  return {
    wastage: ({ id }) => out(rows.find(store.wastages, id)),
    wastageCreate: ({ createWastageInput }) => {
      const id = store.newId();
      const w = { ...createWastageInput, id, refID: id, docID: id };
      store.wastages.push(w);
      addCardex(w);
      return { id };
    },
    wastageUpdate: ({ updateWastageInput }) => {
      Object.assign(rows.mustFind(store.wastages, updateWastageInput.id, 'wastage'), updateWastageInput);
      return { id: updateWastageInput.id };
    },
    wastageRemove: ({ id }) => ({ id: rows.remove(store.wastages, id, 'wastage').id }),
  };
}

module.exports = { typeDefs, init, resolvers, command };
