#include "output/file_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "asm/asm_error.h"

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

}  // namespace

void write_file_atomic(const std::string& path, std::string_view content) {
  if (path.empty()) fail(path, "empty path");
  std::error_code ec;
  fs::path target(path);
  struct stat st;
  bool exists = ::stat(path.c_str(), &st) == 0;
  mode_t mode;
  if (exists) {
    if (S_ISDIR(st.st_mode)) fail(path, "is a directory");
    if (!S_ISREG(st.st_mode)) return write_in_place(path, content);
    // A file the user may not write stays as it is, although the directory
    // would allow replacing it.
    if (::access(path.c_str(), W_OK) != 0) fail(path, std::strerror(errno));
    // Replace the file a symbolic link points to, not the link.
    fs::path real = fs::canonical(target, ec);
    if (!ec) target = real;
    mode = st.st_mode & 07777;
  } else {
    struct stat lst;
    if (::lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode))
      return write_in_place(path, content);
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }

  fs::path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  if (!fs::exists(dir, ec)) fail(path, "directory " + dir.string() + " does not exist");
  if (!fs::is_directory(dir, ec)) fail(path, dir.string() + " is not a directory");

  std::string tmp = temp_template(dir, target);
  int fd = ::mkstemp(tmp.data());
  if (fd < 0) {
    int why = errno;
    // A directory that takes no new files may still hold a writable file.
    if (exists && (why == EACCES || why == EPERM)) return write_in_place(target.string(), content);
    fail(path, std::strerror(why));
  }
  ::fchmod(fd, mode);
  int err = write_all(fd, content);
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && ::rename(tmp.c_str(), target.c_str()) != 0) err = errno;
  if (err) {
    ::unlink(tmp.c_str());
    fail(path, std::strerror(err));
  }
}
