// Runs the extension's code against stand-ins for the vscode and
// vscode-languageclient modules: the language client starts the server found
// on PATH or at the configured path, and without one it starts nothing and
// gives exactly one notice, not again on the next activation. Also checks the
// contributed task and problem matcher against contrib/vscode/tasks.json and
// the language configuration's patterns.
//   node client_check.mjs --ext contrib/vscode
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import Module, { createRequire } from "node:module";

const opts = {};
for (let i = 2; i < process.argv.length; i += 2) opts[process.argv[i].replace(/^--/, "")] = process.argv[i + 1];
if (!opts.ext) {
  console.error("usage: node client_check.mjs --ext DIR");
  process.exit(2);
}
const ext = path.resolve(opts.ext);
const failures = [];
function check(ok, what) {
  console.log(`${ok ? "ok  " : "FAIL"} ${what}`);
  if (!ok) failures.push(what);
}
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);

// --- stand-ins ---------------------------------------------------------------
const world = {};
function resetWorld(settings, folder) {
  world.settings = settings;
  world.notices = [];
  world.clients = [];
  world.providers = {};
  world.folders = folder ? [{ uri: { fsPath: folder }, name: "game", index: 0 }] : [];
}
class Task {
  constructor(definition, scope, name, source, execution, matchers) {
    Object.assign(this, { definition, scope, name, source, execution, problemMatchers: matchers });
  }
}
const vscodeStub = {
  window: {
    createOutputChannel: () => ({ appendLine() {}, dispose() {} }),
    showInformationMessage: (m) => world.notices.push(m),
    showWarningMessage: (m) => world.notices.push(m),
    showErrorMessage: (m) => world.notices.push(m),
  },
  workspace: {
    getConfiguration: () => ({ get: (k, d) => (k in world.settings ? world.settings[k] : d) }),
    get workspaceFolders() { return world.folders; },
    onDidChangeConfiguration: () => ({ dispose() {} }),
  },
  tasks: { registerTaskProvider: (type, p) => { world.providers[type] = p; return { dispose() {} }; } },
  Task,
  ProcessExecution: class { constructor(process, args, options) { Object.assign(this, { process, args, options }); } },
  TaskGroup: { Build: "build-group" },
  TaskRevealKind: { Always: 1 },
};
const clientStub = {
  TransportKind: { stdio: 0 },
  LanguageClient: class {
    constructor(id, name, server, client) {
      Object.assign(this, { id, name, server, client, started: false, stopped: false });
      world.clients.push(this);
    }
    async start() { this.started = true; }
    async stop() { this.stopped = true; }
  },
};
const origResolve = Module._resolveFilename;
Module._resolveFilename = function (request, ...rest) {
  if (request === "vscode" || request === "vscode-languageclient/node") return request;
  return origResolve.call(this, request, ...rest);
};
const origLoad = Module._load;
Module._load = function (request, ...rest) {
  if (request === "vscode") return vscodeStub;
  if (request === "vscode-languageclient/node") return clientStub;
  return origLoad.call(this, request, ...rest);
};
const require = createRequire(path.join(ext, "noop.js"));
const extension = require(path.join(ext, "extension.js"));

function context(state) {
  return {
    subscriptions: [],
    globalState: { get: (k) => state[k], update: async (k, v) => { state[k] = v; } },
  };
}

// --- a server on PATH, one elsewhere, a file that is not executable -----------
const tmp = fs.realpathSync(fs.mkdtempSync(path.join(os.tmpdir(), "zavo-client-")));
const mk = (rel, mode) => {
  const p = path.join(tmp, rel);
  fs.mkdirSync(path.dirname(p), { recursive: true });
  fs.writeFileSync(p, "#!/bin/sh\nexit 0\n", { mode });
  return p;
};
const onPath = mk("bin/zavo6502-lsp", 0o755);
const custom = mk("opt/lsp/my-server", 0o755);
const notExec = mk("opt/lsp/plain-file", 0o644);
fs.mkdirSync(path.join(tmp, "empty"));
const savedPath = process.env.PATH;

async function run(name, envPath, settings, state, expect) {
  process.env.PATH = envPath;
  resetWorld(settings, path.join(tmp, "game"));
  const ctx = context(state);
  await extension.activate(ctx);
  const c = world.clients[0];
  const cmd = c ? c.server.run.command : null;
  check(world.clients.length === (expect.server ? 1 : 0) && cmd === (expect.server ?? null) && (!c || c.started),
    `${name}: ${expect.server ? `client started on ${expect.server}` : "no client"} (got ${cmd})`);
  check(world.notices.length === expect.notices,
    `${name}: ${expect.notices} notice(s) (got ${world.notices.length}${world.notices.length ? ": " + world.notices[0] : ""})`);
  await extension.deactivate();
  if (c) check(c.stopped, `${name}: deactivate stops the client`);
  return world;
}

await run("server on PATH", [path.join(tmp, "empty"), path.join(tmp, "bin")].join(path.delimiter), {}, {},
  { server: onPath, notices: 0 });
const first = await run("no server anywhere", path.join(tmp, "empty"), {}, {}, { notices: 1 });
check(/zavo6502-lsp/.test(first.notices[0] ?? "") && /zavo6502\.languageServer\.path/.test(first.notices[0] ?? ""),
  "the notice names the program and the setting");
const state = {};
await run("no server, first activation", path.join(tmp, "empty"), {}, state, { notices: 1 });
await run("no server, second activation", path.join(tmp, "empty"), {}, state, { notices: 0 });
await run("configured absolute path", path.join(tmp, "empty"), { "languageServer.path": custom }, state,
  { server: custom, notices: 0 });
await run("configured path relative to the workspace folder", path.join(tmp, "empty"),
  { "languageServer.path": "../opt/lsp/my-server" }, {}, { server: custom, notices: 0 });
await run("configured path not executable", path.join(tmp, "bin"), { "languageServer.path": notExec }, state,
  { notices: 1 });
await run("disabled", path.join(tmp, "bin"), { "languageServer.enabled": false }, {}, { notices: 0 });
process.env.PATH = savedPath;

// --- the contributed build task ----------------------------------------------
resetWorld({}, path.join(tmp, "game"));
await extension.activate(context({}));
const provider = world.providers.zavo6502;
const tasks = provider ? provider.provideTasks() : [];
const t = tasks[0];
check(tasks.length === 1 && t.name === "build" && t.source === "zavo6502",
  'one task "zavo6502: build" per workspace folder');
check(t && t.execution.process === "zavo6502" && same(t.execution.args, ["build", path.join(tmp, "game")]),
  "the task runs: zavo6502 build <workspace folder>");
check(t && same(t.problemMatchers, ["$zavo6502"]) && t.group === "build-group", "the task is a build task read by $zavo6502");
resetWorld({ path: "/opt/zavo/zavo6502" }, path.join(tmp, "game"));
const t2 = provider.resolveTask(new Task({ type: "zavo6502", command: "build", project: "sub" }, world.folders[0]));
check(t2 && t2.execution.process === "/opt/zavo/zavo6502" && same(t2.execution.args, ["build", "sub"]),
  "a task from tasks.json takes its project and the zavo6502.path setting");
await extension.deactivate();

// --- package.json against tasks.json --------------------------------------------
const pkg = JSON.parse(fs.readFileSync(path.join(ext, "package.json"), "utf8"));
const tasksJson = JSON.parse(fs.readFileSync(path.join(ext, "tasks.json"), "utf8"));
const want = tasksJson.tasks[0].problemMatcher;
const pm = (pkg.contributes.problemMatchers || []).find((m) => m.name === "zavo6502");
check(pm && ["owner", "source", "fileLocation", "severity", "pattern"].every((k) => same(pm[k], want[k])),
  "the contributed problem matcher $zavo6502 is the one of tasks.json");
check(tasksJson.tasks[0].label === "zavo6502: build" && same(tasksJson.tasks[0].args, ["build", "${workspaceFolder}"]),
  "tasks.json's task is the one the extension contributes");
const lang = pkg.contributes.languages.find((l) => l.id === "zavo6502");
check(lang && same(lang.extensions, [".asm", ".s", ".inc"]), "language zavo6502 for .asm, .s and .inc");
const gr = pkg.contributes.grammars.find((g) => g.language === "zavo6502");
check(gr && fs.existsSync(path.join(ext, gr.path)) && gr.scopeName === "source.zavo6502", "the grammar file is there");
check(pkg.dependencies && "vscode-languageclient" in pkg.dependencies, "vscode-languageclient is a run-time dependency");

// --- language configuration: JavaScript regular expressions as VS Code reads them
const lc = JSON.parse(fs.readFileSync(path.join(ext, "language-configuration.json"), "utf8"));
check(lc.comments.lineComment === ";", "comments toggle with ;");
const word = new RegExp(lc.wordPattern, "g");
for (const w of ["main__loop", ".loop", "$FF", "%1010", "\\1", "PPU_SET_ADDR", "0FFh", "NMI_WAIT_FRAME"]) {
  const m = `  ${w},x`.match(word);
  check(m && m[0] === w, `a word is ${JSON.stringify(w)} whole (got ${m && m[0]})`);
}
const fold = lc.folding.markers;
const [fs1, fe1] = [new RegExp(fold.start), new RegExp(fold.end)];
check(fs1.test("MACRO WAIT n") && fs1.test("    .if DEBUG") && !fs1.test("    LDA #1") && !fs1.test("    INC16 x"),
  "folding starts at MACRO and IF");
check(fe1.test("ENDM") && fe1.test(".endmacro") && fe1.test("  endif") && !fe1.test("    END") && !fe1.test("  ENDMX"),
  "folding ends at ENDM, .endmacro and ENDIF");

fs.rmSync(tmp, { recursive: true, force: true });
if (failures.length) {
  console.log(`${failures.length} failure(s)`);
  process.exit(1);
}
console.log("client check passed");
