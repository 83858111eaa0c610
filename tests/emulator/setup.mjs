// Installs jsnes and pngjs into the build tree for the emulator tests, unless
// they are there already: node setup.mjs DIR (modules go to DIR/node_modules).
import fs from "node:fs";
import path from "node:path";
import { spawnSync } from "node:child_process";

const dir = process.argv[2];
if (!dir) { console.error("usage: node setup.mjs DIR"); process.exit(2); }
const have = (pkg, major) => {
  try {
    const v = JSON.parse(fs.readFileSync(path.join(dir, "node_modules", pkg, "package.json"), "utf8")).version;
    return v.split(".")[0] === String(major);
  } catch { return false; }
};
if (have("jsnes", 3) && have("pngjs", 7)) {
  console.log(`jsnes and pngjs present in ${dir}`);
  process.exit(0);
}
fs.mkdirSync(dir, { recursive: true });
const npm = process.platform === "win32" ? "npm.cmd" : "npm";
const r = spawnSync(npm, ["install", "--prefix", dir, "--no-audit", "--no-fund", "--loglevel", "error", "jsnes@3", "pngjs@7"],
  { stdio: "inherit" });
if (r.status !== 0 || !have("jsnes", 3) || !have("pngjs", 7)) {
  console.error("npm install of jsnes@3 and pngjs@7 failed");
  process.exit(1);
}
console.log(`installed jsnes and pngjs into ${dir}`);
