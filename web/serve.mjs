// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// A static file server for the built page, on the loopback interface only (an audio worklet
// needs a secure context, and localhost is one).
//   node web/serve.mjs [DIR] [PORT]

import { STATUS_CODES, createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.ttf': 'font/ttf',
  '.wav': 'audio/wav',
};

const notFound = new Set(['ENOENT', 'ENOTDIR', 'EISDIR', 'ENAMETOOLONG']);

// A short plain-text answer; HEAD gets its headers alone.
function answer(request, response, status, headers = {}) {
  const text = `${status} ${STATUS_CODES[status]}\n`;
  response.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8', 'Content-Length': text.length, ...headers });
  response.end(request.method === 'HEAD' ? undefined : text);
}

async function handle(root, request, response) {
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    answer(request, response, 405, { Allow: 'GET, HEAD' });
    return;
  }
  let path;
  try {
    path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
  } catch {
    answer(request, response, 400); // a broken percent-escape or an address no URL can hold
    return;
  }
  if (path.includes('\0')) { // no file name holds a NUL
    answer(request, response, 400);
    return;
  }
  const file = normalize(join(root, path.endsWith('/') ? `${path}index.html` : path));
  if (file !== root && !file.startsWith(root + sep)) {
    answer(request, response, 403);
    return;
  }
  let body;
  try {
    body = await readFile(file);
  } catch (error) {
    if (!notFound.has(error.code)) throw error;
    answer(request, response, 404);
    return;
  }
  response.writeHead(200, {
    'Content-Type': types[extname(file)] ?? 'application/octet-stream',
    'Content-Length': body.length,
    'Cache-Control': 'no-store',
  });
  response.end(request.method === 'HEAD' ? undefined : body);
}

// Resolves with { server, url } once listening; port 0 takes any free port. No request can
// end the process: whatever the handler did not expect is a 500 and a line on stderr.
export function serve(dir, port = 0) {
  const root = resolve(dir);
  const server = createServer((request, response) => {
    handle(root, request, response).catch((error) => {
      console.error(`${request.method} ${request.url}: ${error.message}`);
      if (response.headersSent) response.destroy();
      else answer(request, response, 500);
    });
  });
  return new Promise((resolvePromise, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolvePromise({ server, url: `http://127.0.0.1:${server.address().port}/` }));
  });
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const dir = process.argv[2] ?? 'build-web';
  const port = Number(process.argv[3] ?? 8321);
  const { url } = await serve(dir, port);
  console.log(`Brevane's page: ${url}  (serving ${resolve(dir)}; Ctrl+C stops)`);
}
