// Finds the language server program without starting anything, so the search
// can be tested outside VS Code.
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");

function isExecutableFile(p) {
  try {
    if (!fs.statSync(p).isFile()) return false;
    if (process.platform !== "win32") fs.accessSync(p, fs.constants.X_OK);
    return true;
  } catch {
    return false;
  }
}

// setting: the configured name or path; env: the environment to search
// (PATH, and PATHEXT on Windows); base: the folder a relative path is read
// against (the first workspace folder), or undefined.
// Returns the absolute path of the program, or null when there is none.
function findServer(setting, env, base) {
  const wanted = (setting || "").trim();
  if (!wanted) return null;
  const exts = process.platform === "win32"
    ? ["", ...(env.PATHEXT || ".EXE;.CMD;.BAT").split(";").filter(Boolean)]
    : [""];
  // A name with a directory part is a path, not something to search for.
  if (wanted.startsWith("~/") || wanted.includes("/") || wanted.includes(path.sep)) {
    let p = wanted.startsWith("~/") ? path.join(os.homedir(), wanted.slice(2)) : wanted;
    if (!path.isAbsolute(p)) {
      if (!base) return null;
      p = path.resolve(base, p);
    }
    for (const ext of exts) if (isExecutableFile(p + ext)) return p + ext;
    return null;
  }
  for (const dir of (env.PATH || "").split(path.delimiter)) {
    if (!dir) continue;
    for (const ext of exts) {
      const p = path.join(dir, wanted + ext);
      if (isExecutableFile(p)) return path.resolve(p);
    }
  }
  return null;
}

module.exports = { findServer };
