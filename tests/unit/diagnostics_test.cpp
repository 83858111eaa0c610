/*
 * Checks the text an Assembler builds for a failure: format_diagnostic joins location, message,
 * numbered source lines and hint, while diagnostic_hint is also called alone for the hint. The
 * formatting tests write a real file to a temporary directory, because the context lines are read
 * back from disk by path and line number. The hint tests need no file: they fill the assembler's
 * symbol tables and pass the message, with or without a source line. Expected strings are compared
 * whole, so a changed space, blank line or order of suggestions fails.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "asm/assembler.h"
#include "test_support.h"

namespace {

// Lines "line 1" .. "line n", LF-terminated.
std::string numbered_lines(int n) {
  std::string s;
  for (int i = 1; i <= n; ++i) s += "line " + std::to_string(i) + "\n";
  return s;
}

TEST(FormatDiagnostic, ShowsUpToTwoLinesEitherSideOfTheFailingOne) {
  struct Case {
    int file_lines;
    Int failing;
    const char* rows;  // everything after the first line
  };
  // The window is failing-2 to failing+2, clipped to the file. With 5 lines and failing 6 it is
  // 4..8, which leaves 4 and 5 and no ">" row. With failing 9 it is 7..11, which holds no line,
  // yet one newline still follows the head.
  const Case cases[] = {
      {20, 12,
       "\n\n     10 | line 10\n     11 | line 11\n>    12 | line 12\n     13 | line 13\n"
       "     14 | line 14"},
      {5, 1, "\n\n>     1 | line 1\n      2 | line 2\n      3 | line 3"},
      {5, 5, "\n\n      3 | line 3\n      4 | line 4\n>     5 | line 5"},
      {2, 1, "\n\n>     1 | line 1\n      2 | line 2"},
      // The file has become shorter than the failing line.
      {5, 6, "\n\n      4 | line 4\n      5 | line 5"},
      {5, 9, "\n"},
  };
  zt::TempDir dir;
  for (const Case& c : cases) {
    // f.asm is rewritten for each case, and the fresh Assembler below carries nothing over from
    // the previous contents.
    std::string file = dir.write("f.asm", numbered_lines(c.file_lines)).string();
    Assembler a;
    std::string head = file + ":" + std::to_string(c.failing) + ": ASSERT failed: size";
    EXPECT_EQ(a.format_diagnostic({file, static_cast<std::int32_t>(c.failing), "x"}, "ASSERT failed: size"),
              head + c.rows)
        << c.file_lines << " lines, failing " << c.failing;
  }
}

// Five is a minimum width and the columns are not realigned: 99999 fits and keeps the normal
// layout, while 100000 pushes its own bar one column to the right. The window here deliberately
// straddles that change.
TEST(FormatDiagnostic, LineNumbersWiderThanFiveTakeMoreRoom) {
  zt::TempDir dir;
  std::string file = dir.write("big.asm", numbered_lines(100001)).string();
  Assembler a;
  EXPECT_EQ(a.format_diagnostic({file, 100000, "line 100000"}, "boom"),
            file + ":100000: boom\n\n  99998 | line 99998\n  99999 | line 99999\n"
                   "> 100000 | line 100000\n  100001 | line 100001");
}

TEST(FormatDiagnostic, SplitsTheFileLikeTheLoader) {
  zt::TempDir dir;
  // CR LF, lone CR, U+2028 and a final LF that opens no further line.
  std::string file = dir.write("ends.asm", "a\r\nb\rc\xE2\x80\xA8" "d\ne\n").string();
  Assembler a;
  EXPECT_EQ(a.format_diagnostic({file, 4, "d"}, "boom"),
            file + ":4: boom\n\n      2 | b\n      3 | c\n>     4 | d\n      5 | e");
}

// Without readable context the text stored in the SourceLine is shown, indented by four more
// spaces, so "  FOO #1" comes out with six. Failing to read the file must not replace or hide the
// original error.
TEST(FormatDiagnostic, UnreadableFileGivesTheHandledTextInstead) {
  zt::TempDir dir;
  std::string bad_utf8 = dir.write("bad.asm", "ok\n\xFF\xFE\n").string();
  std::string missing = (dir / "gone.asm").string();
  std::string directory = dir.str();
  Assembler a;
  // Three ways to be unreadable: invalid UTF-8 (even though its first line is fine), no such file,
  // and a directory.
  for (const std::string& file : {bad_utf8, missing, directory}) {
    EXPECT_EQ(a.format_diagnostic({file, 2, "  FOO #1"}, "ASSERT failed: size"),
              file + ":2: ASSERT failed: size\n      FOO #1");
    // The hint depends on the message, so it still follows, after a blank line, when the source
    // cannot be shown.
    EXPECT_EQ(a.format_diagnostic({file, 2, "  BEQ far"}, "branch target out of range: 300"),
              file + ":2: branch target out of range: 300\n      BEQ far\n\nHint: 6502 relative "
                     "branches can only reach about -128..+127 bytes. Use JMP, move code "
                     "closer, or invert the branch condition.");
  }
}

// Only the first line of the message gets the location prefix; the second keeps its own
// indentation and stands before the context.
TEST(FormatDiagnostic, MultiLineMessageKeepsItsLines) {
  zt::TempDir dir;
  std::string file = dir.write("d.asm", "start:\nstart:\n").string();
  Assembler a;
  std::string msg = "duplicate label: start\n  first defined at " + file + ":1";
  EXPECT_EQ(a.format_diagnostic({file, 2, "start:"}, msg),
            file + ":2: " + msg + "\n\n      1 | start:\n>     2 | start:");
}

TEST(FormatDiagnostic, UnknownMnemonicWithContextAndSuggestions) {
  zt::TempDir dir;
  std::string text;
  for (int i = 1; i <= 9; ++i) text += "    NOP\n";
  text += "    LDX #0\nloop:\n    LDB #1\n    INX\n    BNE loop\n    RTS\n";
  std::string file = dir.write("main.asm", text).string();
  Assembler a;
  EXPECT_EQ(a.format_diagnostic({file, 12, "    LDB #1"}, "unknown instruction: LDB"),
            file +
                ":12: unknown instruction: LDB\n"
                "\n"
                "     10 |     LDX #0\n"
                "     11 | loop:\n"
                ">    12 |     LDB #1\n"
                "     13 |     INX\n"
                "     14 |     BNE loop\n"
                "\n"
                "Hint: unknown CPU mnemonic. Did you mean: LDY, LDX, LDA, CLD ?");
}

// Gives the hint rules a known set of names to suggest from. player_x is in symbols and constants,
// player_y in symbols and symbol_defs, so a suggestion list that repeats either one shows that
// duplicates were not merged.
class DiagnosticHint : public ::testing::Test {
 protected:
  void SetUp() override {
    // Candidates come from all three tables; a name in several counts once.
    for (const char* name : {"player_x", "player_y", "score", "RESET"}) a.symbols.set(name, 1);
    a.constants.set("player_speed", 2);
    a.constants.set("player_x", 2);
    // symbol_defs is keyed by interned names, not by strings, so the key has to come from this
    // assembler's own name table.
    a.symbol_defs[a.names->intern("ball_x")] = {"/p/main.asm", 3};
    a.symbol_defs[a.names->intern("ball_dx")] = {"/p/main.asm", 4};
    a.symbol_defs[a.names->intern("MAIN__loop")] = {"/p/main.asm", 5};
    a.symbol_defs[a.names->intern("player_y")] = {"/p/main.asm", 6};
  }
  Assembler a;
};

// Calls diagnostic_hint directly, so the expected text has no leading blank line, and a message no
// rule matches gives an empty string.
TEST_F(DiagnosticHint, RulesInOrder) {
  const char* const SYMBOL_TAIL = "Check spelling, include order, or add the missing label/DEFINE.";
  struct Case {
    std::string msg;
    std::string hint;
  };
  // The rows also fix how the name is cut out of the message. A symbol ends at the first
  // non-identifier character, so "bal_x+1" asks about bal_x. A mnemonic is the first word,
  // compared without regard to case. A directive loses surrounding dots and spaces and its case,
  // so "..INCUDE.. " is looked up as "incude". Symbols keep their case, so "reset" does not
  // suggest RESET.
  const Case cases[] = {
      {"undefined symbol: playr_x",
       "Hint: symbol \"playr_x\" is not defined.\n"
       "Did you mean: player_x, player_y, player_speed ?\n" + std::string(SYMBOL_TAIL)},
      {"undefined symbol: bal_x+1",
       "Hint: symbol \"bal_x\" is not defined.\nDid you mean: ball_x, ball_dx ?\n" +
           std::string(SYMBOL_TAIL)},
      {"undefined symbol: loop",
       "Hint: symbol \"loop\" is not defined.\nDid you mean: MAIN__loop ?\n" +
           std::string(SYMBOL_TAIL)},
      {"undefined symbol: reset", "Hint: symbol \"reset\" is not defined.\n" + std::string(SYMBOL_TAIL)},
      // The first occurrence followed by an identifier counts, and this rule
      // comes before the others.
      {"unknown instruction: LDB; undefined symbol: 9; undefined symbol: scor",
       "Hint: symbol \"scor\" is not defined.\nDid you mean: score ?\n" + std::string(SYMBOL_TAIL)},
      {"undefined symbol: ", ""},
      {"unknown instruction: MOV",
       "Hint: unknown CPU mnemonic. Check for a missing label colon or unsupported pseudo "
       "instruction."},
      {"unknown instruction: ldb  extra words",
       "Hint: unknown CPU mnemonic. Did you mean: LDY, LDX, LDA, CLD ?"},
      {"unknown instruction", "Hint: unknown CPU mnemonic. Check for a missing label colon or "
                              "unsupported pseudo instruction."},
      {"unknown directive: .bytes", "Hint: unknown assembler directive. Similar directives: byte, res"},
      {"unknown directive:  ..INCUDE.. ",
       "Hint: unknown assembler directive. Similar directives: include, incbin, inesprg, inesmir, "
       "inesmap"},
      {"unknown directive: .fill",
       "Hint: unknown assembler directive. Check spelling such as .byte, .word, .include, "
       ".segment."},
      {"branch target out of range: offset 130; allowed -128..127",
       "Hint: 6502 relative branches can only reach about -128..+127 bytes. Use JMP, move code "
       "closer, or invert the branch condition."},
      {"LDA does not support addressing mode (zp),x",
       "Hint: that mnemonic/addressing mode combination is illegal on NMOS 6502. Check # "
       "immediate, ,X/,Y suffixes, and parentheses."},
      {"ASSERT failed: size", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(a.diagnostic_hint(c.msg, {}), c.hint) << c.msg;
}

// A name such as "pitch" ends in a hexadecimal digit and "h", so it reads as
// "pit" followed by a number; the hint says so when the line holds that name.
TEST_F(DiagnosticHint, NameReadAsANumberIsExplained) {
  const std::string tail =
      "Hint: symbol \"pit0xc\" is not defined.\n"
      "Check spelling, include order, or add the missing label/DEFINE.";
  const std::string note =
      "\nNote: a name ending in hexadecimal digits and \"h\" reads as a number, so \"pitch\" "
      "became \"pit0xc\"; choose another name, such as \"pitch_\".";
  struct Case {
    std::string text;
    bool explained;
  };
  // The note needs the original spelling as a whole name in the line. "pitches" and "mypitch"
  // merely contain it, so a plain substring search would explain them wrongly.
  const Case cases[] = {
      {"    LDA pitch", true},
      {"    LDA pitch+1 ; tone", true},
      {"    LDA #<(pitch)", true},
      {"    LDA pit0xc", false},       // written that way: nothing was rewritten
      {"    LDA pitches", false},      // a longer name is not the one that was read
      {"    LDA mypitch", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(a.diagnostic_hint("undefined symbol: pit0xc", SourceLine{"/p/main.asm", 1, c.text}),
              c.explained ? tail + note : tail)
        << c.text;
  // "beach" would have become 0xbeac, a number; only a run after a
  // non-hexadecimal letter leaves a name behind.
  EXPECT_EQ(a.diagnostic_hint("undefined symbol: be0xac", SourceLine{"/p/main.asm", 1, "LDA beach"}),
            "Hint: symbol \"be0xac\" is not defined.\n"
            "Check spelling, include order, or add the missing label/DEFINE.");
}

}  // namespace
