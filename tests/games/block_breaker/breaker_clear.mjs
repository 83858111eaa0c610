// A full stage 1 cleared in play, for one template: an autopilot reads the
// ball and the paddle from RAM (through the symbol file) and presses
// LEFT/RIGHT (with B to hurry) to keep the paddle under the ball, meeting
// it a little off-centre by an offset that changes after every return, so
// the ball leaves at many angles. No block is touched in RAM; the 84 blocks
// must fall within the frame budget before the three balls are gone.
//   node breaker_clear.mjs --zavo BIN --modules DIR --template NAME
import { Checks, parse_options, build_template, load_modules, rng } from "../game_support.mjs";
import { Breaker, STATE } from "./breaker_play.mjs";

const opts = parse_options(process.argv, ["zavo", "modules", "template"],
  "node breaker_clear.mjs --zavo BIN --modules DIR --template NAME");
const checks = new Checks(`${opts.template} stage cleared by an autopilot`);
const check = checks.check.bind(checks);
const built = build_template(opts.zavo, opts.template);
if (!check(built.rom !== null, "the template builds")) checks.finish();
const modules = await load_modules(opts.modules);

// Frames from START to the cleared stage. Measured: 10,778 with this seed;
// seeds 1 to 7 took 8,984 to 19,563 (about 3 minutes of play for most).
const BUDGET = 15000;
const BAT_W = 32, BALL_W = 4, FAST = 4;

const random = rng(2024);       // seeded: every run plays the same

const g = new Breaker(modules, built);
const C = g.run.jsnes.Controller;
const held = new Set();
const hold = (buttons) => {
  for (const b of held) if (!buttons.has(b)) { g.run.nes.buttonUp(1, C["BUTTON_" + b]); held.delete(b); }
  for (const b of buttons) if (!held.has(b)) { g.run.nes.buttonDown(1, C["BUTTON_" + b]); held.add(b); }
};

g.frames(60).press("START");
g.frames(5);
check(g.state() === STATE.PLAY && g.ram("bricks_left") === 84, "stage 1 starts with all 84 blocks");
const start = g.run.frame_no;
let aim = 0;                    // ball centre minus paddle centre, pixels
let last_dy = 0, returns = 0, lost = 0, lives = g.ram("game_lives");
const offsets = new Set();
const angles = new Set();       // ball_vx/ball_vy and the side after a return
while (g.run.frame_no - start < BUDGET && g.state() !== STATE.CLEAR && g.state() !== STATE.OVER) {
  const ball_x = g.ram("ball_x"), paddle_x = g.ram("paddle_x"), dy = g.ram("ball_dy");
  if (last_dy === 1 && dy === 0xff && g.ram("ball_y") > 150) {
    returns++;
    offsets.add(aim);
    angles.add(`${g.ram("ball_vx")}/${g.ram("ball_vy")}/${g.ram("ball_dx")}`);
    aim = Math.floor(random() * 29) - 14;    // -14..14: the paddle is 32 wide
  }
  last_dy = dy;
  const want = ball_x + BALL_W / 2 - BAT_W / 2 - aim;
  const diff = want - paddle_x;
  const buttons = new Set();
  if (g.state() === STATE.PLAY && g.ram("ball_held") === 1 && (g.run.frame_no & 15) === 0) buttons.add("A");
  if (diff >= 2) buttons.add("RIGHT");
  if (diff <= -2) buttons.add("LEFT");
  if (Math.abs(diff) >= FAST) buttons.add("B");
  hold(buttons);
  g.run.run(1);
  const l = g.ram("game_lives");
  if (l < lives) lost++;
  lives = l;
}
hold(new Set());
const took = g.run.frame_no - start;
check(g.state() === STATE.CLEAR && g.ram("bricks_left") === 0 && g.grid().every((b) => !b),
  `the autopilot clears all 84 blocks of stage 1 within ${BUDGET} frames (${took} frames, ` +
  `${g.ram("bricks_left")} left, ${returns} returns, ${lost} balls lost)`);
check(g.score() === 14 * 2 * (30 + 20 + 10), `the score counts every block (${g.score()})`);
check(offsets.size >= 10, `the paddle met the ball at varied places (${offsets.size} offsets)`);
const pairs = [...angles].map((a) => a.split("/").map(Number));
const across = pairs.map(([vx]) => vx);
check(angles.size >= 12 && Math.min(...across) <= 64 && Math.max(...across) >= 221,
  `the returns leave at many angles, steep and shallow (${angles.size} angles, ball_vx ${Math.min(...across)}..${Math.max(...across)})`);
check(pairs.every(([vx, vy]) => vx > 0 && vy > 0 && Math.abs(Math.hypot(vx, vy) - 255) < 4),
  "never purely across or purely up, and every step about one pixel long");
built.cleanup();
checks.finish();
