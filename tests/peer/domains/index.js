'use strict';
// Every domain of the development server, one file each. A domain file exports
//   typeDefs   its types and `extend type Query/Mutation/Subscription { ... }` fields
//   init(store, seed)            optional: takes its rows from the merged seed into the store
//   resolvers(store, control, helpers)  its root fields, by name
//   publicFields                 optional: root fields that answer without a session
//   command(cmd, store)          optional: its part of POST /__control; answers what it adds
//   wrap(root, helpers)          optional: runs once every root field is known
// Adding a domain is one line below.
module.exports = [
  require('./customers'),
  require('./settings'),
  require('./auth'),
  require('./accounting'),
  require('./orders'),
  require('./catalogue'),
  require('./cheques'),
  require('./inout'),
  require('./instalments'),
  require('./visits'),
  require('./chat'),
  require('./events'),
  require('./wastage'),
  require('./reports'),
  require('./notices'),
  require('./line_log'),
];
