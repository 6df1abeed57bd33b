'use strict';
// Wastage entries: a quantity of a product written off. The writes answer the id alone.

const wastageFields = `
    productRef: Int, value: Float, date: DateTime2, description: String, type: Int, amount: Float,
    unitName: String, unitRatio: Int, currencyRef: Int, currencyRatioM: Int, currencyRatioD: Int,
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
  return {
    wastage: ({ id }) => out(rows.find(store.wastages, id)),
    wastageCreate: ({ createWastageInput }) => {
      const id = store.newId();
      const w = { ...createWastageInput, id, refID: id, docID: id };
      store.wastages.push(w);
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
