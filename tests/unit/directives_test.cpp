// The directive handler, checked on small programs: the bytes each directive
// places, the counters it moves, the segments it selects, the files it pulls
// in and the exact failures.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "asm/assembler.h"
#include "asm/passes/directives.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// Keeps the directory and the assembler alive together, so a test can inspect segments, symbols
// and dependencies after the run. path stays empty until assemble() sets it.
struct Assembled {
  zt::TempDir dir;
  Assembler a;
  std::string path;
  explicit Assembled(std::vector<std::string> include_paths = {}) : a(std::move(include_paths)) {}
};

// A directory holding f.bin (the ten bytes 00..09) and, after assemble(),
// main.asm with the source.
std::unique_ptr<Assembled> prepare(std::vector<std::string> include_paths = {}) {
  auto r = std::make_unique<Assembled>(std::move(include_paths));
  // The explicit length is required: the data begins with a zero byte, and a string built from the
  // bare literal would be empty.
  r->dir.write("f.bin", std::string("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09", 10));
  return r;
}

// path is stored before assembly starts, so it is already set when assemble_tables throws and
// error_of needs it.
void assemble(Assembled& r, const std::string& source) {
  r.path = r.dir.write("main.asm", source).string();
  r.a.assemble_tables(r.path);
}

std::unique_ptr<Assembled> run(const std::string& source) {
  auto r = prepare();
  assemble(*r, source);
  return r;
}

// Without a newline find gives npos, and substr then returns the whole string.
std::string first_line(const std::string& s) { return s.substr(0, s.find('\n')); }

// The first line of the failure, with the source path replaced by "@".
std::string error_of(const std::string& source) {
  // Created outside the try block because the handler still needs r->path.
  auto r = prepare();
  try {
    assemble(*r, source);
  } catch (const AsmError& e) {
    std::string m = first_line(e.message());
    // Replaces each occurrence, not just the first. The loop ends because "@" cannot bring the
    // path back into the message.
    for (size_t at; (at = m.find(r->path)) != std::string::npos;) m.replace(at, r->path.size(), "@");
    return m;
  }
  // A source that assembles without error yields this text, which matches no expected message, so
  // a missing failure shows up as an ordinary mismatch.
  return "(no error)";
}

// Keeps a segment that does not exist apart from one that is merely empty: the first gives "(no
// segment)", the second an empty string.
std::string bytes_of(const Assembler& a, const std::string& seg) {
  auto it = a.segments.find(seg);
  if (it == a.segments.end()) return "(no segment)";
  return zt::hex_bytes({it->second.data.begin(), it->second.data.end()});
}

// An undefined symbol gives a value no test expects, so the comparison fails instead of an empty
// optional being read.
Int sym(const Assembler& a, const std::string& name) {
  auto v = a.symbols.get(name);
  return v ? *v : -999999;
}

struct BytesCase {
  const char* source;
  const char* bytes;  // of segment S, which every source opens first
};

TEST(Directives, PlaceTheirBytes) {
  // Worked example for the names row, with lbl = $1234: lbl-$35 is $11FF, so its low byte is FF.
  // In ">lbl+$100" the ">" covers the whole sum $1334 and gives 13; applied to lbl alone it would
  // give 12 before the addition. Five bytes and three words follow $8000, so "later" is $800B,
  // stored low byte first as 0B 80.
  const BytesCase cases[] = {
      // BYTE
      {".byte 1, 'A', 'BC', 300, -1", "01 41 42 43 2C FF"},
      {".byte\n.byte 7", "07"},
      {".byte 1+'A'", "42"},
      {"BYTE 1\n.Byte 2\ndb 3\n.DB 4\ndm 5\n.dm \"\"", "01 02 03 04 05"},
      {".byte \"a,b\", ';'", "61 2C 62 3B"},
      {".byte 'HI\\n', $100, <$1234, >$1234", "48 49 0A 00 34 12"},
      // WORD
      {".word $1234, -1", "34 12 FF FF"},
      {"dw 'A'\n.DW $12345678\nword -32768", "41 00 78 56 00 80"},
      {".word", ""},
      // Names, perhaps plus or minus a number, are read in place.
      {"lbl = $1234\n.byte <lbl, >lbl, lbl+1, <(lbl-$35), >lbl+$100\n.word lbl-%10, (lbl + 2), later\n"
       "later:",
       "34 12 35 FF 13 32 12 36 12 0B 80"},
      // ASCII
      {".ascii 'HI\\n'", "48 49 0A"},
      {"text \"a\", 'b'\n.TEXT ''", "61 62"},
      // RES
      {".res 4", "FF FF FF FF"},
      {".res 2, $1234", "34 34"},
      {".ds 3, -1\nDS 0\n.res 0, 5", "FF FF FF"},
      {".res 1, 2, 3", "02"},
      // ALIGN (S starts at $8000 with fill $FF)
      {".byte 1, 2, 3\n.align 4, $EE\n.byte 9", "01 02 03 EE 09"},
      {".byte 1\n.align 0\n.align 1\n.byte 2", "01 02"},
      {".align 256\n.byte 1", "01"},
      {".byte 1\n.align 2\n.byte 2", "01 FF 02"},
      // The PC of every expression is where the line began.
      {".word *, *+1\n.byte <*, >*\n.res 2, <*", "00 80 01 80 04 80 06 06"},
      // ORG moves the counter; the gap is filled, and bytes written after a
      // move backwards land at their own addresses.
      {".byte 1\n.org $8004\n.byte 2", "01 FF FF FF 02"},
      {".byte 1, 2, 3\n.org $8001\n.byte 9", "01 09 03"},
      {".byte 1\n.org NO_SUCH_NAME\n.byte 2", "01 02"},
      {".byte 1\n.ORG $8002, 99\nORG $8003\n.byte 2", "01 FF FF 02"},
      // RES after a move: over the data, across its end, past a gap.
      {".byte 1, 2, 3, 4\n.org $8001\n.res 2, 9\n.byte 7", "01 09 09 07"},
      {".byte 1, 2\n.org $8001\n.res 3, 9\n.byte 7", "01 09 09 09 07"},
      {".byte 1\n.org $8003\n.res 2, 5", "01 FF FF 05 05"},
      // Keywords that belong to other stages or change nothing.
      {".byte 1\ninclude 'defs.inc'\nlbl: include \"defs.inc\"\n.include defs.inc\n.macro\nendm\n"
       ".endmacro\nx: .if 0\n.byte 2\nx2: .else\nx3: endif\n.byte 3",
       "01 02 03"},
      {".inesprg 2\n.ineschr 1\nINESMAP 0, 9\n.inesmir 1\n.byte 1", "01"},
      {".assert 1\n.assert * == $8000, \"at start\"\n.byte 1", "01"},
      // END: nothing after it, whatever it carries.
      {".byte 1\n.end now\n.byte 2\nIF 1\n.byte 3\nENDIF", "01"},
      {"IF 0\n.end\nENDIF\n.byte 1", "01"},
  };
  // In the PC row the first line fills $8000..$8003, so both items of the second line see $8004
  // and give 04 80. If the counter moved per item, ">*" would be taken at $8005. The RES line then
  // begins at $8006, hence the fill 06.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    // The fill of $FF makes bytes that only bridge a gap visible: after ".byte 1", ".org $8004"
    // and ".byte 2" the three FF are fill. The origin $8000 is what the ALIGN and ORG rows count
    // from.
    auto r = run(std::string(".segment S, $8000, fill=$FF\n") + c.source);
    EXPECT_EQ(bytes_of(r->a, "S"), c.bytes);
  }
}

// Alignment goes by address, not by offset in the segment. From $80F3 the next multiple of 256 is
// $8100, 13 bytes on; an offset of 3 would have needed 253. An address already on a multiple stays
// put, and so does a boundary of 0.
TEST(Directives, AlignAdvancesToTheNextMultiple) {
  auto r = run(
      ".segment S, $80F0, fill=$EE\n"
      ".byte 1, 2, 3\n"
      "a: .align 256\n"
      "b: .align 256\n"
      "c: .align 0\n"
      "d: .byte 9\n");
  EXPECT_EQ(sym(r->a, "a"), 0x80F3);
  EXPECT_EQ(sym(r->a, "b"), 0x8100);
  EXPECT_EQ(sym(r->a, "c"), 0x8100);
  EXPECT_EQ(sym(r->a, "d"), 0x8100);
  const auto& data = r->a.segments.at("S").data;
  // Three bytes of data, 13 of padding and the final 9. Checked with ASSERT because the lines
  // below index data up to 16. The padding takes the segment's fill, as ALIGN was given none.
  ASSERT_EQ(data.size(), 3u + 13u + 1u);
  for (size_t i = 3; i < 16; ++i) EXPECT_EQ(data[i], 0xEE) << i;
  EXPECT_EQ(data[16], 9);
}

// What the segment must hold after the run. An empty size means that no limit was set, which
// differs from a size of 0.
struct SegmentCase {
  const char* source;
  Int origin;
  std::optional<Int> size;
  int fill;
};

TEST(Directives, SegmentOptionsInAnyOrderAndCase) {
  // Rules the rows fix: a bare value is the origin, a repeated key takes its last value, and fill
  // keeps only the low byte, so $1FF and -1 both become $FF. An origin without a value counts as 0
  // and a size without one as no limit. In the last row two bytes follow $8000, so *+$10 is $8012.
  const SegmentCase cases[] = {
      {".segment PRG, origin=$8000", 0x8000, std::nullopt, 0},
      {".segment PRG, ORIGIN=$8000", 0x8000, std::nullopt, 0},
      {".segment \"PRG\", origin=$8000", 0x8000, std::nullopt, 0},
      {".SEGMENT  \"\"PRG\"\"  , Origin = $8000", 0x8000, std::nullopt, 0},
      {"segment PRG, $8000", 0x8000, std::nullopt, 0},
      {"PRG_BASE = $8000\n.segment PRG, origin=PRG_BASE", 0x8000, std::nullopt, 0},
      {".segment PRG, fill=$1FF, size=$10, $C000", 0xC000, 0x10, 0xFF},
      {".segment PRG, size=4, fill=-1, origin=16", 16, 4, 0xFF},
      {".segment PRG, origin=$8000, origin=$9000", 0x9000, std::nullopt, 0},
      {".segment PRG, origin=NO_SUCH_NAME, size=NO_SUCH_NAME", 0, std::nullopt, 0},
      {".segment PRG, $8000\n.segment CODE\n.segment PRG, fill=7", 0x8000, std::nullopt, 7},
      // The options see the PC of the line: the current segment's counter.
      {".segment A, $8000\n.byte 1, 2\n.segment PRG, origin=*+$10", 0x8012, std::nullopt, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    // PRG is selected once more without options before anything is checked, so the rows also prove
    // that a plain reselection leaves origin, size and fill as they were.
    auto r = run(std::string(c.source) + "\n.segment PRG\nhere: .byte 1\n");
    // ASSERT stops here if the segment is absent; at() below would otherwise throw.
    ASSERT_TRUE(r->a.segments.count("PRG"));
    const Segment& s = r->a.segments.at("PRG");
    EXPECT_EQ(s.origin, c.origin);
    EXPECT_EQ(s.size, c.size);
    EXPECT_EQ(s.fill, c.fill);
  }
}

// CODE leads the order although the source never names it. "prg" and "PRG" are two segments, and
// single quotes become part of the name, whereas double quotes are stripped, as the option rows
// above show.
TEST(Directives, SegmentNamesKeepCaseAndSingleQuotes) {
  auto r = run(".segment prg\n.byte 1\n.segment PRG\n.byte 2\n.segment 'X'\n.byte 3\n");
  EXPECT_EQ(r->a.segment_order, (std::vector<std::string>{"CODE", "prg", "PRG", "'X'"}));
  EXPECT_EQ(bytes_of(r->a, "prg"), "01");
  EXPECT_EQ(bytes_of(r->a, "PRG"), "02");
  EXPECT_EQ(bytes_of(r->a, "'X'"), "03");
}

// A's counter must survive the switch to B: three bytes from $8000 put "at" at $8003. Starting
// again at the origin would overwrite the first byte.
TEST(Directives, SegmentSelectedAgainResumesAtItsCounter) {
  auto r = run(".segment A, $8000\n.byte 1, 2, 3\n.segment B, $9000\n.byte 4\n"
               ".segment A\nat: .byte 5\n");
  EXPECT_EQ(sym(r->a, "at"), 0x8003);
  EXPECT_EQ(bytes_of(r->a, "A"), "01 02 03 05");
}

// args is the operand text after .incbin: a file name, then optional offset and length. bytes is
// what is taken from the ten-byte f.bin.
struct IncbinCase {
  const char* args;
  const char* bytes;
};

TEST(Directives, IncbinTakesTheSelectedPart) {
  // A negative offset counts from the end, so -4 starts at byte 6. The end is offset plus length:
  // -20 with 25 ends at position 5 and takes bytes 0..4, while -20 with 3 ends before the file
  // begins and takes none. A negative length also takes none. Offset 1 with the largest 64-bit
  // length must give the rest of the file, so that sum must not wrap around.
  const IncbinCase cases[] = {
      {"f.bin", "00 01 02 03 04 05 06 07 08 09"},
      {"f.bin, 2, 3", "02 03 04"},
      {"\"f.bin\", 2, 3", "02 03 04"},
      {"  \"f.bin\"  ,2,3", "02 03 04"},
      {"f.bin, -4", "06 07 08 09"},
      {"f.bin, -4, 2", "06 07"},
      {"f.bin, -20, 3", ""},
      {"f.bin, -20, 25", "00 01 02 03 04"},
      {"f.bin, 20", ""},
      {"f.bin, 10", ""},
      {"f.bin, 8, 100", "08 09"},
      {"f.bin, 5, -2", ""},
      {"f.bin, 2, -1", ""},
      {"f.bin, 0, 0", ""},
      {"f.bin, 3, 2, 99", "03 04"},
      {"f.bin, $7FFFFFFFFFFFFFFF, $7FFFFFFFFFFFFFFF", ""},
      {"f.bin, 1, $7FFFFFFFFFFFFFFF", "01 02 03 04 05 06 07 08 09"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    // The trailing $EE and its label show where the counter stands after the include, even when no
    // bytes were taken.
    auto r = run(std::string(".segment S, $8000\n.incbin ") + c.args + "\nafter: .byte $EE\n");
    std::string taken = c.bytes;
    EXPECT_EQ(bytes_of(r->a, "S"), taken.empty() ? "EE" : taken + " EE");
    // Derives the byte count from the hex text: n bytes take 3n-1 characters, so "02 03 04" with 8
    // characters gives (8+1)/3 = 3, and empty text gives 1/3 = 0.
    EXPECT_EQ(sym(r->a, "after"), 0x8000 + static_cast<Int>(taken.size() + 1) / 3);
  }
}

// The order is that of first use, g.bin before f.bin, and the third line adds nothing. The bytes
// are both G's, then byte 9 of f.bin, then g.bin from offset 1.
TEST(Directives, IncbinListsEachBinaryFileOnceAfterTheSources) {
  auto r = prepare();
  r->dir.write("g.bin", "GG");
  assemble(*r, ".incbin \"g.bin\"\n.incbin f.bin, 9\n.incbin g.bin, 1\n");
  std::string dir = r->dir.str();
  EXPECT_EQ(r->a.dependencies,
            (std::vector<std::string>{r->path, dir + "/g.bin", dir + "/f.bin"}));
  EXPECT_EQ(bytes_of(r->a, "CODE"), "47 47 09 47");
  // Read once per run: one cached content per file, shared by both lines.
  EXPECT_EQ(r->a.binary_files.size(), 2u);
}

// both.bin exists in two places with different contents, so the byte tells which was chosen: 4C is
// "L" beside the source, where 69 would be "i" from the include path.
TEST(Directives, IncbinSearchesBesideTheSourceThenTheIncludePaths) {
  zt::TempDir inc;
  inc.write("only_inc.bin", "I");
  inc.write("both.bin", "i");
  auto r = prepare({inc.str()});
  r->dir.write("both.bin", "L");
  assemble(*r, ".incbin only_inc.bin\n.incbin both.bin\n");
  EXPECT_EQ(bytes_of(r->a, "CODE"), "49 4C");
  EXPECT_EQ(r->a.dependencies,
            (std::vector<std::string>{r->path, inc.str() + "/only_inc.bin", r->dir.str() + "/both.bin"}));
}

struct ErrorCase {
  const char* source;
  const char* message;  // first line; "@" stands for the source path
};

TEST(Directives, FailWithExactMessages) {
  // The prefix "pass 1: " marks failures found while sizing; messages without it come from the
  // emitting pass. An undefined name is tolerated in the first kind of pass because it may be
  // defined later, but a malformed expression, a bad string or a missing operand fails at once.
  // When moving a check between passes, expect these prefixes to change.
  const ErrorCase cases[] = {
      {".segment", "pass 1: @:1: SEGMENT needs a name"},
      {".segment PRG, base=$8000", "pass 1: @:1: unknown SEGMENT option: base"},
      {".segment PRG, BASE=NO_SUCH_NAME", "pass 1: @:1: unknown SEGMENT option: base"},
      {".segment PRG, origin=$8000, Bank Size = 2", "pass 1: @:1: unknown SEGMENT option: bank size"},
      {".org", "pass 1: @:1: ORG needs address"},
      {".incbin", "pass 1: @:1: INCBIN needs filename"},
      {".incbin missing.bin", "pass 1: @:1: include file not found: missing.bin"},
      {".incbin \"missing.bin\", 1", "pass 1: @:1: include file not found: missing.bin"},
      {"DEFINE X", "pass 1: @:1: unknown directive: define"},
      {".define", "pass 1: @:1: unknown directive: .define"},
      {"EQU 5", "pass 1: @:1: unknown directive: equ"},
      {".foo 1", "pass 1: @:1: unknown directive: .foo"},
      {".BYTES 1", "pass 1: @:1: unknown directive: .bytes"},
      {".byte 'A'+1", "pass 1: @:1: bad string literal 'A'+1: text after the closing quote"},
      {".byte 1, 'abc", "pass 1: @:1: bad string literal 'abc: missing closing quote"},
      {".byte 'caf\xC3\xA9'",
       "pass 1: @:1: bad string literal 'caf\xC3\xA9': character U+00E9 is not ASCII (code 233 is "
       "above 127)"},
      {".ascii 65", "pass 1: @:1: expected string literal"},
      {".ascii 'ok', -65", "pass 1: @:1: expected string literal"},
      {".ascii LABEL", "pass 1: @:1: bad string literal LABEL: not a quoted string"},
      {".text 'a' 'b'", "pass 1: @:1: bad string literal 'a' 'b': text after the closing quote"},
      {".res", "pass 1: @:1: RES needs count"},
      {"ds", "pass 1: @:1: RES needs count"},
      {".align", "pass 1: @:1: ALIGN needs boundary"},
      {".inesprg", "pass 1: @:1: INESPRG needs value"},
      {"ineschr", "pass 1: @:1: INESCHR needs value"},
      {".inesmap", "pass 1: @:1: INESMAP needs value"},
      {".INESMIR", "pass 1: @:1: INESMIR needs value"},
      {".res -1", "pass 1: @:1: RES count must not be negative: -1"},
      {".ds 2-5, 0", "pass 1: @:1: RES count must not be negative: -3"},
      {".align -4", "pass 1: @:1: ALIGN boundary must not be negative: -4"},
      // Undefined names where required fail in the emitting pass only.
      {".word label", "@:1: undefined symbol: label in expression: label"},
      {".byte 1, UNDEF", "@:1: undefined symbol: UNDEF in expression: UNDEF"},
      {".byte <UNDEF+1", "@:1: undefined symbol: UNDEF in expression: UNDEF+1"},
      {"big = $7FFFFFFFFFFFFFFF\n.word 1, big+1",
       "pass 1: @:2: bad expression \"big+1\": result of '+' out of the 64-bit range"},
      {".res UNDEF", "@:1: undefined symbol: UNDEF in expression: UNDEF"},
      {".res 2, UNDEF", "@:1: undefined symbol: UNDEF in expression: UNDEF"},
      {".align 4, UNDEF", "@:1: undefined symbol: UNDEF in expression: UNDEF"},
      {".incbin f.bin, UNDEF", "@:1: undefined symbol: UNDEF in expression: UNDEF"},
      {".incbin f.bin, 1, UNDEF", "@:1: undefined symbol: UNDEF in expression: UNDEF"},
      {".inesmap NO_SUCH_NAME", "@:1: undefined symbol: NO_SUCH_NAME in expression: NO_SUCH_NAME"},
      {".assert NOPE", "@:1: undefined symbol: NOPE in expression: NOPE"},
      // Assertions are checked in the emitting pass.
      {".segment S, $FFF0\n.res 12\n.assert * <= $FFFA, \"code overlaps vectors\"",
       "@:3: ASSERT failed: code overlaps vectors"},
      {".segment S, $FFF0\n.res 12\n.assert * <= $FFFA", "@:3: ASSERT failed: * <= $FFFA"},
      {".assert", "@:1: ASSERT failed: 0"},
      {".assert 0, 'single', ignored", "@:1: ASSERT failed: 'single'"},
      {".assert 0, \"\"\"a\\nb\"  ", "@:1: ASSERT failed: a\\nb"},
      {"assert 2 - 2, \"\"", "@:1: ASSERT failed: "},
      // A counter below the origin fails at the next byte of the emitting pass.
      {".segment S, $8000\n.org $7000\n.byte 1", "@:3: .org $7000 is before segment origin $8000"},
      {".segment S, $8000\n.org $7000\n.res 0", "@:3: .org $7000 is before segment origin $8000"},
      // RES and ALIGN stop at the segment size limit, however they get there.
      {".res $1000001", "@:1: segment CODE would grow past 16777216 bytes"},
      {".byte 1\n.res $FFFFFF\n.res 1", "@:3: segment CODE would grow past 16777216 bytes"},
      {".org $FFFFFF\n.res 2", "@:2: segment CODE would grow past 16777216 bytes"},
      {".byte 1\n.align $2000000", "@:2: segment CODE would grow past 16777216 bytes"},
      // A label before IF makes it an ordinary line; its ENDIF is then alone.
      {"start: .if 0\n.byte 1\n.endif", "pass 1: @:3: ENDIF without IF"},
      {".end\nIF 1\n.byte 2", "pass 1: missing ENDIF"},
  };
  // Some numbers behind the rows: $FFF0 plus 12 is $FFFC, which is above $FFFA, so the assertion
  // fails. The size limit 16777216 is $1000000 and may be reached: one byte plus $FFFFFF fills it
  // exactly, and only the next .res 1 fails. Likewise .org $FFFFFF with two more bytes ends one
  // past it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(error_of(c.source), c.message);
  }
}

// The line has two errors, the unknown key "base" and the incomplete value "1+", and the value
// must be the one reported. An undefined name as value is no error in this pass, which is why
// BASE=NO_SUCH_NAME in the table above reports the key.
TEST(Directives, ValueIsEvaluatedBeforeTheSegmentKeyIsChecked) {
  std::string m = error_of(".segment PRG, base=1+");
  // rfind with position 0 tests for a prefix, so the wording of the expression error itself stays
  // free.
  EXPECT_EQ(m.rfind("pass 1: @:1: bad expression \"1+\": ", 0), 0u) << m;
}

TEST(Directives, NothingIsEmittedBeforeEveryArgumentIsEvaluated) {
  // The line fails on its last item; in the emitting pass the segment must
  // not hold the first item's byte when the failure leaves.
  auto r = prepare();
  r->path = r->dir.write("main.asm", ".byte 1\n.byte 2, LATER\n").string();
  EXPECT_THROW(r->a.assemble_tables(r->path), AsmError);
  EXPECT_EQ(bytes_of(r->a, "CODE"), "01");
}

// Covers a directory, the empty name (which resolves to the source's own directory), a FIFO and a
// device, with the message naming the kind of file in each case.
TEST(Directives, IncbinRefusesWhatIsNotARegularFile) {
  auto r = prepare();
  fs::create_directory(r->dir.path() / "sub");
  std::string fifo = (r->dir.path() / "pipe").string();
  // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here.
  // The kind of file therefore has to be checked before a blocking open, or this test would hang.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string dir = r->dir.str();
  const std::pair<std::string, std::string> cases[] = {
      {"sub", "cannot read INCBIN file " + dir + "/sub: it is a directory"},
      {"\"\"", "cannot read INCBIN file " + dir + ": it is a directory"},
      {"pipe", "cannot read INCBIN file " + dir + "/pipe: it is a FIFO, not a regular file"},
      {"/dev/null", "cannot read INCBIN file /dev/null: it is a device, not a regular file"},
  };
  for (const auto& [name, message] : cases) {
    SCOPED_TRACE(name);
    // Not done through error_of, because the sources must lie in the directory that holds "sub"
    // and "pipe". A new Assembler per case keeps the runs independent.
    Assembler a;
    std::string path = r->dir.write("main.asm", ".incbin " + name + "\n").string();
    try {
      a.assemble_tables(path);
      // Records the failure without leaving the loop, so the remaining kinds of file are still
      // tried.
      ADD_FAILURE() << "no error";
    } catch (const AsmError& e) {
      EXPECT_EQ(first_line(e.message()), "pass 1: " + path + ":1: " + message);
    }
  }
}

TEST(Directives, IncbinOfAFileThatCannotBeReadFails) {
  // A regular file whose reading fails: the process's own memory at address 0.
  if (fs::exists("/proc/self/mem")) {
    // /proc/self is a symbolic link to the directory of the running process. The message shows the
    // resolved path, so the expected text must be resolved as well.
    std::string mem = fs::canonical("/proc/self/mem").string();
    EXPECT_EQ(error_of(".incbin /proc/self/mem"),
              "pass 1: @:1: cannot read INCBIN file " + mem + ": Input/output error");
  }
  // The /proc case above has already run by now; the skip affects only the permission case, since
  // root can read the file whatever its mode.
  if (::geteuid() == 0) GTEST_SKIP() << "file permissions do not bind the super-user";
  auto r = prepare();
  auto secret = r->dir.write("secret.bin", "x");
  fs::permissions(secret, fs::perms::none);
  // error_of assembles in a directory of its own, so the file has to be given by its absolute
  // path.
  EXPECT_EQ(error_of(".incbin " + secret.string()),
            "pass 1: @:1: cannot read INCBIN file " + secret.string() + ": Permission denied");
}

// In a sizing pass names without a value count as the directive says, and
// only the counter moves.
struct SizingCase {
  // advance is how far one line moves the counter when it starts at $8003.
  const char* line;
  Int advance;
};

TEST(Directives, SizingPassCountsWithoutValues) {
  // Each word counts two bytes even without a value. A count, boundary or offset without one
  // counts as 0, and a missing length takes the rest of the file: ".incbin f.bin, 2, nope" gives
  // 10 - 2 = 8. A missing fill changes no size, so ".align 16, nope" still goes from $8003 to
  // $8010, 13 bytes.
  const SizingCase cases[] = {
      {".word nope", 2},
      {".word nope, 1", 4},
      {".byte nope, 'AB'", 3},
      {".res nope", 0},
      {".res 3, nope", 3},
      {".align nope", 0},
      {".align 16, nope", 13},
      {".incbin f.bin, nope", 10},
      {".incbin f.bin, 2, nope", 8},
      {".assert nope, 'later'", 0},
      {".assert 0", 0},
      {".inesmap nope", 0},
      {".org nope", 0},
      {".ascii 'xyz'", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    auto r = prepare();
    // main.asm is never written, as the line is handed over directly. Its path still matters
    // because f.bin is looked for beside it.
    std::string file = (r->dir.path() / "main.asm").string();
    r->a.reset_for_pass();
    // The odd start address leaves the ALIGN row something to do; from a multiple of 16 it would
    // advance by 0.
    r->a.select_segment("S", 0x8003);
    // The final false selects sizing. The direct-call test passes true for emitting.
    r->a.handle_line(SourceLine{file, 1, c.line}, false);
    EXPECT_EQ(r->a.pc(), 0x8003 + c.advance);
    EXPECT_TRUE(r->a.segments.at("S").data.empty());
  }
}

// Calls handle_directive with name and arguments already separated, bypassing handle_line. The
// name may come with or without its dot, and the bytes must equal those of the same directives in
// a source.
TEST(Directives, DirectCallMatchesTheCachedPath) {
  auto r = prepare();
  // The text is empty because the arguments are passed separately; the file path serves to find
  // f.bin.
  SourceLine line{(r->dir.path() / "main.asm").string(), 1, ""};
  // No segment is selected after the reset, and the bytes land in CODE, the default.
  r->a.reset_for_pass();
  handle_directive(r->a, ".byte", "1, 'A'", line, true);
  handle_directive(r->a, "word", "$1234", line, true);
  handle_directive(r->a, ".incbin", "f.bin, 8", line, true);
  EXPECT_EQ(bytes_of(r->a, "CODE"), "01 41 34 12 08 09");
  handle_directive(r->a, ".end", "", line, true);
  // .end only sets this flag. The handler itself does not look at it, so the .foo call below is
  // still processed and still fails.
  EXPECT_TRUE(r->a.ended);
  try {
    handle_directive(r->a, ".foo", "1", line, false);
    ADD_FAILURE() << "no error";
  } catch (const AsmError& e) {
    // The message has neither pass nor location here, unlike the "pass 1: @:1:" texts above: those
    // prefixes are added outside the handler.
    EXPECT_EQ(e.message(), "unknown directive: .foo");
  }
}

}  // namespace
