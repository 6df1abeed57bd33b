'use strict';
// Wastage entries: a quantity of a product written off, or brought in. The writes answer the id
// alone. A new entry adds its stock-ledger (cardex) line and moves the product's stock: up for a
// positive contrast (a surplus found in the store) and for produced goods, down for the others;
// a changed or removed entry takes its line out first. A unit's ratio is a Float, as a product
// unit's is: a unit of 12.5 pieces books 12.5 a unit.

const stock = require('../stock');

// The kinds that bring goods into stock: ContrastPositive and Production.
const goodsIn = (type) => type === 21 || type === 25;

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
    const value = (w.value || 0) * (w.unitRatio || 1);
    const fee = value ? (w.amount || 0) / value : 0;
    stock.post(store, p.id, goodsIn(w.type) ? value : -value, { date: w.date || new Date().toISOString(),
      refTable: w.type || 20, fee, refId: w.id, sum: w.amount || 0, productItemRef: null,
      currencyRef: w.currencyRef || 1, currencyRatioM: 1, currencyRatioD: 1,
      ProductItem: { id: 0, unitName: w.unitName || '', unitRatio: w.unitRatio || 1 },
      customer: null, MatchingsBuy: [], MatchingsSell: [] });
  };
  // The entry's stock-ledger line out again, its goods back.
  const removeCardex = (w) => stock.unpost(store, (c) => c.refId === w.id && c.refTable === (w.type || 20));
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
      const w = rows.mustFind(store.wastages, updateWastageInput.id, 'wastage');
      removeCardex(w);
      Object.assign(w, updateWastageInput);
      addCardex(w);
      return { id: updateWastageInput.id };
    },
    wastageRemove: ({ id }) => {
      const w = rows.remove(store.wastages, id, 'wastage');
      removeCardex(w);
      return { id: w.id };
    },
  };
}

module.exports = { typeDefs, init, resolvers, command };
