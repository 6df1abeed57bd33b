'use strict';
// What a test may arrange on the development server, and the counters it may read.
//
// POST /__control with a JSON object holding any of:
//   {"fault": F}            queue a fault; F = {"kind", "operation"?, "count"? (default 1, -1 = always), ...}
//       kind "delay"        wait F.ms, then answer as usual
//       kind "status"       answer HTTP F.status with F.body, or {"errors":[{"message": F.message}]}
//       kind "graphqlError" answer 200 {"errors":[{"message": F.message, "extensions": F.extensions}], "data": null}
//       kind "answer"       answer 200 with F.body as it is
//       kind "drop"         close the connection without an answer
//       kind "redirect"     answer HTTP F.status (default 307) with Location F.location
//       kind "drip"         send the headers, then one space every F.everyMs (default 1000) for
//                           F.spaces spaces (default 60), then an error answer
//       kind "headersOnly"  send the headers, then nothing until the client gives up
//   {"reset": true}         drop every queued fault and zero the counters
//   {"dropSockets": true}   cut every web-socket connection
//   {"publish": {"topic": "ChatAdded", "payload": {...}}}   deliver one subscription event
//   {"addToken": "..."}     accept one more bearer token
//   {"chaos": C}            from now on, each request that names one of C.operations (any when
//                           absent) meets at random, by the shares given: C.drop (the connection
//                           is closed before the server acts), C.fail (an error answer), C.lose
//                           (the server acts, then the connection is closed without the
//                           answer), C.delay (the answer waits up to C.delayMs, default 300,
//                           then comes as usual). C.seed makes the sequence repeatable.
//                           {"chaos": null} ends it.
//   {"rows": "a.b"}         answers {"rows": the store's value at that path} (what a test checks)
//   {"mutations": true}     answers {"mutations": [{"fields", "variables"}]}: every mutation
//                           received since the last reset (the latest 20000), as sent
//   other keys              a domain's own arrangements (its `command`, see domains/index.js),
//                           e.g. {"orders": {"allowNegativeSell": false}}: sales above the stock
//                           are refused (domains/orders.js)
//   {"publicFile": {"path": "avatar/profile/0.webp", "base64": "...", "mimetype"?}}
//                           serves the file under /public/ at that path; without "base64" the
//                           file is removed (a 404 from then on)
//   a fault's "after": N    lets N matching requests pass before it applies
//   a fault's texts may echo what the request carried, as a server that quotes it back does:
//   "{{token}}" is the request's bearer token, "{{password}}" the first value under a key
//   holding "password" in its variables; "{{token:json}}" gives it escaped for a JSON string,
//   ":url" percent-encoded, ":upper" in capitals. Every text of the fault (message,
//   extensions, body) is filled in.
// GET /__stats answers the counters: requests per root field, web-socket connections, pings,
// subscriptions.

function freshStats() {
  return { requests: {}, chaos: { drop: 0, fail: 0, lose: 0, delay: 0 }, wsConnections: 0, wsAuthorized: 0, wsRejected: 0, wsPings: 0,
           subscriptions: 0, activeSubscriptions: 0 };
}

const shapes = {
  '': (v) => v,
  json: (v) => JSON.stringify(v).slice(1, -1),
  url: (v) => encodeURIComponent(v),
  upper: (v) => v.toUpperCase(),
};

// The fault with its placeholders filled in from the request, at any depth.
function echoed(value, echo) {
  if (typeof value === 'string') {
    return value.replace(/\{\{(token|password)(?::(json|url|upper))?\}\}/g,
                         (_, what, shape) => shapes[shape || ''](String(echo[what] || '')));
  }
  if (Array.isArray(value)) return value.map((v) => echoed(v, echo));
  if (value && typeof value === 'object') {
    const out = {};
    for (const [k, v] of Object.entries(value)) out[k] = echoed(v, echo);
    return out;
  }
  return value;
}

// The first value under a key holding "password", at any depth.
function passwordIn(value) {
  if (!value || typeof value !== 'object') return undefined;
  for (const [k, v] of Object.entries(value)) {
    if (/password/i.test(k) && typeof v === 'string') return v;
    const inner = passwordIn(v);
    if (inner !== undefined) return inner;
  }
  return undefined;
}

class Control {
  constructor() {
    this.faults = [];
    this.stats = freshStats();
    this.topics = {};
    this.chaos = null;
    this.seed = 1;
    this.mutations = [];
  }

  // Keeps what a mutation carried, for a test that checks every request a client sent.
  recordMutation(fields, variables) {
    this.mutations.push({ fields, variables: variables || {} });
    if (this.mutations.length > 20000) this.mutations.shift();
  }

  // A repeatable sequence in [0, 1) (mulberry32).
  random() {
    let t = (this.seed = (this.seed + 0x6d2b79f5) | 0);
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  }

  // What the chaos of the moment does to a request for these root fields: 'drop', 'fail',
  // 'lose', 'delay' or null.
  chaosFor(fields) {
    const c = this.chaos;
    if (!c || (c.operations && !fields.some((f) => c.operations.includes(f)))) return null;
    const r = this.random();
    let edge = 0;
    for (const kind of ['drop', 'fail', 'lose', 'delay']) {
      edge += c[kind] || 0;
      if (r < edge) {
        this.stats.chaos[kind] += 1;
        return kind;
      }
    }
    return null;
  }

  count(fields) {
    for (const f of fields) this.stats.requests[f] = (this.stats.requests[f] || 0) + 1;
  }

  // `named`: only a fault that names one of the fields, not one meant for any operation.
  takeFault(fields, named = false) {
    const index = this.faults.findIndex((f) => (!named && !f.operation) || fields.includes(f.operation));
    if (index < 0) return null;
    const fault = this.faults[index];
    if (fault.after > 0) {
      fault.after -= 1;
      return null;
    }
    if (fault.count !== -1) {
      fault.count = (fault.count || 1) - 1;
      if (fault.count <= 0) this.faults.splice(index, 1);
    }
    return fault;
  }

  // Answers true when the fault has answered the request itself. `echo` holds what the
  // request carried ({token, password}) for the fault's placeholders.
  async apply(fault, req, res, sendJson, echo = {}) {
    fault = echoed(fault, echo);
    switch (fault.kind) {
      case 'delay':
        await new Promise((r) => setTimeout(r, fault.ms || 0));
        return false;
      case 'status':
        sendJson(res, fault.status || 500, fault.body || { errors: [{ message: fault.message || 'Server error' }] });
        return true;
      case 'graphqlError':
        sendJson(res, 200, { errors: [{ message: fault.message || 'Error', extensions: fault.extensions || {} }],
                             data: null });
        return true;
      case 'answer':
        sendJson(res, 200, fault.body);
        return true;
      case 'drop':
        req.socket.destroy();
        return true;
      case 'redirect':
        res.writeHead(fault.status || 307, { Location: fault.location });
        res.end();
        return true;
      case 'drip':
      case 'headersOnly': {
        res.writeHead(200, { 'Content-Type': 'application/json' });
        res.flushHeaders();
        if (fault.kind === 'headersOnly') return true;
        let left = fault.spaces || 60;
        const timer = setInterval(() => {
          if (left-- > 0) return res.write(' ');
          clearInterval(timer);
          res.end(JSON.stringify({ errors: [{ message: 'dripped answer' }], data: null }));
        }, fault.everyMs || 1000);
        res.on('close', () => clearInterval(timer));
        return true;
      }
      default:
        return false;
    }
  }

  command(cmd, store, wss) {
    if (cmd.reset) {
      this.faults = [];
      this.stats = freshStats();
    }
    if (cmd.reset) {
      this.chaos = null;
      this.mutations = [];
    }
    if (cmd.mutations) return { ok: true, mutations: this.mutations };
    if (cmd.fault) this.faults.push({ ...cmd.fault });
    if ('chaos' in cmd) {
      this.chaos = cmd.chaos;
      if (cmd.chaos && cmd.chaos.seed) this.seed = cmd.chaos.seed;
    }
    if (cmd.rows) {
      let value = store;
      for (const key of String(cmd.rows).split('.')) value = value == null ? undefined : value[key];
      return { ok: true, rows: value === undefined ? null : value };
    }
    if (cmd.addToken) store.tokens.add(cmd.addToken);
    if (cmd.publicFile) {
      const { path, base64, mimetype } = cmd.publicFile;
      if (base64 === undefined) store.publicFiles.delete(path);
      else store.publicFiles.set(path, { buffer: Buffer.from(base64, 'base64'),
                                         mimetype: mimetype || 'application/octet-stream' });
    }
    if (cmd.dropSockets) for (const client of wss.clients) client.terminate();
    const answer = { ok: true };
    for (const d of this.domains || []) if (d.command) Object.assign(answer, d.command(cmd, store) || {});
    if (cmd.publish) {
      const topic = this.topics[cmd.publish.topic];
      if (!topic) return { ok: false, message: `no topic ${cmd.publish.topic}` };
      topic.publish({ [cmd.publish.topic]: cmd.publish.payload });
    }
    return answer;
  }
}

module.exports = { Control, passwordIn };
