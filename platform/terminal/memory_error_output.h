// The standard error stream in memory, for tests.
#pragma once

#include <string>

#include "platform/terminal/error_output.h"

namespace sonapick {

class MemoryErrorOutput : public ErrorOutput {
 public:
  bool is_terminal() override { return terminal; }
  void write(std::string_view text) override { written.append(text); }

  bool terminal = false;
  std::string written;
};

}  // namespace sonapick
