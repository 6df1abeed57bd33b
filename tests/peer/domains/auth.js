'use strict';
// Signing in, registration, user profiles and the access rows of the roles.
//
// Passwords are kept as scrypt digests ("scrypt:<salt hex>:<digest hex>"), as a real server
// keeps them; `login` issues a fresh random token that the server accepts from then on.
// A wrong user name or password is refused with the code UNAUTHENTICATED.
// A password that someone else chose (an account an administrator made, or a password an
// administrator set) must be changed by its user: the profile says so until the user sets
// one. Such an account also gets a one-time code (`activekey`) to hand to its user instead
// of the password.

const crypto = require('crypto');
const { GraphQLError } = require('graphql');

// UpdateCustomerDto, which a profile's customer travels in, is the customers domain's.
const typeDefs = /* GraphQL */ `
  enum AppRoles { NON GUEST CUSTOMER VISITOR STOREKEEPER CASHER MANAGER ADMIN DISTRIBUTOR SELLER }

  type Token {
    accessToken: String!, refreshToken: String!, expires: String!, expiresPrettyPrint: String!,
    role: String!
  }
  type Profile {
    id: Int!, username: String!, name: String, customerId: Int!, email: String!,
    activekey: String, role: String!, groupRef: Int, active: Int, mustChangePassword: Boolean,
    description: String,
    deviceID: String, uniqueID: String, branchID: Int, taxInfo: JSONObject, info: JSONObject,
    Customer: Customer
  }
  type RegisterAnswer {
    accessToken: String, refreshToken: String, expires: String, expiresPrettyPrint: String,
    user: Profile
  }
  type Access { id: Int!, groupRef: Int!, typeRef: Int!, value: Int! }

  input LoginInput {
    username: String!, password: String!, key: String, deviceID: String, uniqueID: String,
    info: JSONObject
  }
  input SignUpInput {
    email: String, mobile: String, username: String!, name: String!, password: String!,
    customerId: Int, customer: CreateCustomerDto, groupRef: Int, role: AppRoles
  }
  input UpdateProfileInput {
    username: String!, name: String!, password: String!, email: String, role: AppRoles,
    customerId: Int, customer: UpdateCustomerDto, active: Int
  }
  input ProfileFilterInput { categoryId: Int, contain: String }
  input AccessOrderInput { sortType: OrderDirection }
  input AccessFilterInput { contain: String }
  input AccessUpdateInput { id: Int, groupRef: Int, typeRef: Int, value: Int }

  extend type Query {
    login(data: LoginInput!): Token
    Profile(username: String, customerId: Int): Profile
    Profiles(pagination: PaginationInput, orderby: SortInput, filter: ProfileFilterInput): [Profile!]
    Accesses(pagination: PaginationInput, orderby: AccessOrderInput, filter: AccessFilterInput): [Access!]
  }
  extend type Mutation {
    register(data: SignUpInput!): RegisterAnswer
    deleteAccount(data: SignUpInput!): JSONObject
    ProfileUpdate(updateProfileData: UpdateProfileInput!): Profile
    ProfileRemove(username: String!): Profile
    AccessUpdate(updateAccessData: AccessUpdateInput!): Access
  }
`;

function digest(password) {
  const salt = crypto.randomBytes(16).toString('hex');
  return `scrypt:${salt}:${crypto.scryptSync(password, salt, 32).toString('hex')}`;
}

function passwordMatches(stored, password) {
  const [kind, salt, hex] = String(stored || '').split(':');
  if (kind !== 'scrypt' || !salt || !hex) return false;
  const expected = Buffer.from(hex, 'hex');
  const actual = crypto.scryptSync(String(password), salt, expected.length);
  return crypto.timingSafeEqual(expected, actual);
}

// Six digits, uniformly drawn.
function oneTimeCode() {
  return String(crypto.randomInt(0, 1000000)).padStart(6, '0');
}

function refused(message, code) {
  return new GraphQLError(message, { extensions: { code } });
}

function init(store, seed) {
  store.users = (seed.users || []).map((u) => ({ ...u }));
  store.accesses = (seed.accesses || []).map((a) => ({ ...a }));
  store.sessions = new Map(Object.entries(seed.sessions || {}));
  for (const token of store.sessions.keys()) store.tokens.add(token);
}

function resolvers(store, control, helpers) {
  const userNamed = (name) => store.users.find((u) => u.username === name) || null;
  const signedIn = (ctx) => userNamed(store.sessions.get(ctx && ctx.token));
  const customerOf = (user) => store.customer(user.customerId) || null;
  // What the server shows of a user: never the password digest.
  const profile = (user) => user && ({
    id: user.id, username: user.username, name: user.name, customerId: user.customerId || 0,
    email: user.email || '', activekey: user.activekey || '', role: user.role,
    groupRef: user.groupRef || 0, active: user.active ?? 1,
    mustChangePassword: !!user.mustChangePassword, description: user.description || '',
    deviceID: '', uniqueID: user.uniqueID || '', branchID: 0, taxInfo: {}, info: user.info || {},
    Customer: customerOf(user),
  });
  const requireRole = (ctx, roles) => {
    const user = signedIn(ctx);
    if (!user || !roles.includes(user.role)) throw refused('Forbidden', 'FORBIDDEN');
    return user;
  };
  const isAdministrator = (user) => !!user && (user.role === 'ADMIN' || user.role === 'MANAGER');
  const checkPassword = (password) => {
    if (String(password).length < 8) throw refused('password too short', 'BAD_USER_INPUT');
  };
  // A password set for another user is that user's to replace.
  const setPassword = (user, password, by) => {
    checkPassword(password);
    user.password = digest(password);
    user.mustChangePassword = by !== user;
    if (user.mustChangePassword) user.activekey = oneTimeCode();
  };
  const issueToken = (user) => {
    const token = crypto.randomBytes(24).toString('hex');
    store.tokens.add(token);
    store.sessions.set(token, user.username);
    const expires = new Date(Date.now() + 12 * 3600 * 1000);
    return { accessToken: token, refreshToken: crypto.randomBytes(24).toString('hex'),
             expires: expires.toISOString(), expiresPrettyPrint: '12 hours', role: user.role };
  };

  return {
    login: ({ data }) => {
      const user = userNamed(data.username);
      if (!user || !passwordMatches(user.password, data.password))
        throw refused('Invalid username or password', 'UNAUTHENTICATED');
      user.uniqueID = data.uniqueID || '';
      user.info = data.info || {};
      return issueToken(user);
    },
    register: ({ data }, ctx) => {
      if (userNamed(data.username)) throw refused('username exists', 'BAD_USER_INPUT');
      // An administrator registers accounts for others, with their role; anyone else only
      // a customer account of their own.
      const by = signedIn(ctx);
      const admin = isAdministrator(by);
      const user = {
        id: store.newId(), username: data.username, name: data.name, email: data.email || '',
        role: admin && data.role ? data.role : 'CUSTOMER', customerId: data.customerId || 0,
        active: 1, activekey: '',
      };
      setPassword(user, data.password, admin ? by : user);
      store.users.push(user);
      return { ...issueToken(user), user: profile(user) };
    },
    // Users remove their own account (a password given must be theirs); an administrator
    // removes the account of someone who is not an administrator.
    deleteAccount: ({ data }, ctx) => {
      const me = signedIn(ctx);
      if (!me) throw refused('Forbidden', 'FORBIDDEN');
      const user = userNamed(data.username);
      if (!user) throw refused('user not found', 'NOT_FOUND');
      const own = user === me;
      if (own && data.password && !passwordMatches(user.password, data.password))
        throw refused('Forbidden', 'FORBIDDEN');
      if (!own && (!isAdministrator(me) || isAdministrator(user)))
        throw refused('Forbidden', 'FORBIDDEN');
      store.users = store.users.filter((u) => u !== user);
      for (const [token, name] of store.sessions) if (name === user.username) {
        store.sessions.delete(token);
        store.tokens.delete(token);
      }
      return { id: user.id, username: user.username };
    },
    Profile: ({ username, customerId }, ctx) => {
      if (username) return profile(userNamed(username));
      if (customerId) return profile(store.users.find((u) => u.customerId === customerId) || null);
      return profile(signedIn(ctx));
    },
    Profiles: ({ pagination, filter }) => {
      const contain = (filter && filter.contain) || '';
      const rows = store.users.filter((u) => !contain || u.username.includes(contain)
                                           || String(u.name).includes(contain));
      return helpers.page(rows, pagination, 10).map(profile);
    },
    ProfileUpdate: ({ updateProfileData: d }, ctx) => {
      const me = signedIn(ctx);
      if (!me) throw refused('Forbidden', 'FORBIDDEN');
      const admin = isAdministrator(me);
      let user = userNamed(d.username);
      if (!admin && user !== me) throw refused('Forbidden', 'FORBIDDEN');
      if (!user && !d.password) throw refused('a new account needs a password', 'BAD_USER_INPUT');
      if (!user) {
        user = { id: store.newId(), username: d.username, active: 1, activekey: '' };
        store.users.push(user);
      }
      user.name = d.name;
      user.email = d.email || '';
      user.customerId = d.customerId || 0;
      if (admin && d.role) user.role = d.role;
      if (admin && d.active !== undefined && d.active !== null) user.active = d.active ? 1 : 0;
      // An empty password leaves the password as it is.
      if (d.password) setPassword(user, d.password, me);
      return profile(user);
    },
    ProfileRemove: ({ username }, ctx) => {
      requireRole(ctx, ['ADMIN', 'MANAGER']);
      const user = userNamed(username);
      if (!user) throw refused('user not found', 'NOT_FOUND');
      store.users = store.users.filter((u) => u !== user);
      return profile(user);
    },
    Accesses: () => store.accesses,
    AccessUpdate: ({ updateAccessData: d }, ctx) => {
      requireRole(ctx, ['ADMIN']);
      let row = store.accesses.find((a) => a.id === d.id)
             || store.accesses.find((a) => a.groupRef === d.groupRef && a.typeRef === d.typeRef);
      if (!row) {
        row = { id: store.newId(), groupRef: d.groupRef, typeRef: d.typeRef, value: 0 };
        store.accesses.push(row);
      }
      Object.assign(row, { groupRef: d.groupRef ?? row.groupRef, typeRef: d.typeRef ?? row.typeRef,
                           value: d.value ?? row.value });
      return row;
    },
  };
}

// {"setPassword": {"username", "password"}}: the user signs in with that password from now on
// (what a change made elsewhere leaves behind).
function command(cmd, store) {
  if (!cmd.setPassword) return {};
  const user = store.users.find((u) => u.username === cmd.setPassword.username);
  if (!user) return { ok: false, message: `no user ${cmd.setPassword.username}` };
  user.password = digest(String(cmd.setPassword.password));
  return {};
}

module.exports = { typeDefs, init, resolvers, command, publicFields: ['login', 'register'] };
