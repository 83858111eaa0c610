// A small reference of the reversi rules on the game's own board layout
// (10 x 10 bytes, squares at positions 11..88 inside a ring of walls), and
// helpers that read and drive the game through its RAM.
export const EMPTY = 0, BLACK = 1, WHITE = 2, WALL = 3;
export const DIRECTIONS = [-11, -10, -9, -1, 1, 9, 10, 11];

export const pos_of = (row, col) => 11 + row * 10 + col;
export const is_square = (pos) => pos >= 11 && pos <= 88 && pos % 10 >= 1 && pos % 10 <= 8;
export const SQUARES = Array.from({ length: 100 }, (_, p) => p).filter(is_square);

export function empty_board() {
  const b = new Array(100).fill(WALL);
  for (const p of SQUARES) b[p] = EMPTY;
  return b;
}

export function start_board() {
  const b = empty_board();
  b[44] = b[55] = WHITE;
  b[45] = b[54] = BLACK;
  return b;
}

// Positions the move at `pos` turns over for `side` (empty: not legal).
export function flips(board, pos, side) {
  if (board[pos] !== EMPTY) return [];
  const other = 3 - side, out = [];
  for (const d of DIRECTIONS) {
    const run = [];
    let p = pos + d;
    while (board[p] === other) { run.push(p); p += d; }
    if (board[p] === side) out.push(...run);
  }
  return out;
}

// Map position → number of discs turned, legal moves only.
export function legal_moves(board, side) {
  const m = new Map();
  for (const p of SQUARES) {
    const n = flips(board, p, side).length;
    if (n > 0) m.set(p, n);
  }
  return m;
}

export function apply(board, pos, side) {
  const b = board.slice();
  for (const p of flips(board, pos, side)) b[p] = side;
  b[pos] = side;
  return b;
}

export const count = (board, side) => board.filter((v) => v === side).length;

// Access to the running game through the symbol file's addresses.
export class Game {
  constructor(run, syms) {
    this.run = run;
    this.syms = syms;
    for (const name of ["board", "moves", "side", "phase", "game_state", "cur_row", "cur_col", "cur_pos",
                        "count_black", "count_white", "move_count", "nmi_count", "cpu_black", "cpu_white",
                        "level", "paused", "rng"])
      if (!syms.has(name)) throw new Error(`symbol ${name} missing`);
  }
  addr(name) { return this.syms.get(name); }
  byte(name, offset = 0) { return this.run.cpu_byte(this.addr(name) + offset); }
  set(name, value, offset = 0) { this.run.nes.cpu.mem[(this.addr(name) + offset) & 0x7ff] = value & 0xff; }
  board() { return Array.from({ length: 100 }, (_, i) => this.byte("board", i)); }
  set_board(b) { b.forEach((v, i) => this.set("board", v, i)); }
  moves() {
    const m = new Map();
    for (const p of SQUARES) { const n = this.byte("moves", p); if (n) m.set(p, n); }
    return m;
  }
  state() { return this.byte("game_state"); }
  phase() { return this.byte("phase"); }
  konst(name) { return this.syms.get(name); }

  // One press of a button: held two frames, then released for `after` frames.
  press(button, after = 3) {
    const f = this.run.frame_no + 1;
    this.run.run(2 + after, [{ button, from: f, to: f + 1 }]);
  }
  // Runs frame by frame until pred() holds; false when `limit` frames pass.
  until(pred, limit) {
    for (let i = 0; i < limit; i++) {
      if (pred()) return true;
      this.run.run(1);
    }
    return pred();
  }
}

export const same_map = (a, b) =>
  a.size === b.size && [...a].every(([k, v]) => b.get(k) === v);
