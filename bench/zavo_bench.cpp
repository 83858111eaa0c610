// Assembler benchmark: generates large programs (and the same programs in
// 64tass syntax), assembles them with zavo6502 and, when present, with 64tass,
// and prints per size: lines, passes, medians of wall, user and system time,
// peak memory, the ratios zavo6502/64tass and whether the images agree.
//
//   zavo_bench [--lines N[,N...]] [--files F] [--runs R] [--zavo PATH] [--keep DIR]
//              [--no-peer] [--plain-only]
//
// With --files 1 (the default) a program is one file of plain instructions;
// with more files it is a root that includes F files, each invoking a macro
// many times. Each size is measured twice: a plain run (image only) and a run
// writing all four companion files (symbols, listing, map, HEX; 64tass writes
// its listing and labels). The two programs run in turn, R times each after
// one warm-up run, and the medians are printed: the machine may be busy, so
// single runs mean little. Passes are counted by assembling once in process.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "asm/assembler.h"

extern char** environ;
namespace fs = std::filesystem;

namespace {

struct Measure {
  bool ran = false;
  int status = -1;
  double seconds = 0;
  double user = 0;
  double sys = 0;
  long peak_kb = 0;
};

// Runs a command and measures it. Called in a small process of its own (see
// run): a child's peak memory as the system reports it starts from that of
// the process that spawned it, and this benchmark holds whole programs.
Measure measure_here(const std::vector<std::string>& argv, const fs::path& cwd) {
  Measure m;
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  auto t0 = std::chrono::steady_clock::now();
  if (posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ) != 0) return m;
  int status = 0;
  struct rusage ru {};
  wait4(pid, &status, 0, &ru);
  auto t1 = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&fa);
  m.ran = true;
  m.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  m.seconds = std::chrono::duration<double>(t1 - t0).count();
  m.user = static_cast<double>(ru.ru_utime.tv_sec) + ru.ru_utime.tv_usec / 1e6;
  m.sys = static_cast<double>(ru.ru_stime.tv_sec) + ru.ru_stime.tv_usec / 1e6;
  m.peak_kb = ru.ru_maxrss;
  return m;
}

// The benchmark's own process, started again to measure one command
// (--measure DIR COMMAND...): it has only just started, so it is small.
Measure run(const std::vector<std::string>& argv, const fs::path& cwd) {
  std::vector<std::string> wrapped{"/proc/self/exe", "--measure", cwd.string()};
  wrapped.insert(wrapped.end(), argv.begin(), argv.end());
  std::vector<char*> args;
  for (auto& a : wrapped) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  int fds[2];
  if (pipe(fds) != 0) return {};
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
  posix_spawn_file_actions_addclose(&fa, fds[0]);
  pid_t pid;
  int spawned = posix_spawn(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  close(fds[1]);
  std::string out;
  char buf[256];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  if (spawned != 0) return {};
  int status = 0;
  waitpid(pid, &status, 0);
  Measure m;
  int ran = 0;
  if (std::sscanf(out.c_str(), "%d %d %lf %lf %lf %ld", &ran, &m.status, &m.seconds, &m.user,
                  &m.sys, &m.peak_kb) != 6)
    return {};
  m.ran = ran != 0;
  return m;
}

std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// One block of eight instruction lines; `v` names are zero-page constants
// defined at the very end, so the first pass sizes them absolute and later
// passes shrink them, moving every label after them.
void block(std::ostream& o, long i, int chunk, bool tass) {
  (void)tass;
  o << "l" << i << ":\n"
    << "    lda v" << i % 200 << "\n"
    << "    sta $0300,x\n"
    << "    ldx #" << i % 256 << "\n"
    << "    adc v" << (i * 7) % 200 << ",x\n"
    << "    bne l" << i << "\n"
    << "    jsr f" << chunk << "\n"
    << "    inc v" << (i * 13) % 200 << "\n";
}

void macro_block(std::ostream& o, long i, bool tass) {
  o << "m" << i << ":\n";
  if (tass) o << "    #addto v" << i % 200 << ", " << i % 100 << "\n";
  else o << "    ADDTO v" << i % 200 << ", " << i % 100 << "\n";
  o << "    bne m" << i << "\n";
}

// Writes both programs; returns the number of source lines of ours.
long generate(const fs::path& dir, long lines, int files) {
  std::ofstream ours(dir / "prog.asm"), tass(dir / "prog64.asm");
  const long chunk_lines = 4000;  // keeps every chunk well inside 64 KB
  long written = 0;
  auto chunk_header = [&](std::ostream& a, std::ostream& t, int c) {
    a << ".segment \"S" << c << "\", $8000\n";
    t << ".logical $8000\n";
  };
  auto chunk_footer = [&](std::ostream& a, std::ostream& t, int c) {
    a << "f" << c << ": rts\n";
    t << "f" << c << " rts\n.here\n";
  };
  tass << "* = 0\n";
  if (files <= 1) {
    long i = 0;
    int c = 0;
    while (written < lines) {
      chunk_header(ours, tass, c);
      long start = written;
      while (written - start < chunk_lines && written < lines) {
        block(ours, i, c, false);
        block(tass, i, c, true);
        ++i;
        written += 7;
      }
      chunk_footer(ours, tass, c);
      written += 2;
      ++c;
    }
  } else {
    ours << "MACRO ADDTO dst, val\n    clc\n    lda dst\n    adc #val\n    sta dst\nENDM\n";
    tass << "addto .macro dst, val\n    clc\n    lda \\dst\n    adc #\\val\n    sta \\dst\n"
            "    .endm\n";
    long per_file = lines / files;
    long i = 0;
    for (int f = 0; f < files; ++f) {
      std::string name = "part" + std::to_string(f);
      std::ofstream a(dir / (name + ".asm")), t(dir / (name + "64.asm"));
      chunk_header(a, t, f);
      long n = 0;
      while (n < per_file) {
        if (i % 2) {
          macro_block(a, i, false);
          macro_block(t, i, true);
          n += 7;  // the two lines expand to six
        } else {
          block(a, i, f, false);
          block(t, i, f, true);
          n += 7;
        }
        ++i;
      }
      chunk_footer(a, t, f);
      ours << "include \"" << name << ".asm\"\n";
      tass << ".include \"" << name << "64.asm\"\n";
      written += n + 2;
    }
  }
  for (int k = 0; k < 200; ++k) {
    ours << "v" << k << " = " << k << "\n";
    tass << "v" << k << " = " << k << "\n";
  }
  return written + 200;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Summary {
  bool ok = false;
  int status = 0;
  double wall = 0, user = 0, sys = 0, peak_mb = 0;
  double cpu() const { return user + sys; }
};

Summary summarise(const std::vector<Measure>& ms) {
  Summary s;
  std::vector<double> w, u, y, p;
  for (const Measure& m : ms) {
    if (!m.ran || m.status != 0) {
      s.status = m.ran ? m.status : -1;
      return s;
    }
    w.push_back(m.seconds);
    u.push_back(m.user);
    y.push_back(m.sys);
    p.push_back(m.peak_kb / 1024.0);
  }
  s.ok = !ms.empty();
  s.wall = median(w);
  s.user = median(u);
  s.sys = median(y);
  s.peak_mb = median(p);
  return s;
}

void print_row(const char* who, const Summary& s) {
  std::printf("  %-9s wall %7.3f s  user %7.3f s  sys %7.3f s  cpu %7.3f s  peak %7.1f MB\n", who,
              s.wall, s.user, s.sys, s.cpu(), s.peak_mb);
}

// 64tass prints "Passes: N" unless told to be quiet.
int peer_passes(const fs::path& dir) {
  std::string cmd = "cd '" + dir.string() +
                    "' && 64tass --flat -Wno-wrap-pc -o prog64.bin prog64.asm 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return 0;
  char buf[512];
  int passes = 0;
  while (std::fgets(buf, sizeof buf, p)) {
    if (std::strncmp(buf, "Passes:", 7) == 0) passes = std::atoi(buf + 7);
  }
  pclose(p);
  return passes;
}

long size_of(const fs::path& p) {
  std::error_code ec;
  auto n = fs::file_size(p, ec);
  return ec ? 0 : static_cast<long>(n);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 3 && std::strcmp(argv[1], "--measure") == 0) {
    Measure m = measure_here(std::vector<std::string>(argv + 3, argv + argc), argv[2]);
    std::printf("%d %d %.6f %.6f %.6f %ld\n", m.ran ? 1 : 0, m.status, m.seconds, m.user, m.sys,
                m.peak_kb);
    return 0;
  }
  std::vector<long> sizes{20000, 200000, 1000000};
  int files = 1;
  int runs = 5;
  bool peer = true;
  bool plain_only = false;
  std::string zavo = (fs::path(argv[0]).parent_path() / "../stage/zavo6502").string();
  std::string keep;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--lines") {
      sizes.clear();
      std::stringstream ss(next());
      std::string item;
      while (std::getline(ss, item, ',')) sizes.push_back(std::atol(item.c_str()));
    } else if (a == "--files") files = std::atoi(next().c_str());
    else if (a == "--runs") runs = std::max(1, std::atoi(next().c_str()));
    else if (a == "--zavo") zavo = next();
    else if (a == "--keep") keep = next();
    else if (a == "--no-peer") peer = false;
    else if (a == "--plain-only") plain_only = true;
    else {
      std::cerr << "usage: zavo_bench [--lines N[,N...]] [--files F] [--runs R] [--zavo PATH]"
                   " [--keep DIR] [--no-peer] [--plain-only]\n";
      return 2;
    }
  }
  zavo = fs::absolute(zavo).string();
  int failures = 0;
  for (long lines : sizes) {
    fs::path dir = keep.empty() ? fs::temp_directory_path() /
                                      ("zavo-bench-" + std::to_string(getpid()) + "-" +
                                       std::to_string(lines))
                                : fs::path(keep);
    fs::create_directories(dir);
    long n = generate(dir, lines, files);
    int passes = 0;
    {
      Assembler counter;
      passes = counter.run((dir / "prog.asm").string()).passes_run;
    }
    int tpasses = peer ? peer_passes(dir) : 0;
    std::printf("== %ld lines in %d file(s), %s\n", n, files, dir.c_str());
    std::printf("  passes: zavo6502 %d", passes);
    if (tpasses) std::printf(", 64tass %d", tpasses);
    std::printf("\n");

    for (int mode = 0; mode < (plain_only ? 1 : 2); ++mode) {
      const bool all = mode == 1;
      std::vector<std::string> zcmd{zavo, "asm", "prog.asm", "-o", "prog.bin"};
      std::vector<std::string> tcmd{"64tass", "--quiet", "--flat", "-Wno-wrap-pc", "-o",
                                    "prog64.bin", "prog64.asm"};
      if (all) {
        for (const char* s : {"--symbols", "prog.sym", "--listing", "prog.lst", "--map",
                              "prog.map", "--hex", "prog.hex"})
          zcmd.push_back(s);
        for (const char* s : {"-L", "prog64.lst", "-l", "prog64.lbl"}) tcmd.push_back(s);
      }
      std::vector<Measure> zm, tm;
      run(zcmd, dir);  // warm-up: file cache, page cache
      if (peer) run(tcmd, dir);
      for (int k = 0; k < runs; ++k) {
        zm.push_back(run(zcmd, dir));
        if (peer) tm.push_back(run(tcmd, dir));
      }
      Summary z = summarise(zm);
      std::printf(" %s (%d runs each, medians)\n",
                  all ? "with symbols, listing, map and HEX" : "plain (image only)", runs);
      if (!z.ok) {
        std::printf("  zavo6502: failed (status %d)\n", z.status);
        ++failures;
        continue;
      }
      print_row("zavo6502", z);
      if (all) {
        long largest = 0;
        for (const char* f : {"prog.bin", "prog.sym", "prog.lst", "prog.map", "prog.hex"})
          largest = std::max(largest, size_of(dir / f));
        std::printf("  largest output file %.1f MB\n", largest / 1048576.0);
      }
      if (!peer) continue;
      Summary t = summarise(tm);
      if (!t.ok) {
        std::printf("  64tass: failed or not found (status %d; apt-get install 64tass)\n",
                    t.status);
        continue;
      }
      print_row("64tass", t);
      std::printf("  zavo6502/64tass: cpu %.2f  wall %.2f  peak %.2f\n", z.cpu() / t.cpu(),
                  z.wall / t.wall, z.peak_mb / t.peak_mb);
      bool same = read_all(dir / "prog.bin") == read_all(dir / "prog64.bin");
      std::printf("  images: %s\n", same ? "identical" : "DIFFERENT");
      if (!same) ++failures;
    }
    if (keep.empty()) fs::remove_all(dir);
  }
  return failures ? 1 : 0;
}
