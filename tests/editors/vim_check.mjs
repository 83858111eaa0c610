// The Vim files under contrib/vim, run in a headless vim: filetype detection
// by zavo_project.toml, the filetype plugin (comment string, :compiler), and
// the syntax group under known positions (synIDattr), for a table of lines
// and for every name of the assembler's tables.
//   node vim_check.mjs --contrib DIR --root REPO
// Exits 77 (skipped) where vim is not installed or has no +eval/+syntax.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { spawnSync } from "node:child_process";
import { asmNames } from "./asm_names.mjs";

const opts = {};
for (let i = 2; i < process.argv.length; i += 2) opts[process.argv[i].replace(/^--/, "")] = process.argv[i + 1];
if (!opts.contrib || !opts.root) {
  console.error("usage: node vim_check.mjs --contrib DIR --root REPO");
  process.exit(2);
}
const v = spawnSync("vim", ["--version"], { encoding: "utf8" });
if (v.status !== 0) {
  console.log("SKIPPED: vim is not installed");
  process.exit(77);
}
if (!/\+eval\b/.test(v.stdout) || !/\+syntax\b/.test(v.stdout)) {
  console.log("SKIPPED: this vim has no +eval or no +syntax");
  process.exit(77);
}
const vimDir = path.resolve(opts.contrib, "vim");
const failures = [];
function check(ok, what) {
  if (!ok) console.log(`FAIL ${what}`);
  if (!ok) failures.push(what);
}

// Each row: line, text to look at ("text#n" for its n-th occurrence), and the
// syntax group every character of it must have ("" for none).
const CASES = [
  ["start:  LDA #$FF", "start", "zavo6502Label"],
  ["start:  LDA #$FF", "LDA", "zavo6502Mnemonic"],
  ["start:  LDA #$FF", "#", "zavo6502Immediate"],
  ["start:  LDA #$FF", "$FF", "zavo6502Number"],
  ["a: b: NOP", "b", "zavo6502Label"],
  ["a: b: NOP", "NOP", "zavo6502Mnemonic"],
  [".loop:  DEX", ".loop", "zavo6502LocalLabel"],
  ["  .top : BNE .top", ".top#2", "zavo6502LocalRef"],
  ["    MOV16 dst, src", "MOV16", "zavo6502Pseudo"],
  ["    clear $0200, 16", "clear", "zavo6502Pseudo"],
  ["    PUSH X", "X", "zavo6502Register"],
  ["    .segment \"PRG\", origin=$8000", ".segment", "zavo6502Directive"],
  ["    .segment \"PRG\", origin=$8000", "\"PRG\"", "zavo6502String"],
  ["    .segment \"PRG\", origin=$8000", "origin", "zavo6502Option"],
  ["    byte 1, 2", "byte", "zavo6502Directive"],
  ["    .include \"nes/nes.inc\"", ".include", "zavo6502Include"],
  ["MACRO WAIT_LOOP count, step", "MACRO", "zavo6502Macro"],
  ["MACRO WAIT_LOOP count, step", "WAIT_LOOP", "zavo6502MacroName"],
  ["MACRO WAIT_LOOP count, step", "step", "zavo6502MacroParam"],
  [".endmacro", ".endmacro", "zavo6502Macro"],
  ["    LDA #\\1", "\\1", "zavo6502MacroParam"],
  ["main:   WAIT_LOOP 10", "WAIT_LOOP", "zavo6502MacroCall"],
  ["    IF DEBUG", "IF", "zavo6502Conditional"],
  ["    ENDIF", "ENDIF", "zavo6502Conditional"],
  ["DEFINE PPUCTRL $2000", "DEFINE", "zavo6502Define"],
  ["DEFINE PPUCTRL $2000", "PPUCTRL", "zavo6502Constant"],
  ["AREA = W * H", "AREA", "zavo6502Constant"],
  ["AREA = W * H", "*", "zavo6502Operator"],
  ["SPEED EQU 3", "SPEED", "zavo6502Constant"],
  ["SPEED EQU 3", "EQU", "zavo6502Define"],
  ["X = $FF + 0FFh + 0xFF + %1010 + 0b1010 + 0o17 + 255", "0FFh", "zavo6502Number"],
  ["X = $FF + 0FFh + 0xFF + %1010 + 0b1010 + 0o17 + 255", "0xFF", "zavo6502Number"],
  ["X = $FF + 0FFh + 0xFF + %1010 + 0b1010 + 0o17 + 255", "%1010", "zavo6502Number"],
  ["X = $FF + 0FFh + 0xFF + %1010 + 0b1010 + 0o17 + 255", "0b1010", "zavo6502Number"],
  ["X = $FF + 0FFh + 0xFF + %1010 + 0b1010 + 0o17 + 255", "0o17", "zavo6502Number"],
  ["X = $FF + 0FFh + 0xFF + %1010 + 0b1010 + 0o17 + 255", "255", "zavo6502Number"],
  ["Y = a % 10 and fetch_ptr", "%", "zavo6502Operator"],
  ["Y = a % 10 and fetch_ptr", "and", "zavo6502Operator"],
  ["Y = a % 10 and fetch_ptr", "fetch_ptr", "zavo6502Identifier"],
  ["    LDA #<table", "<", "zavo6502ByteSel"],
  ["    .byte <table, >table", ">", "zavo6502ByteSel"],
  ["    .assert * < $C100, \"too long\"", "*", "zavo6502PC"],
  ["    .assert * < $C100, \"too long\"", "<", "zavo6502Operator"],
  ["    BPL *-3", "*", "zavo6502PC"],
  ["    ASL A", "A#2", "zavo6502Register"],
  ["    LDA a", "a", "zavo6502Identifier"],
  ["JUMP = * - heights", "*", "zavo6502PC"],
  ["DEFINE LO <addr", "<", "zavo6502ByteSel"],
  ["    LDA (ptr),Y", "Y", "zavo6502Register"],
  ["    LDA table,X", "X", "zavo6502Register"],
  ["    LDA #'A'", "'A'", "zavo6502Char"],
  ["    CMP #';' ; semicolon", "; semicolon", "zavo6502Comment"],
  ["    .ascii \"HI\\n\"", "HI", "zavo6502String"],
  ["    .ascii \"HI\\n\"", "\\n", "zavo6502Escape"],
  ["    .byte \"say \\\";\\\"\" ; c", ";#1", "zavo6502String"],
  ["; x", "; x", "zavo6502Comment"],
  ["; LDA #1", "LDA", "zavo6502Comment"],
  ["    NOP ; then LDA", "LDA", "zavo6502Comment"],
  ["    .byte \"LDA STA\", 'JMP'", "LDA", "zavo6502String"],
  ["    .byte \"LDA STA\", 'JMP'", "JMP", "zavo6502String"],
  ["    LDA CHAR_A", "CHAR_A", "zavo6502Identifier"],
  ["    .bytes 1", ".bytes", "zavo6502BadDirective"],
];
const { mnemonics, directives, pseudos, problems } = asmNames(path.resolve(opts.root));
for (const p of problems) check(false, p);
const groupOf = { include: "zavo6502Include", if: "zavo6502Conditional", else: "zavo6502Conditional",
                  endif: "zavo6502Conditional", macro: "zavo6502Macro", endm: "zavo6502Macro",
                  endmacro: "zavo6502Macro" };
for (const m of mnemonics) for (const w of [m, m.toLowerCase()]) CASES.push([`    ${w} 1`, w, "zavo6502Mnemonic"]);
for (const p of pseudos) for (const w of [p, p.toLowerCase()]) CASES.push([`    ${w} 1`, w, "zavo6502Pseudo"]);
for (const d of directives)
  for (const w of [d, `.${d}`, d.toUpperCase()]) {
    // MACRO with a name starts a definition; ENDM ends one on a line of its own.
    const line = d === "macro" ? `${w} NAME` : ["endm", "endmacro"].includes(d) ? w : `    ${w} 1`;
    CASES.push([line, w, groupOf[d] ?? (d === "define" ? "zavo6502Define" : "zavo6502Directive")]);
  }
CASES.push(["    NES_INIT", "NES_INIT", "zavo6502MacroCall"]);

// The buffer holds the lines of the table; the script reports the group of
// every character asked for.
const work = fs.realpathSync(fs.mkdtempSync(path.join(os.tmpdir(), "zavo-vim-")));
fs.mkdirSync(path.join(work, "game/src"), { recursive: true });
fs.writeFileSync(path.join(work, "game/zavo_project.toml"), "[build]\nsource = \"src/main.asm\"\n");
const asm = path.join(work, "game/src/main.asm");
fs.writeFileSync(asm, CASES.map((c) => c[0]).join("\n") + "\n");
fs.writeFileSync(path.join(work, "loose.asm"), "    LDA #1\n");
const asks = [];
CASES.forEach(([line, what], i) => {
  const [text, nth] = what.split(/#(?=\d+$)/);
  let at = -1;
  for (let k = 0; k < Number(nth ?? 1); k++) at = line.indexOf(text, at + 1);
  if (at < 0) { check(false, `"${text}" is in "${line}"`); return; }
  for (let c = at; c < at + text.length; c++) asks.push(`${i + 1} ${c + 1}`);
});
fs.writeFileSync(path.join(work, "asks.txt"), asks.join("\n") + "\n");
const out = path.join(work, "out.txt");
const script = path.join(work, "check.vim");
fs.writeFileSync(script, `
set nocompatible
let &runtimepath = ${JSON.stringify(vimDir)} . ',' . &runtimepath
filetype plugin on
syntax on
let s:out = []
execute 'edit ' . fnameescape(${JSON.stringify(path.join(work, "loose.asm"))})
call add(s:out, 'loose ' . &filetype)
execute 'edit ' . fnameescape(${JSON.stringify(asm)})
call add(s:out, 'filetype ' . &filetype)
call add(s:out, 'commentstring ' . &l:commentstring)
call add(s:out, 'compiler ' . get(b:, 'current_compiler', ''))
call add(s:out, 'makeprg ' . &l:makeprg)
for s:ask in readfile(${JSON.stringify(path.join(work, "asks.txt"))})
  let [s:l, s:c] = split(s:ask)
  call add(s:out, s:ask . ' ' . synIDattr(synID(str2nr(s:l), str2nr(s:c), 1), 'name'))
endfor
let g:zavo6502_all_asm = 1
execute 'edit ' . fnameescape(${JSON.stringify(path.join(work, "loose.asm"))})
call add(s:out, 'loose-all ' . &filetype)
call writefile(s:out, ${JSON.stringify(out)})
qall!
`);
const r = spawnSync("vim", ["-N", "-u", "NONE", "-i", "NONE", "-n", "-es", "-S", script], {
  encoding: "utf8", timeout: 60000, env: { ...process.env, HOME: work },
});
if (!fs.existsSync(out)) {
  console.log(`FAIL vim wrote no results (status ${r.status}): ${r.stdout}${r.stderr}`);
  process.exit(1);
}
const got = fs.readFileSync(out, "utf8").split("\n");
const value = (key) => (got.find((l) => l.startsWith(key + " ")) ?? "").slice(key.length + 1);
check(value("filetype") === "zavo6502", `a .asm file in a project is zavo6502 (got ${value("filetype")})`);
check(value("loose") !== "zavo6502", `a .asm file outside a project is not (got ${value("loose")})`);
check(value("loose-all") === "zavo6502", `with g:zavo6502_all_asm it is (got ${value("loose-all")})`);
check(value("commentstring") === "; %s", `commentstring "; %s" (got "${value("commentstring")}")`);
check(value("compiler") === "zavo6502", `compiler zavo6502 (got "${value("compiler")}")`);
check(value("makeprg") === "zavo6502 build", `makeprg "zavo6502 build" (got "${value("makeprg")}")`);
const groups = new Map(got.filter((l) => /^\d+ \d+ /.test(l)).map((l) => {
  const [a, b, g] = l.split(" ");
  return [`${a} ${b}`, g ?? ""];
}));
let rows = 0;
CASES.forEach(([line, what, group], i) => {
  const [text, nth] = what.split(/#(?=\d+$)/);
  let at = -1;
  for (let k = 0; k < Number(nth ?? 1); k++) at = line.indexOf(text, at + 1);
  if (at < 0) return;
  rows++;
  const seen = [];
  for (let c = at; c < at + text.length; c++) seen.push(groups.get(`${i + 1} ${c + 1}`));
  check(seen.every((g) => g === group), `${JSON.stringify(line)}: ${JSON.stringify(text)} is ${group} (got ${[...new Set(seen)].join(",")})`);
});
fs.rmSync(work, { recursive: true, force: true });
console.log(`${rows} positions checked`);
if (failures.length) {
  console.log(`${failures.length} failure(s)`);
  process.exit(1);
}
console.log("vim check passed");
