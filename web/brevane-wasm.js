// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Loads the bare WebAssembly module (no compiler glue) and wraps its C functions. The same file
// serves the page, the audio worklet, the render worker and the Node tests.

// The smallest module that uses a SIMD instruction: where it validates, SIMD runs.
const simdProbe = new Uint8Array([
  0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 10, 1, 8, 0, 65, 0, 253, 15, 253, 98, 11,
]);

export function simdSupported() {
  try {
    return WebAssembly.validate(simdProbe);
  } catch {
    return false;
  }
}

// The file the page should load here.
export function moduleFileName(simd = simdSupported()) {
  return simd ? 'brevane-simd.wasm' : 'brevane.wasm';
}

// The module tells its host when its memory grows (views are made afresh for every call here,
// so nothing needs doing); any other import is a system call the engine never makes (it neither
// prints nor exits), given a stub that fails loudly if it ever runs.
const harmless = new Set(['env.emscripten_notify_memory_growth']);

function stubImports(module) {
  const imports = {};
  for (const { module: name, name: field, kind } of WebAssembly.Module.imports(module)) {
    if (kind !== 'function') throw new Error(`the engine module needs an import brevane-wasm.js lacks: ${name}.${field}`);
    imports[name] ??= {};
    imports[name][field] = harmless.has(`${name}.${field}`)
      ? () => {}
      : () => {
          throw new Error(`the engine module called ${name}.${field}`);
        };
  }
  return imports;
}

// Synchronous: the worklet has no event loop to wait on. `source` is a WebAssembly.Module or
// the module's bytes.
export function instantiateBrevane(source) {
  const module = source instanceof WebAssembly.Module ? source : new WebAssembly.Module(source);
  const instance = new WebAssembly.Instance(module, stubImports(module));
  return new Brevane(instance.exports);
}

export async function loadBrevane(url) {
  const bytes = await (await fetch(url)).arrayBuffer();
  const module = await WebAssembly.compile(bytes);
  return { brevane: instantiateBrevane(module), bytes };
}

export class Brevane {
  constructor(exports) {
    this.x = exports;
    this.x._initialize?.(); // runs the module's static constructors
  }

  get memory() {
    return this.x.memory.buffer; // replaced when memory grows: never keep a view across calls that allocate
  }

  get hasSimd() {
    return this.x.brevane_has_simd() === 1;
  }

  // The highest rate, in Hz, at which the engine gives its full delay, and whether a rate is one
  // of those (the engine runs at any rate, with the delay held within its line above them).
  get maxSampleRate() {
    return this.x.brevane_max_full_delay_rate();
  }

  holdsFullDelayAt(rate) {
    return this.x.brevane_holds_full_delay_at(rate) === 1;
  }

  floats(pointer, count) {
    return new Float32Array(this.memory, pointer, count);
  }

  allocFloats(count) {
    const p = this.x.brevane_alloc_floats(count);
    if (p === 0) throw new RangeError('out of memory in the engine module');
    return p;
  }

  free(pointer) {
    this.x.brevane_free(pointer);
  }

  createEngine({ simd = true } = {}) {
    return new Engine(this, simd);
  }

  demoClip() {
    const length = this.x.brevane_demo_length();
    const p = this.x.brevane_demo_clip();
    const samples = this.floats(p, length).slice();
    this.free(p);
    return { rate: this.x.brevane_demo_rate(), samples };
  }

  geometry() {
    const t = this.floats(this.x.brevane_geometry(), this.x.brevane_geometry_size()).slice();
    let i = 0;
    const take = (n) => Array.from(t.subarray(i, (i += n)));
    const [width, height] = take(2);
    const [bx, by, bw, bh] = take(4);
    const [vx, vy, vw, vh] = take(4);
    const [thickness, perSet, outlinePoints] = take(3);
    const set = () => {
      const strokes = [];
      for (let s = 0; s < perSet; ++s) strokes.push(take(4));
      return strokes;
    };
    const innerLeft = set(), outerLeft = set(), innerRight = set(), outerRight = set();
    const outline = [];
    for (let p = 0; p < outlinePoints; ++p) outline.push(take(2));
    return {
      width, height, thickness,
      bounds: { x: bx, y: by, width: bw, height: bh },
      valueBox: { x: vx, y: vy, width: vw, height: vh },
      strokes: { innerLeft, outerLeft, innerRight, outerRight },
      outline,
    };
  }
}

// One engine with its own block buffers in the module's memory.
export class Engine {
  constructor(brevane, simd) {
    this.b = brevane;
    this.capacity = 0;
    this.handle = brevane.x.brevane_engine_create(simd ? 1 : 0);
    this.simd = brevane.x.brevane_engine_simd(this.handle) === 1;
    this.reserve(4096);
  }

  reserve(frames) {
    if (frames <= this.capacity) return;
    if (this.capacity > 0) for (const p of [this.inL, this.inR, this.outL, this.outR]) this.b.free(p);
    this.capacity = frames;
    this.inL = this.b.allocFloats(frames);
    this.inR = this.b.allocFloats(frames);
    this.outL = this.b.allocFloats(frames);
    this.outR = this.b.allocFloats(frames);
  }

  prepare(rate) {
    this.b.x.brevane_engine_prepare(this.handle, rate);
  }

  setAmount(amount) {
    this.b.x.brevane_engine_set_amount(this.handle, amount);
  }

  // One block: inR null (or the same array as inL) for a mono source. Writes into outL/outR.
  process(inL, inR, outL, outR, frames) {
    this.reserve(frames);
    const f = (p) => this.b.floats(p, frames);
    f(this.inL).set(inL.subarray(0, frames));
    const mono = inR == null || inR === inL;
    if (!mono) f(this.inR).set(inR.subarray(0, frames));
    this.b.x.brevane_engine_process(this.handle, this.inL, mono ? this.inL : this.inR, this.outL, this.outR, frames);
    outL.set(f(this.outL));
    outR.set(f(this.outR));
  }

  destroy() {
    for (const p of [this.inL, this.inR, this.outL, this.outR]) this.b.free(p);
    this.b.x.brevane_engine_destroy(this.handle);
    this.handle = 0;
  }
}
