// The run command end to end, with small shell scripts standing in for the
// emulator.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "project_install.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// Builds a tiny project with an installed copy of the program, lets the run command start a shell
// script as its emulator, and checks the output, the error text and the exit status. The
// installation is made once and shared by the whole suite, while gtest makes a new fixture object,
// and so a new temporary directory, for each test. SetUp writes the project there, script() and
// recorder() add emulators beside it, and run() puts the command name in front of the options. A
// test may overwrite the project file or source before calling run().
class ProjectRun : public testing::Test {
 protected:
  static void SetUpTestSuite() { install_ = std::make_unique<zt::FakeInstall>(); }
  static void TearDownTestSuite() { install_.reset(); }

  void SetUp() override {
    // Nothing here names the output, so build/game.nes in out() rests on the program's defaults
    // for a directory called game.
    tmp_.write("game/zavo_project.toml", "[build]\n");
    tmp_.write("game/main.asm", ".byte 1\n");
  }
  std::string proj() const { return tmp_.str() + "/game"; }
  std::string out() const { return proj() + "/build/game.nes"; }
  // An executable script in the test directory; returns its path.
  std::string script(const std::string& name, const std::string& body) const {
    auto p = tmp_.write(name, "#!/bin/sh\n" + body);
    // The kernel refuses to execute a file without the execute bit, so the script gets mode 0700.
    fs::permissions(p, fs::perms::owner_all);
    return p.string();
  }
  // A script that records its argument count and arguments, then exits.
  std::string recorder(const std::string& name, int status) const {
    // The shell's printf repeats its format for each argument, so the file holds the count first
    // and then one argument a line. An argument with a blank in it still takes a single line.
    return script(name, "printf '%s\\n' \"$#\" \"$@\" > \"" + tmp_.str() +
                            "/args.txt\"\necho emulator says hi\nexit " +
                            std::to_string(status) + "\n");
  }
  zt::RunResult run(std::vector<std::string> args, const std::string& input = {}) const {
    args.insert(args.begin(), "run");
    return install_->run(args, proj(), input);
  }

  static std::unique_ptr<zt::FakeInstall> install_;
  zt::TempDir tmp_;
};

// A static member that is not inline needs this one definition outside the class.
std::unique_ptr<zt::FakeInstall> ProjectRun::install_;

TEST_F(ProjectRun, WithoutAnEmulator) {
  auto r = run({});
  EXPECT_EQ(r.out, "OK: built " + out() + "\nBuilt ROM: " + out() +
                       "\nNo emulator configured. Example: --emulator fceux\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

TEST_F(ProjectRun, EmulatorGetsOneArgumentAndItsStatusIsPassedOn) {
  std::string emu = recorder("my emu.sh", 7);  // a blank in the name: no word splitting
  auto r = run({"--emulator", emu});
  EXPECT_EQ(r.out, "OK: built " + out() + "\nemulator says hi\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 7);
  EXPECT_EQ(zt::read_file(tmp_.str() + "/args.txt"), "1\n" + out() + "\n");
}

TEST_F(ProjectRun, ProjectKeyAndOptionPrecedence) {
  std::string key_emu = recorder("key.sh", 3);
  std::string opt_emu = recorder("opt.sh", 4);
  tmp_.write("game/zavo_project.toml", "[build]\n[run]\nemulator = \"" + key_emu + "\"\n");
  // Statuses 3 and 4 tell the two scripts apart, so the status alone shows which one ran.
  EXPECT_EQ(run({}).status, 3);
  EXPECT_EQ(run({"--emulator", opt_emu}).status, 4);
  EXPECT_EQ(run({"--emulator", ""}).status, 3);  // empty counts as not given
  tmp_.write("game/zavo_project.toml", "[build]\n[run]\nemulator = \"\"\n");
  EXPECT_EQ(run({}).out, "OK: built " + out() + "\nBuilt ROM: " + out() +
                             "\nNo emulator configured. Example: --emulator fceux\n");
}

TEST_F(ProjectRun, BareNameIsSearchedOnThePath) {
  fs::create_directory(tmp_.path() / "bin");
  script("bin/zavo-test-emu", "echo \"[$1]\"\nexit 0\n");
  // Copied into a string first, because setenv may invalidate the pointer that getenv returned.
  std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (tmp_.str() + "/bin:" + old_path).c_str(), 1);
  auto r = run({"--emulator", "zavo-test-emu"});
  // Put back before the checks, so that later tests in this process do not search the script
  // directory.
  setenv("PATH", old_path.c_str(), 1);
  EXPECT_EQ(r.out, "OK: built " + out() + "\n[" + out() + "]\n");
  EXPECT_EQ(r.status, 0);
}

TEST_F(ProjectRun, EmulatorInheritsStandardInput) {
  std::string emu = script("cat.sh", "read line\necho \"got $line\"\n");
  auto r = run({"--emulator", emu}, "hello\n");
  EXPECT_EQ(r.out, "OK: built " + out() + "\ngot hello\n");
  EXPECT_EQ(r.status, 0);
}

TEST_F(ProjectRun, EmulatorThatCannotStart) {
  auto r = run({"--emulator", "zavo-no-such-emulator"});
  // The build is finished before the emulator is looked for, so its OK line appears even though
  // the start fails.
  EXPECT_EQ(r.out, "OK: built " + out() + "\n");
  EXPECT_EQ(r.err, "ERROR: cannot start emulator zavo-no-such-emulator: No such file or directory\n");
  EXPECT_EQ(r.status, 1);
  tmp_.write("game/zavo_project.toml", "[build]\n[run]\nemulator = true\n");
  auto kind = run({});
  EXPECT_EQ(kind.err, "ERROR: zavo_project.toml: [run] emulator must be a text, not a boolean\n");
  EXPECT_EQ(kind.status, 1);
}

TEST_F(ProjectRun, EmulatorEndedBySignal) {
  // The shell expands $$ to its own process id, so the script kills itself.
  std::string emu = script("crash.sh", "kill -9 $$\n");
  auto r = run({"--emulator", emu});
  EXPECT_EQ(r.err, "ERROR: emulator " + emu + " ended by signal 9 (Killed)\n");
  // The shell convention of 128 plus the signal number: 128 + 9 = 137.
  EXPECT_EQ(r.status, 137);
}

TEST_F(ProjectRun, FailedBuildStartsNothing) {
  std::string emu = recorder("emu.sh", 0);
  tmp_.write("game/main.asm", " FOO\n");
  auto r = run({"--emulator", emu});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  // The recorder would have written this file had it run, so its absence shows that the emulator
  // was not started.
  EXPECT_FALSE(fs::exists(tmp_.str() + "/args.txt"));
}

TEST_F(ProjectRun, DryRunStillStartsTheEmulator) {
  std::string emu = recorder("emu.sh", 5);
  auto r = run({"--dry-run", "--emulator", emu});
  EXPECT_EQ(r.out, "DRY-RUN: no files assembled. Use --print-plan to show details.\n"
                   "emulator says hi\n");
  EXPECT_EQ(r.status, 5);
  EXPECT_FALSE(fs::exists(out()));
}

}  // namespace
