// What the block breaker checks share: the game's RAM read through the
// symbol file, the screens told apart by their nametable text, and runs
// that wait for a state.
import { NesRun } from "../game_support.mjs";

export const STATE = { TITLE: 0, PLAY: 1, PAUSE: 2, MISS: 3, CLEAR: 4, OVER: 5 };
export const GRID = { cols: 14, rows: 6, nt: 0x20c2 };

// The game as a player and a test see it: RAM by name, screens by text.
export class Breaker {
  constructor(modules, built) {
    this.run = new NesRun(modules, built.rom);
    this.syms = built.syms;
  }
  addr(name) {
    const a = this.syms.get(name);
    if (a === undefined) throw new Error(`symbol ${name} missing from the symbol file`);
    return a;
  }
  ram(name, offset = 0) { return this.run.cpu_byte(this.addr(name) + offset); }
  score() {  // game_score holds one decimal digit per byte, ones first
    let s = 0;
    for (let i = 5; i >= 0; i--) s = s * 10 + this.ram("game_score", i);
    return s;
  }
  state() { return this.ram("game_state"); }
  frames(n, holds = []) { this.run.run(n, holds); return this; }
  // Runs until pred() holds, at most `limit` frames; returns the frames taken
  // or -1.
  until(pred, limit) {
    for (let i = 0; i < limit; i++) {
      if (pred()) return i;
      this.run.run(1);
    }
    return pred() ? limit : -1;
  }
  press(button, frames = 4) {
    const from = this.run.frame_no + 1;
    this.run.run(frames + 2, [{ button, from, to: from + frames - 1 }]);
    return this;
  }
  is_title() { return this.run.nametable_text(11, 18, 10) === "PUSH START" || this.run.nametable_text(3, 22, 8) === "A LAUNCH"; }
  is_play() { return this.run.nametable_text(1, 1, 5) === "SCORE" && this.run.nametable_text(15, 1, 5) === "STAGE"; }
  is_gameover() { return this.run.nametable_text(7, 20, 11) === "FINAL SCORE"; }
  // Nametable tile pairs of the block grid: true where a block is drawn.
  drawn_blocks() {
    const out = [];
    for (let r = 0; r < GRID.rows; r++)
      for (let c = 0; c < GRID.cols; c++)
        out.push(this.run.ppu_byte(GRID.nt + r * 32 + c * 2) !== 0x20);
    return out;
  }
  grid() {
    const out = [];
    for (let i = 0; i < GRID.rows * GRID.cols; i++) out.push(this.ram("blocks", i) !== 0);
    return out;
  }
}
