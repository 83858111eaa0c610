// An assembly owns what it makes: engines and results in one process share
// no text, and a process that assembles again and again keeps the memory it
// had after its first runs.
#include <gtest/gtest.h>

#include <malloc.h>

#include "asm/assembler.h"
#include "output/image_layout.h"
#include "output/map_file.h"
#include "output/symbols_file.h"
#include "test_support.h"

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer's runtime (its header does not come with every compiler).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// Bytes of heap in use now.
size_t heap_in_use() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

// A small program in the shape of a template: an include with constants
// and a macro, local labels, a pseudo-instruction and data naming labels.
void write_program(const zt::TempDir& dir) {
  dir.write("defs.inc",
            "PPU_CTRL = $2000\n"
            "counter_zp = $10\n"
            "MACRO SET_BYTE addr, value\n"
            "    lda #value\n"
            "    sta addr\n"
            "ENDM\n");
  dir.write("main.asm",
            ".include \"defs.inc\"\n"
            ".segment \"PRG\", $8000\n"
            "reset:\n"
            "    SET_BYTE PPU_CTRL, 0\n"
            "    MOV16 counter_zp, #table\n"
            ".loop:\n"
            "    dec counter_zp\n"
            "    bne .loop\n"
            "    jmp reset\n"
            "table: .word reset, table + 2\n"
            "       .byte <reset, >reset, \"ok\"\n");
}

}  // namespace

TEST(Reentrancy, ResultsKeepTheirPathsAfterTheirEngineIsGone) {
  zt::TempDir dir;
  write_program(dir);
  const std::string path = (dir / "main.asm").string();
  AssemblyResult first, second;
  {
    Assembler a;
    first = a.run(path);
  }
  {
    Assembler b;
    b.record_line_spans = true;
    second = b.run(path);
  }
  EXPECT_NE(first.texts, second.texts);
  const std::vector<LineSpan> spans = second.line_spans.list();
  ASSERT_FALSE(spans.empty());
  EXPECT_EQ(spans.back().file, path);  // the first are the macro's, in defs.inc
  const int reset = first.names->find("reset");
  ASSERT_TRUE(first.definitions.contains(reset));
  EXPECT_EQ(first.definitions.at(reset).file, path);
  EXPECT_EQ(format_symbols(first), format_symbols(second));
}

TEST(Reentrancy, TenThousandAssembliesKeepTheirMemory) {
  zt::TempDir dir;
  write_program(dir);
  const std::string path = (dir / "main.asm").string();
  std::string expected_map;
  auto assemble_once = [&] {
    Assembler engine({dir.path().string()});
    ListingRows listing;
    engine.listing_sink = &listing;
    engine.record_line_spans = true;
    const AssemblyResult r = engine.run(path);
    const std::vector<std::uint8_t> image = make_image(r, std::nullopt, std::nullopt, 0xFF);
    std::string map = format_map(r, std::nullopt, std::nullopt, image.size());
    map += format_symbols(r);
    ASSERT_EQ(listing.rows.size(), 15u);
    if (expected_map.empty()) expected_map = map;
    ASSERT_EQ(map, expected_map);
  };
  for (int i = 0; i < 100; ++i) assemble_once();
  const size_t settled = heap_in_use();
  for (int i = 100; i < 10000; ++i) assemble_once();
  const size_t after = heap_in_use();
  // A run that kept even 64 bytes would leave 600 KB behind.
  EXPECT_LT(after, settled + 64 * 1024) << "heap in use grew from " << settled << " to " << after;
}
