// Assembles a small hand-written multi-file NROM program (nrom_program/) with
// the real program and checks the image and, in jsnes, the picture.
//   node nrom_program_check.mjs --zavo BIN --modules DIR
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { spawnSync } from "node:child_process";
import { fileURLToPath } from "node:url";
import { NesRun, load_modules } from "./nes_harness.mjs";

const opts = {};
for (let i = 2; i < process.argv.length; i += 2) opts[process.argv[i].replace(/^--/, "")] = process.argv[i + 1];
if (!opts.zavo || !opts.modules) { console.error("usage: node nrom_program_check.mjs --zavo BIN --modules DIR"); process.exit(2); }

const failures = [];
function check(ok, what) {
  console.log(`${ok ? "ok  " : "FAIL"} ${what}`);
  if (!ok) failures.push(what);
}

// Pattern data: tile 1 a checkerboard in colour 1, tile 2 solid colour 3.
function make_chr() {
  const chr = Buffer.alloc(8192);
  for (let y = 0; y < 8; y++) {
    chr[16 + y] = y & 1 ? 0x55 : 0xaa;
    chr[32 + y] = 0xff;
    chr[32 + 8 + y] = 0xff;
  }
  return chr;
}

const here = path.dirname(fileURLToPath(import.meta.url));
const work = fs.mkdtempSync(path.join(os.tmpdir(), "zavo-nrom-"));
try {
  for (const f of ["main.asm", "defs.inc"]) fs.copyFileSync(path.join(here, "nrom_program", f), path.join(work, f));
  const chr = make_chr();
  fs.writeFileSync(path.join(work, "tiles.chr"), chr);
  const r = spawnSync(opts.zavo, ["asm", "main.asm", "-o", "game.nes"], { cwd: work, encoding: "utf8" });
  check(r.status === 0 && r.stdout === "OK: wrote game.nes\n" && r.stderr === "", `assembles (${r.stderr.trim()})`);
  if (failures.length === 0) {
    const rom = fs.readFileSync(path.join(work, "game.nes"));
    check(rom.length === 40976, `the image is 40976 bytes (${rom.length})`);
    check(rom.subarray(0, 16).equals(Buffer.from([0x4e, 0x45, 0x53, 0x1a, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0])), "the iNES header");
    check(rom.subarray(16 + 0x8000).equals(chr), "the CHR bank is the binary file");
    const vectors = rom.subarray(16 + 0x7ffa, 16 + 0x8000);
    check(vectors.readUInt16LE(2) === 0x8000 && vectors.readUInt16LE(0) === vectors.readUInt16LE(4),
      "the vectors: reset at $8000, nmi and irq on the shared RTI");

    const modules = await load_modules(opts.modules);
    const run = new NesRun(modules, rom).run(30);
    check(run.ppu_byte(0x3f00) === 0x11 && run.pixel(40, 40) === run.backdrop() && run.backdrop() !== 0,
      "the backdrop is the program's blue");
    check(run.nametable_text(12, 10, 4) === "\x01\x02\x01\x02", "the four tiles stand in the nametable");
    for (let c = 12; c < 16; c++) check(run.bg_cell_match(c, 10) === 1, `tile cell ${c},10 is drawn`);
    const white = run.palette_colour(1);
    check(run.pixel(12 * 8, 80) === white && run.pixel(12 * 8 + 1, 80) === run.backdrop(), "the checkerboard tile shows");
    check(run.pixel(13 * 8 + 3, 83) === run.palette_colour(3), "the solid tile shows");
  }
} finally {
  fs.rmSync(work, { recursive: true, force: true });
}
console.log(failures.length === 0 ? "nrom program: all checks passed" : `nrom program: ${failures.length} check(s) failed`);
process.exit(failures.length === 0 ? 0 : 1);
