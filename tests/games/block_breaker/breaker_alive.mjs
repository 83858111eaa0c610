// The long robustness run for one template: 20,000 frames of seeded random
// input from power-on keep the CPU running (NMI counting, no crash, PC in
// ROM) and the picture changing, and the game stays inside its rules.
//   node breaker_alive.mjs --zavo BIN --modules DIR --template NAME [--seed N] [--frames N]
import { Checks, parse_options, build_template, load_modules, random_holds, run_alive } from "../game_support.mjs";
import { Breaker, STATE } from "./breaker_play.mjs";

const opts = parse_options(process.argv, ["zavo", "modules", "template"],
  "node breaker_alive.mjs --zavo BIN --modules DIR --template NAME [--seed N] [--frames N]");
const seed = Number(opts.seed ?? 10);
const frames = Number(opts.frames ?? 20000);
const checks = new Checks(`${opts.template} random run`);
const built = build_template(opts.zavo, opts.template);
if (!checks.check(built.rom !== null, "the template builds")) checks.finish();
const g = new Breaker(await load_modules(opts.modules), built);

// Random input in slices, so the state can be watched on the way.
// A slice may rightly show a still picture (a long pause); the picture must
// change over the whole run.
const seen = new Set();
let bad = "";
const slice = 1000;
let alive = { ok: true, reason: "" };
let changed = 0;
for (let done = 0; done < frames && alive.ok; done += slice) {
  const holds = random_holds(seed + done, g.run.frame_no + 1, slice);
  alive = run_alive(g.run, slice, holds, { counter_address: g.addr("nmi_count") });
  if (!alive.ok && alive.reason === "the picture never changed") alive = { ok: true, reason: "" };
  changed += alive.frames_changed ?? 0;
  seen.add(g.state());
  const lives = g.ram("game_lives"), stage = g.ram("game_stage"), state = g.state();
  if (state > STATE.OVER || lives > 3 || stage < 1 || stage > 99 || g.ram("vq_len") > 96)
    bad ||= `state ${state}, lives ${lives}, stage ${stage} at frame ${g.run.frame_no}`;
  for (let i = 0; i < 6; i++) if (g.ram("game_score", i) > 9) bad ||= `score digit ${i} is ${g.ram("game_score", i)}`;
}
checks.check(alive.ok, `${frames} frames of random input (seed ${seed}): CPU alive ${alive.reason}`);
checks.check(changed > frames / 10, `the picture keeps changing (${changed} changed frames)`);
checks.check(bad === "", `state, lives, stage and score stay in range ${bad}`);
checks.check(seen.size >= 2, `the random player gets about in the game (states seen: ${[...seen].sort()})`);
// The stack pointer stays in page 1 and high: no runaway pushes.
const sp = g.run.nes.cpu.REG_SP & 0xff;
checks.check(sp >= 0xc0, `the stack is not running away (S = $${sp.toString(16)})`);
built.cleanup();
checks.finish();
