// The pass driver: labels, constants, conditional assembly, segments, pass
// iteration and the error wrappings, checked on small sources.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "asm/assembler.h"
#include "asm/passes/segment.h"
#include "test_support.h"

namespace {

struct Assembled {
  zt::TempDir dir;
  Assembler a;
  ListingRows listing;
  std::string path;
};

// Assembles `source` (written as main.asm in a fresh directory) up to the
// tables; throws AsmError on failure.
std::unique_ptr<Assembled> run(const std::string& source) {
  auto r = std::make_unique<Assembled>();
  r->path = r->dir.write("main.asm", source).string();
  r->a.listing_sink = &r->listing;
  r->a.assemble_tables(r->path);
  return r;
}

std::string error_of(const std::string& source, std::string* path = nullptr) {
  zt::TempDir dir;
  std::string p = dir.write("main.asm", source).string();
  if (path) *path = p;
  try {
    Assembler a;
    a.assemble_tables(p);
  } catch (const AsmError& e) {
    return e.message();
  }
  return "(no error)";
}

std::string bytes_of(Assembler& a, const std::string& seg) {
  auto it = a.segments.find(seg);
  if (it == a.segments.end()) return "(no segment)";
  return zt::hex_bytes({it->second.data.begin(), it->second.data.end()});
}

Int sym(const Assembler& a, const std::string& name) {
  auto v = a.symbols.get(name);
  return v ? *v : -999999;
}

TEST(AssemblerCore, BlankAndCommentOnlySourceOpensNoSegment) {
  auto r = run("\n   ; nothing here\n\t\n");
  EXPECT_TRUE(r->a.segment_order.empty());
  EXPECT_TRUE(r->listing.rows.empty());
}

TEST(AssemblerCore, ForwardConstantShrinksOperandToZeroPageAndMovesLaterLabels) {
  auto r = run(
      "    LDA VAL\n"
      "one: NOP\n"
      "two: NOP\n"
      "\n\n\n\n\n"
      "VAL = $10\n");
  EXPECT_EQ(bytes_of(r->a, "CODE"), "A5 10 EA EA");
  EXPECT_EQ(sym(r->a, "one"), 2);
  EXPECT_EQ(sym(r->a, "two"), 3);
  EXPECT_EQ(sym(r->a, "VAL"), 0x10);
}

TEST(AssemblerCore, ForwardZeroPageLabelSettlesOverPasses) {
  auto r = run("    LDA later\nlater: NOP\n");
  EXPECT_EQ(bytes_of(r->a, "CODE"), "A5 02 EA");
  EXPECT_EQ(sym(r->a, "later"), 2);
}

TEST(AssemblerCore, TableThatNeverSettlesStopsAfterFifteenSizingPasses) {
  // CNT grows by one in every pass: 15 sizing passes, then the emitting pass.
  auto r = run(
      "IF CNT\n"
      "ELSE\n"
      "CNT = 0\n"
      "ENDIF\n"
      "CNT = CNT + 1\n");
  EXPECT_EQ(sym(r->a, "CNT"), 16);
}

TEST(AssemblerCore, LabelsAndConstants) {
  auto r = run(
      "a: b: NOP\n"
      "c:\n"
      "X = 5\n"
      "X = X + 1\n"
      "Y = X\n"
      "lbl: Z = 7\n"
      "W EQU 3\n"
      ".define V 4\n"
      "DEFINE U W+V\n");
  EXPECT_EQ(sym(r->a, "a"), 0);
  EXPECT_EQ(sym(r->a, "b"), 0);
  EXPECT_EQ(sym(r->a, "c"), 1);
  EXPECT_EQ(sym(r->a, "X"), 6);
  EXPECT_EQ(sym(r->a, "Y"), 6);
  EXPECT_EQ(sym(r->a, "lbl"), 1);
  EXPECT_EQ(sym(r->a, "Z"), 7);
  EXPECT_EQ(sym(r->a, "U"), 7);
  // Rows: the NOP line and the label-only line; constants have none.
  ASSERT_EQ(r->listing.rows.size(), 2u);
  EXPECT_EQ(r->listing.rows[0].text, "a: b: NOP");
  EXPECT_EQ(r->listing.rows[1].text, "c:");
  EXPECT_TRUE(r->listing.rows[1].data.empty());
  EXPECT_EQ(r->listing.rows[1].addr, 1);
}

// A line's shape keeps its operand text as a 16-bit place and length in
// the line, its first word as a 16-bit number and up to 254 labels; lines
// beyond any of these assemble as the short ones do.
TEST(AssemblerCore, LinesBeyondTheShapesNarrowFieldsAssembleAlike) {
  const std::string far(70000, ' ');  // the operand begins past 65535
  std::string labels;                 // 300 labels on one line
  for (int i = 0; i < 300; ++i) labels += "m" + std::to_string(i) + ": ";
  std::string list = ".byte 1";  // an operand text longer than 65535
  for (int i = 0; i < 40000; ++i) list += ",2";
  std::string words = "IF 0\n";  // more first words than 16 bits number
  for (int i = 0; i < 66000; ++i) words += "w" + std::to_string(i) + "\n";
  words += "ENDIF\n";
  auto r = run(far + "lda #1\n" + labels + "ldx #2\n" + "one: " + far + "ldy #3\n" + list + "\n" +
               words + "late: sta $1234\nIF\n.byte 9\nENDIF\n" + far + "K = late + 1\n");
  const std::string data = bytes_of(r->a, "CODE");
  EXPECT_EQ(data.substr(0, 21), "A9 01 A2 02 A0 03 01 ");
  EXPECT_EQ(data.size(), 18 + 40001 * 3 + 8);
  EXPECT_EQ(data.substr(data.size() - 17), "02 02 02 8D 34 12");
  EXPECT_EQ(sym(r->a, "m0"), 2);
  EXPECT_EQ(sym(r->a, "m299"), 2);
  EXPECT_EQ(sym(r->a, "one"), 4);
  EXPECT_EQ(sym(r->a, "late"), 6 + 40001);
  EXPECT_EQ(sym(r->a, "K"), 6 + 40001 + 1);
  // The words of a wide line are found again for its messages.
  EXPECT_NE(error_of(far + "inx #1\n").find("INX does not support addressing mode"), std::string::npos);
  EXPECT_NE(error_of(words + "lda #1\nfoo\n").find("unknown instruction: FOO"), std::string::npos);
}

TEST(AssemblerCore, ConditionalAssembly) {
  auto r = run(
      "IF UNDEFINED_NAME\n"
      "  .byte 1\n"
      "ENDIF\n"
      "IF\n"
      "  .byte 2\n"
      "ENDIF\n"
      "IF 1\n"
      "  .byte 3\n"
      "ELSE\n"
      "  .byte 4\n"
      "ELSE\n"
      "  .byte 5\n"
      "ENDIF\n"
      ".if 0\n"
      "  .if 1\n"
      "    .byte 6\n"
      "  .endif\n"
      "  same: .byte 7\n"
      ".else\n"
      "  same: .byte 8\n"
      ".endif\n");
  EXPECT_EQ(bytes_of(r->a, "CODE"), "03 05 08");
}

TEST(AssemblerCore, ConditionFailureInRegionThatIsOffStillFailsThePass) {
  EXPECT_EQ(error_of("IF 0\nIF 1+\nENDIF\nENDIF\n").rfind("pass 1: bad expression", 0), 0u);
}

TEST(AssemblerCore, EndStopsTheProgramButConditionalsStillCount) {
  auto r = run(".byte 1\n.end\n.byte 2\n");
  EXPECT_EQ(bytes_of(r->a, "CODE"), "01");
  EXPECT_EQ(error_of(".byte 1\nEND\nIF 1\n"), "pass 1: missing ENDIF");
  // END in a region that is off has no effect.
  auto r2 = run("IF 0\nEND\nENDIF\n.byte 9\n");
  EXPECT_EQ(bytes_of(r2->a, "CODE"), "09");
}

TEST(AssemblerCore, StructuralErrorsCarryThePassPrefixOnly) {
  std::string p;
  std::string msg = error_of("NOP\nELSE\n", &p);
  EXPECT_EQ(msg, "pass 1: " + p + ":2: ELSE without IF");
  msg = error_of("NOP\nENDIF\n", &p);
  EXPECT_EQ(msg, "pass 1: " + p + ":2: ENDIF without IF");
  EXPECT_EQ(error_of("IF 1\nNOP\n"), "pass 1: missing ENDIF");
  // A label in front makes IF an ordinary line; the ENDIF then has no IF.
  msg = error_of("loop: IF 1\nENDIF\n", &p);
  EXPECT_EQ(msg, "pass 1: " + p + ":2: ENDIF without IF");
}

TEST(AssemblerCore, DuplicateLabelNamesTheFirstDefinition) {
  std::string p;
  std::string msg = error_of("start: NOP\nNOP\nstart: NOP\n", &p);
  EXPECT_EQ(msg.substr(0, msg.find('\n', msg.find('\n') + 1)),
            "pass 1: " + p + ":3: duplicate label: start\n  first defined at " + p + ":1");
}

TEST(AssemblerCore, UndefinedNameFailsOnlyInTheEmittingPassWithoutPrefix) {
  std::string p;
  std::string msg = error_of("  NOP\n  LDA nowhere\n", &p);
  EXPECT_EQ(msg.substr(0, msg.find('\n')),
            p + ":2: undefined symbol: nowhere in expression: nowhere");
}

TEST(AssemblerCore, LabelsKeepTheLowThirtyTwoBits) {
  auto r = run("ORG $100000010\nlab:\n");
  EXPECT_EQ(sym(r->a, "lab"), 0x10);
}

TEST(AssemblerCore, SegmentsResumeAndTrackOrder) {
  auto r = run(
      ".segment \"A\", $8000\n"
      "  .byte 1, 2, 3\n"
      ".segment \"B\", $C000\n"
      "  .byte 4\n"
      ".segment \"A\"\n"
      "resume: .byte 5\n");
  EXPECT_EQ(r->a.segment_order, (std::vector<std::string>{"CODE", "A", "B"}));
  EXPECT_EQ(sym(r->a, "resume"), 0x8003);
  EXPECT_EQ(bytes_of(r->a, "A"), "01 02 03 05");
  EXPECT_TRUE(r->a.segments.at("CODE").data.empty());
}

TEST(AssemblerCore, NewOriginBelowTheCounterFailsAtTheNextByte) {
  std::string p;
  std::string msg = error_of(
      ".segment \"A\", $8000\n"
      "  .byte 1, 2, 3\n"
      ".segment \"B\", $C000\n"
      ".segment \"A\", $9000\n"
      "  .byte 4\n",
      &p);
  EXPECT_EQ(msg.substr(0, msg.find('\n')), p + ":5: .org $8003 is before segment origin $9000");
}

TEST(AssemblerCore, OrgGapIsFilledAndBelongsToTheNextRow) {
  auto r = run("ORG $8000\n  NOP\n  NOP\nORG $8010\n  RTS\n");
  const auto& rows = r->listing.rows;
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0].addr, 0);       // the ORG line shows the address before it
  EXPECT_EQ(rows[1].addr, 0x8000);  // all $8001 bytes from address 0 on
  EXPECT_EQ(rows[1].data.size(), 0x8001u);
  EXPECT_EQ(rows[3].addr, 0x8002);
  EXPECT_EQ(rows[4].addr, 0x8010);
  EXPECT_EQ(rows[4].data.size(), 15u);
  EXPECT_EQ(rows[4].data.back(), 0x60);
}

TEST(AssemblerCore, OrgBackInsideDataOverwritesSoBytesLandAtTheirAddresses) {
  auto r = run("ORG 0\n.byte 1, 2, 3, 4\nORG 1\nhere: .byte $AA\n");
  EXPECT_EQ(bytes_of(r->a, "CODE"), "01 AA 03 04");
  EXPECT_EQ(sym(r->a, "here"), 1);
  EXPECT_EQ(zt::hex_bytes({r->listing.rows.back().data.begin(), r->listing.rows.back().data.end()}),
            "AA");
}

TEST(AssemblerCore, HugeOrgGapIsAClearErrorNotAnExhaustedMachine) {
  std::string msg = error_of("ORG $7FFFFFFF\nNOP\n");
  EXPECT_NE(msg.find("would grow past"), std::string::npos) << msg;
}

TEST(AssemblerCore, FirstSegmentDirectiveStillOpensCode) {
  auto r = run(".segment \"PRG\", $8000\nNOP\n");
  EXPECT_EQ(r->a.segment_order, (std::vector<std::string>{"CODE", "PRG"}));
  EXPECT_EQ(r->listing.rows[0].seg, "CODE");
}

TEST(Segment, RamTypeNames) {
  for (const char* name : {"zeropage", "Bss", "RAM", "ZEROPAGE"}) EXPECT_TRUE(is_ram_segment(name));
  for (const char* name : {"ZP", "RAM2", "WRAM", "CODE"}) EXPECT_FALSE(is_ram_segment(name));
}

TEST(Segment, FinishPadsAndRejectsOverflow) {
  Segment s("PRG", 0x8000, 4, 0xFF);
  s.emit({1, 2});
  const FinishedSegment done = finish_segment(std::move(s));
  EXPECT_EQ(zt::hex_bytes({done.bytes().begin(), done.bytes().end()}), "01 02 FF FF");
  Segment big("PRG", 0x8000, 2, 0);
  big.emit({1, 2, 3});
  const FinishedSegment too_big = finish_segment(std::move(big));
  try {
    too_big.bytes();
    FAIL() << "expected an error";
  } catch (const AsmError& e) {
    EXPECT_STREQ(e.what(), "segment PRG too large: 3 > 2 bytes");
  }
  Segment low("A", 0x8000);
  low.pc = 0x7FFF;
  EXPECT_THROW(low.emit({1}), AsmError);
  Segment ok("B");
  try {
    ok.emit({256});
    FAIL() << "expected an error";
  } catch (const AsmError& e) {
    EXPECT_STREQ(e.what(), "byte value out of range: 256");
  }
}

TEST(Segment, ReserveFillsUpToTheLimitAndNoFurther) {
  Segment s("PRG", 0x8000);
  s.emit({1, 2});
  s.reserve(MAX_SEGMENT_BYTES - 2, 0x1EA);
  ASSERT_EQ(s.data.size(), static_cast<size_t>(MAX_SEGMENT_BYTES));
  EXPECT_EQ(s.data[1], 2);
  EXPECT_EQ(s.data[2], 0xEA);
  EXPECT_EQ(s.data.back(), 0xEA);
  EXPECT_EQ(s.pc, 0x8000 + MAX_SEGMENT_BYTES);
  EXPECT_THROW(s.reserve(1), AsmError);
  EXPECT_EQ(s.data.size(), static_cast<size_t>(MAX_SEGMENT_BYTES));
  // Back inside the data, the same room is there to overwrite.
  s.pc = 0x8001;
  s.reserve(MAX_SEGMENT_BYTES - 1, 7);
  EXPECT_EQ(s.data.size(), static_cast<size_t>(MAX_SEGMENT_BYTES));
  EXPECT_EQ(s.data[0], 1);
  EXPECT_EQ(s.data[1], 7);
  EXPECT_EQ(s.data.back(), 7);
}

// A program large enough that its lines are looked up with their slots
// fetched ahead: every distinct text is numbered once, however far apart its
// uses are, and the program's lines stay the texts they were.
TEST(Program, LargeProgramNumbersEachDistinctLineOnce) {
  constexpr int DISTINCT = 40000;
  constexpr int LINES = 640000;
  std::vector<std::string> texts;
  for (int i = 0; i < DISTINCT; ++i)
    texts.push_back(i % 4 == 0 ? "l" + std::to_string(i) + ":" : "    lda v" + std::to_string(i));
  LineList lines;
  const FilePath file("/p/big.asm");
  // Each text comes back after all the others, with the order stirred.
  for (int k = 0; k < LINES; ++k) {
    const int i = static_cast<int>((static_cast<long long>(k) * 7919) % DISTINCT);
    lines.push_back(SourceLine{file, k + 1, LineText::viewing(texts[static_cast<size_t>(i)])});
  }
  Assembler a;
  a.set_program(std::move(lines));
  EXPECT_EQ(a.distinct_lines(), static_cast<size_t>(DISTINCT));
  // Later lookups of the same texts find them where the program put them.
  for (int i : {0, 1, 7919, DISTINCT - 1})
    a.handle_line(SourceLine{file, 1, texts[static_cast<size_t>(i)]}, false);
  EXPECT_EQ(a.distinct_lines(), static_cast<size_t>(DISTINCT));
}

// The table of distinct lines is sized from the rate of new lines early in
// the program; whether that rate holds, rises or falls later, every distinct
// text is numbered once and found again.
TEST(Program, DistinctLinesAreNumberedOnceWhateverTheirRate) {
  struct Case {
    const char* name;
    int lines;
    int new_from;  // lines before this one, and from new_until on, repeat 50 texts
    int new_until;
  };
  const Case cases[] = {
      {"all new", 64000, 0, 64000},
      {"new after the first quarter", 64000, 16000, 64000},
      {"new in the first eighth only", 64000, 0, 8000},
      {"new in the second sixteenth only", 64000, 4000, 8000},
      {"too short to be sized", 10, 0, 10},
  };
  for (const Case& c : cases) {
    std::vector<std::string> texts;
    for (int k = 0; k < c.lines; ++k)
      texts.push_back(k >= c.new_from && k < c.new_until ? "    lda n" + std::to_string(k)
                                                         : "    lda r" + std::to_string(k % 50));
    const size_t distinct = std::set<std::string>(texts.begin(), texts.end()).size();
    LineList lines;
    const FilePath file("/p/rate.asm");
    for (int k = 0; k < c.lines; ++k)
      lines.push_back(SourceLine{file, k + 1, LineText::viewing(texts[static_cast<size_t>(k)])});
    Assembler a;
    a.set_program(std::move(lines));
    EXPECT_EQ(a.distinct_lines(), distinct) << c.name;
    for (int k : {0, c.lines / 2, c.lines - 1})
      a.handle_line(SourceLine{file, 1, texts[static_cast<size_t>(k)]}, false);
    EXPECT_EQ(a.distinct_lines(), distinct) << c.name;
  }
}

}  // namespace

namespace {

std::vector<std::string> spans_of(const AssemblyResult& r) {
  std::vector<std::string> out;
  for (const LineSpan& s : r.line_spans.list())
    out.push_back(std::string(base_name(s.file)) + ":" + std::to_string(s.line_no) + " " +
                  r.segments.at(s.segment).name + "+" + std::to_string(s.offset) + " " +
                  std::to_string(s.size));
  return out;
}

}  // namespace

// Each line that produced bytes, once, with the segment and place they went
// to: a pseudo-instruction line spans its generated lines; a line moving the
// counter back records where its bytes went then.
TEST(AssemblyResult, LineSpansOnlyWhenAskedFor) {
  zt::TempDir dir;
  const std::string path = dir.write("main.asm",
                                     ".segment \"A\", $8000\n"
                                     "start: LDA #1\n"
                                     "  NOP\n"
                                     "label:\n"
                                     "  PUSH X\n"
                                     ".segment \"B\", $C000\n"
                                     "  .byte 1, 2, 3\n"
                                     "  ORG $C001\n"
                                     "  .byte 9\n")
                               .string();
  Assembler a;
  a.record_line_spans = true;
  const AssemblyResult r = a.run(path);
  EXPECT_EQ(spans_of(r), (std::vector<std::string>{"main.asm:2 A+0 2", "main.asm:3 A+2 1",
                                                   "main.asm:5 A+3 2", "main.asm:7 B+0 3",
                                                   "main.asm:9 B+1 1"}));
  ASSERT_EQ(r.segments.size(), 3u);
  EXPECT_EQ(zt::hex_bytes({r.segments[2].bytes().begin(), r.segments[2].bytes().end()}),
            "01 09 03");
  EXPECT_EQ(r.passes_run, 2);  // no forward names: one sizing pass
  Assembler plain;
  EXPECT_EQ(plain.run(path).line_spans.size(), 0u);
}

// A byte a line, with the numbers from 255 up kept beside: every number comes
// back, in line order, whether set at once or counted up past a byte.
TEST(AssemblyResult, LineBytesKeepEveryNumber) {
  LineBytes b;
  b.reset(8);
  b.set(1, 254);
  b.set(2, 255);
  for (int k = 0; k < 300; ++k) b.add_one(3);
  b.set(5, 1);
  b.set(6, 70000);
  b.add_one(7);
  b.add_one(9);  // beyond the lines reset: the array grows
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> want{
      {1, 254}, {2, 255}, {3, 300}, {5, 1}, {6, 70000}, {7, 1}, {9, 1}};
  std::vector<std::pair<std::uint32_t, std::uint32_t>> got;
  b.for_each([&](std::uint32_t line, std::uint32_t n) { got.emplace_back(line, n); });
  EXPECT_EQ(got, want);
}
