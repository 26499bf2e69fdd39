// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The page in Debian's Chromium, headless: it loads with no console error and asks nothing of
// any other host; the width control answers drags, double-clicks and keys with the editor's
// values; the demo clip's download equals the command-line renderer's output sample for sample;
// a file it cannot widen gets a clear message. Screenshots at 1x and 2x go to --shots.
//   node browser.test.mjs --page DIR --render BREVANE_RENDER --chromium PATH --work DIR [--shots DIR]

import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import puppeteer from 'puppeteer-core';
import { serve } from '../serve.mjs';

const { values: opt } = parseArgs({
  options: { page: { type: 'string' }, render: { type: 'string' }, chromium: { type: 'string' }, work: { type: 'string' }, shots: { type: 'string' } },
});
for (const k of ['page', 'render', 'chromium', 'work']) if (!opt[k]) throw new Error(`--${k} is required`);
rmSync(opt.work, { recursive: true, force: true });
mkdirSync(opt.work, { recursive: true });
const shots = opt.shots ?? opt.work;

let server, url, browser, page;
const problems = []; // console errors, page errors, failed or foreign requests

before(async () => {
  ({ server, url } = await serve(opt.page));
  browser = await puppeteer.launch({
    executablePath: opt.chromium,
    headless: true,
    userDataDir: mkdtempSync(join(tmpdir(), 'brevane-chromium-')),
    // As root Chromium needs --no-sandbox; the rest keeps it from reaching for the network.
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--autoplay-policy=no-user-gesture-required'],
  });
  page = await browser.newPage();
  page.on('console', (m) => m.type() === 'error' && problems.push(`console: ${m.text()} (${m.location()?.url ?? ''})`));
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  page.on('requestfailed', (r) => problems.push(`request failed: ${r.url()}`));
  page.on('request', (r) => {
    const u = r.url();
    if (!u.startsWith(url) && !u.startsWith('blob:') && !u.startsWith('data:')) problems.push(`request to another host: ${u}`);
  });
  await page.setViewport({ width: 720, height: 1000, deviceScaleFactor: 1 });
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForSelector('body[data-ready="true"]', { timeout: 30000 });
});

after(async () => {
  await browser?.close();
  server?.close();
});

const shown = () => page.$eval('#width-control', (e) => e.getAttribute('aria-valuetext'));

// Page coordinates of a point in the control's own pixel space.
async function at(x, y) {
  const box = await (await page.$('#width-control')).boundingBox();
  return { x: box.x + x + 0.25, y: box.y + y + 0.25 };
}

async function drag(from, moves, button = 'left') {
  const start = await at(...from);
  await page.mouse.move(start.x, start.y);
  await page.mouse.down({ button });
  for (const [dx, dy] of moves) await page.mouse.move(start.x + dx, start.y + dy, { steps: 3 });
  await page.mouse.up({ button });
}

async function doubleClick(x, y) {
  const p = await at(x, y);
  await page.mouse.click(p.x, p.y, { clickCount: 1 });
  await page.mouse.click(p.x, p.y, { clickCount: 2 });
}

// The bytes of a WAV's data chunk: the samples, whatever else the header holds.
function samples(bytes) {
  const v = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  assert.equal(bytes.subarray(0, 4).toString('latin1'), 'RIFF');
  for (let o = 12; o + 8 <= bytes.length; ) {
    const size = v.getUint32(o + 4, true);
    if (bytes.subarray(o, o + 4).toString('latin1') === 'data') return bytes.subarray(o + 8, o + 8 + size);
    o += 8 + size + (size & 1);
  }
  throw new Error('no data chunk');
}

async function downloadFromPage(dir) {
  mkdirSync(dir, { recursive: true });
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: dir });
  await page.click('#download');
  const deadline = Date.now() + 120000;
  for (;;) {
    const done = readdirSync(dir).filter((f) => f.endsWith('.wav'));
    if (done.length === 1) return readFileSync(join(dir, done[0]));
    if (Date.now() > deadline) throw new Error('no download arrived');
    await new Promise((r) => setTimeout(r, 200));
  }
}

function wavBytes(channels, frames) {
  const data = channels * frames * 2;
  const b = Buffer.alloc(44 + data);
  b.write('RIFF', 0); b.writeUInt32LE(36 + data, 4); b.write('WAVE', 8);
  b.write('fmt ', 12); b.writeUInt32LE(16, 16); b.writeUInt16LE(1, 20); b.writeUInt16LE(channels, 22);
  b.writeUInt32LE(48000, 24); b.writeUInt32LE(48000 * channels * 2, 28); b.writeUInt16LE(channels * 2, 32); b.writeUInt16LE(16, 34);
  b.write('data', 36); b.writeUInt32LE(data, 40);
  for (let i = 0; i < channels * frames; ++i) b.writeInt16LE(Math.round(Math.sin(i * 0.01) * 8000), 44 + 2 * i);
  return b;
}

// A 32-bit float WAV of the given channels.
function floatWav(channels, rate) {
  const frames = channels[0].length, n = channels.length, data = frames * n * 4;
  const b = Buffer.alloc(58 + data);
  b.write('RIFF', 0); b.writeUInt32LE(50 + data, 4); b.write('WAVE', 8);
  b.write('fmt ', 12); b.writeUInt32LE(18, 16); b.writeUInt16LE(3, 20); b.writeUInt16LE(n, 22);
  b.writeUInt32LE(rate, 24); b.writeUInt32LE(rate * n * 4, 28); b.writeUInt16LE(n * 4, 32); b.writeUInt16LE(32, 34); b.writeUInt16LE(0, 36);
  b.write('fact', 38); b.writeUInt32LE(4, 42); b.writeUInt32LE(frames, 46);
  b.write('data', 50); b.writeUInt32LE(data, 54);
  for (let i = 0; i < frames; ++i) for (let c = 0; c < n; ++c) b.writeFloatLE(channels[c][i], 58 + 4 * (i * n + c));
  return b;
}

async function openFile(name, bytes) {
  const path = join(opt.work, name);
  writeFileSync(path, bytes);
  const input = await page.$('#file');
  await input.uploadFile(path);
  await page.waitForFunction(() => !document.getElementById('message').textContent.startsWith('Reading'), { timeout: 30000 });
  return page.$eval('#message', (e) => ({ text: e.textContent, error: e.classList.contains('error') }));
}

test('the page starts with the control at the editor\'s 100% and no console error', async () => {
  assert.equal(await shown(), '100%');
  assert.equal(await page.$eval('#width-control', (e) => e.getAttribute('role')), 'slider');
  assert.equal(await page.$eval('#width-control', (e) => e.getAttribute('aria-label')), 'Amount');
  assert.match(await page.$eval('#engine-info', (e) => e.textContent), /SIMD kernel/);
  assert.deepEqual(problems, []);
});

test('screenshots at 1x and 2x', async () => {
  mkdirSync(shots, { recursive: true });
  await page.click('#play'); // the vectorscope then has something to show
  await page.waitForSelector('body[data-audio]', { timeout: 30000 });
  await new Promise((r) => setTimeout(r, 1500));
  await (await page.$('main')).screenshot({ path: join(shots, 'web-page.png') });
  await page.click('#play');
  for (const scale of [1, 2]) {
    await page.setViewport({ width: 720, height: 1000, deviceScaleFactor: scale });
    await page.waitForFunction((s) => document.getElementById('editor-canvas').width === 648 * s, {}, scale);
    await (await page.$('#editor')).screenshot({ path: join(shots, `web-editor-${scale}x.png`) });
  }
  await page.setViewport({ width: 720, height: 1000, deviceScaleFactor: 1 });
  assert.ok(existsSync(join(shots, 'web-editor-2x.png')));
});

test('drags and double-clicks give the editor\'s values', async () => {
  // The editor's arithmetic: 2 / 630 of the range per pixel, from the value at the press.
  const cases = [
    { name: 'right wing, 63 px outwards', from: [450, 100], moves: [[63, 0]], want: '140%' },
    { name: 'left wing, 63 px outwards', from: [180, 100], moves: [[-63, 0]], want: '140%' },
    { name: 'left wing, 63 px inwards', from: [180, 100], moves: [[63, 0]], want: '60%' },
    { name: 'right wing with the right button: the same', from: [450, 100], moves: [[63, 0]], want: '140%', button: 'right' },
    { name: 'value box, 30 px up', from: [315, 75], moves: [[0, -30]], want: '119%' },
    { name: 'past the top and back: from the total distance', from: [450, 100], moves: [[400, 0], [150, 0]], want: '195%' },
    { name: 'outside the outline (above the centre): nothing', from: [315, 10], moves: [[100, 0]], want: '100%' },
  ];
  for (const c of cases) {
    await doubleClick(450, 100); // back to 100%
    assert.equal(await shown(), '100%', `${c.name}: double-click resets`);
    await drag(c.from, c.moves, c.button);
    assert.equal(await shown(), c.want, c.name);
  }
  // A double-click on the value opens the field, which takes the label's percent units.
  await doubleClick(315, 75);
  await page.waitForSelector('#value-entry:not([hidden])');
  await page.keyboard.down('Control');
  await page.keyboard.press('a');
  await page.keyboard.up('Control');
  await page.keyboard.type('150');
  await page.keyboard.press('Enter');
  assert.equal(await shown(), '150%');
  assert.deepEqual(problems, []);
});

test('keys move the control by the editor\'s steps; its focus ring is for the keyboard only', async () => {
  const value = () => page.$eval('#width-control', (e) => Number(e.dataset.value));
  const ring = () => page.$eval('#width-control', (e) => getComputedStyle(e).boxShadow);
  async function press(key, shift = false) {
    if (shift) await page.keyboard.down('Shift');
    await page.keyboard.press(key);
    if (shift) await page.keyboard.up('Shift');
  }

  // The steps are 1 and 10 of the shown percent (0.005 and 0.05), added in single precision as
  // the editor adds them; Home and End go to the ends.
  const cases = [
    { from: '100%', key: 'ArrowUp', want: '101%', exact: 0.505 },
    { from: '100%', key: 'ArrowRight', want: '101%' },
    { from: '100%', key: 'ArrowDown', want: '99%', exact: 0.495 },
    { from: '100%', key: 'ArrowLeft', want: '99%' },
    { from: '100%', key: 'ArrowUp', shift: true, want: '110%', exact: 0.55 },
    { from: '100%', key: 'ArrowLeft', shift: true, want: '90%' },
    { from: '100%', key: 'PageUp', want: '110%' },
    { from: '100%', key: 'PageDown', want: '90%', exact: 0.45 },
    { from: '100%', key: 'Home', want: '0%', exact: 0 },
    { from: '100%', key: 'End', want: '200%', exact: 1 },
    { from: '0%', key: 'ArrowDown', want: '0%', exact: 0 },
    { from: '0%', key: 'PageDown', want: '0%', exact: 0 },
    { from: '200%', key: 'ArrowUp', want: '200%', exact: 1 },
  ];
  for (const c of cases) {
    const name = `${c.shift ? 'Shift+' : ''}${c.key} from ${c.from}`;
    await doubleClick(450, 100); // 100%, and the control has the focus
    if (c.from === '0%') await press('Home');
    if (c.from === '200%') await press('End');
    assert.equal(await shown(), c.from, name);
    await press(c.key, c.shift);
    assert.equal(await shown(), c.want, name);
    if (c.exact !== undefined) assert.equal(await value(), Math.fround(c.exact), name);
  }
  // Steps add up from where the value stands, with nothing lost at the ends: 200 down from 200%.
  for (let i = 0; i < 205; ++i) await page.keyboard.press('ArrowDown');
  assert.equal(await shown(), '0%');

  // Ctrl with an arrow is the browser's.
  await press('End');
  await page.keyboard.down('Control');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.up('Control');
  assert.equal(await shown(), '200%');

  // Return opens the field; its Return gives the focus back to the control.
  await press('Enter');
  await page.waitForSelector('#value-entry:not([hidden])');
  await page.keyboard.type('40');
  await page.keyboard.press('Enter');
  assert.equal(await shown(), '40%');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'width-control');
  assert.match(await ring(), /inset/); // back after keyboard use, with the ring

  // The ring: not after a click, drawn when the focus comes by Tab, gone again at the next click.
  await page.focus('#play');
  await doubleClick(450, 100);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'width-control');
  assert.equal(await ring(), 'none');
  await page.focus('#play');
  await press('Tab', true); // back from the Play button
  assert.equal(await page.evaluate(() => document.activeElement.id), 'width-control');
  const shownRing = await ring();
  assert.match(shownRing, /rgba\(64, 182, 255, 0\.4\).*inset/);
  const p = await at(450, 100);
  await page.mouse.click(p.x, p.y);
  assert.equal(await ring(), 'none');
  await press('ArrowUp'); // keyboard use brings it back
  assert.equal(await ring(), shownRing);
  await page.focus('#play');
  assert.equal(await ring(), 'none'); // and it goes with the focus
  await doubleClick(450, 100); // 100% for what follows
  assert.deepEqual(problems, []);
});

test('playback runs the engine in an audio worklet', async () => {
  await page.click('#play');
  await page.waitForSelector('body[data-audio="simd"]', { timeout: 30000 });
  await page.click('#mono');
  await page.click('#bypass');
  await page.click('#play');
  assert.deepEqual(problems, []);
});

test('the demo clip\'s download equals the renderer\'s, sample for sample', async () => {
  assert.equal(await shown(), '100%'); // Amount 0.5
  const settings = [
    { bits: '24', block: '512' },
    { bits: '32', block: '128' },
  ];
  for (const s of settings) {
    await page.select('#bits', s.bits);
    await page.select('#block-size', s.block);
    const fromPage = await downloadFromPage(join(opt.work, `download-${s.bits}-${s.block}`));
    const reference = join(opt.work, `render-${s.bits}-${s.block}.wav`);
    execFileSync(opt.render, ['--quiet', '--amount', '0.5', '--bits', s.bits, '--block', s.block, '--output', reference]);
    const expected = samples(readFileSync(reference));
    const got = samples(fromPage);
    assert.equal(got.length, expected.length, `${s.bits}-bit, block ${s.block}: length`);
    assert.ok(Buffer.compare(got, expected) === 0, `${s.bits}-bit, block ${s.block}: the samples differ`);
  }
  assert.deepEqual(problems, []);
});

test('a WAV of the user\'s is widened exactly as the renderer widens it', async () => {
  // 16-bit stereo; and float mono whose sound dies away into six seconds of silence with a few
  // subnormal samples in it (the plug-in runs with denormals flushed).
  const rate = 44100;
  const decay = new Float32Array(rate * 7);
  for (let i = 0; i < rate; ++i) decay[i] = Math.fround(Math.sin(i * 0.05) * Math.exp(-i / 4000) * 0.8);
  for (const i of [rate * 2, rate * 3 + 17, rate * 5 + 1]) decay[i] = 1e-40;
  const files = [
    { name: 'user-stereo16.wav', bytes: wavBytes(2, 48000), bits: '24', block: '256' },
    { name: 'user-mono-float-tail.wav', bytes: floatWav([decay], rate), bits: '32', block: '512' },
  ];
  for (const f of files) {
    const opened = await openFile(f.name, f.bytes);
    assert.equal(opened.error, false, opened.text);
    await page.select('#bits', f.bits);
    await page.select('#block-size', f.block);
    const fromPage = await downloadFromPage(join(opt.work, `download-${f.name}`));
    const reference = join(opt.work, `render-${f.name}`);
    execFileSync(opt.render, [join(opt.work, f.name), '--quiet', '--amount', '0.5', '--bits', f.bits, '--block', f.block, '--output', reference]);
    const expected = samples(readFileSync(reference));
    const got = samples(fromPage);
    assert.equal(got.length, expected.length, `${f.name}: length`);
    assert.ok(Buffer.compare(got, expected) === 0, `${f.name}: the samples differ`);
  }
  assert.deepEqual(problems, []);
});

test('files it cannot widen get a clear message', async () => {
  const three = await openFile('three-channels.wav', wavBytes(3, 4800));
  assert.equal(three.error, true);
  assert.match(three.text, /has 3 channels.*mono or a stereo file/);

  const text = await openFile('notes.wav', Buffer.from('these are not samples'));
  assert.equal(text.error, true);
  assert.match(text.text, /not audio this browser can decode/);

  const stereo = await openFile('stereo.wav', wavBytes(2, 4800));
  assert.equal(stereo.error, false, stereo.text);
  assert.match(await page.$eval('#source-name', (e) => e.textContent), /stereo\.wav — stereo, 48000 Hz/);
  // An undecodable file is reported on the console by nothing but the page's own message.
  assert.deepEqual(problems, []);
});
