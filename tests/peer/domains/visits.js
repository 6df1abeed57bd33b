'use strict';
// Visits of customers by visitors, the tree of places and the visitors' tracking points.
// A visit or a point that the client sends with an idempotency key is created once.
// A signed-in user who is neither ADMIN nor MANAGER is answered only his own visits and points
// (his person, the customer record of his user), whoever the filter names. A seeded "todayTrack"
// becomes points of today, so the sample shop has a day to show on the tracking map.

const visitInput = `
    date: DateTime2, dateNext: DateTime2, visitorRef: Int, customerRef: Int, typeRef: Int,
    status: Int, stayingTime: Int, description: String, latitudes: Float, longitudes: Float,
    position: String`;
const placeInput = `
    name: String, isParent: Boolean, parentID: Int, childCount: Int, orderNumber: Int,
    description: String`;

const typeDefs = /* GraphQL */ `
  enum VisitField { id date }
  enum PlaceField { id name }
  enum TrackingField { id date }
  type Visit {
    id: Int!, date: DateTime2!, dateNext: DateTime2, description: String, stayingTime: Int!,
    visitorRef: Int!, Visitor: NamedRef, customerRef: Int!, Customer: NamedRef, typeRef: Int,
    status: Int!, Type: NamedRef, latitudes: Float!, longitudes: Float!, position: String
  }
  type Place {
    id: Int!, name: String!, isParent: Boolean!, parentID: Int!, orderNumber: Int,
    childCount: Int!, description: String
  }
  type Tracking {
    id: Int!, date: DateTime2!, visitorRef: Int!, Visitor: NamedRef, typeRef: Int!,
    distance: Int!, latitudes: Float!, longitudes: Float!, description: String
  }
  input VisitOrderInput { field: VisitField!, sortType: OrderDirection }
  input VisitFilterInput {
    customerId: Int, visitorId: Int, typeRef: Int, status: Int, state: Int, contain: String,
    range: RangeInput
  }
  input CreateVisitDto { ${visitInput}, idempotencyKey: String }
  input UpdateVisitDto { id: Int!, ${visitInput} }
  input PlaceOrderInput { field: PlaceField!, sortType: OrderDirection }
  input PlaceFilterInput { categoryId: Int, contain: String }
  input CreatePlaceDto { ${placeInput} }
  input UpdatePlaceDto { id: Int!, ${placeInput} }
  input TrackingOrderInput { field: TrackingField!, sortType: OrderDirection }
  input TrackingFilterInput { accountRef: Int, contain: String, range: RangeInput }
  input CreateTrackingDto {
    date: DateTime2!, visitorRef: Int!, typeRef: Int!, latitudes: Float, longitudes: Float,
    distance: Int, description: String, idempotencyKey: String
  }
  extend type Query {
    Visit(id: Int): Visit
    Visits(pagination: PaginationInput, orderby: VisitOrderInput, filter: VisitFilterInput): [Visit!]
    VisitLasts(pagination: PaginationInput, orderby: VisitOrderInput, filter: VisitFilterInput): [Visit!]
    VisitLast(idCustomer: Int): Visit
    Place(id: Int): Place
    Places(pagination: PaginationInput, orderby: PlaceOrderInput, filter: PlaceFilterInput): [Place!]
    Tracking(id: Int): Tracking
    Trackings(pagination: PaginationInput, orderby: TrackingOrderInput, filter: TrackingFilterInput): [Tracking!]
  }
  extend type Mutation {
    VisitCreate(newVisitData: CreateVisitDto!): Visit
    VisitUpdate(updateVisitData: UpdateVisitDto!): Visit
    VisitRemove(id: Int): Visit
    PlaceCreate(newPlaceData: CreatePlaceDto!): Place
    PlaceUpdate(updatePlaceData: UpdatePlaceDto!): Place
    PlaceRemove(id: Int): Place
    TrackingCreate(newTrackingData: CreateTrackingDto!): Tracking
  }
`;

function init(store, seed) {
  const v = seed.visits || {};
  store.visitSeed = (v.visits || []).map((r) => ({ ...r }));
  store.visits = store.visitSeed.map((r) => ({ ...r }));
  store.places = (v.places || []).map((r) => ({ ...r }));
  store.trackings = (v.trackings || []).map((r) => ({ ...r }));
  // The visit types are entries of the lookup list (part 12), kept with the catalogue's.
  if (store.itemgroups) for (const t of v.visitTypes || []) store.itemgroups.push({ ...t, part: 12 });
  for (const track of v.todayTrack || []) {
    const start = new Date();
    start.setHours(8, 0, 0, 0);
    track.points.forEach(([latitudes, longitudes], i) => {
      const at = new Date(start.getTime() + i * 20 * 60000);
      store.trackings.push({ id: store.newId(),
        date: localIso(at), visitorRef: track.visitorRef, typeRef: i === 0 ? 1 : 2, distance: i === 0 ? 0 : 350,
        latitudes, longitudes, description: '' });
    });
  }
}

// "yyyy-MM-ddTHH:mm:ss.mmm" in local time, as the program sends its dates.
function localIso(d) {
  const p = (n, w = 2) => String(n).padStart(w, '0');
  return `${d.getFullYear()}-${p(d.getMonth() + 1)}-${p(d.getDate())}T${p(d.getHours())}:${p(d.getMinutes())}:`
    + `${p(d.getSeconds())}.${p(d.getMilliseconds(), 3)}`;
}

function resolvers(store, control, helpers) {
  const { rows, page } = helpers;
  const named = (id) => (id ? { id, name: (store.customer(id) || { name: '' }).name } : null);
  // A visitor is a person: the user whose person it is, else the customer record itself.
  const visitor = (id) => {
    const u = (store.users || []).find((x) => x.customerId && x.customerId === id);
    const c = u ? null : store.customer(id);
    if (!u && !c) return null;
    return { id, name: u ? u.name : c.name };
  };
  const userOf = (ctx) => {
    const name = store.sessions && store.sessions.get(ctx && ctx.token);
    return (store.users || []).find((u) => u.username === name) || null;
  };
  // The person whose rows the user may see; null for those who see everyone.
  const ownPerson = (ctx) => {
    const user = userOf(ctx);
    if (!user || user.role === 'ADMIN' || user.role === 'MANAGER') return null;
    return user.customerId || -1;
  };
  const visitOut = (v) => v && { ...v, Visitor: visitor(v.visitorRef), Customer: named(v.customerRef),
    Type: v.typeRef ? { id: v.typeRef, name: ((store.itemgroups || []).find((g) => g.id === v.typeRef) || { name: '' }).name } : null };
  const trackingOut = (t) => t && { ...t, Visitor: visitor(t.visitorRef) };
  const byDirection = (orderby, key) => {
    const dir = orderby && orderby.sortType === 'DESC' ? -1 : 1;
    const field = (orderby && orderby.field) || 'id';
    return (a, b) => (field === 'date' ? dir * (Date.parse(a.date) - Date.parse(b.date)) : 0)
      || (field === key ? dir * String(a[key]).localeCompare(String(b[key])) : 0) || dir * (a.id - b.id);
  };
  const visitRows = (filter) => {
    const f = filter || {};
    const contain = (f.contain || '').toLowerCase();
    return store.visits.filter((v) => (!f.customerId || v.customerRef === f.customerId)
      && (!f.visitorId || v.visitorRef === f.visitorId) && (!f.typeRef || v.typeRef === f.typeRef)
      && (f.status === undefined || f.status === null || v.status === f.status)
      && rows.inRange(v.date, f.range)
      && (!contain || String(v.description || '').toLowerCase().includes(contain)));
  };
  const latestOf = (customerRef) => store.visits.filter((v) => v.customerRef === customerRef)
    .sort((a, b) => Date.parse(b.date) - Date.parse(a.date) || b.id - a.id)[0] || null;
  return {
    Visit: ({ id }) => visitOut(rows.find(store.visits, id)),
    Visits: ({ pagination, orderby, filter }, ctx) => {
      const own = ownPerson(ctx);
      const f = own === null ? filter : { ...(filter || {}), visitorId: own };
      return page(visitRows(f).sort(byDirection(orderby)), pagination, 20).map(visitOut);
    },
    VisitLasts: ({ pagination, orderby, filter }, ctx) => {
      const own = ownPerson(ctx);
      const f = own === null ? filter : { ...(filter || {}), visitorId: own };
      const customers = [...new Set(visitRows(f).map((v) => v.customerRef))];
      return page(customers.map(latestOf).sort(byDirection(orderby)), pagination, 20).map(visitOut);
    },
    VisitLast: ({ idCustomer }) => visitOut(latestOf(idCustomer)),
    VisitCreate: ({ newVisitData }) => {
      const v = { description: '', stayingTime: 0, status: 0, latitudes: 0, longitudes: 0, position: '',
        ...rows.fields(newVisitData), id: store.newId() };
      store.visits.push(v);
      return visitOut(v);
    },
    VisitUpdate: ({ updateVisitData }) =>
      visitOut(Object.assign(rows.mustFind(store.visits, updateVisitData.id, 'visit'), updateVisitData)),
    VisitRemove: ({ id }) => visitOut(rows.remove(store.visits, id, 'visit')),
    Place: ({ id }) => rows.find(store.places, id),
    Places: ({ pagination, orderby, filter }) => {
      // The category of a place list is the area the places lie in (0: every place).
      const contain = ((filter && filter.contain) || '').toLowerCase();
      const area = (filter && filter.categoryId) || 0;
      const found = store.places.filter((p) => (!contain || p.name.toLowerCase().includes(contain))
        && (!area || p.parentID === area));
      return page(found.sort(byDirection(orderby, 'name')), pagination, 20);
    },
    PlaceCreate: ({ newPlaceData }) => {
      const p = { name: '', isParent: false, parentID: 0, childCount: 0, orderNumber: 0, description: '',
        ...newPlaceData, id: store.newId() };
      store.places.push(p);
      return p;
    },
    PlaceUpdate: ({ updatePlaceData }) =>
      Object.assign(rows.mustFind(store.places, updatePlaceData.id, 'place'), updatePlaceData),
    PlaceRemove: ({ id }) => rows.remove(store.places, id, 'place'),
    Tracking: ({ id }) => trackingOut(rows.find(store.trackings, id)),
    Trackings: ({ pagination, orderby, filter }, ctx) => {
      const own = ownPerson(ctx);
      const f = own === null ? (filter || {}) : { ...(filter || {}), accountRef: own };
      const contain = (f.contain || '').toLowerCase();
      const found = store.trackings.filter((t) => (!f.accountRef || t.visitorRef === f.accountRef)
        && rows.inRange(t.date, f.range)
        && (!contain || String(t.description || '').toLowerCase().includes(contain)
            || String((visitor(t.visitorRef) || { name: '' }).name).toLowerCase().includes(contain)));
      return page(found.sort(byDirection(orderby)), pagination, 40).map(trackingOut);
    },
    TrackingCreate: ({ newTrackingData }) => {
      const t = { latitudes: 0, longitudes: 0, distance: 0, description: '',
        ...rows.fields(newTrackingData), id: store.newId() };
      store.trackings.push(t);
      return trackingOut(t);
    },
  };
}

// POST /__control {"visits": {"reset": true}} puts back the seed visits.
function command(cmd, store) {
  const c = cmd.visits;
  if (!c) return null;
  if (c.reset) store.visits = store.visitSeed.map((r) => ({ ...r }));
  return { visits: store.visits.length };
}

module.exports = { typeDefs, init, resolvers, command };
