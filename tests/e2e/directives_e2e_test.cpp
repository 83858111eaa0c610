// Directives through the real program: a small cartridge image laid out by
// segment, data, reservation, alignment and binary-include lines, and the
// failures they report.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "test_support.h"

namespace {

TEST(DirectivesE2E, CartridgeLayoutFromDirectivesAlone) {
  zt::TempDir d;
  // The length is explicit because the data starts with a zero byte, where a C string would end.
  d.write("chr.bin", std::string("\x00\x11\x22\x33\x44\x55\x66\x77\x88\x99", 10));
  d.write("main.asm",
          ".segment \"HEADER\"\n"
          ".ascii \"NES\\x1A\"          ; magic\n"
          ".byte 1, 1, 0, 0\n"
          ".res 8, 0\n"
          ".inesprg 1\n"
          ".segment \"PRG\", origin=$C000, size=16, fill=$FF\n"
          "start: .byte $EA\n"
          "  .word start\n"
          "  .align 4\n"
          "  .assert * == $C004, \"layout\"\n"
          "  DW $1234\n"
          ".segment CHR, SIZE=$10\n"
          ".incbin \"chr.bin\", 2\n");
  auto r = zt::run_zavo({"main.asm", "-o", "game.nes", "--depfile", "game.d"}, d.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // $C003 is padded with the fill byte $FF to reach $C004; the include skips two bytes, so eight
  // of data and eight zeros follow.
  EXPECT_EQ(zt::hex_bytes(zt::read_bytes(d / "game.nes")),
            "4E 45 53 1A 01 01 00 00 00 00 00 00 00 00 00 00 "
            "EA 00 C0 FF 34 12 FF FF FF FF FF FF FF FF FF FF "
            "22 33 44 55 66 77 88 99 00 00 00 00 00 00 00 00");
  EXPECT_EQ(zt::read_file(d / "game.d"),
            "game.nes: " + d.str() + "/main.asm " + d.str() + "/chr.bin\n");
}

struct FailureCase {
  const char* source;
  std::string first_line;  // "@" stands for the directory
};

TEST(DirectivesE2E, FailuresNameTheLine) {
  zt::TempDir d;
  // Opening a FIFO to read normally blocks until a writer comes, and none does here, so the
  // program has to check the file type first.
  ASSERT_EQ(::mkfifo((d.path() / "pipe").c_str(), 0600), 0);
  const FailureCase cases[] = {
      {".incbin pipe\n",
       "ERROR: pass 1: @/main.asm:1: cannot read INCBIN file @/pipe: it is a FIFO, not a regular "
       "file"},
      {".byte 1\n.assert * > $10, \"too small\"\n", "ERROR: @/main.asm:2: ASSERT failed: too small"},
      {"  .fill 3\n", "ERROR: pass 1: @/main.asm:1: unknown directive: .fill"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    d.write("main.asm", c.source);
    auto r = zt::run_zavo({"main.asm", "-o", "out.bin"}, d.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    std::string expect = c.first_line;
    // The FIFO message holds two @ marks, hence the loop; it ends only if the directory path has
    // no @ itself.
    for (size_t at; (at = expect.find('@')) != std::string::npos;) expect.replace(at, 1, d.str());
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), expect);
    EXPECT_FALSE(std::filesystem::exists(d / "out.bin"));
  }
}

}  // namespace
