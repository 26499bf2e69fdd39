// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Renders a whole file off the page's thread and hands back the WAV's bytes.

import { instantiateBrevane } from './brevane-wasm.js';
import { encodeWav, renderChannels } from './render.js';

self.onmessage = ({ data }) => {
  const { wasm, channels, rate, amount, blockSize, bits } = data;
  try {
    const brevane = instantiateBrevane(wasm);
    const [left, right] = renderChannels(brevane, {
      channels, rate, amount, blockSize, simd: brevane.hasSimd,
      onProgress: (fraction) => self.postMessage({ progress: fraction }),
    });
    const wav = encodeWav(left, right, rate, bits);
    self.postMessage({ wav }, [wav.buffer]);
  } catch (error) {
    self.postMessage({ error: String(error && error.message ? error.message : error) });
  }
};
