// Pseudo-instructions: the bytes of every expansion, the zero-page choice of
// INC16/DEC16's branch, the errors and the listing rows.
#include <gtest/gtest.h>

#include "asm/assembler.h"
#include "test_support.h"

namespace {

const std::string FILE_PATH = "/src/game.asm";

std::string data_of(const Assembler& a, const std::string& seg) {
  auto it = a.segments.find(seg);
  if (it == a.segments.end()) return "(no segment)";
  return zt::hex_bytes({it->second.data.begin(), it->second.data.end()});
}

// One line in the emitting pass of a fresh assembler, CODE at `origin`:
// the bytes, or "error: {message}".
std::string emit_line(const std::string& text, Int origin = 0) {
  Assembler a;
  a.select_segment("CODE", origin);
  try {
    a.handle_line(SourceLine{FILE_PATH, 3, text}, true);
  } catch (const AsmError& e) {
    return "error: " + e.message();
  }
  return data_of(a, "CODE");
}

std::string row_bytes(const ListingEntry& row) {
  return zt::hex_bytes({row.data.begin(), row.data.end()});
}

TEST(Pseudo, ExpansionBytes) {
  struct Case {
    const char* text;
    const char* bytes;
  } cases[] = {
      {"PUSH A", "48"},
      {"PUSH x", "8A 48"},
      {"PUSH Y", "98 48"},
      {"POP a", "68"},
      {"POP X", "68 AA"},
      {"POP Y", "68 A8"},
      {"PUSH A, X", "48"},
      {"push y", "98 48"},
      {"INC16 $10", "E6 10 D0 02 E6 11"},
      {"INC16 $0200", "EE 00 02 D0 03 EE 01 02"},
      {"INC16 $FF", "E6 FF D0 03 EE 00 01"},
      {"INC16 <$1234", "E6 34 D0 02 E6 35"},
      {"DEC16 $10", "A5 10 D0 02 C6 11 C6 10"},
      {"DEC16 $0200", "AD 00 02 D0 03 CE 01 02 CE 00 02"},
      {"DEC16 $FF", "A5 FF D0 03 CE 00 01 C6 FF"},
      {"MOV16 $20, $0300", "AD 00 03 85 20 AD 01 03 85 21"},
      {"MOV16 $20, #$1234", "A9 34 85 20 A9 12 85 21"},
      {"MOV16 $20, #$12+$0100*$34", "A9 12 85 20 A9 34 85 21"},
      {"MOV16 $0300, #$FF", "A9 FF 8D 00 03 A9 00 8D 01 03"},
      {"MOV16 $20, $30, $40", "A5 30 85 20 A5 31 85 21"},
      {"CLEAR $0200, 16", "A9 00 A2 00 9D 00 02 E8 E0 10 D0 F8"},
      {"CLEAR $10, 8", "A9 00 A2 00 95 10 E8 E0 08 D0 F9"},
      {"CLEAR $0200, 256", "A9 00 A2 00 9D 00 02 E8 E0 00 D0 F8"},
      {"CLEAR $0200, 300", "A9 00 A2 00 9D 00 02 E8 E0 2C D0 F8"},
      {"clear $0200, 16 ; wipe", "A9 00 A2 00 9D 00 02 E8 E0 10 D0 F8"},
      {"MEMCPY $0300, $0200, 32", "A2 00 BD 00 02 9D 00 03 E8 E0 20 D0 F5"},
      {"MEMCPY $30, $20, 4", "A2 00 B5 20 95 30 E8 E0 04 D0 F7"},
      {"Memcpy $0300, $0200, 32, 9", "A2 00 BD 00 02 9D 00 03 E8 E0 20 D0 F5"},
      // The low byte takes zero page, the high byte ($100 on) absolute: the
      // branch skips three bytes. The high byte's form is judged at its own
      // address, so "*" in the operand cannot make the branch miss.
      {"INC16 *+$FC", "E6 FC D0 03 EE 01 01"},
      {"DEC16 *+$FC", "A5 FC D0 03 CE 01 01 CE 03 01"},
  };
  for (const Case& c : cases) EXPECT_EQ(emit_line(c.text), c.bytes) << c.text;
}

TEST(Pseudo, Errors) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"PUSH Z", "PUSH supports A/X/Y"},
      {"POP 1", "POP supports A/X/Y"},
      {"PUSH", "PUSH supports A/X/Y"},
      {"POP , X", "POP supports A/X/Y"},
      {"PUSH AX", "PUSH supports A/X/Y"},
      {"INC16", "INC16 needs 1 argument: INC16 addr"},
      {"DEC16", "DEC16 needs 1 argument: DEC16 addr"},
      {"MOV16 $20", "MOV16 needs 2 arguments: MOV16 dst, src"},
      {"MOV16 $20,", "MOV16 needs 2 arguments: MOV16 dst, src"},
      {"CLEAR $0200", "CLEAR needs 2 arguments: CLEAR dst, count"},
      {"MEMCPY $0300, $0200", "MEMCPY needs 3 arguments: MEMCPY dst, src, count"},
      {"MEMCPY , $0200, 3", "MEMCPY needs 3 arguments: MEMCPY dst, src, count"},
      // Generated lines fail in the encoder or the evaluator.
      {"INC16 nowhere", "undefined symbol: nowhere in expression: nowhere"},
      {"MOV16 #1, $20", "STA does not support addressing mode imm: #1"},
      // INC16 and DEC16 take their whole operand as the address, so an
      // indexed form fails instead of silently losing its index.
      {"INC16 $10,X", "unsupported expression: Tuple"},
      {"DEC16 $10, X", "unsupported expression: Tuple"},
  };
  for (const Case& c : cases) EXPECT_EQ(emit_line(c.text), "error: " + std::string(c.error)) << c.text;
}

TEST(Pseudo, ListingRowsForEachGeneratedLineThenThePseudoLine) {
  Assembler a;
  ListingRows listing;
  a.listing_sink = &listing;
  a.select_segment("PRG", 0x8000);
  a.handle_line(SourceLine{FILE_PATH, 4, "  NOP"}, true);
  a.handle_line(SourceLine{FILE_PATH, 5, "wipe:  CLEAR $0200, 16   ; clear the page  "}, true);
  a.handle_line(SourceLine{FILE_PATH, 6, "  MOV16 $20, $0300"}, true);

  struct Row {
    Int line_no;
    Int addr;
    const char* text;
    const char* bytes;
  } want[] = {
      {4, 0x8000, "  NOP", "EA"},
      {5, 0x8001, "LDA #0", "A9 00"},
      {5, 0x8003, "LDX #0", "A2 00"},
      {5, 0x8005, "CLEAR_LOOP:", ""},
      {5, 0x8005, "STA $0200,X", "9D 00 02"},
      {5, 0x8008, "INX", "E8"},
      {5, 0x8009, "CPX #16", "E0 10"},
      {5, 0x800B, "BNE CLEAR_LOOP", "D0 F8"},
      {5, 0x8001, "wipe:  CLEAR $0200, 16   ; clear the page", "A9 00 A2 00 9D 00 02 E8 E0 10 D0 F8"},
      {6, 0x800D, "LDA $0300", "AD 00 03"},
      {6, 0x8010, "STA $20", "85 20"},
      {6, 0x8012, "LDA $0300+1", "AD 01 03"},
      {6, 0x8015, "STA $20+1", "85 21"},
      {6, 0x800D, "  MOV16 $20, $0300", "AD 00 03 85 20 AD 01 03 85 21"},
  };
  ASSERT_EQ(listing.rows.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    const ListingEntry& row = listing.rows[i];
    EXPECT_EQ(row.file, FILE_PATH) << i;
    EXPECT_EQ(row.line_no, want[i].line_no) << i;
    EXPECT_EQ(row.seg, "PRG") << i;
    EXPECT_EQ(row.addr, want[i].addr) << i;
    EXPECT_EQ(row.text, want[i].text) << i;
    EXPECT_EQ(row_bytes(row), want[i].bytes) << i;
  }
  // The loop label is an ordinary global label placed at the pseudo line.
  EXPECT_EQ(a.symbols.get("CLEAR_LOOP"), 0x8005);
  EXPECT_EQ(a.symbols.get("wipe"), 0x8001);
  const DefSite& site = a.symbol_defs.at(a.names->find("CLEAR_LOOP"));
  EXPECT_EQ(site.file, FILE_PATH);
  EXPECT_EQ(site.line_no, 5);
  // Generated operands count as references.
  EXPECT_TRUE(a.is_symbol_ref("CLEAR_LOOP"));
}

TEST(Pseudo, WholeProgramsAcrossPasses) {
  zt::TempDir dir;
  // var is known only from pass 2: both the low and the high byte shrink to
  // zero page, and the branch follows the high byte's form.
  std::string p = dir.write("a.asm",
                            "  INC16 var\n"
                            "  DEC16 var\n"
                            "  MEMCPY dst, var, 2\n"
                            "  PUSH X\n"
                            "dst: NOP\n"
                            "var = $40\n")
                      .string();
  Assembler a;
  a.assemble_tables(p);
  EXPECT_EQ(data_of(a, "CODE"),
            "E6 40 D0 02 E6 41 "
            "A5 40 D0 02 C6 41 C6 40 "
            "A2 00 B5 40 95 1B E8 E0 02 D0 F7 "
            "8A 48 EA");
  EXPECT_TRUE(a.is_symbol_ref("var"));
  EXPECT_TRUE(a.is_symbol_ref("dst"));
  EXPECT_TRUE(a.is_symbol_ref("MEMCPY_LOOP"));
}

TEST(Pseudo, SecondClearIsADuplicateLabelAtTheSecondLine) {
  zt::TempDir dir;
  std::string p = dir.write("a.asm", "  CLEAR $10, 4\n  NOP\n  clear $20, 4\n").string();
  std::string msg;
  try {
    Assembler a;
    a.assemble_tables(p);
  } catch (const AsmError& e) {
    msg = e.message();
  }
  size_t second = msg.find('\n', msg.find('\n') + 1);
  EXPECT_EQ(msg.substr(0, second),
            "pass 1: " + p + ":3: duplicate label: CLEAR_LOOP\n  first defined at " + p + ":1");
}

}  // namespace
