// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The WebAssembly engine, scalar and SIMD, must give the native engine's bits: every case file
// the native reference program wrote (stereo and mono, ramps, Amount changed before every block,
// rates from 8 kHz to 6.144 MHz, changes of rate that grow and shrink the delay lines) is run
// through both modules and compared sample by sample. And the page takes the rates the engine
// module says it takes.
//   node engine-bitexact.mjs PAGE_DIR CASES_DIR

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { instantiateBrevane } from '../brevane-wasm.js';
import { inputProblem } from '../render.js';

const [pageDir, casesDir] = process.argv.slice(2);
if (!pageDir || !casesDir) throw new Error('usage: node engine-bitexact.mjs PAGE_DIR CASES_DIR');

function readCase(path) {
  const bytes = readFileSync(path);
  const v = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  assert.equal(bytes.subarray(0, 4).toString('latin1'), 'BRVC', `${path} is not a case file`);
  let o = 4;
  const f64 = () => { const x = v.getFloat64(o, true); o += 8; return x; };
  const i32 = () => { const x = v.getInt32(o, true); o += 4; return x; };
  const rate = f64(), inputs = i32(), frames = i32(), blocks = i32(), rateChangeAt = i32(), newRate = f64();
  const ints = (n) => { const a = new Int32Array(bytes.buffer.slice(bytes.byteOffset + o, bytes.byteOffset + o + 4 * n)); o += 4 * n; return a; };
  const floats = (n) => { const a = new Float32Array(bytes.buffer.slice(bytes.byteOffset + o, bytes.byteOffset + o + 4 * n)); o += 4 * n; return a; };
  const sizes = ints(blocks), amounts = floats(blocks);
  const input = [];
  for (let c = 0; c < inputs; ++c) input.push(floats(frames));
  const expected = [floats(frames), floats(frames)];
  assert.equal(o, bytes.length, `${path}: unexpected length`);
  return { rate, inputs, frames, sizes, amounts, input, expected, rateChangeAt, newRate };
}

function run(brevane, simd, c) {
  const engine = brevane.createEngine({ simd });
  assert.equal(engine.simd, simd, 'the engine did not take the kernel asked for');
  engine.prepare(c.rate);
  const out = [new Float32Array(c.frames), new Float32Array(c.frames)];
  let pos = 0;
  c.sizes.forEach((n, b) => {
    if (b === c.rateChangeAt) engine.prepare(c.newRate);
    engine.setAmount(c.amounts[b]);
    const slice = (a) => a.subarray(pos, pos + n);
    engine.process(slice(c.input[0]), c.inputs === 1 ? null : slice(c.input[1]), slice(out[0]), slice(out[1]), n);
    pos += n;
  });
  engine.destroy();
  return out;
}

// Compares the bit patterns (so -0 against +0, or two different NaNs, count as different).
function firstDifference(a, b) {
  const ua = new Uint32Array(a.buffer, a.byteOffset, a.length), ub = new Uint32Array(b.buffer, b.byteOffset, b.length);
  for (let i = 0; i < ua.length; ++i) if (ua[i] !== ub[i]) return i;
  return -1;
}

const files = readdirSync(casesDir).filter((f) => f.endsWith('.case')).sort();
const modules = {
  scalar: instantiateBrevane(readFileSync(join(pageDir, 'brevane.wasm'))),
  simd: instantiateBrevane(readFileSync(join(pageDir, 'brevane-simd.wasm'))),
};

test('the case files are there', () => assert.ok(files.length >= 5, `only ${files.length} case files in ${casesDir}`));

test('the SIMD module has the SIMD kernel, the other one does not', () => {
  assert.equal(modules.simd.hasSimd, true);
  assert.equal(modules.scalar.hasSimd, false);
});

test('the page takes the rates the engine takes and names its limit', () => {
  for (const brevane of Object.values(modules)) {
    assert.equal(brevane.maxSampleRate, 12288000);
    for (const rate of [8000, 48000, 2000000, 6144000, 12288000]) assert.equal(inputProblem(brevane, 2, rate), null, `${rate} Hz`);
    for (const rate of [7999, 12288001, 0]) assert.match(inputProblem(brevane, 1, rate), /runs at 8000 Hz up to 12288000 Hz/, `${rate} Hz`);
  }
});

const kernels = [
  ['scalar module', modules.scalar, false],
  ['SIMD module, scalar kernel', modules.simd, false],
  ['SIMD module, SIMD kernel', modules.simd, true],
];

for (const file of files) {
  test(file.replace(/\.case$/, ''), () => {
    const c = readCase(join(casesDir, file));
    for (const [name, brevane, simd] of kernels) {
      const out = run(brevane, simd, c);
      for (const ch of [0, 1]) {
        const at = firstDifference(out[ch], c.expected[ch]);
        assert.equal(at, -1, `${name}: channel ${ch} first differs at frame ${at}: ${out[ch][at]} against native ${c.expected[ch][at]}`);
      }
    }
  });
}
