// Macro expansion: definitions, end lines, substitution order, dot-name
// numbering, invocation labels and the unterminated-definition failure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "asm/assembler.h"
#include "asm/text/macro_text.h"

namespace {

// Lines of one file, numbered from 1.
LineList program(const std::vector<std::string>& texts,
                                const std::string& file = "/p/main.asm") {
  LineList out;
  for (size_t i = 0; i < texts.size(); ++i)
    out.push_back({file, static_cast<std::int32_t>(i + 1), texts[i]});
  return out;
}

// A template, so that it takes both the expander's output and a stored macro's body, whatever
// container each uses.
template <class Lines>
std::vector<std::string> texts_of(const Lines& lines) {
  std::vector<std::string> out;
  for (const auto& l : lines) out.push_back(l.text.str());
  return out;
}

// The Assembler is gone when this returns, so tests that look at the stored macros or the counter
// build their own.
std::vector<std::string> expand(const std::vector<std::string>& texts) {
  Assembler as;
  return texts_of(as.collect_macros_and_expand(program(texts)));
}

// For a line that is no definition, name and params are not looked at.
struct DefinitionCase {
  std::string line;
  bool is_definition;
  std::string name;                 // upper-cased
  std::vector<std::string> params;
};

// Each candidate line is followed by a body line and ENDM. A definition swallows all three and
// leaves no output; otherwise all three come out unchanged and no macro is stored.
TEST(Macros, DefinitionLineSyntax) {
  // The name ends at the first character that cannot belong to it, and the rest is the parameter
  // text: "m-x" gives M with the parameter "-x". Only commas outside quotes and brackets separate
  // parameters, so "a b" is one, and empty pieces are dropped, so "a,,b," gives two. Names may
  // begin with a digit, and an ideographic space separates as a plain one does.
  const DefinitionCase cases[] = {
      {"MACRO foo", true, "FOO", {}},
      {".macro Wait ; waits", true, "WAIT", {}},
      {"  Macro\tSETW a, b  ", true, "SETW", {"a", "b"}},
      {"macro\u3000m x", true, "M", {"x"}},
      {"MACRO SETW,a,b", true, "SETW", {"a", "b"}},
      {"MACRO m a b", true, "M", {"a b"}},
      {"MACRO m a,,b,", true, "M", {"a", "b"}},
      {"MACRO m (a,b), \"c,d\"", true, "M", {"(a,b)", "\"c,d\""}},
      {"MACRO 1st", true, "1ST", {}},
      {"MACRO \u00e9t\u00e9_\u03bb p", true, "\u00c9T\u00c9_\u039b", {"p"}},
      {"MACRO m-x", true, "M", {"-x"}},
      {"SETW MACRO a, b", false, "", {}},
      {"macro", false, "", {}},
      {"macro   ", false, "", {}},
      {"macros foo", false, "", {}},
      {"macro ,a", false, "", {}},
      {"..macro foo", false, "", {}},
      {"lbl: macro foo", false, "", {}},
      {"; macro foo", false, "", {}},
  };
  for (const auto& c : cases) {
    Assembler as;
    auto out = texts_of(as.collect_macros_and_expand(program({c.line, "  body", "ENDM"})));
    if (!c.is_definition) {
      // Not a definition: everything stays, the stray end line included.
      EXPECT_EQ(out, (std::vector<std::string>{c.line, "  body", "ENDM"})) << c.line;
      EXPECT_TRUE(as.macros.empty()) << c.line;
      continue;
    }
    EXPECT_TRUE(out.empty()) << c.line;
    ASSERT_EQ(as.macros.size(), 1u) << c.line;
    auto it = as.macros.find(c.name);
    // Stops before the iterator is used when the macro was stored under another name.
    ASSERT_NE(it, as.macros.end()) << c.line;
    EXPECT_EQ(it->second.params, c.params) << c.line;
    ASSERT_EQ(it->second.body.size(), 1u) << c.line;
    EXPECT_EQ(it->second.body[0].text, "  body") << c.line;
    EXPECT_EQ(it->second.body[0].line_no, 2) << c.line;
  }
}

// The candidate stands inside an open definition, with a real ENDM behind it. If the candidate
// closes the macro, the body is empty and the real ENDM is left over as ordinary output; if not,
// the candidate becomes the body and the real ENDM is used up. "after" comes out either way.
TEST(Macros, EndLineSyntax) {
  // A comment or trailing white space, even a no-break space, may follow the keyword; an operand,
  // a label in front or a second full stop makes it an ordinary line.
  const std::pair<std::string, bool> cases[] = {
      {"ENDM", true},         {".endm", true},       {"EndMacro", true},
      {".ENDMACRO", true},    {"  endm ; done", true}, {"\tendm\u00a0", true},
      {"ENDM x", false},      {"done: ENDM", false},   {"endmacros", false},
      {"..endm", false},      {"end", false},          {"; endm", false},
  };
  for (const auto& [line, closes] : cases) {
    Assembler as;
    auto out = texts_of(as.collect_macros_and_expand(program({"MACRO M", line, "ENDM", "after"})));
    const Macro& m = as.macros.at("M");
    if (closes) {
      EXPECT_TRUE(m.body.empty()) << line;
      EXPECT_EQ(out, (std::vector<std::string>{"ENDM", "after"})) << line;
    } else {
      EXPECT_EQ(texts_of(m.body), std::vector<std::string>{line}) << line;
      EXPECT_EQ(out, std::vector<std::string>{"after"}) << line;
    }
  }
}

// While a body is being collected, a MACRO line is plain text and the first ENDM closes the outer
// definition. INNER is therefore never defined here, and the remaining RTS and ENDM fall outside
// and are passed on.
TEST(Macros, DefinitionsDoNotNest) {
  Assembler as;
  auto out = as.collect_macros_and_expand(
      program({"MACRO OUTER", "MACRO INNER", "  NOP", "ENDM", "  RTS", "ENDM"}));
  EXPECT_EQ(texts_of(as.macros.at("OUTER").body),
            (std::vector<std::string>{"MACRO INNER", "  NOP"}));
  EXPECT_EQ(as.macros.count("INNER"), 0u);
  EXPECT_EQ(texts_of(out), (std::vector<std::string>{"  RTS", "ENDM"}));
}

TEST(Macros, UnterminatedDefinitionNamesTheLastLineOfTheProgram) {
  LineList lines = program({"NOP", "MACRO M", "  NOP"});
  lines.push_back({"/p/other.inc", 7, "  RTS"});
  const std::pair<LineList, std::string> cases[] = {
      {lines, "/p/other.inc:7: missing ENDM/.endmacro"},
      {program({"NOP", "NOP", ".macro last"}), "/p/main.asm:3: missing ENDM/.endmacro"},
      {program({"MACRO A", "ENDM", "MACRO B", "ENDMX"}), "/p/main.asm:4: missing ENDM/.endmacro"},
  };
  for (const auto& [input, message] : cases) {
    Assembler as;
    try {
      as.collect_macros_and_expand(input);
      ADD_FAILURE() << message << ": no error";
    } catch (const AsmError& e) {
      EXPECT_EQ(e.message(), message);
    }
  }
}

// Shows the whole path of one invocation. Its label becomes a line of its own at the place of the
// call, while the body lines keep the file and numbers of the definition. The comment on the call
// is dropped, count becomes 10 and .spin gets the number of this expansion.
TEST(Macros, WaitxWorkedExample) {
  Assembler as;
  LineList lines = program({"MACRO WAITX count", "    LDX #count", ".spin:  DEX",
                                           "    BNE .spin", "ENDM"},
                                          "/p/macros.inc");
  lines.push_back({"/p/main.asm", 12, "start:  WAITX 10 ; wait a bit"});
  auto out = as.collect_macros_and_expand(lines);
  // One label line and three body lines.
  ASSERT_EQ(out.size(), 4u);
  const SourceLine expected[] = {{"/p/main.asm", 12, "start:"},
                                 {"/p/macros.inc", 2, "    LDX #10"},
                                 {"/p/macros.inc", 3, ".__m1_spin:  DEX"},
                                 {"/p/macros.inc", 4, "    BNE .__m1_spin"}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(out[i].file, expected[i].file);
    EXPECT_EQ(out[i].line_no, expected[i].line_no);
    EXPECT_EQ(out[i].text, expected[i].text);
  }
  EXPECT_EQ(as.macro_expansion_counter, 1);
}

// The fields are put together into a one-line macro M and a single call of it, so result is the
// entire output.
struct SubstitutionCase {
  std::string what;
  std::string params;  // text after the macro name
  std::string body;
  std::string args;    // invocation argument text
  std::string result;
};

// Substitution runs key by key, numbered keys first and parameter names after them, each key
// sweeping the whole line once. Text put in by an earlier key is therefore open to later ones:
// with a=b and b=7, ".byte a, b" becomes ".byte b, b" and then ".byte 7, 7". The same key does not
// look at its own insertions, so a=(a) ends after one round.
TEST(Macros, SubstitutionOrderAndBoundaries) {
  // A key matches only when no word character touches it, which is why \1 does not match inside
  // \10. The key \10 exists only when there are ten arguments or ten parameters; with ten
  // parameters and one argument it is replaced by nothing.
  const SubstitutionCase cases[] = {
      {"PAIR: later keys work on inserted text", "a, b", ".byte a, b", "b, 7", ".byte 7, 7"},
      {"an argument \\2 for \\1 ends as the second", "", "LDA \\1", "\\2, 9", "LDA 9"},
      {"numbered keys before parameter names", "x", "\\1 x", "5", "5 5"},
      {"after word characters nothing matches", "count", "foo\\1 Xcount count_ count9", "7",
       "foo\\1 Xcount count_ count9"},
      {"after other characters keys match", "count", ".\\1 #<count count+1 (count),y", "7",
       ".7 #<7 7+1 (7),y"},
      {"\\10 stays with fewer than 10 arguments", "", "\\10 \\1", "a", "\\10 a"},
      {"\\10 with ten arguments", "", "\\10 \\1", "1,2,3,4,5,6,7,8,9,ten", "ten 1"},
      {"\\10 with ten parameters", "a,b,c,d,e,f,g,h,i,j", "\\10|j", "1", "|"},
      {"missing arguments are empty", "a, b", "LDA #\\2 b", "1", "LDA # "},
      {"no arguments at all", "a", "x a \\1 y", "", "x   y"},
      {"a trailing comma adds an empty argument", "a, b", "[a][b]", "1,", "[1][]"},
      {"an empty middle argument", "", "\\1|\\2|\\3", "1,,3", "1||3"},
      {"quotes and brackets keep their commas", "a, b", "a / b", "(1,2), \"x,y\"",
       "(1,2) / \"x,y\""},
      {"a repeated parameter takes the newest value", "a, a", "a", "1, 2", "2"},
      {"a parameter named like a numbered key", "a, \\1", "\\1 a", "5, 6", "6 5"},
      {"parameter names are case-sensitive", "Count", "Count count", "3", "3 count"},
      {"a dot-name is rewritten before substitution", "count", "BNE .count", "3",
       "BNE .__m1_count"},
      {"strings and comments are substituted", "v", ".byte \"v\" ; v", "9",
       ".byte \"9\" ; 9"},
      {"one sweep does not rescan inserted text", "a", "a a", "(a)", "(a) (a)"},
      {"values are inserted literally", "a", "a", "x\\\\1\\n", "x\\\\1\\n"},
      {"overlapping occurrences", "aa", "aaa aa", "Z", "aaa Z"},
      {"a parameter with white space", "a b", "a b", "1", "1"},
      {"non-ASCII neighbours do not block a match", "v", "\u00e9v\u00e9", "1", "\u00e91\u00e9"},
  };
  for (const auto& c : cases) {
    // Without parameters the line is just "MACRO M", with no trailing space.
    std::string def = "MACRO M" + (c.params.empty() ? "" : " " + c.params);
    // With empty args the call is "M " and counts as having no arguments.
    auto out = expand({def, c.body, "ENDM", "M " + c.args});
    EXPECT_EQ(out, std::vector<std::string>{c.result}) << c.what;
  }
}

// Copies the entries, in table order, into plain string pairs that can be compared with a literal
// list.
std::vector<std::pair<std::string, std::string>> entries_of(const SubstitutionTable& table) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& [key, value] : table.entries) out.emplace_back(key, value);
  return out;
}

// The table always has \1 to \9, and more when there are more arguments or parameters. A key that
// occurs again keeps its first place but takes the newest value.
TEST(Macros, SubstitutionTableOrder) {
  const std::vector<std::string> args = {"1", "2"};
  const std::vector<std::string> params = {"b", "\\3", "a", "b"};
  // The second parameter is itself called \3, so it overwrites the empty third entry with "2" in
  // place. The name b first gets "1", then the fourth parameter, also b, has no argument and
  // resets it to empty; b still stands before a.
  std::vector<std::pair<std::string, std::string>> expected = {
      {"\\1", "1"}, {"\\2", "2"}, {"\\3", "2"}, {"\\4", ""}, {"\\5", ""}, {"\\6", ""},
      {"\\7", ""},  {"\\8", ""},  {"\\9", ""},  {"b", ""},    {"a", ""}};
  EXPECT_EQ(entries_of(build_substitution_table(args, params)), expected);

  // Eleven arguments give keys up to \11; a long parameter list with repeats
  // keeps first places and newest values.
  const std::vector<std::string> eleven(11, "x");
  EXPECT_EQ(entries_of(build_substitution_table(eleven, {})).back(),
            (std::pair<std::string, std::string>{"\\11", "x"}));
  // Forty arguments meet twenty names used twice. The numbered keys fill places 0 to 39 and the
  // names 40 to 59; p0 is set by arguments 0 and 20 and ends as "20", p19 by 19 and 39 and ends as
  // "39".
  std::vector<std::string> many_params, many_args;
  for (int i = 0; i < 40; ++i) {
    many_params.push_back("p" + std::to_string(i % 20));
    many_args.push_back(std::to_string(i));
  }
  auto many = entries_of(build_substitution_table(many_args, many_params));
  ASSERT_EQ(many.size(), 40u + 20u);
  EXPECT_EQ(many[40], (std::pair<std::string, std::string>{"p0", "20"}));
  EXPECT_EQ(many[59], (std::pair<std::string, std::string>{"p19", "39"}));
  EXPECT_EQ(many[9], (std::pair<std::string, std::string>{"\\10", "9"}));
}

struct UniquifyCase {
  std::string text;
  std::string result;
};

// Calls the rewriting step directly with a ready prefix, which goes between the full stop and the
// name. Because the full stop stays in front, the result is still a dot-name that the local label
// stage can scope later.
TEST(Macros, UniquifyLocalLabels) {
  // Directive names are left alone in any letter case, but only as whole names: .org stays and
  // .orgx is renamed. A digit cannot start a name, so .1 stays. A non-ASCII letter right after the
  // name prevents the change, while an ideographic space there does not.
  const UniquifyCase cases[] = {
      {".spin: DEX", ".__m3_spin: DEX"},
      {"BNE .spin ; back to .spin", "BNE .__m3_spin ; back to .__m3_spin"},
      {".byte \"see .spin\"", ".byte \"see .__m3_spin\""},
      {".BYTE 1 .Org .segment .endmacro .ineschr", ".BYTE 1 .Org .segment .endmacro .ineschr"},
      {".inesprg 1 .INESMIR 0", ".inesprg 1 .INESMIR 0"},
      {".bytes .orgx .ends", ".__m3_bytes .__m3_orgx .__m3_ends"},
      {"file.inc 1.5 a_.x", "file.inc 1.5 a_.x"},
      {"$.x #.x (.x) /.x ..x", "$.__m3_x #.__m3_x (.__m3_x) /.__m3_x ..__m3_x"},
      {".x\u00e9 .y-1 .z\u3000", ".x\u00e9 .__m3_y-1 .__m3_z\u3000"},
      {"\u00e9.x", "\u00e9.__m3_x"},
      {". .1 .", ". .1 ."},
      {"._a9", ".__m3__a9"},
  };
  for (const auto& c : cases) EXPECT_EQ(uniquify_local_labels(c.text, "__m3_"), c.result) << c.text;
}

// Each expansion takes a number, whether or not its body has dot-names. SPIN is 1, NONE 2 and
// EMPTY 3, so the second spin gets __m4_; the definition of EMPTY in between takes no number.
TEST(Macros, ExpansionsAreNumberedInTextOrder) {
  auto out = expand({"MACRO SPIN", ".spin: DEX", "  BNE .spin", "ENDM", "MACRO NONE", "  NOP",
                     "ENDM", "SPIN", "NONE", "MACRO EMPTY", "ENDM", "EMPTY", "spin"});
  EXPECT_EQ(out, (std::vector<std::string>{".__m1_spin: DEX", "  BNE .__m1_spin", "  NOP",
                                           ".__m4_spin: DEX", "  BNE .__m4_spin"}));
  // Empty bodies produce no output, so the count has to be read from the Assembler.
  Assembler as;
  as.collect_macros_and_expand(program({"MACRO E", "ENDM", "E", "E"}));
  EXPECT_EQ(as.macro_expansion_counter, 2);
}

struct LabelCase {
  std::string invocation;
  std::vector<std::string> result;
};

// Labels in front of a call are written out again in a fixed form: no indentation, no space before
// a colon and one space between labels, so "a : \t.b.c:M 1" leaves "a: .b.c:". A line without a
// call is not tidied in this way, and "1a:" is no label, so the M after it is not seen as a call.
TEST(Macros, InvocationLabelsStayAsTheirOwnLine) {
  const LabelCase cases[] = {
      {"a: .b: M 1", {"a: .b:", "  LDA 1"}},
      {"a : \t.b.c:M 1", {"a: .b.c:", "  LDA 1"}},
      {"  start:  M", {"start:", "  LDA "}},
      {"M 1 ; comment gone", {"  LDA 1"}},
      {"M;comment", {"  LDA "}},
      {"a: b:", {"a: b:"}},
      {"1a: M", {"1a: M"}},
  };
  for (const auto& c : cases) {
    Assembler as;
    auto out =
        as.collect_macros_and_expand(program({"MACRO M x", "  LDA x", "ENDM", c.invocation}));
    EXPECT_EQ(texts_of(out), c.result) << c.invocation;
    // Two output lines mean a label line and a body line: the first carries the number of the
    // call, 4, and the second that of the body in the definition, 2.
    if (c.result.size() == 2) {
      EXPECT_EQ(out[0].line_no, 4) << c.invocation;
      EXPECT_EQ(out[1].line_no, 2) << c.invocation;
    }
  }
  // Labels and an empty body leave only the label line; no labels, no line.
  EXPECT_EQ(expand({"MACRO E", "ENDM", "x: E", "E"}), std::vector<std::string>{"x:"});
}

// Definitions take effect as the lines are read, so a call above its definition stays as text.
// Inserted lines are not expanded again; EARLY and INNER name each other in their bodies and would
// otherwise go on without end.
TEST(Macros, WhichLinesAreExpanded) {
  auto out = expand({
      "early",                    // before the definition: stays
      "MACRO early",
      "  inner",                  // invocation inside a body: copied unchanged
      "ENDM",
      "MACRO inner",
      "  NOP",
      "  early",
      "ENDM",
      "EARLY",                    // names compare without regard to case
      "Inner",
      "  IF 0",
      "early",                    // inside a false IF: still expanded
      "  ENDIF",
      "early = 5",                // a constant definition is an invocation too
      "earlyx",
      "x.early",
      "; early",
      "",
  });
  // EARLY leaves "  inner" as it is although INNER is already defined by then, and Inner leaves "
  // early". The line "early = 5" yields EARLY's body, its "= 5" being arguments that the body does
  // not use.
  EXPECT_EQ(out, (std::vector<std::string>{"early", "  inner", "  NOP", "  early", "  IF 0",
                                           "  inner", "  ENDIF", "  inner", "earlyx", "x.early",
                                           "; early", ""}));
}

// A redefinition acts only on calls after it; the first M has already been expanded with the old
// body. The second definition uses a small m and still replaces the first.
TEST(Macros, LaterDefinitionReplacesEarlierOne) {
  EXPECT_EQ(expand({"MACRO M", "  one", "ENDM", "M", "macro m", "  two", "ENDM", "M"}),
            (std::vector<std::string>{"  one", "  two"}));
}

// Macro names are looked up before the line is treated as an instruction, and the argument is
// taken as written, with its "#".
TEST(Macros, MacroNameTakesOverMnemonics) {
  EXPECT_EQ(expand({"MACRO lda v", "  .byte v", "ENDM", "LDA #1", "  Lda 2"}),
            (std::vector<std::string>{"  .byte #1", "  .byte 2"}));
}

// Letter case is ignored beyond ASCII as well, for the definition and for the calls.
TEST(Macros, UnicodeMacroNames) {
  EXPECT_EQ(expand({"MACRO \u00e9cho v", "  .byte v", "ENDM", "\u00c9CHO 1", "\u00e9Cho 2"}),
            (std::vector<std::string>{"  .byte 1", "  .byte 2"}));
}

// A line that calls nothing comes back as a single line with its comment and white space
// untouched. A macro name inside a comment is not a call, even after a label.
TEST(Macros, ExpandMacroLineLeavesOtherLinesAlone) {
  Assembler as;
  as.collect_macros_and_expand(program({"MACRO M", "  NOP", "ENDM"}));
  for (std::string text : {"", "   ", "; M", "a: ; M", "LDA #1 ; M", "include \"x\""}) {
    SourceLine line{"/p/x.asm", 9, text};
    auto out = as.expand_macro_line(line);
    ASSERT_EQ(out.size(), 1u) << text;
    EXPECT_EQ(out[0].text, text);
    EXPECT_EQ(out[0].line_no, 9);
  }
  // The lines returned unchanged must not have used up expansion numbers.
  EXPECT_EQ(as.macro_expansion_counter, 0);
  // The same Assembler still knows M, which shows that the lines above were left alone for their
  // form and not because the macro was lacking.
  auto out = as.expand_macro_line({"/p/x.asm", 9, "M"});
  EXPECT_EQ(texts_of(out), std::vector<std::string>{"  NOP"});
  EXPECT_EQ(as.macro_expansion_counter, 1);
}

}  // namespace
