// block_breaker and block_breaker_sdk are the same game: the same scripted
// play gives both the same score, blocks, balls and stage, frame for frame.
//   node breaker_alike.mjs --zavo BIN --modules DIR
import { Checks, parse_options, build_template, load_modules, random_holds } from "../game_support.mjs";
import { Breaker } from "./breaker_play.mjs";

const opts = parse_options(process.argv, ["zavo", "modules"], "node breaker_alike.mjs --zavo BIN --modules DIR");
const checks = new Checks("block_breaker and block_breaker_sdk alike");
const modules = await load_modules(opts.modules);
const one = build_template(opts.zavo, "block_breaker");
const sdk = build_template(opts.zavo, "block_breaker_sdk");
if (!checks.check(one.rom !== null && sdk.rom !== null, "both templates build")) checks.finish();

// A player: START, then the paddle swept left and right with A pressed now
// and then, and a stretch of random input (no START, so no pause).
const script = [{ button: "START", from: 100, to: 104 }];
for (let f = 200; f < 5000; f += 240) {
  script.push({ button: "A", from: f, to: f + 3 });
  script.push({ button: "LEFT", from: f + 10, to: f + 70 });
  script.push({ button: "RIGHT", from: f + 100, to: f + 190 });
  script.push({ button: "B", from: f + 150, to: f + 170 });
}
script.push(...random_holds(77, 5000, 3000).filter((h) => h.button !== "START"));
// Then START (from GAME OVER back to the title) and no input: the title demo
// plays by itself for half a minute.
script.push({ button: "START", from: 8001, to: 8004 });
const FRAMES = 10100;

const games = [new Breaker(modules, one), new Breaker(modules, sdk)];
const VARS = ["game_state", "game_lives", "game_stage", "bricks_left", "paddle_x", "ball_x", "ball_y", "demo_mode"];
const snapshot = (g) => ({ score: g.score(), ...Object.fromEntries(VARS.map((v) => [v, g.ram(v)])) });
let first_difference = "";
const scores = [];
for (const g of games) g.run.holds.push(...script.map((h) => ({ ...h })));
const states = new Set();
for (let f = 0; f < FRAMES; f += 50) {
  const snaps = games.map((g) => snapshot(g.frames(50)));
  if (!first_difference && JSON.stringify(snaps[0]) !== JSON.stringify(snaps[1]))
    first_difference = `frame ${games[0].run.frame_no}: ${JSON.stringify(snaps[0])} vs ${JSON.stringify(snaps[1])}`;
  scores.push(snaps[0].score);
  states.add(`${snaps[0].game_state}/${snaps[0].demo_mode}`);
}
const final = games.map((g) => g.score());
checks.check(Math.max(...scores) > 0 && final[0] > 0, `the scripted play and the demo score (${Math.max(...scores)}, ${final[0]})`);
checks.check(["0/0", "1/0", "3/0", "5/0", "1/1"].every((s) => states.has(s)),
  `the run passes title, play, miss, GAME OVER and the demo (${[...states].sort()})`);
checks.check(final[0] === final[1], `both templates end with the same score (${final[0]}, ${final[1]})`);
checks.check(first_difference === "", `score, balls, stage, blocks, paddle and ball agree every 50 frames ${first_difference}`);
one.cleanup();
sdk.cleanup();
checks.finish();
