/*
 * Keeps the watched terminal restorable when a signal ends or stops the process, and turns resize
 * and continue signals into flags for the main thread. watch saves the modes and installs one
 * handler; the setters then keep ready what that handler writes or applies. For SIGWINCH and
 * SIGCONT it sets a flag and puts a byte in a pipe, which the take functions and drain_wake
 * consume. With a child registered, SIGTERM and SIGHUP are forwarded and remembered until
 * end_if_asked acts on them.
 */
#include "platform/terminal/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/posix/write_all.h"

namespace sonapick::terminal_signals {
namespace {

// SIGABRT: abort(), and so std::terminate for an uncaught exception.
constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGABRT, SIGTSTP, SIGCONT, SIGWINCH};
constexpr int kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);
constexpr size_t kMaxText = 256;

// Two text buffers: the main thread fills the one not in use and then
// switches, so a handler always reads a complete text.
struct RestoreText {
  char data[kMaxText];
  size_t length;
};
RestoreText texts[2];
std::atomic<int> current_text{0};

// -1 while nothing is watched; restore_terminal and unwatch then do nothing.
int watched_fd = -1;
termios saved_modes{};
termios resume_modes{};
std::atomic<bool> have_resume_modes{false};
std::atomic<bool> handed_over{false};
int pipe_fds[2] = {-1, -1};
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t continued = 0;
std::atomic<pid_t> child_pid{0};
volatile sig_atomic_t asked_to_end = 0;
struct sigaction previous[kSignalCount];

// The write end is non-blocking, so a full pipe cannot hang a handler; the byte lost then does not
// matter, as unread ones already make the pipe readable.
void wake() {
  if (pipe_fds[1] >= 0) {
    const char byte = 1;
    const ssize_t ignored = write(pipe_fds[1], &byte, 1);
    (void)ignored;
  }
}

void restore_terminal() {
  if (watched_fd < 0) return;
  const RestoreText& text = texts[current_text.load()];
  write_all(watched_fd, text.data, text.length);
  // TCSADRAIN lets the text just written go out before the modes change.
  tcsetattr(watched_fd, TCSADRAIN, &saved_modes);
}

// Ends or stops the process the way the signal would have without us.
void act_by_default(int sig) {
  struct sigaction by_default {};
  by_default.sa_handler = SIG_DFL;
  sigemptyset(&by_default.sa_mask);
  sigaction(sig, &by_default, nullptr);
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, sig);
  // A signal is blocked while its own handler runs, so without this the raise would stay pending
  // until the handler returned. For SIGTSTP, raise comes back once the process is continued.
  sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
  raise(sig);
}

void handler(int sig);

void install(int sig) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(sig, &action, nullptr);
}

void handler(int sig) {
  // The interrupted code may be about to read errno, which the calls below can change.
  const int saved_errno = errno;
  switch (sig) {
    case SIGWINCH:
      resized = 1;
      wake();
      break;
    case SIGCONT:
      continued = 1;
      wake();
      break;
    case SIGTSTP:
      if (!handed_over) restore_terminal();
      act_by_default(SIGTSTP);
      // Running again.
      install(SIGTSTP);
      if (!handed_over && have_resume_modes && watched_fd >= 0) {
        tcsetattr(watched_fd, TCSADRAIN, &resume_modes);
      }
      continued = 1;
      wake();
      break;
    case SIGINT:
    case SIGQUIT:
      if (handed_over) break;
      [[fallthrough]];
    default:
      if (child_pid > 0 && (sig == SIGTERM || sig == SIGHUP)) {
        // Only the first request is forwarded; later ones are swallowed while the child is
        // registered.
        if (asked_to_end == 0) {
          asked_to_end = sig;
          const pid_t child = child_pid.load();
          kill(-child, sig);
          if (sig == SIGTERM) kill(child, SIGHUP);
          kill(-child, SIGCONT);
        }
        break;
      }
      if (!handed_over) restore_terminal();
      act_by_default(sig);
      break;
  }
  errno = saved_errno;
}

}  // namespace

void watch(int tty_fd, const termios& saved) {
  watched_fd = tty_fd;
  saved_modes = saved;
  have_resume_modes = false;
  handed_over = false;
  // The pipe is made once and outlives unwatch, so a later watch reuses it. Close-on-exec keeps it
  // out of programs the process starts.
  if (pipe_fds[0] < 0 && pipe(pipe_fds) == 0) {
    for (int fd : pipe_fds) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  }
  // Needs an unwatch before the next watch: a second call in a row would save our own handler as
  // the previous one.
  for (int i = 0; i < kSignalCount; ++i) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(kSignals[i], &action, &previous[i]);
  }
}

void unwatch() {
  if (watched_fd < 0) return;
  for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &previous[i], nullptr);
  watched_fd = -1;
}

void set_restore_text(const char* text, size_t length) {
  const int next = 1 - current_text.load();
  // Longer text is cut: of 300 bytes the first 256 are kept.
  if (length > kMaxText) length = kMaxText;
  for (size_t i = 0; i < length; ++i) texts[next].data[i] = text[i];
  texts[next].length = length;
  current_text.store(next);
}

void set_resume_modes(const termios& modes) {
  // The flag is down during the copy, so a SIGTSTP handler that interrupts it skips the
  // half-written modes.
  have_resume_modes = false;
  resume_modes = modes;
  have_resume_modes = true;
}

void set_handed_over(bool on) {
  handed_over = on;
}

void set_child(pid_t child) {
  child_pid = child;
}

void end_if_asked() {
  const int sig = asked_to_end;
  if (sig == 0) return;
  if (handed_over) {
    // The full screen was left before the child ran, and what the child
    // wrote stays where it is: only the modes go back (the child may have
    // left others).
    if (watched_fd >= 0) tcsetattr(watched_fd, TCSADRAIN, &saved_modes);
  } else {
    restore_terminal();
  }
  handed_over = false;
  act_by_default(sig);
}

int wake_fd() {
  return pipe_fds[0];
}

void drain_wake() {
  char buffer[64];
  while (pipe_fds[0] >= 0 && read(pipe_fds[0], buffer, sizeof buffer) > 0) {
  }
}

bool take_resized() {
  const bool was = resized != 0;
  resized = 0;
  return was;
}

bool take_continued() {
  const bool was = continued != 0;
  continued = 0;
  return was;
}

}  // namespace sonapick::terminal_signals
