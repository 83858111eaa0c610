// 20,000 frames of seeded random buttons on the action_game template: the CPU
// keeps running (NMI counter, program counter in ROM), the picture keeps
// changing, every background row the camera shows still matches the drawn
// level (a VRAM write outside vblank would have torn one), the status bar
// shows what RAM holds, and no byte outside the reserved RAM is written.
//   node random_check.mjs --zavo BIN --modules DIR [--seed N]
import {
  Checks, parse_options, build_template, load_modules, NesRun, random_holds, run_alive, rng,
} from "../game_support.mjs";
import { Game, STATE, digits6 } from "./action_game_support.mjs";

const opts = parse_options(process.argv, ["zavo", "modules"], "node random_check.mjs --zavo BIN --modules DIR [--seed N]");
const c = new Checks("action_game random");
const FRAMES = 20000, CHUNK = 250;

const built = build_template(opts.zavo, "action_game");
try {
  c.check(built.rom !== null, "the template builds");
  if (built.rom) await mash(built);
} finally {
  built.cleanup();
}
c.finish();

async function mash(built) {
  const modules = await load_modules(opts.modules);
  const run = new NesRun(modules, built.rom);
  const g = new Game(run, built);
  const late = watch_late_vram_writes(run);
  const seed = Number(opts.seed ?? 12);
  run.run(60);
  // Uniform mashing alone keeps the hero near the start, so a second stream
  // of long RIGHT runs with random jumps carries him into holes, blobs and
  // the goal, and on through GAME OVER and the title.
  const holds = random_holds(seed, 61, FRAMES);
  const next = rng(seed + 1);
  for (let t = 61; t < 61 + FRAMES - 200; t += 100 + Math.floor(next() * 200)) {
    holds.push({ button: "RIGHT", from: t, to: t + 60 + Math.floor(next() * 120) });
    for (let j = 0; j < 3; j++) {
      const a = t + Math.floor(next() * 150);
      holds.push({ button: "A", from: a, to: a + Math.floor(next() * 30) });
    }
  }
  const states = new Set();
  const torn = [];
  let alive = { ok: true, reason: "" }, changed = 0;
  for (let done = 0; done < FRAMES && alive.ok; done += CHUNK) {
    const r = run_alive(run, CHUNK, done === 0 ? holds : [], { counter_address: g.addr("nmi_count") });
    changed += r.frames_changed ?? 0;
    // a chunk spent on an unchanging screen is judged over the whole run below
    if (!r.ok && r.reason !== "the picture never changed") alive = r;
    states.add(g.state);
    torn.push(...screen_mismatches(run, g).map((m) => `frame ${run.frame_no}: ${m}`));
  }
  c.check(alive.ok, `the CPU keeps running for ${FRAMES} frames (seed ${seed})${alive.reason ? ": " + alive.reason : ""}`);
  c.check(changed > FRAMES / 10, `the picture keeps changing (${changed} changes)`);
  c.check(states.size >= 3, `the game went through several states (${[...states].join(", ")})`);
  c.check(late.count === 0, `no PPUADDR/PPUDATA write while the PPU draws a visible line (${late.count}${late.first ? ", first at " + late.first : ""})`);
  c.check(torn.length === 0, `every checked screen matches what the game drew${torn.length ? ":\n  " + torn.slice(0, 8).join("\n  ") : ""}`);

  // The run ends in play, whatever state it stopped in, and the nametables
  // are checked once more where the camera is.
  for (let i = 0; i < 6 && g.state !== STATE.PLAY; i++) {
    run.run(80);
    g.press("START");
    run.run(20);
  }
  run.run(30);
  const final = screen_mismatches(run, g);
  c.check(g.state === STATE.PLAY && final.length === 0,
    `in play again, the nametables match the level where the camera is (cam_x ${g.cam_x})${final.length ? ": " + final.join("; ") : ""}`);

  // Nothing outside the reserved RAM was ever written: the zero page above
  // the last variable, page 3 above the last array, pages 4 to 7.
  const zp_end = g.addr("oam_at") + 1, ram_end = g.addr("ground_table") + 32;
  const stray = [];
  for (let a = zp_end; a < 0x100; a++) if (run.cpu_byte(a) !== 0) stray.push(a);
  for (let a = ram_end; a < 0x800; a++) if (run.cpu_byte(a) !== 0) stray.push(a);
  c.check(stray.length === 0, `no byte outside the reserved RAM was written${stray.length ? ": $" + stray.slice(0, 8).map((a) => a.toString(16)).join(", $") : ""}`);
}

// Counts writes to PPUADDR and PPUDATA made while rendering is on and the PPU
// is on a visible line or the pre-render line: such a write lands wherever
// the scroll happens to point.
function watch_late_vram_writes(run) {
  const ppu = run.nes.ppu, mmap = run.nes.mmap;
  const write = mmap.regWrite.bind(mmap);
  const late = { count: 0, first: null };
  mmap.regWrite = (address, value) => {
    if (address === 0x2006 || address === 0x2007) {
      ppu.catchUp();
      if (ppu._isRenderingLine()) {
        if (late.count++ === 0) late.first = `frame ${run.frame_no}, line ${ppu.line}, $${address.toString(16)}`;
      }
    }
    return write(address, value);
  };
  return late;
}

// What the screen should hold in the game's current state, compared with the
// PPU's nametables. Returns descriptions of the differences.
function screen_mismatches(run, g) {
  const out = [];
  if (g.byte("ppu_mask") === 0) return out;   // rendering off: a screen is being drawn
  const state = g.state;
  if (state === STATE.OVER) {
    if (run.nametable_text(11, 14, 5) !== "SCORE" || run.nametable_text(17, 14, 6) !== digits6(g.score))
      out.push(`GAME OVER screen: "${run.nametable_text(11, 14, 12)}" for score ${g.score}`);
    return out;
  }
  // the title writes its text over the sky of the first screen; the clear
  // message stands in the sky of the second
  const title_rows = new Set([7, 8, 13, 16, 18]);
  const skip = state === STATE.TITLE ? (col, row) => col < 32 && title_rows.has(row)
    : state === STATE.CLEAR ? (col, row) => col >= 42 && col < 54 && row === 9
    : () => false;
  const bad = g.visible_level_mismatches(skip);
  if (bad.length) out.push(`level cells differ from the drawing at ${bad.slice(0, 6).join(" ")} (cam_x ${g.cam_x})`);
  const digit_cells = new Set([8, 9, 10, 11, 12, 13, 22, 27]);   // score, stage, lives on row 1
  for (let col = 0; col < 32; col++)
    for (const row of [0, 1, 2, 3])
      if (!(row === 1 && digit_cells.has(col)) && run.ppu_byte(0x2000 + row * 32 + col) !== g.level_tile(col, row))
        out.push(`status bar cell ${col},${row}`);
  if (g.byte("status_dirty") === 0) {
    const s = g.status_text();
    const stage = String(Math.min(9, g.byte("game_stage")));
    if (s.score !== digits6(g.score) || s.stage !== stage || s.lives !== String(g.lives))
      out.push(`status bar shows ${s.score}/${s.stage}/${s.lives}, RAM ${digits6(g.score)}/${stage}/${g.lives}`);
  }
  return out;
}
