// The standard error stream, for the messages that are written there rather
// than on the console.
#pragma once

#include <string_view>

namespace sonapick {

class ErrorOutput {
 public:
  virtual ~ErrorOutput() = default;
  // Whether the stream is the terminal the console shows on.
  virtual bool is_terminal() = 0;
  virtual void write(std::string_view text) = 0;
};

}  // namespace sonapick
