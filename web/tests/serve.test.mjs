// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The page's local server, run as `make web-serve` runs it, against a small folder: every bad
// request gets its status and the process keeps running, so the page still loads afterwards.
// Requests go out raw, as written, since a client would tidy up the very addresses under test.
//   node serve.test.mjs

import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { connect } from 'node:net';
import { networkInterfaces, tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

const page = '<!doctype html><title>Brevane</title>\n';
const work = mkdtempSync(join(tmpdir(), 'brevane-serve-'));
const site = join(work, 'site');
let server, port, stderr = '';

before(async () => {
  mkdirSync(join(site, 'sub'), { recursive: true });
  writeFileSync(join(site, 'index.html'), page);
  writeFileSync(join(work, 'secret.txt'), 'outside the served folder\n');
  symlinkSync('loop', join(site, 'loop')); // opening it fails with an error that is not "missing"
  server = spawn(process.execPath, [fileURLToPath(new URL('../serve.mjs', import.meta.url)), site, '0']);
  server.stderr.on('data', (d) => { stderr += d; });
  port = await new Promise((resolve, reject) => {
    let out = '';
    server.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/http:\/\/127\.0\.0\.1:(\d+)\//);
      if (m) resolve(Number(m[1]));
    });
    server.once('exit', (code) => reject(new Error(`server exited (${code}): ${stderr}`)));
  });
});

after(() => {
  server?.kill();
  rmSync(work, { recursive: true, force: true });
});

// Sends the request line as given and reads the whole answer.
function raw(method, target, host = '127.0.0.1') {
  return new Promise((resolve, reject) => {
    const chunks = [];
    const socket = connect(port, host, () =>
      socket.write(`${method} ${target} HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n`));
    socket.on('data', (d) => chunks.push(d));
    socket.on('error', reject);
    socket.on('end', () => {
      const text = Buffer.concat(chunks).toString('latin1');
      const split = text.indexOf('\r\n\r\n');
      if (split < 0) return reject(new Error(`no complete answer to ${method} ${target}: ${JSON.stringify(text)}`));
      const [statusLine, ...lines] = text.slice(0, split).split('\r\n');
      const headers = Object.fromEntries(lines.map((l) => {
        const colon = l.indexOf(':');
        return [l.slice(0, colon).toLowerCase(), l.slice(colon + 1).trim()];
      }));
      resolve({ status: Number(statusLine.split(' ')[1]), headers, body: text.slice(split + 4) });
    });
  });
}

const cases = [
  { method: 'GET', target: '/%E0%A4%A', status: 400, why: 'a broken percent-escape' },
  { method: 'GET', target: 'http://localhost:99999/', status: 400, why: 'an absolute address no URL can hold' },
  { method: 'GET', target: '/index.html%00.png', status: 400, why: 'a NUL in the name' },
  { method: 'POST', target: '/', status: 405, why: 'a method that is not GET or HEAD' },
  { method: 'DELETE', target: '/index.html', status: 405, why: 'a method that is not GET or HEAD' },
  { method: 'GET', target: '/..%2fsecret.txt', status: 403, why: 'an escaped step out of the folder' },
  { method: 'GET', target: '/../secret.txt', status: 404, why: 'a plain step out, resolved inside the folder' },
  { method: 'GET', target: '/missing.js', status: 404, why: 'a missing file' },
  { method: 'GET', target: '/sub', status: 404, why: 'a folder without its index' },
  { method: 'GET', target: '/index.html/x', status: 404, why: 'a file used as a folder' },
  { method: 'GET', target: '/loop', status: 500, why: 'a file that cannot be read' },
  { method: 'HEAD', target: '/missing.js', status: 404, why: 'HEAD of a missing file' },
];

for (const c of cases) {
  test(`${c.method} ${c.target} is ${c.status}: ${c.why}`, async () => {
    const r = await raw(c.method, c.target);
    assert.equal(r.status, c.status);
    if (c.status === 405) assert.equal(r.headers.allow, 'GET, HEAD');
    if (c.method === 'HEAD') assert.equal(r.body, '');
    assert.equal(server.exitCode, null, 'the server ended');
  });
}

test('HEAD / has the page\'s headers and no body', async () => {
  const r = await raw('HEAD', '/');
  assert.equal(r.status, 200);
  assert.equal(r.headers['content-type'], 'text/html; charset=utf-8');
  assert.equal(Number(r.headers['content-length']), Buffer.byteLength(page));
  assert.equal(r.body, '');
});

test('a client that leaves before its answer does not end the server', async () => {
  await new Promise((resolve) => {
    const socket = connect(port, '127.0.0.1', () => {
      socket.end('GET /index.html HTTP/1.1\r\nHost: localhost\r\n\r\n', () => { socket.destroy(); resolve(); });
    });
  });
  await new Promise((resolve) => setTimeout(resolve, 100));
  assert.equal(server.exitCode, null, 'the server ended');
});

test('the server listens on the loopback address only', async (t) => {
  const other = Object.values(networkInterfaces()).flat().find((a) => a.family === 'IPv4' && !a.internal);
  if (!other) return t.skip('no address but the loopback one');
  await assert.rejects(raw('GET', '/', other.address), { code: 'ECONNREFUSED' });
});

test('after all of that, / still answers with the page', async () => {
  const r = await raw('GET', '/');
  assert.equal(r.status, 200);
  assert.equal(r.headers['content-type'], 'text/html; charset=utf-8');
  assert.equal(r.body, page);
  assert.equal(server.exitCode, null);
  assert.match(stderr, /\/loop/, 'the unexpected error is reported on stderr');
});
