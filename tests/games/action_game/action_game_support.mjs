// What both action_game checks share: reading the game's state from RAM by
// the names in its symbol file, scripted button presses, and comparing the
// nametables in the PPU with the level drawn in the project's assets.
import fs from "node:fs";
import path from "node:path";

export const STATE = { TITLE: 0, PLAY: 1, MISS: 3, CLEAR: 4, OVER: 5 };
export const SOLID_FIRST = 0xc0;

// A view of the running game through its symbol file.
export class Game {
  constructor(run, built) {
    this.run = run;
    this.syms = built.syms;
    const bg = path.join(built.dir, "assets", "bg");
    // the level as the picture shows it: 64 tile columns, 30 rows
    this.screens = [0, 1].map((k) => fs.readFileSync(path.join(bg, `game${k}.nam`)));
  }
  addr(name) {
    const a = this.syms.get(name);
    if (a === undefined) throw new Error(`symbol ${name} missing from the symbol file`);
    return a;
  }
  byte(name, offset = 0) { return this.run.cpu_byte(this.addr(name) + offset); }
  word(name) { return this.byte(name) + 256 * this.byte(name, 1); }
  poke(name, value, offset = 0) { this.run.nes.cpu.mem[this.addr(name) + offset] = value & 255; }
  get state() { return this.byte("game_state"); }
  get hero_x() { return this.word("hero_x"); }
  get hero_y() { return this.byte("hero_y"); }
  get cam_x() { return this.word("cam_x"); }
  get lives() { return this.byte("game_lives"); }
  // the score as a number, from its decimal digits (ones first)
  get score() {
    let n = 0;
    for (let i = 5; i >= 0; i--) n = n * 10 + this.byte("game_score", i);
    return n;
  }
  // OAM Y of the hero's top-left sprite (sprite 1; sprite 0 is the split)
  get hero_oam_y() { return this.run.oam(1).y; }

  // Presses a button for `frames` frames from the next frame on.
  press(button, frames = 2) {
    const from = this.run.frame_no + 1;
    this.run.holds.push({ button, from, to: from + frames - 1 });
  }
  // Runs frame by frame until test() is true or `limit` frames pass.
  run_until(test, limit) {
    for (let i = 0; i < limit; i++) {
      if (test()) return true;
      this.run.run(1);
    }
    return test();
  }

  level_tile(col, row) { return this.screens[col >> 5][row * 32 + (col & 31)]; }
  // the tile the PPU holds for world column col (0..63), row 0..29
  ppu_tile(col, row) { return this.run.ppu_byte((col < 32 ? 0x2000 : 0x2400) + row * 32 + (col & 31)); }

  // Level rows 4..29 in the columns the camera shows, compared with the
  // drawing: returns the cells that differ, as "col,row" texts. `skip(col,
  // row)` leaves cells out (messages the game writes over the sky).
  visible_level_mismatches(skip = () => false) {
    const first = this.cam_x >> 3;
    const bad = [];
    for (let row = 4; row < 30; row++)
      for (let col = first; col <= Math.min(63, first + 32); col++)
        if (!skip(col, row) && this.ppu_tile(col, row) !== this.level_tile(col, row)) bad.push(`${col},${row}`);
    return bad;
  }

  // The status bar of nametable $2000: "SCORE nnnnnn", the stage and the
  // lives digits.
  status_text() {
    return {
      score: this.run.nametable_text(8, 1, 6),
      stage: this.run.nametable_text(22, 1, 1),
      lives: this.run.nametable_text(27, 1, 1),
    };
  }
}

export const digits6 = (n) => String(n).padStart(6, "0");
