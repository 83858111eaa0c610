// The block breaker as a player meets it, for one template: project made and
// built with the real program, then title, play, blocks, score, demo, GAME
// OVER and sound, headless in jsnes with scripted input.
//   node breaker_check.mjs --zavo BIN --modules DIR --template NAME
import fs from "node:fs";
import path from "node:path";
import { Checks, parse_options, build_template, is_nrom_image, load_modules, run_zavo,
         apu_writes_between } from "../game_support.mjs";
import { Breaker, STATE, GRID } from "./breaker_play.mjs";

const opts = parse_options(process.argv, ["zavo", "modules", "template"],
  "node breaker_check.mjs --zavo BIN --modules DIR --template NAME");
const checks = new Checks(`${opts.template} game`);
const check = checks.check.bind(checks);

// The template's files, as the installation lists them.
const COMMON = ["assets/bg/breaker.atr", "assets/bg/breaker.nam", "assets/bg/gameover.atr",
  "assets/bg/gameover.nam", "assets/bg/title.atr", "assets/bg/title.nam", "assets/chr/breaker.chr",
  "assets/mml/breaker_theme.mml", "assets/mml/clear_fanfare.mml", "assets/mml/gameover_melody.mml"];
const FILES = {
  block_breaker: [...COMMON, "main.asm", "zavo_project.toml"],
  block_breaker_sdk: [...COMMON, "src/README_split.txt", "src/main.asm", "zavo_project.toml"],
};
const info = run_zavo(opts.zavo, ["template-info", opts.template]);
const listed = info.out.split("\n").filter((l) => l.startsWith("    - ")).map((l) => l.slice(6));
check(info.status === 0 && JSON.stringify(listed) === JSON.stringify(FILES[opts.template]),
  `template-info lists exactly the template's files (${listed.join(", ")})`);

const built = build_template(opts.zavo, opts.template);
check(built.new_result.status === 0, "new succeeds");
check(built.build_result.status === 0, `build succeeds with no other step ${built.build_result.err.trim()}`);
check(is_nrom_image(built.rom), "the ROM is a 40,976-byte NROM image");
if (built.rom === null) { built.cleanup(); checks.finish(); }
const texts = FILES[opts.template].filter((f) => /\.(asm|toml|txt|mml)$/.test(f));
const unfilled = texts.filter((f) => fs.readFileSync(path.join(built.dir, f), "utf8").includes("{{"));
check(texts.length >= 5 && unfilled.length === 0, `the new project's texts hold no placeholders ${unfilled.join(" ")}`);
if (opts.template === "block_breaker_sdk")
  check(/aggregated 4 files/.test(built.build_result.out), "the build joins src/main.asm and the three music sources");
const modules = await load_modules(opts.modules);

// Title, START, play: paddle, launch, a block hit.
{
  const g = new Breaker(modules, built);
  g.frames(100);
  check(g.state() === STATE.TITLE && g.is_title(), "the title screen comes up");
  check(g.run.text_visible(3, 22, "A LAUNCH"), "the title shows the controls");
  const title_music = apu_writes_between(g.run, 2, 100, 0x4000, 0x4003);
  check(title_music.length >= 8, `the theme plays on pulse 1 on the title (${title_music.length} writes)`);
  const bass = apu_writes_between(g.run, 2, 100, 0x400a, 0x400a);
  check(bass.length >= 4 && bass.every((w, i) => w.value === title_music.filter((p) => p.address === 0x4002)[i]?.value),
    `the triangle doubles it an octave down (${bass.length} notes)`);
  let shown = 0, hidden = 0;
  for (let i = 0; i < 80; i++) { g.frames(1); g.run.nametable_text(11, 18, 10) === "PUSH START" ? shown++ : hidden++; }
  check(shown > 10 && hidden > 10, `PUSH START blinks (${shown} frames shown, ${hidden} hidden)`);

  g.press("START");
  g.frames(3);
  check(g.state() === STATE.PLAY && g.is_play(), "START leads to the play screen with its status line");
  check(g.run.text_visible(1, 1, "SCORE 000000  STAGE 01  BALL 3"), `the status line reads score, stage and balls (${g.run.nametable_text(0, 1, 32)})`);
  const grid = g.drawn_blocks();
  check(grid.filter(Boolean).length === 84 && g.ram("bricks_left") === 84, "stage 1 shows 84 blocks");
  const rows = [];
  for (let r = 0; r < 6; r++) rows.push(g.run.pixel(24 + 16 * 3, 48 + r * 8 + 4));
  check(new Set(rows).size === 6, "the six block rows have six colours");
  check(g.run.bg_cell_match(2, 6) >= 0.95, "the blocks are drawn on screen");

  const x0 = g.ram("paddle_x");
  g.frames(20, [{ button: "RIGHT", from: g.run.frame_no + 1, to: g.run.frame_no + 20 }]);
  const x1 = g.ram("paddle_x");
  g.frames(10, [{ button: "LEFT", from: g.run.frame_no + 1, to: g.run.frame_no + 10 }]);
  const x2 = g.ram("paddle_x");
  const fast_from = g.run.frame_no + 1;
  g.frames(10, [{ button: "LEFT", from: fast_from, to: fast_from + 9 }, { button: "B", from: fast_from, to: fast_from + 9 }]);
  const x3 = g.ram("paddle_x");
  check(x1 >= x0 + 30, `RIGHT moves the paddle right (${x0} -> ${x1})`);
  check(x2 < x1 && x1 - x2 >= 15, `LEFT moves it left (${x1} -> ${x2})`);
  check(x2 - x3 > x1 - x2, `with B held it moves faster (${x1 - x2} then ${x2 - x3} pixels in 10 frames)`);
  g.frames(2);  // the sprites reach the PPU in the next vblank
  check(g.run.oam(1).x === x3 && g.run.sprite_drawn(1) >= 0.9, `the paddle sprites follow (x ${g.run.oam(1).x})`);
  check(g.ram("ball_held") === 1 && g.ram("ball_x") === x3 + 14, "the ball waits on the paddle");

  const y0 = g.ram("ball_y");
  g.press("A", 2);
  g.frames(10);
  check(g.ram("ball_held") === 0 && g.ram("ball_y") < y0 - 5, `A launches the ball upwards (y ${y0} -> ${g.ram("ball_y")})`);
  check(g.run.sprite_drawn(0) >= 0.9, "the ball is drawn");
  const hit_from = g.run.frame_no;
  const took = g.until(() => g.score() > 0, 600);
  check(took >= 0, `the ball reaches a block (${took} frames)`);
  g.frames(2);
  const ram_grid = g.grid(), drawn = g.drawn_blocks();
  const gone = ram_grid.filter((b) => !b).length;
  check(gone >= 1 && gone === 84 - g.ram("bricks_left"), `a block hit leaves the grid (${gone} gone)`);
  check(JSON.stringify(ram_grid) === JSON.stringify(drawn), "and the nametable (removed in vblank)");
  check(g.score() === gone * 10 || g.score() >= gone * 10, `the score counts it (${g.score()})`);
  check(g.run.nametable_text(7, 1, 6) === String(g.score()).padStart(6, "0"), "the status line shows the new score");
  const hit_sound = apu_writes_between(g.run, hit_from, g.run.frame_no, 0x400c, 0x400f);
  check(hit_sound.length >= 3, `a block hit sounds on the noise channel (${hit_sound.length} writes)`);

  g.frames(2);
  g.press("START");
  const paused_at = [g.ram("ball_x"), g.ram("ball_y")];
  g.frames(30);
  check(g.state() === STATE.PAUSE && g.ram("ball_x") === paused_at[0] && g.ram("ball_y") === paused_at[1], "START pauses the game");
  g.press("START");
  g.frames(10);
  check(g.state() === STATE.PLAY && (g.ram("ball_x") !== paused_at[0] || g.ram("ball_y") !== paused_at[1]), "START again resumes it");
}

// A stage cleared: the fanfare, the next layout, a faster ball. To keep the
// run short, the test leaves only the last block of stage 1 in the grid (the
// picture catches up at the next stage, drawn from the grid), and the ball
// launched from the middle of the paddle flies straight into it.
{
  const g = new Breaker(modules, built);
  g.frames(60).press("START");
  g.frames(5);
  const blocks = g.addr("blocks");
  for (let i = 0; i < 83; i++) g.run.nes.cpu.mem[blocks + i] = 0;
  g.run.nes.cpu.mem[g.addr("bricks_left")] = 1;
  const speed = g.ram("ball_speed");
  g.press("A", 2);
  const frames = g.until(() => g.state() !== STATE.PLAY, 1000);
  check(g.state() === STATE.CLEAR && g.ram("bricks_left") === 0, `the last block cleared the stage (${frames} frames, state ${g.state()})`);
  const at_clear = g.run.frame_no;
  g.frames(60);
  const fanfare = apu_writes_between(g.run, at_clear, g.run.frame_no, 0x4000, 0x4003);
  check(fanfare.length >= 8, `the clear fanfare plays (${fanfare.length} writes)`);
  check(g.run.visible_sprites().length >= 5, "STAGE CLEAR shows over the field");
  const took = g.until(() => g.state() === STATE.PLAY, 400);
  g.frames(3);
  check(took > 0 && g.ram("game_stage") === 2, `then stage 2 begins (${took} frames later)`);
  check(g.run.nametable_text(21, 1, 2) === "02", "the status line shows stage 02");
  const grid = g.grid();
  check(JSON.stringify(grid) === JSON.stringify(g.drawn_blocks()), "its blocks are drawn as the grid holds them");
  check(grid.filter(Boolean).length === 42 && grid[0] && !grid[1] && !grid[14] && grid[15],
    `with another layout (a checkerboard of ${grid.filter(Boolean).length})`);
  check(g.ram("ball_speed") > speed, `and a faster ball (${speed} -> ${g.ram("ball_speed")})`);
  check(g.ram("ball_held") === 1 && g.ram("game_lives") >= 1, "the ball waits on the paddle again");
}

// An idle game: the ball leaves by itself and is lost three times.
{
  const g = new Breaker(modules, built);
  g.frames(60).press("START");
  const start = g.run.frame_no;
  const lives = [];
  let last = 3;
  let miss_sound = 0;
  const took = g.until(() => {
    const l = g.ram("game_lives");
    if (l !== last) { lives.push(l); last = l; }
    return g.state() === STATE.OVER;
  }, 5000);
  miss_sound = g.run.apu_writes.filter((w) => w.frame > start && w.address === 0x4005 && w.value === 0xb3).length;
  check(took > 0, `an idle game reaches GAME OVER (${took} frames)`);
  check(JSON.stringify(lives) === "[2,1,0]", `one ball lost at a time (${lives})`);
  check(miss_sound === 3, `each lost ball plays the falling effect on pulse 2 (${miss_sound})`);
  g.frames(30);
  check(g.is_gameover() && g.run.text_visible(7, 20, "FINAL SCORE"), "the GAME OVER screen shows");
  check([5, 6, 7, 8, 9, 10].every((i) => g.run.sprite_drawn(i) >= 0.9), "with the final score in digit sprites");
  const over_at = g.run.frame_no - 30;
  const melody = apu_writes_between(g.run, over_at, g.run.frame_no, 0x4000, 0x4003);
  check(melody.length >= 4, `the GAME OVER melody plays (${melody.length} writes)`);
  g.frames(200);
  check(g.state() === STATE.OVER, "GAME OVER waits");
  g.press("START");
  g.frames(3);
  check(g.state() === STATE.TITLE && g.is_title(), "START returns to the title");
}

// Left alone, the title plays a demo; a button ends it.
{
  const g = new Breaker(modules, built);
  const took = g.until(() => g.ram("demo_mode") === 1, 900);
  check(took > 200 && g.state() === STATE.PLAY, `the title demo starts by itself (${took} frames)`);
  g.frames(150);
  check(g.is_play() && g.ram("ball_held") === 0, "the demo plays the field with the ball in flight");
  const y = g.ram("ball_y");
  g.frames(400);
  check(g.ram("demo_mode") === 1 && g.ram("game_lives") === 3 && g.score() > 0,
    `the demo paddle returns the ball and breaks blocks (score ${g.score()})`);
  check(Math.abs(g.ram("paddle_x") + 14 - g.ram("ball_x")) < 40, "the paddle follows the ball");
  g.press("B", 2);
  g.frames(3);
  check(g.state() === STATE.TITLE && g.ram("demo_mode") === 0 && g.is_title(), "a button returns to the title");
}

built.cleanup();
checks.finish();
