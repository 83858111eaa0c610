// Runs an NES ROM headless in jsnes and answers the questions a person looking
// at the screen would: is anything drawn, does this text or sprite show where
// the program put it, does the picture change when a button is held, does the
// program talk to the sound hardware.
import fs from "node:fs";
import path from "node:path";
import { createRequire } from "node:module";
import { pathToFileURL } from "node:url";

// jsnes and pngjs are installed into the build tree, not next to this file, so
// they are loaded from the node_modules directory the caller names. jsnes is an
// ES module package: its entry is imported by path.
export async function load_modules(modules_dir) {
  const dir = path.resolve(modules_dir);
  const jsnes = await import(pathToFileURL(path.join(dir, "jsnes", "src", "index.js")).href);
  const require = createRequire(path.join(dir, "index.js"));
  return { jsnes, pngjs: require("pngjs") };
}

export function default_modules_dir() {
  return process.env.ZAVO_NODE_MODULES || path.join(process.cwd(), "node_modules");
}

const BUTTONS = ["A", "B", "SELECT", "START", "UP", "DOWN", "LEFT", "RIGHT"];

// "RIGHT@30-90" → { button: "RIGHT", from: 30, to: 90 }; frames count from 1.
export function parse_hold(text) {
  const at = text.indexOf("@");
  const dash = text.indexOf("-", at);
  const button = text.slice(0, at).toUpperCase();
  const from = Number(text.slice(at + 1, dash));
  const to = Number(text.slice(dash + 1));
  if (at < 1 || dash < 0 || !BUTTONS.includes(button) || !(from >= 1) || !(to >= from))
    throw new Error(`bad --hold value: ${text} (expected BUTTON@FROM-TO)`);
  return { button, from, to };
}

// One emulation run. `holds` are button presses over frame ranges; `snapshots`
// lists frame numbers after which the machine state is recorded.
export class NesRun {
  constructor(modules, rom_bytes) {
    const { jsnes } = modules;
    this.jsnes = jsnes;
    this.frame_buffer = null;
    this.nes = new jsnes.NES({
      onFrame: (fb) => { this.frame_buffer = Uint32Array.from(fb); },
      onAudioSample: () => {},
      emulateSound: false,
    });
    this.nes.loadROM(Buffer.from(rom_bytes).toString("binary"));
    this.apu_writes = [];
    this.frame_no = 0;
    const papu = this.nes.papu;
    const write = papu.writeReg.bind(papu);
    papu.writeReg = (address, value) => {
      this.apu_writes.push({ frame: this.frame_no, address, value });
      return write(address, value);
    };
    this.frame_hashes = [];
    this.holds = [];
  }

  // Runs `frames` more frames. Holds given to any call stay in force until
  // their last frame, even when that lies beyond this call.
  run(frames, holds = []) {
    const C = this.jsnes.Controller;
    this.holds.push(...holds);
    for (let i = 0; i < frames; i++) {
      this.frame_no++;
      for (const h of this.holds) {
        if (this.frame_no === h.from) this.nes.buttonDown(1, C["BUTTON_" + h.button]);
        if (this.frame_no === h.to + 1) this.nes.buttonUp(1, C["BUTTON_" + h.button]);
      }
      this.nes.frame();
      this.frame_hashes.push(hash_frame(this.frame_buffer));
    }
    return this;
  }

  // The screen as the eye sees it: 256×240 colours (0xBBGGRR).
  pixel(x, y) { return this.frame_buffer[y * 256 + x]; }

  colours() { return new Set(this.frame_buffer).size; }

  frames_changed() {
    let n = 0;
    for (let i = 1; i < this.frame_hashes.length; i++)
      if (this.frame_hashes[i] !== this.frame_hashes[i - 1]) n++;
    return n;
  }

  ppu_byte(address) {
    const ppu = this.nes.ppu;
    return ppu.vramMem[ppu.vramMirrorTable[address & 0x3fff]];
  }

  // Colour of palette entry 0..31 as the PPU shows it.
  palette_colour(index) { return this.nes.ppu.palColors[index & 31]; }

  backdrop() { return this.palette_colour(0); }

  nametable_text(col, row, length, table = 0x2000) {
    let s = "";
    for (let i = 0; i < length; i++) s += String.fromCharCode(this.ppu_byte(table + row * 32 + col + i));
    return s;
  }

  // Pixel value 0..3 of a tile row in a pattern table.
  pattern_pixel(table, tile, x, y) {
    const base = table * 0x1000 + tile * 16;
    const lo = this.ppu_byte(base + y), hi = this.ppu_byte(base + 8 + y);
    const bit = 7 - x;
    return ((lo >> bit) & 1) | (((hi >> bit) & 1) << 1);
  }

  // The colours that the background tile at (col,row) of the first nametable
  // should show with scroll 0, from the PPU's own tables; compared with what
  // was drawn. Returns the share of the 64 pixels that match.
  bg_cell_match(col, row) {
    const ppu = this.nes.ppu;
    const table = ppu.f_bgPatternTable;
    const tile = this.ppu_byte(0x2000 + row * 32 + col);
    const attr = this.ppu_byte(0x23c0 + (row >> 2) * 8 + (col >> 2));
    const shift = ((row & 2) << 1) | (col & 2);
    const pal = (attr >> shift) & 3;
    let match = 0;
    for (let y = 0; y < 8; y++)
      for (let x = 0; x < 8; x++) {
        const v = this.pattern_pixel(table, tile, x, y);
        const want = v === 0 ? this.backdrop() : this.palette_colour(pal * 4 + v);
        if (this.pixel(col * 8 + x, row * 8 + y) === want) match++;
      }
    return match / 64;
  }

  // True when `text` stands in the first nametable at (col,row) and every one of
  // its cells is drawn on the screen with a glyph that stands out from the
  // backdrop.
  text_visible(col, row, text) {
    if (this.nametable_text(col, row, text.length) !== text) return false;
    const table = this.nes.ppu.f_bgPatternTable;
    for (let i = 0; i < text.length; i++) {
      if (text[i] === " ") continue;
      if (this.bg_cell_match(col + i, row) < 0.95) return false;
      let lit = 0;
      for (let y = 0; y < 8; y++)
        for (let x = 0; x < 8; x++)
          if (this.pattern_pixel(table, text.charCodeAt(i), x, y) !== 0 &&
              this.pixel((col + i) * 8 + x, row * 8 + y) !== this.backdrop()) lit++;
      if (lit === 0) return false;
    }
    return true;
  }

  oam(index) {
    const m = this.nes.ppu.spriteMem;
    return { y: m[index * 4], tile: m[index * 4 + 1], attr: m[index * 4 + 2], x: m[index * 4 + 3] };
  }

  // Sprites that are on screen (Y below the bottom line) with at least one
  // opaque pixel, as OAM indexes.
  visible_sprites() {
    const out = [];
    for (let i = 0; i < 64; i++) {
      const s = this.oam(i);
      if (s.y < 0xef && this.sprite_opaque_pixels(i).length > 0) out.push(i);
    }
    return out;
  }

  sprite_opaque_pixels(index) {
    const s = this.oam(index);
    const table = this.nes.ppu.f_spPatternTable;
    const out = [];
    for (let y = 0; y < 8; y++)
      for (let x = 0; x < 8; x++) {
        const px = s.attr & 0x40 ? 7 - x : x, py = s.attr & 0x80 ? 7 - y : y;
        const v = this.pattern_pixel(table, s.tile, px, py);
        const sx = s.x + x, sy = s.y + 1 + y;
        if (v !== 0 && sx < 256 && sy < 240) out.push({ x: sx, y: sy, v });
      }
    return out;
  }

  // Share of a sprite's opaque pixels that the screen shows in the sprite's
  // own colours (1.0: fully drawn and in front).
  sprite_drawn(index) {
    const s = this.oam(index);
    const pixels = this.sprite_opaque_pixels(index);
    if (pixels.length === 0) return 0;
    let match = 0;
    for (const p of pixels)
      if (this.pixel(p.x, p.y) === this.palette_colour(16 + (s.attr & 3) * 4 + p.v)) match++;
    return match / pixels.length;
  }

  cpu_byte(address) { return this.nes.cpu.mem[address & 0x7ff]; }

  write_png(modules, out_path) {
    const { PNG } = modules.pngjs;
    const png = new PNG({ width: 256, height: 240 });
    for (let i = 0; i < 256 * 240; i++) {
      const c = this.frame_buffer[i];
      png.data[i * 4] = c & 255;
      png.data[i * 4 + 1] = (c >> 8) & 255;
      png.data[i * 4 + 2] = (c >> 16) & 255;
      png.data[i * 4 + 3] = 255;
    }
    fs.writeFileSync(out_path, modules.pngjs.PNG.sync.write(png));
  }
}

function hash_frame(fb) {
  let h = 2166136261;
  for (let i = 0; i < fb.length; i++) { h ^= fb[i]; h = Math.imul(h, 16777619); }
  return h >>> 0;
}
