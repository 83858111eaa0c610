// Joined and resolved project paths, and the stem rule.
#include <gtest/gtest.h>

#include <filesystem>

#include "project/project_paths.h"
#include "test_support.h"

namespace {

// Joining works on the text alone. Repeated slashes, "." parts and a trailing slash go, but
// "/p/../out" keeps its "..": if /p were a link, dropping the pair could name another place. An
// absolute second part replaces the base.
TEST(ProjectPaths, JoinIsLexical) {
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"/p", "build/game.nes", "/p/build/game.nes"},
      {"/p", "./build//x/./game.nes", "/p/build/x/game.nes"},
      {"/p", "../out/game.nes", "/p/../out/game.nes"},
      {"/p", "build/", "/p/build"},
      {"/p", "", "/p"},
      {"/p", "/abs//x.nes", "/abs/x.nes"},
      {"rel", "x", "rel/x"},
      {"/", "x", "/x"},
  };
  for (const auto& [base, rel, joined] : cases) {
    EXPECT_EQ(join_path(base, rel), joined) << base << " + " << rel;
  }
}

// A dot starts an extension only in the last component, with text on both sides of it. One
// extension goes at most: "x.tar.gz" keeps ".tar".
TEST(ProjectPaths, StemDropsOnlyARealExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"build/game.nes", "build/game"}, {"build/game", "build/game"},
      {"build/.nes", "build/.nes"},     {"build/game.", "build/game."},
      {"a.b/c", "a.b/c"},               {"/p/x.tar.gz", "/p/x.tar"},
  };
  for (const auto& [path, stem] : cases) EXPECT_EQ(strip_extension(path), stem) << path;
}

TEST(ProjectPaths, ResolveRemovesDotsAndLinks) {
  zt::TempDir dir;
  std::filesystem::create_directories(dir / "real/sub");
  std::filesystem::create_directory_symlink(dir / "real/sub", dir / "link");
  // The link is followed before ".." applies: link is real/sub, whose parent is real. Cancelling
  // "link/.." as text would give /x instead.
  EXPECT_EQ(resolve_path(dir.str() + "/link/../x"), dir.str() + "/real/x");
  // A missing component is no error; its ".." simply cancels it.
  EXPECT_EQ(resolve_path(dir.str() + "/none/../y/"), dir.str() + "/y");
  EXPECT_EQ(resolve_path(dir.str() + "/real/./sub/"), dir.str() + "/real/sub");
  EXPECT_EQ(last_component(dir.str() + "/real/"), "real");
  EXPECT_EQ(parent_path("/p/build/game.nes"), "/p/build");
  EXPECT_EQ(parent_path("game.nes"), ".");
}

}  // namespace
