// The floors of the start-up benchmarks: the least work that any start must
// do for a collection, straight through the system calls, with none of the
// program's own code. Shared by floor_loop (whole processes) and
// startup_bench (in one process).
//
// A listing opens a directory, reads its entries and closes it; a plain file
// is told by its entry's type and a name beginning with "." is skipped. For
// each plain file, heads opens it relative to its directory, lseeks to its
// end for the length, preads 2048 bytes from its start and closes it: what
// any identification must do. A tree listing goes into every folder below
// (by the entry's type; links are not followed).
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

namespace sonapick::bench {

struct FloorTotals {
  long files = 0;
  long dirs = 0;
  uint64_t sum = 0;  // of what was read, so that nothing is optimised away
};

inline void FloorReadHead(int dir, const char* name, FloorTotals& totals) {
  uint8_t buffer[2048];
  const int fd = ::openat(dir, name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  const off_t length = ::lseek(fd, 0, SEEK_END);
  if (::pread(fd, buffer, sizeof buffer, 0) > 0) totals.sum += buffer[0];
  totals.sum += static_cast<uint64_t>(length);
  ::close(fd);
  ++totals.files;
}

// Lists the directory open as fd, and closes it.
inline void FloorList(int fd, bool heads, bool tree, FloorTotals& totals) {
  DIR* handle = ::fdopendir(fd);
  if (handle == nullptr) {
    ::close(fd);
    return;
  }
  ++totals.dirs;
  std::vector<std::string> folders;
  while (const dirent* entry = ::readdir(handle)) {
    if (entry->d_name[0] == '.') continue;
    if (entry->d_type == DT_REG) {
      ++totals.sum;
      if (heads) FloorReadHead(fd, entry->d_name, totals);
    } else if (tree && entry->d_type == DT_DIR) {
      folders.emplace_back(entry->d_name);
    }
  }
  for (const std::string& folder : folders) {
    const int sub = ::openat(fd, folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (sub >= 0) FloorList(sub, heads, tree, totals);
  }
  ::closedir(handle);
}

inline void FloorListPath(const std::string& dir, bool heads, bool tree, FloorTotals& totals) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) FloorList(fd, heads, tree, totals);
}

// Reads a file whole: open, fstat for its size, one read, close.
inline void FloorReadWhole(const std::string& path, FloorTotals& totals) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st;
  if (::fstat(fd, &st) == 0) {
    std::vector<uint8_t> bytes(static_cast<size_t>(st.st_size) + 1);
    const ssize_t n = ::read(fd, bytes.data(), bytes.size());
    if (n > 0) totals.sum += bytes[static_cast<size_t>(n) - 1];
  }
  ::close(fd);
}

}  // namespace sonapick::bench
