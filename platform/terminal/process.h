// Running child programs, and handing the terminal to them.
#pragma once

#include <string>
#include <vector>

namespace sonapick {

// Whatever owns the terminal while the program runs (the list screen): it
// gives the terminal up to a child and takes it back afterwards.
class TerminalOwner {
 public:
  virtual ~TerminalOwner() = default;
  // Cooked mode, the normal screen, the cursor shown.
  virtual void hand_over() = 0;
  // Raw keys and the full screen again, drawn anew.
  virtual void take_back() = 0;
};

// The descriptor numbers a child gets besides its standard streams.
inline constexpr int kChildScriptDescriptor = 3;
inline constexpr int kChildReportDescriptor = 4;

// What to run.
struct ChildCommand {
  // A path, or a name looked up in PATH.
  std::string program{};
  // Argument 0 first; empty: the program's text stands in as argument 0.
  std::vector<std::string> args{};
  // An open file that the child reads from its start as descriptor 3 (the
  // play file: what the shell runs is the file that was written, whatever
  // its name comes to name meanwhile); -1 for none.
  int script_descriptor = -1;
  // The child gets a pipe as descriptor 4, and what it writes there comes
  // back in ChildResult::report (a few lines at most).
  bool report = false;
};

// How a child ended, or why it never ran.
struct ChildResult {
  // The exit code (0 to 255); 0 when a signal ended the child.
  int exit_code = 0;
  // The signal that ended the child, or 0.
  int signal = 0;
  // Not 0: the child could not be started, for this reason (an errno value).
  int error = 0;
  std::string report{};

  bool started() const { return error == 0; }
};

class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;
  // Runs the command with a copy of the environment and waits for it to end.
  virtual ChildResult run(const ChildCommand& command) = 0;
};

}  // namespace sonapick
