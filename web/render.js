// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The offline render, as the command-line renderer does it: the file block by block through the
// engine, Amount set once before each block, a mono source fed to both inputs, and the result
// written as a stereo WAV in the renderer's sample encoding. Also reads WAV files the way the
// renderer reads them, so a WAV widened here equals the renderer's sample for sample.

export const minSampleRate = 8000;

// From minSampleRate up to the highest rate at which the engine gives its full delay, which the
// engine module (a Brevane from brevane-wasm.js) tells.
export function engineTakesRate(brevane, rate) {
  return rate >= minSampleRate && brevane.holdsFullDelayAt(rate);
}

// What the page says about input it cannot widen, or null.
export function inputProblem(brevane, channels, rate) {
  if (channels < 1 || channels > 2)
    return `This file has ${channels} channels. Brevane widens a mono or a stereo file; mix it down to stereo first.`;
  if (!engineTakesRate(brevane, rate))
    return `This file's sample rate is ${rate} Hz. Brevane runs at ${minSampleRate} Hz up to ${brevane.maxSampleRate} Hz.`;
  return null;
}

// The plug-in processes with denormals flushed (the processor sets the CPU's flush-to-zero and
// denormals-are-zero modes), which WebAssembly cannot: a subnormal single-precision value it
// would read as zero, or a subnormal result it would write as zero, is made so here. (Inside the
// engine, doubles only become subnormal far below anything a float can show.)
const smallestNormal = 2 ** -126;

function flushSubnormals(samples) {
  for (let i = 0; i < samples.length; ++i) {
    const v = samples[i];
    if (v !== 0 && v > -smallestNormal && v < smallestNormal) samples[i] = v < 0 ? -0 : 0;
  }
}

// channels: one or two Float32Arrays. Returns [left, right]. onProgress(fraction) between blocks.
export function renderChannels(brevane, { channels, rate, amount = 0.5, blockSize = 512, simd = true, onProgress }) {
  const frames = channels[0].length;
  const engine = brevane.createEngine({ simd });
  const outL = new Float32Array(frames);
  const outR = new Float32Array(frames);
  const inL = new Float32Array(blockSize);
  const inR = new Float32Array(blockSize);
  try {
    engine.prepare(rate);
    const mono = channels.length === 1;
    let lastReport = 0;
    for (let pos = 0; pos < frames; pos += blockSize) {
      const n = Math.min(blockSize, frames - pos);
      inL.set(channels[0].subarray(pos, pos + n));
      flushSubnormals(inL);
      if (!mono) {
        inR.set(channels[1].subarray(pos, pos + n));
        flushSubnormals(inR);
      }
      engine.setAmount(amount);
      const left = outL.subarray(pos, pos + n), right = outR.subarray(pos, pos + n);
      engine.process(inL, mono ? null : inR, left, right, n);
      flushSubnormals(left);
      flushSubnormals(right);
      if (onProgress && pos - lastReport >= 65536) {
        lastReport = pos;
        onProgress((pos + n) / frames);
      }
    }
  } finally {
    engine.destroy();
  }
  onProgress?.(1);
  return [outL, outR];
}

// The framework's rounding of a double to int: the nearest, ties to even.
function roundToInt(x) {
  const r = Math.round(x);
  return r - x === 0.5 && r % 2 !== 0 ? r - 1 : r;
}

// Float to the 32-bit integer the renderer's writer makes before it keeps the top 24 bits.
function floatToInt32(sample) {
  if (sample <= -1) return -2147483648;
  if (sample >= 1) return 2147483647;
  return roundToInt(2147483647 * sample);
}

// A stereo WAV: bits 24 (integer PCM, the renderer's default) or 32 (IEEE float).
export function encodeWav(left, right, rate, bits = 24) {
  if (bits !== 24 && bits !== 32) throw new RangeError('WAV output is 24-bit or 32-bit float');
  const frames = left.length;
  const bytesPerSample = bits / 8;
  const dataBytes = frames * 2 * bytesPerSample;
  const fmtBytes = bits === 32 ? 18 : 16;
  const headerBytes = 12 + 8 + fmtBytes + (bits === 32 ? 12 : 0) + 8;
  const buffer = new ArrayBuffer(headerBytes + dataBytes + (dataBytes & 1));
  const v = new DataView(buffer);
  let o = 0;
  const tag = (s) => { for (const c of s) v.setUint8(o++, c.charCodeAt(0)); };
  const u32 = (x) => { v.setUint32(o, x, true); o += 4; };
  const u16 = (x) => { v.setUint16(o, x, true); o += 2; };

  tag('RIFF'); u32(buffer.byteLength - 8); tag('WAVE');
  tag('fmt '); u32(fmtBytes);
  u16(bits === 32 ? 3 : 1); u16(2); u32(rate); u32(rate * 2 * bytesPerSample); u16(2 * bytesPerSample); u16(bits);
  if (bits === 32) {
    u16(0);
    tag('fact'); u32(4); u32(frames);
  }
  tag('data'); u32(dataBytes);
  for (let i = 0; i < frames; ++i) {
    for (const ch of [left, right]) {
      if (bits === 32) {
        v.setFloat32(o, ch[i], true);
        o += 4;
      } else {
        const s = floatToInt32(ch[i]) >> 8;
        v.setUint8(o, s & 255); v.setUint8(o + 1, (s >> 8) & 255); v.setUint8(o + 2, (s >> 16) & 255);
        o += 3;
      }
    }
  }
  return new Uint8Array(buffer);
}

// Reads a RIFF WAV (8/16/24/32-bit integer PCM or 32/64-bit float, plain or extensible) into
// floats exactly as the renderer's reader converts them; null when it is not such a file.
export function decodeWav(bytes) {
  const v = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const tag = (at) => String.fromCharCode(...bytes.subarray(at, at + 4));
  if (bytes.length < 12 || tag(0) !== 'RIFF' || tag(8) !== 'WAVE') return null;
  let fmt = null, data = null;
  for (let o = 12; o + 8 <= bytes.length; ) {
    const id = tag(o), size = v.getUint32(o + 4, true);
    if (id === 'fmt ') fmt = o + 8;
    if (id === 'data') data = { at: o + 8, size: Math.min(size, bytes.length - o - 8) };
    o += 8 + size + (size & 1);
  }
  if (fmt === null || data === null) return null;
  let format = v.getUint16(fmt, true);
  const channels = v.getUint16(fmt + 2, true);
  const rate = v.getUint32(fmt + 4, true);
  const bits = v.getUint16(fmt + 14, true);
  if (format === 0xfffe) format = v.getUint16(fmt + 24, true); // the extensible header's sub-format
  const isFloat = format === 3;
  if (!((format === 1 && [8, 16, 24, 32].includes(bits)) || (isFloat && (bits === 32 || bits === 64)))) return null;
  if (channels < 1) return null;
  const stride = channels * (bits / 8);
  const frames = Math.floor(data.size / stride);
  const out = [];
  for (let c = 0; c < channels; ++c) out.push(new Float32Array(frames));
  if (channels > 2) return { channels: out.length, rate, samples: null, frames };
  const scale = Math.fround(1 / 2147483647);
  for (let i = 0; i < frames; ++i)
    for (let c = 0; c < channels; ++c) {
      const o = data.at + i * stride + c * (bits / 8);
      let s;
      if (isFloat) s = bits === 32 ? v.getFloat32(o, true) : Math.fround(v.getFloat64(o, true));
      else {
        // Left-justified to 32 bits, then scaled in single precision, as the renderer does.
        let i32;
        if (bits === 8) i32 = (v.getUint8(o) - 128) << 24;
        else if (bits === 16) i32 = v.getInt16(o, true) << 16;
        else if (bits === 24) i32 = ((v.getUint8(o) | (v.getUint8(o + 1) << 8) | (v.getUint8(o + 2) << 16)) << 8);
        else i32 = v.getInt32(o, true);
        s = Math.fround(Math.fround(i32) * scale);
      }
      out[c][i] = s;
    }
  return { channels, rate, samples: out, frames };
}
