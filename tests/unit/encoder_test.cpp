// The instruction encoder: the opcode table, addressing-mode detection, the
// zero-page choice, branches, reference marking and the cached fast path.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <set>

#include "asm/assembler.h"
#include "asm/passes/encoder.h"
#include "asm/passes/pass_context.h"
#include "asm/text/text_scan.h"
#include "base/unicode_text.h"
#include "test_support.h"

namespace {

const SourceLine at_line(const std::string& text) { return SourceLine{"/src/main.asm", 7, text}; }

std::string data_of(const PassContext& a, const std::string& seg = "CODE") {
  auto it = a.segments.find(seg);
  if (it == a.segments.end()) return "(no segment)";
  return zt::hex_bytes({it->second.data.begin(), it->second.data.end()});
}

// Handles one line in the emitting pass of a fresh assembler whose CODE
// segment starts at `origin`; gives the bytes or "error: {message}".
std::string emit_line(const std::string& text, Int origin = 0x8000) {
  Assembler a;
  a.select_segment("CODE", origin);
  try {
    a.handle_line(at_line(text), true);
  } catch (const AsmError& e) {
    return "error: " + e.message();
  }
  return data_of(a);
}

// The same through the encoder's own entry with a bare pass context, without
// the line handler.
std::string emit_instruction(const std::string& text, Int origin = 0x8000) {
  PassContext a;
  a.select_segment("CODE", origin);
  auto [op, rest] = split_op(text);
  try {
    encode_instruction(a, to_upper(op), rest, true);
  } catch (const AsmError& e) {
    return "error: " + e.message();
  }
  return data_of(a);
}

struct Assembled {
  zt::TempDir dir;
  Assembler a;
  std::string path;
};

std::unique_ptr<Assembled> assemble(const std::string& source) {
  auto r = std::make_unique<Assembled>();
  r->path = r->dir.write("main.asm", source).string();
  r->a.assemble_tables(r->path);
  return r;
}

// The first line of the failure of a whole assembly.
std::string first_error_line(const std::string& source, std::string* path) {
  zt::TempDir dir;
  *path = dir.write("main.asm", source).string();
  try {
    Assembler a;
    a.assemble_tables(*path);
  } catch (const AsmError& e) {
    return e.message().substr(0, e.message().find('\n'));
  }
  return "(no error)";
}

// ---------------------------------------------------------------------------
// The opcode table.

TEST(Opcodes, ExactlyTheDocumentedModesOfEachMnemonic) {
  using M = Mode;
  struct Group {
    std::vector<Mode> modes;
    std::vector<std::string> mnemonics;
  };
  const std::vector<Group> groups = {
      {{M::imm, M::zpg, M::zpx, M::abs, M::abx, M::aby, M::izx, M::izy},
       {"ADC", "AND", "CMP", "EOR", "LDA", "ORA", "SBC"}},
      {{M::zpg, M::zpx, M::abs, M::abx, M::aby, M::izx, M::izy}, {"STA"}},
      {{M::acc, M::zpg, M::zpx, M::abs, M::abx}, {"ASL", "LSR", "ROL", "ROR"}},
      {{M::zpg, M::zpx, M::abs, M::abx}, {"DEC", "INC"}},
      {{M::imm, M::zpg, M::zpy, M::abs, M::aby}, {"LDX"}},
      {{M::imm, M::zpg, M::zpx, M::abs, M::abx}, {"LDY"}},
      {{M::imm, M::zpg, M::abs}, {"CPX", "CPY"}},
      {{M::zpg, M::zpy, M::abs}, {"STX"}},
      {{M::zpg, M::zpx, M::abs}, {"STY"}},
      {{M::zpg, M::abs}, {"BIT"}},
      {{M::abs, M::ind}, {"JMP"}},
      {{M::abs}, {"JSR"}},
      {{M::rel}, {"BCC", "BCS", "BEQ", "BMI", "BNE", "BPL", "BVC", "BVS"}},
      {{M::imp}, {"BRK", "CLC", "CLD", "CLI", "CLV", "DEX", "DEY", "INX", "INY",
                  "NOP", "PHA", "PHP", "PLA", "PLP", "RTI", "RTS", "SEC", "SED",
                  "SEI", "TAX", "TAY", "TSX", "TXA", "TXS", "TYA"}},
  };
  std::set<std::string> seen;
  size_t pairs = 0;
  for (const Group& g : groups) {
    for (const std::string& m : g.mnemonics) {
      const OpcodeRow* row = find_opcode(m);
      ASSERT_NE(row, nullptr) << m;
      seen.insert(m);
      for (int i = 0; i < MODE_COUNT; ++i) {
        Mode mode = static_cast<Mode>(i);
        bool want = std::find(g.modes.begin(), g.modes.end(), mode) != g.modes.end();
        EXPECT_EQ(row->has(mode), want) << m << " " << mode_name(mode);
      }
      pairs += g.modes.size();
    }
  }
  EXPECT_EQ(seen.size(), 56u);
  EXPECT_EQ(pairs, 151u);
  size_t table_pairs = 0;
  for (const OpcodeRow& row : OPCODES) {
    EXPECT_TRUE(seen.count(row.mnemonic)) << row.mnemonic;
    for (int i = 0; i < MODE_COUNT; ++i) table_pairs += row.has(static_cast<Mode>(i));
  }
  EXPECT_EQ(table_pairs, 151u);
}

TEST(Opcodes, SampleRowsNamesSizesAndLookups) {
  struct Row {
    const char* mnemonic;
    Mode mode;
    int code;
  } rows[] = {
      {"LDA", Mode::imm, 0xA9}, {"LDA", Mode::zpg, 0xA5}, {"LDA", Mode::abs, 0xAD},
      {"STA", Mode::izy, 0x91}, {"ASL", Mode::acc, 0x0A}, {"LDX", Mode::zpy, 0xB6},
      {"STX", Mode::zpy, 0x96}, {"JMP", Mode::abs, 0x4C}, {"JMP", Mode::ind, 0x6C},
      {"JSR", Mode::abs, 0x20}, {"BNE", Mode::rel, 0xD0}, {"BRK", Mode::imp, 0x00},
      {"NOP", Mode::imp, 0xEA},
  };
  for (const Row& r : rows) {
    const OpcodeRow* row = find_opcode(r.mnemonic);
    ASSERT_NE(row, nullptr) << r.mnemonic;
    EXPECT_EQ(row->code(r.mode), r.code) << r.mnemonic << " " << mode_name(r.mode);
  }
  std::string names;
  std::string sizes;
  for (int i = 0; i < MODE_COUNT; ++i) {
    names += std::string(mode_name(static_cast<Mode>(i))) + " ";
    sizes += std::to_string(mode_size(static_cast<Mode>(i)));
  }
  EXPECT_EQ(names, "imp acc imm zpg zpx zpy abs abx aby ind izx izy rel ");
  EXPECT_EQ(sizes, "1122223333222");
  EXPECT_EQ(find_opcode("lda"), nullptr);  // callers upper-case first
  EXPECT_EQ(find_opcode("LDB"), nullptr);
  EXPECT_EQ(find_opcode(""), nullptr);
  EXPECT_EQ(BRANCHES.size(), 8u);
  for (std::string_view b : BRANCHES) EXPECT_TRUE(is_branch(b)) << b;
  for (const char* n : {"JMP", "BRK", "BIT", "bne", ""}) EXPECT_FALSE(is_branch(n)) << n;
}

// ---------------------------------------------------------------------------
// Mode detection and the zero-page preference.

TEST(Encoder, DetectModeFollowsTheTenRulesInOrder) {
  struct Case {
    const char* upper;
    const char* rest;
    const char* mode;
    const char* expr;
  } cases[] = {
      {"BNE", "", "rel", ""},
      {"BEQ", "  (ptr),Y ", "rel", "(ptr),Y"},
      {"NOP", "   ", "imp", ""},
      {"ASL", "A", "acc", ""},
      {"ROL", " a ", "acc", ""},
      {"LDA", "#  $10 ", "imm", "$10"},
      {"LDA", "#<msg", "imm", "<msg"},
      {"LDA", "($10,X)", "izx", "$10"},
      {"LDA", "( tbl , \t x)", "izx", "tbl"},
      {"LDA", "((a,b),X)", "izx", "(a,b)"},
      {"LDA", "($10),Y", "izy", "$10"},
      {"LDA", "($10),  y", "izy", "$10"},
      {"LDA", "((p)),Y", "izy", "(p)"},
      {"JMP", "($FFFC)", "ind", "$FFFC"},
      {"JMP", "( vec )", "ind", "vec"},
      {"LDA", "(1+2)", "ind", "1+2"},
      {"LDA", "($10) ,Y", "aby", "($10)"},  // ")" not directly before the comma
      {"LDX", "($10) ,Y", "zpy", "($10)"},
      {"LDA", "(ptr),X", "abx", "(ptr)"},
      {"LDA", "$10,X", "zpx", "$10"},
      {"LDA", "$10 ,\tx", "zpx", "$10"},
      {"LDA", "$0100,X", "abx", "$0100"},
      {"STA", "$10,Y", "aby", "$10"},  // STA has no zero-page Y form
      {"LDX", "$10,Y", "zpy", "$10"},
      {"LDX", "$10,X", "abx", "$10"},
      {"LDA", "$10", "zpg", "$10"},
      {"LDA", "255", "zpg", "255"},
      {"LDA", "256", "abs", "256"},
      {"LDA", "-1", "abs", "-1"},
      {"LDA", "<$1234", "zpg", "<$1234"},
      {"LDA", ">$1234", "zpg", ">$1234"},
      {"LDA", "later", "abs", "later"},
      {"LDA", "<later", "zpg", "<later"},
      {"JSR", "$20", "abs", "$20"},
      {"JMP", "$10", "abs", "$10"},
      // JSR has no zero-page mode, so these are never evaluated.
      {"JSR", ",X", "abs", ",X"},  // nothing before the comma
      {"JSR", "()", "abs", "()"},  // nothing between the parentheses
      {"JSR", "(,X)", "ind", ",X"},  // no inner text: not the (e,X) form
      {"JSR", "(),Y", "aby", "()"},   // likewise for (e),Y
  };
  for (const Case& c : cases) {
    PassContext a;
    a.select_segment("CODE", 0x8000);
    auto got = detect_mode(a, c.upper, c.rest);
    EXPECT_EQ(mode_name(got.first), std::string(c.mode)) << c.upper << " " << c.rest;
    EXPECT_EQ(got.second, c.expr) << c.upper << " " << c.rest;
  }
}

TEST(Encoder, ZeroPagePreference) {
  struct Case {
    const char* upper;
    Mode zmode;
    const char* expr;
    bool zp;
  } cases[] = {
      {"LDA", Mode::zpg, "$10", true},      {"LDA", Mode::zpg, "0", true},
      {"LDA", Mode::zpg, "255", true},      {"LDA", Mode::zpg, "256", false},
      {"LDA", Mode::zpg, "-1", false},      {"LDA", Mode::zpg, "undefined", false},
      {"LDA", Mode::zpg, " <undefined", true}, {"LDA", Mode::zpg, ">$1234", true},
      {"LDA", Mode::zpg, "zp", true},       {"LDA", Mode::zpg, "far", false},
      {"LDA", Mode::zpg, "* - $7F80", true}, {"JSR", Mode::zpg, "$20", false},
      {"STA", Mode::zpy, "$10", false},     {"LDX", Mode::zpy, "$10", true},
      {"STA", Mode::zpy, "1+", false},      // not evaluated without the mode
      {"XYZ", Mode::zpg, "$10", false},
  };
  for (const Case& c : cases) {
    PassContext a;
    a.select_segment("CODE", 0x8000);
    a.symbols.set("zp", 0x80);
    a.symbols.set("far", 0x1234);
    EXPECT_EQ(prefer_zp(a, c.upper, c.zmode, c.expr), c.zp) << c.upper << " " << c.expr;
  }
  PassContext a;
  a.select_segment("CODE");
  EXPECT_THROW(prefer_zp(a, "LDA", Mode::zpg, "1+"), AsmError);  // malformed even when tolerant
}

// ---------------------------------------------------------------------------
// Encoding single lines.

TEST(Encoder, EncodesEachLineLikeTheProcessor) {
  struct Case {
    const char* text;
    const char* out;
  } cases[] = {
      {"ASL", "error: ASL does not support addressing mode imp: "},
      {"ASL A", "0A"},
      {"asl a", "0A"},
      {"LDA A", "error: LDA does not support addressing mode acc: A"},
      {"LDA $10", "A5 10"},
      {"LDA $0100", "AD 00 01"},
      {"LDA $00FF", "A5 FF"},
      {"LDA <$1234", "A5 34"},
      {"LDA >$1234", "A5 12"},
      {"STA $10,Y", "99 10 00"},
      {"STX $10,Y", "96 10"},
      {"STX $1234,Y", "error: STX does not support addressing mode aby: $1234,Y"},
      {"LDX $10,X", "error: LDX does not support addressing mode abx: $10,X"},
      {"LDY $10,X", "B4 10"},
      {"LDY $1234,X", "BC 34 12"},
      {"JMP ($FFFC)", "6C FC FF"},
      {"JMP ($10)", "6C 10 00"},
      {"JMP $10", "4C 10 00"},
      {"JSR $20", "20 20 00"},
      {"LDA (1+2)", "error: LDA does not support addressing mode ind: (1+2)"},
      {"LDA ($10),Y", "B1 10"},
      {"lda ($10), y", "B1 10"},
      {"LDA ($10,X)", "A1 10"},
      {"LDA ($10 , x)", "A1 10"},
      {"LDA ($10) ,Y", "B9 10 00"},
      {"LDA ($1234),Y", "B1 34"},
      {"LDA (2)+1,X", "B5 03"},
      {"LDA #$1234", "A9 34"},
      {"LDA #-1", "A9 FF"},
      {"LDA #'A'", "A9 41"},
      {"LDA -1", "AD FF FF"},
      {"LDA $12345", "AD 45 23"},
      {"lda #1", "A9 01"},
      {"LDB #1", "error: unknown instruction: LDB"},
      {"BRK", "00"},
      {"NOP", "EA"},
      {"BNE *", "D0 FE"},
      {"BNE $8081", "D0 7F"},
      {"BNE $8082", "error: branch target out of range: offset 128; allowed -128..127"},
      {"BEQ $7F82", "F0 80"},
      {"BEQ $7F81", "error: branch target out of range: offset -129; allowed -128..127"},
      {"BCC *+2", "90 00"},
      {"BNE", "error: bad expression"},
      {"LDA nowhere", "error: undefined symbol: nowhere in expression: nowhere"},
      {"BNE nowhere", "error: undefined symbol: nowhere in expression: nowhere"},
      {"JMP", "error: JMP does not support addressing mode imp: "},
      {"RTS #1", "error: RTS does not support addressing mode imm: #1"},
  };
  for (const Case& c : cases) {
    std::string want = c.out;
    std::string got = emit_line(c.text);
    if (want == "error: bad expression")
      EXPECT_EQ(got.rfind(want, 0), 0u) << c.text << ": " << got;
    else
      EXPECT_EQ(got, want) << c.text;
    // The text-based entry behaves exactly like the cached one.
    EXPECT_EQ(emit_instruction(c.text), got) << c.text;
  }
}

TEST(Encoder, SizingPassCountsWithoutEmittingAndToleratesUndefinedNames) {
  struct Case {
    const char* text;
    Int size;
  } cases[] = {
      {"BNE nowhere", 2},  // no value: displacement 0, no range check
      {"BNE $9000", 2},    // out of reach: judged by the emitting pass only
      {"LDA nowhere", 3},  {"LDA nowhere,X", 3}, {"LDA <nowhere", 2},
      {"LDA (nowhere),Y", 2}, {"JMP (nowhere)", 3}, {"LDA #nowhere", 2},
      {"ASL A", 1},        {"LDA $10", 2},
  };
  for (const Case& c : cases) {
    Assembler a;
    a.select_segment("CODE", 0x8000);
    try {
      a.handle_line(at_line(c.text), false);
    } catch (const AsmError& e) {
      EXPECT_EQ(c.size, -1) << c.text << ": " << e.message();
      continue;
    }
    EXPECT_EQ(a.pc() - 0x8000, c.size) << c.text;
    EXPECT_TRUE(a.segments.at("CODE").data.empty()) << c.text;
  }
}

TEST(Encoder, CachedLineFollowsTheSymbolsOfEachPass) {
  // One line shape, handled under changing symbol values, re-decides its form
  // and re-evaluates every time.
  Assembler a;
  a.select_segment("CODE", 0);
  for (Int v : {0x10, 0x1234, 0x20}) {
    a.symbols.set("v", v);
    a.handle_line(at_line("  LDA v,X ; load"), true);
    a.handle_line(at_line("  LDA v"), true);
  }
  EXPECT_EQ(data_of(a), "B5 10 A5 10 BD 34 12 AD 34 12 B5 20 A5 20");
}

// A name, a name plus or minus a number and a prefixed name are read in
// place, without a compiled expression; values, forms and messages are the
// expression's own.
TEST(Encoder, OperandsReadInPlaceEvaluateAsTheirExpressions) {
  struct Case {
    const char* text;
    const char* out;
  } cases[] = {
      {"LDA #<(label+$1F)", "A9 53"},
      {"LDA #>(label-300)", "A9 11"},
      {"LDA label+1,X", "BD 35 12"},
      {"LDA zp+1", "A5 81"},
      {"LDA zp-%10000001", "AD FF FF"},
      {"LDA <label+1", "A5 35"},
      {"LDA >label", "A5 12"},
      {"ldy #<label", "A0 34"},
      {"LDA zp+$FFFFFFFF", "AD 7F 00"},  // the offset does not fit in place
      {"STA missing+2", "error: undefined symbol: missing in expression: missing+2"},
      {"LDA #>missing", "error: undefined symbol: missing in expression: missing"},
      {"LDA big+1", "error: bad expression \"big+1\": result of '+' out of the 64-bit range"},
      {"LDA low-1", "error: bad expression \"low-1\": result of '-' out of the 64-bit range"},
  };
  for (const Case& c : cases) {
    Assembler a;
    a.select_segment("CODE", 0x8000);
    a.symbols.set("label", 0x1234);
    a.symbols.set("zp", 0x80);
    a.symbols.set("big", std::numeric_limits<Int>::max());
    a.symbols.set("low", std::numeric_limits<Int>::min());
    std::string got;
    try {
      a.handle_line(at_line(c.text), true);
      got = data_of(a);
    } catch (const AsmError& e) {
      got = "error: " + e.message();
    }
    EXPECT_EQ(got, c.out) << c.text;
  }
  // A sizing pass takes an undefined name as absolute, and the same line
  // follows the values of later passes.
  Assembler sizing;
  sizing.select_segment("CODE", 0);
  sizing.handle_line(at_line("LDA v+2,X"), false);
  EXPECT_EQ(sizing.pc(), 3);
  Assembler a;
  a.select_segment("CODE", 0);
  for (Int v : {0x10, 0x1234}) {
    a.symbols.set("v", v);
    a.handle_line(at_line("LDA v+2,X"), true);
    a.handle_line(at_line("LDA #>(v-$10)"), true);
  }
  EXPECT_EQ(data_of(a), "B5 12 A9 00 BD 36 12 A9 12");
}

TEST(Encoder, ForwardReferencesSettleOverThePasses) {
  // Absolute in pass 1 (no value yet), zero page once the label is known.
  auto r = assemble(
      "  LDA later,X\n"
      "  LDX later,Y\n"
      "  BNE later\n"
      "later: JMP later\n");
  EXPECT_EQ(data_of(r->a), "B5 06 B6 06 D0 00 4C 06 00");
  EXPECT_EQ(r->a.symbols.get("later"), 6);
}

TEST(Encoder, BranchReachIsJudgedOnTheFinalLayoutOnly) {
  // Zero-page names defined after their use take three bytes each until they
  // are known, so an early pass sees a branch farther than it ends up.
  std::string lda_run;
  for (int i = 0; i < 130; ++i) lda_run += "  lda v1\n";
  std::string backward_run;
  for (int i = 0; i < 60; ++i) backward_run += "  lda v1\n";
  struct Case {
    std::string source;
    size_t size;       // CODE's final size
    size_t branch_at;  // offset of the branch opcode in CODE
    const char* bytes;  // the branch's two bytes
  } cases[] = {
      // Forward: pass 2 still holds pass 1's address for skip.
      {".segment \"CODE\", $8000\n" + lda_run + "  beq skip\n  nop\nskip:\n  rts\nv1 = $10\n",
       264, 260, "F0 01"},
      // Backward over forward zero-page reads: pass 1 measures them absolute.
      {".segment \"CODE\", $8000\nback: nop\n" + backward_run + "  beq back\nv1 = $10\n", 123,
       121, "F0 85"},
  };
  for (const Case& c : cases) {
    std::string path;
    std::unique_ptr<Assembled> r;
    ASSERT_NO_THROW(r = assemble(c.source)) << first_error_line(c.source, &path);
    const auto& data = r->a.segments.at("CODE").data;
    ASSERT_EQ(data.size(), c.size);
    EXPECT_EQ(zt::hex_bytes({data.begin() + c.branch_at, data.begin() + c.branch_at + 2}), c.bytes);
  }
}

TEST(Encoder, ModeErrorFromTheFirstPassThatPicksIt) {
  struct Case {
    const char* source;
    const char* error;  // {path} stands for the source's path
  } cases[] = {
      {"  STY var,X\nvar: NOP\n",
       "pass 1: {path}:1: STY does not support addressing mode abx: var,X"},
      {"  STX var,Y\nvar: NOP\n",
       "pass 1: {path}:1: STX does not support addressing mode aby: var,Y"},
      {"  NOP\n  BNE nowhere\n", "{path}:2: undefined symbol: nowhere in expression: nowhere"},
      // The target is unknown in pass 1; the reach is judged when bytes are written.
      {"  BNE far\nfar = 202\n",
       "{path}:1: branch target out of range: offset 200; allowed -128..127"},
  };
  for (const Case& c : cases) {
    std::string path;
    std::string got = first_error_line(c.source, &path);
    std::string want = c.error;
    want.replace(want.find("{path}"), 6, path);
    EXPECT_EQ(got, want);
  }
}

TEST(Encoder, MarkRefsFindsIdentifiersButNotRegistersOrHexNumbers) {
  struct Case {
    const char* expr;
    std::vector<std::string> names;
  } cases[] = {
      {"tbl", {"tbl"}},
      {"<msg+1", {"msg"}},
      {"A", {}},
      {"X+Y+PC", {}},
      {"pc+a", {"pc", "a"}},
      {"FFh+each+0FFh", {}},
      {"search+h+FFH", {"search", "h", "FFH"}},
      {"'Q'", {"Q"}},
      {"label_1 + 2*_foo", {"label_1", "_foo"}},
      {"9abc+$10+%101", {}},
      {"$FF", {"FF"}},  // the scan does not know about "$"
      {"", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got;
    for (std::string_view n : referenced_names(c.expr)) got.emplace_back(n);
    EXPECT_EQ(got, c.names) << c.expr;

    PassContext a;
    mark_refs(a, c.expr);
    for (const std::string& n : c.names) EXPECT_TRUE(a.is_symbol_ref(n)) << c.expr << ": " << n;
    size_t marked = 0;
    for (unsigned char m : a.symbol_refs) marked += m;
    EXPECT_EQ(marked, std::set<std::string>(c.names.begin(), c.names.end()).size()) << c.expr;

    // The analysis keeps the same names, whether the operand is read plainly
    // (a name, a number) or compiled.
    if (*c.expr == 0) continue;
    PassContext b;
    std::vector<int> pool;
    InstrShape shape = analyse_instruction(b, "LDA", c.expr, pool);
    got.clear();
    for (const int id : shape.refs(pool.data())) got.emplace_back(b.names->name(id));
    EXPECT_EQ(got, c.names) << "LDA " << c.expr;
  }
}

// The count of an operand's names is a byte in the shape; an operand of more
// keeps its count in the pool, before its ids, and the shapes analysed before
// it keep theirs.
TEST(Encoder, AnOperandOfManyNamesKeepsThemAll) {
  PassContext a;
  std::vector<int> pool;
  const InstrShape before = analyse_instruction(a, "LDA", "first+second", pool);
  std::string expr;
  std::vector<std::string> names;
  for (int i = 0; i < 300; ++i) {
    names.push_back("n" + std::to_string(i));
    expr += (i ? "+" : "") + names.back();
  }
  const InstrShape many = analyse_instruction(a, "LDA", expr, pool);
  const InstrShape after = analyse_instruction(a, "LDA", "last", pool);
  auto names_of = [&](const InstrShape& s) {
    std::vector<std::string> got;
    for (const int id : s.refs(pool.data())) got.emplace_back(a.names->name(id));
    return got;
  };
  EXPECT_EQ(names_of(before), (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(names_of(many), names);
  EXPECT_EQ(names_of(after), std::vector<std::string>{"last"});
  // A pass over the line marks every one of them.
  encode_instruction(a, "LDA", expr, false);
  for (const std::string& n : names) EXPECT_TRUE(a.is_symbol_ref(n)) << n;
}

TEST(Encoder, SymbolRefsHoldOnlyNamesFromInstructionOperands) {
  auto r = assemble(
      "table: NOP\n"
      "other: RTS\n"
      "data: NOP\n"
      "K = data + 1\n"
      "IF data\n"
      "ENDIF\n"
      "  LDA table,X\n"
      "  CMP #FFh\n"
      "  JSR other\n");
  std::set<std::string> refs;
  for (size_t id = 0; id < r->a.symbol_refs.size(); ++id)
    if (r->a.symbol_refs[id]) refs.emplace(r->a.names->name(static_cast<int>(id)));
  EXPECT_EQ(refs, (std::set<std::string>{"table", "other"}));
}

TEST(Encoder, MarksAfterTheModeCheckAndBeforeEvaluation) {
  Assembler a;
  a.select_segment("CODE");
  EXPECT_THROW(a.handle_line(at_line("LDA missing"), true), AsmError);
  EXPECT_TRUE(a.is_symbol_ref("missing"));  // marked although evaluation failed
  EXPECT_THROW(a.handle_line(at_line("LDX bad,X"), true), AsmError);
  EXPECT_FALSE(a.is_symbol_ref("bad"));  // the mode check failed first
  EXPECT_THROW(a.handle_line(at_line("FOO thing"), true), AsmError);
  EXPECT_FALSE(a.is_symbol_ref("thing"));
}

}  // namespace
