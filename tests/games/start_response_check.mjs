// Every game answers START on its title at once: the template is made and
// built with the real program and run twice in jsnes, once with START pressed
// on the title and once without. The two pictures must part within 10 frames
// of the press (a start tune may play, but never over an unchanged screen),
// and play must begin within 5 s.
//   node start_response_check.mjs --zavo BIN --modules DIR --template T
import { Checks, GAME_STATE, NesRun, build_template, load_modules, parse_options } from "./game_support.mjs";

const opts = parse_options(process.argv, ["zavo", "modules", "template"],
  "node start_response_check.mjs --zavo BIN --modules DIR --template T");
const checks = new Checks(`${opts.template} (START)`);
const check = checks.check.bind(checks);

const TITLE = 0;
const RESPONSE_LIMIT = 10;   // frames from the press to a changed picture
const PLAY_LIMIT = 300;      // 5 s
// More than a line of text: a blinking PUSH START alone (10 tiles, at most
// 640 pixels) is too little to tell a player that START was taken.
const MIN_PIXELS = 1024;
// START goes down on two frames of the title, so that a blinking PUSH START
// is caught once shown and once hidden.
const PRESS_FRAMES = [90, 107];

const game = GAME_STATE[opts.template];
if (!game) {
  console.error(`unknown game template: ${opts.template}`);
  process.exit(2);
}
const built = build_template(opts.zavo, opts.template);
check(built.rom !== null, `the template builds ${built.build_result.err.trim()}`);
if (!built.rom) { built.cleanup(); checks.finish(); }
const modules = await load_modules(opts.modules);
const state_address = built.syms.get(game.symbol);
check(state_address !== undefined, `the symbol file names ${game.symbol}`);
if (state_address === undefined) { built.cleanup(); checks.finish(); }

const differing_pixels = (a, b) => {
  let n = 0;
  for (let i = 0; i < a.frame_buffer.length; i++) if (a.frame_buffer[i] !== b.frame_buffer[i]) n++;
  return n;
};

for (const press of PRESS_FRAMES) {
  const idle = new NesRun(modules, built.rom);
  const pressed = new NesRun(modules, built.rom);
  idle.run(press - 1);
  pressed.run(press - 1);
  check(pressed.cpu_byte(state_address) === TITLE, `frame ${press}: the title is up`);
  check(differing_pixels(idle, pressed) === 0, `frame ${press}: two runs without input show the same picture`);

  // The press: START held three frames, as a finger does.
  pressed.holds.push({ button: "START", from: press, to: press + 2 });
  // `at`: the frame last run, counted from the press (0 = the press frame).
  let response = -1, pixels = 0, at = -1;
  while (at < RESPONSE_LIMIT && response < 0) {
    idle.run(1);
    pressed.run(1);
    at++;
    pixels = differing_pixels(idle, pressed);
    if (pixels >= MIN_PIXELS) response = at;
  }
  check(response >= 0,
    `START at frame ${press}: the picture answers within ${RESPONSE_LIMIT} frames ` +
    `(${response < 0 ? "it did not" : `after ${response} frame(s), ${pixels} pixels`})`);

  let play = -1;
  for (; at <= PLAY_LIMIT; at++) {
    if (pressed.cpu_byte(state_address) === game.play) { play = at; break; }
    pressed.run(1);
  }
  check(play >= 0,
    `START at frame ${press}: play begins within ${PLAY_LIMIT} frames ` +
    `(${play < 0 ? "it did not" : `after ${play}`})`);
}
built.cleanup();
checks.finish();
