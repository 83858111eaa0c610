/*
 * Gives tests scratch directories, whole-file reads and writes, and a way to start a program and
 * capture what it prints. File contents travel as binary strings, so nothing is translated on the
 * way. A run goes through three pipes: run_program wires them to the child, drain moves the data
 * until both outputs end, and only then is the exit status collected. Setup failures are thrown as
 * runtime_error, while a child's own failure is reported in RunResult.
 */
#include "test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace zt {

TempDir::TempDir() {
  std::string tmpl = (fs::temp_directory_path() / "zavo-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so it needs the string's own writable buffer.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = fs::canonical(tmpl);
}

TempDir::~TempDir() {
  // Passing ec keeps filesystem errors from throwing out of the destructor.
  std::error_code ec;
  // Restore permissions that a test may have taken away, so removal works.
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    // The iterator enters a directory only on the next increment, so access is restored before its
    // contents are listed.
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(path_, ec);
}

fs::path TempDir::write(const std::string& rel, const std::string& content) const {
  fs::path p = path_ / rel;
  fs::create_directories(p.parent_path());
  write_file(p, content);
  return p;
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + p.string());
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void write_file(const fs::path& p, const std::string& content) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + p.string());
  out << content;
}

std::vector<unsigned char> read_bytes(const fs::path& p) {
  std::string s = read_file(p);
  return {s.begin(), s.end()};
}

std::string hex_bytes(const std::vector<unsigned char>& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i) s += ' ';
    // High nibble first: 0xA9 gives 10 and 9, hence "A9".
    s += digits[bytes[i] >> 4];
    s += digits[bytes[i] & 15];
  }
  return s;
}

namespace {

// Serves all pipes from one poll loop, so a child filling one output is not stalled while the
// other is read. Takes over in_fd and closes it when the input is written or a write fails.
void drain(int out_fd, int err_fd, const std::string& input, int in_fd, RunResult& r) {
  size_t written = 0;
  // With nothing to send, closing at once gives the child end of file on its standard input.
  if (input.empty() && in_fd >= 0) {
    close(in_fd);
    in_fd = -1;
  }
  bool out_open = true, err_open = true;
  char buf[65536];
  while (out_open || err_open || in_fd >= 0) {
    pollfd fds[3];
    int n = 0;
    int oi = -1, ei = -1, ii = -1;
    if (out_open) { fds[n] = {out_fd, POLLIN, 0}; oi = n++; }
    if (err_open) { fds[n] = {err_fd, POLLIN, 0}; ei = n++; }
    if (in_fd >= 0) { fds[n] = {in_fd, POLLOUT, 0}; ii = n++; }
    if (poll(fds, n, -1) < 0) break;
    // Any event counts, including a hang-up: read then returns 0 and the stream is marked
    // finished.
    if (oi >= 0 && fds[oi].revents) {
      ssize_t k = read(out_fd, buf, sizeof buf);
      if (k <= 0) out_open = false; else r.out.append(buf, k);
    }
    if (ei >= 0 && fds[ei].revents) {
      ssize_t k = read(err_fd, buf, sizeof buf);
      if (k <= 0) err_open = false; else r.err.append(buf, k);
    }
    if (ii >= 0 && fds[ii].revents) {
      ssize_t k = write(in_fd, input.data() + written, input.size() - written);
      if (k <= 0 || (written += k) >= input.size()) { close(in_fd); in_fd = -1; }
    }
  }
}

}  // namespace

RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const fs::path& cwd, const std::string& input) {
  // A child that exits before reading all its input must not kill the test.
  signal(SIGPIPE, SIG_IGN);
  int out_pipe[2], err_pipe[2], in_pipe[2];
  if (pipe(out_pipe) || pipe(err_pipe) || pipe(in_pipe)) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, out_pipe[1], 1);
  posix_spawn_file_actions_adddup2(&fa, err_pipe[1], 2);
  posix_spawn_file_actions_adddup2(&fa, in_pipe[0], 0);
  // File actions run in order, so these closes must follow the dup2 calls. A child still holding
  // in_pipe[1] would never see its input end.
  for (int fd : {out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1], in_pipe[0], in_pipe[1]})
    posix_spawn_file_actions_addclose(&fa, fd);
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  int rc = posix_spawnp(&pid, program.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  // The parent must drop its copies of the child's ends, or drain would never reach end of file.
  close(out_pipe[1]);
  close(err_pipe[1]);
  close(in_pipe[0]);
  RunResult r;
  if (rc != 0) {
    close(out_pipe[0]);
    close(err_pipe[0]);
    close(in_pipe[1]);
    throw std::runtime_error("cannot start " + program);
  }
  drain(out_pipe[0], err_pipe[0], input, in_pipe[1], r);
  close(out_pipe[0]);
  close(err_pipe[0]);
  int status = 0;
  // Waiting comes after draining, since a child blocked on a full pipe could not exit.
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
  else if (WIFSIGNALED(status)) r.status = 128 + WTERMSIG(status);
  return r;
}

std::string zavo_bin() { return ZAVO_BIN; }
std::string source_dir() { return ZAVO_SOURCE_DIR; }

RunResult run_zavo(const std::vector<std::string>& args, const fs::path& cwd) {
  return run_program(zavo_bin(), args, cwd);
}

std::map<std::string, long> read_symbols_file(const fs::path& p) {
  std::map<std::string, long> out;
  std::istringstream in(read_file(p));
  std::string line;
  while (std::getline(in, line)) {
    size_t eq = line.find(" = $");
    if (eq == std::string::npos) continue;
    // Skips the four characters of " = $" and parses hex with an optional sign: "$-001" gives -1.
    // A repeated name keeps its last value.
    out[line.substr(0, eq)] = std::stol(line.substr(eq + 4), nullptr, 16);
  }
  return out;
}

}  // namespace zt
