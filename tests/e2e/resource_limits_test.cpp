// Hostile programs meet limits with clear messages instead of running the
// machine out of time or memory; large but honest ones still assemble.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <string>

#include "test_support.h"

namespace {

// The largest resident size any finished child of this process reached, in KB.
long children_peak_kb() {
  struct rusage usage {};
  getrusage(RUSAGE_CHILDREN, &usage);
  return usage.ru_maxrss;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr int SCALE = 5;  // the sanitizers make every line far slower
#else
constexpr int SCALE = 1;
#endif

TEST(ResourceLimits, MacroExpansionThatExplodesIsRefused) {
  zt::TempDir d;
  // 40 KB of source that would grow to six million lines.
  std::string src = "  .org $8000\nMACRO BIG\n";
  for (int i = 0; i < 2000; ++i) src += "  LDA #" + std::to_string(i % 256) + "\n";
  src += "ENDM\n";
  for (int i = 0; i < 3000; ++i) src += "  BIG\n";
  d.write("big.asm", src);
  zt::RunResult r = zt::run_zavo({"big.asm", "-o", "big.bin"}, d.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "ERROR: " + d.str() +
                       "/big.asm:2664: macro expansion too large: more than 1320192 lines from "
                       "macros (the limit is 1000000 plus 64 per source line, at most 8000000)\n");
  EXPECT_FALSE(std::filesystem::exists(d / "big.bin"));
}

// Segments are 16 MB at most, but many of them together would make an image
// of gigabytes from a few lines: the stored segments share the image's limit,
// checked before anything is written.
TEST(ResourceLimits, SegmentsTogetherStayWithinTheImageLimit) {
  zt::TempDir d;
  std::string src;
  for (char s = 'A'; s <= 'E'; ++s) src += ".segment \"" + std::string(1, s) + "\"\n.res $FFFFF0, 1\n";
  d.write("many.asm", src);
  d.write("many.bin", "old image");
  d.write("many.hex", "old hex");
  zt::RunResult r = zt::run_zavo({"many.asm", "-o", "many.bin", "--hex", "many.hex", "--listing", "many.lst"}, d.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "ERROR: image is too large: its segments hold 83886000 bytes (more than 67108864 bytes)\n");
  EXPECT_EQ(zt::read_file(d / "many.bin"), "old image");
  EXPECT_EQ(zt::read_file(d / "many.hex"), "old hex");
  EXPECT_FALSE(std::filesystem::exists(d / "many.lst"));

  // Four such segments and 64 bytes more fit exactly: RAM-type segments
  // count for nothing, and a fixed size counts in full although the data is
  // short. One byte more is refused.
  const std::string four = src.substr(0, src.find(".segment \"E\""));
  d.write("fits.asm", four + ".segment \"BSS\"\n.res $FFFFF0\n.segment \"F\", size=64\n");
  r = zt::run_zavo({"fits.asm", "-o", "fits.bin"}, d.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(std::filesystem::file_size(d / "fits.bin"), 67108864u);
  d.write("over.asm", four + ".segment \"F\", size=65\n");
  r = zt::run_zavo({"over.asm", "-o", "over.bin"}, d.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "ERROR: image is too large: its segments hold 67108865 bytes (more than "
                   "67108864 bytes)\n");
}

// The limit holds while the segments grow: forty 16 MB reservations stop at
// the fifth, so the count named is what five of them hold, not forty, and no
// gigabyte is ever taken.
TEST(ResourceLimits, SegmentsStopGrowingAtTheImageLimit) {
  zt::TempDir d;
  std::string src;
  for (int i = 0; i < 40; ++i) src += ".segment \"S" + std::to_string(i) + "\"\n.res $FFFFF0, 1\n";
  d.write("forty.asm", src);
  d.write("forty.bin", "old image");
  d.write("forty.lst", "old listing");
  zt::RunResult r = zt::run_zavo({"forty.asm", "-o", "forty.bin", "--listing", "forty.lst"}, d.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "ERROR: image is too large: its segments hold 83886000 bytes (more than 67108864 bytes)\n");
  EXPECT_EQ(zt::read_file(d / "forty.bin"), "old image");
  EXPECT_EQ(zt::read_file(d / "forty.lst"), "old listing");
}

// A macro that names another macro in its body is not expanded twice, so
// mutual "recursion" stops at the first level with an ordinary error.
TEST(ResourceLimits, MacrosInvokingEachOtherStopAtOneLevel) {
  zt::TempDir d;
  d.write("rec.asm", "  .org $8000\nMACRO A1\n  B1\n  B1\nENDM\nMACRO B1\n  A1\n  A1\nENDM\n  A1\n");
  zt::RunResult r = zt::run_zavo({"rec.asm", "-o", "rec.bin"}, d.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.substr(0, r.err.find('\n')),
            "ERROR: pass 1: " + d.str() + "/rec.asm:3: unknown instruction: B1");
}

TEST(ResourceLimits, MillionsOfListingRowsStayWithinMemory) {
  zt::TempDir d;
  // 2,000,000 listing rows from a 20,000-line source: every invocation of a
  // 100-line body, inside the expansion limit.
  const int invocations = 20000 / SCALE;
  std::string src = "  .org $8000\nMACRO ROW100\n";
  for (int i = 0; i < 100; ++i) src += "  .byte " + std::to_string(i) + "\n";
  src += "ENDM\n";
  for (int i = 0; i < invocations; ++i) src += "  ROW100\n";
  src += "  .segment \"BSS\"\n";
  d.write("rows.asm", src);
  zt::RunResult r = zt::run_zavo({"rows.asm", "-o", "rows.bin", "--bin-start", "$8000", "--listing", "rows.lst"},
                                 d.path());
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string listing = zt::read_file(d / "rows.lst");
  size_t rows = 0;
  for (char c : listing) rows += c == '\n';
  EXPECT_GE(rows, static_cast<size_t>(invocations) * 100);
  EXPECT_LT(children_peak_kb(), 1024L * 1024) << "more than 1 GB resident";
}

}  // namespace
