// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// ns per frame of the WebAssembly kernels in Node against the native scalar and SSE2 kernels,
// measured in one run on the same workload: 48 kHz stereo noise in 512-frame blocks at Amount
// 0.73 (the first 50 ms ramping), best of seven passes. Prints a Markdown section.
//   node web/bench/wasm-bench.mjs PAGE_DIR NATIVE_REFERENCE_PROGRAM

import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { instantiateBrevane } from '../brevane-wasm.js';

const [pageDir, nativeProgram] = process.argv.slice(2);
if (!pageDir || !nativeProgram) throw new Error('usage: node wasm-bench.mjs PAGE_DIR NATIVE_REFERENCE_PROGRAM');

const frames = 480000, block = 512, passes = 7;

function noise() {
  let s = 12345;
  const next = () => {
    s ^= s << 13; s >>>= 0;
    s ^= s >>> 17;
    s ^= s << 5; s >>>= 0;
    return Math.fround((s >>> 8) / 16777216) * 2 - 1;
  };
  const l = new Float32Array(frames), r = new Float32Array(frames);
  for (let i = 0; i < frames; ++i) { l[i] = next(); r[i] = next(); }
  return [l, r];
}

// Runs the blocks inside the module: the input and output stay in its memory, as in a worklet.
function time(brevane, simd, [l, r]) {
  const x = brevane.x;
  const pointers = [0, 1, 2, 3].map(() => brevane.allocFloats(frames));
  brevane.floats(pointers[0], frames).set(l);
  brevane.floats(pointers[1], frames).set(r);
  let best = Infinity;
  for (let p = 0; p < passes; ++p) {
    const engine = x.brevane_engine_create(simd ? 1 : 0);
    x.brevane_engine_prepare(engine, 48000);
    x.brevane_engine_set_amount(engine, 0.73);
    const start = process.hrtime.bigint();
    for (let pos = 0; pos < frames; pos += block) {
      const n = Math.min(block, frames - pos);
      x.brevane_engine_process(engine, pointers[0] + 4 * pos, pointers[1] + 4 * pos, pointers[2] + 4 * pos, pointers[3] + 4 * pos, n);
    }
    best = Math.min(best, Number(process.hrtime.bigint() - start) / frames);
    x.brevane_engine_destroy(engine);
  }
  pointers.forEach((p) => brevane.free(p));
  return best;
}

const input = noise();
const native = Object.fromEntries(
  execFileSync(nativeProgram, ['bench'], { encoding: 'utf8' }).trim().split('\n').map((line) => {
    const [name, ns] = line.split(' ');
    return [name, Number(ns)];
  }),
);
const scalarModule = instantiateBrevane(readFileSync(join(pageDir, 'brevane.wasm')));
const simdModule = instantiateBrevane(readFileSync(join(pageDir, 'brevane-simd.wasm')));
const wasm = {
  'wasm-scalar': time(scalarModule, false, input),
  'wasm-simd128': time(simdModule, true, input),
};

const sse2 = native['native-sse2'];
console.log(`\n## WebAssembly engine in Node ${process.version}\n`);
console.log('48 kHz stereo, 512-frame blocks, Amount 0.73; best of 7 passes of 480,000 frames each.\n');
console.log('| kernel | ns per frame | against native SSE2 |');
console.log('|---|---:|---:|');
for (const [name, ns] of [...Object.entries(native), ...Object.entries(wasm)])
  console.log(`| ${name} | ${ns.toFixed(2)} | ${sse2 ? (ns / sse2).toFixed(2) + '×' : '–'} |`);
if (sse2) console.log(`\nGoal: the WebAssembly SIMD kernel within 2× of native SSE2: ${(wasm['wasm-simd128'] / sse2).toFixed(2)}×.`);
