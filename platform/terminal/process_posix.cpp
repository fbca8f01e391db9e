#include "platform/terminal/process_posix.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/terminal/signals.h"

extern char** environ;

namespace sonapick {
namespace {

// While a child runs, Ctrl-C and Ctrl-\ are meant for the child alone. The
// child's own foreground group sees to that where there is a terminal; the
// caller also ignores SIGINT and SIGQUIT, as system(3) does, for the moments
// around the hand-over when cooked mode is on and the program still holds
// the terminal. SIGCHLD is blocked so that no handler can reap the child
// before waitpid does. Everything is put back on destruction, with errno kept.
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

// The program's controlling terminal among its standard streams, or -1
// (tcgetpgrp fails for a terminal that is not the controlling one).
int controlling_terminal() {
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (isatty(fd) && tcgetpgrp(fd) >= 0) return fd;
  }
  return -1;
}

// Makes group the terminal's foreground group. From outside the foreground
// group that raises SIGTTOU, which would stop the caller, unless it is
// blocked: it is, for the call. Safe in a child between fork and exec.
void give_terminal(int tty, pid_t group) {
  sigset_t ttou;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigset_t before;
  sigprocmask(SIG_BLOCK, &ttou, &before);
  tcsetpgrp(tty, group);
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

// The paths to try for a program: itself when it holds a "/", else each
// PATH directory's entry (an empty directory is the current one), as
// execvp tries them.
std::vector<std::string> exec_candidates(const std::string& program) {
  if (program.find('/') != std::string::npos) return {program};
  const char* path = std::getenv("PATH");
  const std::string dirs = path != nullptr ? path : "/bin:/usr/bin";
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t end = dirs.find(':', start);
    const std::string dir = dirs.substr(start, end == std::string::npos ? end : end - start);
    out.push_back((dir.empty() ? std::string(".") : dir) + "/" + program);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

// A close-on-exec copy of fd numbered 10 or above, with fd closed: the
// child's dup2 onto 3 and 4 can then overwrite none of the descriptors it
// still needs.
int high_descriptor(int fd) {
  if (fd < 0) return -1;
  const int high = fcntl(fd, F_DUPFD_CLOEXEC, 10);
  close(fd);
  return high;
}

void close_if_open(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// What the child needs between fork and exec, prepared by the parent: only
// async-signal-safe calls happen there.
struct ChildStart {
  std::vector<char*> argv;
  std::vector<std::string> candidates;
  int tty = -1;     // take the terminal's foreground (-1: no)
  int script = -1;  // becomes descriptor 3
  int report = -1;  // becomes descriptor 4
  int exec_error = -1;
};

[[noreturn]] void start_child(const ChildStart& start) {
  setpgid(0, 0);
  // Both parent and child do this, so that the child owns the terminal
  // before it can read it, whichever of the two runs first.
  if (start.tty >= 0) give_terminal(start.tty, getpid());
  for (int sig = 1; sig < NSIG; ++sig) {
    if (sig == SIGKILL || sig == SIGSTOP) continue;
    struct sigaction by_default {};
    by_default.sa_handler = SIG_DFL;
    sigemptyset(&by_default.sa_mask);
    sigaction(sig, &by_default, nullptr);  // fails harmlessly for numbers the C library keeps
  }
  if (start.script >= 0) dup2(start.script, kChildScriptDescriptor);
  if (start.report >= 0) dup2(start.report, kChildReportDescriptor);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  int error = ENOENT;
  for (const std::string& candidate : start.candidates) {
    execve(candidate.c_str(), start.argv.data(), environ);
    if (errno == EACCES) {
      error = EACCES;
    } else if (errno != ENOENT && errno != ENOTDIR) {
      error = errno;
      break;
    }
  }
  const ssize_t ignored = write(start.exec_error, &error, sizeof error);
  (void)ignored;
  _exit(127);
}

// The error number the child sent before _exit, or 0 once its exec closed
// the pipe.
int read_exec_error(int fd) {
  int error = 0;
  ssize_t n;
  do {
    n = read(fd, &error, sizeof error);
  } while (n < 0 && errno == EINTR);
  return n == static_cast<ssize_t>(sizeof error) ? error : 0;
}

// What the child wrote there; read once it has ended, without waiting for
// an end of file that a descriptor left open elsewhere would hold back.
std::string read_report(int fd) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  std::string text;
  char buffer[512];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  return text;
}

class ChildJob {
 public:
  ChildJob() : tty_(controlling_terminal()) {
    // Only a program in the terminal's foreground may hand it on.
    foreground_ = tty_ >= 0 && tcgetpgrp(tty_) == getpgrp();
  }

  ChildResult run(const ChildCommand& command);

 private:
  bool start(const ChildCommand& command, ChildResult& result);
  int wait_for_end();
  void stop_with_child();
  void take_terminal_back();

  int tty_;
  bool foreground_ = false;
  bool gave_terminal_ = false;
  pid_t pid_ = 0;
  int report_ = -1;
};

bool ChildJob::start(const ChildCommand& command, ChildResult& result) {
  ChildStart start;
  if (command.args.empty()) start.argv.push_back(const_cast<char*>(command.program.c_str()));
  for (const std::string& arg : command.args) start.argv.push_back(const_cast<char*>(arg.c_str()));
  start.argv.push_back(nullptr);
  start.candidates = exec_candidates(command.program);
  start.tty = foreground_ ? tty_ : -1;

  int exec_pipe[2];
  if (pipe(exec_pipe) != 0) {
    result.error = errno;
    return false;
  }
  int exec_read = high_descriptor(exec_pipe[0]);
  start.exec_error = high_descriptor(exec_pipe[1]);
  int report_write = -1;
  if (command.report) {
    int report_pipe[2];
    if (pipe(report_pipe) == 0) {
      report_ = high_descriptor(report_pipe[0]);
      report_write = high_descriptor(report_pipe[1]);
    }
  }
  start.report = report_write;
  if (command.script_descriptor >= 0) {
    // Read from its start; the child shares this descriptor's position.
    lseek(command.script_descriptor, 0, SEEK_SET);
    start.script = fcntl(command.script_descriptor, F_DUPFD_CLOEXEC, 10);
  }
  if (exec_read < 0 || start.exec_error < 0 || (command.report && report_write < 0) ||
      (command.script_descriptor >= 0 && start.script < 0)) {
    result.error = errno != 0 ? errno : EMFILE;
    close_if_open(exec_read);
    close_if_open(start.exec_error);
    close_if_open(report_write);
    close_if_open(report_);
    close_if_open(start.script);
    return false;
  }

  // No handler may run in the child before it has put every signal back to
  // its default; a SIGTERM or SIGHUP that comes meanwhile waits until the
  // signal side knows the child, and is then passed on to it.
  sigset_t all;
  sigfillset(&all);
  sigset_t before;
  sigprocmask(SIG_BLOCK, &all, &before);
  pid_ = fork();
  if (pid_ == 0) start_child(start);
  const int fork_error = errno;
  if (pid_ > 0) {
    setpgid(pid_, pid_);
    if (foreground_) {
      give_terminal(tty_, pid_);
      gave_terminal_ = true;
    }
    terminal_signals::set_child(pid_);
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  close_if_open(start.exec_error);
  close_if_open(report_write);
  close_if_open(start.script);
  if (pid_ < 0) {
    result.error = fork_error;
    close_if_open(exec_read);
    close_if_open(report_);
    return false;
  }
  result.error = read_exec_error(exec_read);
  close_if_open(exec_read);
  return true;
}

// Ctrl-Z stopped the child: the program's group stops as well, the way a
// job of the shell that started the program stops; once it is continued in
// the foreground, the child gets the terminal back and goes on.
void ChildJob::stop_with_child() {
  take_terminal_back();
  kill(0, SIGTSTP);
  // Running again (or never stopped: an orphaned group ignores SIGTSTP).
  if (tcgetpgrp(tty_) == getpgrp()) {
    give_terminal(tty_, pid_);
    gave_terminal_ = true;
  }
  kill(-pid_, SIGCONT);
}

int ChildJob::wait_for_end() {
  // Stops matter only where the child holds the terminal.
  const int options = foreground_ ? WUNTRACED : 0;
  int status = 0;
  for (;;) {
    if (waitpid(pid_, &status, options) < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (!WIFSTOPPED(status)) return status;
    stop_with_child();
  }
}

void ChildJob::take_terminal_back() {
  if (!gave_terminal_) return;
  give_terminal(tty_, getpgrp());
  gave_terminal_ = false;
}

ChildResult ChildJob::run(const ChildCommand& command) {
  ChildResult result;
  if (command.program.empty()) {
    result.error = ENOENT;
    return result;
  }
  const bool started = start(command, result);
  if (started) {
    // An exec that failed leaves a child that exits at once: reaped here too.
    const int status = wait_for_end();
    if (result.error == 0) {
      if (status < 0) {
        result.error = errno;
      } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
      } else {
        result.exit_code = WEXITSTATUS(status);
      }
    }
  }
  terminal_signals::set_child(0);
  take_terminal_back();
  if (report_ >= 0) {
    result.report = read_report(report_);
    close_if_open(report_);
  }
  // Asked to end while the child ran: it has been told and has ended.
  if (started) terminal_signals::end_if_asked();
  return result;
}

}  // namespace

ChildResult PosixProcessRunner::run(const ChildCommand& command) {
  // Signals are ignored before the terminal goes back to cooked mode, where
  // Ctrl-C raises SIGINT, and restored only after it is raw again.
  ParentSignals signals;
  if (terminal_ != nullptr) terminal_->hand_over();
  const ChildResult result = ChildJob().run(command);
  if (terminal_ != nullptr) terminal_->take_back();
  return result;
}

}  // namespace sonapick
