// The run command: build, then start the emulator on the image and pass on
// its exit status.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>

#include "base/asm_error.h"
#include "project/build_plan.h"
#include "project/project_commands.h"

extern char** environ;

namespace {

// Like system(), the waiting parent ignores SIGINT and SIGQUIT so that a
// Ctrl-C meant for the emulator is reported here instead of killing us
// before the emulator's status is known. The child gets the dispositions the
// parent had.
class IgnoreInterrupts {
 public:
  IgnoreInterrupts() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &old_int_);
    sigaction(SIGQUIT, &ignore, &old_quit_);
  }
  ~IgnoreInterrupts() {
    sigaction(SIGINT, &old_int_, nullptr);
    sigaction(SIGQUIT, &old_quit_, nullptr);
  }
  IgnoreInterrupts(const IgnoreInterrupts&) = delete;
  IgnoreInterrupts& operator=(const IgnoreInterrupts&) = delete;
  // The signals the child must see at their default action again.
  sigset_t restore_in_child() const {
    sigset_t set;
    sigemptyset(&set);
    if (old_int_.sa_handler != SIG_IGN) sigaddset(&set, SIGINT);
    if (old_quit_.sa_handler != SIG_IGN) sigaddset(&set, SIGQUIT);
    return set;
  }

 private:
  struct sigaction old_int_ {};
  struct sigaction old_quit_ {};
};

// Starts `program` (a bare name is searched on PATH; no shell, no word
// splitting) with the one argument, waits, and returns its exit status, or
// 128 + the signal number when a signal ended it.
int launch(const std::string& program, const std::string& argument) {
  std::cout.flush();
  std::cerr.flush();
  IgnoreInterrupts guard;
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults = guard.restore_in_child();
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(argument.c_str()),
                  nullptr};
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, program.c_str(), nullptr, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) throw AsmError("cannot start emulator " + program + ": " + std::strerror(rc));
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) throw AsmError("lost the emulator process: " + std::string(std::strerror(errno)));
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  int sig = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  std::cerr << "ERROR: emulator " << program << " ended by signal " << sig << " ("
            << strsignal(sig) << ")\n";
  return 128 + sig;
}

int run_emulator(const CliArgs& args) {
  std::string project_dir = project_dir_from(args);
  ProjectTable project = read_project(project_dir);
  std::string out = project_output_path(project_dir, project.section("build"));
  std::string emulator = args.get_or("emulator", "");
  if (emulator.empty()) emulator = project_text(project.section("run"), "run", "emulator").value_or("");
  if (emulator.empty()) {
    std::cout << "Built ROM: " << out << "\n"
              << "No emulator configured. Example: --emulator fceux\n";
    return 0;
  }
  return launch(emulator, out);
}

}  // namespace

int run_project(const CliArgs& args) {
  int status = build_project(args);
  if (status != 0) return status;
  status = report_failures("ERROR: ", [&] { return run_emulator(args); });
  std::cout.flush();
  return status;
}
