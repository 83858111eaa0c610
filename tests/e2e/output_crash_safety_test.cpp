// Output files survive a killed build and concurrent builds: each one is the
// complete file of some build, never a mix or a torn prefix.
#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"

// Builds a generated project in child processes and compares the listed outputs with those of
// undisturbed builds. The kill test records the outputs of both variants, then alternates the
// variants while killing builds at random moments, so a file may hold either text. The parallel
// test runs eight builds of one variant in the same directory and expects one build's outputs.
// Children started by spawn_zavo are reaped through wait_status.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Keep in step with the flags in build_args, since the kill test requires a full build to produce
// each of these. The build makes theme.inc from theme.mml.
const std::vector<std::string> OUTPUTS = {
    "build/game.nes", "build/game.sym", "build/game.lst", "build/game.map", "build/game.hex",
    "build/game.d",   "assets/mml/theme.inc", "build/__zavo_combined.asm"};

// A two-source project large enough that a build takes a noticeable time;
// `variant` changes every output file.
void write_project(zt::TempDir& d, int variant) {
  d.write("zavo_project.toml",
          "[build]\nsources = [\"main.asm\", \"more.asm\"]\noutput = \"build/game.nes\"\n");
  std::string main = "  .org $8000\nVARIANT = " + std::to_string(variant) + "\n";
  for (int i = 0; i < 12000; ++i) {
    // VARIANT is 0 or 1 and the addend at most 199, so the operand is at most 200 and fits one
    // byte.
    main += "l" + std::to_string(i) + ": LDA #VARIANT+" + std::to_string(i % 200) +
            "\n  STA $0200\n  .byte " + std::to_string(i % 256) + "\n";
  }
  d.write("main.asm", main);
  d.write("more.asm", "  .byte " + std::to_string(variant) + "\n  .include \"assets/mml/theme.inc\"\n");
  d.write("assets/mml/theme.mml", variant ? "T120 C D E" : "T150 O5 G A B");
}

std::vector<std::string> build_args(const zt::TempDir& d) {
  return {"build", d.str(), "--listing", "--map", "--symbols", "--hex", "--depfile",
          (d / "build/game.d").string()};
}

pid_t spawn_zavo(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::string bin = zt::zavo_bin();
  argv.push_back(bin.data());
  // posix_spawn takes char*, so the arguments are copied; argv points into bin and copy, which
  // must stay unchanged until the call returns.
  std::vector<std::string> copy = args;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, bin.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  // The child is still running here. posix_spawn reports failure through its return value, which
  // becomes -1 for the caller.
  return rc == 0 ? pid : -1;
}

// Blocks until the child ends and reaps it; death by a signal gives 128 plus its number, so
// SIGKILL gives 137.
int wait_status(pid_t pid) {
  int st = 0;
  waitpid(pid, &st, 0);
  return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

// Absent files are left out: a killed build may not have written one yet, while comparing whole
// maps still shows a missing file.
std::map<std::string, std::string> read_outputs(const zt::TempDir& d) {
  std::map<std::string, std::string> out;
  for (const std::string& f : OUTPUTS)
    if (fs::exists(d / f)) out[f] = zt::read_file(d / f);
  return out;
}

TEST(OutputCrashSafety, KilledBuildsLeaveEachFileWholeOldOrNew) {
  zt::TempDir d;
  // The complete outputs of both variants, built in the same place so that
  // the paths inside them agree.
  std::map<std::string, std::set<std::string>> allowed;
  std::chrono::duration<double> longest{};
  for (int variant : {0, 1}) {
    write_project(d, variant);
    auto start = std::chrono::steady_clock::now();
    zt::RunResult r = zt::run_zavo(build_args(d));
    longest = std::max(longest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start));
    ASSERT_EQ(r.status, 0) << r.err;
    for (auto& [file, content] : read_outputs(d)) allowed[file].insert(content);
  }
  ASSERT_EQ(allowed.size(), OUTPUTS.size());
  // The combined source and the depfile only name files, so they are the
  // same for both.
  for (auto& [file, contents] : allowed) {
    if (file != "build/__zavo_combined.asm" && file != "build/game.d") {
      ASSERT_EQ(contents.size(), 2u) << file << " must differ between variants";
    }
  }

  std::mt19937 rng(20261215);
  std::uniform_real_distribution<double> when(0.0, longest.count());
  int killed = 0;
  for (int round = 0; round < 40; ++round) {
    write_project(d, round % 2);
    pid_t pid = spawn_zavo(build_args(d));
    // Must come before kill, where a pid of -1 would signal every process the test has permission
    // to signal.
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::duration<double>(when(rng)));
    if (kill(pid, SIGKILL) == 0) ++killed;
    // Once reaped, the child can no longer write, so the files hold still while they are read.
    wait_status(pid);
    for (auto& [file, content] : read_outputs(d))
      ASSERT_TRUE(allowed[file].count(content)) << file << " is torn after round " << round;
  }
  EXPECT_GT(killed, 0);
}

TEST(OutputCrashSafety, EightBuildsAtOnceAllSucceedWithCompleteFiles) {
  zt::TempDir d;
  write_project(d, 1);
  zt::RunResult first = zt::run_zavo(build_args(d));
  ASSERT_EQ(first.status, 0) << first.err;
  const auto expected = read_outputs(d);
  // Removed so that the comparison below sees only what the parallel builds write.
  for (const std::string& f : OUTPUTS) fs::remove(d / f);

  std::vector<pid_t> pids;
  for (int i = 0; i < 8; ++i) pids.push_back(spawn_zavo(build_args(d)));
  for (pid_t pid : pids) {
    ASSERT_GT(pid, 0);
    EXPECT_EQ(wait_status(pid), 0);
  }
  EXPECT_EQ(read_outputs(d), expected);
  // No temporary file is left behind by a build that finished.
  for (const auto& entry : fs::recursive_directory_iterator(d.path()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
}

}  // namespace
