// side_scroll: makes a project from the template with the real program,
// builds it and plays it headless, checking what a player sees and hears.
//   node side_scroll_check.mjs --zavo BIN --modules DIR --part play|random
// "play" walks through the game with scripted input; "random" mashes seeded
// random buttons for 20,000 frames and then checks that the machine is alive
// and the background is exactly the level where the camera stands.
import fs from "node:fs";
import path from "node:path";
import {
  Checks, NesRun, apu_writes_between, build_template, is_nrom_image, load_modules,
  parse_options, random_holds, run_alive, run_zavo, touching_text_rows,
} from "../game_support.mjs";

const opts = parse_options(process.argv, ["zavo", "modules", "part"],
  "node side_scroll_check.mjs --zavo BIN --modules DIR --part play|random");
const checks = new Checks(`side_scroll (${opts.part})`);
const check = checks.check.bind(checks);

const FILES = [
  "assets/bg/map0.atr", "assets/bg/map0.nam", "assets/bg/map1.atr", "assets/bg/map1.nam",
  "assets/chr/side_scroll.chr", "assets/mml/hero_theme.mml", "main.asm", "zavo_project.toml",
];

const built = build_template(opts.zavo, "side_scroll");
check(built.new_result.status === 0, "`new --template side_scroll` succeeds");
check(built.build_result.status === 0, `\`build\` succeeds right after \`new\` ${built.build_result.err.trim()}`);
check(is_nrom_image(built.rom), `the image is a 40,976-byte NROM ROM (${built.rom?.length})`);
if (!built.rom) { built.cleanup(); checks.finish(); }

const modules = await load_modules(opts.modules);
const S = (name) => {
  if (!built.syms.has(name)) throw new Error(`symbol ${name} missing from the symbol file`);
  return built.syms.get(name);
};
const map = {
  nam: [0, 1].map((k) => fs.readFileSync(path.join(built.dir, `assets/bg/map${k}.nam`))),
  atr: [0, 1].map((k) => fs.readFileSync(path.join(built.dir, `assets/bg/map${k}.atr`))),
};

// ---------------------------------------------------------------- helpers
const B = (button, from, to = from) => ({ button, from, to });
const byte = (run, name, offset = 0) => run.cpu_byte(S(name) + offset);
const word = (run, name) => byte(run, name) | (byte(run, name, 1) << 8);
const mode = (run) => byte(run, "game_mode");
// The scroll the NMI set for the frame just drawn (the camera of the frame
// before, latched when the main loop had finished it).
const shown_scroll = (run) => byte(run, "scroll_x") | (byte(run, "scroll_nt") << 8);
const hero_oam_y = (run) => run.oam((S("OAM_HERO") - 0x200) / 4).y;
const nt_bytes = (run, base, from, count) =>
  Array.from({ length: count }, (_, i) => run.ppu_byte(base + from + i));

// Runs frame by frame until `done(run)` or `limit` frames have passed;
// returns the number of frames run, or -1.
function run_until(run, limit, done, holds = []) {
  run.holds.push(...holds);
  for (let i = 1; i <= limit; i++) {
    run.run(1);
    if (done(run)) return i;
  }
  return -1;
}

// The colour the PPU should show at screen (x, y) when the background is
// scrolled to world x `camera` (0..511) over the two side-by-side nametables.
function expected_bg(run, camera, x, y) {
  const world = (camera + x) & 511;
  const nt = 0x2000 + (world >> 8) * 0x400;
  const col = (world & 255) >> 3, row = y >> 3;
  const tile = run.ppu_byte(nt + row * 32 + col);
  const attr = run.ppu_byte(nt + 0x3c0 + (row >> 2) * 8 + (col >> 2));
  const pal = (attr >> (((row & 2) << 1) | (col & 2))) & 3;
  const v = run.pattern_pixel(run.nes.ppu.f_bgPatternTable, tile, world & 7, y & 7);
  return v === 0 ? run.backdrop() : run.palette_colour(pal * 4 + v);
}

// Share of background pixels in screen rows y0..y1 that show the level as
// scrolled to `camera`; pixels under sprites and the 8-pixel borders that
// the emulator blanks are left out.
function picture_matches(run, camera, y0, y1) {
  const covered = new Set();
  for (const i of run.visible_sprites())
    for (const p of run.sprite_opaque_pixels(i)) covered.add(p.y * 256 + p.x);
  let n = 0, ok = 0;
  for (let y = y0; y <= y1; y++)
    for (let x = 8; x < 248; x++) {
      if (covered.has(y * 256 + x)) continue;
      n++;
      if (run.pixel(x, y) === expected_bg(run, camera, x, y)) ok++;
    }
  return ok / n;
}

// The nametables against the level's maps: every tile and attribute, except
// the status line's changing digits. Returns a list of differences.
function level_differences(run) {
  const digits = new Set([S("STATUS_COINS"), S("STATUS_TIME"), S("STATUS_TIME") + 1]);
  const out = [];
  for (const k of [0, 1]) {
    const base = 0x2000 + k * 0x400;
    for (let i = 0; i < 960; i++)
      if (!digits.has(base + i) && run.ppu_byte(base + i) !== map.nam[k][i])
        out.push(`$${(base + i).toString(16)} (row ${Math.floor(i / 32)}, column ${i % 32})`);
    for (let i = 0; i < 64; i++)
      if (run.ppu_byte(base + 0x3c0 + i) !== map.atr[k][i]) out.push(`$${(base + 0x3c0 + i).toString(16)}`);
  }
  return out;
}

// The status line as the eye sees it: its labels drawn unscrolled from
// nametable $2000, whatever the camera.
const status_visible = (run) => run.text_visible(2, 1, "COINS") && run.text_visible(23, 1, "TIME");

// ---------------------------------------------------------------- files
function check_template_info() {
  const r = run_zavo(opts.zavo, ["template-info", "side_scroll"], built.work);
  const listed = r.out.split("\n").filter((l) => l.startsWith("    - ")).map((l) => l.slice(6));
  check(r.status === 0 && JSON.stringify(listed) === JSON.stringify(FILES),
    `template-info lists exactly the template's files (${listed.join(", ")})`);
}

// ---------------------------------------------------------------- play
function part_play() {
  check_template_info();
  const run = new NesRun(modules, built.rom);

  // Title: name, blinking PUSH START, music without any input.
  run.run(120);
  check(mode(run) === S("MODE_TITLE"), "the game starts on the title screen");
  // The logo is one picture of 14 x 2 tiles ($01-$0E over $11-$1E).
  const logo = [...nt_bytes(run, 0x2000, 7 * 32 + 9, 14), ...nt_bytes(run, 0x2000, 8 * 32 + 9, 14)];
  const logo_drawn = Array.from({ length: 28 }, (_, i) => run.bg_cell_match(9 + (i % 14), 7 + Math.floor(i / 14)));
  check(logo.every((t, i) => t === (i < 14 ? 1 + i : 17 + i - 14)) && logo_drawn.every((m) => m >= 0.95),
    "the title screen shows the game's logo");
  const blink = S("TITLE_BLINK") - 0x2000;
  const shown = [];
  for (let i = 0; i < 70; i++) {
    run.run(1);
    shown.push(run.text_visible(blink % 32, blink >> 5, "PUSH START"));
  }
  check(shown.includes(true) && shown.includes(false), "PUSH START blinks on the title");
  while (!run.text_visible(blink % 32, blink >> 5, "PUSH START")) run.run(1);
  const touching = touching_text_rows(run, 4, 17);
  check(touching.length === 0, `a blank row between every two lines of the title (touching: ${touching.join(" ")})`);
  const notes = apu_writes_between(run, 1, run.frame_no, 0x4002, 0x4002);
  check(new Set(notes.map((w) => w.value)).size >= 6,
    `the music plays on its own (${notes.length} pulse-1 notes, ${new Set(notes.map((w) => w.value)).size} pitches)`);

  // START: play begins on a clean level.
  let t = run.frame_no;
  run.run(20, [B("START", t + 1, t + 3)]);
  check(mode(run) === S("MODE_PLAY"), "START on the title begins play");
  check(level_differences(run).length === 0, "the play screen is the level: the title's text is gone");
  check(status_visible(run), "the status line shows COINS and TIME");
  const ground = hero_oam_y(run);
  const sky = run.backdrop();
  check(ground === S("GROUND_Y"), `the hero stands on the ground (OAM Y ${ground})`);

  // B: a sound effect on pulse 2, which the music never uses.
  t = run.frame_no;
  run.run(30);
  const quiet = apu_writes_between(run, t + 1, t + 30, 0x4004, 0x4007).length;
  run.run(10, [B("B", t + 31, t + 32)]);
  const effect = apu_writes_between(run, t + 31, t + 40, 0x4004, 0x4007);
  check(quiet === 0 && effect.length >= 3, `B plays a sound effect on pulse 2 (${quiet} writes before, ${effect.length} after)`);

  // A: the hero rises and comes back down onto the ground.
  t = run.frame_no;
  const ys = [];
  run.holds.push(B("A", t + 1, t + 2));
  for (let i = 0; i < 70; i++) { run.run(1); ys.push(hero_oam_y(run)); }
  const top = Math.min(...ys);
  check(ground - top >= 30, `A makes the hero jump (OAM Y ${ground} -> ${top})`);
  check(ys.slice(-10).every((y) => y === ground), "the hero comes back down onto the ground");

  // RIGHT: the camera follows; the level scrolls under the fixed status line.
  const camera0 = word(run, "camera_x");
  const x0 = word(run, "hero_x");
  t = run.frame_no;
  const on_ground = [];
  const cameras = [];
  run.holds.push(B("RIGHT", t + 1, t + 150));
  for (let i = 0; i < 150; i++) {
    run.run(1);
    on_ground.push(hero_oam_y(run));
    cameras.push(word(run, "camera_x"));
  }
  const camera1 = word(run, "camera_x");
  check(word(run, "hero_x") > x0 + 150, `RIGHT walks the hero to the right (x ${x0} -> ${word(run, "hero_x")})`);
  check(camera1 >= camera0 + 100, `the camera follows the hero (camera ${camera0} -> ${camera1})`);
  check(cameras.some((c) => c % 8 !== 0), "the camera moves in single pixels (fine scroll), not in whole tiles");
  check(on_ground.every((y) => y === ground), "the hero stays on the ground while walking");
  check(shown_scroll(run) >= camera1 - 2 && shown_scroll(run) <= camera1,
    `the NMI scrolls to the camera (${shown_scroll(run)})`);
  const below = picture_matches(run, shown_scroll(run), 32, 231);
  check(below >= 0.98, `below the status line the picture is the level scrolled to the camera (${(below * 100).toFixed(1)}%)`);
  const unscrolled = picture_matches(run, 0, 32, 231);
  check(unscrolled < 0.9, `and it is not the unscrolled level (${(unscrolled * 100).toFixed(1)}% alike)`);
  check(status_visible(run), "the status line stays where it was, unscrolled");
  check(byte(run, "coin_total") >= 1 &&
        run.ppu_byte(S("STATUS_COINS")) === 0x30 + byte(run, "coin_total"),
  `a coin on the way is picked up and counted on the status line (${byte(run, "coin_total")})`);

  // START during play: the music starts again from its first note.
  run.run(90);
  const before = word(run, "apu_music_ptr");
  t = run.frame_no;
  run.run(3, [B("START", t + 1, t + 1)]);
  const first_row = S("hero_theme");
  const after = word(run, "apu_music_ptr");
  const restart = apu_writes_between(run, t + 1, t + 3, 0x4002, 0x4002);
  check(before > first_row + 8 && after === first_row + 4,
    `START restarts the music (row pointer $${before.toString(16)} -> $${after.toString(16)}, table at $${first_row.toString(16)})`);
  check(restart.length === 1 && restart[0].value === built.rom[16 + first_row + 1 - 0x8000],
    "the first note of hero_theme sounds again");
  check(mode(run) === S("MODE_PLAY"), "START in play does not leave the game");

  // On to the goal: the clear screen, its melody, then START to the title.
  const frames = run_until(run, 600, (r) => mode(r) === S("MODE_END"), [B("RIGHT", run.frame_no + 1, run.frame_no + 600)]);
  check(frames > 0 && byte(run, "level_clear") === 1, `walking on reaches the goal pole (${frames} frames)`);
  run.run(10);
  const clear = nt_bytes(run, 0x2400, 7 * 32 + 9, 13).map((c) => String.fromCharCode(c & 0x7f)).join("");
  check(clear === "COURSE CLEAR!", `the end screen says COURSE CLEAR! (${clear})`);
  check(run.backdrop() !== sky, "the end screen has its own sky colour");
  const coins_line = String.fromCharCode(run.ppu_byte(S("END_COINS")));
  check(coins_line === String(byte(run, "coin_total")), `the end screen counts the coins (${coins_line})`);
  const jingle = apu_writes_between(run, run.frame_no - 10, run.frame_no, 0x4002, 0x4002);
  check(jingle.length >= 1, "the end screen plays its own melody");
  run.run(5, [B("START", run.frame_no + 1, run.frame_no + 2)]);
  check(mode(run) === S("MODE_END"), "START is not taken while the melody plays");
  run.run(120);
  const end_texts = new Set();
  for (let i = 0; i < 70; i++) {
    run.run(1);
    end_texts.add(nt_bytes(run, S("END_BLINK"), 0, 10).map((c) => String.fromCharCode(c)).join(""));
  }
  check(end_texts.has("PUSH START") && end_texts.has(" ".repeat(10)), "then PUSH START blinks on the end screen");
  t = run.frame_no;
  run.run(20, [B("START", t + 1, t + 3)]);
  check(mode(run) === S("MODE_TITLE"), "START on the end screen returns to the title");

  // Standing still until the clock runs out: TIME UP.
  t = run.frame_no;
  run.run(20, [B("START", t + 1, t + 3)]);
  const limit = byte(run, "time_left");
  const waited = run_until(run, 60 * 62, (r) => mode(r) === S("MODE_END"));
  check(mode(run) === S("MODE_END") && byte(run, "level_clear") === 0,
    `when the time (${limit} s) runs out the game ends (${waited} frames)`);
  run.run(5);
  const up = nt_bytes(run, 0x2400, 7 * 32 + 12, 8).map((c) => String.fromCharCode(c & 0x7f)).join("");
  check(up === "TIME UP!", `the end screen says TIME UP! (${up})`);
}

// ---------------------------------------------------------------- random
function part_random() {
  const run = new NesRun(modules, built.rom);
  run.run(60);
  const t = run.frame_no;
  run.run(10, [B("START", t + 1, t + 3)]);
  const alive = run_alive(run, 20000, random_holds(1234, run.frame_no + 1, 20000), { counter_address: S("nmi_count") });
  check(alive.ok, `20,000 frames of random input: the CPU runs and the picture changes ${alive.reason} (${alive.frames_changed} changes)`);

  // RAM: nothing written beyond the reserved zero-page variables or in
  // $0300-$07FF, which the program does not use (the reset clears them).
  const zp_end = Math.max(...[...built.syms.entries()]
    .filter(([name, v]) => v < 0x100 && /^[a-z]/.test(name) && !name.includes("__")).map(([, v]) => v)) + 2;
  const stray = [];
  for (let a = zp_end; a < 0x100; a++) if (run.cpu_byte(a) !== 0) stray.push(a);
  for (let a = 0x300; a < 0x800; a++) if (run.cpu_byte(a) !== 0) stray.push(a);
  check(stray.length === 0, `no RAM written outside the reserved variables (${stray.slice(0, 5).map((a) => "$" + a.toString(16)).join(" ")})`);

  // Where the mashing left off, if it was in play: the level as it stands.
  if (mode(run) === S("MODE_PLAY")) {
    const diffs = level_differences(run);
    const seen = picture_matches(run, shown_scroll(run), 32, 231);
    check(diffs.length === 0 && seen >= 0.98,
      `right after the random run the nametables and the picture are the level (${diffs.length} differences, ${(seen * 100).toFixed(1)}%)`);
  } else {
    console.log(`(the random run ended outside play, in mode ${mode(run)})`);
  }

  // Into play (from wherever the mashing left the game), then compare.
  for (let tries = 0; tries < 6 && mode(run) !== S("MODE_PLAY"); tries++) {
    const f = run.frame_no;
    run.run(160, [B("START", f + 140, f + 141)]);
  }
  check(mode(run) === S("MODE_PLAY"), "the game can be played again after the random run");
  const f = run.frame_no;
  run.run(100, [B("RIGHT", f + 1, f + 100), B("A", f + 30, f + 31)]);
  const diffs = level_differences(run);
  check(diffs.length === 0, `the nametables hold exactly the level, no row torn (${diffs.slice(0, 4).join(", ")})`);
  const camera = shown_scroll(run);
  const seen = picture_matches(run, camera, 32, 231);
  check(seen >= 0.98, `the picture is the level at the camera (${camera}): ${(seen * 100).toFixed(1)}%`);
  check(status_visible(run), "the status line is intact");
}

try {
  if (opts.part === "play") part_play();
  else if (opts.part === "random") part_random();
  else check(false, `unknown part ${opts.part}`);
} catch (e) {
  check(false, `the check ran to its end (${e.stack})`);
} finally {
  built.cleanup();
}
checks.finish();
