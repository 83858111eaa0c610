// Every (mnemonic, mode) pair of the opcode table, assembled by the program
// and by an independent assembler (ca65 + ld65 from Debian's cc65 package),
// must give the same bytes.
#include <gtest/gtest.h>

#include <stdexcept>

#include "asm/passes/opcodes.h"
#include "test_support.h"

namespace {

// Operands chosen so that the syntax alone fixes the mode in both
// assemblers: one-byte values for zero page, two-byte values for absolute.
const char* operand_for(Mode m) {
  switch (m) {
    case Mode::imp: return "";
    case Mode::acc: return "A";
    case Mode::imm: return "#$12";
    case Mode::zpg: return "$12";
    case Mode::zpx: return "$12,X";
    case Mode::zpy: return "$12,Y";
    case Mode::abs: return "$1234";
    case Mode::abx: return "$1234,X";
    case Mode::aby: return "$1234,Y";
    case Mode::ind: return "($1234)";
    case Mode::izx: return "($12,X)";
    case Mode::izy: return "($12),Y";
    case Mode::rel: return nullptr;  // a target relative to the branch, see below
  }
  return nullptr;
}

struct Program {
  std::string source;            // the same text serves both assemblers
  std::vector<std::string> what; // per line: "MNEMONIC mode"
  std::vector<size_t> offset;    // per line: the offset of its first byte
};

Program every_pair() {
  Program p;
  size_t at = 0;
  int branch = 0;
  for (const OpcodeRow& row : OPCODES) {
    for (int i = 0; i < MODE_COUNT; ++i) {
      Mode m = static_cast<Mode>(i);
      if (!row.has(m)) continue;
      std::string operand;
      if (m == Mode::rel) {
        // Forward and backward targets, the extremes included.
        static const char* const TARGETS[] = {"*+2", "*-126", "*+129", "*", "*+10",
                                              "*-20", "*+100", "*-100"};
        operand = TARGETS[branch++ % 8];
      } else {
        operand = operand_for(m);
      }
      p.source += "    " + std::string(row.mnemonic) + (operand.empty() ? "" : " " + operand) + "\n";
      p.what.push_back(std::string(row.mnemonic) + " " + mode_name(m));
      p.offset.push_back(at);
      at += static_cast<size_t>(mode_size(m));
    }
  }
  return p;
}

zt::RunResult run_tool(const std::string& tool, const std::vector<std::string>& args,
                       const zt::fs::path& cwd) {
  try {
    return zt::run_program(tool, args, cwd);
  } catch (const std::runtime_error&) {
    ADD_FAILURE() << tool << " is needed for this test: install Debian's cc65 package";
    return {};
  }
}

TEST(OpcodeOracle, EveryPairMatchesCa65) {
  Program p = every_pair();
  ASSERT_EQ(p.what.size(), 151u);

  zt::TempDir d;
  d.write("ours.asm", p.source);
  d.write("theirs.s", p.source);
  d.write("flat.cfg",
          "MEMORY { MAIN: start = $0000, size = $10000, type = rw, file = %O; }\n"
          "SEGMENTS { CODE: load = MAIN, type = rw; }\n");

  auto ours = zt::run_zavo({"ours.asm", "-o", "ours.bin"}, d.path());
  ASSERT_EQ(ours.status, 0) << ours.err;

  auto as = run_tool("ca65", {"-o", "theirs.o", "theirs.s"}, d.path());
  ASSERT_EQ(as.status, 0) << as.err;
  auto ld = run_tool("ld65", {"-C", "flat.cfg", "-o", "theirs.bin", "theirs.o"}, d.path());
  ASSERT_EQ(ld.status, 0) << ld.err;

  auto mine = zt::read_bytes(d / "ours.bin");
  auto ref = zt::read_bytes(d / "theirs.bin");
  ASSERT_EQ(mine.size(), ref.size());
  for (size_t i = 0; i < p.what.size(); ++i) {
    size_t start = p.offset[i];
    size_t end = i + 1 < p.offset.size() ? p.offset[i + 1] : ref.size();
    std::vector<unsigned char> a(mine.begin() + static_cast<long>(start),
                                 mine.begin() + static_cast<long>(end));
    std::vector<unsigned char> b(ref.begin() + static_cast<long>(start),
                                 ref.begin() + static_cast<long>(end));
    EXPECT_EQ(zt::hex_bytes(a), zt::hex_bytes(b)) << p.what[i];
  }
}

}  // namespace
