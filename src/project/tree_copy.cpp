/*
 * Walks the source tree depth first, turning each regular file into a renamed temporary copy and
 * each subdirectory into a recursive call. Every entry is classified by a stat that follows links,
 * so a link's target is copied in its place. The two vectors travel down the recursion as a stack
 * of the directories being copied, which is how a link loop is found. The first failure throws
 * AsmError and ends the walk; entries already copied stay.
 */
#include "project/tree_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "base/asm_error.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void copy_failed(const std::string& path, const std::string& why) {
  throw AsmError("cannot copy " + path + ": " + why);
}

struct stat stat_of(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) copy_failed(path, std::strerror(errno));
  return st;
}

// Gives dst the permission bits and times of the source's stat.
void copy_stat(const struct stat& st, const std::string& dst) {
  if (::chmod(dst.c_str(), st.st_mode & 07777) != 0) copy_failed(dst, std::strerror(errno));
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  if (::utimensat(AT_FDCWD, dst.c_str(), times, 0) != 0) copy_failed(dst, std::strerror(errno));
}

// Copies into a temporary name beside the target and renames it into place,
// so that the target is never seen half written, even if the process dies.
void copy_file_whole(const std::string& from, const std::string& to, const struct stat& entry) {
  const fs::path target(to);
  // The temporary shares the target's directory, so the rename stays within one filesystem.
  // Cutting the name at 200 bytes leaves room for the additions: 1 + 200 + 11 = 212 bytes at most.
  std::string tmp = (target.parent_path() / ("." + target.filename().string().substr(0, 200) + ".tmp-XXXXXX")).string();
  int fd = ::mkstemp(tmp.data());
  if (fd < 0) copy_failed(to, std::strerror(errno));
  ::close(fd);
  std::error_code ec;
  try {
    // mkstemp has already created the file, so without overwrite_existing the copy would be
    // refused.
    if (!fs::copy_file(from, tmp, fs::copy_options::overwrite_existing, ec)) {
      copy_failed(from, ec ? ec.message() : "copy refused");
    }
    copy_stat(entry, tmp);
    if (::rename(tmp.c_str(), to.c_str()) != 0) copy_failed(to, std::strerror(errno));
  } catch (...) {
    ::unlink(tmp.c_str());
    throw;
  }
}

void copy_dir(const std::string& src, const std::string& dst, std::vector<ino_t>& open_dirs,
              std::vector<dev_t>& open_devs) {
  struct stat st = stat_of(src);
  // Compares with the ancestors alone, so two links to one directory outside the chain are both
  // copied. The device is needed because inode numbers repeat across filesystems.
  for (size_t i = 0; i < open_dirs.size(); ++i) {
    if (open_dirs[i] == st.st_ino && open_devs[i] == st.st_dev) {
      copy_failed(src, "the directory contains itself through a symbolic link");
    }
  }
  std::error_code ec;
  // Mode 0700 lets entries be added even when the source directory is read-only; its real bits
  // arrive at the end.
  if (!fs::is_directory(dst, ec) && ::mkdir(dst.c_str(), 0700) != 0) {
    copy_failed(dst, std::strerror(errno));
  }
  open_dirs.push_back(st.st_ino);
  open_devs.push_back(st.st_dev);
  std::vector<std::string> names;
  for (auto it = fs::directory_iterator(src, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    names.push_back(it->path().filename().string());
  }
  if (ec) copy_failed(src, ec.message());
  for (const std::string& name : names) {
    std::string from = src + "/" + name;
    std::string to = dst + "/" + name;
    struct stat entry = stat_of(from);
    if (S_ISDIR(entry.st_mode)) {
      copy_dir(from, to, open_dirs, open_devs);
    } else if (S_ISREG(entry.st_mode)) {
      copy_file_whole(from, to, entry);
    } else {
      copy_failed(from, "not a regular file or directory");
    }
  }
  open_dirs.pop_back();
  open_devs.pop_back();
  copy_stat(st, dst);  // last, so that adding entries does not move its time
}

}  // namespace

void copy_tree(const std::string& src, const std::string& dst) {
  std::vector<ino_t> open_dirs;
  std::vector<dev_t> open_devs;
  copy_dir(src, dst, open_dirs, open_devs);
}
