'use strict';
// The in-memory data of the development server, seeded from a JSON file.

class Store {
  constructor(seed) {
    this.tokens = new Set(seed.tokens || []);
    this.appinfo = seed.appinfo || {};
    this.customers = (seed.customers || []).map((c) => ({ ...c }));
    this.files = (seed.files || []).map((f) => ({ ...f }));
    this.orderLines = seed.orderLines || [];
    this.statistics = seed.statistics || [];
    this.publicFiles = new Map(); // path below /public/ -> { buffer, mimetype }
    this.idempotent = new Map(); // "<field>:<key>" -> first result
    this.nextId = 1000;
  }

  isValidToken(token) { return token !== '' && this.tokens.has(token); }
  newId() { return ++this.nextId; }

  customer(id) { return this.customers.find((c) => c.id === id) || null; }

  // Keeps an uploaded file and answers its public path.
  storeFile(folder, file) {
    const filename = `${this.newId()}-${file.filename}`;
    this.publicFiles.set(`${folder}/${filename}`, { buffer: file.buffer, mimetype: file.mimetype });
    return { filename, size: file.size, mimetype: file.mimetype, path: `/public/${folder}/${filename}` };
  }

  publicFile(relative) { return this.publicFiles.get(relative) || null; }
}

module.exports = { Store };
