// The console library's small utilities: the file-existence test used for
// the configuration file and the data file, the in-place blank squeezer that
// the configuration reader applies to every line, and the reading of a
// number by the rules of atoi.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/files/file_system.h"

namespace sonapick {

// 1 when a file that counts as existing matches path, which may hold the
// wildcards * and ? in its last component; else 0, for every failure.
// Read-only and hidden files count, system files and directories do not; a
// name without wildcards is found even where its directory cannot be listed
// (SearchKind::kNamedFiles).
int fileexists(FileSystem& fs, const char* path);

// Squeezes s in place: leading spaces go, runs of spaces become one, control
// bytes (below 21h, and 7Fh) inside words are dropped, and one trailing space
// is removed. Bytes from 80h up are kept: values are host texts (UTF-8). Only spaces separate words
// (a tab is dropped like any control byte). Returns s.
char* squeezespaces(char* s);

// A number read by the rules of atoi: leading white space, an optional sign,
// decimal digits up to the first other byte (0 without digits).
struct AtoiNumber {
  // In 16-bit signed arithmetic, as on the PC: long digit runs wrap around.
  int16_t wrapped = 0;
  // The magnitude held at 2^31 - 1, so that a large value stays large.
  int64_t saturated = 0;
};
AtoiNumber read_atoi(std::string_view text);

}  // namespace sonapick
