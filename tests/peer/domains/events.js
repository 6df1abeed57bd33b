'use strict';
// Calendar events, optionally tied to a document (idRef, tableRef). Every call needs a signed-in
// user: administrators and managers reach every event, anyone else only the events they made;
// the ids a client sends narrow that answer and never widen it. A remove of an unknown event
// answers null.

const { GraphQLError } = require('graphql');

const eventFields = `
    date: DateTime2, type: Int, iDRef: Int, tableRef: Int, titel: String, startDate: DateTime2,
    endDate: DateTime2, repeat: Int, repeatPeriod: Int, status: Int, priority: Int,
    description: String, info: JSONObject, weekdays: Int, startTime: String, endTime: String`;

const typeDefs = /* GraphQL */ `
  type Event {
    id: Int!, ${eventFields}, endsOn: Int, endsOnAfter: Int, endsOnDate: DateTime2
  }
  input EventFilterInput {
    range: RangeInput, customerId: Int, types: [Int!], userId: Int, idRef: Int, tableRef: Int,
    dateCreateRange: RangeInput
  }
  input CreateEventInput { ${eventFields} }
  input UpdateEventInput { id: Int, ${eventFields} }
  extend type Query {
    Events(filter: EventFilterInput, pagination: PaginationInput, orderby: SortInput): [Event!]
  }
  extend type Mutation {
    EventCreate(createEventInput: CreateEventInput!): Event
    EventUpdate(updateEventInput: UpdateEventInput!): Event
    EventRemove(id: Int!): Event
  }
`;

// A seeded event may name a day of the month the server starts in ("monthDay", or "today")
// in place of its dates, so the calendar of a new run has this month's events to show.
function placed(row, now) {
  const { monthDay, today, ...rest } = row;
  if (monthDay === undefined && !today) return { ...rest };
  const d = today ? now : new Date(now.getFullYear(), now.getMonth(), monthDay);
  const pad = (n) => String(n).padStart(2, '0');
  const day = `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
  const start = rest.startTime || '00:00:00';
  return { ...rest, date: `${day}T${start}`, startDate: `${day}T${start}`,
           endDate: `${day}T${rest.endTime || start}` };
}

function init(store, seed) {
  const now = new Date();
  store.eventSeed = (seed.events || []).map((r) => placed(r, now));
  store.events = store.eventSeed.map((r) => ({ ...r }));
}

// {"reset": true} brings back the seeded events; {"addEvents": [rows]} adds rows (ids given
// by the server) and answers their ids.
function command(cmd, store) {
  if (cmd.reset) store.events = store.eventSeed.map((r) => ({ ...r }));
  if (!cmd.addEvents) return null;
  const ids = cmd.addEvents.map((r) => {
    const e = { ...placed(r, new Date()), id: store.newId() };
    store.events.push(e);
    return e.id;
  });
  return { addedEvents: ids };
}

function resolvers(store, control, helpers) {
  const { rows, page } = helpers;
  const signedIn = (ctx) => {
    const name = store.sessions && store.sessions.get(ctx && ctx.token);
    const user = (store.users || []).find((u) => u.username === name);
    if (!user) throw new GraphQLError('Unauthorized', { extensions: { code: 'UNAUTHENTICATED' } });
    return user;
  };
  const mayReach = (user, e) => user.role === 'ADMIN' || user.role === 'MANAGER' || e.userRef === user.id;
  const reachable = (ctx, id) => {
    const user = signedIn(ctx);
    const e = store.events.find((x) => x.id === id);
    return e && mayReach(user, e) ? e : null;
  };
  const out = ({ userRef, ...e }) => e;
  return {
    Events: ({ filter, pagination }, ctx) => {
      const user = signedIn(ctx);
      const f = filter || {};
      const types = f.types || [];
      const found = store.events.filter((e) => mayReach(user, e) && rows.inRange(e.startDate || e.date, f.range)
        && (!f.idRef || e.iDRef === f.idRef) && (!f.tableRef || e.tableRef === f.tableRef)
        && (types.length === 0 || types.includes(e.type)));
      return page(found.sort((a, b) => a.id - b.id), pagination, 500).map(out);
    },
    EventCreate: ({ createEventInput }, ctx) => {
      const user = signedIn(ctx);
      const e = { ...createEventInput, id: store.newId(), userRef: user.id };
      store.events.push(e);
      return out(e);
    },
    EventUpdate: ({ updateEventInput }, ctx) => {
      const e = reachable(ctx, updateEventInput.id);
      if (!e) throw new GraphQLError(`event ${updateEventInput.id} not found`);
      const { userRef } = e;
      return out(Object.assign(e, updateEventInput, { userRef }));
    },
    EventRemove: ({ id }, ctx) => {
      const e = reachable(ctx, id);
      if (!e) return null;
      store.events.splice(store.events.indexOf(e), 1);
      return out(e);
    },
  };
}

module.exports = { typeDefs, init, resolvers, command };
