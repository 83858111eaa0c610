// The index behind the name table and the line and expression caches.
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "base/text_index.h"

TEST(TextIndex, NumbersTextsInOrderAndFindsThemByContent) {
  std::deque<std::string> store;
  TextIndex index;
  EXPECT_EQ(index.find("lda #1"), TextIndex::NONE);
  // Enough texts to make the table grow several times: growing rehashes
  // through the stored texts.
  for (int i = 0; i < 5000; ++i) {
    const std::string& kept = store.emplace_back("line " + std::to_string(i));
    ASSERT_EQ(index.add(kept), static_cast<std::uint32_t>(i));
  }
  EXPECT_EQ(index.size(), 5000u);
  for (int i : {0, 1, 2500, 4999}) {
    std::string probe = "line " + std::to_string(i);  // equal text, other storage
    EXPECT_EQ(index.find(probe), static_cast<std::uint32_t>(i)) << probe;
    EXPECT_EQ(index.text(static_cast<std::uint32_t>(i)), probe);
  }
  EXPECT_EQ(index.find("line 5000"), TextIndex::NONE);
  EXPECT_EQ(index.find("line"), TextIndex::NONE);
  EXPECT_EQ(index.find(""), TextIndex::NONE);
  EXPECT_EQ(index.add(""), 5000u);  // the empty text is a text like any other
  EXPECT_EQ(index.find(""), 5000u);
}
