// The option parser with the program's real option tables, in process.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/command_table.h"

namespace {

// Feeds argument lists to the program's own option parsers and checks what comes back: the filled
// record, the words left over, or the exit status and the printed text. parse() picks one of three
// factories by name, runs the parser on two string streams and packs the outcome with both texts
// into one Parsed. Two tables hold the bulk of the cases, one of accepted command lines and one of
// refused ones; the single tests at the end cover the command word, the help exit and the help
// layout. Each call makes a new parser, so cases share no state.
struct Parsed {
  ParseOutcome outcome;
  std::string out;
  std::string err;
};

// Parses `args` with the parser of `command` ("" for the legacy form, "main"
// for the main parser).
Parsed parse(const std::string& command, const std::vector<std::string>& args) {
  // Any name other than "" and "main" must be one that find_command knows, because its result is
  // dereferenced at once.
  ArgParser parser = command.empty()      ? make_legacy_parser()
                     : command == "main" ? make_main_parser()
                                         : make_command_parser(*find_command(command));
  std::ostringstream out, err;
  // The two texts start empty and are filled in below, once parse has written to the streams.
  Parsed p{parser.parse(args, out, err), "", ""};
  p.out = out.str();
  p.err = err.str();
  return p;
}

// The last line of a usage error: "{prog}: error: {message}".
std::string error_line(const std::string& err) {
  // One closing newline is removed first, or rfind would find that one and the result would be
  // empty. For a text without any newline rfind gives npos, and npos + 1 wraps to 0, so the whole
  // text is returned.
  std::string s = err;
  if (!s.empty() && s.back() == '\n') s.pop_back();
  return s.substr(s.rfind('\n') + 1);
}

// The defaults let a short case leave out its tail, but the fields differ in what leaving out
// means. A value field named in neither values nor absent goes unchecked, while flags and include
// are compared in full: an empty flags_on demands that no flag is set, and an empty include that
// no directory was collected.
struct ValueCase {
  std::string command;
  std::vector<std::string> args;
  std::map<std::string, std::string> values = {};  // fields that must hold these texts
  std::vector<std::string> absent = {};            // fields that must be absent
  std::vector<std::string> flags_on = {};          // flags that must be set (all others false)
  std::vector<std::string> include = {};
};

class ParserValues : public testing::TestWithParam<ValueCase> {};

TEST_P(ParserValues, FillsTheRecord) {
  const ValueCase& c = GetParam();
  Parsed p = parse(c.command, c.args);
  // Comes before the field checks, so that a refused command line shows its error text instead of
  // a run of field mismatches.
  ASSERT_FALSE(p.outcome.exit_status) << p.err;
  EXPECT_EQ(p.err, "");
  const CliArgs& a = p.outcome.args;
  for (const auto& [field, value] : c.values) EXPECT_EQ(a.get(field), value) << field;
  // Absent is not the same as empty: "--symbols" followed by "" must give a present, empty text,
  // while leaving the option out must give nothing.
  for (const std::string& field : c.absent) EXPECT_FALSE(a.get(field)) << field;
  for (const auto& [field, on] : a.flags) {
    bool expected = std::find(c.flags_on.begin(), c.flags_on.end(), field) != c.flags_on.end();
    EXPECT_EQ(on, expected) << field;
  }
  // The loop above walks the flags the record holds, so it cannot notice an expected name that is
  // missing there. This one catches a misspelled or removed flag.
  for (const std::string& field : c.flags_on) EXPECT_TRUE(a.flags.count(field)) << field;
  EXPECT_EQ(a.include, c.include);
}

// The same spelling can act differently per command: "--map" takes a file name under asm ("m.map")
// but is a plain flag under build, where the word after it is not consumed. In the same way "game"
// after build's "--listing" becomes project_dir. Defaults fill in for arguments not given, not for
// empty ones: help without a topic gives "overview", help with "" keeps "".
INSTANTIATE_TEST_SUITE_P(
    Cases, ParserValues,
    testing::Values(
        // Defaults: value options absent, flags false, defaults filled in.
        ValueCase{"asm", {"game.asm", "-o", "game.bin"},
                  {{"source", "game.asm"}, {"output", "game.bin"}, {"target", "plain6502"},
                   {"pad_fill", "0FFh"}},
                  {"symbols", "listing", "mapfile", "hexfile", "bin_start", "bin_end", "depfile"},
                  {}, {}},
        // Options before the positional, --opt=value, -Xvalue, -X=value.
        ValueCase{"", {"-o", "a.bin", "game.asm"}, {{"source", "game.asm"}, {"output", "a.bin"}}},
        ValueCase{"asm", {"--output=a.bin", "game.asm"}, {{"output", "a.bin"}}},
        ValueCase{"asm", {"game.asm", "-oa.bin"}, {{"output", "a.bin"}}},
        ValueCase{"asm", {"game.asm", "-o=a.bin"}, {{"output", "a.bin"}}},
        // Unique prefixes of long options.
        ValueCase{"asm", {"game.asm", "--out", "a.bin", "--sym", "s.sym", "--pad", "0",
                          "--targ=nes-nrom", "--warn", "--verb", "--map", "m.map"},
                  {{"output", "a.bin"}, {"symbols", "s.sym"}, {"pad_fill", "0"},
                   {"target", "nes-nrom"}, {"mapfile", "m.map"}},
                  {}, {"warnings", "verbose"}},
        // -I repeats in order, in every spelling; elsewhere the last one counts.
        ValueCase{"asm", {"-Ia", "game.asm", "-I", "b", "--include", "c", "--include=d", "--inc", "e",
                          "-o", "x", "-o", "y", "--symbols", "s1", "--symbols", "s2"},
                  {{"output", "y"}, {"symbols", "s2"}}, {}, {}, {"a", "b", "c", "d", "e"}},
        // Empty values stay empty texts; a negative number is a value, not an option.
        ValueCase{"asm", {"game.asm", "-o", "a.bin", "--symbols", "", "--pad-fill=", "--bin-end", "-1"},
                  {{"symbols", ""}, {"pad_fill", ""}, {"bin_end", "-1"}}},
        // Bundled single-dash flags, the last one taking a value.
        ValueCase{"asm", {"game.asm", "-vIinc", "-o", "a.bin"}, {}, {}, {"verbose"}, {"inc"}},
        // After "--" everything is positional.
        ValueCase{"asm", {"-o", "a.bin", "--", "-odd.asm"}, {{"source", "-odd.asm"}}},
        ValueCase{"build", {},
                  {{"project_dir", "."}, {"pad_fill", "0FFh"}}, {"bin_start", "bin_end", "depfile"}},
        ValueCase{"build", {"--listing", "game", "--map", "--sym", "--hex", "--print", "--dry", "--dep",
                            "g.d", "--bin-s", "$8000", "--bin-e=$C000", "-v", "--warnings"},
                  {{"project_dir", "game"}, {"depfile", "g.d"}, {"bin_start", "$8000"},
                   {"bin_end", "$C000"}},
                  {}, {"listing", "map", "symbols", "hex", "print_plan", "dry_run", "verbose", "warnings"}},
        ValueCase{"run", {"game", "--emu", "fceux"}, {{"project_dir", "game"}, {"emulator", "fceux"}}},
        ValueCase{"run", {}, {{"project_dir", "."}}, {"emulator"}},
        ValueCase{"new", {"mygame"}, {{"name", "mygame"}, {"target", "nes-nrom"}, {"template", "hello"}}},
        ValueCase{"new", {"--templ", "reversi_famicom", "g"}, {{"template", "reversi_famicom"}}},
        ValueCase{"list", {}, {{"what", "all"}}},
        ValueCase{"list", {"--t", "sdk", "--l", "--d"}, {{"what", "sdk"}}, {}, {"tree", "long", "deps"}},
        ValueCase{"sdk-info", {"nes\\game.inc"}, {{"module", "nes\\game.inc"}}},
        ValueCase{"template-info", {"hello"}, {{"name", "hello"}}},
        ValueCase{"audit", {}, {{"project_dir", "."}}},
        ValueCase{"help", {}, {{"topic", "overview"}}},
        ValueCase{"help", {""}, {{"topic", ""}}},
        ValueCase{"main", {"--vers"}, {}, {}, {"version"}}));

// One refused command line. The program name in the expected text shows which parser refused it:
// "zavo6502 asm" for the command, plain "zavo6502" for the legacy form and the main parser.
struct ErrorCase {
  std::string command;
  std::vector<std::string> args;
  std::string error;  // the last line of the usage error
};

class ParserErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(ParserErrors, UsageErrorWithStatusTwo) {
  const ErrorCase& c = GetParam();
  Parsed p = parse(c.command, c.args);
  // Status 2 marks a usage error, in contrast to the 0 that a help request gives.
  ASSERT_EQ(p.outcome.exit_status, 2);
  EXPECT_EQ(p.out, "");
  // Only the common start of the usage text is compared, as the rest depends on the command; the
  // message itself is compared in full below.
  EXPECT_TRUE(p.err.starts_with("usage: zavo6502")) << p.err;
  EXPECT_EQ(error_line(p.err), c.error);
}

// Missing arguments are reported together in one message, and so are unknown options. "-o
// --warnings" fails because an option is not taken as a value, whereas "-1" was accepted as one
// above. "--bin" fits both --bin-start and --bin-end and is refused rather than resolved to the
// first. The choice lists are spelled out in order, so adding, removing or moving a template,
// target, topic group or command means changing these texts too.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParserErrors,
    testing::Values(
        ErrorCase{"asm", {}, "zavo6502 asm: error: the following arguments are required: source, -o/--output"},
        ErrorCase{"asm", {"game.asm"}, "zavo6502 asm: error: the following arguments are required: -o/--output"},
        ErrorCase{"", {"-o", "a.bin"}, "zavo6502: error: the following arguments are required: source"},
        ErrorCase{"asm", {"game.asm", "-o", "a", "--target", "c64"},
                  "zavo6502 asm: error: argument --target: invalid choice: 'c64' (choose from "
                  "'plain6502', 'nes-nrom')"},
        ErrorCase{"asm", {"game.asm", "more.asm", "-o", "a"},
                  "zavo6502 asm: error: unrecognized arguments: more.asm"},
        ErrorCase{"asm", {"game.asm", "-o", "a", "--bogus", "-x"},
                  "zavo6502 asm: error: unrecognized arguments: --bogus -x"},
        ErrorCase{"asm", {"game.asm", "-o"}, "zavo6502 asm: error: argument -o/--output: expected one argument"},
        ErrorCase{"asm", {"game.asm", "-o", "--warnings"},
                  "zavo6502 asm: error: argument -o/--output: expected one argument"},
        ErrorCase{"asm", {"game.asm", "-o", "a", "--bin", "0"},
                  "zavo6502 asm: error: ambiguous option: --bin could match --bin-start, --bin-end"},
        ErrorCase{"asm", {"game.asm", "-o", "a", "--h"},
                  "zavo6502 asm: error: ambiguous option: --h could match --help, --hex"},
        ErrorCase{"asm", {"game.asm", "-o", "a", "--warnings=yes"},
                  "zavo6502 asm: error: argument --warnings: ignored explicit argument 'yes'"},
        ErrorCase{"build", {"--version"}, "zavo6502 build: error: unrecognized arguments: --version"},
        ErrorCase{"build", {"-o", "x.bin"}, "zavo6502 build: error: unrecognized arguments: -o"},
        ErrorCase{"build", {"--emulator", "fceux"}, "zavo6502 build: error: unrecognized arguments: --emulator"},
        ErrorCase{"build", {"a", "b"}, "zavo6502 build: error: unrecognized arguments: b"},
        ErrorCase{"new", {}, "zavo6502 new: error: the following arguments are required: name"},
        ErrorCase{"new", {"g", "--template", "nosuch"},
                  "zavo6502 new: error: argument --template: invalid choice: 'nosuch' (choose from "
                  "'hello', 'sprite', 'pad', 'sound', 'ppu', 'chr_sprite', 'text', 'scroll', "
                  "'side_scroll', 'mml_sound', 'action_game', 'map_collision', 'galaxy_shooter', "
                  "'block_breaker', 'multi_file_demo', 'diagnostics_demo', 'block_breaker_sdk', "
                  "'shooter_sdk', 'reversi_famicom')"},
        ErrorCase{"new", {"g", "--target", "plain6502"},
                  "zavo6502 new: error: argument --target: invalid choice: 'plain6502' (choose from 'nes-nrom')"},
        ErrorCase{"list", {"foo"},
                  "zavo6502 list: error: argument what: invalid choice: 'foo' (choose from 'all', "
                  "'templates', 'sdk', 'examples', 'help')"},
        ErrorCase{"sdk-info", {}, "zavo6502 sdk-info: error: the following arguments are required: module"},
        ErrorCase{"doctor", {"x"}, "zavo6502 doctor: error: unrecognized arguments: x"},
        ErrorCase{"help", {"a", "b"}, "zavo6502 help: error: unrecognized arguments: b"},
        ErrorCase{"main", {"--version", "bogus"},
                  "zavo6502: error: argument command: invalid choice: 'bogus' (choose from 'asm', "
                  "'new', 'build', 'run', 'list', 'sdk-info', 'template-info', 'doctor', 'audit', "
                  "'help')"}));

// The main parser takes its own options up to the first plain word and leaves what follows unread.
// Here the first --version sets the flag, "build" becomes the command, and the second --version
// lands in rest with "-o" and "x", although the main parser knows that option. The command word
// itself is not part of rest.
TEST(Parser, MainParserStopsAtTheCommandWord) {
  Parsed p = parse("main", {"--version", "build", "--version", "-o", "x"});
  ASSERT_FALSE(p.outcome.exit_status);
  EXPECT_TRUE(p.outcome.args.flag("version"));
  EXPECT_EQ(p.outcome.args.command, "build");
  EXPECT_EQ(p.outcome.rest, (std::vector<std::string>{"--version", "-o", "x"}));
}

// Help wins over errors that would otherwise be reported: "-h" alone lacks both the source and -o,
// and "--bogus" after "--hel" is never complained about. "-vh" shows that it also works as the
// last letter of a bundle.
TEST(Parser, HelpEndsParsingWithStatusZero) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-h"}, {"game.asm", "--help"}, {"--hel", "--bogus"}, {"-vh"}}) {
    Parsed p = parse("asm", args);
    ASSERT_EQ(p.outcome.exit_status, 0) << args.front();
    // Help goes to the output stream, the reverse of usage errors, which leave that stream empty.
    EXPECT_EQ(p.err, "");
    EXPECT_TRUE(p.out.starts_with("usage: zavo6502 asm [-h] -o OUTPUT")) << p.out;
  }
}

// Every option of every command shows up in its help with its help text.
TEST(Parser, GeneratedHelpListsOptionsAndCommands) {
  Parsed main = parse("main", {"-h"});
  EXPECT_NE(main.out.find("ZAVO6502 v2.0 - 6502/NES SDK development tool"), std::string::npos);
  EXPECT_NE(main.out.find("  --version             show version\n"), std::string::npos);
  // The rows come from COMMANDS itself, so a command added to the table is checked here without a
  // change to the test.
  for (const CommandSpec& c : COMMANDS) {
    std::string row = "  " + std::string(c.name);
    // Help texts start at column 24. "  list" is 6 characters long and gets 18 blanks; a name of
    // more than 22 characters would be cut by resize, and the row would no longer match.
    row.resize(24, ' ');
    EXPECT_NE(main.out.find(row + std::string(c.help) + "\n"), std::string::npos) << c.name;
  }
  // The legacy form has its own title line, so both titles are checked.
  Parsed legacy = parse("", {"--help"});
  EXPECT_NE(legacy.out.find("ZAVO6502 v2.0 - 6502/NES oriented assembler"), std::string::npos);
  EXPECT_NE(legacy.out.find("  --map MAPFILE         write map file\n"), std::string::npos);
  // This label takes 28 characters with its indent and runs past column 24, so the help text moves
  // to the next line, indented by 24 blanks. The --map label above needs just 15 and shares its
  // line with the text.
  EXPECT_NE(legacy.out.find("  -o OUTPUT, --output OUTPUT\n                        output binary/ROM file\n"),
            std::string::npos);
  Parsed run = parse("run", {"-h"});
  // At 21 characters this label still leaves room before column 24, so three blanks follow and the
  // text stays on the same line.
  EXPECT_NE(run.out.find("  --emulator EMULATOR   emulator executable, e.g. fceux, mesen, nestopia\n"),
            std::string::npos);
}

}  // namespace
