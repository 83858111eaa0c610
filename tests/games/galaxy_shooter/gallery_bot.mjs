// Finds the button presses for the README gallery's "congrats" shot: a small
// autopilot plays galaxy_shooter's first stage (aims under the lowest enemy,
// fires, steps away from bullets) and prints the presses it made as
// BUTTON@FROM-TO holds, with the frame at which the clear screen shows. The
// game is deterministic, so replaying the holds gives the same run
// (shooter_gallery_check.mjs replays gallery.json and checks every shot).
//   node gallery_bot.mjs --zavo BIN --modules DIR
import { parse_options } from "../game_support.mjs";
import { Game, load_modules, build_template, ST, EN, ENEMIES, BULLETS, OFF } from "./shooter_support.mjs";

const opts = parse_options(process.argv, ["zavo", "modules"], "node gallery_bot.mjs --zavo BIN --modules DIR");
const modules = await load_modules(opts.modules);
const built = build_template(opts.zavo, "galaxy_shooter");
const g = new Game(modules, built);
const presses = [];   // { button, frame }
const step = (buttons) => {
  const f = g.run.frame_no + 1;
  for (const b of buttons) { presses.push({ button: b, frame: f }); g.run.holds.push({ button: b, from: f, to: f }); }
  g.run.run(1);
};
for (let f = 0; f < 129; f++) step([]);
for (let f = 0; f < 3; f++) step(["START"]);
let cleared = -1;
for (let f = 0; f < 12000 && cleared < 0; f++) {
  const state = g.state;
  if (state === ST.CLEAR) { cleared = g.run.frame_no; break; }
  if (state === ST.OVER) break;
  if (state !== ST.PLAY) { step([]); continue; }
  const ship = g.byte("ship_x");
  const states = g.bytes("en_state", ENEMIES), xs = g.bytes("en_x", ENEMIES), ys = g.bytes("en_y", ENEMIES);
  // the lowest enemy still standing or diving above the fighter
  let target = -1;
  for (let i = 0; i < ENEMIES; i++)
    if ((states[i] === EN.FORM || states[i] === EN.DIVE) && ys[i] < 170 &&
        (target < 0 || ys[i] > ys[target] || (ys[i] === ys[target] && Math.abs(xs[i] - ship) < Math.abs(xs[target] - ship))))
      target = i;
  const buttons = [];
  const want = target >= 0 ? xs[target] - 4 : ship;
  // look ahead: the bullets and divers as they move now; a move is safe when
  // none of them meets the fighter within 24 frames
  const bx = g.bytes("bul_x", BULLETS), by = g.bytes("bul_y", BULLETS), bdx = g.bytes("bul_dx", BULLETS);
  const vx = g.bytes("en_vx", ENEMIES), vy = g.bytes("en_vy", ENEMIES);
  const speed = [2, 2, 3, 3, 3, 4, 4, 4][g.byte("level")];
  const signed = (v) => (v > 127 ? v - 256 : v);
  const danger = (dir) => {
    let worst = 0;
    for (let t = 1; t <= 24; t++) {
      const sx = Math.min(232, Math.max(8, ship + dir * 2 * t));
      for (let k = 0; k < BULLETS; k++) {
        if (by[k] === OFF) continue;
        const x = bx[k] + signed(bdx[k]) * t / 2, y = by[k] + speed * t;
        if (y < 232 && x + 2 - sx > -6 && x + 2 - sx < 19 && y - 191 > -8 && y - 191 < 22) worst += 30 - t;
      }
      for (let i = 0; i < ENEMIES; i++) {
        if (states[i] !== EN.DIVE) continue;
        const x = xs[i] + signed(vx[i]) * t / 16, y = ys[i] + signed(vy[i]) * t / 16;
        if (x + 5 - sx > -8 && x + 5 - sx < 25 && y - 187 > -8 && y - 187 < 27) worst += 30 - t;
      }
    }
    return worst;
  };
  const options = [-1, 0, 1].map((dir) => ({ dir, risk: danger(dir), gap: Math.abs(want - (ship + dir * 2)) }));
  options.sort((p, q) => p.risk - q.risk || p.gap - q.gap);
  const dir = options[0].dir;
  if (dir < 0) buttons.push("LEFT");
  else if (dir > 0) buttons.push("RIGHT");
  if (target >= 0 && Math.abs(xs[target] - 4 - ship) < 5 && g.run.frame_no % 2 === 0) buttons.push("A");
  step(buttons);
}
// merge per-frame presses into ranges
const holds = [];
const by_button = {};
for (const p of presses) (by_button[p.button] ??= []).push(p.frame);
for (const [button, frames] of Object.entries(by_button)) {
  let from = frames[0], to = frames[0];
  for (const f of frames.slice(1)) {
    if (f === to + 1) to = f;
    else { holds.push({ button, from, to }); from = to = f; }
  }
  holds.push({ button, from, to });
}
holds.sort((a, b) => a.from - b.from);
console.log(JSON.stringify({ cleared_at: cleared, lives: g.byte("game_lives"), score: g.score(),
  holds: holds.map((h) => `${h.button}@${h.from}-${h.to}`) }));
built.cleanup();
