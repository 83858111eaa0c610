// The program's entry: legacy form or command, --version, help, usage errors.
#include <gtest/gtest.h>

#include "test_support.h"

namespace {

using zt::run_zavo;

// Runs the program afresh on each call and keeps only its standard output. Comparing with it shows
// that two ways of asking agree; the wording itself is pinned by the literal prefix and suffix in
// NoArgumentsPrintsTheOverview.
std::string overview() { return run_zavo({"help", "overview"}).out; }

TEST(Entry, NoArgumentsPrintsTheOverview) {
  zt::RunResult r = run_zavo({});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(r.out.starts_with("ZAVO6502 v2.0 - 6502/NES SDK assembler\n\nUsage:\n")) << r.out;
  EXPECT_TRUE(r.out.ends_with("  zavo6502 audit [PROJECT_DIR]\n\n")) << r.out;
  EXPECT_EQ(r.out, overview());
}

struct VersionCase {
  // The words after the program name, in order, since their order is what these cases vary.
  std::vector<std::string> args;
  int status;
  std::string out;
};

class Version : public testing::TestWithParam<VersionCase> {};

// Each case starts in its own empty directory, so anything a command wrote there would show up in
// the last check.
TEST_P(Version, OnlyBeforeTheCommandWord) {
  zt::TempDir dir;
  zt::RunResult r = run_zavo(GetParam().args, dir.path());
  EXPECT_EQ(r.status, GetParam().status) << r.err;
  EXPECT_EQ(r.out, GetParam().out);
  // `--version build` must not have built anything.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// With `--version` first, the words after it must be ignored: `new game` prints the version and
// creates nothing. After a command word it is a usage error, with status 2 and an empty standard
// output.
INSTANTIATE_TEST_SUITE_P(
    Cases, Version,
    testing::Values(VersionCase{{"--version"}, 0, "ZAVO6502 v2.1.7\n"},
                    VersionCase{{"--version", "build"}, 0, "ZAVO6502 v2.1.7\n"},
                    VersionCase{{"--version", "new", "game"}, 0, "ZAVO6502 v2.1.7\n"},
                    VersionCase{{"--version", "help", "mml"}, 0, "ZAVO6502 v2.1.7\n"},
                    VersionCase{{"build", "--version"}, 2, ""},
                    VersionCase{{"asm", "a.asm", "-o", "a.bin", "--version"}, 2, ""},
                    // Not a command word, so the legacy parser reads it.
                    VersionCase{{"--vers"}, 2, ""}));

TEST(Entry, UsageErrorsGoToStandardErrorWithStatusTwo) {
  struct Case {
    std::vector<std::string> args;
    std::string last_line;
  };
  for (const Case& c : std::vector<Case>{
           {{"build", "--version"}, "zavo6502 build: error: unrecognized arguments: --version"},
           // A source named like a command word needs `asm`.
           {{"build", "-o", "x.bin"}, "zavo6502 build: error: unrecognized arguments: -o"},
           {{"asm", "game.asm"}, "zavo6502 asm: error: the following arguments are required: -o/--output"},
           {{"game.asm", "-o", "g.bin", "--target", "c64"},
            "zavo6502: error: argument --target: invalid choice: 'c64' (choose from 'plain6502', "
            "'nes-nrom')"},
           {{"list", "sdk", "extra"}, "zavo6502 list: error: unrecognized arguments: extra"},
       }) {
    zt::RunResult r = run_zavo(c.args);
    EXPECT_EQ(r.status, 2) << c.args.front();
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.starts_with("usage: zavo6502")) << r.err;
    // The newline in front makes the message fill the whole last line, so it must follow the usage
    // text and nothing may come after it.
    EXPECT_TRUE(r.err.ends_with("\n" + c.last_line + "\n")) << r.err;
  }
}

TEST(Entry, HelpOptionPrintsGeneratedHelp) {
  zt::RunResult main = run_zavo({"-h"});
  EXPECT_EQ(main.status, 0);
  EXPECT_EQ(main.err, "");
  EXPECT_EQ(main.out, run_zavo({"--help"}).out);
  EXPECT_NE(main.out.find("\ncommands:\n  asm                   assemble a source file\n"),
            std::string::npos);

  zt::RunResult list = run_zavo({"list", "-h"});
  EXPECT_EQ(list.status, 0);
  // The full text is compared, so a change to an option, its description, the wrapping or the
  // column width has to be repeated here.
  EXPECT_EQ(list.out,
            "usage: zavo6502 list [-h] [--long] [--deps] [--tree]\n"
            "                     [{all,templates,sdk,examples,help}]\n"
            "\n"
            "list available templates, SDK modules, examples, or help topics\n"
            "\n"
            "positional arguments:\n"
            "  {all,templates,sdk,examples,help}\n"
            "\n"
            "options:\n"
            "  -h, --help            show this help message and exit\n"
            "  --long                show descriptions\n"
            "  --deps                show direct .include dependencies for SDK modules\n"
            "  --tree                show SDK include tree\n");

  // `game.asm` is no command word, so the legacy form answers. The test creates no such source:
  // help must come without one being read.
  zt::RunResult legacy = run_zavo({"game.asm", "--help"});
  EXPECT_EQ(legacy.status, 0);
  EXPECT_NE(legacy.out.find("\nZAVO6502 v2.0 - 6502/NES oriented assembler\n"), std::string::npos);
}

TEST(Entry, HelpCommandGoesToTheTopics) {
  zt::RunResult r = run_zavo({"help", "mml"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out.starts_with("Tiny MML support, v0.7:\n")) << r.out;
  EXPECT_EQ(run_zavo({"help"}).out, overview());
  // An unknown topic ends with 1, not the 2 of a usage error.
  EXPECT_EQ(run_zavo({"help", "nosuch"}).status, 1);
}

TEST(Entry, OutputThatCannotBeWrittenFails) {
  // Linux's /dev/full can be opened, but writes to it fail as if the disk were full.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // With `sh -c`, the argument after the script becomes `$0`, so the program's path needs no
  // quoting inside the script text. Only standard output is redirected, which leaves the error
  // message to be captured.
  zt::RunResult r = zt::run_program("sh", {"-c", "exec \"$0\" list >/dev/full", zt::zavo_bin()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "ERROR: cannot write to standard output\n");
}

}  // namespace
