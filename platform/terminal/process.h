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

class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;
  // Runs program (a path, or a name looked up in PATH) with args (args[0]
  // first) and a copy of the environment, and waits for it. Gives the exit
  // code in the low byte and how it ended in the high byte (0 for a normal
  // end, non-zero when a signal ended it), or -1 with errno set when the
  // program could not be started.
  virtual int run(const std::string& program, const std::vector<std::string>& args) = 0;
};

}  // namespace sonapick
