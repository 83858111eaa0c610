// The audit command end to end.
#include <gtest/gtest.h>

#include "project_install.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// Part of every complete report, whether the result is OK or WARNING.
const std::string NOTE =
    "  note    : source/include resolution is verified by `build`; use `build --print-plan "
    "--warnings` for full diagnostics.\n";
// Follows the result line only when something is missing.
const std::string HINTS =
    "Hints: run `build --print-plan`, check include_paths, and use `list sdk --long --deps`.\n";

// A directory is accepted as a source, and include_paths may be a single text instead of a list.
// The include paths are listed in order: the project's own, the project directory, then those of
// the installation.
TEST(ProjectAudit, EverythingPresent) {
  zt::FakeInstall install;
  zt::TempDir p;
  p.write("zavo_project.toml", "[build]\nsources = [\"a.asm\", \"src\"]\ninclude_paths = \"inc\"\n");
  p.write("a.asm", "");
  p.write("src/x.asm", "");
  p.write("inc/x.inc", "");
  p.write("assets/mml/song.mml", "C");
  auto r = install.run({"audit", p.str()}, {});
  std::string s = install.root();
  EXPECT_EQ(r.out, "ZAVO6502 project audit\n"
                   "  project : " + p.str() + "\n"
                   "  sources :\n"
                   "    [OK] " + p.str() + "/a.asm\n"
                   "    [OK] " + p.str() + "/src\n"
                   "  include paths:\n"
                   "    [OK] " + p.str() + "/inc\n"
                   "    [OK] " + p.str() + "\n"
                   "    [OK] " + s + "/sdk\n"
                   "    [OK] " + s + "/sdk/nes\n"
                   "    [OK] " + s + "/lib\n" +
                   NOTE + "  result  : OK\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  // The audit converts the project's MML files on the way, so it does write beside them, but it
  // does not create the build directory.
  EXPECT_TRUE(fs::exists(p / "assets/mml/song.inc"));
  EXPECT_FALSE(fs::exists(p / "build"));
}

// Without a directory argument the working directory is the project. One install without lib/ and
// one absent main.asm give a [MISSING] line in each list. The report is still complete and goes to
// standard output; only the result line, the hints and status 1 differ.
TEST(ProjectAudit, MissingSourceAndLibrary) {
  zt::FakeInstall install(false);
  zt::TempDir p;
  p.write("zavo_project.toml", "[build]\nsource = \"main.asm\"\n");
  auto r = install.run({"audit"}, p.path());
  std::string s = install.root();
  EXPECT_EQ(r.out, "ZAVO6502 project audit\n"
                   "  project : " + p.str() + "\n"
                   "  sources :\n"
                   "    [MISSING] " + p.str() + "/main.asm\n"
                   "  include paths:\n"
                   "    [OK] " + p.str() + "\n"
                   "    [OK] " + s + "/sdk\n"
                   "    [OK] " + s + "/sdk/nes\n"
                   "    [MISSING] " + s + "/lib\n" +
                   NOTE + "  result  : WARNING\n" + HINTS);
  EXPECT_EQ(r.status, 1);
}

// The three runs share one directory and build on each other: each step repairs the previous
// failure so that the next one can show. Nothing may reach standard output, as the report has not
// begun.
TEST(ProjectAudit, FailuresBeforeTheReport) {
  zt::FakeInstall install;
  zt::TempDir p;
  auto r = install.run({"audit", p.str()}, {});
  EXPECT_EQ(r.err, "ERROR: audit failed: project file not found: " + p.str() +
                       "/zavo_project.toml\n");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.status, 1);
  // A [build] table without any sources is enough to get as far as the MML conversion.
  p.write("zavo_project.toml", "[build]\n");
  p.write("assets/mml/a.mml", "C>4");
  auto mml = install.run({"audit", p.str()}, {});
  EXPECT_EQ(mml.err, "ERROR: audit failed: unsupported MML token near: C>4\n");
  EXPECT_EQ(mml.out, "");
  EXPECT_EQ(mml.status, 1);
  // The MML has to be valid again, so that the wrong type of include_paths is the only thing left
  // to fail on.
  p.write("assets/mml/a.mml", "C");
  p.write("zavo_project.toml", "[build]\ninclude_paths = false\n");
  auto kind = install.run({"audit", p.str()}, {});
  EXPECT_EQ(kind.err, "ERROR: audit failed: zavo_project.toml: [build] include_paths must be a "
                      "text or a list of texts, not a boolean\n");
  EXPECT_EQ(kind.status, 1);
}

}  // namespace
