// 20,000 frames of seeded random input on one galaxy shooter template: the
// CPU keeps running (NMI counter moving, PC in ROM, no crash), the picture
// keeps changing, the game passes through its states, and the test-only
// clear cheat stays off.
//   node shooter_alive_check.mjs --zavo BIN --modules DIR --template NAME [--seed N]
import { parse_options, Checks, random_holds, run_alive } from "../game_support.mjs";
import { Game, load_modules, build_template, ST } from "./shooter_support.mjs";

const opts = parse_options(process.argv, ["zavo", "modules", "template"],
  "node shooter_alive_check.mjs --zavo BIN --modules DIR --template NAME [--seed N]");
const c = new Checks(`${opts.template} random run`);
const modules = await load_modules(opts.modules);
const built = build_template(opts.zavo, opts.template);
if (!c.check(built.rom !== null, "the template builds")) c.finish();
const g = new Game(modules, built);
const FRAMES = 20000;
const seed = Number(opts.seed ?? 6502);
const holds = random_holds(seed, 1, FRAMES);
// run_alive in slices, to watch states and the RAM the game must not touch
const states = new Set();
let cheat_on = false, ok = true, reason = "", changed = 0;
for (let done = 0; done < FRAMES && ok; done += 500) {
  const r = run_alive(g.run, 500, done === 0 ? holds : [], { counter_address: g.addr("nmi_count") });
  ok = r.ok; reason = r.reason; changed += r.frames_changed ?? 0;
  states.add(g.state);
  if (g.byte("cheat_clear") !== 0) cheat_on = true;
}
c.check(ok, `${FRAMES} frames of random input keep the CPU running ${reason}`);
c.check(changed > FRAMES / 4, `the screen keeps changing (${changed} frame changes)`);
c.check(states.size >= 3, `the run passes through several game states (${[...states].join(",")})`);
c.check(!cheat_on, "the clear cheat is never switched on by the game");
built.cleanup();
c.finish();
