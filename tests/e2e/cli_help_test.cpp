// The help command and its topics.
#include <gtest/gtest.h>

#include "test_support.h"

namespace {

// Like the other topic texts, this ends with a single newline; the topic test adds the closing
// empty line.
const char* const PSEUDO =
    "Pseudo instructions:\n"
    "  INC16 addr              Increment 16-bit little-endian word\n"
    "  DEC16 addr              Decrement 16-bit little-endian word\n"
    "  MOV16 dst, src          Copy 16-bit word\n"
    "  PUSH A|X|Y              Push register\n"
    "  POP A|X|Y               Pop register\n"
    "  CLEAR dst, count        Clear memory region\n"
    "  MEMCPY dst, src, count  Copy memory region\n";

const char* const SPRITES =
    "Sprite/OAM helper macros:\n"
    "  SPRITE_ZP $00            Reserve SDK zero-page variables\n"
    "  OAM_HIDE_ALL             Fill OAM page $0200-$02FF with hidden Y=$FE\n"
    "  OAM_SET index,y,tile,attr,x\n"
    "                           Define one hardware sprite in shadow OAM\n"
    "  OAM_DMA $02              Copy page $0200 to hardware OAM\n";

const char* const NMI =
    "NMI framework helper macros:\n"
    "  NMI_ZP base              Reserve nmi_ready/nmi_count flags\n"
    "  NMI_BEGIN                Start NMI handler and increment frame count\n"
    "  NMI_END                  Finish NMI handler with RTI\n"
    "  NMI_WAIT_FRAME           Busy-wait until the next NMI frame\n"
    "\n"
    "This is intentionally small: it gives a stable frame heartbeat without hiding\n"
    "too much 6502/NES behavior from the programmer.\n";

// Only the start of the overview, compared as a prefix, so later lines can change freely. The last
// two literals join into one line, and a new template in that list must be added here too.
const char* const OVERVIEW_HEAD =
    "ZAVO6502 v2.0 - 6502/NES SDK assembler\n"
    "\n"
    "Usage:\n"
    "  zavo6502 SOURCE.asm -o OUT.bin [options]       legacy assemble mode\n"
    "  zavo6502 asm SOURCE.asm -o OUT.bin [options]   assemble mode\n"
    "  zavo6502 new NAME --target nes-nrom [--template hello|sprite|pad|sound|ppu|chr_sprite|text|"
    "scroll|side_scroll|mml_sound|action_game|map_collision|galaxy_shooter|block_breaker]\n";

struct TopicCase {
  // Passed to the program as written, in upper, lower or mixed case.
  std::string topic;
  std::string text;  // without the closing empty line
};

class Topic : public testing::TestWithParam<TopicCase> {};

TEST_P(Topic, PrintsTheTextAndAnEmptyLine) {
  zt::RunResult r = zt::run_zavo({"help", GetParam().topic});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  // The text already ends its last line, so the added newline yields exactly one empty line.
  // Comparing the whole output also catches anything printed before or after the topic.
  EXPECT_EQ(r.out, GetParam().text + "\n");
}

// `Sprites` and `sprites` expect the same text, which pins that case does not matter in a topic
// name.
INSTANTIATE_TEST_SUITE_P(Cases, Topic,
                         testing::Values(TopicCase{"pseudo", PSEUDO}, TopicCase{"Sprites", SPRITES},
                                         TopicCase{"NMI", NMI}, TopicCase{"sprites", SPRITES}));

TEST(Help, EmptyAndDefaultTopicsAreTheOverview) {
  std::string overview = zt::run_zavo({"help", "overview"}).out;
  EXPECT_TRUE(overview.starts_with(OVERVIEW_HEAD)) << overview;
  // The first element spells out its type because the compiler cannot deduce one from the nested
  // braces alone. The last, `{}`, runs the program with no arguments at all.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"help"}, {"help", ""}, {"help", "OVERVIEW"}, {}}) {
    zt::RunResult r = zt::run_zavo(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, overview);
  }
}

TEST(Help, UnknownTopicNamesItAsTypedAndShowsTheOverview) {
  std::string overview = zt::run_zavo({"help", "overview"}).out;
  zt::RunResult r = zt::run_zavo({"help", "FooBar"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "");
  // The name comes back as `FooBar`, not in lower case, although lookup ignores case. The message
  // goes to standard output, ahead of the overview, and standard error stays empty even though the
  // status is 1.
  EXPECT_EQ(r.out, "Unknown help topic: FooBar\n\n" + overview);
}

}  // namespace
