// The long robustness run for one template: 20,000 frames of seeded random
// input from power-on keep the CPU running (NMI counting, no crash, PC in
// ROM) and the picture changing, and the game stays inside its rules.
//   node breaker_alive.mjs --zavo BIN --modules DIR --template NAME [--seed N] [--frames N]
import fs from "node:fs";
import path from "node:path";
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

// RAM the program reserves: its ZEROPAGE and RAM segments (from the map
// file), the stack page and the sprite page. After the start-up code has
// cleared RAM, every CPU write below $2000 must land there.
const map = fs.readFileSync(path.join(built.dir, "build", `${path.basename(built.dir)}.map`), "utf8");
const segment = (name) => {
  const m = new RegExp(`^  ${name}\\s+origin=\\$([0-9A-F]+) size=(\\d+)`, "m").exec(map);
  return m ? [parseInt(m[1], 16), parseInt(m[1], 16) + Number(m[2])] : [0, 0];
};
const reserved = [segment("ZEROPAGE"), segment("RAM"), [0x100, 0x300]];
const allowed = new Uint8Array(0x800);
for (const [lo, hi] of reserved) allowed.fill(1, lo, hi);
const stray = new Map();
const cpu = g.run.nes.cpu;
const write = cpu.write.bind(cpu);
cpu.write = (addr, value) => {
  if (addr < 0x2000 && !allowed[addr & 0x7ff] && g.run.frame_no > 5)
    stray.set(addr & 0x7ff, (stray.get(addr & 0x7ff) ?? 0) + 1);
  write(addr, value);
};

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
checks.check(reserved[0][1] > 0 && reserved[1][1] > 0x300, `the map names the reserved RAM (${JSON.stringify(reserved)})`);
checks.check(stray.size === 0, `no write outside the reserved RAM ${[...stray.keys()].map((a) => "$" + a.toString(16)).join(" ")}`);
// The stack pointer stays in page 1 and high: no runaway pushes.
const sp = g.run.nes.cpu.REG_SP & 0xff;
checks.check(sp >= 0xc0, `the stack is not running away (S = $${sp.toString(16)})`);
built.cleanup();
checks.finish();
