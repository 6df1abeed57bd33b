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
  store.wastages = (seed.wastages || []).map((r) => ({ ...r }));
}

function resolvers(store, control, helpers) {
  const { rows } = helpers;
  const out = (w) => w && { ...w, Project: w.projectRef ? { id: w.projectRef, name: '' } : null, Product: null };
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

module.exports = { typeDefs, init, resolvers };
