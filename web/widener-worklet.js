// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The engine in the audio rendering thread. Amount is a k-rate parameter: one value per
// 128-frame block, read once before the block as a host hands a plug-in its parameter. The
// engine keeps running while bypassed, so switching A/B is instant and click-free of restarts.
// Nothing is allocated per block: the views on the module's memory are made again only when
// the memory itself was replaced (it never grows after the first block).

import { instantiateBrevane } from './brevane-wasm.js';

class WidenerProcessor extends AudioWorkletProcessor {
  static get parameterDescriptors() {
    return [{ name: 'amount', defaultValue: 0.5, minValue: 0, maxValue: 1, automationRate: 'k-rate' }];
  }

  constructor(options) {
    super();
    const { wasm, simd } = options.processorOptions;
    this.brevane = instantiateBrevane(wasm);
    this.engine = this.brevane.createEngine({ simd });
    this.engine.prepare(sampleRate);
    this.engine.reserve(128);
    this.bypass = false;
    this.mono = false;
    this.port.onmessage = ({ data }) => {
      if ('bypass' in data) this.bypass = data.bypass;
      if ('mono' in data) this.mono = data.mono;
    };
    this.port.postMessage({ ready: true, simd: this.engine.simd });
  }

  views() {
    const memory = this.brevane.memory;
    if (this.memory !== memory) {
      const e = this.engine;
      this.memory = memory;
      this.inL = new Float32Array(memory, e.inL, 128);
      this.inR = new Float32Array(memory, e.inR, 128);
      this.outL = new Float32Array(memory, e.outL, 128);
      this.outR = new Float32Array(memory, e.outR, 128);
    }
  }

  process(inputs, outputs, parameters) {
    const input = inputs[0];
    const output = outputs[0];
    const n = output[0].length;
    this.views();
    const silent = input.length === 0;
    if (silent) {
      this.inL.fill(0, 0, n);
      this.inR.fill(0, 0, n);
    } else {
      this.inL.set(input[0]);
      this.inR.set(input.length > 1 ? input[1] : input[0]); // a mono source feeds both paths
    }
    const x = this.brevane.x;
    const e = this.engine;
    x.brevane_engine_set_amount(e.handle, parameters.amount[0]);
    x.brevane_engine_process(e.handle, e.inL, e.inR, e.outL, e.outR, n);
    this.views(); // the call cannot grow memory, but a replaced buffer must never be written through

    const left = this.bypass ? this.inL : this.outL;
    const right = this.bypass ? this.inR : this.outR;
    const outL = output[0], outR = output[1] ?? output[0];
    if (this.mono) {
      for (let i = 0; i < n; ++i) outL[i] = outR[i] = (left[i] + right[i]) * 0.5;
    } else {
      outL.set(left); // render quanta are 128 frames, the views' length
      if (outR !== outL) outR.set(right);
    }
    return true;
  }
}

registerProcessor('brevane-widener', WidenerProcessor);
