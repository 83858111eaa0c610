// What every game check needs beside the emulator harness: a project made and
// built from a template with the real program, the symbol file read into
// addresses, seeded random input, and a run that notices a jammed or crashed
// CPU.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { spawnSync } from "node:child_process";
import { NesRun, load_modules } from "../emulator/nes_harness.mjs";

export { NesRun, load_modules };

// "--zavo BIN --modules DIR ..." → { zavo, modules, ... }; exits with a usage
// line when a required option is missing.
export function parse_options(argv, required, usage) {
  const opts = {};
  for (let i = 2; i < argv.length; i += 2) opts[argv[i].replace(/^--/, "")] = argv[i + 1];
  for (const k of required)
    if (opts[k] === undefined) { console.error(`usage: ${usage}`); process.exit(2); }
  return opts;
}

// Collects pass/fail lines; finish() prints the verdict and exits.
export class Checks {
  constructor(name) { this.name = name; this.failures = []; }
  check(ok, what) {
    console.log(`${ok ? "ok  " : "FAIL"} ${what}`);
    if (!ok) this.failures.push(what);
    return ok;
  }
  finish() {
    const n = this.failures.length;
    console.log(n === 0 ? `${this.name}: all checks passed` : `${this.name}: ${n} check(s) failed`);
    process.exit(n === 0 ? 0 : 1);
  }
}

export function run_zavo(zavo, args, cwd) {
  const r = spawnSync(zavo, args, { cwd, encoding: "utf8" });
  return { status: r.status, out: r.stdout, err: r.stderr };
}

// "NAME = $1234" lines of a symbol file → Map(name → number).
export function read_symbols(sym_path) {
  const syms = new Map();
  for (const line of fs.readFileSync(sym_path, "utf8").split("\n")) {
    const m = /^(\S+) = \$(-?[0-9A-F]+)$/.exec(line);
    if (m) syms.set(m[1], parseInt(m[2], 16));
  }
  return syms;
}

// Makes a project from `template` in a fresh temporary directory and builds it
// with symbols, listing and map. Returns { work, dir, rom, rom_path, syms,
// new_result, build_result }; rom and syms are null when a step failed.
// Call cleanup() on the result when done.
export function build_template(zavo, template, name = `${template}_game`) {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), "zavo-game-"));
  const dir = path.join(work, name);
  const new_result = run_zavo(zavo, ["new", name, "--template", template], work);
  const build_result = new_result.status === 0
    ? run_zavo(zavo, ["build", name, "--symbols", "--listing", "--map"], work)
    : { status: null, out: "", err: "not built" };
  const rom_path = path.join(dir, "build", `${name}.nes`);
  const ok = build_result.status === 0 && fs.existsSync(rom_path);
  return {
    work, dir, rom_path, new_result, build_result,
    rom: ok ? fs.readFileSync(rom_path) : null,
    syms: ok ? read_symbols(path.join(dir, "build", `${name}.sym`)) : null,
    cleanup() { fs.rmSync(work, { recursive: true, force: true }); },
  };
}

export const is_nrom_image = (rom) =>
  rom !== null && rom.length === 40976 && rom.subarray(0, 4).toString("latin1") === "NES\x1a";

// A small seeded generator (mulberry32): the same seed gives the same input.
export function rng(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const BUTTONS = ["A", "B", "SELECT", "START", "UP", "DOWN", "LEFT", "RIGHT"];

// Random presses from frame `from` for `frames` frames: each press holds one
// button for 1..max_hold frames. START is pressed less often so play is not
// paused most of the time.
export function random_holds(seed, from, frames, { max_hold = 30, presses_per_second = 6 } = {}) {
  const next = rng(seed);
  const holds = [];
  const count = Math.round((frames / 60) * presses_per_second);
  for (let i = 0; i < count; i++) {
    let button = BUTTONS[Math.floor(next() * BUTTONS.length)];
    if (button === "START" && next() < 0.7) button = "A";
    const start = from + Math.floor(next() * frames);
    const length = 1 + Math.floor(next() * max_hold);
    holds.push({ button, from: start, to: Math.min(start + length - 1, from + frames - 1) });
  }
  return holds;
}

// Runs `frames` frames in steps of `step`, and reports whether the machine
// stayed alive: no crash (jsnes stops on an opcode it cannot run), the
// program counter inside PRG ROM at every step, the NMI frame counter at
// `counter_address` moving, and the picture changing. Returns
// { ok, reason, frames_changed }.
export function run_alive(run, frames, holds, { counter_address, step = 60 } = {}) {
  run.holds.push(...holds);
  const changed_before = run.frames_changed();
  let last_count = counter_address === undefined ? null : run.cpu_byte(counter_address);
  for (let done = 0; done < frames; done += step) {
    try {
      run.run(Math.min(step, frames - done));
    } catch (e) {
      return { ok: false, reason: `crashed at frame ${run.frame_no}: ${e.message}` };
    }
    const pc = run.nes.cpu.REG_PC;
    if (pc < 0x8000) return { ok: false, reason: `PC at $${pc.toString(16)} outside PRG ROM, frame ${run.frame_no}` };
    if (last_count !== null) {
      const count = run.cpu_byte(counter_address);
      if (count === last_count) return { ok: false, reason: `NMI counter stopped at frame ${run.frame_no}` };
      last_count = count;
    }
  }
  const frames_changed = run.frame_hashes.length ? run.frames_changed() - changed_before : 0;
  return { ok: frames_changed > 0, reason: frames_changed > 0 ? "" : "the picture never changed", frames_changed };
}

// APU register writes ($4000-$4017) in a frame range.
export const apu_writes_between = (run, from, to, lo = 0x4000, hi = 0x4017) =>
  run.apu_writes.filter((w) => w.frame >= from && w.frame <= to && w.address >= lo && w.address <= hi);

// Pairs of neighbouring nametable rows (from..to) that both hold letters:
// two lines of text with no row between them run together on screen.
export function touching_text_rows(run, from, to, table = 0x2000) {
  const has_letters = (row) => /[A-Z]/.test(run.nametable_text(0, row, 32, table));
  const out = [];
  for (let row = from; row < to; row++) if (has_letters(row) && has_letters(row + 1)) out.push(`${row}/${row + 1}`);
  return out;
}

// Where each game template keeps its state: the symbol, and the values of
// play and of its end screen (GAME OVER, the result, or the end of the
// course). The title is 0 in every game.
export const GAME_STATE = {
  side_scroll: { symbol: "game_mode", play: 1, end: 2 },
  action_game: { symbol: "game_state", play: 1, end: 5 },
  map_collision: { symbol: "state", play: 1, end: 4 },
  galaxy_shooter: { symbol: "game_state", play: 1, end: 5 },
  shooter_sdk: { symbol: "game_state", play: 1, end: 5 },
  block_breaker: { symbol: "game_state", play: 1, end: 5 },
  block_breaker_sdk: { symbol: "game_state", play: 1, end: 5 },
  reversi_famicom: { symbol: "game_state", play: 1, end: 2 },
};
