// The console library's two small utilities: the file-existence test used
// for the configuration file and the data file, and the in-place blank
// squeezer that the configuration reader applies to every line.
#pragma once

#include "platform/file_system.h"

namespace sonapick {

// 1 when a file that counts as existing (read-only files do; hidden and
// system files and directories do not) matches path, which may hold the
// wildcards * and ? in its last component; else 0, for every failure.
int fileexists(FileSystem& fs, const char* path);

// Squeezes s in place: leading spaces go, runs of spaces become one, bytes
// outside 21h..7Eh inside words are dropped, and one trailing space is
// removed. Only spaces separate words (a tab is dropped like any control
// byte). Returns s.
char* squeezespaces(char* s);

}  // namespace sonapick
