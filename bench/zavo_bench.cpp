// Assembler benchmark: generates a large program (and the same program in
// 64tass syntax), assembles it with zavo6502 and, when present, with 64tass,
// and prints time, lines per second, peak memory and whether the bytes agree.
//
//   zavo_bench [--lines N] [--files F] [--zavo PATH] [--keep DIR]
//
// With --files 1 (the default) the program is one file of plain
// instructions; with more files it is a root that includes F files, each
// invoking a macro many times.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;
namespace fs = std::filesystem;

namespace {

struct Measure {
  bool ran = false;
  int status = -1;
  double seconds = 0;
  long peak_kb = 0;
};

Measure run(const std::vector<std::string>& argv, const fs::path& cwd) {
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
  m.peak_kb = ru.ru_maxrss;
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

}  // namespace

int main(int argc, char** argv) {
  long lines = 200000;
  int files = 1;
  std::string zavo = (fs::path(argv[0]).parent_path() / "../stage/zavo6502").string();
  std::string keep;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--lines") lines = std::atol(next().c_str());
    else if (a == "--files") files = std::atoi(next().c_str());
    else if (a == "--zavo") zavo = next();
    else if (a == "--keep") keep = next();
    else {
      std::cerr << "usage: zavo_bench [--lines N] [--files F] [--zavo PATH] [--keep DIR]\n";
      return 2;
    }
  }
  fs::path dir = keep.empty() ? fs::temp_directory_path() / ("zavo-bench-" + std::to_string(getpid()))
                              : fs::path(keep);
  fs::create_directories(dir);
  long n = generate(dir, lines, files);
  std::printf("program: %ld lines in %d file(s), %s\n", n, files, dir.c_str());

  // Warm the file cache, then take the best of three runs.
  auto best = [&](const std::vector<std::string>& cmd) {
    Measure b;
    for (int k = 0; k < 3; ++k) {
      Measure m = run(cmd, dir);
      if (!m.ran) return m;
      if (!b.ran || m.seconds < b.seconds) b = m;
    }
    return b;
  };
  Measure z = best({fs::absolute(zavo).string(), "asm", "prog.asm", "-o", "prog.bin"});
  if (!z.ran || z.status != 0) {
    std::printf("zavo6502: failed (status %d)\n", z.status);
    return 1;
  }
  std::printf("zavo6502: %.3f s, %.0f lines/s, peak %.1f MB\n", z.seconds, n / z.seconds,
              z.peak_kb / 1024.0);
  Measure t = best({"64tass", "--quiet", "--flat", "-Wno-wrap-pc", "-o", "prog64.bin", "prog64.asm"});
  if (!t.ran) {
    std::printf("64tass: not found (apt-get install 64tass to compare)\n");
  } else if (t.status != 0) {
    std::printf("64tass: failed (status %d)\n", t.status);
  } else {
    std::printf("64tass:   %.3f s, %.0f lines/s, peak %.1f MB\n", t.seconds, n / t.seconds,
                t.peak_kb / 1024.0);
    bool same = read_all(dir / "prog.bin") == read_all(dir / "prog64.bin");
    std::printf("bytes: %s\n", same ? "identical" : "DIFFERENT");
  }
  if (keep.empty()) fs::remove_all(dir);
  return 0;
}
