// The assembler's own names, read from its tables under src/: the 56
// mnemonics, the 28 directive names and the 7 pseudo-instructions. The editor
// tests check the editors' keyword lists against them.
import fs from "node:fs";
import path from "node:path";

function sources(dir, out = []) {
  for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
    const p = path.join(dir, e.name);
    if (e.isDirectory()) sources(p, out);
    else if (/\.(cpp|h)$/.test(e.name)) out.push(fs.readFileSync(p, "utf8"));
  }
  return out;
}

export function asmNames(root) {
  const src = sources(path.join(root, "src")).join("\n");
  const mnemonics = [...new Set([...src.matchAll(/\{"([A-Z]{3})", \{\{/g)].map((m) => m[1]))];
  const dirBlock = /DIRECTIVE_NAMES\s*=\s*\{([^}]*)\}/.exec(src);
  const directives = dirBlock ? [...dirBlock[1].matchAll(/"([a-z]+)"/g)].map((m) => m[1]) : [];
  // is_pseudo_name names PUSH and POP itself and takes the others from the
  // table of pseudo-instructions with their operands.
  const pseudoBlock = /is_pseudo_name\([^)]*\)\s*\{([^}]*)\}/.exec(src);
  const usageBlock = /USAGES\s*=\s*\{\{([\s\S]*?)\}\};/.exec(src);
  const pseudos = [
    ...new Set(
      [pseudoBlock, usageBlock]
        .filter(Boolean)
        .flatMap((b) => [...b[1].matchAll(/"([A-Z][A-Z0-9]+)"/g)].map((m) => m[1])),
    ),
  ];
  const problems = [];
  if (mnemonics.length !== 56) problems.push(`56 mnemonics in the assembler's table (found ${mnemonics.length})`);
  if (directives.length !== 28) problems.push(`28 directive names in the assembler's table (found ${directives.length})`);
  if (pseudos.length !== 7) problems.push(`7 pseudo-instruction names in the assembler (found ${pseudos.length})`);
  return { mnemonics, directives, pseudos, problems };
}
