#include "base/file_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "base/asm_error.h"

namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(const std::string& path, const std::string& why) {
  throw AsmError("cannot write " + path + ": " + why);
}

// Writes all of content to fd; returns errno on failure, 0 on success.
int write_all(int fd, std::string_view content) {
  const char* p = content.data();
  size_t left = content.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return 0;
}

// Devices, FIFOs and dangling symbolic links are written through: renaming a
// file over them would replace the device node or the link itself.
void write_in_place(const std::string& path, std::string_view content) {
  // Non-blocking open so that a FIFO without a reader fails instead of hanging.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) fail(path, std::strerror(errno));
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  int err = write_all(fd, content);
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err) fail(path, std::strerror(err));
}

// Keeps the name recognisable but within the file system's name limit.
std::string temp_template(const fs::path& dir, const fs::path& target) {
  std::string base = target.filename().string();
  if (base.size() > 200) base.resize(200);
  return (dir / ("." + base + ".tmp-XXXXXX")).string();
}

// Where an atomic write goes: a temporary file beside `target` that is then
// renamed over it, or (devices, FIFOs, dangling links) the path itself.
struct Target {
  bool in_place = false;
  fs::path target;
  bool exists = false;
  mode_t mode = 0;
  off_t old_size = 0;  // of the file being replaced
};

Target resolve_target(const std::string& path) {
  if (path.empty()) fail(path, "empty path");
  std::error_code ec;
  Target t;
  t.target = fs::path(path);
  struct stat st;
  t.exists = ::stat(path.c_str(), &st) == 0;
  if (t.exists) {
    if (S_ISDIR(st.st_mode)) fail(path, "is a directory");
    if (!S_ISREG(st.st_mode)) {
      t.in_place = true;
      return t;
    }
    // A file the user may not write stays as it is, although the directory
    // would allow replacing it.
    if (::access(path.c_str(), W_OK) != 0) fail(path, std::strerror(errno));
    // Replace the file a symbolic link points to, not the link.
    fs::path real = fs::canonical(t.target, ec);
    if (!ec) t.target = real;
    t.mode = st.st_mode & 07777;
    t.old_size = st.st_size;
  } else {
    struct stat lst;
    if (::lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
      t.in_place = true;
      return t;
    }
    mode_t mask = ::umask(0);
    ::umask(mask);
    t.mode = 0666 & ~mask;
  }
  fs::path dir = t.target.parent_path();
  if (dir.empty()) dir = ".";
  if (!fs::exists(dir, ec)) fail(path, "directory " + dir.string() + " does not exist");
  if (!fs::is_directory(dir, ec)) fail(path, dir.string() + " is not a directory");
  return t;
}

// Opens the temporary file for `t`; returns -1 with errno set on failure.
int open_temp(const Target& t, std::string& tmp) {
  fs::path dir = t.target.parent_path();
  if (dir.empty()) dir = ".";
  tmp = temp_template(dir, t.target);
  int fd = ::mkstemp(tmp.data());
  if (fd >= 0) ::fchmod(fd, t.mode);
  return fd;
}

// Replaced files from this size on are removed on a thread of their own.
// Where the file system gives freed blocks back to the device at once
// (ext4 mounted with "discard"), dropping a 100 MB listing holds the caller
// for tens of milliseconds; on the side, that overlaps the remaining work.
constexpr off_t REMOVE_ON_THE_SIDE_FROM = off_t{4} << 20;

class ReplacedFiles {
 public:
  ~ReplacedFiles() { wait(); }

  void remove(std::string path) {
    // A long-lived caller that replaces many large files keeps a bounded
    // number of threads: past the limit, the earlier removals end first.
    if (count() >= MAX_REMOVERS) wait();
    try {
      std::lock_guard<std::mutex> lock(mutex_);
      removers_.emplace_back([path] { ::unlink(path.c_str()); });
    } catch (const std::system_error&) {
      ::unlink(path.c_str());  // no thread to spare: remove it now
    }
  }

  size_t count() {
    std::lock_guard<std::mutex> lock(mutex_);
    return removers_.size();
  }

  void wait() {
    std::vector<std::thread> removers;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      removers.swap(removers_);
    }
    for (std::thread& r : removers) r.join();
  }

 private:
  static constexpr size_t MAX_REMOVERS = 8;
  std::mutex mutex_;
  std::vector<std::thread> removers_;
};

ReplacedFiles& replaced_files() {
  static ReplacedFiles files;
  return files;
}

// Puts tmp in place of a large existing target by swapping the two names,
// so that the old file, now under tmp's name, can be removed on the side.
// False (nothing changed) where the swap is not to be had.
bool swap_into_place(const Target& t, const std::string& tmp) {
  if (!t.exists || t.old_size < REMOVE_ON_THE_SIDE_FROM) return false;
  if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, t.target.c_str(), RENAME_EXCHANGE) != 0)
    return false;
  // Whatever was swapped out goes; should something other than a file have
  // taken the target's place meanwhile, it is swapped back and the plain
  // rename reports it.
  struct stat old;
  if (::lstat(tmp.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) {
    if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, t.target.c_str(), RENAME_EXCHANGE) == 0)
      return false;
  }
  replaced_files().remove(tmp);
  return true;
}

// Closes fd and renames tmp over the target; on failure removes tmp and throws.
void close_and_rename(const std::string& path, const Target& t, int fd, const std::string& tmp,
                      int err) {
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && !swap_into_place(t, tmp) && ::rename(tmp.c_str(), t.target.c_str()) != 0)
    err = errno;
  if (err) {
    ::unlink(tmp.c_str());
    fail(path, std::strerror(err));
  }
}

}  // namespace

void wait_for_replaced_files() { replaced_files().wait(); }

void write_file_atomic(const std::string& path, std::string_view content) {
  Target t = resolve_target(path);
  if (t.in_place) return write_in_place(path, content);
  std::string tmp;
  int fd = open_temp(t, tmp);
  if (fd < 0) {
    int why = errno;
    // A directory that takes no new files may still hold a writable file.
    if (t.exists && (why == EACCES || why == EPERM))
      return write_in_place(t.target.string(), content);
    fail(path, std::strerror(why));
  }
  close_and_rename(path, t, fd, tmp, write_all(fd, content));
}

// ---------------------------------------------------------------------------

// The temporary file of a StagedFile, with a writer thread of its own: a
// full buffer handed over is written while the next one fills, so building
// the text and copying it into the file system overlap. Without a thread to
// spare, buffers are written as they are handed over.
struct StagedFile::Temp {
  Target target;
  std::string name;
  int fd = -1;

  // Dropped unfinished: the temporary file goes.
  ~Temp() {
    stop_writer();
    if (fd >= 0) {
      ::close(fd);
      ::unlink(name.c_str());
    }
  }

  void start_writer() {
    try {
      writer_ = std::thread([this] { write_handed_over(); });
    } catch (const std::system_error&) {
    }
  }

  // Takes text's contents to be written; text keeps a cleared buffer.
  void hand_over(std::string& text) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !busy_; });
    if (error_ != 0) {
      text.clear();  // the file has failed already; nothing more goes in
      return;
    }
    if (!writer_.joinable()) {
      error_ = write_all(fd, text);
      text.clear();
      return;
    }
    pending_.swap(text);
    text.clear();
    busy_ = true;
    changed_.notify_all();
  }

  // Waits until everything handed over is written; the first failure's
  // errno, or 0.
  int settle() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !busy_; });
    return error_;
  }

  // Settles and starts the file afresh.
  void rewind() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !busy_; });
    error_ = 0;
    if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0) error_ = errno;
  }

  void stop_writer() {
    if (!writer_.joinable()) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    writer_.join();
  }

 private:
  void write_handed_over() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return busy_ || stop_; });
      if (!busy_) return;
      lock.unlock();
      int err = write_all(fd, pending_);
      pending_.clear();
      lock.lock();
      if (error_ == 0) error_ = err;
      busy_ = false;
      changed_.notify_all();
    }
  }

  std::thread writer_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string pending_;  // handed over, being written
  bool busy_ = false;    // pending_ is being written
  bool stop_ = false;
  int error_ = 0;        // the first failed write's errno
};

StagedFile::StagedFile(std::string path, size_t spill_at)
    : path_(std::move(path)), spill_at_(spill_at) {}

StagedFile::~StagedFile() = default;

void StagedFile::spill_if_large() {
  if (text_.size() < spill_at_ || keep_in_memory_) return;
  if (!temp_) {
    // Anything unusual about the target (a device, a missing directory, no
    // room for a new file) is left to finish(), which reports it as a whole
    // write would, in the same order as the other files.
    try {
      auto t = std::make_unique<Temp>();
      t->target = resolve_target(path_);
      if (t->target.in_place || (t->fd = open_temp(t->target, t->name)) < 0) {
        keep_in_memory_ = true;
        return;
      }
      temp_ = std::move(t);
      temp_->start_writer();
    } catch (const AsmError&) {
      keep_in_memory_ = true;
      return;
    }
  }
  temp_->hand_over(text_);
}

void StagedFile::restart() {
  text_.clear();
  if (temp_) temp_->rewind();
}

void StagedFile::finish() {
  if (!temp_) {
    write_file_atomic(path_, text_);
    text_.clear();
    return;
  }
  std::unique_ptr<Temp> t = std::move(temp_);
  int err = t->settle();
  t->stop_writer();
  if (err == 0) err = write_all(t->fd, text_);
  text_.clear();
  // The temporary file is closed and renamed (or removed) here, not by Temp.
  const int fd = std::exchange(t->fd, -1);
  close_and_rename(path_, t->target, fd, t->name, err);
}
