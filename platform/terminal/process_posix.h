// Runs child programs on a POSIX host, the way system(3) does: the child
// inherits the terminal and the process group (so it is in the foreground),
// starts with default signal dispositions and an empty signal mask, and the
// caller ignores SIGINT and SIGQUIT until it has ended.
#pragma once

#include <string>
#include <vector>

#include "platform/terminal/process.h"

namespace sonapick {

class PosixProcessRunner : public ProcessRunner {
 public:
  // terminal may be null: then nobody is told about the child.
  explicit PosixProcessRunner(TerminalOwner* terminal = nullptr) : terminal_(terminal) {}

  int run(const std::string& program, const std::vector<std::string>& args) override;

 private:
  TerminalOwner* terminal_;
};

}  // namespace sonapick
