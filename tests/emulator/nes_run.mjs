// Runs one ROM and prints what it showed; optionally saves the last frame as PNG.
//   node nes_run.mjs ROM [--frames N] [--hold BUTTON@FROM-TO ...] [--png OUT.png]
//                        [--modules DIR]   (the node_modules holding jsnes and pngjs)
// Buttons: A B SELECT START UP DOWN LEFT RIGHT; frames count from 1.
import fs from "node:fs";
import { NesRun, load_modules, parse_hold, default_modules_dir } from "./nes_harness.mjs";

const args = process.argv.slice(2);
let rom = null, frames = 120, png = null, modules_dir = default_modules_dir();
const holds = [];
for (let i = 0; i < args.length; i++) {
  const a = args[i];
  if (a === "--frames") frames = Number(args[++i]);
  else if (a === "--png") png = args[++i];
  else if (a === "--hold") holds.push(parse_hold(args[++i]));
  else if (a === "--modules") modules_dir = args[++i];
  else if (rom === null) rom = a;
  else { console.error(`unexpected argument: ${a}`); process.exit(2); }
}
if (rom === null || !(frames > 0)) {
  console.error("usage: node nes_run.mjs ROM [--frames N] [--hold BUTTON@FROM-TO] [--png OUT.png] [--modules DIR]");
  process.exit(2);
}
const modules = await load_modules(modules_dir);
const run = new NesRun(modules, fs.readFileSync(rom)).run(frames, holds);
if (png) run.write_png(modules, png);
console.log(JSON.stringify({
  colours: run.colours(),
  frames_changed: run.frames_changed(),
  apu_writes: run.apu_writes.length,
  sprites: run.visible_sprites().map((i) => ({ index: i, ...run.oam(i) })),
  png,
}));
