/*
 * Loads a whole file into memory, with failures going through one helper that throws an AsmError.
 * The file's kind and size are checked on the path, then again on the open descriptor. The read
 * loop keeps its own count against the size limit, which therefore holds even if the file grows
 * meanwhile.
 */
#include "asm/text/binary_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/asm_error.h"

namespace {

[[noreturn]] void fail(const std::string& path, const std::string& reason) {
  throw AsmError("cannot read INCBIN file " + path + ": " + reason);
}

// Refuses everything but a regular file of acceptable size.
void check_kind(const std::string& path, const struct stat& st) {
  if (S_ISREG(st.st_mode)) {
    // The limit itself is accepted: 67108864 bytes pass, 67108865 fail.
    if (st.st_size > MAX_BINARY_FILE_BYTES) {
      fail(path, "it is larger than " + std::to_string(MAX_BINARY_FILE_BYTES) + " bytes");
    }
    return;
  }
  if (S_ISDIR(st.st_mode)) fail(path, "it is a directory");
  if (S_ISFIFO(st.st_mode)) fail(path, "it is a FIFO, not a regular file");
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) fail(path, "it is a device, not a regular file");
  if (S_ISSOCK(st.st_mode)) fail(path, "it is a socket, not a regular file");
  fail(path, "it is not a regular file");
}

}  // namespace

std::vector<std::uint8_t> read_binary_file(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) fail(path, std::strerror(errno));
  check_kind(path, st);

  // Non-blocking, and checked again once open, in case the path was swapped
  // for something else in between.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) fail(path, std::strerror(errno));
  // Closes the descriptor on every way out, including when fail throws below.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  if (::fstat(fd, &st) != 0) fail(path, std::strerror(errno));
  check_kind(path, st);

  std::vector<std::uint8_t> data;
  // This only saves reallocations; the loop reads to the end of the file whatever size fstat gave.
  data.reserve(static_cast<size_t>(st.st_size));
  std::uint8_t buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      // A signal interrupted the read before any data arrived, so it is tried again.
      if (errno == EINTR) continue;
      fail(path, std::strerror(errno));
    }
    if (n == 0) break;
    if (static_cast<Int>(data.size()) + n > MAX_BINARY_FILE_BYTES) {
      fail(path, "it is larger than " + std::to_string(MAX_BINARY_FILE_BYTES) + " bytes");
    }
    data.insert(data.end(), buf, buf + n);
  }
  return data;
}
