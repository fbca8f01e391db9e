// The floor of a whole-process run: a program that finds the files of the
// directories listed in its argument (one a line) and, for each, does what
// any identification must: open, fstat, one read of 2048 bytes, close,
// straight through libc. Usage: floor_loop DIRS_FILE
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: floor_loop DIRS_FILE\n");
    return 2;
  }
  std::ifstream list(argv[1]);
  std::string dir;
  uint8_t buffer[2048];
  long files = 0;
  uint64_t total = 0;
  while (std::getline(list, dir)) {
    DIR* handle = ::opendir(dir.c_str());
    if (handle == nullptr) continue;
    while (const dirent* entry = ::readdir(handle)) {
      if (entry->d_name[0] == '.') continue;
      const std::string path = dir + "/" + entry->d_name;
      int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;
      struct stat st;
      if (::fstat(fd, &st) == 0) total += static_cast<uint64_t>(st.st_size);
      if (::read(fd, buffer, sizeof buffer) > 0) total += buffer[0];
      ::close(fd);
      ++files;
    }
    ::closedir(handle);
  }
  std::printf("%ld files, %llu\n", files, static_cast<unsigned long long>(total));
  return 0;
}
