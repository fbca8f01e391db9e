#include "platform/terminal/process_posix.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/terminal/signals.h"

namespace sonapick {
namespace {

int run_shell(const std::string& script) {
  PosixProcessRunner runner;
  return runner.run("/bin/sh", {"sh", "-c", script});
}

TEST(PosixProcessRunner, GivesTheExitCodeInTheLowByte) {
  struct Case {
    const char* program;
    std::vector<std::string> args;
    int expected;
  };
  const Case cases[] = {
      {"/bin/sh", {"sh", "-c", "exit 0"}, 0},
      {"/bin/sh", {"sh", "-c", "exit 3"}, 3},
      {"/bin/sh", {"sh", "-c", "exit 255"}, 255},
      // A name without a slash is looked up in PATH.
      {"sh", {"sh", "-c", "exit 7"}, 7},
      // Argument 0 and arguments with blanks reach the child as given.
      {"sh", {"sh", "-c", R"(test "$0" = zero && test "$1" = "a b")", "zero", "a b"}, 0},
      // No arguments at all: the program name stands in as argument 0.
      {"true", {}, 0},
  };
  for (const Case& c : cases) {
    PosixProcessRunner runner;
    EXPECT_EQ(runner.run(c.program, c.args), c.expected) << c.program << " " << c.args.size();
  }
}

TEST(PosixProcessRunner, TellsTheSignalThatEndedTheChild) {
  const struct {
    const char* script;
    int signal;
  } cases[] = {{"kill -9 $$", SIGKILL}, {"kill -TERM $$", SIGTERM}};
  for (const auto& c : cases) {
    const int result = run_shell(c.script);
    EXPECT_EQ(result >> 8, c.signal) << c.script;
    EXPECT_EQ(result & 0xFF, 0) << c.script;
  }
}

// The child must not inherit what the caller ignores or blocks: a shell keeps
// a signal that was ignored on entry ignored, so it would survive its own kill.
TEST(PosixProcessRunner, ChildStartsWithDefaultSignalsAndEmptyMask) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction old_term {};
  sigaction(SIGTERM, &ignore, &old_term);
  sigset_t hup, old_mask;
  sigemptyset(&hup);
  sigaddset(&hup, SIGHUP);
  sigprocmask(SIG_BLOCK, &hup, &old_mask);

  const int ignored = run_shell("kill -TERM $$; exit 0");
  const bool proc = std::filesystem::exists("/proc/self/status");
  const int mask = run_shell(R"(exec grep -q '^SigBlk:[[:space:]]*0*$' /proc/self/status)");

  sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  sigaction(SIGTERM, &old_term, nullptr);
  EXPECT_EQ(ignored >> 8, SIGTERM);
  if (proc) {
    EXPECT_EQ(mask, 0) << "the child's signal mask is not empty";
  }
}

TEST(PosixProcessRunner, ProgramThatCannotStartGivesMinusOneAndErrno) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("sonapick_process_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string plain = (dir / "plain.sh").string();
  std::ofstream(plain) << "#!/bin/sh\nexit 0\n";
  chmod(plain.c_str(), 0644);

  const struct {
    std::string program;
    int error;
  } cases[] = {
      {"/nonexistent/sonapick/player", ENOENT},
      {"sonapick-no-such-program", ENOENT},
      {plain, EACCES},
      {dir.string(), EACCES},
      {"", ENOENT},
  };
  for (const auto& c : cases) {
    PosixProcessRunner runner;
    errno = 0;
    EXPECT_EQ(runner.run(c.program, {c.program}), -1) << c.program;
    EXPECT_EQ(errno, c.error) << c.program;
  }
  // The text the "Spawn Error" line shows.
  EXPECT_STREQ(strerror(ENOENT), "No such file or directory");
  std::filesystem::remove_all(dir);
}

TEST(PosixProcessRunner, PassesTheEnvironmentOn) {
  setenv("SONAPICK_CHILD_SEES", "y", 1);
  EXPECT_EQ(run_shell(R"(test "$SONAPICK_CHILD_SEES" = y)"), 0);
  unsetenv("SONAPICK_CHILD_SEES");
  EXPECT_EQ(run_shell(R"(test -z "${SONAPICK_CHILD_SEES+set}")"), 0);
}

void on_alarm(int) {}

TEST(PosixProcessRunner, WaitsThroughInterruptingSignals) {
  struct sigaction alarm_action {};
  alarm_action.sa_handler = on_alarm;  // no SA_RESTART: waitpid sees EINTR
  struct sigaction old_alarm {};
  sigaction(SIGALRM, &alarm_action, &old_alarm);
  itimerval every{{0, 20000}, {0, 20000}};
  itimerval old_timer{};
  setitimer(ITIMER_REAL, &every, &old_timer);

  const int result = run_shell("sleep 0.2; exit 4");

  setitimer(ITIMER_REAL, &old_timer, nullptr);
  sigaction(SIGALRM, &old_alarm, nullptr);
  EXPECT_EQ(result, 4);
}

int caught_signals = 0;
void count_signal(int) {
  ++caught_signals;
}

// Ctrl-C at the terminal signals the whole foreground process group. In a
// process group of its own, the child sends the signal to that group: the
// child ends by it, the caller neither dies nor sees it, and gets its own
// handler back afterwards.
void signal_group_while_child_runs(int signal, const char* script) {
  rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  setpgid(0, 0);
  struct sigaction counting {};
  counting.sa_handler = count_signal;
  sigaction(signal, &counting, nullptr);

  const int result = run_shell(script);

  struct sigaction after {};
  sigaction(signal, nullptr, &after);
  if (result >> 8 != signal) {
    fprintf(stderr, "child result %d\n", result);
    _exit(1);
  }
  if (after.sa_handler != count_signal) {
    fprintf(stderr, "handler not restored\n");
    _exit(2);
  }
  if (caught_signals != 0) {
    fprintf(stderr, "caller saw the signal\n");
    _exit(3);
  }
  _exit(0);
}

TEST(PosixProcessRunnerDeathTest, SignalsForTheForegroundGroupStopOnlyTheChild) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(signal_group_while_child_runs(SIGINT, "kill -INT 0; exit 0"),
              testing::ExitedWithCode(0), "");
  EXPECT_EXIT(signal_group_while_child_runs(SIGQUIT, "kill -QUIT 0; exit 0"),
              testing::ExitedWithCode(0), "");
}

// A SIGTERM or SIGHUP for the program while a child owns the terminal goes
// on to the child, which is waited for; then the program ends by it.
void end_signal_while_child_runs(int signal, const std::string& mark) {
  termios none{};
  terminal_signals::watch(-1, none);
  terminal_signals::set_handed_over(true);
  PosixProcessRunner runner;
  const std::string script = "trap 'echo passed-on > \"" + mark + "\"; exit 3' TERM HUP; kill -" +
                             std::to_string(signal) + " $PPID; while :; do sleep 0.05; done";
  runner.run("/bin/sh", {"sh", "-c", script});
  _exit(0);  // not reached: the program ends by the signal
}

TEST(PosixProcessRunnerDeathTest, EndingSignalsGoToTheChildFirst) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int signal : {SIGTERM, SIGHUP}) {
    const std::string mark = ::testing::TempDir() + "sonapick-passed-on";
    std::filesystem::remove(mark);
    EXPECT_EXIT(end_signal_while_child_runs(signal, mark), testing::KilledBySignal(signal), "");
    std::ifstream in(mark);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "passed-on") << signal;
    std::filesystem::remove(mark);
  }
}

class RecordingTerminal : public TerminalOwner {
 public:
  void hand_over() override { record("hand_over"); }
  void take_back() override {
    record("take_back");
    errno = EBADF;  // the caller's errno must survive a restore that touches it
  }
  std::vector<std::string> events;

 private:
  // Notes whether SIGINT is ignored at that moment: a Ctrl-C in cooked mode
  // must not reach the caller.
  void record(const char* what) {
    struct sigaction current {};
    sigaction(SIGINT, nullptr, &current);
    events.push_back(std::string(what) + (current.sa_handler == SIG_IGN ? " ignoring" : ""));
  }
};

TEST(PosixProcessRunner, HandsTheTerminalOverAndTakesItBack) {
  const std::vector<std::string> expected = {"hand_over ignoring", "take_back ignoring"};
  {
    RecordingTerminal terminal;
    PosixProcessRunner runner(&terminal);
    EXPECT_EQ(runner.run("/bin/sh", {"sh", "-c", "exit 0"}), 0);
    EXPECT_EQ(terminal.events, expected);
  }
  {
    RecordingTerminal terminal;
    PosixProcessRunner runner(&terminal);
    errno = 0;
    EXPECT_EQ(runner.run("/nonexistent/sonapick/shell", {"shell"}), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(terminal.events, expected);
  }
}

}  // namespace
}  // namespace sonapick
