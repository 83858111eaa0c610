// Feeds real error output of the program to the editor integration under
// contrib/: the VS Code problem matcher's regular expression (from
// vscode/tasks.json) and, where vim is installed, the errorformat of the Vim
// compiler file. Both must find exactly the error lines, with their file and
// line, and skip the context and hint lines.
//   node editor_patterns_check.mjs --zavo BIN --contrib DIR --editor vscode|vim
// Exits 77 (skipped) when the editor asked for is not installed.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { spawnSync } from "node:child_process";

const opts = {};
for (let i = 2; i < process.argv.length; i += 2) opts[process.argv[i].replace(/^--/, "")] = process.argv[i + 1];
if (!opts.zavo || !opts.contrib || !["vscode", "vim"].includes(opts.editor)) {
  console.error("usage: node editor_patterns_check.mjs --zavo BIN --contrib DIR --editor vscode|vim");
  process.exit(2);
}
const SKIP = 77;
const zavo = path.resolve(opts.zavo);
const contrib = path.resolve(opts.contrib);

if (opts.editor === "vim") {
  const v = spawnSync("vim", ["--version"], { encoding: "utf8" });
  if (v.status !== 0) {
    console.log("SKIPPED: vim is not installed");
    process.exit(SKIP);
  }
  // The check reads the quickfix list back with Vim script (vim-tiny has none).
  if (!/\+eval\b/.test(v.stdout)) {
    console.log("SKIPPED: this vim has no +eval");
    process.exit(SKIP);
  }
}

const failures = [];
function check(ok, what) {
  console.log(`${ok ? "ok  " : "FAIL"} ${what}`);
  if (!ok) failures.push(what);
}

const work = fs.realpathSync(fs.mkdtempSync(path.join(os.tmpdir(), "zavo-editor-")));
function write(rel, text) {
  const p = path.join(work, rel);
  fs.mkdirSync(path.dirname(p), { recursive: true });
  fs.writeFileSync(p, text);
  return p;
}

// Failing runs of the program and the errors each must yield: [file, line, message].
function cases() {
  const bad = write("bad.asm", "start:\n    LDA #1\n    FOO 3\n");
  const undef = write("undef.asm", "    NOP\n    LDA missing_label\n");
  const part = write("src/part.inc", "    NOP\n    BOGUS 1\n");
  write("main.asm", "    .include \"src/part.inc\"\n");
  const dup = write("dir with blanks/dup label.asm", "here:\n    NOP\nhere:\n");
  const far = write("far.asm", "    BNE target\n    .res 300\ntarget: RTS\n");
  write("noinc.asm", "    .include \"nowhere.inc\"\n");
  write("game/zavo_project.toml", "[build]\nsource = \"main.asm\"\n");
  const game = write("game/main.asm", "    .byte 1\n    JMP nowhere\n");
  return [
    { args: ["asm", "bad.asm", "-o", "x.bin"], want: [[bad, 3, "unknown instruction: FOO"]] },
    { args: ["asm", "undef.asm", "-o", "x.bin"],
      want: [[undef, 2, "undefined symbol: missing_label in expression: missing_label"]] },
    { args: ["main.asm", "-o", "x.bin"], want: [[part, 2, "unknown instruction: BOGUS"]] },
    { args: ["asm", "dir with blanks/dup label.asm", "-o", "x.bin"], want: [[dup, 3, "duplicate label: here"]] },
    { args: ["asm", "far.asm", "-o", "x.bin"],
      want: [[far, 1, "branch target out of range: offset 300; allowed -128..127"]] },
    { args: ["asm", "noinc.asm", "-o", "x.bin"], want: [], plain: ["ERROR: include file not found: nowhere.inc"] },
    { args: ["build", "game"], want: [[game, 2, "undefined symbol: nowhere in expression: nowhere"]] },
  ];
}

function vscode_errors(text) {
  const tasks = JSON.parse(fs.readFileSync(path.join(contrib, "vscode/tasks.json"), "utf8"));
  const matcher = tasks.tasks[0].problemMatcher;
  const re = new RegExp(matcher.pattern.regexp);
  const out = [];
  for (const line of text.split("\n")) {
    const m = re.exec(line);
    if (m) out.push([m[matcher.pattern.file], Number(m[matcher.pattern.line]), m[matcher.pattern.message]]);
  }
  return { located: out, plain: [] };
}

function vim_errors(text, n) {
  const errfile = path.join(work, `errors${n}.txt`);
  const outfile = path.join(work, `qf${n}.json`);
  fs.writeFileSync(errfile, text);
  const r = spawnSync("vim", [
    "-u", "NONE", "-i", "NONE", "-N", "-n", "-es",
    "--cmd", `set rtp^=${path.join(contrib, "vim")}`,
    "-c", "compiler zavo6502",
    "-c", `cgetfile ${errfile.replace(/ /g, "\\ ")}`,
    "-c", `call writefile([json_encode(map(getqflist(), {_, e -> [e.bufnr > 0 && e.lnum > 0, e.bufnr > 0 ? fnamemodify(bufname(e.bufnr), ':p') : '', e.lnum, e.text]}))], '${outfile}')`,
    "-c", "qa!",
  ], { cwd: work, encoding: "utf8" });
  if (!fs.existsSync(outfile)) throw new Error(`vim wrote no quickfix list: ${r.stderr}`);
  const entries = JSON.parse(fs.readFileSync(outfile, "utf8"));
  return {
    located: entries.filter((e) => e[0]).map((e) => [e[1], e[2], e[3]]),
    plain: entries.filter((e) => !e[0]).map((e) => e[3]),
  };
}

try {
  let n = 0;
  for (const c of cases()) {
    const r = spawnSync(zavo, c.args, { cwd: work, encoding: "utf8" });
    const what = `zavo6502 ${c.args.join(" ")}`;
    check(r.status === 1 && r.stderr.startsWith("ERROR: "), `${what} fails with an error report`);
    const got = opts.editor === "vscode" ? vscode_errors(r.stdout + r.stderr) : vim_errors(r.stdout + r.stderr, n++);
    check(JSON.stringify(got.located) === JSON.stringify(c.want),
          `${what}: ${JSON.stringify(got.located)} is ${JSON.stringify(c.want)}`);
    if (opts.editor === "vim")
      check(JSON.stringify(got.plain) === JSON.stringify(c.plain || []),
            `${what}: unlocated messages ${JSON.stringify(got.plain)}`);
  }
} finally {
  fs.rmSync(work, { recursive: true, force: true });
}
if (failures.length) {
  console.log(`${failures.length} check(s) failed`);
  process.exit(1);
}
console.log("all checks passed");
