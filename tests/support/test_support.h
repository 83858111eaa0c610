#pragma once
// Helpers shared by the test suites: temporary directories, whole-file I/O and
// running the real program with captured output.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace zt {

namespace fs = std::filesystem;

// A fresh directory under the system temporary directory, removed with its
// contents when the object goes away.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }
  // Canonical form (symbolic links resolved), as the program reports paths.
  std::string str() const { return path_.string(); }
  fs::path operator/(const std::string& rel) const { return path_ / rel; }
  // Writes `content` to `rel`, creating parent directories.
  fs::path write(const std::string& rel, const std::string& content) const;

 private:
  fs::path path_;
};

std::string read_file(const fs::path& p);
void write_file(const fs::path& p, const std::string& content);
std::vector<unsigned char> read_bytes(const fs::path& p);
std::string hex_bytes(const std::vector<unsigned char>& bytes);  // "A9 00 60"
// The names and values of a symbols file ("name = $1234", "name = $-001").
std::map<std::string, long> read_symbols_file(const fs::path& p);

struct RunResult {
  int status = -1;  // exit status, or 128+signal
  std::string out;
  std::string err;
};

// Runs `program` with `args` in `cwd` (empty: the current directory), with an
// optional standard input text. Never goes through a shell.
RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const fs::path& cwd = {}, const std::string& input = {});

// Runs the staged zavo6502 binary.
RunResult run_zavo(const std::vector<std::string>& args, const fs::path& cwd = {});

// Path of the staged binary and of the source tree.
std::string zavo_bin();
std::string source_dir();

}  // namespace zt
