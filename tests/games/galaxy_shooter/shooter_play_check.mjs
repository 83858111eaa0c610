// Plays one galaxy shooter template headless with scripted input and checks
// what a player would see and hear, and the game's own RAM.
//   node shooter_play_check.mjs --zavo BIN --modules DIR --template NAME
import fs from "node:fs";
import path from "node:path";
import { parse_options, Checks, is_nrom_image, apu_writes_between } from "../game_support.mjs";
import { Game, load_modules, build_template, ST, EN, TILE, OFF, ENEMIES, BULLETS } from "./shooter_support.mjs";

const opts = parse_options(process.argv, ["zavo", "modules", "template"],
  "node shooter_play_check.mjs --zavo BIN --modules DIR --template NAME");
const c = new Checks(`${opts.template} play`);
const modules = await load_modules(opts.modules);
const built = build_template(opts.zavo, opts.template);
c.check(built.new_result.status === 0, "new succeeds");
c.check(built.build_result.status === 0, `build succeeds with no other step ${built.build_result.err}`);
c.check(is_nrom_image(built.rom), "the ROM is a 40,976-byte NROM image");
if (!built.rom) c.finish();
const prebuilt = path.join(built.dir, "build", "{{PROJECT_NAME}}.nes");
c.check(fs.existsSync(prebuilt) && fs.readFileSync(prebuilt).equals(built.rom),
  "the new project carries build/{{PROJECT_NAME}}.nes, equal to what build makes");
if (opts.template === "shooter_sdk")
  c.check(/multi-source aggregated 5 files/.test(built.build_result.out), "the build joins five sources");

const g = new Game(modules, built);
const run = g.run;
const pulse1 = (from, to) => apu_writes_between(run, from, to, 0x4000, 0x4003).length;
const pulse2 = (from, to) => apu_writes_between(run, from, to, 0x4004, 0x4007).length;
const noise = (from, to) => apu_writes_between(run, from, to, 0x400c, 0x400f).length;
const count_enemies = (state) => g.bytes("en_state", ENEMIES).filter((s) => s === state).length;

// --- title
g.frames(60);
c.check(g.state === ST.TITLE, "the game starts on the title");
c.check(run.text_visible(12, 1, "HI-SCORE") && run.text_visible(9, 11, "S H O O T E R"),
  "the title shows the high score label and the name");
c.check(run.colours() >= 8, `the title is colourful (${run.colours()} colours)`);
const blink = new Set();
for (let i = 0; i < 80; i += 4) { g.frames(4); blink.add(run.nametable_text(11, 24, 10)); }
c.check(blink.has("PUSH START") && blink.has(" ".repeat(10)), "PUSH START blinks");
c.check(pulse1(10, run.frame_no) > 10, "music plays on the title (pulse 1)");

// --- START: the play screen with the fanfare, then play
const start_frame = run.frame_no + 1;
g.press("START");
c.check(g.state === ST.START, "START begins the start fanfare");
c.check(run.text_visible(3, 1, "1UP") && count_enemies(EN.FORM) >= 20,
  "the play screen and the formation show at once while it plays");
c.check(g.until(() => g.state === ST.PLAY, 400), "then play begins");
c.check(pulse1(start_frame, run.frame_no) > 8, "the start fanfare writes pulse 1");
g.frames(2);
c.check(run.text_visible(3, 1, "1UP") && run.text_visible(26, 1, "STAGE") && run.text_visible(28, 2, "01"),
  "the play screen shows 1UP, STAGE and stage 01 (the background changed)");
c.check(g.byte("game_lives") === 3 && g.score() === 0, "three lives, score 0");
c.check(count_enemies(EN.FORM) >= 20, "the formation stands");
const kinds = new Set(g.sprites_with_tile(0x10).concat(g.sprites_with_tile(0x12), g.sprites_with_tile(0x14),
  g.sprites_with_tile(0x11), g.sprites_with_tile(0x13), g.sprites_with_tile(0x15)).map((s) => s.tile >> 1));
c.check(kinds.size === 3, "three kinds of enemy are on screen");
// --- moving
const x0 = g.byte("ship_x");
g.frames(21, [{ button: "LEFT", from: run.frame_no + 1, to: run.frame_no + 20 }]);
const x1 = g.byte("ship_x");
c.check(x1 < x0 - 30, `LEFT moves the fighter left (${x0} -> ${x1})`);
c.check(run.oam(0).x === x1 && run.oam(0).tile === TILE.SHIP, "the fighter's sprite follows");
g.frames(21, [{ button: "RIGHT", from: run.frame_no + 1, to: run.frame_no + 20 }]);
const x2 = g.byte("ship_x");
c.check(x2 > x1 + 30, `RIGHT moves the fighter right (${x1} -> ${x2})`);

// --- firing
const f_fire = run.frame_no + 1;
g.press("A", 2);
const shots = g.sprites_with_tile(TILE.SHOT);
c.check(shots.length === 1, "A fires a shot: one shot sprite appears");
const y_first = shots.length ? shots[0].y : 0;
g.frames(4);
const later = g.sprites_with_tile(TILE.SHOT);
c.check(later.length === 1 && later[0].y < y_first - 10, "the shot rises");
c.check(pulse2(f_fire, run.frame_no) > 0, "the shot sounds (pulse 2)");
let most_shots = 0;
for (let i = 0; i < 8; i++) { g.press("A", 2); most_shots = Math.max(most_shots, g.sprites_with_tile(TILE.SHOT).length); }
c.check(most_shots === 2, `at most two shots fly at once (${most_shots})`);

const anim = new Set();
const sway = new Set();
for (let i = 0; i < 40; i++) {
  g.frames(4);
  anim.add(g.byte("anim"));
  sway.add(g.byte("form_x"));
  for (const s of g.sprites_with_tile(0x14).concat(g.sprites_with_tile(0x15))) anim.add(`t${s.tile}`);
}
c.check(anim.has("t20") && anim.has("t21"), "the enemies flap in two frames");
c.check(sway.size >= 15, `the formation sways (${sway.size} positions)`);


// --- a longer fight: score, bursts, dives, bullets, sprites per line
let burst_seen = false, dive_seen = false, bullet_seen = false, bullet_drawn = false;
let crowded = 0, first_indexes = new Set();
const dive_track = [];
let tracked = -1;
const f_fight = run.frame_no + 1;
let score_before = g.score();
const POINTS = [[150, 300], [50, 100], [30, 60]];   // per kind: in line, diving
const KIND_OF_ROW = [0, 1, 2, 2];
let scored_hits = 0, wrong_points = 0, kinds_hit = new Set(), diving_hits = 0, stars = new Set();
let prev_states = g.bytes("en_state", ENEMIES), prev_score = g.score();
for (let i = 0; i < 1500 && g.state !== ST.OVER && g.state !== ST.CLEAR; i++) {
  const f = run.frame_no + 1;
  // fire every 8 frames, drifting under the formation
  const holds = [];
  if (i % 8 === 0) holds.push({ button: "A", from: f, to: f + 1 });
  if (i % 200 < 60) holds.push({ button: "LEFT", from: f, to: f });
  else if (i % 200 >= 100 && i % 200 < 160) holds.push({ button: "RIGHT", from: f, to: f });
  g.frames(1, holds);
  const states = g.bytes("en_state", ENEMIES);
  if (states.includes(EN.BURST)) burst_seen = true;
  // every burst this frame scores by kind, double while diving
  if (g.state === ST.PLAY) {
    let expected = 0;
    states.forEach((st, i) => {
      if (st !== EN.BURST || prev_states[i] === EN.BURST || prev_states[i] === EN.DEAD) return;
      const kind = KIND_OF_ROW[Math.floor(i / 6)], diving = prev_states[i] !== EN.FORM;
      expected += POINTS[kind][diving ? 1 : 0];
      kinds_hit.add(kind);
      if (diving) diving_hits++;
      scored_hits++;
    });
    if (g.score() - prev_score !== expected) wrong_points++;
  }
  prev_states = states;
  prev_score = g.score();
  stars.add(run.palette_colour(13));
  if (tracked < 0) tracked = states.indexOf(EN.DIVE);
  if (tracked >= 0 && states[tracked] === EN.DIVE && dive_track.length < 60)
    dive_track.push(g.byte("en_x", tracked));
  if (states.includes(EN.DIVE)) dive_seen = true;
  if (g.bytes("bul_y", BULLETS).some((y) => y !== OFF)) bullet_seen = true;
  for (const s of g.sprites_with_tile(TILE.BULLET))
    if (run.sprite_drawn(s.index) >= 0.9) bullet_drawn = true;
  // the fighter, shots and bullets must be among the first eight sprites of
  // every line they cover
  for (let k = 0; k < 64; k++) {
    const s = run.oam(k);
    if (s.y >= 0xef || ![TILE.SHIP, TILE.SHIP + 1, TILE.SHIP + 2, TILE.SHIP + 3, TILE.SHOT, TILE.BULLET].includes(s.tile)) continue;
    for (let line = s.y + 1; line <= s.y + 8; line++) {
      let before = 0;
      for (let j = 0; j < k; j++) { const o = run.oam(j); if (o.y < 0xef && line >= o.y + 1 && line <= o.y + 8) before++; }
      if (before >= 8) crowded++;
    }
  }
  first_indexes.add(run.oam(12).tile === 0 ? -1 : run.oam(12).x * 256 + run.oam(12).y);
}
c.check(g.score() > score_before, `shooting enemies raises the score in RAM (${g.score()})`);
c.check(burst_seen, "a hit enemy bursts");
c.check(scored_hits >= 5 && wrong_points === 0,
  `each hit scores by kind, double while diving (${scored_hits} hits, kinds ${[...kinds_hit].join(",")}, ${diving_hits} diving, ${wrong_points} wrong)`);
c.check(stars.size >= 3, `the stars twinkle (${stars.size} colours of one star palette entry)`);
c.check(noise(f_fight, run.frame_no) > 0, "bursts sound (noise)");
c.check(dive_seen, "enemies break away and dive");
const steps = dive_track.slice(1).map((x, i) => x - dive_track[i]);
c.check(dive_track.length > 20 && new Set(steps).size >= 3, `a dive curves (x steps ${[...new Set(steps)].join(",")})`);
c.check(bullet_seen && bullet_drawn, "enemies fire bullets that are drawn");
c.check(crowded === 0, `the fighter, shots and bullets always win their lines (${crowded} losses)`);
c.check(first_indexes.size > 10, "the enemies take turns in the sprite order");
c.check(g.score("hi_score") === g.score(), "the high score follows the score");

// --- pause
if (g.state !== ST.PLAY) g.until(() => g.state === ST.PLAY, 300);
g.press("START");
c.check(g.state === ST.PAUSE, "START pauses");
const xp = g.byte("ship_x");
const form = g.byte("form_x");
g.frames(21, [{ button: "RIGHT", from: run.frame_no + 1, to: run.frame_no + 20 }]);
c.check(g.byte("ship_x") === xp && g.byte("form_x") === form, "nothing moves while paused");
const letters = [..."PAUSE"].map((ch) => g.sprites_with_tile(ch.charCodeAt(0)).length > 0);
c.check(letters.every(Boolean), "PAUSE is shown");
g.press("START");
c.check(g.state === ST.PLAY, "START resumes");

// --- a cleared formation (test cheat: cheat_clear, never set by the game)
const score_clear = g.score();
g.poke("cheat_clear", 1);
const f_clear = run.frame_no + 1;
c.check(g.until(() => g.state === ST.CLEAR, 120), "a destroyed formation leads to the clear screen");
g.frames(20);
c.check(run.text_visible(8, 14, "CONGRATULATIONS!"), "the congratulations screen shows");
const digits = g.sprites_with_tile(0x30).concat(g.sprites_with_tile(0x32)).sort((p, q) => p.x - q.x);
c.check(digits.length === 2 && digits[0].tile === 0x30 && digits[1].tile === 0x32 && digits[0].x < digits[1].x,
  "it names the next stage, 02");
c.check(g.byte("game_stage") === 2, "the stage counts up");
c.check(pulse1(f_clear, run.frame_no) > 4, "the clear fanfare plays (pulse 1)");
c.check(g.until(() => g.state === ST.PLAY, 400), "the next stage begins");
g.frames(2);
c.check(run.text_visible(28, 2, "02") && g.byte("level") === 1, "stage 02 on screen, one level harder");
c.check(count_enemies(EN.FORM) >= 20 && g.score() === score_clear, "a new formation; the score is kept");

// --- idle: every life is lost, GAME OVER, START back to the title
let missed = false;
const over = g.until(() => { if (g.state === ST.MISS) missed = true; return g.state === ST.OVER; }, 12000, 5);
c.check(missed && over, "with no input the fighter is hit until GAME OVER");
const f_over = run.frame_no;
g.frames(30);
c.check(run.text_visible(8, 18, "SCORE") && run.text_visible(8, 20, "HI-SCORE"), "the GAME OVER screen shows score and high score");
c.check(pulse1(f_over - 5, run.frame_no) > 3, "the GAME OVER jingle plays");
g.press("START");
g.frames(5);
c.check(g.state === ST.OVER, "START is ignored while the jingle plays");
g.frames(150);
g.press("START");
g.frames(5);
c.check(g.state === ST.TITLE && run.text_visible(12, 1, "HI-SCORE"), "START returns to the title");
const hi = g.score("hi_score");
c.check(hi > 0 && hi === g.score(), `the high score is kept (${hi})`);
c.check(g.start_play() && g.score() === 0 && g.score("hi_score") === hi, "a new game starts at 0 with the high score kept");

built.cleanup();
c.finish();
