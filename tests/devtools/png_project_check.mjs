// Builds the example project png_project/ (background tiles drawn in a PNG)
// with the real program and checks, in jsnes, that the pattern table holds
// the PNG's tiles and that the screen shows them.
//   node png_project_check.mjs --zavo BIN --modules DIR [--png SHOT.png]
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { spawnSync } from "node:child_process";
import { fileURLToPath } from "node:url";
import { NesRun, load_modules } from "../emulator/nes_harness.mjs";

const opts = {};
for (let i = 2; i < process.argv.length; i += 2) opts[process.argv[i].replace(/^--/, "")] = process.argv[i + 1];
if (!opts.zavo || !opts.modules) {
  console.error("usage: node png_project_check.mjs --zavo BIN --modules DIR [--png SHOT.png]");
  process.exit(2);
}

opts.zavo = path.resolve(opts.zavo);
const failures = [];
function check(ok, what) {
  console.log(`${ok ? "ok  " : "FAIL"} ${what}`);
  if (!ok) failures.push(what);
}

// The palette of an indexed PNG, read from its PLTE chunk.
function png_palette(bytes) {
  const colours = [];
  for (let at = 8; at + 8 <= bytes.length; ) {
    const len = bytes.readUInt32BE(at);
    const kind = bytes.toString("latin1", at + 4, at + 8);
    if (kind === "PLTE")
      for (let i = 0; i < len; i += 3) colours.push((bytes[at + 8 + i] << 16) | (bytes[at + 9 + i] << 8) | bytes[at + 10 + i]);
    at += 12 + len;
  }
  return colours;
}

// Pixel values of the sheet: each pixel's colour found in the palette, by
// position (pngjs decodes to RGBA; the palette order gives the value).
function sheet_values(modules, bytes) {
  const png = modules.pngjs.PNG.sync.read(bytes);
  const palette = png_palette(bytes);
  const values = [];
  for (let i = 0; i < png.width * png.height; i++) {
    const c = (png.data[i * 4] << 16) | (png.data[i * 4 + 1] << 8) | png.data[i * 4 + 2];
    values.push(palette.indexOf(c));
  }
  return { width: png.width, height: png.height, values };
}

function tile_value(sheet, tile, x, y) {
  const tx = (tile % (sheet.width / 8)) * 8, ty = Math.floor(tile / (sheet.width / 8)) * 8;
  return sheet.values[(ty + y) * sheet.width + tx + x];
}

// The NES pattern bytes of the sheet, worked out here from the pixels.
function expected_chr(sheet) {
  const tiles = (sheet.width / 8) * (sheet.height / 8);
  const chr = Buffer.alloc(tiles * 16);
  for (let t = 0; t < tiles; t++)
    for (let y = 0; y < 8; y++)
      for (let x = 0; x < 8; x++) {
        const v = tile_value(sheet, t, x, y);
        if (v & 1) chr[t * 16 + y] |= 0x80 >> x;
        if (v & 2) chr[t * 16 + 8 + y] |= 0x80 >> x;
      }
  return chr;
}

const here = path.dirname(fileURLToPath(import.meta.url));
const work = fs.mkdtempSync(path.join(os.tmpdir(), "zavo-png-"));
try {
  const proj = path.join(work, "png_project");
  fs.cpSync(path.join(here, "png_project"), proj, { recursive: true });
  fs.rmSync(path.join(proj, "assets/chr/background.chr"), { force: true });
  fs.rmSync(path.join(proj, "build"), { recursive: true, force: true });
  const png_path = path.join(proj, "assets/chr/background.png");
  const chr_path = path.join(proj, "assets/chr/background.chr");
  const r = spawnSync(opts.zavo, ["build", "--verbose"], { cwd: proj, encoding: "utf8" });
  check(r.status === 0 && r.stderr === "", `builds (${r.stderr.trim()})`);
  check(r.stdout === `PNG: ${png_path} -> ${chr_path}\nOK: built ${path.join(proj, "build/png_tiles.nes")}\n`,
        `reports the conversion (${JSON.stringify(r.stdout)})`);
  if (failures.length === 0) {
    const modules = await load_modules(opts.modules);
    const sheet = sheet_values(modules, fs.readFileSync(png_path));
    check(sheet.width === 128 && sheet.height === 128 && !sheet.values.includes(-1),
          "the sheet is one 128x128 pattern table of palette colours");
    const want = expected_chr(sheet);
    check(want.length === 4096, "4 KB of pattern data");
    const rom = fs.readFileSync(path.join(proj, "build/png_tiles.nes"));
    check(Buffer.compare(fs.readFileSync(chr_path), want) === 0, "the .chr holds the PNG's tiles");
    check(Buffer.compare(rom.subarray(16 + 32768, 16 + 32768 + 4096), want) === 0, "the ROM's CHR bank starts with them");

    const nes = new NesRun(modules, rom);
    nes.run(30);
    let same = 0;
    for (let a = 0; a < 4096; a++) same += nes.ppu_byte(a) === want[a] ? 1 : 0;
    check(same === 4096, `the emulator's pattern table 0 is the PNG's (${same}/4096 bytes)`);

    // Cells of the screen and the sheet tile each must show.
    const cells = [
      // (jsnes shows the outermost 8 pixels of the picture black: the border cells are not checked.)
      { col: 4, row: 1, tile: 1, what: "brick" }, { col: 27, row: 28, tile: 1, what: "brick" },
      { col: 8, row: 10, tile: 2, what: "heart" }, { col: 9, row: 10, tile: 3, what: "gem" },
      { col: 15, row: 14, tile: 4, what: "face" }, { col: 16, row: 14, tile: 5, what: "face" },
      { col: 15, row: 15, tile: 20, what: "face" }, { col: 16, row: 15, tile: 21, what: "face" },
      { col: 9, row: 19, tile: 2, what: "heart" },
    ];
    for (const c of cells) {
      const in_nametable = nes.ppu_byte(0x2000 + c.row * 32 + c.col);
      let match = 0, lit = 0;
      for (let y = 0; y < 8; y++)
        for (let x = 0; x < 8; x++) {
          const v = tile_value(sheet, c.tile, x, y);
          const colour = v === 0 ? nes.backdrop() : nes.palette_colour(v);
          if (nes.pixel(c.col * 8 + x, c.row * 8 + y) === colour) match++;
          if (v !== 0) lit++;
        }
      check(in_nametable === c.tile && match === 64 && lit > 0,
            `${c.what} (tile ${c.tile}) drawn at column ${c.col}, row ${c.row}: ${match}/64 pixels as in the PNG`);
    }
    check(new Set([nes.palette_colour(1), nes.palette_colour(2), nes.palette_colour(3), nes.backdrop()]).size === 4,
          "four distinct colours on screen for the four pixel values");
    if (opts.png) nes.write_png(modules, opts.png);
  }
} finally {
  fs.rmSync(work, { recursive: true, force: true });
}
if (failures.length) {
  console.log(`${failures.length} check(s) failed`);
  process.exit(1);
}
console.log("all checks passed");
