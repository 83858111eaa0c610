// Creates a project from one template with the real program, builds it, runs
// the ROM in jsnes and checks what a person would see and hear.
//   node template_check.mjs --zavo BIN --modules DIR --template NAME [--png OUT.png]
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { spawnSync } from "node:child_process";
import { NesRun, load_modules } from "./nes_harness.mjs";

const opts = {};
for (let i = 2; i < process.argv.length; i += 2) opts[process.argv[i].replace(/^--/, "")] = process.argv[i + 1];
for (const k of ["zavo", "modules", "template"])
  if (!opts[k]) { console.error("usage: node template_check.mjs --zavo BIN --modules DIR --template NAME [--png OUT]"); process.exit(2); }

const failures = [];
function check(ok, what) {
  console.log(`${ok ? "ok  " : "FAIL"} ${what}`);
  if (!ok) failures.push(what);
}

function zavo(args, cwd) {
  const r = spawnSync(opts.zavo, args, { cwd, encoding: "utf8" });
  return { status: r.status, out: r.stdout, err: r.stderr };
}

const BLACK = 0x000000;
const RIGHT = (from, to) => ({ button: "RIGHT", from, to });
const DOWN = (from, to) => ({ button: "DOWN", from, to });
const A = (from, to) => ({ button: "A", from, to });

// Writes to APU registers lo..hi after the start-up code has run.
const apu_writes = (run, lo, hi, after = 5) =>
  run.apu_writes.filter((w) => w.frame > after && w.address >= lo && w.address <= hi);
const distinct = (xs) => new Set(xs).size;
const all_drawn = (run, indexes) => indexes.every((i) => run.sprite_drawn(i) >= 0.9);

// One entry per template: how to run it and what must be seen.
const SCENARIOS = {
  hello(run) {
    run.run(30);
    const first = run.backdrop();
    check(first !== BLACK, "the backdrop has a colour");
    check(run.pixel(128, 120) === first, "the screen shows the backdrop");
    run.run(170);
    check(run.backdrop() !== first && run.backdrop() !== BLACK, "the NMI heartbeat changed the backdrop colour");
  },
  sprite(run) {
    run.run(60);
    const shown = run.visible_sprites();
    check(shown.length === 16, `four 16x16 figures are 16 visible sprites (${shown.length})`);
    check(all_drawn(run, shown), "every sprite is drawn on screen");
    const before = run.oam(0);
    run.run(30);
    const after = run.oam(0);
    check(before.x !== after.x && before.y !== after.y, "the figures move (OAM DMA every frame)");
    check(run.frames_changed() >= 80, "the picture changes every frame");
  },
  pad(run) {
    run.run(60);
    const start = run.oam(0);
    check(all_drawn(run, [0, 1, 2, 3]), "the figure is drawn");
    check(run.colours() >= 3, "background dots, backdrop and figure are visible");
    run.run(40, [RIGHT(61, 100)]);
    const right = run.oam(0);
    check(right.x >= start.x + 60 && right.y === start.y, `RIGHT moves the figure right (${start.x} -> ${right.x})`);
    run.run(30, [DOWN(101, 130)]);
    const down = run.oam(0);
    check(down.y >= right.y + 40 && Math.abs(down.x - right.x) <= 2, `DOWN moves the figure down (${right.x},${right.y} -> ${down.x},${down.y})`);
    run.run(5, [A(131, 132)]);
    check((run.oam(0).attr & 3) === 1, "A switches the figure to the next palette");
  },
  sound(run) {
    run.run(200);
    const beeps = apu_writes(run, 0x4007, 0x4007);
    check(beeps.length >= 3, `a beep every second on pulse 2 (${beeps.length} in 200 frames)`);
    check(distinct(apu_writes(run, 0x4006, 0x4006).map((w) => w.value)) >= 3, "the beeps climb a scale");
    check(run.sprite_drawn(0) >= 0.9, "the note figure is drawn");
    const before = run.apu_writes.length;
    run.run(10, [A(205, 206)]);
    const a_beep = run.apu_writes.slice(before).filter((w) => w.address === 0x4006 && w.value === 0xfd);
    check(a_beep.length >= 1, "A plays an A4 beep");
    run.run(5, [{ button: "B", from: 211, to: 212 }]);
    check(run.apu_writes.some((w) => w.frame > 210 && w.address === 0x400f), "B plays a noise burst");
  },
  ppu(run) {
    run.run(60);
    check(run.text_visible(7, 3, "ZAVO6502 PPU DEMO"), "the title from the nametable is on screen");
    check(run.text_visible(4, 5, "PALETTE AND NAMETABLE"), "the second line is on screen");
    for (let p = 0; p < 4; p++) check(run.text_visible(3, 10 + 4 * p, `PALETTE ${p}`), `the label of palette ${p}`);
    const swatches = new Set();
    for (let p = 0; p < 4; p++)
      for (let c = 16; c < 22; c += 2) {
        check(run.bg_cell_match(c, 10 + 4 * p) === 1, `swatch cell ${c},${10 + 4 * p} drawn as the PPU tables say`);
        swatches.add(run.pixel(c * 8 + 4, (10 + 4 * p) * 8 + 4));
      }
    check(swatches.size === 12, `twelve different swatch colours (${swatches.size})`);
  },
  chr_sprite(run) {
    run.run(60);
    check(run.text_visible(6, 5, "CHR SPRITE DEMO"), "the title in the bold font of the CHR file");
    check(["N", "E", "S"].every((c, i) => run.oam(i).tile === c.charCodeAt(0)) && all_drawn(run, [0, 1, 2]),
      "the letters N E S are drawn as sprites");
    check(all_drawn(run, [4, 5, 6, 7, 8, 9, 10, 11]), "the face and the ship are drawn");
    const ship = run.oam(8);
    run.run(40, [RIGHT(61, 100)]);
    check(run.oam(8).x >= ship.x + 30, `RIGHT moves the ship (${ship.x} -> ${run.oam(8).x})`);
  },
  text(run) {
    run.run(30);
    check(run.text_visible(8, 4, "TEXT DEMO"), "the title is printed");
    check(run.text_visible(3, 8, "PPU_TEXT_ROUTINES PRINTS"), "line 1 is printed");
    check(run.text_visible(3, 16, "abc xyz 0123456789 !?"), "lower case, digits and signs are printed");
    check(run.text_visible(3, 22, "FRAME COUNTER $"), "the counter label is printed");
    const counter = run.nametable_text(18, 22, 2);
    check(/^[0-9A-F]{2}$/.test(counter), `the counter shows two hex digits (${counter})`);
    run.run(7);
    check(run.nametable_text(18, 22, 2) !== counter && run.text_visible(18, 22, run.nametable_text(18, 22, 2)),
      "the counter is rewritten every frame");
  },
  scroll(run) {
    run.run(60);
    check(run.colours() >= 10, `a colourful background (${run.colours()} colours)`);
    check(run.frames_changed() >= 55, "the picture changes every frame");
    check(all_drawn(run, [0, 1, 2, 3]), "the figure is drawn");
    // The scene slides left one pixel per frame: a band of sky and clouds
    // shows up again 8 frames later, 8 pixels further left.
    const band = (r) => Array.from({ length: 40 * 256 }, (_, i) => r.pixel(i % 256, 16 + Math.floor(i / 256)));
    const before = band(run);
    run.run(8);
    const after = band(run);
    let same = 0, total = 0;
    for (let y = 0; y < 40; y++)
      for (let x = 16; x < 232; x++, total++) if (after[y * 256 + x] === before[y * 256 + x + 8]) same++;
    check(same / total > 0.98, `the background scrolled 8 pixels in 8 frames (${(100 * same / total).toFixed(1)}% match)`);
    const start = run.oam(0);
    run.run(40, [DOWN(69, 108)]);
    check(run.oam(0).y >= start.y + 30, `DOWN moves the figure (${start.y} -> ${run.oam(0).y})`);
  },
  mml_sound(run) {
    run.run(300);
    check(run.text_visible(9, 6, "MML SOUND DEMO"), "the title is printed");
    const timers = apu_writes(run, 0x4002, 0x4002, 0).map((w) => w.value);
    check(timers.length >= 15, `the player writes notes to pulse 1 (${timers.length})`);
    check(distinct(timers) >= 5, `the melody has several pitches (${distinct(timers)})`);
    // C E G of octave 4, the song's first notes, in order.
    check(timers.slice(0, 3).join(",") === [0xab, 0x52, 0x1c].join(","), `the song starts C E G (${timers.slice(0, 3)})`);
    check(run.sprite_drawn(0) >= 0.9, "the note figure is drawn");
  },
  multi_file_demo(run) {
    run.run(60);
    check(all_drawn(run, [0, 1, 2, 3]), "the figure from game.asm is drawn");
    const start = run.oam(0);
    run.run(40, [RIGHT(61, 100)]);
    check(run.oam(0).x >= start.x + 30, `RIGHT moves the figure (${start.x} -> ${run.oam(0).x})`);
    const before = run.apu_writes.length;
    run.run(5, [A(102, 103)]);
    check(run.apu_writes.slice(before).some((w) => w.address === 0x4007), "A beeps (sound.asm)");
  },
  diagnostics_demo(run) {
    run.run(60);
    check(run.backdrop() !== BLACK && all_drawn(run, [0, 1]), "the bar is drawn on a coloured backdrop");
    const x = run.oam(0).x;
    run.run(20);
    check(run.oam(0).x !== x, "the bar moves");
  },
};

const scenario = SCENARIOS[opts.template];
if (!scenario) { console.error(`no checks for template ${opts.template}`); process.exit(2); }

const work = fs.mkdtempSync(path.join(os.tmpdir(), "zavo-emu-"));
try {
  const name = `${opts.template}_game`;
  const made = zavo(["new", name, "--template", opts.template], work);
  check(made.status === 0, `zavo6502 new ${name} --template ${opts.template}`);
  const built = zavo(["build", name], work);
  check(built.status === 0 && built.err === "", `zavo6502 build ${name}${built.err ? "\n" + built.err : ""}`);
  const rom_path = path.join(work, name, "build", `${name}.nes`);
  if (failures.length === 0) {
    const rom = fs.readFileSync(rom_path);
    check(rom.length === 40976 && rom.subarray(0, 4).toString("latin1") === "NES\x1a", "a 40976-byte iNES image");
    const modules = await load_modules(opts.modules);
    const run = new NesRun(modules, rom);
    scenario(run);
    if (opts.png) run.write_png(modules, opts.png);
  }
} finally {
  fs.rmSync(work, { recursive: true, force: true });
}
console.log(failures.length === 0 ? `${opts.template}: all checks passed` : `${opts.template}: ${failures.length} check(s) failed`);
process.exit(failures.length === 0 ? 0 : 1);
