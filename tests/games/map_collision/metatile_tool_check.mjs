// metatile_map_build, the generator of the level's nametables: exact bytes
// for a small map, and the recipes it must refuse.
//   node metatile_tool_check.mjs --tool PATH/metatile_map_build
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { spawnSync } from "node:child_process";
import { Checks, parse_options } from "../game_support.mjs";

const opts = parse_options(process.argv, ["tool"], "node metatile_tool_check.mjs --tool PATH");
const checks = new Checks("metatile_map_build");
const work = fs.mkdtempSync(path.join(os.tmpdir(), "zavo-metatile-"));
process.on("exit", () => fs.rmSync(work, { recursive: true, force: true }));

const LEGEND = [
  "solid_from $80",
  "metatile . $00 $00 $00 $00 0",
  "metatile c $01 $02 $03 $04 2",
  "metatile G $80 $81 $82 $83 1 solid",
];
// 32 metatiles wide: a cloud at column 1 of row 0, ground on row 14 of the
// right screen only.
const ROWS = Array.from({ length: 15 }, (_, r) =>
  r === 0 ? ".c" + ".".repeat(30) : r === 14 ? ".".repeat(16) + "G".repeat(16) : ".".repeat(32));

function build(lines, outputs) {
  const recipe = path.join(work, "map.txt");
  fs.writeFileSync(recipe, lines.join("\n") + "\n");
  const files = outputs.map((f) => path.join(work, f));
  const r = spawnSync(opts.tool, [recipe, ...files], { encoding: "utf8" });
  return { status: r.status, err: r.stderr, bytes: r.status === 0 ? files.map((f) => fs.readFileSync(f)) : [] };
}

const ok = build([...LEGEND, "map", ...ROWS], ["a.nam", "a.atr", "b.nam", "b.atr"]);
checks.check(ok.status === 0, `a two-screen map builds (${ok.err.trim()})`);
if (ok.status === 0) {
  const [nam0, atr0, nam1, atr1] = ok.bytes;
  checks.check(nam0.length === 960 && nam1.length === 960 && atr0.length === 64 && atr1.length === 64,
    "each screen gives 960 tile bytes and 64 attribute bytes");
  checks.check([nam0[2], nam0[3], nam0[34], nam0[35]].join() === "1,2,3,4",
    "a metatile's four tiles land in its 2x2 cell (top left, top right, bottom left, bottom right)");
  checks.check(atr0[0] === 0x08 && atr0.subarray(1).every((b) => b === 0),
    "its palette lands in the attribute quarter of its cell (palette 2, top right: $08)");
  checks.check(nam0.subarray(28 * 32).every((b) => b === 0) && nam1[28 * 32] === 0x80 && nam1[29 * 32 + 31] === 0x83,
    "the right screen is taken from map columns 16 to 31");
  // Row 14 is the top half of the last attribute row; the unseen 16th row is palette 0.
  checks.check(atr1.subarray(56).every((b) => b === 0x05), "the bottom attribute row holds row 14's palette only ($05)");
}

const refused = [
  ["a solid metatile with an air tile", [...LEGEND, "metatile X $80 $81 $02 $83 1 solid", "map", ...ROWS], "'X' is solid"],
  ["an air metatile with a solid tile", [...LEGEND, "metatile Y $00 $90 $00 $00 0", "map", ...ROWS], "'Y' is air"],
  ["a map character without a metatile", [...LEGEND, "map", "Q" + ROWS[0].slice(1), ...ROWS.slice(1)], "no metatile 'Q'"],
  ["a map narrower than the screens", [...LEGEND, "map", ...ROWS.map((r) => r.slice(0, 31))], "must be 32 metatiles wide"],
  ["a recipe without solid_from", [...LEGEND.slice(1), "map", ...ROWS], "no solid_from"],
];
for (const [what, lines, message] of refused) {
  const r = build(lines, ["a.nam", "a.atr", "b.nam", "b.atr"]);
  checks.check(r.status === 1 && r.err.includes(message), `refuses ${what} (${r.err.trim()})`);
}
checks.finish();
