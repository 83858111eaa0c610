// The action_game template end to end: `new` and `build` with the real
// program, the files `template-info` lists, then the ROM in jsnes played
// with scripted buttons, checking what a player sees and hears and the
// game's own RAM (addresses from the symbol file).
//   node play_check.mjs --zavo BIN --modules DIR
import fs from "node:fs";
import path from "node:path";
import {
  Checks, parse_options, build_template, run_zavo, is_nrom_image, load_modules, NesRun, apu_writes_between,
} from "../game_support.mjs";
import { Game, STATE, SOLID_FIRST, digits6 } from "./action_game_support.mjs";
import { parse_hold } from "../../emulator/nes_harness.mjs";

const opts = parse_options(process.argv, ["zavo", "modules"], "node play_check.mjs --zavo BIN --modules DIR");
const c = new Checks("action_game play");

const TEMPLATE_FILES = [
  "assets/bg/game0.atr", "assets/bg/game0.nam", "assets/bg/game1.atr", "assets/bg/game1.nam",
  "assets/chr/action_game.chr", "assets/mml/hero_theme.mml", "main.asm", "zavo_project.toml",
];

const info = run_zavo(opts.zavo, ["template-info", "action_game"], process.cwd());
const listed = info.out.split("\n").filter((l) => l.startsWith("    - ")).map((l) => l.slice(6));
c.check(info.status === 0 && JSON.stringify(listed) === JSON.stringify(TEMPLATE_FILES),
  `template-info lists exactly the template's files (${listed.join(", ")})`);

const built = build_template(opts.zavo, "action_game");
try {
  c.check(built.new_result.status === 0, "zavo6502 new --template action_game");
  c.check(built.build_result.status === 0, `zavo6502 build${built.build_result.err ? "\n" + built.build_result.err : ""}`);
  c.check(is_nrom_image(built.rom), "a 40,976-byte NROM image");
  c.check(fs.existsSync(path.join(built.dir, "assets", "mml", "hero_theme.inc")), "the build compiled hero_theme.mml");
  if (built.rom) await play(built);
} finally {
  built.cleanup();
}
c.finish();

async function play(built) {
  const modules = await load_modules(opts.modules);
  const run = new NesRun(modules, built.rom);
  const g = new Game(run, built);
  const music_start = built.syms.get("hero_theme");

  // --- title
  run.run(90);
  c.check(g.state === STATE.TITLE, "the game starts on the title");
  c.check(run.colours() >= 10, `the title is colourful (${run.colours()} colours)`);
  const title_row = run.nametable_text(6, 7, 20);
  c.check([...title_row].filter((ch) => ch.charCodeAt(0) >= 0xa0).length === 18, "the big SKY HOPPER letters are on the title");
  const seen = new Set();
  for (let i = 0; i < 80; i++) { run.run(1); seen.add(run.nametable_text(11, 13, 10)); }
  c.check(seen.has("PUSH START") && seen.has(" ".repeat(10)), "PUSH START blinks");
  const tune = apu_writes_between(run, 1, run.frame_no, 0x4002, 0x4002).map((w) => w.value);
  c.check(new Set(tune).size >= 4, `the music plays on its own on pulse 1 (${new Set(tune).size} different notes)`);

  // --- START: play
  g.press("START");
  g.run_until(() => g.state === STATE.PLAY, 30);
  run.run(10);
  c.check(g.state === STATE.PLAY, "START begins play");
  c.check(g.visible_level_mismatches().length === 0 && run.nametable_text(6, 7, 20) !== title_row,
    "the play screen is the level without the title (the background changed)");
  c.check(g.status_text().score === "000000" && g.status_text().stage === "1" && g.status_text().lives === "3",
    "the status bar shows score 000000, stage 1 and 3 lives");

  // --- A at the start: up and back down onto the ground
  const ground_oam = g.hero_oam_y;
  let top = ground_oam;
  g.press("A", 20);
  for (let i = 0; i < 90; i++) { run.run(1); top = Math.min(top, g.hero_oam_y); }
  c.check(ground_oam - top >= 32, `A lifts the hero (OAM Y ${ground_oam} -> ${top})`);
  c.check(g.hero_oam_y === ground_oam && g.byte("hero_ground") === 1, `the hero comes back down onto the ground (OAM Y ${g.hero_oam_y})`);
  const hop_top = (() => {
    let t = ground_oam;
    g.press("A", 1);
    for (let i = 0; i < 60; i++) { run.run(1); t = Math.min(t, g.hero_oam_y); }
    return t;
  })();
  c.check(ground_oam - hop_top < ground_oam - top - 16, `a short press of A jumps lower (${ground_oam - hop_top} < ${ground_oam - top} pixels)`);

  // --- hold RIGHT: scrolls, stays on the ground, takes the first coin, stops at the pipe
  const cam_before = g.cam_x;
  const level_before = run.pixel(200, 120);
  const pixels_before = Array.from({ length: 64 }, (_, i) => run.pixel(i * 4, 180));
  let on_ground = true, max_cam = 0, facing_right = true;
  const xs = [], frames_seen = new Set();
  g.press("RIGHT", 150);
  for (let i = 0; i < 150; i++) {
    run.run(1);
    on_ground &&= g.hero_y === 192 && g.byte("hero_ground") === 1;
    max_cam = Math.max(max_cam, g.cam_x);
    xs.push(g.hero_x);
    if (i < 80) frames_seen.add(run.oam(1).tile);
    facing_right &&= (run.oam(1).attr & 0x40) === 0;
  }
  const pixels_after = Array.from({ length: 64 }, (_, i) => run.pixel(i * 4, 180));
  c.check(max_cam > cam_before + 16, `holding RIGHT scrolls: cam_x ${cam_before} -> ${max_cam}`);
  c.check(pixels_before.some((p, i) => p !== pixels_after[i]) || level_before !== run.pixel(200, 120), "the picture of the level moved");
  c.check(on_ground, "the hero stays on the ground while running");
  c.check(frames_seen.size >= 2 && facing_right, `running shows a walk animation facing right (tiles ${[...frames_seen].join(", ")})`);
  const last = xs.slice(-40);
  c.check(xs[0] < last[0] && last.every((x) => x === last[0]), `the hero runs, then stops at the pipe (x ${xs[0]} -> ${last[0]}, then unchanged)`);
  const wall_col = (last[0] + 14) >> 3;
  c.check(g.level_tile(wall_col, 25) >= SOLID_FIRST && g.level_tile(wall_col - 1, 25) < SOLID_FIRST,
    `the tile right of the hero is solid in the drawn level (column ${wall_col})`);
  c.check(g.score === 10 && g.status_text().score === "000010", `the coin on the way scores 10 (${g.score}, status ${g.status_text().score})`);

  // --- a step to the left turns the hero round: mirrored sprites
  g.press("LEFT", 3);
  run.run(4);
  const [tl, tr] = [run.oam(1), run.oam(2)];
  c.check((tl.attr & 0x40) !== 0 && (tr.attr & 0x40) !== 0 && tl.tile === tr.tile + 1 && tr.x === tl.x + 8,
    "LEFT turns the hero round (mirrored, the right-hand tiles drawn on the left)");
  g.press("RIGHT", 8);
  run.run(10);

  // --- B: a sound effect on pulse 2; START: the music from its start
  let from = run.frame_no + 1;
  g.press("B");
  run.run(4);
  c.check(apu_writes_between(run, from, run.frame_no, 0x4004, 0x4007).length >= 3, "B plays a sound effect on pulse 2");
  c.check(g.word("apu_music_ptr") !== music_start + 4, "the tune is past its first note");
  g.press("START");
  g.run_until(() => g.word("apu_music_ptr") === music_start + 4, 6);
  c.check(g.word("apu_music_ptr") === music_start + 4 && g.state === STATE.PLAY, "START in play restarts the music from its first note");

  // --- over the pipe and into the first hole: a life is lost
  g.press("RIGHT", 90);
  g.press("A", 20);
  c.check(g.run_until(() => g.state !== STATE.PLAY, 200), "jumping over the pipe and running on ends in a miss");
  c.check(g.state === STATE.MISS && g.hero_y >= 224 && g.hero_x >= 192 && g.hero_x < 240,
    `it is the hole: the hero fell in at x ${g.hero_x}, y ${g.hero_y}`);
  from = run.frame_no - 1;
  run.run(3);
  c.check(apu_writes_between(run, from, run.frame_no, 0x4004, 0x4007).length >= 3, "losing a life plays a sound");
  c.check(g.run_until(() => g.state === STATE.PLAY, 150) && g.lives === 2, `the hero starts again with one life less (${g.lives})`);
  run.run(2);
  c.check(g.hero_x === 24 && g.cam_x === 0 && g.status_text().lives === "2", "back at the start; the status bar shows 2 lives");

  // --- a blob stomped from above: +100 (the hero is put above the first blob)
  const score = g.score;
  g.poke("hero_x", g.byte("enemy_x")); g.poke("hero_x", g.byte("enemy_xh"), 1);
  g.poke("hero_y", g.byte("enemy_y") - 24); g.poke("hero_ground", 0);
  g.poke("hero_vy", 2); g.poke("hero_vys", 0);
  g.run_until(() => g.byte("enemy_state") !== 1 || g.state !== STATE.PLAY, 20);
  c.check(g.byte("enemy_state") === 2 && g.state === STATE.PLAY && g.score === score + 100,
    `landing on a blob squashes it for 100 points (${score} -> ${g.score})`);
  c.check(g.byte("hero_vy") >= 0x80, "and the hero bounces up");
  run.run(60);
  c.check(g.byte("enemy_state") === 0, "the squashed blob disappears");

  // --- the goal: STAGE CLEAR, then the level starts again (the hero is put
  // just before the pole, and the blob walking there is taken away)
  g.poke("enemy_state", 0, 2);
  g.poke("hero_x", 444 & 255); g.poke("hero_x", 444 >> 8, 1);
  g.poke("hero_y", 192);
  const before_clear = g.score;
  g.press("RIGHT", 20);
  c.check(g.run_until(() => g.state === STATE.CLEAR, 20), "running into the goal pole clears the stage");
  run.run(5);
  c.check(g.cam_x === 256 && run.nametable_text(10, 9, 12, 0x2400) === "STAGE CLEAR!",
    "STAGE CLEAR! stands on the screen the camera shows");
  c.check(g.score === before_clear + 1000, `the clear is worth 1000 (${before_clear} -> ${g.score})`);
  const fanfare = built.syms.get("clear_fanfare");
  c.check(g.word("apu_music_loop") === fanfare, "the clear fanfare plays");
  c.check(g.run_until(() => g.state === STATE.PLAY, 260), "the level starts again");
  run.run(3);
  c.check(g.hero_x === 24 && g.byte("game_stage") === 2 && g.byte("coins_taken") === 0 && g.visible_level_mismatches().length === 0,
    "from the start, stage 2, coins back, the level redrawn");
  c.check(run.nametable_text(10, 9, 12, 0x2400) !== "STAGE CLEAR!", "the message is gone");
  c.check(g.status_text().stage === "2", "the status bar shows stage 2");

  // --- losing every life by running into the hole: GAME OVER, START to the title
  for (let life = g.lives; life > 0; life--) {
    g.run_until(() => g.state === STATE.PLAY, 200);
    g.press("RIGHT", 200);
    run.run(100);
    g.press("A", 20);
    g.run_until(() => g.state !== STATE.PLAY, 200);
  }
  c.check(g.run_until(() => g.state === STATE.OVER, 200), "losing the last life leads to GAME OVER");
  run.run(20);
  c.check(run.nametable_text(11, 14, 5) === "SCORE" && run.nametable_text(17, 14, 6) === digits6(g.score),
    `the GAME OVER screen shows the score ${digits6(g.score)}`);
  c.check(run.nametable_text(7, 9, 18).split("").filter((ch) => ch.charCodeAt(0) >= 0x60).length >= 14, "GAME OVER in big letters");
  c.check(g.word("apu_music_loop") === built.syms.get("game_over_tune"), "the GAME OVER melody plays");
  c.check(run.visible_sprites().length === 0, "no sprites on the GAME OVER screen");
  g.press("START");
  run.run(5);
  c.check(g.state === STATE.OVER, "START right away is ignored");
  run.run(60);
  g.press("START");
  c.check(g.run_until(() => g.state === STATE.TITLE, 20), "START returns to the title");
  run.run(10);
  g.press("START");
  g.run_until(() => g.state === STATE.PLAY, 20);
  run.run(5);
  c.check(g.state === STATE.PLAY && g.lives === 3 && g.score === 0 && g.status_text().score === "000000",
    "a new game starts with 3 lives and score 0");

  // --- a platform: up onto the brick ledge (top at y 160), then off its end
  g.press("RIGHT", 50);
  run.run(30);
  g.press("A", 25);
  run.run(80);
  c.check(g.hero_y === 160 - 16 && g.byte("hero_ground") === 1 && g.level_tile((g.hero_x + 12) >> 3, 20) >= SOLID_FIRST,
    `the hero lands on the brick ledge (x ${g.hero_x}, y ${g.hero_y})`);
  g.press("RIGHT", 30);
  run.run(60);
  c.check(g.hero_y === 192 && g.byte("hero_ground") === 1, `running off its end, he drops back to the ground (y ${g.hero_y})`);
  if (opts.png) run.write_png(modules, opts.png);

  // The level can be finished with the pad alone: a simple player holds
  // RIGHT and jumps (A for 24 frames) when a wall, a hole or a blob is ahead.
  {
    const r = new NesRun(modules, built.rom), p = new Game(r, built);
    r.run(90); p.press("START"); p.run_until(() => p.state === STATE.PLAY, 30); r.run(10);
    const solid = (x, y) => x >= 512 || (y >= 32 && y < 240 && p.level_tile(x >> 3, y >> 3) >= SOLID_FIRST);
    let next_jump = 0;
    for (let f = 0; f < 1500 && p.state === STATE.PLAY; f++) {
      const x = p.hero_x, y = p.hero_y;
      if (p.byte("hero_ground") && r.frame_no >= next_jump) {
        const wall = solid(x + 20, y + 1) || solid(x + 20, y + 14);
        const hole = [16, 24, 40].every((d) => !solid(x + 20, y + d));
        const blob = [0, 1, 2].some((k) => {
          const dx = p.byte("enemy_x", k) + 256 * p.byte("enemy_xh", k) - x;
          return p.byte("enemy_state", k) === 1 && dx > 8 && dx < 44 && Math.abs(p.byte("enemy_y", k) - y) < 20;
        });
        if (wall || hole || blob) { p.press("A", 24); next_jump = r.frame_no + 30; }
      }
      p.press("RIGHT", 1);
      r.run(1);
    }
    c.check(p.state === STATE.CLEAR && p.lives === 3, `a player with the pad alone reaches the goal (state ${p.state}, x ${p.hero_x}, frame ${r.frame_no})`);
  }

  // The README gallery's shots show what they are named after.
  const gallery = JSON.parse(fs.readFileSync(new URL("./gallery.json", import.meta.url), "utf8"));
  const WANT = { title: STATE.TITLE, play: STATE.PLAY, gameover: STATE.OVER };
  for (const shot of gallery) {
    const r = new NesRun(modules, built.rom).run(shot.frames, shot.holds.map(parse_hold));
    const state = new Game(r, built).state;
    const push = shot.shot === "play" || r.text_visible(11, shot.shot === "title" ? 13 : 18, "PUSH START");
    c.check(state === WANT[shot.shot] && push, `gallery shot "${shot.shot}" shows that screen (state ${state}${push ? "" : ", PUSH START blinked off"})`);
  }
}
