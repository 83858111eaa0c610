// The ZAVO6502 extension: the build task with its problem matcher, and a
// language client for zavo6502-lsp when that program is installed. The
// grammar and the language configuration need no code.
"use strict";
const vscode = require("vscode");
const { findServer } = require("./server-path");

const NOTICE_KEY = "zavo6502.languageServer.noticeShownFor";
let client = null;
let output = null;

function config() {
  return vscode.workspace.getConfiguration("zavo6502");
}

function firstFolder() {
  const folders = vscode.workspace.workspaceFolders;
  return folders && folders.length ? folders[0].uri.fsPath : undefined;
}

// The one notice about a missing server: shown once for each configured
// value, never again after that (the log still says it every time).
async function noticeMissing(context, setting) {
  output.appendLine(`language server "${setting}" not found; running without it`);
  if (context.globalState.get(NOTICE_KEY) === setting) return;
  await context.globalState.update(NOTICE_KEY, setting);
  vscode.window.showInformationMessage(
    `ZAVO6502: no language server "${setting}" was found, so highlighting, the build task and ` +
      `its problem matcher work without it. Install zavo6502-lsp on PATH or set ` +
      `"zavo6502.languageServer.path" to use it.`);
}

async function startClient(context) {
  if (!config().get("languageServer.enabled", true)) {
    output.appendLine("language server disabled by zavo6502.languageServer.enabled");
    return;
  }
  const setting = config().get("languageServer.path", "zavo6502-lsp");
  const server = findServer(setting, process.env, firstFolder());
  if (!server) {
    await noticeMissing(context, setting);
    return;
  }
  // Loaded only when a server exists, so a missing server costs nothing.
  const { LanguageClient, TransportKind } = require("vscode-languageclient/node");
  output.appendLine(`starting language server ${server}`);
  const exe = { command: server, args: [], transport: TransportKind.stdio };
  client = new LanguageClient("zavo6502", "ZAVO6502 Language Server", { run: exe, debug: exe }, {
    documentSelector: [{ scheme: "file", language: "zavo6502" }],
    outputChannel: output,
  });
  try {
    await client.start();
  } catch (e) {
    output.appendLine(`language server ${server} failed to start: ${e && e.message ? e.message : e}`);
    client = null;
  }
}

async function stopClient() {
  if (!client) return;
  const c = client;
  client = null;
  await c.stop();
}

// The contributed build task: "zavo6502: build" runs `zavo6502 build` on the
// workspace folder and reads its errors with the $zavo6502 problem matcher.
function buildTask(folder, definition) {
  const def = definition || { type: "zavo6502", command: "build" };
  const project = def.project || folder.uri.fsPath;
  const program = config().get("path", "zavo6502");
  const task = new vscode.Task(def, folder, "build", "zavo6502",
    new vscode.ProcessExecution(program, ["build", project], { cwd: folder.uri.fsPath }), ["$zavo6502"]);
  task.group = vscode.TaskGroup.Build;
  task.presentationOptions = { reveal: vscode.TaskRevealKind.Always, clear: true };
  return task;
}

async function activate(context) {
  output = vscode.window.createOutputChannel("ZAVO6502");
  context.subscriptions.push(output);
  context.subscriptions.push(vscode.tasks.registerTaskProvider("zavo6502", {
    provideTasks: () => (vscode.workspace.workspaceFolders || []).map((f) => buildTask(f)),
    resolveTask: (task) => {
      const folder = task.scope && task.scope.uri ? task.scope : (vscode.workspace.workspaceFolders || [])[0];
      return folder && task.definition.command === "build" ? buildTask(folder, task.definition) : undefined;
    },
  }));
  context.subscriptions.push(vscode.workspace.onDidChangeConfiguration(async (e) => {
    if (!e.affectsConfiguration("zavo6502.languageServer")) return;
    await stopClient();
    await startClient(context);
  }));
  await startClient(context);
}

function deactivate() {
  return stopClient();
}

module.exports = { activate, deactivate };
