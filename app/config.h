// The configuration file: plain text, one setting per line.
//
//   ; a comment (a line whose first non-blank character is ";")
//   Player /usr/bin/mplay          default player command, or %VARIABLE
//   Player =15 /usr/bin/s3mplay    player of PlayerTable entry 15 (0 to 31)
//   Opts -q                        default player's options; "Opts =15 -q" for an entry
//   Mask *.MOD                     up to 15 file masks
//   Dir /music/mods/               up to 15 directories (Dir, DefDir and Tree
//                                  lines together), stored without one trailing "/"
//   Tree /music/                   a directory with every folder below it
//   SwapDir %TMP                   launcher swap directory, or %VARIABLE
//   SpawnDir                       run players from their own directory
//   VMode 0x55                     browser, player and shell video modes:
//   ShellVMode 3 / DOSVMode 3      0x hexadecimal, 0 octal, else decimal
//   DataFile /music/cat.dat        the catalogue cache
//   ListFile anything              accepted and ignored
//
// Each line is read in pieces of at most 239 bytes; TABs become blanks and
// the line is squeezed (leading, repeated and one trailing blank go, control
// bytes and DEL are dropped; bytes from 80h up stay, so that UTF-8 names name
// their files). The keyword is the text before
// the first blank, matched without regard to case; the value is the rest.
// Unknown keywords are skipped silently.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "app/configuration.h"
#include "app/program_end.h"
#include "console/console.h"
#include "platform/files/file_system.h"

namespace sonapick {

// Positions in the KeywordTable, as LookupKeyword gives them.
enum Keyword : int {
  kNoKeyword = 0,
  kPlayer,
  kOpts,
  kMask,
  kDefDir,
  kListFile,
  kSwapDir,
  kDir,
  kSpawnDir,
  kVMode,
  kShellVMode,
  kDOSVMode,
  kDataFile,
  kTree,
};

// The keywords in order; the empty entry ends the table.
inline constexpr std::array<std::string_view, 14> KeywordTable = {
    "Player",   "Opts",  "Mask",       "DefDir",   "ListFile", "SwapDir", "Dir",
    "SpawnDir", "VMode", "ShellVMode", "DOSVMode", "DataFile", "Tree",    ""};

// The in-place squeezing that every line of the file gets: leading spaces
// go, runs of spaces become one, control bytes (below 21h, and 7Fh) inside
// words are dropped, and one trailing space is removed. Bytes from 80h up
// are kept: values are host texts (UTF-8). Only spaces separate words (a tab
// is dropped like any control byte). Returns s.
char* squeezespaces(char* s);

// The 1-based position of word in the KeywordTable (whole word, ASCII letter
// case ignored), or 0.
int LookupKeyword(std::string_view word);

// Reads the configuration file over the defaults. Goes on when the
// configuration is complete, or ends with 255 after printing on console why
// not.
Step<Configuration> read_configuration(Console& console, FileSystem& fs, Environment& env,
                                       const std::string& file_name);

}  // namespace sonapick
