// The terminal is put back on every way out: the program runs in a child on
// a pseudo-terminal, ends one way or another, and the parent looks at what
// was written and at the terminal's modes afterwards.
#include "platform/terminal/signals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <new>
#include <string>
#include <thread>

#include "platform/terminal/terminal.h"

namespace sonapick {
namespace {

struct Outcome {
  std::string output;
  int status = 0;
  termios modes{};
};

// Runs body in a child whose terminal is a new pseudo-terminal, answering its
// cursor position query, until the child ends.
Outcome run_on_pty(void (*body)(Terminal&)) {
  Outcome outcome;
  int master = -1;
  winsize size{};
  size.ws_row = 24;
  size.ws_col = 80;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) {
    ADD_FAILURE() << "forkpty failed";
    return outcome;
  }
  if (pid == 0) {
    setenv("TERM", "xterm-256color", 1);
    static Terminal& terminal = *new Terminal();
    body(terminal);
    _exit(0);
  }
  bool answered = false;
  for (;;) {
    pollfd fd{master, POLLIN, 0};
    if (poll(&fd, 1, 10000) <= 0) break;
    char buffer[512];
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    outcome.output.append(buffer, static_cast<size_t>(n));
    if (!answered && outcome.output.find("\x1B[6n") != std::string::npos) {
      answered = true;
      const ssize_t w = write(master, "\x1B[5;1R", 6);
      (void)w;
    }
  }
  waitpid(pid, &outcome.status, 0);
  tcgetattr(master, &outcome.modes);
  close(master);
  return outcome;
}

void show_something(Terminal& terminal) {
  // Where the console starts writing: the cursor found at start.
  const CellPos at = terminal.cursor();
  Cell cells[80 * 24];
  cells[at.y * 80 + at.x] = Cell{'x', 0x1F};
  terminal.show(cells, 80, 24, at.x + 1, at.y);
}

struct Case {
  const char* name;
  void (*body)(Terminal&);
  int signal;     // the signal that ended the child, or 0
  int exit_code;  // else its exit code
  bool full_screen;
};

const Case kCases[] = {
    {"SIGTERM in full screen",
     [](Terminal& t) {
       t.enter_full_screen();
       show_something(t);
       raise(SIGTERM);
     },
     SIGTERM, 0, true},
    {"SIGHUP in full screen",
     [](Terminal& t) {
       t.take_back();
       show_something(t);
       kill(getpid(), SIGHUP);
     },
     SIGHUP, 0, true},
    {"SIGINT inline",
     [](Terminal& t) {
       show_something(t);
       raise(SIGINT);
     },
     SIGINT, 0, false},
    {"exit(255) in full screen",
     [](Terminal& t) {
       t.enter_full_screen();
       show_something(t);
       std::exit(255);
     },
     0, 255, true},
    {"abort in full screen",
     [](Terminal& t) {
       t.enter_full_screen();
       show_something(t);
       std::abort();
     },
     SIGABRT, 0, true},
    {"uncaught exception in full screen",
     [](Terminal& t) {
       t.enter_full_screen();
       show_something(t);
       // Out of a thread's function, an exception ends the program.
       std::thread([] { throw std::bad_alloc(); }).join();
     },
     SIGABRT, 0, true},
    {"normal end inline",
     [](Terminal& t) {
       show_something(t);
       std::exit(0);
     },
     0, 0, false},
};

TEST(TerminalExitPaths, TheTerminalIsPutBack) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = run_on_pty(c.body);
    if (c.signal) {
      ASSERT_TRUE(WIFSIGNALED(outcome.status));
      EXPECT_EQ(WTERMSIG(outcome.status), c.signal);
    } else {
      ASSERT_TRUE(WIFEXITED(outcome.status));
      EXPECT_EQ(WEXITSTATUS(outcome.status), c.exit_code);
    }
    EXPECT_TRUE(outcome.modes.c_lflag & ICANON);
    EXPECT_TRUE(outcome.modes.c_lflag & ECHO);
    const size_t entered = outcome.output.find("\x1B[?1049h");
    const size_t left = outcome.output.rfind("\x1B[?1049l");
    if (c.full_screen) {
      ASSERT_NE(entered, std::string::npos);
      EXPECT_NE(left, std::string::npos);
      EXPECT_GT(left, entered);
    } else {
      EXPECT_EQ(entered, std::string::npos);
      // The cursor query was answered with row 5: the text starts there and
      // the end is on the next row.
      EXPECT_NE(outcome.output.find("\x1B[5;1H"), std::string::npos);
      EXPECT_NE(outcome.output.find("\x1B[6;1H"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace sonapick
