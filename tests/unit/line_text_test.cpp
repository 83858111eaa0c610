// Line texts and file paths outlive the strings they were made from: lines
// are built from temporaries all over the text stages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "asm/text/source_line.h"

TEST(LineText, CopiesOutlastTheirSource) {
  std::vector<SourceLine> lines;
  for (int i = 0; i < 3; ++i) {
    std::string text = "    lda #" + std::to_string(i) + "  ; a comment long enough for the heap";
    lines.push_back(SourceLine{FilePath(std::string("/p/main.asm")), i + 1, text});
    text.assign(text.size(), 'x');  // the line must not see this
  }
  EXPECT_EQ(lines[0].text, "    lda #0  ; a comment long enough for the heap");
  EXPECT_EQ(lines[2].text, "    lda #2  ; a comment long enough for the heap");
  EXPECT_TRUE(LineText().empty());
  EXPECT_TRUE(LineText(std::string()).empty());
}

TEST(LineText, KeptTextsStayPut) {
  std::string whole = "first line\nsecond line\n";  // too long to sit inside the string
  const char* before = whole.data();
  std::string_view kept = LineText::keep(std::move(whole));
  EXPECT_EQ(kept, "first line\nsecond line\n");
  EXPECT_EQ(kept.data(), before);  // moved, not copied
  SourceLine line{"/p/a.asm", 2, LineText::viewing(kept.substr(11, 11))};
  EXPECT_EQ(line.text, "second line");
}

TEST(FilePath, EqualTextsAreOnePath) {
  FilePath a(std::string("/p/main.asm"));
  FilePath b("/p/main.asm");
  FilePath c("/p/other.asm");
  EXPECT_TRUE(a == b);
  EXPECT_EQ(&a.str(), &b.str());
  EXPECT_FALSE(a == c);
  EXPECT_EQ(a + ":3", "/p/main.asm:3");
  EXPECT_TRUE(FilePath().empty());
  // The default path is the empty text's one, in any store.
  EXPECT_TRUE(FilePath() == FilePath(std::string()));
  TextStore store;
  CurrentTextStore use(&store);
  EXPECT_TRUE(FilePath() == FilePath(""));
  EXPECT_FALSE(FilePath() == a);
}
