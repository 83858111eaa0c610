// The build's PNG step: [assets] chr_png converted beside each PNG before
// assembling, only when the PNG is newer than its .chr, reported with
// --verbose; failures name the file and the tile; the depfile lists the PNGs.
#include <gtest/gtest.h>

#include <memory>

#include "png_write.h"
#include "project_install.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

const zt::Rgb BLACK{0, 0, 0}, WHITE{255, 255, 255}, RED{255, 0, 0}, GREEN{0, 255, 0};

void write_png(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
  fs::create_directories(p.parent_path());
  zt::write_file(p, std::string(bytes.begin(), bytes.end()));
}

// One tile: value = column / 2 (bytes 33 x8, 0F x8) in palette order.
std::vector<std::uint8_t> tile_png() {
  std::vector<std::uint8_t> px;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) px.push_back(static_cast<std::uint8_t>(x / 2));
  return zt::png_indexed(8, 8, px, {WHITE, BLACK, RED, GREEN});
}

const char* TILE_BYTES = "33 33 33 33 33 33 33 33 0F 0F 0F 0F 0F 0F 0F 0F";

class ProjectPng : public testing::Test {
 protected:
  static void SetUpTestSuite() { install_ = std::make_unique<zt::FakeInstall>(); }
  static void TearDownTestSuite() { install_.reset(); }

  std::string proj() const { return tmp_.str() + "/game"; }
  zt::RunResult build(std::vector<std::string> args) const {
    args.insert(args.begin(), "build");
    return install_->run(args, proj());
  }
  void set_time(const std::string& rel, int seconds_ago) const {
    fs::last_write_time(proj() + "/" + rel,
                        fs::file_time_type::clock::now() - std::chrono::seconds(seconds_ago));
  }

  static std::unique_ptr<zt::FakeInstall> install_;
  zt::TempDir tmp_;
};

std::unique_ptr<zt::FakeInstall> ProjectPng::install_;

TEST_F(ProjectPng, ConvertsOnlyWhenThePngIsNewer) {
  tmp_.write("game/zavo_project.toml",
             "[build]\ndepfile = \"build/game.d\"\n[assets]\nchr_png = [\"art/tile.png\"]\n");
  tmp_.write("game/main.asm", ".incbin \"art/tile.chr\"\n");
  write_png(proj() + "/art/tile.png", tile_png());
  const std::string png = proj() + "/art/tile.png", chr = proj() + "/art/tile.chr";

  // No .chr yet: converted, reported with --verbose, assembled.
  auto r = build({"--verbose"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "PNG: " + png + " -> " + chr + "\nOK: built " + proj() + "/build/game.nes\n");
  EXPECT_EQ(zt::hex_bytes(zt::read_bytes(chr)), TILE_BYTES);
  EXPECT_EQ(zt::hex_bytes(zt::read_bytes(proj() + "/build/game.nes")), TILE_BYTES);
  // The depfile names the PNG after the project file.
  EXPECT_EQ(zt::read_file(proj() + "/build/game.d"),
            proj() + "/build/game.nes: " + proj() + "/main.asm " + chr + " " + proj() +
                "/zavo_project.toml " + png + "\n");

  // The .chr is newer: left alone, even when its bytes differ from the PNG's.
  zt::write_file(chr, "HAND");
  set_time("art/tile.png", 100);
  r = build({"--verbose"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "OK: built " + proj() + "/build/game.nes\n");
  EXPECT_EQ(zt::read_file(chr), "HAND");

  // Same time: still not newer.
  fs::last_write_time(png, fs::last_write_time(chr));
  r = build({"--verbose"});
  EXPECT_EQ(zt::read_file(chr), "HAND");

  // The PNG is newer again: converted; without --verbose, silently.
  set_time("art/tile.chr", 200);
  r = build({});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "OK: built " + proj() + "/build/game.nes\n");
  EXPECT_EQ(zt::hex_bytes(zt::read_bytes(chr)), TILE_BYTES);
}

TEST_F(ProjectPng, FailuresNameTheFileAndStopTheBuild) {
  struct Case {
    std::string what;
    std::string toml_value;
    std::vector<std::uint8_t> png;  // written to art/bad.png when not empty
    std::string error;
  };
  std::vector<std::uint8_t> five;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) five.push_back(static_cast<std::uint8_t>(x < 8 ? 0 : x % 5));
  const std::string bad = proj() + "/art/bad.png";
  const std::vector<Case> cases = {
      {"colours", "\"art/bad.png\"",
       zt::png_rgb(16, 8, five, {BLACK, WHITE, RED, GREEN, {0, 0, 255}}),
       "ERROR: " + bad + ": more than 4 colours in tile 1 at x=8,y=0\n"},
      {"size", "[\"art/bad.png\"]", zt::png_indexed(8, 4, std::vector<std::uint8_t>(32, 0), {BLACK}),
       "ERROR: " + bad + ": size 8x4 is not a multiple of 8\n"},
      {"not a PNG", "[\"art/bad.png\"]", {'n', 'o', 't', ' ', 'p', 'n', 'g', '!', '!'},
       "ERROR: " + bad + ": not a PNG file\n"},
      {"missing", "[\"art/none.png\"]", {},
       "ERROR: " + proj() + "/art/none.png: cannot read PNG file\n"},
      {"wrong kind", "true", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(proj());
    tmp_.write("game/zavo_project.toml", "[assets]\nchr_png = " + c.toml_value + "\n");
    tmp_.write("game/main.asm", ".byte 1\n");
    if (!c.png.empty()) write_png(bad, c.png);
    auto r = build({});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    if (!c.error.empty()) EXPECT_EQ(r.err, c.error);
    else EXPECT_TRUE(r.err.starts_with("ERROR: ")) << r.err;
    EXPECT_FALSE(fs::exists(proj() + "/art/bad.chr"));
    EXPECT_FALSE(fs::exists(proj() + "/build/game.nes"));
  }
}

}  // namespace
