// Checks of the reversi_famicom template: a project made and built with the
// real program, its ROM run headless in jsnes with scripted input, the rules
// compared with the reference in reversi_rules.mjs.
//   node reversi_check.mjs --zavo BIN --modules DIR --part files|rules|play|cpu|alive
import path from "node:path";
import {
  parse_options, Checks, build_template, is_nrom_image, run_zavo, load_modules, NesRun,
  random_holds, run_alive, apu_writes_between,
} from "../game_support.mjs";
import {
  BLACK, WHITE, EMPTY, SQUARES, pos_of, empty_board, start_board, flips, legal_moves, apply, count,
  Game, same_map,
} from "./reversi_rules.mjs";

const opts = parse_options(process.argv, ["zavo", "modules", "part"],
  "node reversi_check.mjs --zavo BIN --modules DIR --part files|rules|play|cpu|alive");
const checks = new Checks(`reversi_famicom ${opts.part}`);
const check = checks.check.bind(checks);

const TEMPLATE_FILES = [
  "assets/bg/board.atr", "assets/bg/board.nam", "assets/bg/gameover.atr", "assets/bg/gameover.nam",
  "assets/bg/title.atr", "assets/bg/title.nam", "assets/chr/reversi.chr",
  "assets/mml/place_sfx.mml", "assets/mml/reversi_theme.mml", "main.asm", "zavo_project.toml",
];

const project = build_template(opts.zavo, "reversi_famicom");
check(project.new_result.status === 0, "new --template reversi_famicom succeeds");
check(project.build_result.status === 0, `build succeeds ${project.build_result.err.trim()}`);
if (!project.rom) { project.cleanup(); checks.finish(); }
const modules = await load_modules(opts.modules);
const K = (name) => project.syms.get(name);

// A fresh run at the board: title, START, until the player may move.
function start_game({ black_cpu = false, white_cpu = true } = {}) {
  const run = new NesRun(modules, project.rom);
  const g = new Game(run, project.syms);
  run.run(60);
  if (black_cpu) { g.press("RIGHT"); }
  if (!white_cpu) { g.press("DOWN"); g.press("RIGHT"); }
  g.press("START", 5);
  return g;
}

// Puts `board` with `side` to move into RAM and lets the game start the turn.
function inject(g, board, side) {
  g.set_board(board);
  g.set("side", side);
  g.set("phase", K("PHASE_TURN"));
  g.run.run(4);                                       // the turn starts, the NMI shows its message
}

const text_at = (run, col, row, n) => run.nametable_text(col, row, n);

const parts = {
  files() {
    check(is_nrom_image(project.rom), `the image is a 40,976-byte NROM ROM (${project.rom.length})`);
    const info = run_zavo(opts.zavo, ["template-info", "reversi_famicom"]);
    const listed = [...info.out.matchAll(/^ {4}- (.+)$/gm)].map((m) => m[1]);
    check(info.status === 0 && JSON.stringify(listed) === JSON.stringify(TEMPLATE_FILES),
      `template-info lists exactly the template's files (${listed.join(", ")})`);
    check(/description: .*リバーシ/.test(info.out), "template-info shows the description");
    const doctor = run_zavo(opts.zavo, ["doctor"]);
    check(doctor.status === 0 && /status {5}: OK/.test(doctor.out), "doctor passes");
    const examples = Number(/examples {3}: (\d+)/.exec(doctor.out)?.[1]);
    check(examples >= 2, `doctor counts the example sets (${examples})`);
    const list = run_zavo(opts.zavo, ["list", "examples"]);
    check(/^ {2}examples_v2_1_7$/m.test(list.out), "list examples shows examples_v2_1_7");
    const templates = run_zavo(opts.zavo, ["list", "templates"]);
    check(/^ {2}reversi_famicom -> build\/\{\{PROJECT_NAME\}\}\.nes$/m.test(templates.out),
      "list templates shows reversi_famicom with its output");
  },

  rules() {
    const g = start_game();
    const run = g.run;
    check(g.until(() => g.phase() === K("PHASE_HUMAN"), 60), "the game waits for the player's first move");
    check(JSON.stringify(g.board()) === JSON.stringify(start_board()), "the starting position: two discs of each colour crosswise");
    check(same_map(g.moves(), legal_moves(start_board(), BLACK)) && g.moves().size === 4,
      "black's four opening moves, one disc each");
    check(text_at(run, 25, 9, 2) === "02" && text_at(run, 25, 13, 2) === "02", "the panel counts 2 and 2");

    // Every direction: black at e5 closes white runs of 1..3 discs all round.
    const b = empty_board();
    const centre = pos_of(4, 4);
    const runs = { [-11]: 3, [-10]: 3, [-9]: 2, [-1]: 3, [1]: 2, [9]: 2, [10]: 2, [11]: 2 };
    for (const [d, n] of Object.entries(runs)) {
      let p = centre;
      for (let i = 0; i < n; i++) { p += Number(d); b[p] = WHITE; }
      b[p + Number(d)] = BLACK;
    }
    b[pos_of(7, 0)] = WHITE;                          // a lone disc that nothing closes
    inject(g, b, BLACK);
    const want = legal_moves(b, BLACK);
    check(same_map(g.moves(), want), `the move list of the eight-direction position (${g.moves().size} moves)`);
    check(g.moves().get(centre) === 19, `the centre move turns 19 discs (${g.moves().get(centre)})`);
    g.set("cur_row", 4); g.set("cur_col", 4); g.set("cur_pos", centre);
    g.press("A", 2);
    g.until(() => g.phase() !== K("PHASE_FLIP"), 120);
    g.run.run(3);
    const after = apply(b, centre, BLACK);
    check(JSON.stringify(g.board()) === JSON.stringify(after), "A turns every line in all eight directions");
    check(g.byte("count_black") === count(after, BLACK) && g.byte("count_white") === count(after, WHITE),
      `the counts follow (${g.byte("count_black")}/${g.byte("count_white")})`);
    check(text_at(run, 25, 9, 2) === String(count(after, BLACK)).padStart(2, "0"), "the panel shows black's count");
    check(g.byte("side") === WHITE, "then it is white's turn");

    // Random positions: the ROM's move list against the reference, both sides.
    let seed = 12345, agree = 0, total = 0;
    const next = () => ((seed = (seed * 1103515245 + 12345) >>> 0) >>> 16) / 65536;
    for (let i = 0; i < 24; i++) {
      const r = empty_board();
      for (const p of SQUARES) { const x = next(); r[p] = x < 0.35 ? EMPTY : x < 0.68 ? BLACK : WHITE; }
      const side = i % 2 ? WHITE : BLACK;
      g.set("cpu_black", 0); g.set("cpu_white", 0);
      inject(g, r, side);
      total++;
      if (same_map(g.moves(), legal_moves(r, side))) agree++;
    }
    check(agree === total, `move lists of ${total} random positions agree with the reference (${agree})`);

    // Pass: black has no move, white has; black passes by itself.
    const p = empty_board();
    p[pos_of(0, 0)] = WHITE; p[pos_of(0, 1)] = BLACK;  // white at c1 closes b1; black closes nothing
    check(legal_moves(p, BLACK).size === 0 && legal_moves(p, WHITE).size > 0, "(the pass position is what it should be)");
    inject(g, p, BLACK);
    check(g.phase() === K("PHASE_PASS") && run.text_visible(23, 16, "BLACK ") && run.text_visible(23, 17, "PASSES"),
      `black, with no legal move, passes with a message (${text_at(run, 23, 16, 8)}/${text_at(run, 23, 17, 8)})`);
    g.until(() => g.phase() !== K("PHASE_PASS"), 200);
    g.run.run(2);
    check(g.byte("side") === WHITE && same_map(g.moves(), legal_moves(p, WHITE)), "after the message it is white's turn");

    // End: neither side can move: the final board stays, then the result.
    const e = empty_board();
    for (const q of [11, 12, 13, 21, 22, 31, 33, 44, 45]) e[q] = BLACK;
    for (const q of [87, 88, 78]) e[q] = WHITE;
    check(legal_moves(e, BLACK).size === 0 && legal_moves(e, WHITE).size === 0, "(the end position has no moves)");
    g.set("cpu_white", 0);
    inject(g, e, WHITE);
    check(g.phase() === K("PHASE_END") && run.text_visible(23, 16, "GAME") && run.text_visible(23, 17, "OVER"), "neither side can move: GAME OVER");
    g.run.run(120);
    check(g.state() === K("STATE_PLAY"), "the final board stays for two seconds and more");
    check(g.until(() => g.state() === K("STATE_RESULT"), 120), "then the result screen comes");
    g.run.run(10);
    check(text_at(run, 19, 10, 2) === "09" && text_at(run, 19, 14, 2) === "03", `it counts 9 and 3 (${text_at(run, 19, 10, 2)}, ${text_at(run, 19, 14, 2)})`);
    check(text_at(run, 11, 19, 11) === "BLACK WINS!", "and names the winner");

    // The CPU (NORMAL) takes a corner when one is offered.
    const g2 = start_game();
    g2.until(() => g2.phase() === K("PHASE_HUMAN"), 60);
    const c = empty_board();
    c[pos_of(1, 1)] = BLACK; c[pos_of(2, 2)] = WHITE; c[pos_of(3, 3)] = BLACK;  // white: a1 or e5
    const wm = legal_moves(c, WHITE);
    check(wm.has(pos_of(0, 0)) && wm.size >= 2, `(white may take a1 among ${wm.size} moves)`);
    g2.set("cpu_white", 1);
    inject(g2, c, WHITE);
    g2.until(() => g2.phase() === K("PHASE_FLIP"), 120);
    check(g2.board()[pos_of(0, 0)] === WHITE, "the CPU takes the corner it is offered");
  },

  play() {
    const g = start_game();
    const run = g.run;
    const square_tiles = [4, 10, 19].every((c) => run.ppu_byte(0x2000 + 12 * 32 + c) >= 0x80 && run.ppu_byte(0x2000 + 12 * 32 + c) < 0x94 &&
                                                 run.bg_cell_match(c, 12) > 0.95);
    check(square_tiles && run.text_visible(25, 8, "BLACK") && run.text_visible(25, 12, "WHITE"),
      "START leads from the title to the board");
    g.until(() => g.phase() === K("PHASE_HUMAN"), 60);
    run.run(8);
    const square_tile = (p) => run.ppu_byte(0x2000 + (8 + 2 * (Math.floor(p / 10) - 1)) * 32 + 4 + 2 * ((p % 10) - 1));
    const opening = legal_moves(start_board(), BLACK);
    check(SQUARES.every((p) => square_tile(p) === (opening.has(p) ? 0x90 : [0x80, 0x84, 0x88][start_board()[p]])),
      "the board shows the discs and marks the player's legal moves");
    const x0 = run.oam(0).x;
    g.press("RIGHT");
    check(run.oam(0).x === x0 + 16, `RIGHT moves the cursor one square (${x0} -> ${run.oam(0).x})`);
    g.press("DOWN");
    check(g.byte("cur_row") === 4 && run.oam(0).y === 64 + 4 * 16 - 1, "DOWN moves it down");
    for (let i = 0; i < 4; i++) g.press("RIGHT");
    check(g.byte("cur_col") === 0 && run.oam(0).x === 32, "past the right edge it wraps round to the left");
    check([0, 1, 2, 3].every((i) => run.sprite_drawn(i) >= 0.9), "the cursor's four corners are drawn");
    // START pauses: the cursor stays, the panel says so; START again goes on.
    g.press("START");
    const paused_at = run.oam(0).x;
    g.press("RIGHT");
    check(g.byte("paused") === 1 && run.oam(0).x === paused_at && run.text_visible(23, 16, "PAUSE"),
      "START pauses: the D-pad does nothing and PAUSE is shown");
    g.press("START");
    check(g.byte("paused") === 0 && run.text_visible(23, 16, "YOUR") && run.text_visible(23, 17, "MOVE"),
      "START again resumes with the message of the turn");
    // A where it is not legal: a buzz, nothing placed
    const before = run.apu_writes.length;
    g.press("A");
    check(run.apu_writes.slice(before).some((w) => w.address >= 0x400c && w.address <= 0x400f),
      "A on an illegal square buzzes (noise channel)");
    check(JSON.stringify(g.board()) === JSON.stringify(start_board()), "and places nothing");

    // The scripted game: the player takes its first legal move every turn; every
    // CPU move is checked against the reference.
    let board = start_board(), human_moves = 0, cpu_moves = 0, cpu_bad = 0, human_bad = 0, list_bad = 0;
    let slowest = 0, sfx_ok = 0, passes = 0;
    for (let guard = 0; guard < 200 && g.state() === K("STATE_PLAY"); guard++) {
      const ph = g.phase();
      if (ph === K("PHASE_HUMAN")) {
        board = g.board();
        const legal = legal_moves(board, BLACK);
        if (!same_map(g.moves(), legal)) list_bad++;
        const target = [...legal.keys()][0];
        const tr = Math.floor(target / 10) - 1, tc = (target % 10) - 1;
        while (g.byte("cur_row") !== tr) g.press("DOWN");
        while (g.byte("cur_col") !== tc) g.press("RIGHT");
        const f = run.frame_no;
        g.press("A", 1);
        if (apu_writes_between(run, f, run.frame_no + 3, 0x4004, 0x4007).length > 0) sfx_ok++;
        if (human_moves === 0) {
          let edge_on = false;
          for (let i = 0; i < 12 && !edge_on; i++, run.run(1))
            edge_on = flips(board, target, BLACK).every((p) => square_tile(p) === 0x8c);
          check(edge_on, "turned discs show edge-on for a moment");
        }
        g.until(() => g.phase() !== K("PHASE_FLIP"), 120);
        const want = apply(board, target, BLACK);
        if (JSON.stringify(g.board()) !== JSON.stringify(want)) human_bad++;
        human_moves++;
        board = want;
      } else if (ph === K("PHASE_THINK")) {
        board = g.board();
        const f = run.frame_no;
        g.until(() => g.phase() === K("PHASE_FLIP"), 200);
        slowest = Math.max(slowest, run.frame_no - f);
        const now = g.board();
        const placed = SQUARES.filter((p) => board[p] === EMPTY && now[p] !== EMPTY);
        if (placed.length !== 1 || !flips(board, placed[0], WHITE).length ||
            JSON.stringify(now) !== JSON.stringify(apply(board, placed[0], WHITE))) cpu_bad++;
        cpu_moves++;
        g.until(() => g.phase() !== K("PHASE_FLIP"), 120);
      } else if (ph === K("PHASE_PASS")) {
        passes++;
        g.until(() => g.phase() !== K("PHASE_PASS"), 200);
      } else {
        run.run(1);
      }
      if (ph === K("PHASE_END")) { g.until(() => g.state() !== K("STATE_PLAY"), 400); }
    }
    check(human_moves > 5 && list_bad === 0, `the player's move lists agree with the reference (${human_moves} moves)`);
    check(human_bad === 0, "every player move sets its disc and turns what the rules turn");
    check(sfx_ok === human_moves, `each placement plays the effect on pulse 2 (${sfx_ok}/${human_moves})`);
    check(cpu_moves > 5 && cpu_bad === 0, `every CPU answer is a legal move, played right (${cpu_moves} moves, ${cpu_bad} wrong)`);
    check(slowest <= 60, `the CPU answers within a second (slowest: ${slowest} frames)`);
    check(g.state() === K("STATE_RESULT"), `the game reaches the result screen (${passes} passes on the way)`);
    const result_from = run.frame_no;
    run.run(10);
    const final = g.board();
    const nb = Number(text_at(run, 19, 10, 2)), nw = Number(text_at(run, 19, 14, 2));
    check(nb === count(final, BLACK) && nw === count(final, WHITE) && nb + nw === SQUARES.filter((p) => final[p] !== EMPTY).length,
      `the result counts (${nb} + ${nw}) add up to the discs on the board`);
    const winner = nb > nw ? "BLACK WINS!" : nw > nb ? "WHITE WINS!" : " DRAW GAME ";
    check(text_at(run, 11, 19, 11) === winner, `the winner is named (${text_at(run, 11, 19, 11)})`);
    check(nw > nb, `the CPU (NORMAL) beats a player who always takes the first legal move (${nw} to ${nb})`);
    check(run.colours() >= 6, `the result screen is colourful (${run.colours()} colours)`);
    run.run(60);
    const fanfare = apu_writes_between(run, result_from, run.frame_no, 0x4002, 0x4002).map((w) => w.value);
    check(fanfare.includes(0xd5) && new Set(fanfare).size >= 3, "the result screen plays its fanfare on pulse 1");
    g.press("START", 10);
    check(g.state() === K("STATE_TITLE"), "START returns to the title");
    check(run.nametable_text(7, 14, 5) === "BLACK", "the title's menu is back");
  },

  cpu() {
    const run = new NesRun(modules, project.rom);
    const g = new Game(run, project.syms);
    run.run(120);
    const title_pulse1 = apu_writes_between(run, 1, 120, 0x4002, 0x4002).map((w) => w.value);
    check(new Set(title_pulse1).size >= 4, `the title theme plays notes on pulse 1 (${new Set(title_pulse1).size} pitches)`);
    check(run.colours() >= 8, `the title is colourful (${run.colours()} colours)`);
    g.press("RIGHT");                                   // black: CPU (white is CPU already)
    check(run.nametable_text(17, 14, 3) === "CPU", "the menu makes black a CPU player");
    // Two runs with the same input give the same game.
    const finals = [];
    for (const r of [run, null]) {
      const rr = r || new NesRun(modules, project.rom);
      const gg = r ? g : new Game(rr, project.syms);
      if (!r) { rr.run(120); gg.press("RIGHT"); }
      gg.press("START", 5);
      let bad = 0, moves = 0, prev = -1, before = null, side = 0, think_from = 0, slowest = 0;
      const limit = rr.frame_no + 9000;
      while (gg.state() === K("STATE_PLAY") && rr.frame_no < limit) {
        const ph = gg.phase();
        if (ph === K("PHASE_THINK") && prev !== ph) { before = gg.board(); side = gg.byte("side"); think_from = rr.frame_no; }
        if (ph === K("PHASE_FLIP") && prev !== ph && before) {
          slowest = Math.max(slowest, rr.frame_no - think_from);
          const now = gg.board();
          const placed = SQUARES.filter((p) => before[p] === EMPTY && now[p] !== EMPTY);
          if (placed.length !== 1 || JSON.stringify(now) !== JSON.stringify(apply(before, placed[0], side)) ||
              !flips(before, placed[0], side).length) bad++;
          moves++;
        }
        prev = ph;
        rr.run(1);
      }
      check(gg.state() === K("STATE_RESULT"), `CPU against CPU finishes a game by itself (${moves} moves)`);
      check(bad === 0, "every move of both CPUs is legal and turns what the rules turn");
      check(slowest <= 60, `each CPU move comes within a second (slowest: ${slowest} frames)`);
      finals.push(JSON.stringify(gg.board()));
    }
    check(finals[0] === finals[1], "the same seed and input give the same game");
    // EASY: both CPUs again, from a menu with the level changed.
    const easy = new Game(new NesRun(modules, project.rom), project.syms);
    easy.run.run(120);
    easy.press("RIGHT"); easy.press("DOWN"); easy.press("DOWN"); easy.press("RIGHT");
    check(easy.byte("level") === 0 && easy.run.nametable_text(17, 18, 4) === "EASY", "the menu sets the CPU to EASY");
    easy.press("START", 5);
    let easy_bad = 0, easy_moves = 0, prev = -1, before = null, side = 0;
    while (easy.state() === K("STATE_PLAY") && easy.run.frame_no < 12000) {
      const ph = easy.phase();
      if (ph === K("PHASE_THINK") && prev !== ph) { before = easy.board(); side = easy.byte("side"); }
      if (ph === K("PHASE_FLIP") && prev !== ph && before) {
        const now = easy.board();
        const placed = SQUARES.filter((p) => before[p] === EMPTY && now[p] !== EMPTY);
        if (placed.length !== 1 || JSON.stringify(now) !== JSON.stringify(apply(before, placed[0], side))) easy_bad++;
        easy_moves++;
      }
      prev = ph;
      easy.run.run(1);
    }
    check(easy.state() === K("STATE_RESULT") && easy_bad === 0, `EASY CPUs finish a game with legal moves only (${easy_moves} moves)`);
  },

  alive() {
    const run = new NesRun(modules, project.rom);
    const g = new Game(run, project.syms);
    run.run(60);
    const holds = random_holds(20261215, 61, 20000);
    const r = run_alive(run, 20000, holds, { counter_address: K("nmi_count"), step: 50 });
    check(r.ok, `20,000 frames of random input keep the game running ${r.reason}`);
    check(g.byte("board") === 3 && g.byte("board", 99) === 3, "the board's wall ring is intact");
    // RAM the program does not reserve (after the last zero-page variable, tmp,
    // and after the last RAM buffer, vbuf) was cleared at reset and stays clear.
    const stray = [];
    for (let a = K("tmp") + 1; a < 0x100; a++) if (run.cpu_byte(a)) stray.push(a);
    for (let a = K("vbuf") + 128; a < 0x800; a++) if (run.cpu_byte(a)) stray.push(a);
    check(stray.length === 0, `nothing is written outside the reserved RAM (${stray.slice(0, 4).map((a) => a.toString(16))})`);
  },
};

try {
  if (!parts[opts.part]) throw new Error(`unknown part ${opts.part}`);
  parts[opts.part]();
} catch (e) {
  check(false, `the checks ran through (${e.stack})`);
}
project.cleanup();
checks.finish();
