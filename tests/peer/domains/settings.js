'use strict';
// The company's setting rows (a name and a value each) and the key of a backup download.

const { GraphQLError } = require('graphql');
const crypto = require('crypto');

const typeDefs = /* GraphQL */ `
  type Setting { name: String!, value: String! }
  input SettingOrderInput { sortType: OrderDirection }
  input SettingFilterInput { categoryId: Int, contain: String }
  input UpdateSettingDto { name: String!, value: String! }

  extend type Query {
    Setting(name: String!): Setting
    Settings(pagination: PaginationInput, orderby: SettingOrderInput,
             filter: SettingFilterInput): [Setting!]
    resetbackupkey: Setting
  }
  extend type Mutation {
    SettingUpdate(updateSettingData: UpdateSettingDto!): Setting
  }
`;

function init(store, seed) {
  store.settings = (seed.settings || []).map((s) => ({ ...s }));
  store.backupKeys = new Set();
}

function resolvers(store, control, { page }) {
  return {
    Setting: ({ name }) => {
      const row = store.settings.find((s) => s.name === name);
      if (!row) throw new GraphQLError('user not found');
      return row;
    },
    // In the order the rows were made; "contain" searches the names.
    Settings: ({ pagination, filter }) => {
      const contain = (filter && filter.contain) || '';
      return page(store.settings.filter((s) => !contain || s.name.includes(contain)), pagination, 10);
    },
    // The company's rows are the managers' to change: a signed-in user of another role is
    // refused (the service token of the fixtures stands for the shop's own administrator).
    SettingUpdate: ({ updateSettingData }, ctx) => {
      const username = store.sessions && store.sessions.get(ctx && ctx.token);
      const user = username && (store.users || []).find((u) => u.username === username);
      if (username && (!user || !['ADMIN', 'MANAGER'].includes(user.role))) {
        throw new GraphQLError('Forbidden', { extensions: { code: 'FORBIDDEN' } });
      }
      const { name, value } = updateSettingData;
      let row = store.settings.find((s) => s.name === name);
      if (!row) {
        row = { name, value };
        store.settings.push(row);
      }
      row.value = value;
      return row;
    },
    resetbackupkey: () => {
      const key = crypto.randomBytes(16).toString('hex');
      store.backupKeys.add(key);
      return { name: 'backupkey', value: key };
    },
  };
}

// The bytes of the server's backup for a key of resetbackupkey: each key serves once, and only
// with a valid token.
function backupFile(store, key, token) {
  if (!store.isValidToken(token)) return { status: 401 };
  if (!store.backupKeys.has(key)) return { status: 404 };
  store.backupKeys.delete(key);
  return { status: 200, body: Buffer.from(`backup of the development server ${key}\n`, 'utf8') };
}

module.exports = { typeDefs, init, resolvers, backupFile };
