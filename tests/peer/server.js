'use strict';
// Development GraphQL server of the Kelvoran client.
//
//   node tests/peer/server.js --port N --seed FILE
//
// Queries and mutations over HTTP at /graphql (GraphQL multipart requests too), subscriptions
// over a graphql-transport-ws web socket at the same path, files under /public/, the media
// upload at /api/medias. Data lives in memory, seeded from the JSON file. It listens on the
// loopback address only; --port 0 picks a free port. Its first line on stdout is
// "listening on port N".
//
// Tests arrange faults through POST /__control and read counters from GET /__stats
// (see control.js).

const http = require('http');
const { tileAt } = require('./tiles');
const fs = require('fs');
const path = require('path');
const { parse, validate, execute, buildSchema, getOperationAST, GraphQLError } = require('graphql');
const { WebSocketServer } = require('ws');
const { useServer } = require('graphql-ws/use/ws');
const Busboy = require('busboy');

const { typeDefs, publicFields } = require('./schema');
const { Store } = require('./store');
const { makeRoot } = require('./resolvers');
const { Control, passwordIn } = require('./control');
const settingsDomain = require('./domains/settings');

function parseArgs(argv) {
  const args = { port: 4000, seed: path.join(__dirname, 'seed.json') };
  for (let i = 2; i < argv.length; ++i) {
    if (argv[i] === '--port') args.port = Number(argv[++i]);
    else if (argv[i] === '--seed') args.seed = argv[++i];
    else if (argv[i] === '--exit-with-stdin') args.exitWithStdin = true;
  }
  return args;
}

const args = parseArgs(process.argv);
const seed = loadSeed(args.seed);
const store = new Store(seed);
const control = new Control();
const domains = require('./domains');
control.domains = domains;
for (const d of domains) if (d.init) d.init(store, seed);
require('./ledger').restate(store);
const schema = buildSchema([typeDefs, ...domains.map((d) => d.typeDefs || '')].join('\n'));
for (const d of domains) for (const f of d.publicFields || []) publicFields.add(f);
const root = makeRoot(store, control, domains);

// The named seed file, with every seed.d/*.json beside this server filling the keys it lacks,
// so each domain keeps its sample rows in a file of its own.
function loadSeed(file) {
  const seed = JSON.parse(fs.readFileSync(file, 'utf8'));
  const dir = path.join(__dirname, 'seed.d');
  const extra = fs.existsSync(dir) ? fs.readdirSync(dir).filter((n) => n.endsWith('.json')).sort() : [];
  for (const name of extra) {
    const part = JSON.parse(fs.readFileSync(path.join(dir, name), 'utf8'));
    for (const [key, value] of Object.entries(part)) if (!(key in seed)) seed[key] = value;
  }
  return seed;
}

function bearerOf(text) {
  if (typeof text !== 'string' || !text.startsWith('Bearer ')) return '';
  return text.slice('Bearer '.length);
}

// Names of the root fields an operation selects.
function rootFields(operation) {
  return operation.selectionSet.selections
    .filter((s) => s.kind === 'Field')
    .map((s) => s.name.value);
}

function unauthenticated() {
  return new GraphQLError('Unauthorized', { extensions: { code: 'UNAUTHENTICATED' } });
}

function sendJson(res, status, body) {
  const text = JSON.stringify(body);
  res.writeHead(status, { 'Content-Type': 'application/json; charset=utf-8',
                          'Content-Length': Buffer.byteLength(text) });
  res.end(text);
}

function readBody(req) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    req.on('data', (c) => chunks.push(c));
    req.on('end', () => resolve(Buffer.concat(chunks)));
    req.on('error', reject);
  });
}

// A GraphQL multipart request: "operations", "map", then the file parts named by the map.
function readMultipart(req) {
  return new Promise((resolve, reject) => {
    const fields = {};
    const files = {};
    const bb = Busboy({ headers: req.headers });
    bb.on('field', (name, value) => { fields[name] = value; });
    bb.on('file', (name, stream, info) => {
      const chunks = [];
      stream.on('data', (c) => chunks.push(c));
      stream.on('end', () => {
        const buffer = Buffer.concat(chunks);
        files[name] = { fieldName: name, filename: info.filename, mimetype: info.mimeType,
                        size: buffer.length, buffer };
      });
    });
    bb.on('close', () => resolve({ fields, files }));
    bb.on('error', reject);
    req.pipe(bb);
  });
}

function setPath(target, dotted, value) {
  const keys = dotted.split('.');
  let node = target;
  for (let i = 0; i < keys.length - 1; ++i) {
    if (node[keys[i]] === undefined || node[keys[i]] === null) node[keys[i]] = {};
    node = node[keys[i]];
  }
  node[keys[keys.length - 1]] = value;
}

async function graphqlBody(req) {
  const type = req.headers['content-type'] || '';
  if (type.startsWith('multipart/form-data')) {
    const { fields, files } = await readMultipart(req);
    const body = JSON.parse(fields.operations || '{}');
    const map = JSON.parse(fields.map || '{}');
    for (const [key, paths] of Object.entries(map)) {
      for (const p of paths) setPath(body, p, files[key] || null);
    }
    return body;
  }
  return JSON.parse((await readBody(req)).toString('utf8') || '{}');
}

async function handleGraphql(req, res) {
  let body;
  try {
    body = await graphqlBody(req);
  } catch (e) {
    return sendJson(res, 400, { errors: [{ message: 'Body is not valid JSON' }] });
  }
  const { query, variables, operationName } = body;
  let document;
  try {
    document = parse(String(query || ''));
  } catch (e) {
    return sendJson(res, 400, { errors: [{ message: e.message }] });
  }
  const errors = validate(schema, document);
  if (errors.length) return sendJson(res, 400, { errors: errors.map((e) => e.toJSON()) });
  const operation = getOperationAST(document, operationName || undefined);
  if (!operation) return sendJson(res, 400, { errors: [{ message: 'No operation to run' }] });
  if (operation.operation === 'subscription')
    return sendJson(res, 400, { errors: [{ message: 'Subscriptions run over the web socket' }] });

  const fields = rootFields(operation);
  control.count(fields);
  if (operation.operation === 'mutation') control.recordMutation(fields, variables);
  const token = bearerOf(req.headers.authorization);
  const fault = control.takeFault(fields);
  if (fault) {
    const echo = { token, password: passwordIn(variables) };
    const handled = await control.apply(fault, req, res, sendJson, echo);
    if (handled) return;
  }

  const chaos = control.chaosFor(fields);
  if (chaos === 'drop') return req.socket.destroy();
  if (chaos === 'fail') return sendJson(res, 200, { errors: [{ message: 'random failure' }], data: null });
  if (chaos === 'delay') {
    await new Promise((r) => setTimeout(r, control.random() * (control.chaos.delayMs || 300)));
  }

  const authorized = store.isValidToken(token);
  if (!authorized && fields.some((f) => !publicFields.has(f))) {
    return sendJson(res, 200, { errors: [unauthenticated().toJSON()], data: null });
  }
  const result = await execute({
    schema, document, rootValue: root, variableValues: variables || {},
    operationName: operationName || undefined, contextValue: { token, authorized },
  });
  if (chaos === 'lose') return req.socket.destroy();
  sendJson(res, 200, result);
}

async function handleMediaUpload(req, res) {
  if (!store.isValidToken(bearerOf(req.headers.authorization)))
    return sendJson(res, 401, { message: 'Unauthorized' });
  const type = req.headers['content-type'] || '';
  if (!type.startsWith('multipart/form-data'))
    return sendJson(res, 400, { message: 'multipart/form-data expected' });
  const { files } = await readMultipart(req);
  const file = files.myFile;
  if (!file) return sendJson(res, 400, { message: 'part "myFile" missing' });
  control.count(['api/medias']);
  const fault = control.takeFault(['api/medias'], true);
  const echo = { token: bearerOf(req.headers.authorization) };
  if (fault && (await control.apply(fault, req, res, sendJson, echo))) return;
  const stored = store.storeFile('media', file);
  sendJson(res, 201, { filename: stored.filename, size: stored.size, mimetype: stored.mimetype });
}

function handlePublic(req, res, pathname) {
  const file = store.publicFile(decodeURIComponent(pathname.slice('/public/'.length)));
  if (!file) {
    res.writeHead(404);
    return res.end();
  }
  res.writeHead(200, { 'Content-Type': file.mimetype || 'application/octet-stream',
                       'Content-Length': file.buffer.length });
  res.end(file.buffer);
}

const server = http.createServer(async (req, res) => {
  const url = new URL(req.url, 'http://127.0.0.1');
  try {
    if (url.pathname === '/graphql' && req.method === 'POST') return await handleGraphql(req, res);
    if (url.pathname === '/api/medias' && req.method === 'POST')
      return await handleMediaUpload(req, res);
    if (url.pathname.startsWith('/public/') && req.method === 'GET')
      return handlePublic(req, res, url.pathname);
    if (url.pathname.startsWith('/tiles/') && req.method === 'GET') {
      control.count(['tiles']);
      const tile = tileAt(url.pathname);
      if (!tile) {
        res.writeHead(404);
        return res.end();
      }
      res.writeHead(200, { 'Content-Type': 'image/png', 'Content-Length': tile.length });
      return res.end(tile);
    }
    if (url.pathname.startsWith('/api/files/backupDownload/') && req.method === 'GET') {
      control.count(['api/files/backupDownload']);
      const key = decodeURIComponent(url.pathname.slice('/api/files/backupDownload/'.length));
      const answer = settingsDomain.backupFile(store, key, bearerOf(req.headers.authorization));
      res.writeHead(answer.status, answer.body ? { 'Content-Type': 'application/octet-stream',
                                                   'Content-Length': answer.body.length } : {});
      return res.end(answer.body);
    }
    if (url.pathname === '/__control' && req.method === 'POST') {
      const command = JSON.parse((await readBody(req)).toString('utf8') || '{}');
      return sendJson(res, 200, control.command(command, store, wss));
    }
    if (url.pathname === '/__stats' && req.method === 'GET') return sendJson(res, 200, control.stats);
    res.writeHead(404);
    res.end();
  } catch (e) {
    if (!res.headersSent) sendJson(res, 500, { errors: [{ message: String(e && e.message) }] });
  }
});

const wss = new WebSocketServer({
  server,
  path: '/graphql',
  handleProtocols: (protocols) => (protocols.has('graphql-transport-ws') ? 'graphql-transport-ws' : false),
});
wss.on('connection', () => { control.stats.wsConnections += 1; });

const countedBy = new WeakMap(); // connection context -> { subscription id: stats it counted in }

useServer({
  schema,
  roots: { subscription: root, query: root, mutation: root },
  onConnect: (ctx) => {
    const token = bearerOf(ctx.connectionParams && ctx.connectionParams.authorization);
    const ok = store.isValidToken(token);
    if (ok) control.stats.wsAuthorized += 1;
    else control.stats.wsRejected += 1;
    return ok;
  },
  onSubscribe: (ctx, id, payload) => {
    control.stats.subscriptions += 1;
    control.stats.activeSubscriptions += 1;
    control.count([`ws:${payload.operationName || 'anonymous'}`]);
    // A subscription that ends after a reset must not count against the fresh counters.
    countedBy.set(ctx, { ...(countedBy.get(ctx) || {}), [id]: control.stats });
  },
  onComplete: (ctx, id) => {
    const counted = countedBy.get(ctx) || {};
    if (counted[id]) counted[id].activeSubscriptions -= 1;
    delete counted[id];
  },
  onPing: () => { control.stats.wsPings += 1; },
  context: (ctx) => ({ authorized: true, token: bearerOf(ctx.connectionParams && ctx.connectionParams.authorization) }),
}, wss);

server.listen(args.port, '127.0.0.1', () => {
  process.stdout.write(`listening on port ${server.address().port}\n`);
});

function stop() {
  for (const client of wss.clients) client.terminate();
  server.close(() => process.exit(0));
  setTimeout(() => process.exit(0), 500).unref();
}
process.on('SIGTERM', stop);
process.on('SIGINT', stop);
// Under a test the server ends with its parent: the parent holds our stdin open.
if (args.exitWithStdin) {
  process.stdin.on('end', stop);
  process.stdin.resume();
}
