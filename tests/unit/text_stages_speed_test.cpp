// The three text stages over a large program: every stage must stay linear in
// the size of the program, so a quadratic rescan shows up as a timeout here.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "asm/assembler.h"
#include "test_support.h"

namespace {

TEST(TextStages, LargeProgramGoesThroughQuickly) {
  constexpr int FILES = 20;
  constexpr int BLOCKS = 1000;  // per file; each block is 10 lines with one invocation
  zt::TempDir dir;
  std::string root =
      "; root\nMACRO WAITX count, delay\n    LDX #count ; wait\n.spin:  DEX\n"
      "    BNE .spin\n    .byte \"delay\", delay, \\3\nENDM\n";
  for (int f = 0; f < FILES; ++f) {
    std::string body;
    for (int b = 0; b < BLOCKS; ++b) {
      std::string g = "f" + std::to_string(f) + "_" + std::to_string(b);
      body += g + ":  LDA #$10 ; block start\n";
      body += ".loop:  STA $0200,x   ; store\n";
      body += "    INX\n";
      body += "    BNE .loop\n";
      body += "    WAITX 10, 20, 30\n";
      body += "    .byte \"text; with .dots\", 1, 2, 3\n";
      body += "VALUE_" + g + " = $20\n";
      body += "\n";
      body += "    JMP .loop ; back to .loop\n";
      body += "    RTS\n";
    }
    dir.write("part" + std::to_string(f) + ".inc", body);
    root += "include \"part" + std::to_string(f) + ".inc\"\n";
  }
  auto root_path = dir.write("main.asm", root);

  // Processor time, not wall time: a busy machine must not fail the test.
  Assembler as;
  std::clock_t start = std::clock();
  auto lines = as.load_source(root_path.string(), {});
  lines = as.collect_macros_and_expand(std::move(lines));
  lines = as.expand_local_labels(std::move(lines));
  double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;

  // 10 lines per block, the invocation replaced by its 4 body lines.
  EXPECT_EQ(lines.size(), size_t{FILES} * BLOCKS * 13 + 1);
  EXPECT_EQ(as.macro_expansion_counter, Int{FILES} * BLOCKS);
  EXPECT_EQ(lines[6].text, "f0_0____m1_spin:  DEX");
  EXPECT_EQ(lines[8].text, "    .byte \"20\", 20, 30");
  EXPECT_EQ(lines.back().text, "    RTS");
  // A linear run takes a fraction of a second even in a sanitizer build; a
  // quadratic one takes minutes.
  EXPECT_LT(seconds, 5.0);
}

}  // namespace
