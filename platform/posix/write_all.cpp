/*
 * Repeats write() from offset done, which is also the result.
 */
#include "platform/posix/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace sonapick {

size_t write_all(int fd, const void* data, size_t size) {
  const char* bytes = static_cast<const char*>(data);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    // Zero ends the loop too, since retrying it could spin forever.
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

}  // namespace sonapick
