// The README gallery's shots of galaxy_shooter (gallery.json: frames and
// BUTTON@FROM-TO holds, as nes_run.mjs takes them) still show what they are
// named for: the title, play, the clear screen (reached by real play, found
// by gallery_bot.mjs) and GAME OVER.
//   node shooter_gallery_check.mjs --zavo BIN --modules DIR
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { parse_options, Checks } from "../game_support.mjs";
import { parse_hold } from "../../emulator/nes_harness.mjs";
import { Game, load_modules, build_template, ST } from "./shooter_support.mjs";

const opts = parse_options(process.argv, ["zavo", "modules"], "node shooter_gallery_check.mjs --zavo BIN --modules DIR");
const c = new Checks("galaxy_shooter gallery");
const here = path.dirname(fileURLToPath(import.meta.url));
const gallery = JSON.parse(fs.readFileSync(path.join(here, "gallery.json"), "utf8"));
const modules = await load_modules(opts.modules);
const built = build_template(opts.zavo, "galaxy_shooter");
if (!c.check(built.rom !== null, "galaxy_shooter builds")) c.finish();

const EXPECT = {
  title: (g) => g.state === ST.TITLE && g.run.text_visible(11, 24, "PUSH START"),
  play: (g) => g.state === ST.PLAY && g.score() > 0 && g.run.text_visible(3, 1, "1UP"),
  congrats: (g) => g.state === ST.CLEAR && g.run.text_visible(8, 14, "CONGRATULATIONS!") &&
    g.sprites_with_tile(0x32).length === 1,
  gameover: (g) => g.state === ST.OVER && g.run.text_visible(11, 24, "PUSH START"),
};
c.check(gallery.map((s) => s.shot).join(",") === "title,play,congrats,gameover", "the gallery has the four shots");
for (const shot of gallery) {
  const g = new Game(modules, built);
  g.run.run(shot.frames, shot.holds.map(parse_hold));
  c.check(EXPECT[shot.shot]?.(g) === true, `the ${shot.shot} shot shows it after ${shot.frames} frames`);
}
built.cleanup();
c.finish();
