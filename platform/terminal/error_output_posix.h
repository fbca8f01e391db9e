// The process's standard error stream (file descriptor 2).
#pragma once

#include "platform/terminal/error_output.h"

namespace sonapick {

class PosixErrorOutput : public ErrorOutput {
 public:
  bool is_terminal() override;
  void write(std::string_view text) override;
};

}  // namespace sonapick
