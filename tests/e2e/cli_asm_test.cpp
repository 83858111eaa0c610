// The asm command and the legacy form: output lines, files written, numbers,
// depfile, include directories, failures.
#include <gtest/gtest.h>

#include "cli_install_fixture.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using zt::run_zavo;

// Each form gets its own directory, so a file left by one cannot satisfy the next.
TEST(AsmCommand, LegacyFormsAndAsmDoTheSame) {
  const std::vector<std::vector<std::string>> forms = {
      {"asm", "game.asm", "-o", "game.bin"},
      {"game.asm", "-o", "game.bin"},
      {"-o", "game.bin", "game.asm"},
      {"game.asm", "--output=game.bin", "-v"},  // verbose changes nothing
  };
  for (const auto& args : forms) {
    zt::TempDir dir;
    dir.write("game.asm", "start: NOP\n  JMP start\n");
    zt::RunResult r = run_zavo(args, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "OK: wrote game.bin\n");
    // With no origin, start is address 0: NOP is EA, and the absolute JMP is 4C followed by the
    // address 0000, low byte first.
    EXPECT_EQ(zt::hex_bytes(zt::read_bytes(dir / "game.bin")), "EA 4C 00 00");
    // Only the image: no optional file unless asked for.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
  }
}

TEST(AsmCommand, RangedImageFill) {
  // Builds the expected dump of a 16-byte range: the NOP opcode EA, then the fill byte 15 times.
  auto filled = [](const std::string& fill) {
    std::string s = "EA";
    for (int i = 1; i < 16; ++i) s += " " + fill;
    return s;
  };
  struct Case {
    std::vector<std::string> extra;
    std::string bytes;
  };
  // The end address is exclusive: 8010h - 8000h gives 16 bytes. The rows also cover the number
  // spellings h, $ and 0x, and full expressions: (1<<15)+4 is $8004, and <$1234 is the low byte
  // $34. With a range but no fill given, the padding is FF, unlike the explicit 0 of the first
  // row.
  for (const Case& c : std::vector<Case>{
           {{"--pad-fill", "0", "--bin-start", "8000h", "--bin-end", "8010h"}, filled("00")},
           {{"--bin-start", "8000h", "--bin-end", "8010h"}, filled("FF")},
           {{"--bin-start=$8000", "--bin-end=$8004", "--pad=$55"}, "EA 55 55 55"},
           {{"--bin-start", "0x8000", "--bin-end", "(1<<15)+4", "--pad-fill", "<$1234"}, "EA 34 34 34"},
       }) {
    zt::TempDir dir;
    dir.write("game.asm", ".org $8000\nNOP\n");
    std::vector<std::string> args = {"asm", "game.asm", "-o", "game.bin"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    zt::RunResult r = run_zavo(args, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(zt::hex_bytes(zt::read_bytes(dir / "game.bin")), c.bytes) << c.extra.front();
  }
}

// Numbers are read in the order start, end, fill, before the source is opened
// (which here does not even exist).
TEST(AsmCommand, BadNumbersFailBeforeTheSourceIsRead) {
  struct Case {
    std::vector<std::string> extra;
    std::string err;
  };
  // The second row gives all three bad numbers in reverse order and still reports start, so the
  // order of reading does not follow the command line. The third leaves out start and reports end,
  // although fill comes first.
  for (const Case& c : std::vector<Case>{
           {{"--bin-start", "start"}, "ERROR: undefined symbol: start in expression: start\n"},
           {{"--pad-fill", "fill", "--bin-end", "end", "--bin-start", "start"},
            "ERROR: undefined symbol: start in expression: start\n"},
           {{"--pad-fill", "fill", "--bin-end", "end"}, "ERROR: undefined symbol: end in expression: end\n"},
           {{"--pad-fill", "fill"}, "ERROR: undefined symbol: fill in expression: fill\n"},
       }) {
    zt::TempDir dir;
    std::vector<std::string> args = {"asm", "missing.asm", "-o", "game.bin"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    zt::RunResult r = run_zavo(args, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
  zt::TempDir dir;
  dir.write("game.asm", "NOP\n");
  // Here the source exists and is valid, so the failure comes from the number. An empty number is
  // an error, whereas an empty path for an optional file counts as not given.
  zt::RunResult r = run_zavo({"asm", "game.asm", "-o", "game.bin", "--bin-start", ""}, dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.starts_with("ERROR: ")) << r.err;
  EXPECT_FALSE(fs::exists(dir / "game.bin"));
}

// Both spellings of an empty value are covered, a separate empty argument and a bare "=". The
// final count of 2 is the source and the image, so no option made a file under some default name.
TEST(AsmCommand, EmptyPathsAskForNoFile) {
  zt::TempDir dir;
  dir.write("game.asm", "NOP\n");
  zt::RunResult r = run_zavo({"asm", "game.asm", "-o", "game.bin", "--symbols", "", "--listing=",
                              "--map", "", "--hex", "", "--depfile", ""},
                             dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "OK: wrote game.bin\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

// --sym, --list and --ma stand for --symbols, --listing and --map, while --hex is written in full.
// Contents are checked just for being non-empty; this test is about which option a prefix selects.
TEST(AsmCommand, AbbreviatedOptionsWriteTheirFiles) {
  zt::TempDir dir;
  dir.write("game.asm", "start: NOP\n  JMP start\n");
  zt::RunResult r = run_zavo({"asm", "game.asm", "-o", "game.bin", "--sym", "game.sym", "--list",
                              "game.lst", "--ma", "game.map", "--hex", "game.hex"},
                             dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  for (const char* f : {"game.sym", "game.lst", "game.map", "game.hex"})
    EXPECT_FALSE(zt::read_file(dir / f).empty()) << f;
}

// The rule's target is spelled as given to -o, while the prerequisites are absolute paths, the
// source first and then its include. The space in "my lib" must be escaped with a backslash, or
// make would read two file names.
TEST(AsmCommand, DepfileAfterSuccess) {
  zt::TempDir dir;
  dir.write("game.asm", ".include \"my lib/util.inc\"\nNOP\n");
  dir.write("my lib/util.inc", "NOP\n");
  // The test has to make build itself, because the directory of the image is not created by the
  // program. The depfile's deps/sub is left missing on purpose: its parents are created.
  fs::create_directories(dir / "build");
  zt::RunResult r = run_zavo(
      {"asm", "game.asm", "-o", "build/game.nes", "--depfile", "deps/sub/game.d"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "OK: wrote build/game.nes\n");
  EXPECT_EQ(zt::read_file(dir / "deps/sub/game.d"),
            "build/game.nes: " + dir.str() + "/game.asm " + dir.str() + "/my\\ lib/util.inc\n");
}

// An unknown instruction is found in pass 1, and the message says so ahead of the file and line.
// Both --depfile and --warnings are given to show that a failure suppresses them too: stdout stays
// empty and no game.d appears.
TEST(AsmCommand, FailedAssemblyWritesNothing) {
  zt::TempDir dir;
  dir.write("game.asm", "NOP\nNOP\nFOO\n");
  zt::RunResult r =
      run_zavo({"asm", "game.asm", "-o", "game.bin", "--depfile", "game.d", "--warnings"}, dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(r.err.starts_with("ERROR: pass 1: " + dir.str() + "/game.asm:3: unknown instruction: FOO\n"))
      << r.err;
  EXPECT_FALSE(fs::exists(dir / "game.bin"));
  EXPECT_FALSE(fs::exists(dir / "game.d"));
}

TEST(AsmCommand, MissingFilesAndDirectoriesFailClearly) {
  zt::TempDir dir;
  dir.write("game.asm", "NOP\n");
  // A missing source must be named in the message, so that the user can tell which path was wrong.
  zt::RunResult missing = run_zavo({"asm", "nothere.asm", "-o", "game.bin"}, dir.path());
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_TRUE(missing.err.starts_with("ERROR: ")) << missing.err;
  EXPECT_NE(missing.err.find("nothere.asm"), std::string::npos) << missing.err;

  zt::RunResult no_dir = run_zavo({"asm", "game.asm", "-o", "out/game.bin"}, dir.path());
  EXPECT_EQ(no_dir.status, 1);
  EXPECT_EQ(no_dir.out, "");
  EXPECT_TRUE(no_dir.err.starts_with("ERROR: ")) << no_dir.err;
  EXPECT_FALSE(fs::exists(dir / "out"));  // the output directory is not created

  // A directory can be opened on some systems and fails only when read, so it needs a case of its
  // own beside the missing file.
  zt::RunResult dir_source = run_zavo({"asm", ".", "-o", "game.bin"}, dir.path());
  EXPECT_EQ(dir_source.status, 1);
  EXPECT_TRUE(dir_source.err.starts_with("ERROR: ")) << dir_source.err;
}

TEST(AsmCommand, WarningsOnlyOnRequestAndOnlyWhenThereAreAny) {
  struct Case {
    std::string source;
    std::vector<std::string> extra;
    std::string out;
  };
  // In the first row the jump uses its own label, so nothing is reported and the WARNINGS heading
  // is left out as well. The second has an unused label but no option, so it stays silent. In the
  // third, --warn is short for --warnings; the report follows the OK line on stdout and the exit
  // status remains 0.
  for (const Case& c : std::vector<Case>{
           {"start: JMP start\n", {"--warnings"}, "OK: wrote g.bin\n"},
           {"loop: NOP\n", {}, "OK: wrote g.bin\n"},
           {"loop: NOP\nzed: NOP\n", {"--warn"},
            "OK: wrote g.bin\nWARNINGS:\n  - unused label: loop (game.asm:1)\n"
            "  - unused label: zed (game.asm:2)\n"},
       }) {
    zt::TempDir dir;
    dir.write("game.asm", c.source);
    std::vector<std::string> args = {"game.asm", "-o", "g.bin"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    zt::RunResult r = run_zavo(args, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
  }
}

// -I directories first, then (nes-nrom only) the installation's sdk, sdk/nes, lib.
TEST(AsmCommand, IncludeDirectoryOrder) {
  // Every include file holds one byte of its own, so the image shows which copy was picked. Names
  // that exist in two places test one step of the order each; installonly.inc exists in the
  // installation's lib alone and shows that this last directory is searched at all.
  zt::FakeInstall install;
  install.write("sdk/common.inc", ".byte 2\n");
  install.write("sdk/both.inc", ".byte 3\n");
  install.write("sdk/nes/both.inc", ".byte 4\n");
  install.write("sdk/nes/nesonly.inc", ".byte 5\n");
  install.write("lib/nesonly.inc", ".byte 6\n");
  install.write("lib/libonly.inc", ".byte 7\n");
  install.write("lib/installonly.inc", ".byte 9\n");
  zt::TempDir project;
  project.write("inc/common.inc", ".byte 1\n");
  project.write("lib/libonly.inc", ".byte 8\n");
  project.write("game.asm",
                ".include \"common.inc\"\n.include \"both.inc\"\n.include \"nesonly.inc\"\n"
                ".include \"libonly.inc\"\n.include \"installonly.inc\"\n");

  zt::RunResult r = install.run(
      {"asm", "game.asm", "-o", "g.bin", "-I", "inc", "-I", "lib", "--target", "nes-nrom"},
      project.path());
  EXPECT_EQ(r.status, 0) << r.err;
  // common comes from -I inc (1, not 2), both from sdk (3, not 4), nesonly from sdk/nes (5, not
  // 6), and libonly from the project's lib (8, not 7). installonly is the 9.
  EXPECT_EQ(zt::hex_bytes(zt::read_bytes(project / "g.bin")), "01 03 05 08 09");

  // Without the target the installation is not searched: common.inc is still found through -Iinc,
  // so both.inc is the first include to fail. The attached form -Iinc is tried here as well.
  zt::RunResult plain = install.run({"asm", "game.asm", "-o", "p.bin", "-Iinc", "-Ilib"}, project.path());
  EXPECT_EQ(plain.status, 1);
  EXPECT_TRUE(plain.err.starts_with("ERROR: include file not found: both.inc")) << plain.err;
}

}  // namespace
