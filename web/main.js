// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The page: the width control, playback through the engine in an audio worklet, the user's own
// file, and the offline render to a WAV. Everything runs here; nothing is sent anywhere.

import { loadBrevane, moduleFileName } from './brevane-wasm.js';
import { decodeWav, inputProblem } from './render.js';
import { Scope } from './scope.js';
import { shortVersion } from './version.js';
import { WideSlider } from './wide-slider.js';

const $ = (id) => document.getElementById(id);
// Past this the decoded audio (four bytes per sample, per channel, several copies) would not fit
// comfortably in a tab's memory.
const maxFileBytes = 512 * 1024 * 1024;

const state = {
  brevane: null, // the engine module on the page's thread: the rates it takes
  wasmBytes: null,
  simd: false,
  source: null, // { name, rate, channels: [Float32Array...] } at the file's own rate
  context: null,
  node: null,
  player: null,
  playing: false,
  slider: null,
};

function say(text, { error = false } = {}) {
  const m = $('message');
  m.textContent = text;
  m.classList.toggle('error', error);
}

function loadImage(src) {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.onload = () => resolve(image);
    image.onerror = () => reject(new Error(`cannot load ${src}`));
    image.src = src;
  });
}

function useSource(source) {
  state.source = source;
  const channels = source.channels.length === 1 ? 'mono' : 'stereo';
  $('source-name').textContent = `${source.name} — ${channels}, ${source.rate} Hz`;
  if (state.playing) startPlayer();
}

// Decodes a file the user gave: WAV exactly as the command-line renderer reads it, anything else
// as the browser decodes it (at the playback context's rate).
async function openFile(file) {
  if (file.size > maxFileBytes)
    return say(`“${file.name}” is ${(file.size / 1048576).toFixed(0)} MB: too long to hold in memory here. Try a shorter excerpt.`, { error: true });
  say(`Reading “${file.name}”…`);
  try {
    const bytes = new Uint8Array(await file.arrayBuffer());
    const wav = decodeWav(bytes);
    let channels, rate;
    if (wav) {
      rate = wav.rate;
      const problem = inputProblem(state.brevane, wav.channels, rate);
      if (problem) return say(`“${file.name}”: ${problem}`, { error: true });
      channels = wav.samples;
    } else {
      const decoder = new OfflineAudioContext(1, 1, state.context?.sampleRate ?? 48000);
      let buffer;
      try {
        buffer = await decoder.decodeAudioData(bytes.buffer);
      } catch {
        return say(`“${file.name}” is not audio this browser can decode. WAV works everywhere; FLAC, Ogg and MP3 in most browsers.`, { error: true });
      }
      rate = buffer.sampleRate;
      const problem = inputProblem(state.brevane, buffer.numberOfChannels, rate);
      if (problem) return say(`“${file.name}”: ${problem}`, { error: true });
      channels = [];
      for (let c = 0; c < buffer.numberOfChannels; ++c) channels.push(buffer.getChannelData(c));
    }
    if (channels[0].length === 0) return say(`“${file.name}” holds no audio.`, { error: true });
    useSource({ name: file.name, rate, channels });
    say(`“${file.name}” is ready: play it, or download it widened.`);
  } catch (error) {
    if (error instanceof RangeError) return say(`“${file.name}” is too long to hold in memory here. Try a shorter excerpt.`, { error: true });
    say(`Cannot open “${file.name}”: ${error.message}`, { error: true });
  }
}

async function ensureAudio() {
  if (state.context) return;
  const context = new AudioContext({ latencyHint: 'playback' });
  await context.audioWorklet.addModule('widener-worklet.js');
  const node = new AudioWorkletNode(context, 'brevane-widener', {
    numberOfInputs: 1,
    numberOfOutputs: 1,
    outputChannelCount: [2],
    channelCount: 2,
    channelCountMode: 'explicit', // a mono source reaches the engine as the same signal on both sides
    processorOptions: { wasm: state.wasmBytes, simd: state.simd },
  });
  node.parameters.get('amount').value = state.slider.value;
  node.port.onmessage = ({ data }) => {
    if (data.ready) document.body.dataset.audio = data.simd ? 'simd' : 'scalar';
  };
  node.port.postMessage({ bypass: $('bypass').checked, mono: $('mono').checked });
  node.connect(context.destination);
  new Scope(context, node, $('scope'), $('correlation'), $('correlation-value'));
  state.context = context;
  state.node = node;
}

function startPlayer() {
  const { context, source } = state;
  state.player?.stop();
  const buffer = context.createBuffer(source.channels.length, source.channels[0].length, source.rate);
  source.channels.forEach((samples, c) => buffer.copyToChannel(samples, c));
  const player = context.createBufferSource();
  player.buffer = buffer;
  player.loop = true;
  player.connect(state.node);
  player.start();
  state.player = player;
}

async function togglePlay() {
  await ensureAudio();
  await state.context.resume();
  if (state.playing) {
    state.player?.stop();
    state.player = null;
    state.playing = false;
  } else {
    startPlayer();
    state.playing = true;
  }
  $('play').textContent = state.playing ? 'Stop' : 'Play';
}

function download() {
  const { source } = state;
  const button = $('download');
  const progress = $('progress');
  button.disabled = true;
  progress.hidden = false;
  progress.value = 0;
  const worker = new Worker('render-worker.js', { type: 'module' });
  const bits = Number($('bits').value);
  worker.onmessage = ({ data }) => {
    if ('progress' in data) {
      progress.value = data.progress;
      return;
    }
    worker.terminate();
    button.disabled = false;
    progress.hidden = true;
    if (data.error) return say(`The render failed: ${data.error}`, { error: true });
    const base = source.name.replace(/\.[^.]*$/, '').replace(/[^\w.-]+/g, '-') || 'audio';
    const link = $('save');
    URL.revokeObjectURL(link.href);
    link.href = URL.createObjectURL(new Blob([data.wav], { type: 'audio/wav' }));
    link.download = `${base}-brevane-${Math.round(state.slider.value * 200)}.wav`;
    link.click();
    say(`Saved ${link.download} (${bits === 32 ? '32-bit float' : '24-bit'} WAV, ${source.rate} Hz).`);
  };
  worker.onerror = (e) => {
    button.disabled = false;
    progress.hidden = true;
    say(`The render failed: ${e.message}`, { error: true });
  };
  worker.postMessage({
    wasm: state.wasmBytes,
    channels: source.channels.map((c) => c.slice()),
    rate: source.rate,
    amount: state.slider.value,
    blockSize: Number($('block-size').value),
    bits,
  });
}

async function main() {
  const file = moduleFileName();
  const [{ brevane, bytes }, background] = await Promise.all([loadBrevane(file), loadImage('background.png')]);
  state.brevane = brevane;
  state.wasmBytes = bytes;
  state.simd = brevane.hasSimd;
  await document.fonts.load('14px "Brevane Sans"').catch(() => {});

  state.slider = new WideSlider({
    geometry: brevane.geometry(),
    canvas: $('editor-canvas'),
    element: $('width-control'),
    entry: $('value-entry'),
    background,
    version: shortVersion,
    onChange: (v) => {
      if (state.node) state.node.parameters.get('amount').value = v;
    },
  });

  const demo = brevane.demoClip();
  const demoSource = { name: 'Demo clip', rate: demo.rate, channels: [demo.samples] };
  useSource(demoSource);

  $('play').addEventListener('click', togglePlay);
  for (const id of ['bypass', 'mono'])
    $(id).addEventListener('change', () => state.node?.port.postMessage({ [id]: $(id).checked }));
  $('file').addEventListener('change', (e) => e.target.files[0] && openFile(e.target.files[0]));
  $('use-demo').addEventListener('click', () => {
    useSource(demoSource);
    say('The demo clip is back.');
  });
  const drop = $('drop');
  drop.addEventListener('dragover', (e) => {
    e.preventDefault();
    drop.classList.add('over');
  });
  drop.addEventListener('dragleave', () => drop.classList.remove('over'));
  drop.addEventListener('drop', (e) => {
    e.preventDefault();
    drop.classList.remove('over');
    const dropped = e.dataTransfer.files[0];
    if (dropped) openFile(dropped);
  });
  $('download').addEventListener('click', download);
  $('engine-info').textContent = `Engine: WebAssembly, ${state.simd ? 'SIMD kernel' : 'scalar kernel (this browser has no WebAssembly SIMD)'}.`;
  document.body.dataset.ready = 'true';
}

main().catch((error) => {
  say(`The page could not start: ${error.message}`, { error: true });
  console.error(error);
});
