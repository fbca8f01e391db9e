#include "console/file_utils.h"

#include <cstring>
#include <string_view>

namespace sonapick {

int fileexists(FileSystem& fs, const char* path) {
  if (path == nullptr) return 0;
  bool found = false;
  fs.search(path, SearchKind::kExistingFiles, [&found](std::string_view) {
    found = true;
    return false;
  });
  return found ? 1 : 0;
}

char* squeezespaces(char* s) {
  if (s == nullptr || *s == '\0') return s;
  const char* read = s;
  char* write = s;
  for (;;) {
    while (*read == ' ') ++read;
    for (; *read != '\0' && *read != ' '; ++read) {
      unsigned char c = static_cast<unsigned char>(*read);
      if (c >= 0x21 && c <= 0x7E) *write++ = *read;
    }
    // The byte that ended the word: a space, or the terminating NUL.
    char end = *read;
    *write++ = end;
    if (end == '\0') break;
    ++read;
  }
  size_t length = std::strlen(s);
  if (length > 0 && s[length - 1] == ' ') s[length - 1] = '\0';
  return s;
}

}  // namespace sonapick
