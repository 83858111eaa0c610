// The galaxy shooter templates carry exactly their documented files:
// `template-info` lists them, nothing more and nothing less.
//   node shooter_files_check.mjs --zavo BIN
import { parse_options, Checks, run_zavo } from "../game_support.mjs";

const opts = parse_options(process.argv, ["zavo"], "node shooter_files_check.mjs --zavo BIN");
const c = new Checks("galaxy shooter template files");

const COMMON = [
  "assets/bg/congrats.atr", "assets/bg/congrats.nam", "assets/bg/galaxy.atr", "assets/bg/galaxy.nam",
  "assets/bg/gameover.atr", "assets/bg/gameover.nam", "assets/bg/title.atr", "assets/bg/title.nam",
  "assets/chr/galaxy.chr",
  "assets/mml/clear_fanfare.inc", "assets/mml/clear_fanfare.mml",
  "assets/mml/galaxy_theme.inc", "assets/mml/galaxy_theme.mml",
  "assets/mml/gameover_jingle.inc", "assets/mml/gameover_jingle.mml",
  "assets/mml/start_fanfare.inc", "assets/mml/start_fanfare.mml",
  "build/{{PROJECT_NAME}}.lst", "build/{{PROJECT_NAME}}.map", "build/{{PROJECT_NAME}}.nes",
  "build/{{PROJECT_NAME}}.sym", "zavo_project.toml",
];
const EXPECTED = {
  galaxy_shooter: [...COMMON, "main.asm"],
  shooter_sdk: [...COMMON, "src/README_split.txt", "src/main.asm"],
};

for (const [template, want] of Object.entries(EXPECTED)) {
  const r = run_zavo(opts.zavo, ["template-info", template], process.cwd());
  const lines = r.out.split("\n");
  const at = lines.findIndex((l) => l.trim() === "files:");
  const listed = at < 0 ? [] : lines.slice(at + 1).filter((l) => l.startsWith("    - ")).map((l) => l.slice(6));
  const missing = want.filter((f) => !listed.includes(f));
  const extra = listed.filter((f) => !want.includes(f));
  c.check(r.status === 0 && missing.length === 0 && extra.length === 0,
    `template-info ${template} lists exactly its files` +
    (missing.length ? ` (missing ${missing.join(", ")})` : "") + (extra.length ? ` (extra ${extra.join(", ")})` : ""));
}
c.finish();
