// The dependency file writer and the reading of numeric options.
#include <gtest/gtest.h>

#include "base/asm_error.h"
#include "cli/cli_num.h"
#include "output/depfile.h"
#include "test_support.h"

namespace {

// Writes dependency files into temporary directories and compares the whole file with an expected
// text, then checks that option texts become numbers or are refused. A case's target and deps go
// through write_depfile and come back through read_file, so escaping, order and the final newline
// are all compared byte for byte. Both halves expect failures as AsmError. The file tests make
// their own TempDir, so they share no state.
struct DepfileCase {
  std::string target;
  std::vector<std::string> deps;
  std::string line;
};

class Depfile : public testing::TestWithParam<DepfileCase> {};

TEST_P(Depfile, WritesOneEscapedLine) {
  zt::TempDir dir;
  std::string path = (dir / "out/sub/game.d").string();  // parents are created
  write_depfile(path, GetParam().target, GetParam().deps);
  EXPECT_EQ(zt::read_file(path), GetParam().line);
}

// The second case names /p/a.asm twice and expects it once; the third keeps /b.inc at its first
// place, ahead of /a.asm. Two blanks in a row get two backslashes, and an empty list still leaves
// the colon and one blank.
INSTANTIATE_TEST_SUITE_P(
    Cases, Depfile,
    testing::Values(
        DepfileCase{"/p/build/game.nes", {"/p/main.asm", "/p/my lib/util.inc"},
                    "/p/build/game.nes: /p/main.asm /p/my\\ lib/util.inc\n"},
        DepfileCase{"/p/out dir/game.nes", {"/p/a.asm", "/p/a.asm", "/p/b c.inc"},
                    "/p/out\\ dir/game.nes: /p/a.asm /p/b\\ c.inc\n"},
        // Repeats dropped wherever they stand; only blanks are escaped.
        DepfileCase{"build/game.nes", {"/b.inc", "/a.asm", "/b.inc", "/t\tab#$.inc"},
                    "build/game.nes: /b.inc /a.asm /t\tab#$.inc\n"},
        DepfileCase{"a  b", {}, "a\\ \\ b: \n"}));

TEST(Depfile, ReplacesAnEarlierFile) {
  zt::TempDir dir;
  // The old text is longer than the new one, so bytes left over from it would show in the
  // comparison.
  std::string path = dir.write("game.d", "old contents that are longer\n").string();
  write_depfile(path, "t", {"d"});
  EXPECT_EQ(zt::read_file(path), "t: d\n");
}

TEST(Depfile, UnwritableLocationIsAnAsmError) {
  zt::TempDir dir;
  // A regular file stands where the path needs a directory, so game.d cannot be created below it.
  dir.write("file", "x");
  EXPECT_THROW(write_depfile((dir / "file/game.d").string(), "t", {}), AsmError);
}

struct NumCase {
  std::string text;
  Int value;
};

class CliNum : public testing::TestWithParam<NumCase> {};

TEST_P(CliNum, ReadsEveryNumberForm) {
  EXPECT_EQ(parse_cli_num(GetParam().text), GetParam().value);
}

// The texts are expressions, not just literals: "<$1234" keeps the low byte, 0x34, and "*" counts
// as 0, which makes "*+2" equal 2.
INSTANTIATE_TEST_SUITE_P(Cases, CliNum,
                         testing::Values(NumCase{"$8000", 0x8000}, NumCase{"8000h", 0x8000},
                                         NumCase{"0x8000", 0x8000}, NumCase{"32768", 32768},
                                         NumCase{"1<<15", 32768}, NumCase{"<$1234", 0x34},
                                         NumCase{"0FFh", 255}, NumCase{"0", 0}, NumCase{"*", 0},
                                         NumCase{"*+2", 2}));

TEST(CliNum, AbsentStaysAbsent) { EXPECT_EQ(parse_cli_num(std::nullopt), std::nullopt); }

TEST(CliNum, NamesAndBadTextsFail) {
  try {
    parse_cli_num(std::string("start"));
    FAIL() << "no error";
  } catch (const AsmError& e) {
    EXPECT_EQ(e.message(), "undefined symbol: start in expression: start");
  }
  EXPECT_THROW(parse_cli_num(std::string("")), AsmError);
  EXPECT_THROW(parse_cli_num(std::string("$")), AsmError);
}

}  // namespace
