'use strict';
// Calendar events, optionally tied to a document (idRef, tableRef). A remove of an unknown
// event answers null.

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
  return {
    Events: ({ filter, pagination }) => {
      const f = filter || {};
      const types = f.types || [];
      const found = store.events.filter((e) => rows.inRange(e.startDate || e.date, f.range)
        && (!f.idRef || e.iDRef === f.idRef) && (!f.tableRef || e.tableRef === f.tableRef)
        && (types.length === 0 || types.includes(e.type)));
      return page(found.sort((a, b) => a.id - b.id), pagination, 500);
    },
    EventCreate: ({ createEventInput }) => {
      const e = { ...createEventInput, id: store.newId() };
      store.events.push(e);
      return e;
    },
    EventUpdate: ({ updateEventInput }) => {
      const e = store.events.find((x) => x.id === updateEventInput.id);
      if (!e) throw new GraphQLError(`event ${updateEventInput.id} not found`);
      return Object.assign(e, updateEventInput);
    },
    EventRemove: ({ id }) => {
      const i = store.events.findIndex((x) => x.id === id);
      return i < 0 ? null : store.events.splice(i, 1)[0];
    },
  };
}

module.exports = { typeDefs, init, resolvers, command };
