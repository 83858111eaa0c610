// The Vim syntax and the VS Code grammar must agree on the real sources:
// every token of sdk/, lib/, templates/ and examples/ that the grammar calls
// a mnemonic, directive, label, macro, number, string, comment and so on is
// under the matching Vim syntax group at its first character.
//   node vim_agrees_check.mjs --modules DIR --root REPO
// Exits 77 (skipped) without vim or without the npm packages.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { spawnSync } from "node:child_process";
import { loadGrammar, requireModules } from "./textmate.mjs";

const opts = {};
for (let i = 2; i < process.argv.length; i += 2) opts[process.argv[i].replace(/^--/, "")] = process.argv[i + 1];
if (!opts.modules || !opts.root) {
  console.error("usage: node vim_agrees_check.mjs --modules DIR --root REPO");
  process.exit(2);
}
requireModules(opts.modules);
const v = spawnSync("vim", ["--version"], { encoding: "utf8" });
if (v.status !== 0 || !/\+eval\b/.test(v.stdout) || !/\+syntax\b/.test(v.stdout)) {
  console.log("SKIPPED: no vim with +eval and +syntax");
  process.exit(77);
}
const root = path.resolve(opts.root);
const { vsctm, grammar } = await loadGrammar(opts.modules, root);

// Grammar scope (the innermost one with a match decides) -> Vim group.
const MAP = [
  ["constant.character.escape", "zavo6502Escape"],
  ["comment", "zavo6502Comment"],
  ["string", "zavo6502String"],
  ["constant.character", "zavo6502Char"],
  ["constant.numeric", "zavo6502Number"],
  ["keyword.other.mnemonic", "zavo6502Mnemonic"],
  ["keyword.other.pseudo", "zavo6502Pseudo"],
  ["keyword.control.directive.macro", "zavo6502Macro"],
  ["keyword.control.directive.define", "zavo6502Define"],
  ["keyword.control.directive", "zavo6502Directive"],
  ["keyword.control.conditional", "zavo6502Conditional"],
  ["keyword.control.import", "zavo6502Include"],
  ["entity.name.label.local", "zavo6502LocalLabel"],
  ["entity.name.label", "zavo6502Label"],
  ["entity.name.function.macro", "zavo6502MacroName"],
  ["support.function.macro", "zavo6502MacroCall"],
  ["variable.other.constant", "zavo6502Constant"],
  ["variable.parameter.macro", "zavo6502MacroParam"],
  ["variable.language.register", "zavo6502Register"],
  ["keyword.operator.byte-selector", "zavo6502ByteSel"],
  ["variable.language.location-counter", "zavo6502PC"],
];
function groupFor(scopes) {
  for (let i = scopes.length - 1; i >= 0; i--) {
    for (const [prefix, group] of MAP)
      if (scopes[i] === prefix || scopes[i].startsWith(prefix + ".")) return group;
    if (!scopes[i].startsWith("punctuation.")) return null;
  }
  return null;
}

function sources(dir, out = []) {
  for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
    const p = path.join(dir, e.name);
    if (e.isDirectory()) sources(p, out);
    else if (/\.(asm|s|inc)$/.test(e.name)) out.push(p);
  }
  return out;
}
const work = fs.realpathSync(fs.mkdtempSync(path.join(os.tmpdir(), "zavo-agree-")));
const files = [];
const expected = [];
for (const top of ["sdk", "lib", "templates", "examples"])
  for (const file of sources(path.join(root, top)).sort()) {
    const lines = fs.readFileSync(file, "utf8").split(/\r\n|\n|\r/);
    let stack = vsctm.INITIAL;
    const asks = [];
    lines.forEach((line, i) => {
      const r = grammar.tokenizeLine(line, stack);
      stack = r.ruleStack;
      for (const t of r.tokens) {
        const piece = line.slice(t.startIndex, t.endIndex);
        const lead = piece.length - piece.trimStart().length;
        if (lead === piece.length) continue;
        const group = groupFor(t.scopes);
        if (!group) continue;
        // Columns count bytes in Vim; the sources are ASCII outside comments.
        const col = Buffer.byteLength(line.slice(0, t.startIndex + lead)) + 1;
        asks.push(`${i + 1} ${col}`);
        expected.push({ where: `${path.relative(root, file)}:${i + 1}:${col}`, group, text: piece.trim(), line });
      }
    });
    const asksFile = path.join(work, `asks${files.length}.txt`);
    fs.writeFileSync(asksFile, asks.join("\n") + "\n");
    files.push([file, asksFile]);
  }
const out = path.join(work, "out.txt");
const script = path.join(work, "agree.vim");
fs.writeFileSync(script, `
set nocompatible
let &runtimepath = ${JSON.stringify(path.join(root, "contrib/vim"))} . ',' . &runtimepath
let g:zavo6502_all_asm = 1
filetype plugin on
syntax on
let s:out = []
for [s:file, s:asks] in ${JSON.stringify(files)}
  execute 'edit! ' . fnameescape(s:file)
  if &filetype !=# 'zavo6502'
    call add(s:out, 'FILETYPE ' . s:file . ' ' . &filetype)
  endif
  for s:ask in readfile(s:asks)
    if s:ask ==# '' | continue | endif
    let [s:l, s:c] = split(s:ask)
    call add(s:out, synIDattr(synID(str2nr(s:l), str2nr(s:c), 1), 'name'))
  endfor
endfor
call writefile(s:out, ${JSON.stringify(out)})
qall!
`);
const r = spawnSync("vim", ["-N", "-u", "NONE", "-i", "NONE", "-n", "-es", "-S", script],
  { encoding: "utf8", timeout: 300000, env: { ...process.env, HOME: work } });
if (!fs.existsSync(out)) {
  console.log(`FAIL vim wrote no results (status ${r.status}): ${r.stdout}${r.stderr}`);
  process.exit(1);
}
const got = fs.readFileSync(out, "utf8").split("\n").filter((l, i, a) => i < a.length - 1);
fs.rmSync(work, { recursive: true, force: true });
const bad = got.filter((l) => l.startsWith("FILETYPE "));
for (const b of bad) console.log(`FAIL ${b}`);
let mismatches = 0;
const shown = new Map();
const groups = got.filter((l) => !l.startsWith("FILETYPE "));
if (groups.length !== expected.length) {
  console.log(`FAIL vim answered ${groups.length} positions of ${expected.length}`);
  process.exit(1);
}
expected.forEach((e, i) => {
  const g = groups[i] === "zavo6502Todo" ? "zavo6502Comment" : groups[i];
  if (g === e.group) return;
  mismatches++;
  const key = `${e.group}/${g}`;
  shown.set(key, (shown.get(key) ?? 0) + 1);
  if (shown.get(key) <= 3) console.log(`FAIL ${e.where}: ${JSON.stringify(e.text)} is ${e.group} in the grammar, ${g || "nothing"} in Vim: ${JSON.stringify(e.line)}`);
});
console.log(`${expected.length} tokens of ${files.length} files compared`);
if (mismatches || bad.length) {
  for (const [k, n] of shown) console.log(`  ${n} x ${k}`);
  process.exit(1);
}
console.log("vim agrees with the grammar");
