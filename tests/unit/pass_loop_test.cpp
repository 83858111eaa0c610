// The pass loop stops early where a further sizing pass could change nothing:
// after a pass whose reads of earlier passes' values all still hold, and when
// an emitting pass tried on the second pass's table ends with that table.
// Each source here is assembled twice, by assemble_tables and by a plain
// driver that runs sizing passes until two in a row end with the same table
// (at least two, at most fifteen) and then the emitting pass; everything the
// run leaves behind, or the failure it reports, must be the same.
#include <gtest/gtest.h>

#include "asm/assembler.h"
#include "test_support.h"

namespace {

struct Outcome {
  std::string error;
  std::vector<std::pair<std::string, Int>> symbols;
  std::vector<std::pair<std::string, Int>> constants;
  std::vector<std::string> segments;  // name, origin, pc and bytes of each
  std::vector<std::string> listing;
  std::vector<std::string> refs;
  std::vector<std::string> dependencies;
  std::vector<std::string> warnings;
  int passes = 0;
};

Outcome outcome_of(Assembler& a, const ListingRows& listing, const std::string& error) {
  Outcome o;
  o.error = error;
  o.passes = a.passes_run;
  if (!error.empty()) return o;
  o.symbols = a.symbols.sorted();
  o.constants = a.constants.sorted();
  for (const std::string& name : a.segment_order) {
    const Segment& s = a.segments.at(name);
    o.segments.push_back(name + " " + std::to_string(s.origin) + " " + std::to_string(s.pc) + " " +
                         zt::hex_bytes({s.data.begin(), s.data.end()}));
  }
  for (const ListingEntry& e : listing.rows)
    o.listing.push_back(e.file.str() + ":" + std::to_string(e.line_no) + " " + e.seg + " " +
                        std::to_string(e.addr) + " " +
                        zt::hex_bytes({e.data.begin(), e.data.end()}) + " " + e.text);
  for (const auto& [name, value] : a.symbols.sorted())
    if (a.is_symbol_ref(name)) o.refs.push_back(name);
  o.dependencies = a.dependencies;
  o.warnings = a.warnings;
  return o;
}

Outcome with_loop(const std::string& path) {
  Assembler a;
  ListingRows listing;
  a.listing_sink = &listing;
  try {
    a.assemble_tables(path);
  } catch (const AsmError& e) {
    return outcome_of(a, listing, e.message());
  }
  return outcome_of(a, listing, "");
}

// Every pass the loop's rule asks for, none left out.
Outcome with_every_pass(const std::string& path) {
  Assembler a;
  ListingRows listing;
  a.listing_sink = &listing;
  try {
    LineList lines = a.load_source(path, {});
    lines = a.collect_macros_and_expand(std::move(lines));
    a.set_program(a.expand_local_labels(std::move(lines)));
    SymbolTable previous(a.names);
    for (int p = 1; p <= 15; ++p) {
      ++a.passes_run;
      try {
        a.reset_for_pass();
        if (p > 1) a.symbols.overlay(previous);
        a.pass_program(false);
      } catch (const AsmError& e) {
        throw AsmError("pass " + std::to_string(p) + ": " + e.message());
      }
      bool settled = p > 1 && a.symbols == previous;
      previous = a.symbols;
      if (settled) break;
    }
    a.reset_for_pass();
    a.symbols.overlay(previous);
    listing.restart();
    ++a.passes_run;
    a.pass_program(true);
    a.build_warnings();
  } catch (const AsmError& e) {
    return outcome_of(a, listing, e.message());
  }
  return outcome_of(a, listing, "");
}

struct Case {
  const char* name;
  const char* source;
  int passes;  // what the shortened loop runs
};

const Case CASES[] = {
    {"no forward names", "start: LDA #1\n  STA $10\n  JMP start\n", 2},
    {"forward zero-page constant",
     "  LDA v\n  BNE skip\n  NOP\nskip: JMP skip\nv = $12\n", 3},
    {"forward label only", "  JMP there\n  NOP\nthere: RTS\n", 3},
    // Each pass shrinks one more operand, so the tried emitting pass does not
    // end with its seed table and the sizing passes go on.
    {"shrinking chain",
     "  LDA a\n  LDA b\n  LDA c\nend:\nc = end - 3\nb = c - 1\na = b - 1\n", 0},
    // One operand leaves absolute addressing per pass: five sizing passes;
    // the emitting pass tried on the second pass's table ends with another
    // table and is dropped.
    {"one operand shrinks per pass",
     ".segment \"CODE\", $100\n  LDA t1\n  LDA t2\n  LDA t3\nend:\nt1 = end - 10\n"
     "t2 = end - 9\nt3 = end - 8\n",
     7},
    {"condition on a forward label",
     "  IF later > 4\nflag = 1\n  ELSE\nflag = 2\n  ENDIF\n  LDA v\n  LDA #flag\nlater: NOP\n"
     "v = $20\n",
     0},
    {"constant defined only while a label is far",
     "  LDA zp\n  IF far > 3\nextra = 7\n  ENDIF\nfar: NOP\nzp = $30\n  .byte extra\n", 0},
    {"undefined name", "  LDA missing\n  NOP\n", 0},
    {"branch out of range once addresses settle",
     "top: LDA v\n  .res 124\n  BNE top\nv = $40\n", 0},
    {"assert that holds only on the final table",
     "  LDA v\nhere:\n  .assert here == 2\nv = $40\n", 0},
    {"assert that fails", "  LDA v\nhere:\n  .assert here == 3\nv = $40\n", 0},
    {"duplicate label", "a: NOP\na: NOP\n", 0},
    {"macro and local labels",
     "MACRO TWICE n\n  LDA #n\n  LDA #n\nENDM\nmain:\n  TWICE 3\n.loop: DEX\n  BNE .loop\n"
     "  LDA fwd\nfwd = $10\n",
     0},
    {"segments with a forward origin",
     ".segment \"ZEROPAGE\", $00\nptr: .res 2\n.segment \"CODE\", start\n  LDA ptr\n  JMP code\n"
     "code: RTS\nstart = $8000\n",
     0},
    {"end stops the passes", "  LDA v\n  .end\n  garbage here\nv = 1\n", 0},
};

TEST(PassLoop, SameOutcomeAsEveryPassTheRuleAsksFor) {
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.name);
    zt::TempDir dir;
    std::string path = dir.write("main.asm", c.source).string();
    Outcome fast = with_loop(path);
    Outcome full = with_every_pass(path);
    EXPECT_EQ(fast.error, full.error);
    EXPECT_EQ(fast.symbols, full.symbols);
    EXPECT_EQ(fast.constants, full.constants);
    EXPECT_EQ(fast.segments, full.segments);
    EXPECT_EQ(fast.listing, full.listing);
    EXPECT_EQ(fast.refs, full.refs);
    EXPECT_EQ(fast.dependencies, full.dependencies);
    EXPECT_EQ(fast.warnings, full.warnings);
    // A tried emitting pass that does not hold costs one pass, once.
    EXPECT_LE(fast.passes, full.passes + 1);
    if (c.passes) {
      EXPECT_EQ(fast.passes, c.passes);
      EXPECT_TRUE(fast.error.empty()) << fast.error;
    }
  }
}

// The shortcuts must pay where they are meant to: a program without forward
// names needs one sizing pass, and the usual forward zero-page case two.
TEST(PassLoop, ShortcutsSaveAPass) {
  zt::TempDir dir;
  Outcome plain = with_every_pass(dir.write("a.asm", CASES[0].source).string());
  EXPECT_EQ(plain.passes, 3);
  Outcome forward = with_every_pass(dir.write("b.asm", CASES[1].source).string());
  EXPECT_EQ(forward.passes, 4);
}

}  // namespace
