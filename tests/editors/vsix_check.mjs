// Reads the packaged extension: the files VS Code needs are in it, with the
// run-time dependency and none of the development ones, and the manifest
// inside is the source's package.json.
//   node vsix_check.mjs --vsix FILE --modules DIR --ext contrib/vscode
import fs from "node:fs";
import path from "node:path";
import { createRequire } from "node:module";

const opts = {};
for (let i = 2; i < process.argv.length; i += 2) opts[process.argv[i].replace(/^--/, "")] = process.argv[i + 1];
if (!opts.vsix || !opts.modules || !opts.ext) {
  console.error("usage: node vsix_check.mjs --vsix FILE --modules DIR --ext DIR");
  process.exit(2);
}
const require = createRequire(path.join(path.resolve(opts.modules), "noop.js"));
const yauzl = require("yauzl");

const entries = new Map();
await new Promise((resolve, reject) => {
  yauzl.open(opts.vsix, { lazyEntries: true }, (err, zip) => {
    if (err) return reject(err);
    zip.on("entry", (e) => {
      zip.openReadStream(e, (err2, s) => {
        if (err2) return reject(err2);
        const parts = [];
        s.on("data", (d) => parts.push(d));
        s.on("end", () => { entries.set(e.fileName, Buffer.concat(parts)); zip.readEntry(); });
      });
    });
    zip.on("end", resolve);
    zip.readEntry();
  });
});

const failures = [];
function check(ok, what) {
  console.log(`${ok ? "ok  " : "FAIL"} ${what}`);
  if (!ok) failures.push(what);
}
const ext = path.resolve(opts.ext);
// vsce stores the README under a lower-case name.
const readme = entries.get("extension/readme.md");
check(readme && readme.equals(fs.readFileSync(path.join(ext, "README.md"))), "extension/readme.md is README.md");
for (const f of ["extension.js", "server-path.js", "language-configuration.json",
                 "syntaxes/zavo6502.tmLanguage.json"]) {
  const inside = entries.get(`extension/${f}`);
  check(inside && inside.equals(fs.readFileSync(path.join(ext, f))), `extension/${f} is the source file`);
}
const manifest = JSON.parse(entries.get("extension/package.json")?.toString() ?? "{}");
const pkg = JSON.parse(fs.readFileSync(path.join(ext, "package.json"), "utf8"));
check(manifest.name === pkg.name && manifest.version === pkg.version &&
      JSON.stringify(manifest.contributes) === JSON.stringify(pkg.contributes), "extension/package.json is the source's");
check(entries.has("extension.vsixmanifest"), "extension.vsixmanifest");
check(entries.has("extension/node_modules/vscode-languageclient/package.json"), "vscode-languageclient is packaged");
for (const dev of ["vscode-textmate", "vscode-oniguruma", "@vscode/vsce"])
  check(![...entries.keys()].some((k) => k.startsWith(`extension/node_modules/${dev}/`)), `${dev} is not packaged`);
check(![...entries.keys()].some((k) => /tasks\.json$|package\.sh$/.test(k)), "tasks.json and package.sh stay out");
console.log(`${entries.size} entries`);
if (failures.length) process.exit(1);
console.log("vsix check passed");
