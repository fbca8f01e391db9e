// Writing to a descriptor until everything is written, for the host code of
// both the files and the terminal.
#pragma once

#include <cstddef>

namespace sonapick {

// Writes size bytes of data to fd: again after a signal interrupted a write,
// and on with the rest after a write that took only part. Stops at the first
// error or at a write that takes nothing. Gives the bytes written (size when
// all went). It calls write() alone, so a signal handler may use it.
size_t write_all(int fd, const void* data, size_t size);

}  // namespace sonapick
