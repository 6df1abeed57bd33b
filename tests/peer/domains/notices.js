'use strict';
// Change notices: every invoice added, changed or removed and every journal document added
// goes to the subscribers of OrderAdded, OrderUpdated, OrderRemoved and DocAdded, carrying the
// record as the mutation answered it. A create repeated with a seen idempotency key is answered
// from memory and tells nobody again (resolvers.js wraps the creates after this).

const typeDefs = /* GraphQL */ `
  extend type Order { taxstate: Int, taxinfo: JSONObject }
  extend type Transaction { CodingType: Int }
  extend type Subscription {
    DocAdded: Doc
    OrderAdded: Order
    OrderUpdated: Order
    OrderRemoved: Order
  }
`;

const announced = { OrderCreate: 'OrderAdded', OrderUpdate: 'OrderUpdated', OrderRemove: 'OrderRemoved',
  DocCreate: 'DocAdded' };

function resolvers(store, control, helpers) {
  const { topics, makeTopic } = helpers;
  const fields = {};
  for (const topic of Object.values(announced)) {
    topics[topic] = makeTopic();
    fields[topic] = () => topics[topic].subscribe();
  }
  return fields;
}

// Runs once every root field is known: each announcing mutation publishes what it answered.
function wrap(root, helpers) {
  for (const [mutation, topic] of Object.entries(announced)) {
    const resolve = root[mutation];
    if (!resolve) continue;
    root[mutation] = (...args) => {
      const answer = resolve(...args);
      if (answer) helpers.topics[topic].publish({ [topic]: answer });
      return answer;
    };
  }
}

module.exports = { typeDefs, resolvers, wrap };
