// The assembler through the real program: image bytes, exact output lines
// and the error wrappings.
#include <gtest/gtest.h>

#include "test_support.h"

namespace {

// Without a range the image starts at address 0: 0x8000 zero bytes, then the NOP opcode EA at
// $8000, 0x8001 bytes in all. Index 0x7FFF is the last filler byte.
TEST(AsmCoreE2E, OrgThenNopGivesFullImageFromAddressZero) {
  zt::TempDir d;
  d.write("prog.asm", "ORG $8000\nNOP\n");
  auto r = zt::run_zavo({"prog.asm", "-o", "prog.bin"}, d.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "OK: wrote prog.bin\n");
  EXPECT_EQ(r.err, "");
  auto bytes = zt::read_bytes(d / "prog.bin");
  ASSERT_EQ(bytes.size(), 0x8001u);
  EXPECT_EQ(bytes.back(), 0xEA);
  EXPECT_EQ(bytes[0x7FFF], 0x00);
}

TEST(AsmCoreE2E, FailedAssemblyWritesNothingAndKeepsEarlierOutput) {
  zt::TempDir d;
  d.write("prog.asm", "  NOP\n  LDA missing\n");
  d.write("prog.bin", "old image");
  auto r = zt::run_zavo({"prog.asm", "-o", "prog.bin"}, d.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  std::string first_line = r.err.substr(0, r.err.find('\n'));
  EXPECT_EQ(first_line,
            "ERROR: " + d.str() + "/prog.asm:2: undefined symbol: missing in expression: missing");
  EXPECT_EQ(zt::read_file(d / "prog.bin"), "old image");
}

// In pitch the c is a hexadecimal digit and the t before it is not, so "ch" turns into 0xc and
// leaves pit0xc. The definition keeps its spelling, which is why the hint can still offer pitch.
TEST(AsmCoreE2E, NameReadAsANumberGetsAnExplainingHint) {
  zt::TempDir d;
  d.write("prog.asm", "  .org $8000\npitch = 5\n  LDA pitch\n");
  auto r = zt::run_zavo({"prog.asm", "-o", "prog.bin"}, d.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "ERROR: " + d.str() + "/prog.asm:3: undefined symbol: pit0xc in expression: pitch\n"
                   "\n"
                   "      1 |   .org $8000\n"
                   "      2 | pitch = 5\n"
                   ">     3 |   LDA pitch\n"
                   "\n"
                   "Hint: symbol \"pit0xc\" is not defined.\n"
                   "Did you mean: pitch ?\n"
                   "Check spelling, include order, or add the missing label/DEFINE.\n"
                   "Note: a name ending in hexadecimal digits and \"h\" reads as a number, so "
                   "\"pitch\" became \"pit0xc\"; choose another name, such as \"pitch_\".\n");
  EXPECT_FALSE(std::filesystem::exists(d / "prog.bin"));
}

TEST(AsmCoreE2E, UnreadableInputsAreClearErrors) {
  zt::TempDir d;
  // C3 opens a two-byte UTF-8 sequence, but 28 is not a continuation byte (80 to BF), so decoding
  // fails.
  d.write("bad.asm", std::string("NOP\n\xC3\x28\n"));
  d.write("good.asm", "NOP\n");
  struct Case {
    std::vector<std::string> args;
    std::string needle;
  } cases[] = {
      {{"missing.asm", "-o", "x.bin"}, "missing.asm"},
      {{"bad.asm", "-o", "x.bin"}, "UTF-8"},
      {{"good.asm", "-o", "no/such/dir/x.bin"}, "no/such/dir"},
      {{".", "-o", "x.bin"}, "directory"},
  };
  for (const auto& c : cases) {
    auto r = zt::run_zavo(c.args, d.path());
    EXPECT_EQ(r.status, 1) << c.args[0];
    EXPECT_EQ(r.err.rfind("ERROR: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.needle), std::string::npos) << r.err;
  }
  EXPECT_FALSE(std::filesystem::exists(d / "x.bin"));
}

TEST(AsmCoreE2E, GarbageInputNeverCrashes) {
  zt::TempDir d;
  std::string garbage;
  // 7919 % 96 is 47, which shares no factor with 96, so the text cycles through all codes 32 to
  // 127, beginning with a space, O and ~. None is a newline, so it forms one line of 4096
  // characters.
  for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 7919) % 96 + 32);
  d.write("g1.asm", garbage + "\n");
  // These three strain nesting depth, the length of a single number and arithmetic beyond 64 bits.
  d.write("g2.asm", "LDA " + std::string(200000, '(') + "1\n");
  d.write("g3.asm", ".byte " + std::string(1 << 20, '9') + "\n");
  d.write("g4.asm", "X = 99999999999999999999999999 * 99999999999999\nLDA #X\n");
  for (const char* f : {"g1.asm", "g2.asm", "g3.asm", "g4.asm"}) {
    auto r = zt::run_zavo({f, "-o", "out.bin"}, d.path());
    // Status 1 with the ERROR: prefix shows that the program reported the failure itself. The
    // message is cut to 300 characters because the inputs run up to a megabyte.
    EXPECT_EQ(r.status, 1) << f << ": " << r.err.substr(0, 300);
    EXPECT_EQ(r.err.rfind("ERROR: ", 0), 0u) << f;
  }
}

}  // namespace
