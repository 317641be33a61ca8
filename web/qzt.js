// The program's character screen in a browser: it speaks the viewer stream over a WebSocket
// (one binary WebSocket message = one framed message, length prefix included), draws the cell
// grid on a canvas and sends keys, clicks and dialog answers back. Plain script, no build step.
'use strict';

(() => {
  // ---------------------------------------------------------------- the viewer stream
  const kProtocolVersion = 1;
  const kMaxServerMessage = 256 * 1024;
  const kGridColumns = 128;
  const kGridRows = 64;

  const ToViewer = {
    Hello: 1, Geometry: 2, Cells: 3, Cursor: 4, Caption: 5, Status: 6, Keyboard: 7, Flash: 8,
    Dialog: 9, DialogClosed: 10, Bell: 11, Notice: 12,
  };
  const FromViewer = { Hello: 64, Key: 65, Click: 66, TakeKeyboard: 67, DialogAnswer: 68, Wheel: 69 };
  const DialogKind = { MessageBox: 1, LineInput: 2, TextQuery: 3, Message: 4, Menu: 5 };

  class StreamError extends Error {}

  // Reads the fields of one message, refusing anything shorter than its fields.
  class Reader {
    constructor(bytes) {
      this.view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
      this.bytes = bytes;
      this.at = 0;
    }
    need(n) {
      if (this.at + n > this.bytes.length) throw new StreamError('message shorter than its fields');
    }
    u8() { this.need(1); return this.view.getUint8(this.at++); }
    i8() { this.need(1); return this.view.getInt8(this.at++); }
    u16() { this.need(2); const v = this.view.getUint16(this.at, true); this.at += 2; return v; }
    u24() { this.need(3); const v = this.view.getUint16(this.at, true) | (this.view.getUint8(this.at + 2) << 16); this.at += 3; return v; }
    u32() { this.need(4); const v = this.view.getUint32(this.at, true); this.at += 4; return v; }
    i32() { this.need(4); const v = this.view.getInt32(this.at, true); this.at += 4; return v; }
    raw(n) { this.need(n); const v = this.bytes.subarray(this.at, this.at + n); this.at += n; return v; }
    string() {
      const n = this.u16();
      try {
        return utf8Strict.decode(this.raw(n));
      } catch (e) {
        if (e instanceof StreamError) throw e;
        throw new StreamError('string is not UTF-8');
      }
    }
    flag() {
      const v = this.u8();
      if (v > 1) throw new StreamError('flag out of range');
      return v === 1;
    }
  }
  const utf8Strict = new TextDecoder('utf-8', { fatal: true });
  const utf8Encoder = new TextEncoder();

  // One framed message from the server as an object; throws StreamError when it is refused.
  function decodeMessage(buffer) {
    const bytes = new Uint8Array(buffer);
    if (bytes.length < 5) throw new StreamError('message too short');
    if (bytes.length > kMaxServerMessage + 4) throw new StreamError('message too long');
    const length = new DataView(buffer).getUint32(0, true);
    if (length < 1 || length !== bytes.length - 4) throw new StreamError('length does not match');
    const r = new Reader(bytes.subarray(4));
    const type = r.u8();
    let m;
    switch (type) {
      case ToViewer.Hello: {
        m = { type, version: r.u16(), viewerId: r.u16(), columns: r.u8(), rows: r.u8() };
        if (m.columns < 1 || m.columns > kGridColumns || m.rows < 1 || m.rows > kGridRows)
          throw new StreamError('grid size out of range');
        break;
      }
      case ToViewer.Geometry: {
        m = { type, columns: r.u8(), rows: r.u8(), keyBarRow: r.i8(), fontSize: r.u8() };
        if (m.columns < 1 || m.columns > kGridColumns || m.rows < 1 || m.rows > kGridRows ||
            m.keyBarRow < -1 || m.keyBarRow >= kGridRows || m.fontSize < 1)
          throw new StreamError('geometry out of range');
        break;
      }
      case ToViewer.Cells: {
        const count = r.u16();
        const runs = [];
        for (let i = 0; i < count; ++i) {
          const run = { row: r.u8(), column: r.u8(), count: r.u8(), fg: r.u24(), bg: r.u24(), attr: r.u16() };
          if (run.count < 1 || run.row >= kGridRows || run.column + run.count > kGridColumns)
            throw new StreamError('run outside the grid');
          run.bytes = r.raw(run.count);
          runs.push(run);
        }
        m = { type, runs };
        break;
      }
      case ToViewer.Cursor:
        m = { type, column: r.u8(), row: r.u8(), visible: r.flag() };
        if (m.column >= kGridColumns || m.row >= kGridRows) throw new StreamError('cursor outside the grid');
        break;
      case ToViewer.Caption: m = { type, text: r.string() }; break;
      case ToViewer.Status:
        m = { type, panel: r.u8(), text: r.string() };
        if (m.panel > 2) throw new StreamError('status panel out of range');
        break;
      case ToViewer.Keyboard: m = { type, holderId: r.u16(), holderName: r.string(), youHoldIt: r.flag() }; break;
      case ToViewer.Flash: {
        m = { type, present: r.flag() };
        if (m.present) {
          Object.assign(m, { column: r.u8(), row: r.u8(), width: r.u8(), height: r.u8() });
          if (m.column + m.width > kGridColumns || m.row + m.height > kGridRows) throw new StreamError('flash outside the grid');
        }
        break;
      }
      case ToViewer.Dialog: m = decodeDialog(r, type); break;
      case ToViewer.DialogClosed: m = { type, id: r.u32() }; break;
      case ToViewer.Bell: m = { type, sound: r.u8() }; break;
      case ToViewer.Notice: m = { type, text: r.string() }; break;
      default: throw new StreamError('unknown message type ' + type);
    }
    if (r.at !== r.bytes.length) throw new StreamError('bytes after the fields');
    return m;
  }

  function decodeDialog(r, type) {
    const m = { type, id: r.u32(), kind: r.u8() };
    switch (m.kind) {
      case DialogKind.MessageBox:
        Object.assign(m, { boxKind: r.u8(), caption: r.string(), line1: r.string(), line2: r.string() });
        if (m.boxKind !== 0 && m.boxKind !== 4) throw new StreamError('message box kind out of range');
        break;
      case DialogKind.LineInput:
        Object.assign(m, { prompt: r.string(), column: r.u8(), row: r.u8(), maxLength: r.u8(), text: r.string(), mode: r.u32() });
        if (m.column >= kGridColumns || m.row >= kGridRows) throw new StreamError('line input outside the grid');
        break;
      case DialogKind.TextQuery:
        Object.assign(m, { caption: r.string(), prompt: r.string(), text: r.string() });
        break;
      case DialogKind.Message:
        Object.assign(m, { severity: r.u8(), caption: r.string(), text: r.string() });
        if (m.severity > 2) throw new StreamError('severity out of range');
        break;
      case DialogKind.Menu: {
        const count = r.u16();
        m.items = [];
        for (let i = 0; i < count; ++i)
          m.items.push({ id: r.i32(), enabled: r.flag(), depth: r.u8(), caption: r.string() });
        break;
      }
      default: throw new StreamError('unknown dialog kind ' + m.kind);
    }
    return m;
  }

  // Builds one framed message: u32 length, u8 type, then the fields.
  class Writer {
    constructor(type) { this.parts = [type]; }
    u8(v) { this.parts.push(v & 0xFF); return this; }
    u16(v) { this.parts.push(v & 0xFF, (v >> 8) & 0xFF); return this; }
    u32(v) { for (let i = 0; i < 4; ++i) this.parts.push((v >>> (8 * i)) & 0xFF); return this; }
    string(s) {
      const b = utf8Encoder.encode(s);
      this.u16(b.length);
      for (const x of b) this.parts.push(x);
      return this;
    }
    bytes() {
      const out = new Uint8Array(4 + this.parts.length);
      new DataView(out.buffer).setUint32(0, this.parts.length, true);
      out.set(this.parts, 4);
      return out;
    }
  }

  const encode = {
    hello: (name, wantsKeyboard) => new Writer(FromViewer.Hello).u16(kProtocolVersion).string(name).u8(wantsKeyboard ? 1 : 0).bytes(),
    key: (vk, modifiers) => new Writer(FromViewer.Key).u16(vk).u8(modifiers).bytes(),
    click: (column, row, button, modifiers) => new Writer(FromViewer.Click).u8(column).u8(row).u8(button).u8(modifiers).bytes(),
    takeKeyboard: () => new Writer(FromViewer.TakeKeyboard).bytes(),
    dialogAnswer: (id, result, value, text) => new Writer(FromViewer.DialogAnswer).u32(id).u8(result).u32(value | 0).string(text || '').bytes(),
    wheel: (towardsUser, modifiers) => new Writer(FromViewer.Wheel).u8(towardsUser ? 1 : 0).u8(modifiers).bytes(),
  };

  // ---------------------------------------------------------------- keys
  const Mod = { Shift: 1, Ctrl: 2, Alt: 4 };

  // Windows virtual-key codes by the physical key (KeyboardEvent.code), as the desktop window
  // translates its keys; punctuation on the positions of a US keyboard.
  const kCodeKeys = (() => {
    const t = {
      Backspace: 8, Tab: 9, Enter: 13, NumpadEnter: 13, Pause: 19, Escape: 27, Space: 32,
      PageUp: 33, PageDown: 34, End: 35, Home: 36, ArrowLeft: 37, ArrowUp: 38, ArrowRight: 39,
      ArrowDown: 40, Insert: 45, Delete: 46,
      NumpadMultiply: 106, NumpadAdd: 107, NumpadComma: 108, NumpadSubtract: 109,
      NumpadDecimal: 110, NumpadDivide: 111,
      Semicolon: 186, Equal: 187, Comma: 188, Minus: 189, Period: 190, Slash: 191, Backquote: 192,
      BracketLeft: 219, Backslash: 220, IntlYen: 220, IntlRo: 220, BracketRight: 221, Quote: 222,
    };
    for (let i = 0; i < 10; ++i) { t['Digit' + i] = 48 + i; t['Numpad' + i] = 96 + i; }
    for (let i = 0; i < 26; ++i) t['Key' + String.fromCharCode(65 + i)] = 65 + i;
    for (let i = 1; i <= 12; ++i) t['F' + i] = 111 + i;
    return t;
  })();
  // Keypad keys with Num Lock off report their navigation meaning in `key`.
  const kNavigationKeys = {
    Insert: 45, Delete: 46, End: 35, Home: 36, PageUp: 33, PageDown: 34,
    ArrowLeft: 37, ArrowUp: 38, ArrowRight: 39, ArrowDown: 40,
  };

  function virtualKeyOf(event) {
    if (event.code && event.code.startsWith('Numpad') && kNavigationKeys[event.key])
      return kNavigationKeys[event.key];
    if (kCodeKeys[event.code]) return kCodeKeys[event.code];
    // Without a physical code (some virtual keyboards), the character decides.
    const k = event.key || '';
    if (kCodeKeys[k]) return kCodeKeys[k];
    if (k.length === 1) {
      const c = k.toUpperCase().charCodeAt(0);
      if ((c >= 48 && c <= 57) || (c >= 65 && c <= 90) || c === 32) return c;
      const symbols = { '.': 190, ',': 188, '-': 189, '/': 191, ';': 186, ':': 186, '+': 187, '=': 187 };
      if (symbols[k]) return symbols[k];
    }
    return 0;
  }

  function modifiersOf(event) {
    return (event.shiftKey ? Mod.Shift : 0) | (event.ctrlKey ? Mod.Ctrl : 0) | (event.altKey ? Mod.Alt : 0);
  }

  // ---------------------------------------------------------------- the grid and its drawing
  const kLevelGlyphLead = 0xF0;
  const kRaisedBar = 1;
  const kTextTopOffset = 2;
  const kMinReadableFont = 12;  // CSS pixels of the character height
  // The desktop's 3-D colours of raised edges.
  const kLight = '#e3e3e3', kHighlight = '#ffffff', kShadow = '#a0a0a0', kDarkShadow = '#696969';

  const isLeadByte = (c) => (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);

  // Colours arrive as 0xRRGGBB (the stream turns the screen's 0x00BBGGRR around), so the
  // three bytes on the wire, little-endian, are blue, green, red.
  function cssColour(v) {
    const r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
    return 'rgb(' + r + ',' + g + ',' + b + ')';
  }

  const sjisDecoder = new TextDecoder('shift_jis');
  const charCache = new Map();
  // The text of one or two Shift-JIS bytes; '' when they are no character.
  function charOf(lead, trail) {
    const key = trail === undefined ? lead : (lead << 8) | trail;
    let s = charCache.get(key);
    if (s === undefined) {
      const bytes = trail === undefined ? [lead] : [lead, trail];
      s = sjisDecoder.decode(new Uint8Array(bytes));
      if (s === '\uFFFD' || s.includes('\uFFFD') || s.charCodeAt(0) < 0x20) s = '';
      charCache.set(key, s);
    }
    return s;
  }

  class Grid {
    constructor() {
      const n = kGridColumns * kGridRows;
      this.ch = new Uint8Array(n).fill(0x20);
      this.fg = new Uint32Array(n).fill(0xFFFFFF);
      this.bg = new Uint32Array(n).fill(0x002200);
      this.attr = new Uint16Array(n);
      this.columns = 92;
      this.rows = 30;
      this.keyBarRow = -1;
      this.fontSize = 20;
    }
    index(column, row) { return row * kGridColumns + column; }
    // Stores a run; returns the row it touched.
    applyRun(run) {
      let i = this.index(run.column, run.row);
      for (let k = 0; k < run.count; ++k, ++i) {
        this.ch[i] = run.bytes[k];
        this.fg[i] = run.fg;
        this.bg[i] = run.bg;
        this.attr[i] = run.attr;
      }
      return run.row;
    }
    // What one row draws, left to right: characters, double-byte characters, level glyphs,
    // pictograms (bytes 1..5) and raised bars, as the desktop window paints them.
    itemsOfRow(row) {
      const items = [];
      for (let c = 0; c < this.columns; ++c) {
        const i = this.index(c, row);
        const ch = this.ch[i];
        const item = { column: c, span: 1, lead: ch, trail: undefined, fg: this.fg[i], bg: this.bg[i], attr: this.attr[i], kind: 'char' };
        const pair = isLeadByte(ch) && c + 1 < this.columns;
        if (pair) {
          item.span = 2;
          item.trail = this.ch[i + 1];
          item.attr |= this.attr[i + 1];  // a boxed label ending in a double-byte character keeps its right edge
        }
        if (this.attr[i] & kRaisedBar) item.kind = 'bar';
        else if (pair) item.kind = (ch === kLevelGlyphLead && item.trail >= 0x40 && item.trail <= 0x4F) ? 'level' : 'double';
        else if (ch >= 1 && ch <= 5) item.kind = 'pictogram';
        items.push(item);
        c += item.span - 1;
      }
      return items;
    }
    // The row as text for reading (screen readers, tests): level glyphs as block heights.
    textOfRow(row) {
      let s = '';
      for (const item of this.itemsOfRow(row)) {
        switch (item.kind) {
          case 'bar': s += item.span === 2 ? '\u2501\u2501' : '\u2501'; break;
          case 'level': s += '\u2581\u2582\u2583\u2584\u2585\u2586\u2587\u2588'[(item.trail - 0x40) >> 1] + ' '; break;
          case 'pictogram': s += ' '; break;
          case 'double': s += charOf(item.lead, item.trail) || '  '; break;
          default: s += charOf(item.lead) || ' ';
        }
      }
      return s.replace(/\s+$/, '');
    }
  }

  // Draws the grid on a canvas at the window's size. Positions are those of the desktop window
  // at the screen's font size (a cell FontSize/2 wide and FontSize+4 high), multiplied by the
  // scale and rounded per cell edge, so that neighbouring cells meet without seams.
  class Painter {
    constructor(canvas, grid) {
      this.canvas = canvas;
      this.ctx = canvas.getContext('2d', { alpha: false });
      this.grid = grid;
      this.scale = 1;          // device pixels per screen pixel
      this.dirtyRows = new Set();
      this.flash = null;
      this.cursor = { column: 0, row: 0, visible: false };
      this.ascent = 0.88;
      this.fontFamily = 'QztScreen, "IPAGothic", "IPAゴシック", monospace';
    }
    get cellWidth() { return this.grid.fontSize / 2; }
    get rowHeight() { return this.grid.fontSize + 4; }
    // Fits the visible grid into `width` x `height` CSS pixels; where the whole height would
    // make the characters too small to read, the width alone decides and the screen scrolls.
    // Returns whether it scrolls.
    fit(width, height) {
      const g = this.grid;
      const w = g.columns * this.cellWidth, h = g.rows * this.rowHeight;
      let cssScale = Math.max(0.1, Math.min(width / w, height / h));
      const readable = kMinReadableFont / g.fontSize;
      if (cssScale < readable && width / w > cssScale) cssScale = width / w;
      const dpr = window.devicePixelRatio || 1;
      this.scale = cssScale * dpr;
      const pw = Math.max(1, Math.round(w * this.scale)), ph = Math.max(1, Math.round(h * this.scale));
      if (this.canvas.width !== pw || this.canvas.height !== ph) {
        this.canvas.width = pw;
        this.canvas.height = ph;
      }
      this.canvas.style.width = (pw / dpr) + 'px';
      this.canvas.style.height = (ph / dpr) + 'px';
      const probe = this.ctx;
      probe.font = this.font();
      const m = probe.measureText('M');
      if (m.fontBoundingBoxAscent && m.fontBoundingBoxDescent)
        this.ascent = m.fontBoundingBoxAscent / (m.fontBoundingBoxAscent + m.fontBoundingBoxDescent);
      this.invalidateAll();
      return ph / dpr > height + 1;
    }
    font() { return (this.grid.fontSize * this.scale) + 'px ' + this.fontFamily; }
    x(px) { return Math.round(px * this.scale); }
    colX(c) { return Math.round(c * this.cellWidth * this.scale); }
    rowY(r) { return Math.round(r * this.rowHeight * this.scale); }
    invalidateAll() { for (let r = 0; r < this.grid.rows; ++r) this.dirtyRows.add(r); }
    invalidateRow(r) { if (r >= 0 && r < this.grid.rows) this.dirtyRows.add(r); }
    // The cell under a point of the canvas (CSS pixels from its top left).
    cellAt(cssX, cssY) {
      const dpr = window.devicePixelRatio || 1;
      const px = cssX * dpr / this.scale, py = cssY * dpr / this.scale;
      const column = Math.floor(px / this.cellWidth), row = Math.floor(py / this.rowHeight);
      if (column < 0 || row < 0 || column >= this.grid.columns || row >= this.grid.rows) return null;
      return { column, row };
    }
    paint() {
      if (this.dirtyRows.size === 0) return;
      const rows = [...this.dirtyRows];
      this.dirtyRows.clear();
      const ctx = this.ctx;
      ctx.textBaseline = 'alphabetic';
      ctx.font = this.font();
      for (const r of rows) this.paintRow(r);
      if (this.flash) this.paintFlash(rows);
      if (this.cursor.visible && rows.includes(this.cursor.row)) this.paintCursor();
    }
    paintRow(row) {
      const ctx = this.ctx, g = this.grid;
      const fs = g.fontSize, rh = this.rowHeight;
      const top = this.rowY(row), bottom = this.rowY(row + 1);
      const y = row * rh;  // screen pixels
      const items = g.itemsOfRow(row);
      for (const item of items) {
        ctx.fillStyle = cssColour(item.bg);
        ctx.fillRect(this.colX(item.column), top, this.colX(item.column + item.span) - this.colX(item.column), bottom - top);
      }
      const baseline = Math.round((y + kTextTopOffset) * this.scale + this.ascent * fs * this.scale);
      for (const item of items) {
        const left = this.colX(item.column), right = this.colX(item.column + item.span);
        const x = item.column * this.cellWidth;  // screen pixels
        switch (item.kind) {
          case 'bar': {
            const t = this.x(y + Math.floor(fs / 3)), b = this.x(y + rh - Math.floor(fs / 3));
            ctx.fillStyle = cssColour(item.fg);
            ctx.fillRect(left, t, right - left, b - t);
            this.edges(left, t, right, b, { top: true, bottom: true }, null);
            break;
          }
          case 'level': {
            const steps = 0x4F - item.trail;
            const t = this.x(y + Math.floor(steps * 9 * fs / 150));
            const b = this.x(y + Math.floor(9 * fs / 10) + 1);
            ctx.fillStyle = cssColour(item.fg);
            ctx.fillRect(left, t, this.x(x + Math.floor(2 * fs / 3)) - left, b - t);
            break;
          }
          case 'pictogram': this.pictogram(item, x, y); break;
          case 'double':
          case 'char': {
            const s = item.kind === 'double' ? charOf(item.lead, item.trail) : charOf(item.lead);
            if (s && s !== ' ' && s !== '\u3000') {
              ctx.fillStyle = cssColour(item.fg);
              ctx.fillText(s, left, baseline, right - left + 1);
            }
            break;
          }
        }
      }
      // Edges last, over the content of their cells.
      for (const item of items) {
        if (!(item.attr & 0xFF0)) continue;
        const a = item.attr;
        const inner = { left: !!(a & 16), top: !!(a & 32), right: !!(a & 64), bottom: !!(a & 128) };
        let outer = null;
        if ((inner.left || inner.top || inner.right || inner.bottom) && (a & 0xF00)) {
          outer = { left: inner.left || !!(a & 256), top: inner.top || !!(a & 512),
                    right: inner.right || !!(a & 1024), bottom: inner.bottom || !!(a & 2048) };
        }
        this.edges(this.colX(item.column), top, this.colX(item.column + item.span), bottom, inner, outer);
      }
    }
    // Raised edges: two lines inside the rectangle, a third for the outer edge.
    edges(l, t, r, b, inner, outer) {
      const lw = Math.max(1, Math.round(this.scale));
      const line = (sides, inset, topLeft, bottomRight) => {
        if (!sides) return;
        const L = l + inset * lw, T = t + inset * lw, W = r - l - 2 * inset * lw, H = b - t - 2 * inset * lw;
        if (W <= 0 || H <= 0) return;
        const ctx = this.ctx;
        ctx.fillStyle = topLeft;
        if (sides.top) ctx.fillRect(L, T, W, lw);
        if (sides.left) ctx.fillRect(L, T, lw, H);
        ctx.fillStyle = bottomRight;
        if (sides.bottom) ctx.fillRect(L, T + H - lw, W, lw);
        if (sides.right) ctx.fillRect(L + W - lw, T, lw, H);
      };
      line(inner, 0, kLight, kDarkShadow);
      line(inner, 1, kHighlight, kShadow);
      line(outer, 2, kLight, kDarkShadow);
    }
    pictogram(item, x, y) {
      const ctx = this.ctx, fs = this.grid.fontSize;
      const w = Math.floor(fs / 2), q = Math.floor(fs / 4), h = fs + 4;
      const quarter = Math.floor((fs + 4) / 4), threeQuarters = Math.floor((3 * fs + 12) / 4);
      const third = Math.floor((fs + 4) / 3), twoThirds = Math.floor((2 * fs + 8) / 3);
      const colour = cssColour(item.fg);
      const P = (px, py) => [this.x(x + px), this.x(y + py)];
      const polygon = (points) => {
        ctx.beginPath();
        points.forEach(([px, py], k) => (k ? ctx.lineTo(...P(px, py)) : ctx.moveTo(...P(px, py))));
        ctx.closePath();
        ctx.fill();
      };
      const lineTo = (x1, y1, x2, y2) => {
        ctx.beginPath();
        ctx.moveTo(...P(x1 + 0.5, y1));
        ctx.lineTo(...P(x2 + 0.5, y2));
        ctx.stroke();
      };
      ctx.fillStyle = colour;
      ctx.strokeStyle = colour;
      ctx.lineWidth = Math.max(1, this.scale);
      switch (item.lead) {
        case 1: lineTo(q, 0, q, h); break;
        case 2: ctx.fillRect(this.x(x), this.x(y), this.x(x + w) - this.x(x), this.x(y + h) - this.x(y)); break;
        case 3: polygon([[0, 0], [w, 0], [w, quarter], [0, threeQuarters], [0, h], [w, h], [w, threeQuarters], [0, quarter]]); break;
        case 4:
          lineTo(q, 0, q, third);
          polygon([[q, third], [0, twoThirds], [0, h], [w, h], [w, twoThirds]]);
          break;
        case 5:
          polygon([[0, 0], [w, 0], [w, third], [q, twoThirds], [0, third]]);
          lineTo(q, twoThirds, q, h);
          break;
      }
    }
    // The pressed function key: a frame two pixels wide inside its cells.
    paintFlash(rows) {
      const f = this.flash;
      if (!rows.some((r) => r >= f.row && r < f.row + f.height)) return;
      const ctx = this.ctx;
      const l = this.colX(f.column), r = this.colX(f.column + f.width);
      const t = this.rowY(f.row), b = this.rowY(f.row + f.height);
      const lw = Math.max(2, Math.round(2 * this.scale));
      ctx.fillStyle = cssColour(this.grid.fg[this.grid.index(f.column, f.row)]);
      ctx.fillRect(l, t, r - l, lw);
      ctx.fillRect(l, b - lw, r - l, lw);
      ctx.fillRect(l, t, lw, b - t);
      ctx.fillRect(r - lw, t, lw, b - t);
    }
    paintCursor() {
      const c = this.cursor, i = this.grid.index(c.column, c.row);
      const ctx = this.ctx;
      ctx.fillStyle = cssColour(this.grid.fg[i]);
      const lw = Math.max(2, Math.round(2 * this.scale));
      ctx.fillRect(this.colX(c.column), this.rowY(c.row + 1) - lw, this.colX(c.column + 1) - this.colX(c.column), lw);
    }
    setFlash(flash) {
      for (const f of [this.flash, flash]) if (f) for (let r = f.row; r < f.row + f.height; ++r) this.invalidateRow(r);
      this.flash = flash;
    }
    setCursor(cursor) {
      this.invalidateRow(this.cursor.row);
      this.cursor = cursor;
      this.invalidateRow(cursor.row);
    }
  }

  // ---------------------------------------------------------------- the page
  const $ = (id) => document.getElementById(id);
  const grid = new Grid();
  let painter = null;
  let socket = null;
  let viewerId = 0;
  let holdsKeyboard = false;
  let watchOnly = false;
  let retryDelay = 500;
  let retryTimer = 0;
  let helloSeen = false;
  const latches = { shift: false, ctrl: false };
  const openDialogs = new Map();  // dialogId -> <dialog>
  let textDirty = false;
  let frameRequested = false;

  function send(bytes) {
    if (watchOnly || !socket || socket.readyState !== WebSocket.OPEN) return false;
    socket.send(bytes);
    return true;
  }

  function requestFrame() {
    if (frameRequested) return;
    frameRequested = true;
    requestAnimationFrame(() => {
      frameRequested = false;
      painter.paint();
      if (textDirty) {
        textDirty = false;
        const lines = [];
        for (let r = 0; r < grid.rows; ++r) lines.push(grid.textOfRow(r));
        $('screen-text').textContent = lines.join('\n');
      }
    });
  }

  function layout() {
    const area = $('screen-area');
    // Measured with the canvas out of the way, so that the old size's scroll bar does not
    // narrow the new one.
    painter.canvas.style.width = painter.canvas.style.height = '1px';
    area.style.height = '';
    area.classList.remove('scrolls');
    const width = area.clientWidth;
    // Leave the panels and the touch bar below the screen in view.
    const reserved = $('below-screen').offsetHeight + $('top-bar').offsetHeight + 8;
    const height = Math.max(100, window.innerHeight - reserved);
    if (painter.fit(width, height)) {
      // The screen scrolls in its own area; the panels and keys stay where they are.
      area.classList.add('scrolls');
      area.style.height = height + 'px';
      painter.fit(area.clientWidth, height);
    }
    textDirty = true;
    requestFrame();
  }

  function handleMessage(m) {
    switch (m.type) {
      case ToViewer.Hello:
        if (m.version !== kProtocolVersion) throw new StreamError('protocol version ' + m.version);
        viewerId = m.viewerId;
        helloSeen = true;
        retryDelay = 500;
        setConnection('connected');
        break;
      case ToViewer.Geometry:
        Object.assign(grid, { columns: m.columns, rows: m.rows, keyBarRow: m.keyBarRow, fontSize: m.fontSize });
        layout();
        break;
      case ToViewer.Cells:
        for (const run of m.runs) painter.invalidateRow(grid.applyRun(run));
        textDirty = true;
        break;
      case ToViewer.Cursor: painter.setCursor({ column: m.column, row: m.row, visible: m.visible }); break;
      case ToViewer.Caption:
        $('caption').textContent = m.text;
        document.title = m.text || 'QZT';
        break;
      case ToViewer.Status: $('status-' + m.panel).textContent = m.text; break;
      case ToViewer.Keyboard:
        holdsKeyboard = m.youHoldIt;
        $('holder').textContent = m.youHoldIt ? 'You hold the keyboard' : 'Keyboard: ' + (m.holderName || (m.holderId ? 'viewer ' + m.holderId : 'the desktop'));
        updateControls();
        break;
      case ToViewer.Flash:
        painter.setFlash(m.present ? { column: m.column, row: m.row, width: m.width, height: m.height } : null);
        break;
      case ToViewer.Dialog: openDialog(m); break;
      case ToViewer.DialogClosed: closeDialog(m.id); break;
      case ToViewer.Bell: beep(m.sound); break;
      case ToViewer.Notice: showNotice(m.text); break;
    }
    requestFrame();
  }

  function setConnection(state) {
    const el = $('connection');
    el.textContent = state;
    el.dataset.state = state;
  }

  function connect() {
    clearTimeout(retryTimer);
    const scheme = location.protocol === 'https:' ? 'wss:' : 'ws:';
    const ws = new WebSocket(scheme + '//' + location.host + '/ws');
    ws.binaryType = 'arraybuffer';
    socket = ws;
    helloSeen = false;
    setConnection('connecting');
    ws.onopen = () => {
      ws.send(encode.hello(('browser ' + (navigator.platform || '')).trim(), !watchOnly));
    };
    ws.onmessage = (event) => {
      if (ws !== socket) return;
      if (!(event.data instanceof ArrayBuffer)) { ws.close(); return; }
      try {
        handleMessage(decodeMessage(event.data));
      } catch (e) {
        // A stream we cannot read is closed; the reconnect starts over with a full frame.
        console.error('viewer stream refused:', e.message);
        ws.close();
      }
    };
    ws.onclose = () => {
      if (ws !== socket) return;
      socket = null;
      for (const id of [...openDialogs.keys()]) closeDialog(id);
      const wasUp = helloSeen;
      setConnection('disconnected');
      if (!wasUp) {
        // Never got in: maybe the session has ended; the login form asks again.
        checkLogin().then((ok) => (ok ? scheduleReconnect() : showLogin()));
      } else {
        scheduleReconnect();
      }
    };
  }

  function scheduleReconnect() {
    clearTimeout(retryTimer);
    retryTimer = setTimeout(connect, retryDelay);
    retryDelay = Math.min(retryDelay * 2, 10000);
  }

  // ---------------------------------------------------------------- login
  // Whether this browser has a session: /status.json answers 401 (or 403) without one. A
  // busy program's 503 still means the session is good. Unreachable: not known, so no.
  async function checkLogin() {
    try {
      const r = await fetch('/status.json', { credentials: 'same-origin', cache: 'no-store' });
      return r.status !== 401 && r.status !== 403;
    } catch (e) {
      return false;
    }
  }

  function showLogin(message) {
    $('login').hidden = false;
    $('main').hidden = true;
    $('login-error').textContent = message || '';
    $('password').focus();
  }

  function showScreen() {
    $('login').hidden = true;
    $('main').hidden = false;
    layout();
    connect();
  }

  async function submitLogin(event) {
    event.preventDefault();
    const body = new URLSearchParams({ password: $('password').value });
    $('login-error').textContent = '';
    try {
      const r = await fetch('/login', { method: 'POST', body, credentials: 'same-origin' });
      $('password').value = '';
      if (r.ok) showScreen();
      else showLogin(r.status === 403 || r.status === 401 ? 'Wrong password' : 'Login failed (' + r.status + ')');
    } catch (e) {
      showLogin('The program does not answer');
    }
  }

  // ---------------------------------------------------------------- keys, clicks, touch bar
  function sendKey(vk, modifiers) {
    if (latches.shift) modifiers |= Mod.Shift;
    if (latches.ctrl) modifiers |= Mod.Ctrl;
    setLatch('shift', false);
    setLatch('ctrl', false);
    return send(encode.key(vk, modifiers));
  }

  function onKeyDown(event) {
    if (!$('login').hidden) return;
    if (openDialogs.size > 0) {
      // Function keys stay away from the browser while a dialog asks (F3 has its own meaning
      // in a line input, handled by the dialog).
      if (/^F([1-9]|1[0-2])$/.test(event.key)) event.preventDefault();
      return;
    }
    // Text fields keep their keys; a focused button or checkbox does not take the screen's.
    const t = event.target;
    if (t && ((t.tagName === 'INPUT' && /^(text|password|search|number)$/.test(t.type)) ||
              t.tagName === 'TEXTAREA' || t.tagName === 'SELECT')) return;
    const vk = virtualKeyOf(event);
    if (!vk) return;
    // Browser shortcuts stay the browser's unless the screen uses the key: the function keys,
    // the keys that would scroll or leave the page, and Alt with a key.
    event.preventDefault();
    sendKey(vk, modifiersOf(event));
  }

  function buttonCell(event) {
    const rect = painter.canvas.getBoundingClientRect();
    return painter.cellAt(event.clientX - rect.left, event.clientY - rect.top);
  }

  function onCanvasMouse(event) {
    const cell = buttonCell(event);
    if (!cell) return;
    event.preventDefault();
    const button = event.button === 2 ? 1 : 0;
    send(encode.click(cell.column, cell.row, button, modifiersOf(event)));
  }

  function onWheel(event) {
    if (!event.deltaY) return;
    event.preventDefault();
    send(encode.wheel(event.deltaY > 0, modifiersOf(event)));
  }

  function setLatch(name, on) {
    latches[name] = on;
    const b = $('latch-' + name);
    if (b) b.setAttribute('aria-pressed', on ? 'true' : 'false');
  }

  function buildTouchBar() {
    const bar = $('touch-bar');
    const add = (label, onPress, attrs = {}) => {
      const b = document.createElement('button');
      b.type = 'button';
      b.textContent = label;
      for (const [k, v] of Object.entries(attrs)) b.setAttribute(k, v);
      // pointerdown answers at once on touch screens; click covers the keyboard's Enter/Space.
      b.addEventListener('click', (e) => { e.preventDefault(); onPress(); });
      bar.appendChild(b);
      return b;
    };
    add('Shift', () => setLatch('shift', !latches.shift), { id: 'latch-shift', 'data-key': 'Shift', 'aria-pressed': 'false', class: 'latch' });
    add('Ctrl', () => setLatch('ctrl', !latches.ctrl), { id: 'latch-ctrl', 'data-key': 'Ctrl', 'aria-pressed': 'false', class: 'latch' });
    for (let i = 1; i <= 12; ++i) add('F' + i, () => sendKey(111 + i, 0), { 'data-key': 'F' + i, class: 'fkey' });
    add('Esc', () => sendKey(27, 0), { 'data-key': 'Esc' });
    add('\u2190', () => sendKey(37, 0), { 'data-key': 'Left', 'aria-label': 'Left' });
    add('\u2191', () => sendKey(38, 0), { 'data-key': 'Up', 'aria-label': 'Up' });
    add('\u2193', () => sendKey(40, 0), { 'data-key': 'Down', 'aria-label': 'Down' });
    add('\u2192', () => sendKey(39, 0), { 'data-key': 'Right', 'aria-label': 'Right' });
    add('Enter', () => sendKey(13, 0), { 'data-key': 'Enter' });
    // Typing on a phone: its own keyboard writes into a small field whose characters go on as
    // keys one by one (digits, letters, space, '.', '-').
    const typing = document.createElement('input');
    Object.assign(typing, { id: 'typing', type: 'text', autocomplete: 'off', autocapitalize: 'off', spellcheck: false });
    typing.setAttribute('aria-label', 'type keys');
    typing.setAttribute('placeholder', '0-9 A-Z');
    typing.addEventListener('input', () => {
      for (const ch of typing.value) {
        const vk = virtualKeyOf({ code: '', key: ch });
        if (vk) sendKey(vk, 0);
      }
      typing.value = '';
    });
    typing.addEventListener('keydown', (e) => {
      // Enter, Backspace and the like are keys of their own, not text.
      if (e.key.length > 1) {
        const vk = virtualKeyOf({ code: '', key: e.key });
        if (vk) { e.preventDefault(); sendKey(vk, modifiersOf(e)); }
      }
    });
    bar.appendChild(typing);
  }

  function updateControls() {
    document.body.classList.toggle('watch-only', watchOnly);
    document.body.classList.toggle('holds-keyboard', holdsKeyboard && !watchOnly);
    $('take-keyboard').disabled = watchOnly || holdsKeyboard;
    for (const b of $('touch-bar').querySelectorAll('button, input')) b.disabled = watchOnly;
  }

  // ---------------------------------------------------------------- dialogs
  function answer(id, result, value, text) {
    const dlg = openDialogs.get(id);
    if (!send(encode.dialogAnswer(id, result, value || 0, text || ''))) return;
    // Stays until the program closes it (it may refuse a typed value and keep asking).
    if (dlg) dlg.classList.add('answered');
  }

  function element(tag, props = {}, children = []) {
    const e = document.createElement(tag);
    Object.assign(e, props);
    for (const c of children) e.append(c);
    return e;
  }

  function openDialog(m) {
    closeDialog(m.id);
    const dlg = element('dialog', { className: 'qzt-dialog' });
    dlg.dataset.dialogId = m.id;
    dlg.dataset.kind = m.kind;
    const form = element('form', { method: 'dialog' });
    dlg.append(form);
    const buttons = element('div', { className: 'buttons' });
    const addButton = (label, onPress, extra = {}) => {
      const b = element('button', Object.assign({ type: 'button', textContent: label }, extra));
      b.addEventListener('click', onPress);
      buttons.append(b);
      return b;
    };
    let cancel = () => answer(m.id, 2, 0, '');
    let focus = null;
    switch (m.kind) {
      case DialogKind.MessageBox: {
        if (m.caption) form.append(element('h2', { textContent: m.caption }));
        for (const line of [m.line1, m.line2]) if (line) form.append(element('p', { textContent: line }));
        if (m.boxKind === 4) {
          addButton('はい', () => answer(m.id, 1, 0, ''), { value: 'yes' });
          focus = addButton('いいえ', () => answer(m.id, 2, 0, ''), { value: 'no' });  // NO is preselected
        } else {
          focus = addButton('OK', () => answer(m.id, 1, 0, ''), { value: 'ok' });
        }
        break;
      }
      case DialogKind.LineInput:
      case DialogKind.TextQuery: {
        if (m.caption) form.append(element('h2', { textContent: m.caption }));
        const input = element('input', { type: 'text', value: m.text, name: 'text', autocomplete: 'off' });
        input.setAttribute('aria-label', m.prompt || m.caption || 'text');
        if (m.kind === DialogKind.LineInput) {
          if (m.maxLength > 0) input.maxLength = m.maxLength;
          // Integer, real and time fields get the phone's number pad.
          if (!(m.mode & 0x200)) input.inputMode = (m.mode & 0xF000) || (m.mode & 0x100) ? 'decimal' : 'numeric';
        }
        // Without a prompt, the screen's text left of the field says what it asks for.
        const hint = m.prompt || (m.kind === DialogKind.LineInput ? rowTextBefore(m.row, m.column) : '');
        form.append(element('label', {}, [element('span', { textContent: hint }), input]));
        const ok = () => answer(m.id, 1, 0, input.value);
        input.addEventListener('keydown', (e) => {
          if (e.key === 'Enter') { e.preventDefault(); ok(); }
          if (e.key === 'F3' && m.kind === DialogKind.LineInput && (m.mode & 7)) {
            e.preventDefault();
            answer(m.id, 3, 0, input.value);
          }
        });
        addButton('OK', ok, { value: 'ok' });
        if (m.kind === DialogKind.LineInput && (m.mode & 7)) addButton('F3 一覧', () => answer(m.id, 3, 0, input.value), { value: 'reference' });
        addButton('Esc', cancel, { value: 'cancel' });
        focus = input;
        break;
      }
      case DialogKind.Message: {
        dlg.dataset.severity = m.severity;
        if (m.caption) form.append(element('h2', { textContent: m.caption }));
        for (const line of m.text.split('\n')) form.append(element('p', { textContent: line }));
        cancel = () => answer(m.id, 1, 0, '');
        focus = addButton('OK', cancel, { value: 'ok' });
        break;
      }
      case DialogKind.Menu: {
        const list = element('div', { className: 'menu' });
        m.items.forEach((item, k) => {
          const hasChildren = k + 1 < m.items.length && m.items[k + 1].depth > item.depth;
          const style = 'margin-left:' + (item.depth * 1.2) + 'em';
          if (hasChildren || item.caption === '' || item.caption === '-') {
            list.append(element('div', { className: 'menu-heading', textContent: item.caption }));
            list.lastChild.setAttribute('style', style);
            return;
          }
          const b = element('button', { type: 'button', textContent: item.caption, disabled: !item.enabled });
          b.setAttribute('style', style);
          b.addEventListener('click', () => answer(m.id, 1, item.id, ''));
          if (!focus && item.enabled) focus = b;
          list.append(b);
        });
        form.append(list);
        addButton('Esc', cancel, { value: 'cancel' });
        break;
      }
    }
    form.append(buttons);
    dlg.addEventListener('cancel', (e) => { e.preventDefault(); cancel(); });  // Esc
    document.body.append(dlg);
    openDialogs.set(m.id, dlg);
    dlg.showModal();
    if (focus) focus.focus();
  }

  function rowTextBefore(row, column) {
    const text = grid.textOfRow(row);
    let width = 0, end = 0;  // the characters of the cells before `column`
    for (const ch of text) {
      width += ch.charCodeAt(0) >= 0x2E80 && !(ch >= '\uFF61' && ch <= '\uFF9F') ? 2 : 1;
      if (width > column) break;
      end += ch.length;
    }
    return text.slice(0, end).trim().split(/\s{2,}/).pop() || '';
  }

  function closeDialog(id) {
    const dlg = openDialogs.get(id);
    if (!dlg) return;
    openDialogs.delete(id);
    if (dlg.open) dlg.close();
    dlg.remove();
  }

  // ---------------------------------------------------------------- notices and sounds
  let noticeTimer = 0;
  function showNotice(text) {
    const el = $('notice');
    el.textContent = text;
    el.hidden = false;
    clearTimeout(noticeTimer);
    noticeTimer = setTimeout(() => { el.hidden = true; }, 6000);
    // A refused answer (the program keeps its question open) can be given again.
    for (const dlg of openDialogs.values()) dlg.classList.remove('answered');
  }

  let audio = null;
  function beep(sound) {
    try {
      audio = audio || new AudioContext();
      const o = audio.createOscillator(), g = audio.createGain();
      o.frequency.value = [440, 880, 660][sound] || 440;
      g.gain.value = 0.1;
      o.connect(g).connect(audio.destination);
      o.start();
      o.stop(audio.currentTime + 0.15);
    } catch (e) { /* no sound before the first gesture */ }
    for (const dlg of openDialogs.values()) dlg.classList.remove('answered');
  }

  // ---------------------------------------------------------------- start
  async function loadFont() {
    try {
      const face = new FontFace('QztScreen', 'url(/font.ttf)');
      document.fonts.add(await face.load());
    } catch (e) {
      console.warn('screen font not loaded; the browser font stands in');
    }
  }

  async function start() {
    painter = new Painter($('screen'), grid);
    buildTouchBar();
    $('login-form').addEventListener('submit', submitLogin);
    $('take-keyboard').addEventListener('click', () => send(encode.takeKeyboard()));
    $('watch-only').addEventListener('change', (e) => {
      watchOnly = e.target.checked;
      updateControls();
      // The program learns the new wish with a fresh Hello.
      if (socket) socket.close();
      else connect();
    });
    const canvas = $('screen');
    canvas.addEventListener('mousedown', onCanvasMouse);
    canvas.addEventListener('contextmenu', (e) => e.preventDefault());
    canvas.addEventListener('wheel', onWheel, { passive: false });
    window.addEventListener('keydown', onKeyDown);
    window.addEventListener('resize', layout);
    updateControls();
    await loadFont();
    if (await checkLogin()) showScreen();
    else showLogin();
  }

  // For tests and the console: the decoder and encoder without a socket.
  window.qzt = {
    decodeMessage, encode, virtualKeyOf, StreamError, grid: () => grid,
    // One message as if the socket had brought it.
    receive: (buffer) => handleMessage(decodeMessage(buffer)),
    // The centre of a cell in CSS pixels from the canvas's top left.
    cellCentre: (column, row) => {
      const dpr = window.devicePixelRatio || 1;
      return [(painter.colX(column) + painter.colX(column + 1)) / 2 / dpr, (painter.rowY(row) + painter.rowY(row + 1)) / 2 / dpr];
    },
  };
  document.addEventListener('DOMContentLoaded', start);
})();
