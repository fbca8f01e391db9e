#include "platform/terminal/error_output_posix.h"

#include <unistd.h>

#include <cerrno>

namespace sonapick {

bool PosixErrorOutput::is_terminal() {
  return ::isatty(STDERR_FILENO) == 1;
}

void PosixErrorOutput::write(std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace sonapick
