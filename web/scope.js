// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// A live vectorscope (mid up, sides across) and a correlation meter from two analysers.

export class Scope {
  constructor(context, source, scopeCanvas, meterCanvas, readout) {
    const splitter = context.createChannelSplitter(2);
    this.left = context.createAnalyser();
    this.right = context.createAnalyser();
    for (const a of [this.left, this.right]) a.fftSize = 2048;
    source.connect(splitter);
    splitter.connect(this.left, 0);
    splitter.connect(this.right, 1);
    this.l = new Float32Array(2048);
    this.r = new Float32Array(2048);
    this.scope = scopeCanvas.getContext('2d');
    this.meter = meterCanvas.getContext('2d');
    this.readout = readout;
    this.correlation = 0;
    const frame = () => {
      this.draw();
      this.raf = requestAnimationFrame(frame);
    };
    this.raf = requestAnimationFrame(frame);
  }

  draw() {
    this.left.getFloatTimeDomainData(this.l);
    this.right.getFloatTimeDomainData(this.r);
    const ctx = this.scope;
    const { width: w, height: h } = ctx.canvas;
    ctx.fillStyle = 'rgba(11, 16, 22, 0.35)';
    ctx.fillRect(0, 0, w, h);
    ctx.strokeStyle = '#26333f';
    ctx.beginPath();
    ctx.moveTo(w / 2, 0); ctx.lineTo(w / 2, h); ctx.moveTo(0, h / 2); ctx.lineTo(w, h / 2);
    ctx.stroke();
    ctx.fillStyle = '#40b6ff';
    const scale = (w / 2) * 1.1;
    let lr = 0, ll = 0, rr = 0;
    for (let i = 0; i < this.l.length; ++i) {
      const L = this.l[i], R = this.r[i];
      lr += L * R; ll += L * L; rr += R * R;
      const x = w / 2 + ((R - L) * Math.SQRT1_2) * scale;
      const y = h / 2 - ((L + R) * Math.SQRT1_2) * scale;
      ctx.fillRect(x, y, 1.2, 1.2);
    }
    const c = ll > 1e-12 && rr > 1e-12 ? lr / Math.sqrt(ll * rr) : 0;
    this.correlation += (c - this.correlation) * 0.25;

    const m = this.meter;
    const { width: mw, height: mh } = m.canvas;
    m.clearRect(0, 0, mw, mh);
    m.fillStyle = '#26333f';
    m.fillRect(mw / 2 - 1, 0, 2, mh);
    m.fillStyle = this.correlation < 0 ? '#ff9b7a' : '#40b6ff';
    const x = (mw / 2) * (1 + this.correlation);
    m.fillRect(Math.min(x, mw / 2), 4, Math.abs(x - mw / 2), mh - 8);
    this.readout.textContent = `correlation ${this.correlation >= 0 ? '+' : '−'}${Math.abs(this.correlation).toFixed(2)}`;
  }
}
