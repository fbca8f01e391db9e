#include "platform/terminal/process_posix.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/terminal/signals.h"

namespace sonapick {
namespace {

ChildResult run_shell(const std::string& script) {
  PosixProcessRunner runner;
  return runner.run({.program = "/bin/sh", .args = {"sh", "-c", script}});
}

// A scratch directory, removed with the object.
class ScratchDir {
 public:
  ScratchDir() {
    char pattern[] = "/tmp/sonapick-process-XXXXXX";
    if (mkdtemp(pattern) != nullptr) path_ = pattern;
  }
  ~ScratchDir() {
    if (!path_.empty()) std::filesystem::remove_all(path_);
  }
  std::string file(const std::string& name, const std::string& text, mode_t mode = 0644) const {
    const std::string path = path_ + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    chmod(path.c_str(), mode);
    return path;
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text;
  std::getline(in, text, '\0');
  return text;
}

TEST(PosixProcessRunner, GivesTheExitCode) {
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
    const ChildResult result = runner.run({.program = c.program, .args = c.args});
    EXPECT_EQ(result.error, 0) << c.program << " " << c.args.size();
    EXPECT_EQ(result.signal, 0) << c.program << " " << c.args.size();
    EXPECT_EQ(result.exit_code, c.expected) << c.program << " " << c.args.size();
  }
}

TEST(PosixProcessRunner, TellsTheSignalThatEndedTheChild) {
  const struct {
    const char* script;
    int signal;
  } cases[] = {{"kill -9 $$", SIGKILL}, {"kill -TERM $$", SIGTERM}};
  for (const auto& c : cases) {
    const ChildResult result = run_shell(c.script);
    EXPECT_EQ(result.signal, c.signal) << c.script;
    EXPECT_EQ(result.exit_code, 0) << c.script;
    EXPECT_TRUE(result.started()) << c.script;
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

  const ChildResult ignored = run_shell("kill -TERM $$; exit 0");
  const bool proc = std::filesystem::exists("/proc/self/status");
  const ChildResult mask = run_shell(R"(exec grep -q '^SigBlk:[[:space:]]*0*$' /proc/self/status)");

  sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  sigaction(SIGTERM, &old_term, nullptr);
  EXPECT_EQ(ignored.signal, SIGTERM);
  if (proc) {
    EXPECT_EQ(mask.exit_code, 0) << "the child's signal mask is not empty";
  }
}

TEST(PosixProcessRunner, ProgramThatCannotStartGivesItsError) {
  ScratchDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string plain = dir.file("plain.sh", "#!/bin/sh\nexit 0\n");
  const std::string no_format = dir.file("garbage", std::string(64, '\x01'), 0755);
  std::filesystem::create_directories(dir.path() + "/later");
  dir.file("later/plain.sh", "#!/bin/sh\nexit 5\n", 0755);

  const std::string saved_path = getenv("PATH");
  const struct {
    std::string program;
    std::string path;  // PATH meanwhile
    int error;
  } cases[] = {
      {"/nonexistent/sonapick/player", saved_path, ENOENT},
      {"sonapick-no-such-program", saved_path, ENOENT},
      {plain, saved_path, EACCES},
      {dir.path(), saved_path, EACCES},
      {no_format, saved_path, ENOEXEC},
      {"", saved_path, ENOENT},
      {"plain.sh", "/nonexistent", ENOENT},
      // Found in PATH but not executable, and nothing later: as execvp.
      {"plain.sh", dir.path(), EACCES},
  };
  for (const auto& c : cases) {
    setenv("PATH", c.path.c_str(), 1);
    PosixProcessRunner runner;
    const ChildResult result = runner.run({.program = c.program, .args = {c.program}});
    setenv("PATH", saved_path.c_str(), 1);
    EXPECT_FALSE(result.started()) << c.program;
    EXPECT_EQ(result.error, c.error) << c.program << ": " << strerror(result.error);
  }
  // A later PATH directory's program runs when an earlier one's is not
  // executable.
  setenv("PATH", (dir.path() + ":" + dir.path() + "/later").c_str(), 1);
  PosixProcessRunner runner;
  const ChildResult later = runner.run({.program = "plain.sh", .args = {"plain.sh"}});
  setenv("PATH", saved_path.c_str(), 1);
  EXPECT_EQ(later.error, 0);
  EXPECT_EQ(later.exit_code, 5);
  // The text the "Spawn Error" line shows.
  EXPECT_STREQ(strerror(ENOENT), "No such file or directory");
}

TEST(PosixProcessRunner, PassesTheEnvironmentOn) {
  setenv("SONAPICK_CHILD_SEES", "y", 1);
  EXPECT_EQ(run_shell(R"(test "$SONAPICK_CHILD_SEES" = y)").exit_code, 0);
  unsetenv("SONAPICK_CHILD_SEES");
  EXPECT_EQ(run_shell(R"(test -z "${SONAPICK_CHILD_SEES+set}")").exit_code, 0);
}

// The script goes to the child as descriptor 3 from its start, and the
// file is the one that was written: a file put in its place by name
// afterwards is not what the child reads. The child gets it as 3 only, and
// the report pipe as 4 only when it is asked for.
TEST(PosixProcessRunner, GivesTheChildTheOpenScriptAndTheReportPipe) {
  ScratchDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string path = dir.path() + "/play";
  // Numbered as a program's own file would be, not 3 already.
  const int opened = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  ASSERT_GE(opened, 0);
  const int fd = fcntl(opened, F_DUPFD_CLOEXEC, 20);
  close(opened);
  ASSERT_GE(fd, 0);
  const std::string written = "first line\nsecond\n";
  ASSERT_EQ(write(fd, written.data(), written.size()), static_cast<ssize_t>(written.size()));
  // Swapped by name between the writing and the running.
  dir.file("other", "swapped\n");
  std::filesystem::rename(dir.path() + "/other", path);

  const std::string fd_text = std::to_string(fd);
  const struct {
    const char* script;
    bool report;
    int expected;
    const char* report_text;
  } cases[] = {
      {"IFS= read -r a <&3 && IFS= read -r b <&3 && [ \"$a $b\" = 'first line second' ]", false, 0,
       ""},
      // Not under its own number as well.
      {"[ -d /proc/self/fd ] || exit 0; [ ! -e /proc/self/fd/$1 ]", false, 0, ""},
      {"echo '2 127' >&4", true, 0, "2 127\n"},
  };
  for (const auto& c : cases) {
    PosixProcessRunner runner;
    const ChildResult result = runner.run({.program = "/bin/sh",
                                           .args = {"sh", "-c", c.script, "sh", fd_text},
                                           .script_descriptor = fd,
                                           .report = c.report});
    EXPECT_EQ(result.exit_code, c.expected) << c.script;
    EXPECT_EQ(result.report, c.report_text) << c.script;
  }
  close(fd);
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

  const ChildResult result = run_shell("sleep 0.2; exit 4");

  setitimer(ITIMER_REAL, &old_timer, nullptr);
  sigaction(SIGALRM, &old_alarm, nullptr);
  EXPECT_EQ(result.exit_code, 4);
}

int caught_signals = 0;
void count_signal(int) {
  ++caught_signals;
}

// Ctrl-C at the terminal signals the whole foreground process group, which
// is the child's own: the child ends by it, the caller neither dies nor sees
// it, and gets its own handler back afterwards.
void signal_group_while_child_runs(int signal, const char* script) {
  rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  setpgid(0, 0);
  struct sigaction counting {};
  counting.sa_handler = count_signal;
  sigaction(signal, &counting, nullptr);

  const ChildResult result = run_shell(script);

  struct sigaction after {};
  sigaction(signal, nullptr, &after);
  if (result.signal != signal) {
    fprintf(stderr, "child ended by %d\n", result.signal);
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

// A SIGTERM or SIGHUP for the program while a child runs goes on to the
// child's whole group (the player under the child's shell hears it), and the
// child is waited for; then the program ends by it. The child itself also
// hears SIGHUP after SIGTERM (an interactive shell ignores SIGTERM), and a
// stopped child is continued so that it hears them.
void end_signal_while_child_runs(int signal, const std::string& script) {
  alarm(20);  // a child that never hears it must not hang the test
  termios none{};
  terminal_signals::watch(-1, none);
  terminal_signals::set_handed_over(true);
  setenv("PROGRAM", std::to_string(getpid()).c_str(), 1);
  setenv("SIGNAL", std::to_string(signal).c_str(), 1);
  PosixProcessRunner runner;
  runner.run({.program = "/bin/sh", .args = {"sh", "-c", script}});
  _exit(0);  // not reached: the program ends by the signal
}

TEST(PosixProcessRunnerDeathTest, EndingSignalsGoToTheChildsGroupFirst) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A threadsafe death test runs the test anew in its child, which gets
  // this process's environment: it finds the scratch folder made here
  // named there (a fixed name would be shared with other runs of the test).
  std::optional<ScratchDir> own;
  std::string dir;
  if (const char* made = getenv("SONAPICK_DEATH_TEST_DIR")) {
    dir = made;
  } else {
    own.emplace();
    ASSERT_FALSE(own->path().empty());
    dir = own->path();
    setenv("SONAPICK_DEATH_TEST_DIR", dir.c_str(), 1);
  }
  const std::string mark = dir + "/told";
  const std::string player = dir + "/player";
  setenv("MARK", mark.c_str(), 1);
  // A player of the child's shell: it tells the program to end, then waits
  // to be told in turn.
  std::ofstream(player) << "#!/bin/sh\n"
                           "trap 'echo player-told >\"$MARK\"; exit 0' TERM HUP\n"
                           "kill -\"$SIGNAL\" \"$PROGRAM\"\n"
                           "while :; do sleep 0.05; done\n";
  chmod(player.c_str(), 0755);
  const struct {
    int signal;
    std::string script;
    const char* told;
  } cases[] = {
      {SIGTERM, "trap 'exit 3' TERM HUP; '" + player + "'", "player-told"},
      {SIGHUP, "trap 'exit 3' TERM HUP; '" + player + "'", "player-told"},
      // An interactive shell ignores SIGTERM and ends on SIGHUP.
      {SIGTERM,
       "trap '' TERM; trap 'echo hung-up >\"$MARK\"; exit 0' HUP; kill -TERM \"$PROGRAM\"; "
       "while :; do sleep 0.05; done",
       "hung-up"},
      // Stopped when the signal comes (a background helper sends it).
      {SIGHUP,
       "trap 'echo continued >\"$MARK\"; exit 0' HUP; (sleep 0.3; kill -HUP \"$PROGRAM\") & "
       "kill -STOP $$; while :; do sleep 0.05; done",
       "continued"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(mark);
    EXPECT_EXIT(end_signal_while_child_runs(c.signal, c.script), testing::KilledBySignal(c.signal),
                "")
        << c.script;
    EXPECT_EQ(read_text(mark), std::string(c.told) + "\n") << c.script;
  }
  unsetenv("MARK");
  unsetenv("SONAPICK_DEATH_TEST_DIR");
}

class RecordingTerminal : public TerminalOwner {
 public:
  void hand_over() override { record("hand_over"); }
  void take_back() override {
    record("take_back");
    errno = EBADF;  // a restore that touches errno must not change the result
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
    EXPECT_EQ(runner.run({.program = "/bin/sh", .args = {"sh", "-c", "exit 0"}}).exit_code, 0);
    EXPECT_EQ(terminal.events, expected);
  }
  {
    RecordingTerminal terminal;
    PosixProcessRunner runner(&terminal);
    const ChildResult result = runner.run({.program = "/nonexistent/sonapick/shell"});
    EXPECT_EQ(result.error, ENOENT);
    EXPECT_EQ(terminal.events, expected);
  }
}

// Runs body in a new session whose controlling terminal is a new
// pseudo-terminal, as the leader of the session's process group or (leader
// false) as a second member of it, the way a program started from a script
// or as a multiplexer's pane command is; gives body's result, or -1 when it
// did not end in time.
int run_in_terminal(bool leader, const std::function<int()>& body) {
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid < 0) return -2;
  if (pid == 0) {
    alarm(20);
    if (leader) _exit(body());
    const pid_t member = fork();
    if (member == 0) _exit(body());
    int status = 0;
    waitpid(member, &status, 0);
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status));
  }
  // Keep the terminal's output flowing until the session ends.
  int status = 0;
  for (;;) {
    pollfd in{master, POLLIN, 0};
    if (poll(&in, 1, 100) > 0) {
      char buffer[256];
      if (read(master, buffer, sizeof buffer) <= 0 && waitpid(pid, &status, WNOHANG) == pid) break;
    }
    if (waitpid(pid, &status, WNOHANG) == pid) break;
  }
  close(master);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The child leads a process group of its own, which is the terminal's
// foreground group while it runs (also after first, which the child runs
// before it looks); afterwards the terminal's foreground is the program's
// group again. /proc/PID/stat gives the process group (5th field) and the
// terminal's foreground group (8th).
int foreground_job(const std::string& first) {
  PosixProcessRunner runner;
  const ChildResult result = runner.run(
      {.program = "/bin/sh",
       .args = {"sh", "-c",
                first +
                    "read -r pid comm state ppid group session tty foreground rest </proc/$$/stat; "
                    "[ \"$group\" = $$ ] && [ \"$foreground\" = $$ ]"}});
  if (!result.started()) return 10;
  if (result.exit_code != 0) return 11;
  if (tcgetpgrp(STDIN_FILENO) != getpgrp()) return 12;
  return 0;
}

int child_runs_in_the_foreground() {
  return foreground_job("");
}

// Ctrl-Z stops the child's group. An orphaned group (as this session's) is
// not stopped by SIGTSTP, so the program cannot stop with the child: the
// child goes on at once, with the terminal, and ends.
int stopped_child_goes_on() {
  return foreground_job("kill -TSTP $$; ");
}

TEST(PosixProcessRunner, RunsTheChildAsTheTerminalsForegroundJob) {
  if (!std::filesystem::exists("/proc/self/stat")) GTEST_SKIP() << "no /proc";
  for (bool leader : {true, false}) {
    EXPECT_EQ(run_in_terminal(leader, child_runs_in_the_foreground), 0) << "leader " << leader;
    EXPECT_EQ(run_in_terminal(leader, stopped_child_goes_on), 0) << "leader " << leader;
  }
}

}  // namespace
}  // namespace sonapick
