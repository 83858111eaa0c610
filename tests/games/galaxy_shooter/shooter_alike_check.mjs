// galaxy_shooter and shooter_sdk are the same game: fed the same input
// script, both must go through the same states with the same RAM values,
// sprites, screens and sound writes, frame for frame.
//   node shooter_alike_check.mjs --zavo BIN --modules DIR
import { parse_options, Checks, random_holds } from "../game_support.mjs";
import { Game, load_modules, build_template, ENEMIES, BULLETS, ST } from "./shooter_support.mjs";

const opts = parse_options(process.argv, ["zavo", "modules"], "node shooter_alike_check.mjs --zavo BIN --modules DIR");
const c = new Checks("galaxy_shooter and shooter_sdk alike");
const modules = await load_modules(opts.modules);
const builds = ["galaxy_shooter", "shooter_sdk"].map((t) => build_template(opts.zavo, t));
if (!c.check(builds.every((b) => b.rom !== null), "both templates build")) c.finish();
const games = builds.map((b) => new Game(modules, b));

// The game's own variables, read by name in each ROM.
const VARS = [["game_state", 1], ["game_timer", 1], ["game_lives", 1], ["game_stage", 1], ["game_score", 6],
  ["hi_score", 6], ["stage_digits", 2], ["ship_x", 1], ["shot_x", 2], ["shot_y", 2], ["form_x", 1], ["level", 1],
  ["divers", 1], ["rng", 1], ["en_state", ENEMIES], ["en_x", ENEMIES], ["en_y", ENEMIES], ["en_vx", ENEMIES],
  ["en_vy", ENEMIES], ["bul_x", BULLETS], ["bul_y", BULLETS]];
const snapshot = (g, with_screen) => {
  const ram = VARS.map(([n, k]) => `${n}=${g.bytes(n, k).join(",")}`).join(" ");
  const oam = Array.from(g.run.nes.ppu.spriteMem.slice(0, 256)).join(",");
  let nt = "";
  for (let a = 0x2000; with_screen && a < 0x2400; a++) nt += String.fromCharCode(g.run.ppu_byte(a));
  return { ram, oam, nt };
};

// A script: the title for a while, START, play with random input, a clear
// through the test switch, more play until the lives run out, GAME OVER,
// back to the title.
const FRAMES = 7000;
const script = [{ button: "START", from: 90, to: 93 }, ...random_holds(11, 400, 5000, { presses_per_second: 4 })];
for (const g of games) g.run.holds.push(...script);
let first_difference = null;
const states = new Set();
for (let f = 0; f < FRAMES && !first_difference; f += 1) {
  for (const g of games) g.run.run(1);
  if (f === 2500) for (const g of games) g.poke("cheat_clear", 1);
  if (f % 8 !== 0) continue;
  const [a, b] = games.map((g) => snapshot(g, f % 32 === 0));
  states.add(games[0].state);
  for (const k of ["ram", "oam", "nt"])
    if (a[k] !== b[k] && !first_difference) first_difference = `frame ${games[0].run.frame_no}: ${k} differs ${k === "ram" ? a.ram.split(" ").filter((v, i) => v !== b.ram.split(" ")[i]).join(" ") + " / " + b.ram.split(" ").filter((v, i) => v !== a.ram.split(" ")[i]).join(" ") : ""}`;
}
c.check(first_difference === null, `same RAM, sprites and screen every 8th frame (screen every 32nd) of ${FRAMES} ${first_difference ?? ""}`);
c.check(states.has(ST.PLAY) && states.has(ST.CLEAR) && states.has(ST.TITLE), `the script passes title, play and clear (${[...states].join(",")})`);
const writes = games.map((g) => g.run.apu_writes.filter((w) => w.frame > 5).map((w) => `${w.frame}:${w.address}:${w.value}`).join(" "));
c.check(writes[0].length > 1000 && writes[0] === writes[1], "after start-up, the same sound register writes in the same frames");
for (const b of builds) b.cleanup();
c.finish();
