// The new command end to end, over a small template installed beside the
// program.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <memory>

#include "project_install.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// One installation with its templates serves the whole suite and is only read by the tests, while
// tmp_ is new for each test. A test that changed a template would affect those after it.
class ProjectNew : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    install_ = std::make_unique<zt::FakeInstall>();
    const zt::FakeInstall& i = *install_;
    // Mixes CRLF line ends with a lone CR at the end and repeats the placeholder, so that both
    // kinds of line end and every occurrence have to be handled.
    i.write("templates/hello/zavo_project.toml",
            "# {{PROJECT_NAME}} for {{TARGET}}\r\n[build]\r\noutput = "
            "\"build/{{PROJECT_NAME}}.nes\"\r\n# again {{PROJECT_NAME}}\r");
    i.write("templates/hello/main.asm", ".byte 1,2 ; {{PROJECT_NAME}}\n");
    i.write("templates/hello/assets/notes.txt", "keep {{PROJECT_NAME}}\r\n");
    // The length is given because the data begins with a zero byte, at which a plain C string
    // would end.
    i.write("templates/hello/build/{{PROJECT_NAME}}.nes", std::string("\x00\xFF\r\n", 4));
    auto tool = i.write("templates/hello/tools/run.sh", "#!/bin/sh\n");
    fs::permissions(tool, fs::perms(0750));
    // A time 400 days back and the unusual mode 0750 make a copy that does not carry them over
    // stand out from a freshly created file.
    auto old = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
    fs::last_write_time(tool, old);
    fs::last_write_time(i.root() + "/templates/hello/build/{{PROJECT_NAME}}.nes", old);
    // A byte FF cannot occur in UTF-8, so this template must be refused.
    i.write("templates/text/zavo_project.toml", "bad \xFF byte\n");
  }
  static void TearDownTestSuite() { install_.reset(); }

  zt::RunResult run_new(std::vector<std::string> args, const fs::path& cwd) const {
    args.insert(args.begin(), "new");
    return install_->run(args, cwd);
  }
  // dest has to be the absolute path, since the program prints it that way even when it was given
  // a relative name.
  std::string next_steps(const std::string& dest) const {
    return "OK: created " + dest + "\nNext:\n  cd " + dest + "\n  " + install_->bin() +
           " build --listing --map --symbols\n";
  }

  static std::unique_ptr<zt::FakeInstall> install_;
  zt::TempDir tmp_;
};

std::unique_ptr<zt::FakeInstall> ProjectNew::install_;

TEST_F(ProjectNew, CreatesAProjectFromTheTemplate) {
  auto r = run_new({"mygame"}, tmp_.path());
  std::string dest = tmp_.str() + "/mygame";
  EXPECT_EQ(r.out, next_steps(dest));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  // CRLF and the lone CR both become LF in top-level files, and {{TARGET}} becomes nes-nrom when
  // no target is given.
  EXPECT_EQ(zt::read_file(dest + "/zavo_project.toml"),
            "# mygame for nes-nrom\n[build]\noutput = \"build/mygame.nes\"\n# again mygame\n");
  EXPECT_EQ(zt::read_file(dest + "/main.asm"), ".byte 1,2 ; mygame\n");
  // Files in subdirectories are copied byte for byte, so placeholders and CRLF stay, as do
  // placeholders in file names.
  EXPECT_EQ(zt::read_file(dest + "/assets/notes.txt"), "keep {{PROJECT_NAME}}\r\n");
  EXPECT_EQ(zt::read_file(dest + "/build/{{PROJECT_NAME}}.nes"), std::string("\x00\xFF\r\n", 4));
  // The template has neither assets/chr nor assets/palettes; the command adds them itself.
  for (const char* dir : {"build", "assets/chr", "assets/palettes"}) {
    EXPECT_TRUE(fs::is_directory(dest + "/" + dir)) << dir;
  }
  std::string t = install_->root() + "/templates/hello/";
  for (const char* rel : {"tools/run.sh", "build/{{PROJECT_NAME}}.nes"}) {
    struct stat from, to;
    ASSERT_EQ(stat((t + rel).c_str(), &from), 0);
    ASSERT_EQ(stat((dest + "/" + rel).c_str(), &to), 0);
    // The mask keeps the permission and special bits and drops the file type. Times must agree to
    // the nanosecond, not just to the second.
    EXPECT_EQ(from.st_mode & 07777, to.st_mode & 07777) << rel;
    EXPECT_EQ(from.st_mtim.tv_sec, to.st_mtim.tv_sec) << rel;
    EXPECT_EQ(from.st_mtim.tv_nsec, to.st_mtim.tv_nsec) << rel;
  }
  EXPECT_EQ(fs::status(dest + "/tools/run.sh").permissions(), fs::perms(0750));

  // The new project must build as it stands. Its project file names no source, yet main.asm is
  // assembled, and .byte 1,2 gives 01 02.
  auto built = install_->run({"build"}, dest);
  EXPECT_EQ(built.out, "OK: built " + dest + "/build/mygame.nes\n");
  EXPECT_EQ(zt::hex_bytes(zt::read_bytes(dest + "/build/mygame.nes")), "01 02");
}

// An existing directory is accepted as long as it is empty. Its name "here" becomes the project
// name, and the printed path does not end in "/.".
TEST_F(ProjectNew, DotInAnEmptyDirectoryUsesItsName) {
  fs::create_directory(tmp_.path() / "here");
  auto r = run_new({"."}, tmp_.path() / "here");
  EXPECT_EQ(r.out, next_steps(tmp_.str() + "/here"));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(zt::read_file(tmp_.path() / "here/main.asm"), ".byte 1,2 ; here\n");
}

TEST_F(ProjectNew, RefusalsInTheirOrder) {
  tmp_.write("full/x", "");
  tmp_.write("afile", "");
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const std::string t = tmp_.str();
  // The second case has two faults and reports the destination, which shows that it is checked
  // before the template. The third has a usable destination, so the unknown template is reported,
  // and fresh must not have been created by then.
  const Case cases[] = {
      {{"full"}, "ERROR: destination already exists and is not empty: " + t + "/full\n"},
      {{"full", "--template", "sprite"},
       "ERROR: destination already exists and is not empty: " + t + "/full\n"},
      {{"sub/../fresh", "--template", "sprite"}, "ERROR: unknown template: sprite\n"},
      {{"afile"}, "ERROR: destination exists and is not a directory: " + t + "/afile\n"},
  };
  for (const auto& c : cases) {
    auto r = run_new(c.args, tmp_.path());
    EXPECT_EQ(r.err, c.err) << c.args[0];
    EXPECT_EQ(r.out, "") << c.args[0];
    EXPECT_EQ(r.status, 1) << c.args[0];
  }
  EXPECT_FALSE(fs::exists(tmp_.path() / "fresh"));
}

// Only top-level files have placeholders replaced and so must be text; the binary .nes under
// build/ in the other template is copied without complaint.
TEST_F(ProjectNew, TopLevelTemplateFileMustBeText) {
  auto r = run_new({"g", "--template", "text"}, tmp_.path());
  EXPECT_EQ(r.err, "ERROR: template file is not valid UTF-8 text: " + install_->root() +
                       "/templates/text/zavo_project.toml\n");
  EXPECT_EQ(r.status, 1);
}

TEST_F(ProjectNew, SecondRunRefusesTheFilledDirectory) {
  // The first run has to succeed, because it is what fills the directory that the second run
  // refuses.
  ASSERT_EQ(run_new({"mygame"}, tmp_.path()).status, 0);
  auto again = run_new({"mygame"}, tmp_.path());
  EXPECT_EQ(again.err,
            "ERROR: destination already exists and is not empty: " + tmp_.str() + "/mygame\n");
  EXPECT_EQ(again.status, 1);
}

}  // namespace
