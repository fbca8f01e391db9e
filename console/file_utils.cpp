/*
 * Tests whether a file exists through the FileSystem interface, squeezes blanks in a C string and
 * reads decimal numbers, with no state kept between calls.
 */
#include "console/file_utils.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace sonapick {

int fileexists(FileSystem& fs, const char* path) {
  if (path == nullptr) return 0;
  bool found = false;
  fs.search(path, SearchKind::kNamedFiles, [&found](std::string_view) {
    found = true;
    return false;
  });
  return found ? 1 : 0;
}

// Working in place is possible because write never overtakes read: each byte read yields at most
// one byte written.
char* squeezespaces(char* s) {
  if (s == nullptr || *s == '\0') return s;
  const char* read = s;
  char* write = s;
  for (;;) {
    while (*read == ' ') ++read;
    for (; *read != '\0' && *read != ' '; ++read) {
      unsigned char c = static_cast<unsigned char>(*read);
      // A word made only of control bytes vanishes, but the spaces on both sides stay: "a \x01 b"
      // becomes "a  b".
      if (c >= 0x21 && c != 0x7F) *write++ = *read;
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

AtoiNumber read_atoi(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  // Unsigned, so it wraps modulo 65536: 70000 leaves 4464.
  uint16_t wrapped = 0;
  int64_t saturated = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const int digit = text[i] - '0';
    wrapped = static_cast<uint16_t>(wrapped * 10 + digit);
    // Clamping at every digit keeps the next multiplication far inside 64 bits, however long the
    // digit run.
    saturated = std::min<int64_t>(saturated * 10 + digit, INT32_MAX);
  }
  AtoiNumber number;
  number.wrapped = static_cast<int16_t>(negative ? static_cast<uint16_t>(-wrapped) : wrapped);
  number.saturated = negative ? -saturated : saturated;
  return number;
}

}  // namespace sonapick
