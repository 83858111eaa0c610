// The index that keeps copies of a program's distinct lines and names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/owned_text_index.h"

namespace {

std::uint32_t add(OwnedTextIndex& index, const std::string& text, bool expect_added) {
  bool added = !expect_added;
  std::uint32_t n = index.find_or_add(text, added);
  EXPECT_EQ(added, expect_added) << text;
  return n;
}

}  // namespace

TEST(OwnedTextIndex, NumbersTextsInOrderKeepsCopiesAndFindsThemAcrossGrowth) {
  OwnedTextIndex index;
  EXPECT_EQ(index.find("lda #1"), OwnedTextIndex::NONE);
  // Enough texts to grow the table many times; a scratch buffer that is
  // overwritten after each add shows the index keeps copies.
  std::string scratch;
  for (int i = 0; i < 20000; ++i) {
    scratch = "    lda v" + std::to_string(i);
    ASSERT_EQ(add(index, scratch, true), static_cast<std::uint32_t>(i));
    scratch.assign(scratch.size(), '#');
  }
  EXPECT_EQ(index.size(), 20000u);
  for (int i : {0, 1, 9999, 19999}) {
    std::string text = "    lda v" + std::to_string(i);
    EXPECT_EQ(add(index, text, false), static_cast<std::uint32_t>(i));
    EXPECT_EQ(index.find(text), static_cast<std::uint32_t>(i));
    EXPECT_EQ(index.text(static_cast<std::uint32_t>(i)), text);
  }
  EXPECT_EQ(index.find("    lda v20000"), OwnedTextIndex::NONE);
  EXPECT_EQ(index.find("    lda v"), OwnedTextIndex::NONE);
  EXPECT_EQ(index.find(""), OwnedTextIndex::NONE);
  EXPECT_EQ(add(index, "", true), 20000u);  // the empty line is a line like any other
  EXPECT_EQ(add(index, "", false), 20000u);
  EXPECT_EQ(index.text(20000), "");
}

TEST(OwnedTextIndex, LongLinesBetweenShortOnesKeepEveryNumberAndText) {
  // Lines longer than a quarter of a shared block get blocks of their own;
  // the short lines around them go on filling the shared ones.
  OwnedTextIndex index;
  index.reserve(8);  // far too little: the table grows past it
  std::vector<std::string> texts;
  for (int i = 0; i < 600; ++i) {
    if (i % 50 == 7) texts.push_back(std::string(20000 + i, static_cast<char>('a' + i % 26)));
    else texts.push_back(".byte " + std::to_string(i) + std::string(static_cast<size_t>(i % 97), ','));
    ASSERT_EQ(add(index, texts.back(), true), static_cast<std::uint32_t>(i));
  }
  for (size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(index.text(static_cast<std::uint32_t>(i)), texts[i]) << i;
    EXPECT_EQ(index.find(texts[i]), i);
  }
  // Same length and same long prefix, different last byte: still apart.
  std::string near = texts[7];
  near.back() = 'Z';
  EXPECT_EQ(index.find(near), OwnedTextIndex::NONE);
}
