// Runs child programs on a POSIX host the way a shell runs a job: the child
// leads a process group of its own, which is the terminal's foreground group
// while it runs (so that Ctrl-C, Ctrl-\, Ctrl-Z and a window size change
// reach it and not the program), and the terminal comes back to the
// program's group afterwards. The child starts with default signal
// dispositions and an empty signal mask; the caller ignores SIGINT and SIGQUIT
// until it has ended. A SIGTERM or SIGHUP meanwhile is passed on to the
// child's group (see signals.h), and the program ends by it once the child
// has ended.
//
// Ctrl-Z stops the child's group; the program then takes the terminal back
// and stops its own group, so that the shell it was started from reports it
// stopped. When it is continued (fg), the child gets the terminal again and
// goes on. Where nobody could continue the program (its group is orphaned,
// as a terminal multiplexer's pane command is), the kernel does not stop it
// and the child goes on at once.
#pragma once

#include "platform/terminal/process.h"

namespace sonapick {

class PosixProcessRunner : public ProcessRunner {
 public:
  // terminal may be null: then nobody is told about the child.
  explicit PosixProcessRunner(TerminalOwner* terminal = nullptr) : terminal_(terminal) {}

  ChildResult run(const ChildCommand& command) override;

 private:
  TerminalOwner* terminal_;
};

}  // namespace sonapick
