// Loads the extension's grammar with the libraries VS Code uses:
// vscode-textmate on the vscode-oniguruma engine, both from the node_modules
// folder given (installed by contrib/vscode/package.sh --install-only).
import fs from "node:fs";
import path from "node:path";
import { createRequire } from "node:module";

// Exits 77 (skipped) when the packages are not installed: the npm registry
// was out of reach.
export function requireModules(modules) {
  if (!fs.existsSync(path.join(modules, "vscode-textmate"))) {
    console.log(`SKIPPED: vscode-textmate is not installed in ${modules} (the npm registry was not reachable)`);
    process.exit(77);
  }
  return createRequire(path.join(path.resolve(modules), "noop.js"));
}

export async function loadGrammar(modules, root) {
  const require = requireModules(modules);
  const vsctm = require("vscode-textmate");
  const oniguruma = require("vscode-oniguruma");
  await oniguruma.loadWASM(fs.readFileSync(require.resolve("vscode-oniguruma/release/onig.wasm")).buffer);
  const grammarPath = path.join(root, "contrib/vscode/syntaxes/zavo6502.tmLanguage.json");
  const registry = new vsctm.Registry({
    onigLib: Promise.resolve({
      createOnigScanner: (sources) => new oniguruma.OnigScanner(sources),
      createOnigString: (s) => new oniguruma.OnigString(s),
    }),
    loadGrammar: async (scope) =>
      scope === "source.zavo6502"
        ? vsctm.parseRawGrammar(fs.readFileSync(grammarPath, "utf8"), grammarPath)
        : null,
  });
  return { vsctm, grammar: await registry.loadGrammar("source.zavo6502") };
}
