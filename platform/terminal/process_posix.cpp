#include "platform/terminal/process_posix.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/terminal/signals.h"

extern char** environ;

namespace sonapick {
namespace {

// While a child runs, Ctrl-C and Ctrl-\ are meant for the child alone, so the
// caller ignores SIGINT and SIGQUIT; SIGCHLD is blocked so that no handler can
// reap the child before waitpid does. Everything is put back on destruction,
// with errno kept.
class ParentSignals {
 public:
  ParentSignals() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &old_int_);
    sigaction(SIGQUIT, &ignore, &old_quit_);
    sigset_t child;
    sigemptyset(&child);
    sigaddset(&child, SIGCHLD);
    sigprocmask(SIG_BLOCK, &child, &old_mask_);
  }
  ~ParentSignals() {
    const int saved = errno;
    sigaction(SIGINT, &old_int_, nullptr);
    sigaction(SIGQUIT, &old_quit_, nullptr);
    sigprocmask(SIG_SETMASK, &old_mask_, nullptr);
    errno = saved;
  }
  ParentSignals(const ParentSignals&) = delete;
  ParentSignals& operator=(const ParentSignals&) = delete;

 private:
  struct sigaction old_int_ {};
  struct sigaction old_quit_ {};
  sigset_t old_mask_{};
};

// posix_spawnp reports a failed exec (a missing or non-executable program) as
// its own error on glibc, musl and the BSDs, so a child that could not start
// never shows up as an exit code of 127.
int spawn_and_wait(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  if (args.empty()) argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  posix_spawnattr_t attributes;
  int error = posix_spawnattr_init(&attributes);
  if (error != 0) {
    errno = error;
    return -1;
  }
  // Every signal at its default and none blocked, whatever the caller ignores
  // or blocks (SIGINT and SIGQUIT above, SIGPIPE perhaps).
  sigset_t all;
  sigfillset(&all);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  // A SIGTERM or SIGHUP from now on is meant for the child too: held back
  // until the terminal's signal handling knows the child, then passed on.
  sigset_t ending;
  sigemptyset(&ending);
  sigaddset(&ending, SIGTERM);
  sigaddset(&ending, SIGHUP);
  sigset_t before;
  sigprocmask(SIG_BLOCK, &ending, &before);
  pid_t pid = 0;
  error = posix_spawnp(&pid, program.c_str(), nullptr, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  if (error == 0) terminal_signals::set_child(pid);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  if (error != 0) {
    errno = error;
    return -1;
  }

  int status = 0;
  int result = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      result = -1;
      break;
    }
  }
  terminal_signals::set_child(0);
  // Asked to end while the child ran: the child has been told and has ended.
  terminal_signals::end_if_asked();
  if (result < 0) return -1;
  if (WIFSIGNALED(status)) return (WTERMSIG(status) & 0xFF) << 8;
  return WEXITSTATUS(status) & 0xFF;
}

}  // namespace

int PosixProcessRunner::run(const std::string& program, const std::vector<std::string>& args) {
  if (program.empty()) {
    errno = ENOENT;
    return -1;
  }
  // Signals are ignored before the terminal goes back to cooked mode, where
  // Ctrl-C raises SIGINT, and restored only after it is raw again.
  ParentSignals signals;
  if (terminal_ != nullptr) terminal_->hand_over();
  const int result = spawn_and_wait(program, args);
  const int saved = errno;
  if (terminal_ != nullptr) terminal_->take_back();
  errno = saved;
  return result;
}

}  // namespace sonapick
