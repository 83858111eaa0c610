// The map_collision template, made with `new` and built with `build`, run
// headless with scripted input: title, scrolling, walls, jumps, holes, game
// over, sound, and the collision table against the map it was taken from.
//   node map_collision_check.mjs --zavo BIN --modules DIR --part NAME
// NAME is one of: project, play, route, ground, ends, random (each its own test).
import fs from "node:fs";
import path from "node:path";
import {
  Checks, parse_options, build_template, is_nrom_image, run_zavo, load_modules, NesRun,
  random_holds, run_alive, apu_writes_between, touching_text_rows,
} from "../game_support.mjs";
import { parse_hold } from "../../emulator/nes_harness.mjs";

const opts = parse_options(process.argv, ["zavo", "modules", "part"],
  "node map_collision_check.mjs --zavo BIN --modules DIR --part project|play|route|ground|ends|random");
const checks = new Checks(`map_collision ${opts.part}`);
const check = checks.check.bind(checks);

const TEMPLATE_FILES = [
  "assets/bg/game0.atr", "assets/bg/game0.nam", "assets/bg/game1.atr", "assets/bg/game1.nam",
  "assets/chr/action_game.chr", "assets/mml/hero_theme.mml", "main.asm", "zavo_project.toml",
];
const SOLID_TILE = 0x80;
const NO_GROUND = 0xff;
const ST = { TITLE: 0, PLAY: 1, MISS: 2, GOAL: 3, OVER: 4 };
const CONTACT = { WALL: 1, LAND: 2, EDGE: 3, HOLE: 4 };
const hold = (button, from, to) => ({ button, from, to });
// Title, START, then up the stone steps, over the first hole, onto the low
// brick tower, over the second hole onto the high one and on to the flag;
// the gallery's play shot is taken on the way.
const ROUTE = ["START@100-104", "RIGHT@140-250", "A@251-262", "RIGHT@251-290", "A@330-345", "RIGHT@330-345",
  "RIGHT@360-420", "A@372-392", "RIGHT@430-470", "A@440-460", "RIGHT@500-600", "A@505-525"];

const game = build_template(opts.zavo, "map_collision");
process.on("exit", () => game.cleanup());
if (!check(game.rom !== null, `new and build succeed (${game.new_result.err}${game.build_result.err})`)) checks.finish();
const modules = await load_modules(opts.modules);
const sym = (name) => {
  if (!game.syms.has(name)) throw new Error(`symbol ${name} missing from the symbol file`);
  return game.syms.get(name);
};
const asset = (name) => fs.readFileSync(path.join(game.dir, "assets", "bg", name));
const level = [asset("game0.nam"), asset("game1.nam")];
const attributes = [asset("game0.atr"), asset("game1.atr")];
const rom_byte = (address) => game.rom[16 + address - 0x8000];

// The ground of each metatile column as the drawing shows it: the top of the
// first metatile from above whose top-left tile is a solid one.
function ground_from_map() {
  const out = [];
  for (let col = 0; col < 32; col++) {
    const nam = level[col >> 4];
    let ground = NO_GROUND;
    for (let row = 0; row < 15 && ground === NO_GROUND; row++)
      if (nam[row * 64 + (col & 15) * 2] >= SOLID_TILE) ground = row * 16;
    out.push(ground);
  }
  return out;
}

function start_game() {
  const run = new NesRun(modules, game.rom);
  run.run(60);
  run.run(40, [hold("START", 61, 64)]);
  return run;
}
const ram = (run, name, offset = 0) => run.cpu_byte(sym(name) + offset);
const ram16 = (run, name) => ram(run, name) | (ram(run, name, 1) << 8);
const hero_x = (run) => ram16(run, "hero_x");
const poke = (run, name, value, offset = 0) => { run.nes.cpu.mem[sym(name) + offset] = value & 0xff; };

// Rows of the nametable at `table` (0 or 1) compared with the level files;
// returns the rows that differ.
function rows_differing(run, table, expected_rows) {
  const bad = [];
  for (let row = 0; row < 30; row++) {
    for (let col = 0; col < 32; col++)
      if (run.ppu_byte(0x2000 + table * 0x400 + row * 32 + col) !== expected_rows[row * 32 + col]) { bad.push(row); break; }
  }
  for (let i = 0; i < 64; i++)
    if (run.ppu_byte(0x23c0 + table * 0x400 + i) !== attributes[table][i] && expected_rows === level[table]) { bad.push(`attr ${i}`); break; }
  return bad;
}

// What nametable 0 should hold in the title and game-over states: the level
// (title) or blanks (game over) with the panel rows from the ROM over it.
function expected_screen0(run, state) {
  const out = state === ST.OVER ? Buffer.alloc(960, 0x20) : Buffer.from(level[0]);
  const panel = state === ST.OVER ? sym("over_panel") : sym("title_panel");
  const first = sym(state === ST.OVER ? "OVER_PANEL_ROW" : "TITLE_PANEL_ROW");
  const count = sym(state === ST.OVER ? "over_panel_rows" : "title_panel_rows");
  const rows = Array.from({ length: count }, (_, i) => first + i);
  rows.forEach((row, i) => { for (let c = 0; c < 22; c++) out[row * 32 + 5 + c] = rom_byte(panel + i * 22 + c); });
  // the blinking line is either shown or blank
  const prompt_row = sym("PROMPT_ROW");
  const prompt = run.nametable_text(11, prompt_row, 10);
  if (prompt === "PUSH START") for (let c = 0; c < 10; c++) out[prompt_row * 32 + 11 + c] = prompt.charCodeAt(c);
  return out;
}

const PARTS = {
  project() {
    check(is_nrom_image(game.rom), `the image is a 40,976-byte NROM file (${game.rom.length})`);
    const info = run_zavo(opts.zavo, ["template-info", "map_collision"]);
    const listed = [...info.out.matchAll(/^\s+- (\S+)$/gm)].map((m) => m[1]).sort();
    check(info.status === 0 && JSON.stringify(listed) === JSON.stringify([...TEMPLATE_FILES].sort()),
      `template-info lists exactly the files (${listed.join(", ")})`);
    check(fs.existsSync(path.join(game.dir, "assets", "mml", "hero_theme.inc")), "the build compiled hero_theme.mml");

    const run = new NesRun(modules, game.rom);
    run.run(100);
    check(ram(run, "state") === ST.TITLE, "the title comes first");
    check(run.text_visible(9, 7, "MAP  COLLISION"), "the title text is drawn on screen");
    const shown = new Set();
    for (let i = 0; i < 8; i++) { run.run(10); shown.add(run.nametable_text(11, sym("PROMPT_ROW"), 10)); }
    check(shown.has("PUSH START") && shown.has(" ".repeat(10)), "PUSH START blinks");
    while (run.nametable_text(11, sym("PROMPT_ROW"), 10) !== "PUSH START") run.run(1);
    const touching = touching_text_rows(run, sym("TITLE_PANEL_ROW"), sym("TITLE_PANEL_ROW") + sym("title_panel_rows") - 1);
    check(touching.length === 0, `a blank row between every two lines of the title panel (touching: ${touching.join(" ")})`);
    const sq1 = apu_writes_between(run, 2, run.frame_no, 0x4002, 0x4002).map((w) => w.value);
    check(new Set(sq1).size >= 4, `the music plays on its own (${new Set(sq1).size} different notes on pulse 1)`);
    const title_colours = run.colours();
    check(title_colours >= 8, `the title is colourful (${title_colours} colours)`);

    run.run(30, [hold("START", run.frame_no + 1, run.frame_no + 4)]);
    check(ram(run, "state") === ST.PLAY, "START begins play");
    check(rows_differing(run, 0, level[0]).length === 0 && rows_differing(run, 1, level[1]).length === 0,
      "play shows the level: both nametables hold game0 and game1 (the title panel is gone)");
  },

  play() {
    const run = start_game();
    const y0 = ram(run, "hero_y");
    const ground = ground_from_map();
    const oam_y0 = run.oam(0).y;
    check(run.sprite_drawn(0) > 0.9 && run.sprite_drawn(3) > 0.9, "the hero's sprites are drawn");

    // Holding RIGHT: the hero walks, the camera follows, the hero stays on the ground.
    const from = run.frame_no + 1;
    const x0 = hero_x(run), cam0 = ram16(run, "camera_x"), picture0 = run.frame_hashes.at(-1);
    const ys = [];
    for (let i = 0; i < 150; i++) { run.run(1, i === 0 ? [hold("RIGHT", from, from + 199)] : []); ys.push(ram(run, "hero_y")); }
    check(ram16(run, "camera_x") > cam0 + 10, `holding RIGHT scrolls (camera_x ${cam0} -> ${ram16(run, "camera_x")})`);
    check(run.frame_hashes.at(-1) !== picture0, "the picture changes as it scrolls");
    check(ys.every((y) => y === y0) && ram(run, "on_ground") === 1, "the hero stays on the ground while walking");

    // The first wall: the first column whose ground rises above the start floor.
    const first_wall = ground.findIndex((g, c) => c > 1 && g < ground[1]);
    const xs = [];
    for (let i = 0; i < 50; i++) { run.run(1); xs.push(hero_x(run)); }
    check(xs.every((x) => x === xs[0]) && xs[0] > x0, `a wall stops the hero (x stays ${xs[0]} for 50 frames)`);
    check(xs[0] + 12 + 1 === first_wall * 16, `it stops where the first wall of the map begins (column ${first_wall})`);
    check(ram(run, "last_contact") === CONTACT.WALL, "the collision code decided: wall");
    const wall_beeps = apu_writes_between(run, from, run.frame_no, 0x4004, 0x4007);
    check(wall_beeps.length > 0, "the wall gave its debug beep on pulse 2");

    // The readout: column under the hero's middle and its ground-table entry.
    const col = (hero_x(run) + 8) >> 4;
    const tiles = [7, 8, 12, 13].map((i) => String.fromCharCode(run.oam(i).tile)).join("");
    const want = String(col).padStart(2, "0") + ground[col].toString(16).toUpperCase().padStart(2, "0");
    check(tiles === want, `the readout shows column and ground (${tiles}, want ${want})`);

    // A: up and back down onto the same ground, landing with a beep.
    run.run(60);
    const a_from = run.frame_no + 1;
    const oam_ys = [];
    for (let i = 0; i < 70; i++) { run.run(1, i === 0 ? [hold("A", a_from, a_from + 30)] : []); oam_ys.push(run.oam(0).y); }
    const top = Math.min(...oam_ys);
    check(top <= oam_y0 - 30, `A makes the hero rise (OAM y ${oam_y0} -> ${top})`);
    check(oam_ys.at(-1) === oam_y0 && ram(run, "on_ground") === 1, "and it comes back down onto the ground");
    check(ram(run, "last_contact") === CONTACT.LAND, "the collision code decided: land");

    // Jumping while holding RIGHT gets the hero onto the higher floor.
    const j = run.frame_no + 1;
    run.run(90, [hold("RIGHT", j, j + 19), hold("A", j, j + 25)]);
    const step_col = (hero_x(run) + 8) >> 4;
    check(ram(run, "on_ground") === 1 && ram(run, "hero_y") + 16 === ground[step_col] && ground[step_col] < ground[1],
      `the hero stands on a higher floor (feet at ${ram(run, "hero_y") + 16}, column ${step_col})`);

    // Walking back off the step: the ground drops away (edge tick), then a landing.
    const e = run.frame_no + 1;
    const contacts = [];
    for (let i = 0; i < 40; i++) { run.run(1, i === 0 ? [hold("LEFT", e, e + 24)] : []); contacts.push(ram(run, "last_contact")); }
    check(contacts.includes(CONTACT.EDGE) && contacts.at(-1) === CONTACT.LAND && ram(run, "hero_y") + 16 === ground[1],
      "walking off the step is a ledge, then a landing on the floor below");
    const ctrl = (v) => apu_writes_between(run, e, run.frame_no, 0x4004, 0x4004).some((w) => w.value === v);
    check(ctrl(0x98) && ctrl(0x59), "the ledge ticks (50% duty) and the landing blips (25% duty) on pulse 2");
    check(apu_writes_between(run, from, from + 200, 0x4004, 0x4004).some((w) => w.value === 0x1a),
      "while the wall buzzed at 12.5% duty");

    // B plays a sound effect; START restarts the music.
    const b = run.frame_no + 1;
    run.run(5, [hold("B", b, b + 1)]);
    check(apu_writes_between(run, b, b + 4, 0x400c, 0x400f).length > 0, "B writes the APU (a noise effect)");
    run.run(100);
    const theme = sym("hero_theme");
    const far = ram16(run, "apu_music_ptr");
    const s = run.frame_no + 1;
    run.run(3, [hold("START", s, s)]);
    const ptr = ram16(run, "apu_music_ptr");
    const first_lo = rom_byte(theme + 1);
    check(far > theme + 8 && ptr === theme + 4, `START restarts the music (pointer $${far.toString(16)} -> $${ptr.toString(16)})`);
    check(apu_writes_between(run, s, s + 2, 0x4002, 0x4002).some((w) => w.value === first_lo), "its first note sounds again");
    check(ram(run, "state") === ST.PLAY, "START does not leave play");
  },

  // The level can be played through with the pad alone: a fixed route over
  // the steps, across both holes and the towers to the flag.
  route() {
    const run = new NesRun(modules, game.rom);
    run.holds.push(...ROUTE.map((h) => parse_hold(h)));
    const floors = new Set();
    let lowest = 0;
    for (let f = 0; f < 600 && ram(run, "state") !== ST.GOAL; f++) {
      run.run(1);
      if (ram(run, "state") !== ST.PLAY) continue;
      if (ram(run, "on_ground")) floors.add(ram(run, "hero_y") + 16);
      lowest = Math.max(lowest, ram(run, "hero_y"));
    }
    check(ram(run, "state") === ST.GOAL, `the route reaches the flag (state ${ram(run, "state")}, x ${hero_x(run)})`);
    check(ram(run, "lives") === 3 && lowest <= 160, `without falling into a hole (lowest hero_y ${lowest})`);
    check(floors.size >= 4, `standing on floors of ${floors.size} heights on the way (${[...floors].join(", ")})`);
    // Each landing's blip (pulse 2 at volume 9, 25% duty) is pitched by the floor.
    const pitches = new Set();
    run.apu_writes.forEach((w, i) => {
      if (w.address !== 0x4006) return;
      const ctrl = run.apu_writes.slice(Math.max(0, i - 3), i + 3).find((v) => v.address === 0x4004);
      const high = run.apu_writes.slice(i, i + 4).find((v) => v.address === 0x4007);
      if (ctrl && ctrl.value === 0x59 && high) pitches.add(w.value | ((high.value & 7) << 8));
    });
    check(pitches.size >= 3, `landings on different floors beep at different pitches (${[...pitches].join(", ")})`);
  },

  ground() {
    const run = new NesRun(modules, game.rom);
    run.run(10);
    const table = Array.from({ length: 32 }, (_, c) => ram(run, "ground_table", c));
    const drawn = ground_from_map();
    for (let c = 0; c < 32; c++)
      if (table[c] !== drawn[c]) check(false, `column ${c}: table ${table[c]}, map ${drawn[c]}`);
    check(JSON.stringify(table) === JSON.stringify(drawn), `the ground table agrees with the drawn map, column by column (${table.map((g) => g.toString(16)).join(" ")})`);
    const floors = new Set(drawn.filter((g) => g !== NO_GROUND));
    check(floors.size >= 3, `the map has floors of ${floors.size} different heights`);
    check(drawn.includes(NO_GROUND), "the map has holes");
    // What the table says is what the screen shows: a solid column's ground
    // row is drawn in solid tiles, the rows above it in air tiles.
    let consistent = true;
    for (let c = 0; c < 32; c++) {
      const nam = level[c >> 4];
      for (let row = 0; row < 15; row++) {
        const cells = [0, 1, 32, 33].map((d) => nam[row * 64 + (c & 15) * 2 + d]);
        const above = drawn[c] === NO_GROUND || row * 16 < drawn[c];
        if (row * 16 === drawn[c] && !cells.every((t) => t >= SOLID_TILE)) consistent = false;
        if (above && !cells.every((t) => t < SOLID_TILE)) consistent = false;
      }
    }
    check(consistent, "solid metatiles are solid in all four tiles, air above the ground is air");
  },

  ends() {
    const run = start_game();
    const ground = ground_from_map();

    // The flag: set down on the ground before it, the hero walks into it.
    const goal = sym("GOAL_COLUMN");
    const gx = (goal - 1) * 16;
    poke(run, "hero_x", gx); poke(run, "hero_x", gx >> 8, 1);
    poke(run, "hero_y", ground[goal - 1] - 16);
    const g = run.frame_no + 1;
    run.run(30, [hold("RIGHT", g, g + 29)]);
    check(ram(run, "state") === ST.GOAL, "walking into the flag reaches the goal");
    const goal_text = [16, 17, 18, 19].map((i) => String.fromCharCode(run.oam(i).tile)).join("");
    check(goal_text === "GOAL" && [16, 17, 18, 19].every((i) => run.sprite_drawn(i) > 0.9), `GOAL is shown (${goal_text})`);
    check(apu_writes_between(run, g, run.frame_no, 0x4005, 0x4005).some((w) => (w.value & 0x88) === 0x88),
      "a rising tone sweeps pulse 2 (sweep on, negate: the period shrinks)");
    run.run(100);
    check(ram(run, "state") === ST.PLAY && hero_x(run) === 24 && ram(run, "lives") === 3,
      "then the hero starts again at the left, lives kept");
    check(run.oam(16).y >= 0xef, "and the message is gone");

    const hole = ground.findIndex((g) => g === NO_GROUND);
    const play_backdrop = run.backdrop();
    const lives = ram(run, "lives");
    check(lives === 3, "play starts with three lives");
    for (let life = 3; life >= 1; life--) {
      // The hero is set down on the ground just left of the hole and walks on.
      const x = hole * 16 - 16;
      poke(run, "hero_x", x); poke(run, "hero_x", x >> 8, 1);
      poke(run, "hero_y", ground[hole - 1] - 16);
      const from = run.frame_no + 1;
      run.run(40, [hold("RIGHT", from, from + 30)]);
      check(ram(run, "last_contact") === CONTACT.HOLE && ram(run, "on_ground") === 0, `life ${life}: the hero walks into the hole (contact: hole)`);
      const whistle = apu_writes_between(run, from, run.frame_no, 0x4005, 0x4005).some((w) => (w.value & 0x88) === 0x80);
      check(whistle, `life ${life}: the hole's falling whistle sweeps pulse 2 (sweep on, period growing)`);
      run.run(130);
      if (life > 1) {
        check(ram(run, "lives") === life - 1 && ram(run, "state") === ST.PLAY, `the fall costs a life (${ram(run, "lives")} left)`);
        check(hero_x(run) === 24 && ram(run, "on_ground") === 1, "the hero starts again at the left");
      }
    }
    check(ram(run, "state") === ST.OVER, `the last life lost: GAME OVER (state ${ram(run, "state")}, lives ${ram(run, "lives")})`);
    check(run.text_visible(11, 10, "GAME  OVER"), "GAME OVER is shown");
    check(run.backdrop() !== play_backdrop, "the game-over screen has its own backdrop");
    const over_writes = apu_writes_between(run, run.frame_no - 20, run.frame_no, 0x4002, 0x4002).length;
    run.run(120);
    check(apu_writes_between(run, run.frame_no - 119, run.frame_no, 0x4002, 0x4002).length + over_writes >= 2, "the game-over melody plays");
    const s = run.frame_no + 1;
    run.run(30, [hold("START", s, s + 2)]);
    check(ram(run, "state") === ST.TITLE && run.text_visible(9, 7, "MAP  COLLISION"), "START returns to the title");
  },

  random() {
    const run = new NesRun(modules, game.rom);
    run.run(60);
    const holds = random_holds(20261215, 61, 20000);
    // Checks the nametables at every 1000th frame against what the state
    // should show; a late VRAM write would tear a row.
    const torn = [];
    const states = new Set();
    let result = { ok: true };
    for (let done = 0; done < 20000 && result.ok; done += 1000) {
      result = run_alive(run, 1000, done === 0 ? holds : [], { counter_address: sym("nmi_count") });
      const state = ram(run, "state");
      states.add(state);
      const expected0 = state === ST.TITLE || state === ST.OVER ? expected_screen0(run, state) : level[0];
      const bad0 = rows_differing(run, 0, expected0), bad1 = state === ST.OVER ? [] : rows_differing(run, 1, level[1]);
      if (bad0.length || bad1.length) torn.push(`frame ${run.frame_no} state ${state}: ${bad0.concat(bad1).join(",")}`);
      const cam = ram16(run, "camera_x");
      if (cam > 256) torn.push(`frame ${run.frame_no}: camera_x ${cam}`);
    }
    check(result.ok, `20,000 frames of random input keep the CPU running and the screen changing ${result.reason || ""}`);
    check(torn.length === 0, `no background row is torn: the nametables match the map where the camera is (${torn.slice(0, 3).join("; ")})`);
    check(states.has(ST.PLAY), `the random run played (states seen: ${[...states].join(",")})`);
    check(ram(run, "lives") <= 3, "lives stay within 0..3");
  },
};

if (!PARTS[opts.part]) { console.error(`unknown part ${opts.part}`); process.exit(2); }
PARTS[opts.part]();
checks.finish();
