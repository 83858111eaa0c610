// Tokenizes with the libraries VS Code itself uses (vscode-textmate on the
// vscode-oniguruma regular-expression engine):
//   1. the grammar's keyword lists against the assembler's own tables;
//   2. a table of lines: each construct gets its scope;
//   3. every source under sdk/, lib/, templates/ and examples/: each line
//      tokenizes, ends with no open rule, and every character outside white
//      space carries a scope of its own; the only invalid tokens are the
//      lines listed in EXPECTED_INVALID.
//   node grammar_check.mjs --modules DIR --root REPO
import fs from "node:fs";
import path from "node:path";
import { asmNames } from "./asm_names.mjs";
import { loadGrammar } from "./textmate.mjs";

const opts = {};
for (let i = 2; i < process.argv.length; i += 2) opts[process.argv[i].replace(/^--/, "")] = process.argv[i + 1];
if (!opts.modules || !opts.root) {
  console.error("usage: node grammar_check.mjs --modules DIR --root REPO");
  process.exit(2);
}
const root = path.resolve(opts.root);
const { vsctm, grammar } = await loadGrammar(opts.modules, root);

const failures = [];
function check(ok, what) {
  if (!ok) {
    console.log(`FAIL ${what}`);
    failures.push(what);
  }
  return ok;
}

// Tokenizes one line on its own; returns per-character scope lists.
function scopesOf(text) {
  const r = grammar.tokenizeLine(text, vsctm.INITIAL);
  const per = new Array(text.length);
  for (const t of r.tokens)
    for (let i = t.startIndex; i < Math.min(t.endIndex, text.length); i++) per[i] = t.scopes;
  return { per, r };
}
const has = (scopes, want) => scopes.some((s) => s === want || s.startsWith(want + "."));

// 1. Keyword lists: every name of the assembler's tables, at the start of a
// statement, gets the scope of its kind; any other word there is a macro call.
const { mnemonics, directives, pseudos, problems } = asmNames(root);
for (const p of problems) check(false, p);

const kindScope = (word) => {
  const line = `    ${word} 1`;
  const { per } = scopesOf(line);
  return per[4];
};
const directiveScope = {
  include: "keyword.control.import.zavo6502",
  if: "keyword.control.conditional.zavo6502",
  else: "keyword.control.conditional.zavo6502",
  endif: "keyword.control.conditional.zavo6502",
};
for (const m of mnemonics)
  for (const w of [m, m.toLowerCase()])
    check(has(kindScope(w), "keyword.other.mnemonic"), `mnemonic ${w}`);
for (const d of directives)
  for (const w of [d, "." + d, d.toUpperCase(), "." + d.toUpperCase()]) {
    const want = directiveScope[d] ?? "keyword.control.directive";
    check(has(kindScope(w), want.replace(/\.zavo6502$/, "")), `directive ${w} (${want})`);
  }
for (const p of pseudos)
  for (const w of [p, p.toLowerCase()]) check(has(kindScope(w), "keyword.other.pseudo"), `pseudo-instruction ${w}`);
for (const w of ["NES_INIT", "wait_vblank", "LDAX", "PUSHA", "CLEARED", "SEGMENTS"])
  check(has(kindScope(w), "support.function.macro"), `${w} is a macro call`);

// 2. The table of lines. Each row: the line, the text to look at (its first
// occurrence, or the n-th with "text#n"), and the scope every character of
// it must carry; a scope after "!" must not be on any of them.
const CASES = [
  ["start:  LDA #$FF", "start", "entity.name.label"],
  ["start:  LDA #$FF", ":", "punctuation.separator.label"],
  ["start:  LDA #$FF", "LDA", "keyword.other.mnemonic"],
  ["start:  LDA #$FF", "#", "keyword.operator.immediate"],
  ["start:  LDA #$FF", "$FF", "constant.numeric.hex"],
  ["a: b: NOP", "b", "entity.name.label"],
  ["a: b: NOP", "NOP", "keyword.other.mnemonic"],
  [".loop:  DEX", ".loop", "entity.name.label.local"],
  ["  .top : BNE .top", ".top#2", "variable.other.label.local"],
  ["  .top : BNE .top", "BNE", "keyword.other.mnemonic"],
  ["    MOV16 dst, src", "MOV16", "keyword.other.pseudo"],
  ["    clear $0200, 16", "clear", "keyword.other.pseudo"],
  ["    PUSH X", "X", "variable.language.register"],
  ["    .segment \"PRG\", origin=$8000, fill=$FF", ".segment", "keyword.control.directive"],
  ["    .segment \"PRG\", origin=$8000, fill=$FF", "\"PRG\"", "string.quoted.double"],
  ["    .segment \"PRG\", origin=$8000, fill=$FF", "origin", "variable.parameter.option"],
  ["    .segment \"PRG\", origin=$8000, fill=$FF", "=", "keyword.operator.assignment"],
  ["    SEGMENT CODE", "SEGMENT", "keyword.control.directive"],
  ["    byte 1, 2", "byte", "keyword.control.directive"],
  ["    .incbin \"tiles.chr\", 2, 3", ".incbin", "keyword.control.directive"],
  ["    .include \"nes/nes.inc\"", ".include", "keyword.control.import"],
  ["    .include \"nes/nes.inc\"", "\"nes/nes.inc\"", "string.quoted.double"],
  ["MACRO WAIT_LOOP count, step", "MACRO", "keyword.control.directive.macro"],
  ["MACRO WAIT_LOOP count, step", "WAIT_LOOP", "entity.name.function.macro"],
  ["MACRO WAIT_LOOP count, step", "count", "variable.parameter.macro"],
  ["MACRO WAIT_LOOP count, step", "step", "variable.parameter.macro"],
  [".macro STORE_PAIR", ".macro", "keyword.control.directive.macro"],
  [".endmacro", ".endmacro", "keyword.control.directive.macro"],
  ["ENDM", "ENDM", "keyword.control.directive.macro"],
  ["    LDA #\\1", "\\1", "variable.parameter.macro"],
  ["main:   WAIT_LOOP 10", "WAIT_LOOP", "support.function.macro"],
  ["    NES_INIT", "NES_INIT", "support.function.macro"],
  ["    IF DEBUG", "IF", "keyword.control.conditional"],
  ["    IF DEBUG", "DEBUG", "variable.other"],
  ["    .else", ".else", "keyword.control.conditional"],
  ["    ENDIF", "ENDIF", "keyword.control.conditional"],
  ["DEFINE PPUCTRL $2000", "DEFINE", "keyword.control.directive.define"],
  ["DEFINE PPUCTRL $2000", "PPUCTRL", "variable.other.constant"],
  ["AREA = W * H", "AREA", "variable.other.constant"],
  ["AREA = W * H", "*", "keyword.operator"],
  ["AREA = W * H", "*", "!variable.language.location-counter"],
  ["SPEED EQU 3", "SPEED", "variable.other.constant"],
  ["SPEED EQU 3", "EQU", "keyword.control.directive.define"],
  ["X = $FF + 0FFh + 0xFF + %1010 + 0b1010 + 0o17 + 255 + 1_000", "$FF", "constant.numeric.hex"],
  ["X = $FF + 0FFh + 0xFF + %1010 + 0b1010 + 0o17 + 255 + 1_000", "0FFh", "constant.numeric.hex"],
  ["X = $FF + 0FFh + 0xFF + %1010 + 0b1010 + 0o17 + 255 + 1_000", "0xFF", "constant.numeric.hex"],
  ["X = $FF + 0FFh + 0xFF + %1010 + 0b1010 + 0o17 + 255 + 1_000", "%1010", "constant.numeric.binary"],
  ["X = $FF + 0FFh + 0xFF + %1010 + 0b1010 + 0o17 + 255 + 1_000", "0b1010", "constant.numeric.binary"],
  ["X = $FF + 0FFh + 0xFF + %1010 + 0b1010 + 0o17 + 255 + 1_000", "0o17", "constant.numeric.octal"],
  ["X = $FF + 0FFh + 0xFF + %1010 + 0b1010 + 0o17 + 255 + 1_000", "255", "constant.numeric.decimal"],
  ["X = $FF + 0FFh + 0xFF + %1010 + 0b1010 + 0o17 + 255 + 1_000", "1_000", "constant.numeric.decimal"],
  ["X = $FF + 0FFh + 0xFF + %1010 + 0b1010 + 0o17 + 255 + 1_000", "+", "keyword.operator"],
  ["Y = a % 10", "%", "keyword.operator"],
  ["Y = fetch_ptr", "fetch_ptr", "variable.other"],
  ["Y = FFH", "FFH", "variable.other"],
  ["Y = (1 << 4 | 3) >> 1 != 2 and not 0 // 2", "<<", "keyword.operator"],
  ["Y = (1 << 4 | 3) >> 1 != 2 and not 0 // 2", "and", "keyword.operator.logical"],
  ["Y = (1 << 4 | 3) >> 1 != 2 and not 0 // 2", "(", "punctuation.section.parens"],
  ["    LDA #<table", "<", "keyword.operator.byte-selector"],
  ["    LDX #>table+1", ">", "keyword.operator.byte-selector"],
  ["    .byte <table, >table", "<", "keyword.operator.byte-selector"],
  ["    .byte <table, >table", ">", "keyword.operator.byte-selector"],
  ["    .assert * < $C100, \"too long\"", "*", "variable.language.location-counter"],
  ["    .assert * < $C100, \"too long\"", "<", "keyword.operator"],
  ["    .assert * < $C100, \"too long\"", "<", "!keyword.operator.byte-selector"],
  ["    BPL *-3", "*", "variable.language.location-counter"],
  ["    ASL A", "A#2", "variable.language.register"],
  ["    LDA a", "a", "!variable.language.register"],
  ["    INC16 x", "x", "!variable.language.register"],
  ["JUMP = * - heights", "*", "variable.language.location-counter"],
  ["DEFINE LO <addr", "<", "keyword.operator.byte-selector"],
  ["    LDA (ptr),Y", "Y", "variable.language.register"],
  ["    LDA (ptr,X)", "X", "variable.language.register"],
  ["    LDA table,X", "table", "variable.other"],
  ["    LDA table,X", "X", "variable.language.register"],
  ["    LDA CHAR_A", "CHAR_A", "variable.other"],
  ["    LDA CHAR_A", "CHAR_A", "!keyword.other.mnemonic"],
  ["    LDA #'A'", "'A'", "constant.character"],
  ["    CMP #';' ; semicolon", "';'", "constant.character"],
  ["    CMP #';' ; semicolon", "; semicolon", "comment.line.semicolon"],
  ["    .byte '\\n'", "\\n", "constant.character.escape"],
  ["    .ascii \"HI\\n\\x41\\101\"", "\"HI", "string.quoted.double"],
  ["    .ascii \"HI\\n\\x41\\101\"", "\\n", "constant.character.escape"],
  ["    .ascii \"HI\\n\\x41\\101\"", "\\x41", "constant.character.escape"],
  ["    .ascii \"HI\\n\\x41\\101\"", "\\101", "constant.character.escape"],
  ["    .text 'text'", "'text'", "string.quoted.single"],
  ["    .byte \"say \\\";\\\"\" ; c", ";", "string.quoted.double"],
  ["    .byte \"say \\\";\\\"\" ; c", "; c", "comment.line.semicolon"],
  ["; x", "; x", "comment.line.semicolon"],
  ["; LDA #1", "LDA", "!keyword.other.mnemonic"],
  ["    NOP ; then LDA and .byte", "LDA", "!keyword.other.mnemonic"],
  ["    NOP ; then LDA and .byte", ".byte", "!keyword.control.directive"],
  ["    .byte \"LDA STA\", 'JMP'", "LDA", "!keyword.other.mnemonic"],
  ["    .byte \"LDA STA\", 'JMP'", "JMP", "!keyword.other.mnemonic"],
  ["    .byte \"LDA STA\", 'JMP'", "JMP", "string.quoted.single"],
  ["    .db 1, 2 ; MOV16", "MOV16", "!keyword.other.pseudo"],
  ["    .bytes 1", ".bytes", "invalid.illegal"],
];
for (const [line, what, scope] of CASES) {
  const [text, nth] = what.split(/#(?=\d+$)/);
  let at = -1;
  for (let k = 0; k < Number(nth ?? 1); k++) at = line.indexOf(text, at + 1);
  if (!check(at >= 0, `"${text}" is in "${line}"`)) continue;
  const { per } = scopesOf(line);
  const negate = scope.startsWith("!");
  const want = negate ? scope.slice(1) : scope;
  let ok = true;
  for (let i = at; i < at + text.length; i++) if (has(per[i] ?? [], want) === negate) ok = false;
  check(ok, `${JSON.stringify(line)}: ${JSON.stringify(text)} ${negate ? "is not" : "is"} ${want}` +
    (ok ? "" : ` (got ${(per[at] ?? []).join(" ")})`));
}

// 3. Every source file of the tree.
const EXPECTED_INVALID = new Set([
  // Text after .end that the assembler never reads.
  "examples/z80_feature_parity_demo.asm:97",
]);
function sources(dir) {
  const out = [];
  for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
    const p = path.join(dir, e.name);
    if (e.isDirectory()) out.push(...sources(p));
    else if (/\.(asm|s|inc)$/.test(e.name)) out.push(p);
  }
  return out.sort();
}
// The state after a line that leaves no rule open.
const closed = grammar.tokenizeLine("", vsctm.INITIAL).ruleStack;
let files = 0;
let lines = 0;
const invalidSeen = new Set();
for (const top of ["sdk", "lib", "templates", "examples"]) {
  for (const file of sources(path.join(root, top))) {
    files++;
    const rel = path.relative(root, file);
    const text = fs.readFileSync(file, "utf8").split(/\r\n|\n|\r/);
    if (text.length && text[text.length - 1] === "") text.pop();
    let stack = vsctm.INITIAL;
    text.forEach((line, i) => {
      lines++;
      const where = `${rel}:${i + 1}`;
      const r = grammar.tokenizeLine(line, stack);
      check(!r.stoppedEarly, `${where}: tokenizing stopped early`);
      check(r.ruleStack.equals(closed), `${where}: a rule is still open at the end of the line`);
      stack = r.ruleStack;
      const bare = [];
      let invalid = false;
      for (const t of r.tokens) {
        const piece = line.slice(t.startIndex, t.endIndex);
        if (t.scopes.length === 1 && /\S/.test(piece)) bare.push(piece.trim());
        if (t.scopes.some((s) => s.startsWith("invalid."))) invalid = true;
      }
      check(bare.length === 0, `${where}: text without a scope: ${JSON.stringify(bare)} in ${JSON.stringify(line)}`);
      if (invalid) {
        invalidSeen.add(where);
        check(EXPECTED_INVALID.has(where), `${where}: invalid token in ${JSON.stringify(line)}`);
      }
    });
  }
}
for (const where of EXPECTED_INVALID) check(invalidSeen.has(where), `${where} is marked invalid`);
check(files >= 50, `at least 50 source files found (found ${files})`);

console.log(`${CASES.length} table rows, ${mnemonics.length} mnemonics, ${directives.length} directives, ` +
  `${pseudos.length} pseudo-instructions; ${files} files, ${lines} lines tokenized`);
if (failures.length) {
  console.log(`${failures.length} failure(s)`);
  process.exit(1);
}
console.log("grammar check passed");
