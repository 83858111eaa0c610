// The shape of the help topic table.
#include <gtest/gtest.h>

#include "cli/help_topics.h"

namespace {

TEST(HelpTopics, NamesInTheirDocumentedOrder) {
  std::vector<std::string_view> names;
  for (const HelpTopic& t : HELP_TOPICS) names.push_back(t.name);
  EXPECT_EQ(names, (std::vector<std::string_view>{
                       "overview", "directives", "nes", "project", "multi", "diagnostics", "sdk",
                       "library", "templates", "pseudo", "ppu", "chr", "sprites", "nmi", "options",
                       "mml", "game", "examples"}));
}

// Whole lines, each with its line end; no tabs, no trailing blanks.
TEST(HelpTopics, TextsAreCleanWholeLines) {
  for (const HelpTopic& t : HELP_TOPICS) {
    ASSERT_FALSE(t.text.empty()) << t.name;
    EXPECT_EQ(t.text.back(), '\n') << t.name;
    EXPECT_NE(t.text.front(), '\n') << t.name;
    EXPECT_EQ(t.text.find('\t'), std::string_view::npos) << t.name;
    EXPECT_EQ(t.text.find(" \n"), std::string_view::npos) << t.name;
    EXPECT_EQ(t.text.find('\r'), std::string_view::npos) << t.name;
  }
}

}  // namespace
