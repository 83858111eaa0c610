// Assembler benchmark: generates large programs (and the same programs in
// 64tass syntax), assembles them with zavo6502 and, when present, with 64tass,
// and prints per size: lines, passes, medians of wall, user and system time,
// peak memory and minor page faults, the ratios zavo6502/64tass and whether
// the images agree.
//
//   zavo_bench [--lines N[,N...]] [--shape repeated|distinct|both] [--seed S]
//              [--files F] [--runs R] [--zavo PATH] [--keep DIR]
//              [--no-peer] [--plain-only] [--instructions]
//
// Two shapes of program. "repeated": with --files 1 (the default) one file of
// plain instructions whose few hundred distinct line texts repeat; with more
// files a root that includes F files, each invoking a macro many times.
// "distinct": nearly every line different (unique labels, label arithmetic in
// immediate and indexed operands, branches back and forward, subroutine calls,
// data lines naming labels, zero-page names defined after their use), the
// mix of line kinds, numbers, spacing and letter case drawn from a seeded
// generator so that no one text pattern dominates. Each size is measured twice:
// a plain run (image only) and a run writing all four companion files (symbols,
// listing, map, HEX; 64tass writes its listing and labels). The two programs run
// in turn, R times each after one warm-up run, and the medians are printed: the
// machine may be busy, so single runs mean little. Passes are counted by
// assembling once in process. --instructions adds, per run kind, the
// instructions zavo6502 executes as counted by valgrind's callgrind, which
// repeat where timings do not.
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
#include <random>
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
  long minor_faults = 0;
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
  m.minor_faults = ru.ru_minflt;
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
  if (std::sscanf(out.c_str(), "%d %d %lf %lf %lf %ld %ld", &ran, &m.status, &m.seconds, &m.user,
                  &m.sys, &m.peak_kb, &m.minor_faults) != 7)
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

// The "distinct" shape. Both programs get the same text line for line (the
// two dialects agree on everything used here), so the images must agree.
// Labels d<i> open blocks of a few lines; e<i> ends a forward branch inside
// a block; v<k> are zero-page names defined at the very end. Operands name
// labels up to a few hundred blocks away on either side, so most references
// are forward in the first pass. Blocks stay short enough for every branch
// to reach, and chunks short enough to stay inside one 32 KB window.
long generate_distinct(const fs::path& dir, long lines, unsigned seed) {
  std::ofstream ours(dir / "prog.asm"), tass(dir / "prog64.asm");
  std::mt19937_64 rng(seed);
  auto below = [&](long n) { return static_cast<long>(rng() % static_cast<unsigned long>(n)); };
  const char* indents[] = {"    ", "\t", "        ", "  ", "\t\t"};
  long written = 0, i = 0, highest_named = 0;
  int chunk = 0;
  std::string text;
  auto line = [&](const std::string& l) {
    text += l;
    text += '\n';
    ++written;
  };
  auto number = [&](long v) {
    switch (below(4)) {
      case 0: {
        char b[16];
        std::snprintf(b, sizeof b, "$%lX", v);
        return std::string(b);
      }
      case 1: {
        std::string bits;
        for (long x = v; x; x >>= 1) bits.insert(bits.begin(), char('0' + (x & 1)));
        return "%" + (bits.empty() ? std::string("0") : bits);
      }
      default:
        return std::to_string(v);
    }
  };
  auto label = [&]() {
    long j = std::labs(i + below(801) - 400);
    highest_named = std::max(highest_named, j);
    return "d" + std::to_string(j);
  };
  auto zp = [&]() { return "v" + std::to_string(below(200)); };
  auto op = [&](const char* mnemonic) {
    std::string m = mnemonic;
    if (below(5) == 0)
      for (char& ch : m) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return indents[below(5)] + m + " ";
  };
  const char* loads[] = {"lda", "ldx", "ldy", "cmp", "adc", "sbc", "and", "ora", "eor"};
  const char* indexed_x[] = {"lda", "ldy", "cmp", "adc", "sbc", "and", "ora", "eor"};
  const char* implied[] = {"clc", "sec", "tax", "tay", "txa", "inx", "dey", "pha", "pla", "nop"};
  const char* stores[] = {"sta", "inc", "dec", "asl", "lsr", "rol", "ror"};
  while (written < lines) {
    line(".segment \"S" + std::to_string(chunk) + "\", $8000");
    long chunk_start = written;
    while (written - chunk_start < 3000 && written < lines) {
      line("d" + std::to_string(i) + ":");
      long body = 3 + below(6);
      bool forward = below(3) == 0;
      for (long k = 0; k < body; ++k) {
        std::string l;
        switch (below(14)) {
          case 0: l = op(loads[below(9)]) + "#<(" + label() + "+" + number(below(40)) + ")"; break;
          case 1: l = op(loads[below(3)]) + "#>(" + label() + "-" + number(below(300)) + ")"; break;
          case 2: l = op(loads[below(9)]) + "#" + number(below(256)); break;
          case 3: l = op("lda") + label() + "+" + number(below(64)) + (below(2) ? ",x" : ",y"); break;
          case 4: l = op(stores[below(7)]) + zp() + (below(2) ? "" : "+" + number(below(4))); break;
          case 5: l = op(indexed_x[below(8)]) + zp() + ",x"; break;
          case 6: l = op(below(3) ? "jsr" : "jmp") + label(); break;
          case 7:
            l = indents[below(5)] + std::string(".word ") + label() + ", " + label() + "-" +
                number(below(100));
            break;
          case 8:
            l = indents[below(5)] + std::string(".byte <") + label() + ", >" + label() + ", " +
                number(below(256));
            break;
          case 9: l = op("sta") + "$" + std::to_string(200 + below(100)) + ",x"; break;
          case 10: l = op(below(2) ? "lda" : "sta") + "(" + zp() + "),y"; break;
          case 11: l = op(implied[below(10)]) + "; step " + std::to_string(i * 8 + k); break;
          case 12: l = op(stores[below(7)]) + label() + "+" + number(below(16)); break;
          default: l = op("bne") + "d" + std::to_string(i); break;
        }
        line(l);
        if (forward && k == 0) line(op("beq") + "e" + std::to_string(i));
      }
      if (forward) line("e" + std::to_string(i) + ":");
      ++i;
    }
    line("f" + std::to_string(chunk) + ": rts");
    ++chunk;
  }
  // Labels named beyond the last block: absolute constants, for both.
  for (long j = i; j <= highest_named; ++j) line("d" + std::to_string(j) + " = " + std::to_string(0x4000 + j % 0x3000));
  for (int k = 0; k < 200; ++k) line("v" + std::to_string(k) + " = " + std::to_string(16 + k));
  ours << text;
  tass << "* = 0\n";
  // Our segments become 64tass logical blocks over one flat image.
  std::istringstream in(text);
  bool open = false;
  for (std::string l; std::getline(in, l);) {
    if (l.rfind(".segment", 0) == 0) {
      if (open) tass << ".here\n";
      tass << ".logical $8000\n";
      open = true;
    } else if (open && !l.empty() && l[0] == 'd' && l.find(" = ") != std::string::npos) {
      tass << ".here\n" << l << "\n";
      open = false;
    } else if (open && !l.empty() && l[0] == 'v' && l.find(" = ") != std::string::npos) {
      tass << ".here\n" << l << "\n";
      open = false;
    } else {
      tass << l << "\n";
    }
  }
  if (open) tass << ".here\n";
  return written;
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
  double wall = 0, user = 0, sys = 0, peak_mb = 0, faults = 0;
  double cpu() const { return user + sys; }
};

Summary summarise(const std::vector<Measure>& ms) {
  Summary s;
  std::vector<double> w, u, y, p, f;
  for (const Measure& m : ms) {
    if (!m.ran || m.status != 0) {
      s.status = m.ran ? m.status : -1;
      return s;
    }
    w.push_back(m.seconds);
    u.push_back(m.user);
    y.push_back(m.sys);
    p.push_back(m.peak_kb / 1024.0);
    f.push_back(static_cast<double>(m.minor_faults));
  }
  s.ok = !ms.empty();
  s.wall = median(w);
  s.user = median(u);
  s.sys = median(y);
  s.peak_mb = median(p);
  s.faults = median(f);
  return s;
}

void print_row(const char* who, const Summary& s) {
  std::printf(
      "  %-9s wall %7.3f s  user %7.3f s  sys %7.3f s  cpu %7.3f s  peak %7.1f MB  faults %7.0f\n",
      who, s.wall, s.user, s.sys, s.cpu(), s.peak_mb, s.faults);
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

// Instructions executed by one run under callgrind (0 when valgrind is
// missing or the run fails).
long long instructions(const std::vector<std::string>& argv, const fs::path& dir) {
  std::string cmd = "cd '" + dir.string() +
                    "' && valgrind --tool=callgrind --callgrind-out-file=/dev/null";
  for (const std::string& a : argv) cmd += " '" + a + "'";
  cmd += " 2>&1 >/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return 0;
  char buf[512];
  long long total = 0;
  while (std::fgets(buf, sizeof buf, p)) {
    const char* at = std::strstr(buf, "Collected :");
    if (at) total = std::atoll(at + 11);
  }
  return pclose(p) == 0 ? total : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 3 && std::strcmp(argv[1], "--measure") == 0) {
    Measure m = measure_here(std::vector<std::string>(argv + 3, argv + argc), argv[2]);
    std::printf("%d %d %.6f %.6f %.6f %ld %ld\n", m.ran ? 1 : 0, m.status, m.seconds, m.user,
                m.sys, m.peak_kb, m.minor_faults);
    return 0;
  }
  std::vector<long> sizes{20000, 200000, 1000000};
  int files = 1;
  int runs = 5;
  bool peer = true;
  bool plain_only = false;
  std::string zavo = (fs::path(argv[0]).parent_path() / "../stage/zavo6502").string();
  std::string keep;
  std::vector<std::string> shapes{"repeated", "distinct"};
  unsigned seed = 1;
  bool count_instructions = false;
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
    else if (a == "--instructions") count_instructions = true;
    else if (a == "--seed") seed = static_cast<unsigned>(std::strtoul(next().c_str(), nullptr, 10));
    else if (a == "--shape") {
      std::string v = next();
      if (v == "both") shapes = {"repeated", "distinct"};
      else if (v == "repeated" || v == "distinct") shapes = {v};
      else {
        std::cerr << "zavo_bench: --shape is repeated, distinct or both\n";
        return 2;
      }
    } else {
      std::cerr << "usage: zavo_bench [--lines N[,N...]] [--shape repeated|distinct|both]"
                   " [--seed S] [--files F] [--runs R] [--zavo PATH] [--keep DIR] [--no-peer]"
                   " [--plain-only] [--instructions]\n";
      return 2;
    }
  }
  zavo = fs::absolute(zavo).string();
  int failures = 0;
  for (const std::string& shape : shapes)
  for (long lines : sizes) {
    const bool distinct = shape == "distinct";
    fs::path dir = keep.empty() ? fs::temp_directory_path() /
                                      ("zavo-bench-" + std::to_string(getpid()) + "-" + shape +
                                       "-" + std::to_string(lines))
                                : fs::path(keep) / (shape + "-" + std::to_string(lines));
    fs::create_directories(dir);
    long n = distinct ? generate_distinct(dir, lines, seed) : generate(dir, lines, files);
    int passes = 0;
    try {
      Assembler counter;
      passes = counter.run((dir / "prog.asm").string()).passes_run;
    } catch (const AsmError& e) {
      std::printf("== %s: %ld lines: zavo6502 fails:\n%s\n", shape.c_str(), n, e.what());
      ++failures;
      continue;
    }
    int tpasses = peer ? peer_passes(dir) : 0;
    if (distinct)
      std::printf("== %s: %ld lines (seed %u), %s\n", shape.c_str(), n, seed, dir.c_str());
    else
      std::printf("== %s: %ld lines in %d file(s), %s\n", shape.c_str(), n, files, dir.c_str());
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
      if (count_instructions) {
        long long ir = instructions(zcmd, dir);
        if (ir) std::printf("  zavo6502  instructions %.1f M (callgrind)\n", ir / 1e6);
        else std::printf("  zavo6502  instructions: valgrind not found or the run failed\n");
      }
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
