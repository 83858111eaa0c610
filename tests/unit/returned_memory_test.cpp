// The line list and the source texts of a large program live in memory that
// goes back to the system as they are freed, so the data made from them later
// does not sit on top of their holes.
#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "base/returned_memory.h"
#include "asm/text/source_line.h"

namespace {

long anonymous_kb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("RssAnon:", 0) == 0) return std::stol(line.substr(8));
  return -1;
}

}  // namespace

TEST(ReturnedMemory, LineListGivesItsMemoryBackAsItIsTakenOff) {
  if (!returned_memory::from_system()) GTEST_SKIP() << "the sanitizer's heap keeps freed memory";
  const long before = anonymous_kb();
  ASSERT_GE(before, 0);
  LineList lines;
  const FilePath file("/p/main.asm");
  constexpr Int count = 1 << 20;  // 32 MB of lines
  for (Int i = 0; i < count; ++i)
    lines.push_back(SourceLine{file, static_cast<std::int32_t>(i + 1), LineText::viewing("nop")});
  const long full = anonymous_kb();
  EXPECT_GT(full - before, 24 * 1024);
  long half = 0;
  for (Int i = 0; i < count; ++i) {
    ASSERT_EQ(lines.front().line_no, i + 1);
    lines.pop_front();
    if (i == count / 2) half = anonymous_kb();
  }
  // Taken off from the front, the list shrinks in memory as it goes.
  EXPECT_LT(half - before, (full - before) * 3 / 4);
  EXPECT_LT(anonymous_kb() - before, 4 * 1024);
}

TEST(ReturnedMemory, TextsKeepTheirBytesAsTheyGrowAndShrink) {
  ReturnedText text;
  EXPECT_EQ(text.size(), 0u);
  std::string expected;
  // Small sizes come from a shared block, large ones from a mapping of their
  // own; growing copies the bytes across.
  for (std::size_t size : {std::size_t{10}, std::size_t{4000}, std::size_t{300000},
                           std::size_t{3000000}, std::size_t{7}}) {
    const std::size_t kept = std::min(size, expected.size());
    text.resize(size);
    expected.resize(size);
    for (std::size_t i = kept; i < size; ++i)
      text.data()[i] = expected[i] = static_cast<char>('a' + i % 26);
    ASSERT_EQ(text.view(), expected) << size;
  }
  ReturnedText moved(std::move(text));
  EXPECT_EQ(moved.view(), "abcdefg");
  EXPECT_EQ(text.size(), 0u);
  // Many small texts freed in any order leave nothing behind.
  if (!returned_memory::from_system()) return;
  const long before = anonymous_kb();
  {
    std::vector<ReturnedText> many;
    for (int i = 0; i < 20000; ++i) {
      ReturnedText t;
      t.resize(1000);
      std::memset(t.data(), 'x', 1000);
      many.push_back(std::move(t));
    }
    for (std::size_t i = 0; i < many.size(); i += 2) many[i] = ReturnedText();
  }
  EXPECT_LT(anonymous_kb() - before, 2 * 1024);
}
