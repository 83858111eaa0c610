// Renders the README's template gallery: every template is made into a
// project with the real program, built, run headless in jsnes with fixed
// frames and inputs, and its screens written as PNG files under docs/gallery;
// the README's gallery block is rewritten to show them.
//   node scripts/gallery.mjs --zavo BIN --modules DIR [--check]
// --check writes nothing and fails when a picture or the README block differs
// from what the current templates give.
//
// What to shoot: tests/games/TEMPLATE/gallery.json for the games, otherwise the
// template's entry in docs/gallery.json, otherwise one picture after two
// seconds. Each is a list of {"shot", "frames", "holds": ["BUTTON@FROM-TO"]}.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { spawnSync } from "node:child_process";
import { NesRun, load_modules, parse_hold } from "../tests/emulator/nes_harness.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const opts = { check: false };
for (let i = 2; i < process.argv.length; i++) {
  const a = process.argv[i];
  if (a === "--check") opts.check = true;
  else if (a === "--zavo" || a === "--modules") opts[a.slice(2)] = process.argv[++i];
  else { console.error(`unexpected argument: ${a}`); process.exit(2); }
}
if (!opts.zavo || !opts.modules) {
  console.error("usage: node scripts/gallery.mjs --zavo BIN --modules DIR [--check]");
  process.exit(2);
}

opts.zavo = path.resolve(opts.zavo);
const GALLERY_DIR = path.join(root, "docs", "gallery");
const README = path.join(root, "README.md");
const BEGIN = "<!-- gallery: made by scripts/gallery.mjs -->";
const END = "<!-- end of gallery -->";

const read_json = (p) => (fs.existsSync(p) ? JSON.parse(fs.readFileSync(p, "utf8")) : null);
const defaults = read_json(path.join(root, "docs", "gallery.json")) || {};
const shots_for = (template) =>
  read_json(path.join(root, "tests", "games", template, "gallery.json")) ||
  defaults[template] || [{ shot: "screen", frames: 120, holds: [] }];

function zavo(args, cwd) {
  const r = spawnSync(opts.zavo, args, { cwd, encoding: "utf8" });
  if (r.status !== 0) throw new Error(`zavo6502 ${args.join(" ")} failed:\n${r.stdout}${r.stderr}`);
}

const modules = await load_modules(opts.modules);
const templates = fs.readdirSync(path.join(root, "templates"))
  .filter((t) => fs.statSync(path.join(root, "templates", t)).isDirectory()).sort();
const work = fs.mkdtempSync(path.join(os.tmpdir(), "zavo-gallery-"));
const stale = [];
const rows = [];
try {
  for (const template of templates) {
    const name = `${template}_gallery`;
    zavo(["new", name, "--template", template], work);
    zavo(["build", name], work);
    const rom = fs.readFileSync(path.join(work, name, "build", `${name}.nes`));
    const cells = [];
    for (const shot of shots_for(template)) {
      const run = new NesRun(modules, rom).run(shot.frames, (shot.holds || []).map(parse_hold));
      const file = `${template}-${shot.shot}.png`;
      const scratch = path.join(work, file);
      run.write_png(modules, scratch);
      const dest = path.join(GALLERY_DIR, file);
      if (opts.check) {
        if (!fs.existsSync(dest) || !fs.readFileSync(dest).equals(fs.readFileSync(scratch))) stale.push(`docs/gallery/${file}`);
      } else {
        fs.mkdirSync(GALLERY_DIR, { recursive: true });
        fs.copyFileSync(scratch, dest);
      }
      cells.push(`<img src="docs/gallery/${file}" width="256" alt="${template}: ${shot.shot}">`);
    }
    rows.push(`| \`${template}\` | ${cells.join(" ")} |`);
  }
} finally {
  fs.rmSync(work, { recursive: true, force: true });
}

const block = [BEGIN, "| Template | Screens |", "|---|---|", ...rows, END].join("\n");
const readme = fs.readFileSync(README, "utf8");
const from = readme.indexOf(BEGIN), to = readme.indexOf(END);
if (from < 0 || to < from) { console.error("README.md has no gallery block"); process.exit(1); }
const updated = readme.slice(0, from) + block + readme.slice(to + END.length);
if (opts.check) {
  if (updated !== readme) stale.push("README.md (gallery block)");
  for (const f of fs.existsSync(GALLERY_DIR) ? fs.readdirSync(GALLERY_DIR) : [])
    if (!rows.some((r) => r.includes(`docs/gallery/${f}"`))) stale.push(`docs/gallery/${f} (no longer shown)`);
  if (stale.length) {
    for (const s of stale) console.log(`stale: ${s}`);
    console.error("run scripts/gallery.mjs to regenerate");
    process.exit(1);
  }
  console.log("gallery is current");
} else {
  fs.writeFileSync(README, updated);
  for (const f of fs.readdirSync(GALLERY_DIR))
    if (!rows.some((r) => r.includes(`docs/gallery/${f}"`))) fs.rmSync(path.join(GALLERY_DIR, f));
  console.log(`gallery written: ${rows.length} templates`);
}
