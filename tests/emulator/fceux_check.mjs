// The game templates in an accurate emulator: each is made and built with the
// real program, then run in FCEUX (new PPU) under a virtual X server, driven
// frame by frame by a Lua script with a fixed input pattern: the title, START,
// a few seconds of play, then a pattern that ends the game. Screenshots of the
// title, the play and the end screen are saved as PNG files, and the same run
// in jsnes is saved beside them, so both emulators can be looked at.
//   node fceux_check.mjs --zavo BIN --modules DIR [--out DIR] [--template T]...
// Exits with status 77 (skipped) when FCEUX or xvfb-run is missing; Debian's
// packages fceux and xvfb provide them.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { spawnSync } from "node:child_process";
import { GAME_STATE, NesRun, build_template, load_modules } from "../games/game_support.mjs";

const SKIPPED = 77;
const opts = { templates: [] };
for (let i = 2; i < process.argv.length; i++) {
  const a = process.argv[i];
  if (a === "--template") opts.templates.push(process.argv[++i]);
  else if (a === "--zavo" || a === "--modules" || a === "--out") opts[a.slice(2)] = process.argv[++i];
  else { console.error(`unexpected argument: ${a}`); process.exit(2); }
}
if (!opts.zavo || !opts.modules) {
  console.error("usage: node fceux_check.mjs --zavo BIN --modules DIR [--out DIR] [--template T]...");
  process.exit(2);
}

// Debian installs FCEUX under /usr/games, which is not on every PATH.
function find_program(name, extra_dirs = []) {
  for (const dir of [...(process.env.PATH || "").split(path.delimiter), ...extra_dirs]) {
    const p = path.join(dir, name);
    try { fs.accessSync(p, fs.constants.X_OK); return p; } catch { /* next */ }
  }
  return null;
}
const fceux = find_program("fceux", ["/usr/games"]);
const xvfb_run = find_program("xvfb-run");
if (!fceux || !xvfb_run) {
  console.log(`skipped: ${!fceux ? "fceux" : "xvfb-run"} not found (Debian packages fceux and xvfb)`);
  process.exit(SKIPPED);
}

// ------------------------------------------------------------- the input
// Frames count from 1. Every game: the title, START, play with a fixed
// pattern (left and right in turn, A tapped), then its way to the end.
const TITLE_SHOT = 90, START = 130, PLAY_FROM = 150, PLAY_SHOT = 430, END_FROM = 460;
const END_SETTLE = 60;     // the end screen is shot this long after it begins
const LIMIT = 4500;        // frames at most

const hold = (button, from, to = from) => ({ button, from, to });
function play_pattern() {
  const holds = [];
  for (let f = PLAY_FROM; f < PLAY_SHOT; f++) {
    holds.push(hold(Math.floor(f / 40) % 2 ? "LEFT" : "RIGHT", f));
    if (f % 16 < 2) holds.push(hold("A", f));
  }
  return holds;
}
// Right held, A for 12 frames every 40: into the enemies, holes or the flag.
function walk_and_jump() {
  const holds = [];
  for (let f = END_FROM; f < LIMIT; f += 40) holds.push(hold("RIGHT", f, f + 39), hold("A", f, f + 11));
  return holds;
}
// Each game's way to its end screen after the play pattern: walking games
// walk and jump, the others are left alone until their last life is lost.
// RIGHT on reversi's title makes black a CPU player too: the game plays
// itself out.
const END_INPUT = {
  side_scroll: walk_and_jump, action_game: walk_and_jump, map_collision: walk_and_jump,
  reversi_famicom: () => [hold("RIGHT", 100, 101)],
};
const templates = opts.templates.length ? opts.templates : Object.keys(GAME_STATE);
for (const t of templates) if (!GAME_STATE[t]) { console.error(`unknown game template: ${t}`); process.exit(2); }

function input_for(template) {
  return [hold("START", START, START + 2), ...play_pattern(), ...(END_INPUT[template] || (() => []))()];
}

// ------------------------------------------------------------- FCEUX
const LUA_BUTTON = { A: "A", B: "B", SELECT: "select", START: "start", UP: "up", DOWN: "down", LEFT: "left", RIGHT: "right" };

// The Lua driver: input per frame, screenshots (GD images) and the game's
// state at each, then exit.
function lua_driver(holds, state_address, end_value, dir) {
  const q = (s) => JSON.stringify(s);
  return `-- made by fceux_check.mjs
local holds = {
${holds.map((h) => `  {${h.from}, ${h.to}, ${q(LUA_BUTTON[h.button])}},`).join("\n")}
}
local function shoot(name, frame)
  local f = io.open(${q(dir)} .. "/" .. name .. ".gd", "wb")
  f:write(gui.gdscreenshot(true))  -- the emulated screen, without FCEUX's messages
  f:close()
  local log = io.open(${q(dir)} .. "/shots.txt", "a")
  log:write(name .. " " .. frame .. " " .. memory.readbyte(${state_address}) .. "\\n")
  log:close()
end
emu.speedmode("maximum")
local end_seen = nil
for frame = 1, ${LIMIT} do
  local pad = {}
  for _, h in ipairs(holds) do
    if frame >= h[1] and frame <= h[2] then pad[h[3]] = true end
  end
  joypad.set(1, pad)
  emu.frameadvance()
  if frame == ${TITLE_SHOT} then shoot("title", frame) end
  if frame == ${PLAY_SHOT} then shoot("play", frame) end
  if frame > ${PLAY_SHOT} and end_seen == nil and memory.readbyte(${state_address}) == ${end_value} then
    end_seen = frame
  end
  if end_seen ~= nil and frame == end_seen + ${END_SETTLE} then shoot("end", frame) break end
end
if end_seen == nil then shoot("end", ${LIMIT}) end
emu.exit()
`;
}

// A GD image (what gui.gdscreenshot gives: an 11-byte header, then A, R, G, B
// per pixel) as { width, height, rgba }.
function read_gd(file) {
  const b = fs.readFileSync(file);
  const width = b.readUInt16BE(2), height = b.readUInt16BE(4);
  if (b.readUInt16BE(0) !== 0xfffe || b.length !== 11 + width * height * 4) throw new Error(`${file}: not a truecolour GD image`);
  const rgba = Buffer.alloc(width * height * 4);
  for (let i = 0; i < width * height; i++) {
    rgba[i * 4] = b[11 + i * 4 + 1];
    rgba[i * 4 + 1] = b[11 + i * 4 + 2];
    rgba[i * 4 + 2] = b[11 + i * 4 + 3];
    rgba[i * 4 + 3] = 255;
  }
  return { width, height, rgba };
}

function write_png(modules, image, file) {
  const png = new modules.pngjs.PNG({ width: image.width, height: image.height });
  image.rgba.copy(png.data);
  fs.writeFileSync(file, modules.pngjs.PNG.sync.write(png));
}

const colours = (image) => {
  const set = new Set();
  for (let i = 0; i < image.rgba.length; i += 4) set.add(image.rgba.readUInt32BE(i));
  return set.size;
};

// ------------------------------------------------------------- jsnes
// The same input in jsnes: its shots at the same moments, for comparison.
function jsnes_run(modules, rom, holds, state_address, end_value) {
  const run = new NesRun(modules, rom);
  run.holds.push(...holds);
  const shots = {};
  let end_seen = null;
  const shoot = (name) => {
    const rgba = Buffer.alloc(256 * 240 * 4);
    for (let i = 0; i < 256 * 240; i++) {
      const c = run.frame_buffer[i];   // 0xBBGGRR
      rgba[i * 4] = c & 0xff; rgba[i * 4 + 1] = (c >> 8) & 0xff; rgba[i * 4 + 2] = (c >> 16) & 0xff; rgba[i * 4 + 3] = 255;
    }
    shots[name] = { image: { width: 256, height: 240, rgba }, frame: run.frame_no, state: run.cpu_byte(state_address) };
  };
  for (let frame = 1; frame <= LIMIT; frame++) {
    run.run(1);
    if (frame === TITLE_SHOT) shoot("title");
    if (frame === PLAY_SHOT) shoot("play");
    if (frame > PLAY_SHOT && end_seen === null && run.cpu_byte(state_address) === end_value) end_seen = frame;
    if (end_seen !== null && frame === end_seen + END_SETTLE) { shoot("end"); break; }
  }
  if (!shots.end) shoot("end");
  return shots;
}

// ------------------------------------------------------------- the checks
const modules = await load_modules(opts.modules);
const out = path.resolve(opts.out || path.join(os.tmpdir(), "zavo-fceux-shots"));
fs.mkdirSync(out, { recursive: true });
const home = fs.mkdtempSync(path.join(os.tmpdir(), "zavo-fceux-home-"));
const failures = [];
const check = (ok, what) => { console.log(`${ok ? "ok  " : "FAIL"} ${what}`); if (!ok) failures.push(what); };

try {
  for (const template of templates) {
    const game = GAME_STATE[template];
    const built = build_template(opts.zavo, template);
    check(built.rom !== null, `${template}: the template builds ${built.build_result.err.trim()}`);
    if (!built.rom) { built.cleanup(); continue; }
    const state_address = built.syms.get(game.symbol);
    const holds = input_for(template);
    const dir = path.join(built.work, "fceux");
    fs.mkdirSync(dir);
    const lua = path.join(dir, "driver.lua");
    fs.writeFileSync(lua, lua_driver(holds, state_address, game.end, dir));
    // Its own HOME: FCEUX writes its configuration there.
    const r = spawnSync(xvfb_run, ["-a", fceux, "--no-config", "1", "--sound", "0", "--newppu", "1",
      "--loadlua", lua, built.rom_path],
    { env: { ...process.env, HOME: home }, encoding: "utf8", timeout: 180000 });
    const log = fs.existsSync(path.join(dir, "shots.txt")) ? fs.readFileSync(path.join(dir, "shots.txt"), "utf8") : "";
    const fceux_shots = Object.fromEntries(log.trim().split("\n").filter(Boolean).map((l) => {
      const [name, frame, state] = l.split(" ");
      return [name, { frame: +frame, state: +state }];
    }));
    check(r.status === 0 && ["title", "play", "end"].every((s) => fceux_shots[s]),
      `${template}: FCEUX ran the script to its end (status ${r.status}${r.error ? ", " + r.error.message : ""})`);
    const js = jsnes_run(modules, built.rom, holds, state_address, game.end);
    for (const shot of ["title", "play", "end"]) {
      if (js[shot]) write_png(modules, js[shot].image, path.join(out, `${template}-${shot}.jsnes.png`));
      const gd = path.join(dir, `${shot}.gd`);
      if (!fceux_shots[shot] || !fs.existsSync(gd)) continue;
      const image = read_gd(gd);
      write_png(modules, image, path.join(out, `${template}-${shot}.fceux.png`));
      fceux_shots[shot].colours = colours(image);
    }
    const f = fceux_shots;
    if (f.title && f.play && f.end) {
      check(f.title.state === 0 && f.title.colours >= 4,
        `${template}: the title (state ${f.title.state}, ${f.title.colours} colours)`);
      check(f.play.state !== 0 && f.play.colours >= 4,
        `${template}: START leads to play (state ${f.play.state}, ${f.play.colours} colours)`);
      check(f.end.state === game.end,
        `${template}: the end screen at frame ${f.end.frame} (state ${f.end.state}; jsnes: frame ${js.end.frame}, state ${js.end.state})`);
    }
    built.cleanup();
  }
} finally {
  fs.rmSync(home, { recursive: true, force: true });
}
console.log(`screenshots in ${out}`);
console.log(failures.length ? `fceux check: ${failures.length} check(s) failed` : "fceux check: all checks passed");
process.exit(failures.length ? 1 : 0);
