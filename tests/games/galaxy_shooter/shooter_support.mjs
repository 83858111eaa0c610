// What the galaxy shooter checks share: the game's states and tiles, reading
// its variables by name from the symbol file, and the scripted starts.
import { NesRun, load_modules, build_template } from "../game_support.mjs";

export { NesRun, load_modules, build_template };

export const TEMPLATES = ["galaxy_shooter", "shooter_sdk"];

// game_state values (the same in both templates).
export const ST = { TITLE: 0, PLAY: 1, PAUSE: 2, MISS: 3, CLEAR: 4, OVER: 5, START: 6 };
export const EN = { DEAD: 0, FORM: 1, DIVE: 2, BACK: 3, BURST: 4 };
export const TILE = { SHIP: 0x00, SHOT: 0x08, BULLET: 0x09 };
export const OFF = 0xff;
export const ENEMIES = 24;
export const BULLETS = 6;

// A started emulator run with named access to the game's RAM.
export class Game {
  constructor(modules, built) {
    this.modules = modules;
    this.syms = built.syms;
    this.run = new NesRun(modules, built.rom);
  }
  addr(name) {
    const a = this.syms.get(name);
    if (a === undefined) throw new Error(`no symbol ${name}`);
    return a;
  }
  byte(name, i = 0) { return this.run.cpu_byte(this.addr(name) + i); }
  bytes(name, n) { return Array.from({ length: n }, (_, i) => this.byte(name, i)); }
  poke(name, value) { this.run.nes.cpu.mem[this.addr(name)] = value; }
  get state() { return this.byte("game_state"); }
  // The score as a number (digits ones first).
  score(name = "game_score") {
    return this.bytes(name, 6).reduceRight((n, d) => n * 10 + d, 0);
  }
  frames(n, holds = []) { this.run.run(n, holds); return this; }
  press(button, frames = 3) {
    const f = this.run.frame_no + 1;
    this.run.run(frames + 1, [{ button, from: f, to: f + frames - 1 }]);
    return this;
  }
  // Runs until `test()` holds, `step` frames at a time; false after `limit`.
  until(test, limit, step = 1, holds = []) {
    this.run.holds.push(...holds);
    for (let n = 0; n < limit; n += step) {
      if (test()) return true;
      this.run.run(step);
    }
    return test();
  }
  // Title, START, the start fanfare, the play screen.
  start_play() {
    this.frames(60);
    this.press("START");
    return this.until(() => this.state === ST.PLAY, 400);
  }
  sprites_with_tile(tile) {
    const out = [];
    for (let i = 0; i < 64; i++) {
      const s = this.run.oam(i);
      if (s.tile === tile && s.y < 0xef) out.push({ index: i, ...s });
    }
    return out;
  }
}
