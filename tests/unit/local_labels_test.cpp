// Local labels: scoping to the current global label, rewriting of definitions
// and references, the recorded expansions and the failure before any global.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "asm/assembler.h"

namespace {

// Every line gets the path /p/main.asm and its place in the list, counted from 1, so an expected
// message such as "/p/main.asm:4: ..." points at the fourth string of a case's input.
LineList program(const std::vector<std::string>& texts) {
  LineList out;
  for (size_t i = 0; i < texts.size(); ++i)
    out.push_back({"/p/main.asm", static_cast<std::int32_t>(i + 1), texts[i]});
  return out;
}

// Drops file and line number, so tests that compare through it say nothing about positions;
// KeepsFilesAndLineNumbers checks those.
std::vector<std::string> texts_of(const LineList& lines) {
  std::vector<std::string> out;
  for (const auto& l : lines) out.push_back(l.text.str());
  return out;
}

struct RenameCase {
  std::string what;
  std::vector<std::string> input;
  std::vector<std::string> output;
};

// A dot-name turns into the current global label, two underscores and the name without its full
// stop: .loop under main gives main__loop. The output must have as many lines as the input,
// because whole vectors are compared.
TEST(LocalLabels, Renaming) {
  // Definitions and references differ in one detail: a definition loses the white space before its
  // colon, while indentation stays. Neighbouring characters matter too. In "..e" the first full
  // stop is kept and the second starts the name, giving ".main__e"; a name followed directly by a
  // non-ASCII letter is left alone, yet such a letter before the full stop does not prevent
  // rewriting.
  const RenameCase cases[] = {
      {"definition and reference",
       {"main:", ".loop: DEX", "  BNE .loop"},
       {"main:", "main__loop: DEX", "  BNE main__loop"}},
      {"white space before the colon disappears",
       {"main: NOP", "  .loop  : DEX"},
       {"main: NOP", "  main__loop: DEX"}},
      {"scope is textual",
       {"a:", "  BNE .x", "b:", ".x: NOP"},
       {"a:", "  BNE a__x", "b:", "b__x: NOP"}},
      {"the last of several leading labels is current",
       {"a: b: BNE .x", "c:d:.y: NOP"},
       {"a: b: BNE b__x", "c:d:d__y: NOP"}},
      {"the line's own label is current for its references",
       {"first:", "second: BNE .x ; .x"},
       {"first:", "second: BNE second__x ; second__x"}},
      {"strings and comments are rewritten",
       {"main:", ".byte \"go .x\" ; see .x"},
       {"main:", ".byte \"go main__x\" ; see main__x"}},
      {"directive keywords stay in any case",
       {"main:", ".BYTE 1", "  .Org $8000", ".segment \"X\"", ".endmacro", ".IF 1"},
       {"main:", ".BYTE 1", "  .Org $8000", ".segment \"X\"", ".endmacro", ".IF 1"}},
      {"a misspelt directive is a local name",
       {".bytes 1", "main:", ".bytes 1"},
       {".bytes 1", "main:", "main__bytes 1"}},
      {"full stops after word characters start no dot-name",
       {"main:", "include \"file.inc\" 1.5 x_.y .x\u00e9"},
       {"main:", "include \"file.inc\" 1.5 x_.y .x\u00e9"}},
      {"full stops after other characters do",
       {"main:", "LDA $.a,#.b (.c) /.d ..e \u00e9.f"},
       {"main:", "LDA $main__a,#main__b (main__c) /main__d .main__e \u00e9main__f"}},
      {"a second dot-label on a line is rewritten as a reference",
       {"main:", ".loop: .inner: NOP"},
       {"main:", "main__loop: main__inner: NOP"}},
      {"macro-made names get four underscores",
       {"start:", ".__m1_spin:  DEX", "    BNE .__m1_spin"},
       {"start:", "start____m1_spin:  DEX", "    BNE start____m1_spin"}},
      {"constant definitions set no global label",
       {"main:", "X = 1", "Y EQU 2", "DEFINE Z 3", ".a: NOP"},
       {"main:", "X = 1", "Y EQU 2", "DEFINE Z 3", "main__a: NOP"}},
      {"references before any global label stay",
       {"  BNE .x", "LDA #.y ; .z", "main:"},
       {"  BNE .x", "LDA #.y ; .z", "main:"}},
      {"a label in a comment or string sets nothing",
       {"main:", "; other:", "\"q\": .x: NOP", ".y: NOP"},
       {"main:", "; other:", "\"q\": main__x: NOP", "main__y: NOP"}},
      {"labels need a colon; dotted labels are not global",
       {"main:", "other NOP", ".x: NOP", ".g: NOP", ".z: NOP"},
       {"main:", "other NOP", "main__x: NOP", "main__g: NOP", "main__z: NOP"}},
      {"a label followed by a comment",
       {"main: ; start", "  .x:;c .y"},
       {"main: ; start", "  main__x:;c main__y"}},
  };
  // A new Assembler for each case keeps whatever one run records out of the next.
  for (const auto& c : cases) {
    Assembler as;
    EXPECT_EQ(texts_of(as.expand_local_labels(program(c.input))), c.output) << c.what;
  }
}

// Scope follows the order of the lines, not the file they came from: .top in lib.inc belongs to
// main: in main.asm, and the later jump in main.asm still finds the same scope.
TEST(LocalLabels, KeepsFilesAndLineNumbers) {
  LineList lines = {{"/p/main.asm", 4, "main:"},
                                   {"/p/lib.inc", 1, ".top: NOP"},  // attaches across files
                                   {"/p/main.asm", 6, "  JMP .top"}};
  Assembler as;
  auto out = as.expand_local_labels(lines);
  // The indexed checks below need all three lines, so a wrong count ends the test here.
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[1].file, "/p/lib.inc");
  EXPECT_EQ(out[1].line_no, 1);
  EXPECT_EQ(out[1].text, "main__top: NOP");
  EXPECT_EQ(out[2].file, "/p/main.asm");
  EXPECT_EQ(out[2].line_no, 6);
  EXPECT_EQ(out[2].text, "  JMP main__top");
}

TEST(LocalLabels, RecordsExpansions) {
  LineList lines;
  const std::pair<Int, std::string> numbered[] = {
      {1, "a:"}, {10, ".loop: NOP"}, {11, "b: .loop: NOP"}, {12, "c:"}, {20, " .loop: NOP"},
      {21, ".inner: .deep: NOP"}, {22, "d:"}, {30, ".loop:"}, {31, "e:"}, {32, "  BNE .other"}};
  for (const auto& [no, text] : numbered) lines.push_back({"/p/main.asm", static_cast<std::int32_t>(no), text});
  lines.push_back({"/p/lib.inc", 30, "f:"});
  lines.push_back({"/p/lib.inc", 30, ".loop: NOP"});  // same line number: overwrites
  Assembler as;
  as.expand_local_labels(lines);
  std::map<std::string, std::string> expected = {{".loop", "a__loop"},
                                                 {".loop@20", "c__loop"},
                                                 {".loop@30", "f__loop"},
                                                 {".inner", "c__inner"}};
  // Comparing the whole map also catches entries that should not have been made, such as .loop@11.
  EXPECT_EQ(as.local_expansions, expected);
}

TEST(LocalLabels, LocalDefinitionBeforeGlobalLabelFails) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"  .x: NOP"}, "/p/main.asm:1: local label before global label"},
      {{"X = 1", "BNE .a", "; c", "\t.a : NOP"}, "/p/main.asm:4: local label before global label"},
      {{".lbl: main:"}, "/p/main.asm:1: local label before global label"},
  };
  for (const auto& [input, message] : cases) {
    Assembler as;
    try {
      as.expand_local_labels(program(input));
      // Reached only when nothing was thrown; without it a call that returns normally would let
      // the case pass.
      ADD_FAILURE() << message << ": no error";
    } catch (const AsmError& e) {
      EXPECT_EQ(e.message(), message);
    }
  }
}

}  // namespace
