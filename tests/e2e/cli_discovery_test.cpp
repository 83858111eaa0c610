// The discovery commands (list, sdk-info, template-info, doctor) over small
// installations made in a temporary directory.
#include <gtest/gtest.h>

#include "cli_install_fixture.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// These topics do not depend on the installation: the same text is expected when nothing is
// installed.
const char* const HELP_SECTION =
    "HELP TOPICS\n  chr\n  diagnostics\n  directives\n  examples\n  game\n  library\n  mml\n"
    "  multi\n  nes\n  nmi\n  options\n  overview\n  ppu\n  project\n  pseudo\n  sdk\n"
    "  sprites\n  templates\n\n";

// No file written by SetUp contains these descriptions, so the expected texts cannot have been
// read from the modules or templates. They have to match the program's output byte for byte.
const char* const HELLO_DESCRIPTION = "最小構成のNROM起動サンプル。RESET/NMI/IRQとCHR空データの確認用。";
const char* const GAME_DESCRIPTION =
    "標準ゲーム骨格ライブラリ。状態定数、ゲーム用ZP、BOOT支援、スコア支援。";
const char* const NES_DESCRIPTION = "NES SDK総合インクルード。基本モジュールをまとめて読み込む。";
const char* const PAD_DESCRIPTION = "標準コントローラ読み取り、pad1_state/pad1_new管理。";
const char* const PPU_DESCRIPTION = "PPU初期化、VBlank待ち、VRAMアドレス、スクロール、BG転送。";

// 45 macros exceed the 40 names that sdk-info prints, which forces the shortened list. The DEFINE
// comes after them to show that shortening the macros does not stop the search for defines.
std::string many_macros() {
  std::string text;
  for (int i = 1; i <= 45; ++i) text += "MACRO M" + std::to_string(i) + "\n";
  return text + "DEFINE D1 1\n";
}

// An installation with a little of everything, and names chosen so that
// component-wise sorting differs from plain text sorting (nes/ before nes-x/).
class Discovery : public testing::Test {
 protected:
  void SetUp() override {
    // Covers how a dependency line is recognized: indentation, doubled spaces and a trailing
    // comment are accepted, while "include" without its dot is not counted. The indented DEFINE
    // must be found too.
    in.write("sdk/nes/nes.inc",
             "; umbrella\n.include \"nes/ppu.inc\"\n  .include  \"nes/pad.inc\" ; pads\n"
             "include \"nodot.inc\"\nDEFINE PPUCTRL $2000\n DEFINE PPUMASK $2001\nMACRO NES_INIT\n");
    // GAME_SCORE takes a parameter, which must not show up in the macro list.
    in.write("sdk/nes/game.inc", ".include \"nes/nes.inc\"\nMACRO GAME_BOOT\nMACRO GAME_SCORE a\n");
    in.write("sdk/nes/ppu.inc", ".macro lower_only\n.endm\n");
    in.write("sdk/nes/pad.inc", "DEFINE PAD_A 1\n");
    // The repeated include is deliberate: dependencies are listed as written, without removing
    // duplicates.
    in.write("sdk/nes/sub/deep.inc", ".include \"nes/nes.inc\"\n.include \"nes/nes.inc\"\n");
    in.write("sdk/nes/readme.txt", "not a module\n");
    in.write("sdk/nes-x/extra.inc", many_macros());
    in.write("sdk/top.inc", "");
    // Not an SDK module, since modules are taken from sdk; it must not raise the count of 7.
    in.write("lib/nes_nrom.inc", "");
    in.write("templates/hello/zavo_project.toml",
             "[build]\nsource = \"main.asm\"\noutput = \"build/hello.nes\"\n");
    in.write("templates/hello/main.asm", "NOP\n");
    // With assets-b.txt this tests the file order. As plain text "-" (2D) sorts before "/" (2F)
    // and would put assets-b.txt first; compared by component, assets comes before assets-b.txt.
    in.write("templates/hello/assets/chr/a.chr", "");
    in.write("templates/hello/assets-b.txt", "");
    // A directory without a project file still counts as a template; it is listed without an
    // output.
    in.write("templates/mine/src/x.asm", "");
    // The byte FF is never valid in UTF-8, and the output key stands outside any [build] table.
    // list shows this template without an output, while template-info still finds z.nes.
    in.write("templates/Zed/zavo_project.toml", "output = \"z.nes\"\xFF\n");
    in.write("templates/notadir.txt", "");
    // Of these six names the first three are expected in the listing. The other three are near
    // misses: another number, another letter case, and a plain file instead of a directory.
    in.mkdir("examples");
    in.mkdir("examples_v2_1_7");
    in.mkdir("galaxy114");
    in.mkdir("galaxy116");
    in.mkdir("Examples");
    in.write("examples.txt", "");
  }

  zt::RunResult run(const std::vector<std::string>& args) const { return in.run(args); }

  zt::FakeInstall in;
};

// Zed comes first because uppercase letters have lower byte values than lowercase ones.
const std::string TEMPLATES_SECTION = "TEMPLATES\n  Zed\n  hello -> build/hello.nes\n  mine\n\n";
// Unlike the other sections this one has no closing blank line, so that a case can append either
// the blank line or the include tree.
const std::string SDK_PATHS =
    "SDK MODULES\n  sdk/nes/game.inc\n  sdk/nes/nes.inc\n  sdk/nes/pad.inc\n  sdk/nes/ppu.inc\n"
    "  sdk/nes/sub/deep.inc\n  sdk/nes-x/extra.inc\n  sdk/top.inc\n";
const std::string EXAMPLES_SECTION = "EXAMPLES / SAMPLE SETS\n  examples\n  examples_v2_1_7\n  galaxy114\n\n";

struct ListCase {
  std::vector<std::string> args;
  std::string out;
};

// Each case is a separate test, so SetUp builds a fresh installation for every one of them.
class ListOutput : public Discovery, public testing::WithParamInterface<ListCase> {};

TEST_P(ListOutput, Exact) {
  zt::RunResult r = run(GetParam().args);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, GetParam().out);
}

// Plain module listings keep the sdk/ prefix, while --long, --deps and the tree drop it. The tree
// goes one level deep: under game.inc stands nes.inc, but not what nes.inc includes. --deps prints
// descriptions as well. A template without a description says so, whereas a module without one
// gets no line. Options that do not apply to a section, such as --tree with templates, change
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListOutput,
    testing::Values(
        ListCase{{"list"}, TEMPLATES_SECTION + SDK_PATHS + "\n" + EXAMPLES_SECTION + HELP_SECTION},
        ListCase{{"list", "all", "--tree"},
                 TEMPLATES_SECTION + SDK_PATHS +
                     "\nSDK INCLUDE TREE\n  nes/game.inc\n    -> nes/nes.inc\n  nes/nes.inc\n"
                     "    -> nes/ppu.inc\n    -> nes/pad.inc\n  nes/pad.inc\n  nes/ppu.inc\n"
                     "  nes/sub/deep.inc\n    -> nes/nes.inc\n    -> nes/nes.inc\n  nes-x/extra.inc\n"
                     "  top.inc\n\n" +
                     EXAMPLES_SECTION + HELP_SECTION},
        ListCase{{"list", "templates"}, TEMPLATES_SECTION},
        ListCase{{"list", "templates", "--deps", "--tree"}, TEMPLATES_SECTION},
        ListCase{{"list", "templates", "--long"},
                 "TEMPLATES\n  Zed\n      (no description)\n  hello -> build/hello.nes\n      " +
                     std::string(HELLO_DESCRIPTION) + "\n  mine\n      (no description)\n\n"},
        ListCase{{"list", "sdk"}, SDK_PATHS + "\n"},
        ListCase{{"list", "sdk", "--long"},
                 "SDK MODULES\n  nes/game.inc\n      " + std::string(GAME_DESCRIPTION) +
                     "\n  nes/nes.inc\n      " + NES_DESCRIPTION + "\n  nes/pad.inc\n      " +
                     PAD_DESCRIPTION + "\n  nes/ppu.inc\n      " + PPU_DESCRIPTION +
                     "\n  nes/sub/deep.inc\n  nes-x/extra.inc\n  top.inc\n\n"},
        ListCase{{"list", "sdk", "--deps"},
                 "SDK MODULES\n  nes/game.inc\n      " + std::string(GAME_DESCRIPTION) +
                     "\n      deps: nes/nes.inc\n  nes/nes.inc\n      " + NES_DESCRIPTION +
                     "\n      deps: nes/ppu.inc, nes/pad.inc\n  nes/pad.inc\n      " + PAD_DESCRIPTION +
                     "\n      deps: (none)\n  nes/ppu.inc\n      " + PPU_DESCRIPTION +
                     "\n      deps: (none)\n  nes/sub/deep.inc\n      deps: nes/nes.inc, nes/nes.inc\n"
                     "  nes-x/extra.inc\n      deps: (none)\n  top.inc\n      deps: (none)\n\n"},
        ListCase{{"list", "examples", "--long"}, EXAMPLES_SECTION},
        ListCase{{"list", "help"}, HELP_SECTION}));

// An empty installation is no error for list, which prints bare headings, but doctor exits with 1
// and names all three files it requires.
TEST(DiscoveryEmpty, NothingInstalled) {
  zt::FakeInstall in;
  zt::RunResult list = in.run({"list"});
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(list.out, "TEMPLATES\n\nSDK MODULES\n\nEXAMPLES / SAMPLE SETS\n\n" + std::string(HELP_SECTION));

  zt::RunResult doctor = in.run({"doctor"});
  EXPECT_EQ(doctor.status, 1);
  // The runtime text varies with the environment, so the line is cut from the actual output and
  // put back into the expected text. Everything around it is then compared exactly, and the line
  // itself just has to hold more than its label.
  std::string runtime_line = doctor.out.substr(doctor.out.find("  runtime    : "));
  runtime_line = runtime_line.substr(0, runtime_line.find('\n') + 1);
  EXPECT_GT(runtime_line.size(), std::string("  runtime    : \n").size());
  EXPECT_EQ(doctor.out, "ZAVO6502 doctor\n  script     : " + in.str() + "\n  version    : v2.1.7\n" +
                            runtime_line +
                            "  templates  : 0\n  sdk modules: 0\n  examples   : 0\n"
                            "  status     : WARNING\n    missing: sdk/nes/nes.inc\n"
                            "    missing: sdk/nes/game.inc\n"
                            "    missing: templates/hello/zavo_project.toml\n");
}

TEST_F(Discovery, DoctorOk) {
  zt::RunResult r = run({"doctor"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out.starts_with("ZAVO6502 doctor\n  script     : " + in.str() +
                                "\n  version    : v2.1.7\n  runtime    : "))
      << r.out;
  // The counts follow from SetUp: templates Zed, hello and mine; five modules under sdk/nes plus
  // extra.inc and top.inc; and three example sets. The tips appear with status OK, while a WARNING
  // report ends with its missing files.
  EXPECT_TRUE(r.out.ends_with(
      "\n  templates  : 3\n  sdk modules: 7\n  examples   : 3\n  status     : OK\nTips:\n"
      "  zavo6502 list templates --long\n  zavo6502 list sdk --long --deps\n"
      "  zavo6502 sdk-info nes/game.inc\n  zavo6502 new test --target nes-nrom --template hello\n"
      "  zavo6502 build test --listing --map --symbols\n"))
      << r.out;
}

TEST_F(Discovery, DoctorNamesOnlyTheMissingFile) {
  // Takes away one of the three required files, and with it one template, so the count drops from
  // 3 to 2.
  fs::remove_all(in.dir() / "templates/hello");
  in.mkdir("sdk/nes/dir.inc");  // a directory is no module
  zt::RunResult r = run({"doctor"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.out.ends_with("  templates  : 2\n  sdk modules: 7\n  examples   : 3\n"
                              "  status     : WARNING\n    missing: templates/hello/zavo_project.toml\n"))
      << r.out;
}

TEST_F(Discovery, ProgramReachedThroughASymbolicLinkUsesItsOwnDirectory) {
  // This directory holds nothing but the link. Finding the templates therefore proves that the
  // program follows the link to its real location before looking for its installation.
  zt::TempDir elsewhere;
  fs::create_symlink(in.dir() / "zavo6502", elsewhere / "zavo6502");
  zt::RunResult r = zt::run_program((elsewhere / "zavo6502").string(), {"list", "templates"});
  EXPECT_EQ(r.out, TEMPLATES_SECTION);
}

struct InfoCase {
  std::vector<std::string> args;
  int status;
  std::string out;
};

class InfoOutput : public Discovery, public testing::WithParamInterface<InfoCase> {};

// The empty stderr is expected for the failing cases too: a "not found" message goes to stdout,
// and the exit status alone marks the failure.
TEST_P(InfoOutput, Exact) {
  zt::RunResult r = run(GetParam().args);
  EXPECT_EQ(r.status, GetParam().status);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, GetParam().out);
}

// game.inc has no DEFINE, so the defines line is missing altogether instead of saying "(none)", as
// direct deps does.
const std::string GAME_INFO = "SDK MODULE: nes/game.inc\n  description: " + std::string(GAME_DESCRIPTION) +
                              "\n  direct deps : nes/nes.inc\n  macros      : GAME_BOOT, GAME_SCORE\n";

// M1 to M40 are joined by commas, then " ..." stands for the remaining five.
std::string extra_info() {
  std::string macros;
  for (int i = 1; i <= 40; ++i) macros += (i > 1 ? ", M" : "M") + std::to_string(i);
  return "SDK MODULE: nes-x/extra.inc\n  direct deps : (none)\n  macros      : " + macros +
         " ...\n  defines     : D1\n";
}

const std::string HELLO_INFO = "TEMPLATE: hello\n  description: " + std::string(HELLO_DESCRIPTION) +
                               "\n  project file: templates/hello/zavo_project.toml\n"
                               "  output      : build/hello.nes\n  files:\n    - assets/chr/a.chr\n"
                               "    - assets-b.txt\n    - main.asm\n    - zavo_project.toml\n";

const std::string SDK_NOT_FOUND_TAIL = "Try: zavo6502 list sdk --long\n";
const std::string TEMPLATE_NOT_FOUND_TAIL = "Try: zavo6502 list templates --long\n";

// A module query matches the end of the module name: "me.inc" finds nes/game.inc, and "p.inc"
// finds both deep.inc and top.inc. Backslashes are accepted as separators, yet a failed query is
// echoed as typed. Template names must match exactly, which is why an empty name, ".." and a path
// leading to a real template are all refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, InfoOutput,
    testing::Values(
        InfoCase{{"sdk-info", "game.inc"}, 0, GAME_INFO},
        InfoCase{{"sdk-info", "nes/game.inc"}, 0, GAME_INFO},
        InfoCase{{"sdk-info", "nes\\game.inc"}, 0, GAME_INFO},
        InfoCase{{"sdk-info", "me.inc"}, 0, GAME_INFO},
        InfoCase{{"sdk-info", "nes/nes.inc"}, 0,
                 "SDK MODULE: nes/nes.inc\n  description: " + std::string(NES_DESCRIPTION) +
                     "\n  direct deps : nes/ppu.inc, nes/pad.inc\n  macros      : NES_INIT\n"
                     "  defines     : PPUCTRL, PPUMASK\n"},
        // Only `.macro` definitions: no macros line.
        InfoCase{{"sdk-info", "ppu.inc"}, 0,
                 "SDK MODULE: nes/ppu.inc\n  description: " + std::string(PPU_DESCRIPTION) +
                     "\n  direct deps : (none)\n"},
        // Several matches, in module order.
        InfoCase{{"sdk-info", "p.inc"}, 0,
                 "SDK MODULE: nes/sub/deep.inc\n  direct deps : nes/nes.inc, nes/nes.inc\n"
                 "SDK MODULE: top.inc\n  direct deps : (none)\n"},
        InfoCase{{"sdk-info", "extra.inc"}, 0, extra_info()},
        InfoCase{{"sdk-info", "nothing.inc"}, 1, "SDK module not found: nothing.inc\n" + SDK_NOT_FOUND_TAIL},
        InfoCase{{"sdk-info", "x\\nothing.inc"}, 1,
                 "SDK module not found: x\\nothing.inc\n" + SDK_NOT_FOUND_TAIL},
        InfoCase{{"template-info", "hello"}, 0, HELLO_INFO},
        InfoCase{{"template-info", "mine"}, 0, "TEMPLATE: mine\n  files:\n    - src/x.asm\n"},
        // Not valid UTF-8: the bad byte is dropped and the output still found.
        InfoCase{{"template-info", "Zed"}, 0,
                 "TEMPLATE: Zed\n  project file: templates/Zed/zavo_project.toml\n"
                 "  output      : z.nes\n  files:\n    - zavo_project.toml\n"},
        InfoCase{{"template-info", "nosuch"}, 1, "Template not found: nosuch\n" + TEMPLATE_NOT_FOUND_TAIL},
        InfoCase{{"template-info", "notadir.txt"}, 1,
                 "Template not found: notadir.txt\n" + TEMPLATE_NOT_FOUND_TAIL},
        // Only a template's own directory name counts.
        InfoCase{{"template-info", "../templates/hello"}, 1,
                 "Template not found: ../templates/hello\n" + TEMPLATE_NOT_FOUND_TAIL},
        InfoCase{{"template-info", ""}, 1, "Template not found: \n" + TEMPLATE_NOT_FOUND_TAIL},
        InfoCase{{"template-info", ".."}, 1, "Template not found: ..\n" + TEMPLATE_NOT_FOUND_TAIL}));

// Every name ends with the empty string, so all seven modules are printed. For template-info the
// same empty query is an error.
TEST_F(Discovery, EmptyModuleQueryMatchesEveryModule) {
  zt::RunResult r = run({"sdk-info", ""});
  EXPECT_EQ(r.status, 0);
  size_t count = 0;
  // Each heading starts one module's report, so counting headings counts the matches without
  // fixing their text.
  for (size_t at = r.out.find("SDK MODULE: "); at != std::string::npos; at = r.out.find("SDK MODULE: ", at + 1))
    ++count;
  EXPECT_EQ(count, 7u);
}

TEST_F(Discovery, UnreadableProjectFileInTemplateInfoIsAnError) {
  // A directory under the project file's name exists but cannot be read as a file, which gives a
  // read error without relying on permissions.
  in.mkdir("templates/broken/zavo_project.toml");
  zt::RunResult r = run({"template-info", "broken"});
  EXPECT_EQ(r.status, 1);
  // The name and project file lines are already printed when reading fails, so they stay on stdout
  // and the error goes to stderr.
  EXPECT_EQ(r.out, "TEMPLATE: broken\n  project file: templates/broken/zavo_project.toml\n");
  EXPECT_TRUE(r.err.starts_with("ERROR: ")) << r.err;
  // list shows the template, without an output suffix.
  EXPECT_NE(run({"list", "templates"}).out.find("\n  broken\n"), std::string::npos);
}

}  // namespace
