/*
 * Sends messages to descriptor 2 unbuffered, through write_all.
 */
#include "platform/terminal/error_output_posix.h"

#include <unistd.h>

#include "platform/posix/write_all.h"

namespace sonapick {

bool PosixErrorOutput::is_terminal() {
  // A closed descriptor gives 0, so counts as no terminal.
  return ::isatty(STDERR_FILENO) == 1;
}

void PosixErrorOutput::write(std::string_view text) {
  write_all(STDERR_FILENO, text.data(), text.size());
}

}  // namespace sonapick
