#include "base/file_write.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include <fstream>

#include "base/asm_error.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string error_of(const std::string& path) {
  try {
    write_file_atomic(path, "new");
  } catch (const AsmError& e) {
    return e.message();
  }
  return "(no error)";
}

TEST(WriteFileAtomic, ReplacesWholeAndLeavesNoTemporaryFile) {
  zt::TempDir dir;
  std::string path = (dir / "out.bin").string();
  write_file_atomic(path, std::string("a\0b", 3));
  EXPECT_EQ(zt::read_file(path), std::string("a\0b", 3));
  write_file_atomic(path, "x");
  EXPECT_EQ(zt::read_file(path), "x");
  write_file_atomic(path, "");
  EXPECT_EQ(zt::read_file(path), "");
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"out.bin"});
}

// A large file that is replaced goes on a thread of its own; what the
// caller sees is the same as for a small one.
TEST(WriteFileAtomic, ReplacesALargeFileWhole) {
  zt::TempDir dir;
  const std::string old_text(6 << 20, 'o');
  fs::path path = dir.write("big.lst", old_text);
  ::chmod(path.c_str(), 0640);
  fs::create_directory(dir / "keep");
  fs::create_hard_link(path, dir / "keep" / "old.lst");
  for (const std::string& text : {std::string(5 << 20, 'n'), std::string("short")}) {
    write_file_atomic(path.string(), text);
    EXPECT_EQ(zt::read_file(path), text);
  }
  wait_for_replaced_files();
  EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"big.lst", "keep"}));
  // Another name of the old file still holds it, as after a rename.
  EXPECT_EQ(zt::read_file(dir / "keep" / "old.lst"), old_text);
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(WriteFileAtomic, KeepsThePermissionsOfAnExistingFile) {
  zt::TempDir dir;
  fs::path path = dir.write("run.sh", "old");
  ::chmod(path.c_str(), 0750);
  write_file_atomic(path.string(), "new");
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0750u);
}

TEST(WriteFileAtomic, WritesThroughSymbolicLinks) {
  zt::TempDir dir;
  fs::create_directory(dir / "real");
  dir.write("real/rom.nes", "old");
  fs::create_symlink("real/rom.nes", dir / "rom.nes");
  write_file_atomic((dir / "rom.nes").string(), "new");
  EXPECT_TRUE(fs::is_symlink(dir / "rom.nes"));
  EXPECT_EQ(zt::read_file(dir / "real/rom.nes"), "new");
  EXPECT_EQ(entries(dir / "real"), std::vector<std::string>{"rom.nes"});

  // A link whose target does not exist yet creates the target.
  fs::create_symlink("real/later.nes", dir / "later.nes");
  write_file_atomic((dir / "later.nes").string(), "made");
  EXPECT_TRUE(fs::is_symlink(dir / "later.nes"));
  EXPECT_EQ(zt::read_file(dir / "real/later.nes"), "made");
}

TEST(WriteFileAtomic, SpecialFilesAreWrittenInPlaceNeverReplaced) {
  zt::TempDir dir;
  fs::path fifo = dir / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  // Nobody reads the FIFO: a clear failure rather than a hang, and the FIFO stays.
  EXPECT_EQ(error_of(fifo.string()), "cannot write " + fifo.string() + ": No such device or address");
  EXPECT_TRUE(fs::is_fifo(fifo));
  // With a reader the bytes go through the FIFO.
  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  write_file_atomic(fifo.string(), "through");
  char buf[16] = {};
  EXPECT_EQ(::read(reader, buf, sizeof buf), 7);
  ::close(reader);
  EXPECT_EQ(std::string(buf), "through");
  EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST(WriteFileAtomic, Failures) {
  zt::TempDir dir;
  fs::create_directory(dir / "sub");
  dir.write("file", "f");
  const std::pair<std::string, std::string> cases[] = {
      {(dir / "sub").string(), "is a directory"},
      {(dir / "none/out").string(), "directory " + (dir / "none").string() + " does not exist"},
      {(dir / "file/out").string(), (dir / "file").string() + " is not a directory"},
      {"", "empty path"},
  };
  for (const auto& [path, why] : cases) EXPECT_EQ(error_of(path), "cannot write " + path + ": " + why);
  EXPECT_EQ(zt::read_file(dir / "file"), "f");
}

TEST(WriteFileAtomic, WritableFileInADirectoryThatTakesNoNewFiles) {
  zt::TempDir dir;
  fs::create_directory(dir / "locked");
  dir.write("locked/rom.nes", "old");
  ::chmod((dir / "locked").c_str(), 0555);
  if (std::ofstream(dir / "locked" / "probe"))
    GTEST_SKIP() << "running with privileges that bypass file permissions";
  write_file_atomic((dir / "locked/rom.nes").string(), "new");
  EXPECT_EQ(zt::read_file(dir / "locked/rom.nes"), "new");
  EXPECT_EQ(error_of((dir / "locked/other.nes").string()),
            "cannot write " + (dir / "locked/other.nes").string() + ": Permission denied");
}

TEST(WriteFileAtomic, VeryLongFileNames) {
  zt::TempDir dir;
  std::string name(250, 'n');
  write_file_atomic((dir / name).string(), "ok");
  EXPECT_EQ(zt::read_file(dir / name), "ok");
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{name});
}

// A large file goes to a temporary file as it is made; the target changes
// only when it is finished, and nothing is left behind either way.
TEST(StagedFile, SpillsAsItGrowsAndReplacesOnlyWhenFinished) {
  zt::TempDir dir;
  std::string path = (dir / "out.lst").string();
  write_file_atomic(path, "old");
  {
    StagedFile f(path, 8);
    f.text() = "first part, ";
    f.spill_if_large();
    EXPECT_TRUE(f.text().empty());
    EXPECT_EQ(entries(dir.path()).size(), 2u);  // the target and the temporary file
    // A pass that is dropped starts over.
    f.restart();
    f.text() = "0123456789";
    f.spill_if_large();
    f.text() += "tail";
    EXPECT_EQ(zt::read_file(path), "old");
    f.finish();
  }
  EXPECT_EQ(zt::read_file(path), "0123456789tail");
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"out.lst"});

  {
    StagedFile dropped(path, 4);
    dropped.text() = "never finished";
    dropped.spill_if_large();
  }
  EXPECT_EQ(zt::read_file(path), "0123456789tail");
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"out.lst"});
}

// Pieces are written on a thread of their own while the next ones fill:
// they must arrive whole and in order, also across a restart.
TEST(StagedFile, ManyPiecesArriveInOrder) {
  zt::TempDir dir;
  std::string path = (dir / "out.lst").string();
  std::string expected;
  {
    StagedFile f(path, 64);
    for (int round = 0; round < 2; ++round) {
      expected.clear();
      for (int i = 0; i < 20000; ++i) {
        std::string row = "row " + std::to_string(round) + "/" + std::to_string(i) + "\n";
        f.text() += row;
        expected += row;
        f.spill_if_large();
      }
      if (round == 0) f.restart();
    }
    f.finish();
  }
  EXPECT_EQ(zt::read_file(path), expected);
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"out.lst"});
}

// A write that fails on the writer's thread (here: past the file-size limit)
// is reported by finish(), and the old file stays.
TEST(StagedFile, AFailedWriteIsReportedByFinish) {
  zt::TempDir dir;
  std::string path = (dir / "out.lst").string();
  write_file_atomic(path, "old");
  struct rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string message = "(no error)";
  {
    StagedFile f(path, 1000);
    try {
      for (int i = 0; i < 100; ++i) {
        f.text() += std::string(300, 'x');
        f.spill_if_large();
      }
      f.finish();
    } catch (const AsmError& e) {
      message = e.message();
    }
  }
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(message, "cannot write " + path + ": " + std::strerror(EFBIG));
  EXPECT_EQ(zt::read_file(path), "old");
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"out.lst"});
}

TEST(StagedFile, TroubleWithTheTargetIsReportedByFinishLikeAWholeWrite) {
  zt::TempDir dir;
  std::string path = (dir / "missing" / "out.lst").string();
  StagedFile f(path, 4);
  f.text() = "more than four bytes";
  f.spill_if_large();  // cannot make a temporary file there: kept in memory
  EXPECT_EQ(f.text(), "more than four bytes");
  std::string message;
  try {
    f.finish();
  } catch (const AsmError& e) {
    message = e.message();
  }
  EXPECT_EQ(message, error_of(path));
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{});
}

}  // namespace
