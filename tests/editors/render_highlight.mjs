// Renders lines of a source file as the grammar colours them (tokens from
// vscode-textmate, colours of a dark theme) to an HTML page, and with
// --png also to a picture through a headless Chromium. The README's
// screenshot docs/editors/highlight.png is made with
//   node tests/editors/render_highlight.mjs --modules WORK/node_modules --root . \
//     --file examples/z80_feature_parity_demo.asm --lines 10-58 \
//     --html docs/editors/highlight.html --png docs/editors/highlight.png
// (WORK being a folder prepared by contrib/vscode/package.sh --install-only WORK).
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { spawnSync } from "node:child_process";
import { loadGrammar } from "./textmate.mjs";

const opts = {};
for (let i = 2; i < process.argv.length; i += 2) opts[process.argv[i].replace(/^--/, "")] = process.argv[i + 1];
// With --check HTML it writes nothing and fails when HTML is not what the
// grammar gives now, so that the screenshot is made again after a change.
if (!opts.modules || !opts.root || !opts.file || !(opts.html || opts.check)) {
  console.error("usage: node render_highlight.mjs --modules DIR --root REPO --file SRC [--lines A-B] " +
                "(--html OUT [--png OUT] | --check HTML)");
  process.exit(2);
}
const root = path.resolve(opts.root);
const { vsctm, grammar } = await loadGrammar(opts.modules, root);

// Scope prefix -> colour; the longest prefix of the innermost scope that has
// one wins.
const THEME = [
  ["comment", "#6a9955"],
  ["string", "#ce9178"],
  ["constant.character.escape", "#d7ba7d"],
  ["constant.character", "#ce9178"],
  ["constant.numeric", "#b5cea8"],
  ["constant.language", "#569cd6"],
  ["entity.name.label.local", "#4ec9b0"],
  ["entity.name.label", "#4ec9b0"],
  ["entity.name.function", "#dcdcaa"],
  ["support.function", "#dcdcaa"],
  ["keyword.other.mnemonic", "#569cd6"],
  ["keyword.other.pseudo", "#c586c0"],
  ["keyword.control", "#c586c0"],
  ["keyword.operator.byte-selector", "#d7ba7d"],
  ["keyword.operator", "#d4d4d4"],
  ["variable.language", "#569cd6"],
  ["variable.other.constant", "#4fc1ff"],
  ["variable.parameter", "#9cdcfe"],
  ["variable.other.label.local", "#4ec9b0"],
  ["variable", "#9cdcfe"],
  ["invalid", "#f44747"],
  ["punctuation", "#d4d4d4"],
];
function colour(scopes) {
  for (let i = scopes.length - 1; i >= 0; i--) {
    // Quotes and the comment's semicolon take the colour of what they open.
    if (scopes[i].startsWith("punctuation.definition.")) continue;
    let best = null;
    for (const [prefix, c] of THEME)
      if ((scopes[i] === prefix || scopes[i].startsWith(prefix + ".")) && (!best || prefix.length > best[0].length))
        best = [prefix, c];
    if (best) return best[1];
  }
  return null;
}
const esc = (s) => s.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");

const all = fs.readFileSync(path.resolve(root, opts.file), "utf8").split(/\r\n|\n|\r/);
const [from, to] = (opts.lines ?? `1-${all.length}`).split("-").map(Number);
let stack = vsctm.INITIAL;
const rows = [];
all.forEach((line, i) => {
  const r = grammar.tokenizeLine(line, stack);
  stack = r.ruleStack;
  if (i + 1 < from || i + 1 > to) return;
  rows.push(r.tokens.map((t) => {
    const text = esc(line.slice(t.startIndex, t.endIndex));
    const c = colour(t.scopes);
    return c ? `<span style="color:${c}">${text}</span>` : text;
  }).join(""));
});
const title = `${opts.file}, lines ${from}-${to}`;
const html = `<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>${esc(title)}</title>
<style>
body { margin: 0; background: #1e1e1e; }
pre { margin: 0; padding: 12px 16px; color: #d4d4d4; font: 14px/19px "DejaVu Sans Mono", monospace; }
</style></head>
<body><pre>${rows.join("\n")}</pre></body></html>
`;
if (opts.check) {
  if (fs.readFileSync(opts.check, "utf8") !== html) {
    console.log(`FAIL ${opts.check} is not what the grammar gives now: make it and the screenshot again`);
    process.exit(1);
  }
  console.log(`${opts.check} is current`);
  process.exit(0);
}
fs.mkdirSync(path.dirname(path.resolve(opts.html)), { recursive: true });
fs.writeFileSync(opts.html, html);
console.log(`wrote ${opts.html} (${rows.length} lines)`);

if (opts.png) {
  const chromium = opts.chromium ?? "/usr/bin/chromium";
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "zavo-chromium-"));
  const height = rows.length * 19 + 24;
  const r = spawnSync(chromium, [
    "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    `--user-data-dir=${profile}`, "--hide-scrollbars", `--window-size=${opts.width ?? 860},${height}`,
    `--screenshot=${path.resolve(opts.png)}`, `file://${path.resolve(opts.html)}`,
  ], { encoding: "utf8", timeout: 120000 });
  fs.rmSync(profile, { recursive: true, force: true });
  if (r.status !== 0 || !fs.existsSync(opts.png)) {
    console.error(`chromium failed (status ${r.status}): ${r.stderr}`);
    process.exit(1);
  }
  console.log(`wrote ${opts.png}`);
}
