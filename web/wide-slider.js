// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The width control as the editor has it: the strokes and the hit outline come from the same
// geometry table as the plug-in's control and artwork (compiled into the WebAssembly module), the
// value moves four colour edges, and drags, double-clicks and the shown text mean what they mean
// in the editor. Values are single-precision floats, as the editor's are.

const f32 = Math.fround;

const darkStroke = '#354657';
const litInner = '#40b6ff';
const litOuter = '#aee0ff';
const labelColour = '#40b6ff';
const labelHover = '#9fdaff'; // the label colour made brighter by 1, as the editor's hover shows it
const smallStep = 0.005, largeStep = 0.05; // one key press: 1 and 10 of the shown percent

// The framework rounds a float to int through a double: nearest, ties to even.
function roundToInt(x) {
  const r = Math.round(x);
  return r - x === 0.5 && r % 2 !== 0 ? r - 1 : r;
}

// The editor's label: twice the value, in percent.
export function valueText(value) {
  return `${roundToInt(f32(f32(value) * 200))}%`;
}

// A typed percentage as the editor reads it: the leading number, half of it in hundredths.
export function typedValue(text) {
  const kept = text.replace(/[^-0-9.]/g, '');
  const match = /^-?(\d+\.?\d*|\.\d+)/.exec(kept);
  if (!match) return null;
  return f32(f32(parseFloat(match[0])) * 0.005);
}

export class WideSlider {
  // geometry: from Brevane.geometry(); canvas: the editor's canvas (the control is drawn at its
  // bounds); element: the focusable ARIA slider over the control; entry: the value's text field.
  constructor({ geometry, canvas, element, entry, background, version, onChange }) {
    this.version = version;
    this.g = geometry;
    this.canvas = canvas;
    this.element = element;
    this.entry = entry;
    this.background = background;
    this.onChange = onChange ?? (() => {});
    this.value = f32(0.5);
    this.hoverZone = -1; // -1 outside, 0 left wing, 1 right wing, 2 value box
    this.drag = null;

    this.listen();
    this.resize();
    // The pixel ratio changes when the window moves to another display or the page is zoomed;
    // not every browser reports that as an event, so look once a frame (one comparison).
    const watch = () => {
      this.resize();
      requestAnimationFrame(watch);
    };
    requestAnimationFrame(watch);
  }

  // Redraws at the device's pixel ratio: the picture's full resolution on a 2x display.
  resize() {
    const ratio = Math.max(1, Math.round(window.devicePixelRatio || 1));
    if (ratio === this.ratio) return;
    this.ratio = ratio;
    this.canvas.width = 648 * ratio;
    this.canvas.height = 243 * ratio;
    this.paint();
  }

  setValue(v, { notify = true } = {}) {
    const limited = f32(Math.max(0, Math.min(1, f32(v))));
    if (limited === this.value) return;
    this.value = limited;
    this.paint();
    if (notify) this.onChange(limited);
  }

  // Control coordinates of a pointer event, rounded to whole pixels as the editor's are; the
  // exact ones are kept for drag distances.
  local(event) {
    const r = this.element.getBoundingClientRect();
    const fx = event.clientX - r.left, fy = event.clientY - r.top;
    return { x: roundToInt(fx), y: roundToInt(fy), fx, fy };
  }

  // Inside the closed outline, by the non-zero winding rule the editor's path uses.
  hitTest(x, y) {
    const pts = this.g.outline;
    let winding = 0;
    for (let i = 0; i < pts.length; ++i) {
      const [x1, y1] = pts[i];
      const [x2, y2] = pts[(i + 1) % pts.length];
      const side = (x2 - x1) * (y - y1) - (x - x1) * (y2 - y1);
      if (y1 <= y && y2 > y && side > 0) ++winding;
      else if (y1 > y && y2 <= y && side < 0) --winding;
    }
    return winding !== 0;
  }

  inValueBox(x, y) {
    const b = this.g.valueBox;
    return x >= b.x && x < b.x + b.width && y >= b.y && y < b.y + b.height;
  }

  zoneAt(x, y) {
    if (!this.hitTest(x, y)) return -1;
    if (this.inValueBox(x, y)) return 2;
    return x > this.g.width / 2 ? 1 : 0;
  }

  listen() {
    const el = this.element;
    el.addEventListener('pointermove', (e) => {
      const p = this.local(e);
      if (this.drag) {
        this.dragTo(p);
        return;
      }
      const zone = this.zoneAt(p.x, p.y);
      el.style.cursor = zone >= 0 ? 'pointer' : 'default';
      if (zone !== this.hoverZone) {
        this.hoverZone = zone;
        this.paint();
      }
    });
    el.addEventListener('pointerleave', () => {
      if (this.drag) return;
      this.hoverZone = -1;
      this.paint();
    });
    el.addEventListener('pointerdown', (e) => {
      const p = this.local(e);
      this.hoverZone = this.zoneAt(p.x, p.y);
      if (this.hoverZone < 0) return; // any button drags, as in the editor
      e.preventDefault();
      el.focus();
      this.showFocusRing(false);
      el.setPointerCapture(e.pointerId);
      this.drag = { x: p.fx, y: p.fy, start: this.value };
      this.paint();
    });
    const end = (e) => {
      if (!this.drag) return;
      this.drag = null;
      if (el.hasPointerCapture(e.pointerId)) el.releasePointerCapture(e.pointerId);
      const p = this.local(e);
      this.hoverZone = this.zoneAt(p.x, p.y);
      this.paint();
    };
    el.addEventListener('pointerup', end);
    el.addEventListener('pointercancel', end);
    el.addEventListener('dblclick', (e) => {
      const p = this.local(e);
      if (!this.hitTest(p.x, p.y)) return;
      if (this.inValueBox(p.x, p.y)) this.openEntry();
      else this.setValue(0.5); // the editor's 100%
    });
    el.addEventListener('contextmenu', (e) => {
      const p = this.local(e);
      if (this.hitTest(p.x, p.y)) e.preventDefault(); // the control has no menu; a right-drag drags
    });
    el.addEventListener('keydown', (e) => this.key(e));
    // The ring is for keyboard users, as in the editor: focus by Tab shows it (the browser's own
    // judgement, :focus-visible), a press hides it, a key used on the control shows it again.
    el.addEventListener('focus', () => this.showFocusRing(el.matches(':focus-visible')));
    this.entry.addEventListener('keydown', (e) => {
      if (e.key === 'Enter') {
        const v = typedValue(this.entry.value);
        if (v !== null) this.setValue(v);
        this.closeEntry();
      } else if (e.key === 'Escape') this.closeEntry();
    });
    this.entry.addEventListener('blur', () => this.closeEntry());
  }

  // Each value comes from the whole distance since the press, so a drag past an end of the
  // range stays there until the pointer comes back past the point where the end was reached.
  dragTo(p) {
    const s = f32(2 / this.g.width);
    // The distance from the press, rounded to whole pixels (halves to even).
    const dx = roundToInt(p.fx - this.drag.x), dy = roundToInt(p.fy - this.drag.y);
    const start = this.drag.start;
    let v;
    switch (this.hoverZone) {
      case 0: v = f32(start - f32(s * dx)); break; // outwards to the left widens
      case 1: v = f32(start + f32(s * dx)); break;
      case 2: v = f32(start - f32(s * dy)); break; // upwards widens
      default: return;
    }
    this.setValue(v);
  }

  // A slider's keys, with the editor's steps: 1 and 10 of the shown percent. Shortcuts with
  // Ctrl, Alt or Meta are the browser's.
  key(e) {
    if (e.ctrlKey || e.altKey || e.metaKey) return;
    const arrow = e.shiftKey ? largeStep : smallStep;
    const moves = { ArrowUp: arrow, ArrowRight: arrow, ArrowDown: -arrow, ArrowLeft: -arrow, PageUp: largeStep, PageDown: -largeStep };
    if (e.key in moves) this.setValue(f32(this.value + moves[e.key]));
    else if (e.key === 'Home') this.setValue(0);
    else if (e.key === 'End') this.setValue(1);
    else if (e.key === 'Enter') this.openEntry();
    else return;
    e.preventDefault();
    this.showFocusRing(true);
  }

  showFocusRing(show) {
    this.element.classList.toggle('keyboard-focus', show);
  }

  openEntry() {
    this.entry.hidden = false;
    this.entry.value = valueText(this.value).replace(/[^-0-9.]/g, '');
    this.entry.focus();
    this.entry.select();
    this.paint();
  }

  closeEntry() {
    if (this.entry.hidden) return;
    this.entry.hidden = true;
    this.element.focus();
    this.paint();
  }

  paint() {
    const { g } = this;
    const text = valueText(this.value);
    this.element.setAttribute('aria-valuenow', String(roundToInt(f32(this.value * 200))));
    this.element.setAttribute('aria-valuetext', text);
    this.element.dataset.value = String(this.value);

    const ctx = this.canvas.getContext('2d');
    ctx.setTransform(this.ratio, 0, 0, this.ratio, 0, 0);
    ctx.clearRect(0, 0, 648, 243);
    if (this.background) ctx.drawImage(this.background, 0, 0, 648, 243);
    // The editor's version label: its default 14-pixel font height, right-aligned in its box.
    const em = 18 / ((1052 + 243) / 1024); // the 18-pixel font height is ascent plus descent
    if (this.version) {
      const small = em * (14 / 18);
      ctx.font = `${small}px "Brevane Sans", sans-serif`;
      ctx.fillStyle = '#8591ab';
      ctx.textAlign = 'right';
      ctx.textBaseline = 'alphabetic';
      ctx.fillText(`v${this.version}`, 648 - 13, 243 - 28 + (16 - 14) / 2 + small * (1052 / 1024));
    }
    ctx.translate(g.bounds.x, g.bounds.y);

    // The four colour edges, placed as the editor places them.
    const c = f32(g.width * 0.5);
    const k = f32(c * 1.04);
    const d = f32(k * this.value);
    const band = f32(4 / 3);
    const grad = (x1, x2, from, to) => {
      const gr = ctx.createLinearGradient(x1, 50, x2, 51);
      gr.addColorStop(0, from);
      gr.addColorStop(1, to);
      return gr;
    };
    const sets = [
      [grad(c - d, c - d + band, darkStroke, litInner), g.strokes.innerLeft],
      [grad(c - d - 8, c - d + band - 8, darkStroke, litOuter), g.strokes.outerLeft],
      [grad(c + d, c + d - band, darkStroke, litInner), g.strokes.innerRight],
      [grad(c + d + 8, c + d + 8 - band, darkStroke, litOuter), g.strokes.outerRight],
    ];
    const vertical = (from, to) => {
      const gr = ctx.createLinearGradient(0, 0, 0, g.height);
      gr.addColorStop(0, from);
      gr.addColorStop(1, to);
      return gr;
    };
    const overlay = this.hoverZone === 0 || this.hoverZone === 1 ? vertical('#ffffff22', '#ffffff00') : vertical('#00000000', '#00000022');

    ctx.lineWidth = g.thickness;
    ctx.lineCap = 'round';
    for (const style of ['own', 'overlay'])
      for (const [gradient, strokes] of sets) {
        ctx.strokeStyle = style === 'own' ? gradient : overlay;
        ctx.beginPath();
        for (const [x1, y1, x2, y2] of strokes) {
          ctx.moveTo(x1, y1);
          ctx.lineTo(x2, y2);
        }
        ctx.stroke();
      }

    if (!this.entry.hidden) return;
    ctx.font = `${em}px "Brevane Sans", sans-serif`;
    ctx.fillStyle = this.hoverZone === 2 ? labelHover : labelColour;
    ctx.textAlign = 'center';
    ctx.textBaseline = 'alphabetic';
    const box = g.valueBox;
    ctx.fillText(text, box.x + box.width / 2, box.y + (box.height - 18) / 2 + em * (1052 / 1024));
  }
}
