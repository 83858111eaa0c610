/*
 * Builds small assembly results in memory and compares what the output code makes of them with
 * exact expected text or bytes. Map, image and address-map tests fill an AssemblyResult through
 * add_segment, which finishes a segment before storing it, and then call the formatter or image
 * builder under test. The warning test works on an Assembler's own tables instead, and the HEX
 * tests start from address maps or byte runs. Expected failures go through error_of, so an error
 * that does not come shows up as a text mismatch.
 */
#include <gtest/gtest.h>

#include <limits>

#include "asm/assembler.h"
#include "asm/passes/segment.h"
#include "output/image_layout.h"
#include "output/intel_hex.h"
#include "output/listing_file.h"
#include "output/map_file.h"
#include "output/symbols_file.h"
#include "test_support.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A segment as the emitting pass would leave it: data from the origin on, the
// location counter just after it (unless given).
Segment made_segment(const std::string& name, Int origin, Bytes data, std::optional<Int> size,
                     Int fill, std::optional<Int> pc) {
  Segment s(name, origin, size, fill);
  s.data = std::move(data);
  // Without a given pc, the counter follows the data and not the reserved size: four bytes at
  // $0000 in a 16-byte segment leave it at $0004.
  s.pc = pc.value_or(origin + static_cast<Int>(s.data.size()));
  return s;
}

// The same segment, finished, at the end of a result.
void add_segment(AssemblyResult& r, const std::string& name, Int origin, Bytes data,
                 std::optional<Int> size = std::nullopt, Int fill = 0,
                 std::optional<Int> pc = std::nullopt) {
  // Data longer than the size has to pass through here without an error: two tests add five bytes
  // to a four-byte segment outside error_of and expect the failure later, from format_map or
  // make_image.
  r.segments.push_back(finish_segment(made_segment(name, origin, std::move(data), size, fill, pc)));
}

// The same segment in an engine's tables.
void add_segment(Assembler& a, const std::string& name, Int origin, Bytes data) {
  // An engine keeps segments by name and their declaration order apart, so both tables must get
  // the name. Use a name once per engine, or segment_order would list it twice.
  a.segments.emplace(name, made_segment(name, origin, std::move(data), std::nullopt, 0, std::nullopt));
  a.segment_order.push_back(name);
}

// Values wrap after $FF: counting(17, 0xF0) runs from F0 to FF and ends with 00.
Bytes counting(size_t n, std::uint8_t from = 0) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(from + i);
  return b;
}

// Turns a failure into text that EXPECT_EQ can compare. Only AsmError is caught; another exception
// escapes and fails the test by itself.
std::string error_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const AsmError& e) {
    return e.message();
  }
  // This text matches none of the expected messages, so a call that wrongly succeeds fails the
  // comparison.
  return "(no error)";
}

// ---- Symbol file -----------------------------------------------------------

TEST(FormatSymbols, SortedByCharacterCodeWithHexValues) {
  struct Case {
    std::vector<std::pair<std::string, Int>> symbols;
    std::string text;
  };
  // Capitals come before the underscore and the underscore before small letters, hence A9, Zeta,
  // _tmp, alpha, big. A minus sign takes one of the four places (-255 gives -0FF), while $10000
  // keeps its fifth digit. An empty table still gives one newline.
  const Case cases[] = {
      {{}, "\n"},
      {{{"NMI", 0x8123}}, "NMI = $8123\n"},
      {{{"alpha", 1}, {"_tmp", -1}, {"Zeta", 0x10}, {"big", 0x10000}, {"A9", -255}},
       "A9 = $-0FF\nZeta = $0010\n_tmp = $-001\nalpha = $0001\nbig = $10000\n"},
  };
  for (const Case& c : cases) {
    // A fresh result per case keeps symbols of the case before out of the text.
    AssemblyResult r;
    for (auto& [name, value] : c.symbols) r.symbols.set(name, value);
    EXPECT_EQ(format_symbols(r), c.text);
  }
}

// ---- Listing ---------------------------------------------------------------

TEST(FormatListing, RowLayout) {
  const std::string banner = "ZAVO6502 v0.4 listing\n\n";
  struct Case {
    ListingEntry entry;
    std::string row;
  };
  // Names are padded to 8 characters and line numbers to 4 digits, and longer ones are kept whole.
  // The bytes fill 49 characters before the bar: "A9 00" takes 5 and 44 spaces follow, 16 bytes
  // take 47 and two follow. A 17th byte is not printed but adds an ellipsis, which moves the bar
  // four places to the right.
  const Case cases[] = {
      {{"/p/src/main.asm", 12, "PRG", 0x8000, {0xA9, 0x00}, "    LDA #0"},
       "main.asm:0012 PRG      $8000: A9 00" + std::string(44, ' ') + "|     LDA #0"},
      {{"/p/main.asm", 3, "HEADER", 0, {}, "start:"},
       "main.asm:0003 HEADER   $0000:" + std::string(50, ' ') + "| start:"},
      {{"/p/chr.inc", 40, "CHR", 0, Bytes(20, 0), "    .res 20, 0"},
       "chr.inc:0040 CHR      $0000: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  ... |     "
       ".res 20, 0"},
      {{"/p/a.asm", 1, "CODE", 0x10, counting(16, 0xF0), "x"},
       "a.asm:0001 CODE     $0010: F0 F1 F2 F3 F4 F5 F6 F7 F8 F9 FA FB FC FD FE FF  | x"},
      {{"/p/a.asm", 1, "CODE", 0x10, counting(17, 0xF0), "x"},
       "a.asm:0001 CODE     $0010: F0 F1 F2 F3 F4 F5 F6 F7 F8 F9 FA FB FC FD FE FF  ... | x"},
      {{"/p/a.asm", 12345, "SEGMENT_LONG", 0x12345, {0xEA}, "NOP"},
       "a.asm:12345 SEGMENT_LONG $12345: EA" + std::string(47, ' ') + "| NOP"},
      {{"/p/a.asm", 7, "CODE", -1, {}, "x:"}, "a.asm:0007 CODE     $-001:" + std::string(50, ' ') + "| x:"},
      // Longer than a row usually is: a long text, line number and address.
      {{"/p/" + std::string(60, 'f') + ".asm", 9223372036854775807, "S", 0x7FFFFFFFFFFFFFFF, {1},
        "; " + std::string(300, 'c')},
       std::string(60, 'f') + ".asm:9223372036854775807 S        $7FFFFFFFFFFFFFFF: 01" +
           std::string(47, ' ') + "| ; " + std::string(300, 'c')},
  };
  for (const Case& c : cases) EXPECT_EQ(format_listing({c.entry}), banner + c.row + "\n");
  EXPECT_EQ(format_listing({}), banner);
  // Two rows share one banner, and nothing but a newline stands between them.
  EXPECT_EQ(format_listing({cases[1].entry, cases[0].entry}),
            banner + cases[1].row + "\n" + cases[0].row + "\n");
}

// The emitting pass's writer counts line numbers up from the last row; its
// rows are the same as rows made one by one, across every carry.
TEST(FormatListing, WriterRowsMatchSingleRows) {
  // Steps such as 9 to 10 and 99999 to 100000 roll every digit over, and 9999 to 10000 also
  // outgrows the four-digit padding. Jumps such as 10001 to 5 and 1 to 7 check that the writer
  // does not take the next number for granted.
  const Int numbers[] = {1, 2, 9, 10, 98, 99, 100, 999, 1000, 9998, 9999, 10000, 10001, 5,
                         6,  99999, 100000, 100001, 0, 1, 7};
  // One writer must serve the whole loop, since what it remembers from the last row is what is
  // being tested.
  ListingRowWriter writer;
  std::string written, single;
  const Bytes data{0xA9, 0x01};
  // Files of other name lengths and segments change between rows whose
  // numbers follow each other.
  for (Int n : numbers) {
    // The remainders make names change right at a carry: 9 is in a.asm and CODE, 10 in the longer
    // file and ZP. A prefix kept from the last row would then be wrong in more than its number.
    const char* file = n % 3 == 0 ? "/p/a.asm" : "/p/a_much_longer_name.inc";
    const char* seg = n % 5 == 0 ? "ZP" : "CODE";
    writer.append(written, file, n, seg, 0x8000 + n, data, "  lda #1");
    append_listing_row(single, file, n, seg, 0x8000 + n, data, "  lda #1");
  }
  EXPECT_EQ(written, single);
  // Fixed texts guard against both ways of writing a row being wrong alike. 9999 divides by 3 but
  // not by 5, so it lands in a.asm and CODE; 10000 divides by 5 but not by 3.
  EXPECT_NE(written.find("a.asm:9999 CODE"), std::string::npos);
  EXPECT_NE(written.find("a_much_longer_name.inc:10000 ZP"), std::string::npos);
  EXPECT_NE(written.find("a.asm:0099 CODE"), std::string::npos);
}

// ---- Warnings --------------------------------------------------------------

TEST(BuildWarnings, SegmentsUnusedLabelsAndZeroPageValues) {
  Assembler a;
  // Two segments are enough for the first warning, even though both are empty and one is the zero
  // page.
  add_segment(a, "CODE", 0, {});
  add_segment(a, "zeropage", 0, {});
  // A label needs both entries: the place of its definition, filed under the interned name, and
  // its value. The names set below without a definition place draw no unused-label warning.
  auto def = [&](const char* name, const char* file, Int line) {
    a.symbol_defs[a.names->intern(name)] = {file, line};
    a.symbols.set(name, 0x8000);
  };
  def("main_loop", "/p/src/main.asm", 20);
  def("used", "/p/main.asm", 21);
  // NMI, RESETVEC and IRQ_handler are never referenced and still draw no warning, but nmi does, so
  // the exemption depends on case.
  def("NMI", "/p/main.asm", 30);
  def("RESETVEC", "/p/main.asm", 31);
  def("IRQ_handler", "/p/main.asm", 32);
  def("nmi", "/p/lib/vec.inc", 4);
  def("Zebra", "/p/lib/vec.inc", 5);
  a.add_symbol_ref("used");
  a.constants.set("unused_constant", 3);
  a.symbols.set("unused_constant", 3);
  // The zero-page check goes by a name ending in _zp in any case, so zp_player passes with $0300.
  // 0 and $FF are the two ends of the accepted range, and -1 falls just below it.
  a.symbols.set("player_zp", 0x300);
  a.symbols.set("temp_Zp", -1);
  a.symbols.set("ok_zp", 0xFF);
  a.symbols.set("zero_ZP", 0);
  a.symbols.set("zp_player", 0x300);
  a.build_warnings();
  // The order is part of the result: segments first, then labels by character code (Zebra before
  // main_loop), then zero-page values.
  const std::vector<std::string> expected = {
      "multiple output segments detected; default binary concatenates segments in declaration "
      "order",
      "unused label: Zebra (vec.inc:5)",
      "unused label: main_loop (main.asm:20)",
      "unused label: nmi (vec.inc:4)",
      "suspicious zero-page symbol outside $00-$FF: player_zp=$0300",
      "suspicious zero-page symbol outside $00-$FF: temp_Zp=$-001",
  };
  EXPECT_EQ(a.warnings, expected);

  // Computed afresh: one segment and nothing else gives no warnings.
  Assembler single;
  add_segment(single, "CODE", 0, {1});
  // An old entry shows that build_warnings replaces the list and does not add to it.
  single.warnings = {"stale"};
  single.build_warnings();
  EXPECT_TRUE(single.warnings.empty());
}

// ---- Map file --------------------------------------------------------------

TEST(FormatMap, AllSectionsInOrder) {
  AssemblyResult a;
  add_segment(a, "CODE", 0, {});
  add_segment(a, "HEADER", 0, {0x4E, 0x45, 0x53, 0x1A}, 16);
  add_segment(a, "PRG", 0x8000, counting(3), 0x8000);
  add_segment(a, "ZEROPAGE", 0, {}, 4, 0, 2);  // reserved two bytes, emitted none
  a.symbols.set("NMI", 0x8123);
  // A name wider than the 32-character column is kept whole, with a single space before its value.
  a.symbols.set("a_very_long_symbol_name_over_32_chars", 1);
  a.symbols.set("neg", -1);
  // Expansions are sorted as text, not by number, so .loop@100 comes before .loop@20. Dependencies
  // below keep the order given.
  a.local_expansions = {{".loop@20", "game__loop"}, {".loop", "main__loop"}, {".loop@100", "x"}};
  a.dependencies = {"/p/main.asm", "/p/lib/a.inc", "/p/chr.bin"};
  a.warnings = {"unused label: x (a.asm:1)"};
  std::string expected =
      "ZAVO6502 v0.4 map\n"
      "\n"
      "OUTPUT\n"
      "  bytes: 32784\n"
      "\n"
      "SEGMENTS\n"
      "  CODE     origin=$0000 size=0 pc=$0000\n"
      "  HEADER   origin=$0000 size=16 pc=$0004\n"
      "  PRG      origin=$8000 size=32768 pc=$8003\n"
      "  ZEROPAGE origin=$0000 size=4 pc=$0002\n"
      "\n"
      "SYMBOLS\n"
      "  NMI                              $8123\n"
      "  a_very_long_symbol_name_over_32_chars $0001\n"
      "  neg                              $-001\n"
      "\n"
      "LOCAL LABEL EXPANSIONS\n"
      "  .loop -> main__loop\n"
      "  .loop@100 -> x\n"
      "  .loop@20 -> game__loop\n"
      "\n"
      "DEPENDENCIES\n"
      "  /p/main.asm\n"
      "  /p/lib/a.inc\n"
      "  /p/chr.bin\n"
      "\n"
      "WARNINGS\n"
      "  unused label: x (a.asm:1)\n";
  // The byte count is handed in and printed as it is. 32784 is what the default image would hold:
  // 16 for HEADER and 32768 for PRG, with ZEROPAGE left out.
  EXPECT_EQ(format_map(a, std::nullopt, std::nullopt, 32784), expected);
}

// Headings stay when their sections are empty, and WARNINGS alone says "none".
TEST(FormatMap, EmptySectionsAndNoWarnings) {
  AssemblyResult a;
  EXPECT_EQ(format_map(a, std::nullopt, std::nullopt, 0),
            "ZAVO6502 v0.4 map\n\nOUTPUT\n  bytes: 0\n\nSEGMENTS\n\nSYMBOLS\n\n"
            "LOCAL LABEL EXPANSIONS\n\nDEPENDENCIES\n\nWARNINGS\n  none\n");
}

TEST(FormatMap, RangeLineFollowsTheRangedImage) {
  struct Case {
    std::optional<Int> start, end;
    bool data;
    const char* line;  // "" for none
  };
  // The end is exclusive but the line prints the last address, so $8010 shows as $800F and an
  // empty range at $8000 ends at $7FFF. With data, missing bounds come from the segments: $8000 is
  // the lowest origin and $C002 lies just past HI. Without data the start is 0. No bound at all
  // means no line.
  const Case cases[] = {
      {std::nullopt, std::nullopt, true, ""},
      {0x8000, 0x8010, true, "  range: $8000-$800F\n"},
      {0x8000, 0x8000, true, "  range: $8000-$7FFF\n"},
      {std::nullopt, 0xC000, true, "  range: $8000-$BFFF\n"},
      {0x7000, std::nullopt, true, "  range: $7000-$C001\n"},
      {std::nullopt, 0x8000, false, "  range: $0000-$7FFF\n"},
      {0x100, 0x200, false, "  range: $0100-$01FF\n"},
  };
  for (const Case& c : cases) {
    AssemblyResult a;
    if (c.data) {
      add_segment(a, "PRG", 0x8000, {1});
      add_segment(a, "HI", 0xC000, {2, 3});
    }
    // 7 matches no image here, which shows that the count is not derived from the range.
    std::string text = format_map(a, c.start, c.end, 7);
    std::string head = "ZAVO6502 v0.4 map\n\nOUTPUT\n  bytes: 7\n";
    // The cut falls on the blank line before SEGMENTS, so the head keeps the newline that ends its
    // last line.
    EXPECT_EQ(text.substr(0, text.find("\nSEGMENTS")), head + c.line);
  }
}

TEST(FormatMap, RamSegmentLongerThanItsSizeFails) {
  AssemblyResult a;
  // The map checks sizes itself, and does so even for a RAM segment.
  add_segment(a, "BSS", 0x200, Bytes(5), 4);
  EXPECT_EQ(error_of([&] { format_map(a, std::nullopt, std::nullopt, 0); }),
            "segment BSS too large: 5 > 4 bytes");
}

// ---- Binary image ----------------------------------------------------------

class OutputBlob : public ::testing::Test {
 protected:
  // CODE (empty), PRG $8000: 01 02 03, zeropage $0010: AA (never stored),
  // HI $8002: 04 05 (overlaps PRG), ZP $0000: 06 (an ordinary segment).
  void SetUp() override {
    // ZP is missing here because RangedImage adds it last. The fixture is built anew for each
    // test, so that segment does not reach the default image test.
    add_segment(a, "CODE", 0, {});
    add_segment(a, "PRG", 0x8000, {1, 2, 3});
    add_segment(a, "zeropage", 0x10, {0xAA});
    add_segment(a, "HI", 0x8002, {4, 5});
  }
  AssemblyResult a;
};

TEST_F(OutputBlob, DefaultImageConcatenatesStoredSegments) {
  // The default image ignores addresses: PRG and HI overlap at $8002, yet their 3 and 2 bytes
  // stand one after the other.
  EXPECT_EQ(make_image(a, std::nullopt, std::nullopt, 255), (Bytes{1, 2, 3, 4, 5}));
  AssemblyResult nes;
  add_segment(nes, "CODE", 0, {});
  add_segment(nes, "HEADER", 0, {0x4E, 0x45, 0x53, 0x1A}, 16);
  add_segment(nes, "PRG", 0x8000, {0xEA}, 0x8000, 0xFF);
  add_segment(nes, "CHR", 0, {}, 0x2000);
  Bytes image = make_image(nes, std::nullopt, std::nullopt, 255);
  // 16 for HEADER, 32768 for PRG and 8192 for CHR make 40976.
  ASSERT_EQ(image.size(), 40976u);
  EXPECT_EQ(image[3], 0x1A);
  // Padding inside a segment uses the segment's own fill: 0 after the header's four bytes and $FF
  // after PRG's single byte. The 255 passed to make_image shows up in neither HEADER nor CHR.
  EXPECT_EQ(image[4], 0);
  EXPECT_EQ(image[16], 0xEA);
  EXPECT_EQ(image[17], 0xFF);
  EXPECT_EQ(image[16 + 0x8000], 0);
}

TEST_F(OutputBlob, RangedImage) {
  struct Case {
    std::optional<Int> start, end;
    Int fill;
    Bytes image;
  };
  // In the first case $8002 holds 4 and not 3, because HI was added after PRG; the addresses
  // around the data get the fill. A missing end is $8004, just past HI, so a start there gives an
  // empty image. Of the fill the low byte counts: -2 becomes $FE.
  const Case cases[] = {
      {0x7FFE, 0x8006, 255, {0xFF, 0xFF, 1, 2, 4, 5, 0xFF, 0xFF}},
      {0x8001, 0x8003, 0, {2, 4}},
      {std::nullopt, 0x8002, 0, {}},  // from $0000: the ZP segment counts
      {0x8003, std::nullopt, -1, {5}},
      {0x8000, 0x8000, 0, {}},
      {0x8004, std::nullopt, 0, {}},
      {std::nullopt, 1, 7, {6}},
      {0xFFFF, 0x10001, -2, {0xFE, 0xFE}},
  };
  add_segment(a, "ZP", 0, {6});
  for (const Case& c : cases) {
    Bytes image = make_image(a, c.start, c.end, c.fill);
    // This image is too long to write out in the table, so its size and three telling bytes stand
    // for it. The last byte is PRG's 2 at $8001, as the end $8002 is exclusive.
    if (!c.start && c.end == 0x8002) {
      ASSERT_EQ(image.size(), 0x8002u);
      EXPECT_EQ(image[0], 6);
      EXPECT_EQ(image[1], 0);
      EXPECT_EQ(image[0x8001], 2);
    } else {
      EXPECT_EQ(image, c.image) << c.start.value_or(-1) << ".." << c.end.value_or(-1);
    }
  }
}

TEST(OutputBlobErrors, BoundsAndEmptyMaps) {
  struct Case {
    bool data;
    std::optional<Int> start, end;
    const char* error;  // nullptr: an empty image
  };
  // With PRG the missing bounds are $8000 and $8003, so an end of $7FFF or a start of $8004 puts
  // them in the wrong order. Without it a lone end gives an empty image, even when negative, but a
  // lone start is an error. Bounds in the wrong order fail with or without data.
  const Case cases[] = {
      {true, std::nullopt, 0x7FFF, "--bin-end is before --bin-start"},
      {true, 0x8004, std::nullopt, "--bin-end is before --bin-start"},
      {true, 0x8010, 0x8000, "--bin-end is before --bin-start"},
      {true, 0, Int{1} << 40, "ranged image $0000-$FFFFFFFFFF is too large (more than 67108864 bytes)"},
      {false, std::nullopt, 0x8000, nullptr},
      {false, std::nullopt, -5, nullptr},
      {false, 0x8000, 0x8000, nullptr},
      {false, 0x8000, 0x7000, "--bin-end is before --bin-start"},
      {false, 0x8000, std::nullopt,
       "--bin-start given without --bin-end, and there is no data to end the image at"},
  };
  for (const Case& c : cases) {
    AssemblyResult a;
    add_segment(a, "CODE", 0, {});
    // RAM holds a byte and still does not count as data: the cases without PRG behave as if there
    // were nothing to store.
    add_segment(a, "RAM", 0x300, {9});
    if (c.data) add_segment(a, "PRG", 0x8000, {1, 2, 3});
    std::string label = std::to_string(c.start.value_or(-1)) + ".." + std::to_string(c.end.value_or(-1));
    if (c.error) {
      EXPECT_EQ(error_of([&] { make_image(a, c.start, c.end, 0); }), c.error) << label;
    } else {
      EXPECT_EQ(make_image(a, c.start, c.end, 0), Bytes{}) << label;
    }
  }
  AssemblyResult big;
  add_segment(big, "PRG", 0x8000, Bytes(5), 4);
  EXPECT_EQ(error_of([&] { make_image(big, std::nullopt, std::nullopt, 0); }),
            "segment PRG too large: 5 > 4 bytes");
}

TEST(AbsoluteBytes, LaterSegmentsWinAndRamIsLeftOut) {
  AssemblyResult a;
  add_segment(a, "A", 0x10, {1, 2, 3});
  add_segment(a, "Bss", 0x11, {9, 9});
  // Padding overwrites as data does: B puts 4 at $11 and its fill $EE at $12, over A's 2 and 3.
  // Bss is skipped although its name is in mixed case.
  add_segment(a, "B", 0x11, {4}, 2, 0xEE);
  std::map<Int, std::uint8_t> expected = {{0x10, 1}, {0x11, 4}, {0x12, 0xEE}};
  EXPECT_EQ(absolute_bytes(a), expected);
}

// Overlaps of every kind, against painting byte by byte.
TEST(AbsoluteBytes, OverlapsOfEveryKind) {
  struct Seg {
    Int origin;
    Bytes bytes;
  };
  const std::vector<std::vector<Seg>> cases = {
      {{0x10, {1, 2, 3, 4, 5, 6}}, {0x12, {7, 8}}},               // inside
      {{0x12, {1, 2}}, {0x14, {3}}, {0x10, {4, 5, 6, 7, 8, 9}}},  // covers two
      {{0x10, {1, 2, 3}}, {0x12, {4, 5, 6}}, {0x0F, {7, 8}}},     // both ends
      {{0x10, {1, 2}}, {0x12, {3, 4}}, {0x10, {5, 6, 7, 8}}},     // touching, then over both
      {{0x10, {1, 2, 3, 4}}, {0x10, {5, 6, 7, 8}}},               // the same place
  };
  for (size_t c = 0; c < cases.size(); ++c) {
    AssemblyResult a;
    std::map<Int, std::uint8_t> painted;
    for (size_t i = 0; i < cases[c].size(); ++i) {
      const Seg& s = cases[c][i];
      add_segment(a, "S" + std::to_string(i), s.origin, s.bytes);
      // Plain assignment in segment order lets the later segment win, which is the rule under
      // test. The first case paints 1 2 7 8 5 6.
      for (size_t k = 0; k < s.bytes.size(); ++k) painted[s.origin + static_cast<Int>(k)] = s.bytes[k];
    }
    EXPECT_EQ(absolute_bytes(a), painted) << "case " << c;
  }
}

// ---- Intel HEX -------------------------------------------------------------

std::map<Int, std::uint8_t> at(Int addr, const Bytes& bytes) {
  std::map<Int, std::uint8_t> m;
  for (size_t i = 0; i < bytes.size(); ++i) m[addr + static_cast<Int>(i)] = bytes[i];
  return m;
}

std::map<Int, std::uint8_t> merged(std::initializer_list<std::map<Int, std::uint8_t>> parts) {
  std::map<Int, std::uint8_t> m;
  // insert keeps the value already there, so on a shared address the earlier part would win, the
  // reverse of how segments overlap. Callers pass parts that do not overlap.
  for (auto& p : parts) m.insert(p.begin(), p.end());
  return m;
}

TEST(IntelHex, Records) {
  struct Case {
    std::map<Int, std::uint8_t> mem;
    std::string text;
  };
  // A record holds count, offset, type, data and a checksum that brings the sum of its bytes to 0
  // modulo 256: 03+80+00+00+A9+00+60 is $18C, so 74 follows. An upper-address record comes before
  // the first data, even for 0, and again when the upper half changes. Address -1 splits into
  // upper half FFFF and offset FFFF.
  const Case cases[] = {
      {{}, ":00000001FF\n"},
      {at(0x8000, {0xA9, 0x00, 0x60}), ":020000040000FA\n:03800000A9006074\n:00000001FF\n"},
      // A run over a 64 KB boundary is cut there.
      {at(0xFFFF, {0x11, 0x22}),
       ":020000040000FA\n:01FFFF0011F0\n:020000040001F9\n:0100000022DD\n:00000001FF\n"},
      // 16 bytes at most, records not aligned.
      {at(0x1000, counting(17)),
       ":020000040000FA\n:10100000000102030405060708090A0B0C0D0E0F68\n:0110100010CF\n:00000001FF\n"},
      {merged({at(0x2000, {1, 2}), at(0x2003, {3})}),
       ":020000040000FA\n:022000000102DB\n:0120030003D9\n:00000001FF\n"},
      {at(-1, {0x44}), ":02000004FFFFFC\n:01FFFF0044BD\n:00000001FF\n"},
      {merged({at(0x30000, {0x55}), at(0x1000000, {0x55})}),
       ":020000040003F7\n:0100000055AA\n:020000040100F9\n:0100000055AA\n:00000001FF\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(to_intel_hex(c.mem, 16), c.text);
}

// Runs as the assembler hands them over: runs that follow each other
// without a gap share records; a long run is cut at each 64 KB boundary and
// at the record size; the largest address ends the last block.
TEST(IntelHex, RunsShareRecordsAcrossTheirBorders) {
  const Bytes a = {1, 2}, b = {3}, c = {4, 5, 6};
  const Bytes long_run = counting(40);
  const Bytes top = {0x77, 0x78};
  // The address just past this run does not fit in Int, so code that computes an exclusive end
  // would overflow here.
  const Int max = std::numeric_limits<Int>::max();
  struct Case {
    std::vector<ByteRun> runs;
    int record_size;
    std::string text;
  };
  // The first two runs touch at $2002 and share one record; the gap at $2003 starts another. From
  // $FFEC 20 bytes fit below the boundary, giving records of 16 and 4, and the other 20 split the
  // same way in the next block.
  const Case cases[] = {
      {{{0x2000, a.data(), 2}, {0x2002, b.data(), 1}, {0x2004, c.data(), 3}}, 16,
       ":020000040000FA\n:03200000010203D7\n:03200400040506CA\n:00000001FF\n"},
      {{{0xFFEC, long_run.data(), 40}}, 16,
       ":020000040000FA\n:10FFEC00000102030405060708090A0B0C0D0E0F8D\n"
       ":04FFFC0010111213BB\n:020000040001F9\n"
       ":100000001415161718191A1B1C1D1E1F2021222338\n:040010002425262756\n:00000001FF\n"},
      {{{0x10, long_run.data(), 40}}, 32,
       ":020000040000FA\n:20001000000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1FE0\n"
       ":080030002021222324252627AC\n:00000001FF\n"},
      {{{max - 1, top.data(), 2}}, 16, ":02000004FFFFFC\n:02FFFE00777812\n:00000001FF\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(to_intel_hex(c.runs, c.record_size), c.text);
}

TEST(IntelHex, NesLayoutRecordCount) {
  auto mem = merged({at(0, counting(16)), at(0x8000, Bytes(0x8000, 0xEA))});
  std::string text = to_intel_hex(mem, 16);
  std::vector<std::string> lines;
  // Splits at newlines and drops them. Text after the last newline would not be counted.
  for (size_t pos = 0, nl; (nl = text.find('\n', pos)) != std::string::npos; pos = nl + 1)
    lines.push_back(text.substr(pos, nl - pos));
  ASSERT_EQ(lines.size(), 1u + 1u + 2048u + 1u);
  EXPECT_EQ(lines[0], ":020000040000FA");
  EXPECT_EQ(lines[1].substr(0, 9), ":10000000");
  EXPECT_EQ(lines[2].substr(0, 9), ":10800000");
  EXPECT_EQ(lines[2049].substr(0, 9), ":10FFF000");
  EXPECT_EQ(lines[2050], ":00000001FF");
}

// The HEX text read back by binutils' objcopy gives the address map again.
TEST(IntelHex, RoundTripThroughObjcopy) {
  Bytes big(300);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 7 + 3);
  // The parts leave gaps between them, and the one at $FFF5 runs across the 64 KB boundary, so the
  // reader has to follow a change of the upper address in the middle of the data.
  auto mem = merged({at(0x0010, {1, 2, 3}), at(0x8000, big), at(0xFFF5, counting(40, 0x80)),
                     at(0x12345, {0xDE, 0xAD})});
  zt::TempDir dir;
  zt::write_file(dir / "out.hex", to_intel_hex(mem, 16));
  auto r = zt::run_program("objcopy", {"-I", "ihex", "-O", "binary", "--gap-fill", "0xEE",
                                       (dir / "out.hex").string(), (dir / "out.bin").string()});
  // Stops here when objcopy is missing or fails, since the file read next would not be there to
  // compare.
  ASSERT_EQ(r.status, 0) << r.err;
  auto bin = zt::read_bytes(dir / "out.bin");
  // The binary begins at the lowest address used, not at 0, so a byte's index is its address minus
  // lo. hi is one past the last byte.
  Int lo = mem.begin()->first, hi = mem.rbegin()->first + 1;
  ASSERT_EQ(static_cast<Int>(bin.size()), hi - lo);
  for (Int addr = lo; addr < hi; ++addr) {
    auto it = mem.find(addr);
    // Addresses absent from the map must hold the gap fill given to objcopy above; the two values
    // have to change together.
    ASSERT_EQ(bin[static_cast<size_t>(addr - lo)], it == mem.end() ? 0xEE : it->second)
        << "address " << addr;
  }
}

}  // namespace

TEST(Hex4, PadsToFourWithTheSignCountingAndKeepsEveryDigit) {
  // The smallest value has no positive counterpart in 64 bits, so its digits cannot come from
  // simply negating it.
  const std::pair<Int, const char*> cases[] = {
      {0, "0000"},
      {0x10, "0010"},
      {0xFFFF, "FFFF"},
      {0x12345, "12345"},
      {-1, "-001"},
      {-0x1234, "-1234"},
      {INT64_MAX, "7FFFFFFFFFFFFFFF"},
      {INT64_MIN, "-8000000000000000"},
  };
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(hex4(value), text);
    // Starting with a character already in place shows that append_hex4 adds to the text and does
    // not replace it.
    std::string out = "$";
    append_hex4(out, value);
    EXPECT_EQ(out, std::string("$") + text);
  }
}
