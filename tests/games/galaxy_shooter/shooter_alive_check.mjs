// 20,000 frames of seeded random input on one galaxy shooter template: the
// CPU keeps running (NMI counter moving, PC in ROM, no crash), the picture
// keeps changing, the game passes through its states, and the test-only
// clear cheat stays off, and no write lands in RAM the program does not
// reserve (its ZEROPAGE and BSS segments from the map file, the stack page
// and the OAM shadow page).
//   node shooter_alive_check.mjs --zavo BIN --modules DIR --template NAME [--seed N]
import fs from "node:fs";
import path from "node:path";
import { parse_options, Checks, random_holds, run_alive } from "../game_support.mjs";
import { Game, load_modules, build_template, ST } from "./shooter_support.mjs";

const opts = parse_options(process.argv, ["zavo", "modules", "template"],
  "node shooter_alive_check.mjs --zavo BIN --modules DIR --template NAME [--seed N]");
const c = new Checks(`${opts.template} random run`);
const modules = await load_modules(opts.modules);
const built = build_template(opts.zavo, opts.template);
if (!c.check(built.rom !== null, "the template builds")) c.finish();
const g = new Game(modules, built);

// "  ZEROPAGE origin=$0000 size=56 ..." lines of the map file.
const map = fs.readFileSync(path.join(built.dir, "build", `${path.basename(built.dir)}.map`), "utf8");
const reserved = [[0x0100, 0x01ff], [0x0200, 0x02ff]];
for (const m of map.matchAll(/^\s+(ZEROPAGE|BSS)\s+origin=\$([0-9A-F]+) size=(\d+)/gm)) {
  const from = parseInt(m[2], 16);
  reserved.push([from, from + Number(m[3]) - 1]);
}
c.check(reserved.length === 4, `the map file shows the ZEROPAGE and BSS segments (${reserved.length - 2})`);
const stray = new Set();
const cpu = g.run.nes.cpu;
const write = cpu.write.bind(cpu);
cpu.write = (addr, value) => {
  if (addr < 0x2000 && g.run.frame_no > 5) {
    const a = addr & 0x7ff;
    if (!reserved.some(([lo, hi]) => a >= lo && a <= hi)) stray.add(a);
  }
  return write(addr, value);
};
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
c.check(stray.size === 0, `no write outside the reserved RAM ${[...stray].slice(0, 8).map((a) => "$" + a.toString(16)).join(" ")}`);
built.cleanup();
c.finish();
