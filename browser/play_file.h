// The play file: a small shell script that runs the player once per file,
// "@echo off" first and "exit" last, one line per file in between:
// "PLAYER OPTIONS PATH". PLAYER and OPTIONS are the user's own shell text;
// PATH is the file's host path quoted for the shell, so that any name
// reaches the player as one unchanged argument.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sonapick {

inline constexpr char PlayFileName[] = "SNPKPLAY.BAT";

// Runs a play file ("$1") with /bin/sh: its "@echo off" line means nothing
// to the shell and is skipped; everything else runs as written, with the
// terminal as every player's input and output; the shell's own commands
// only, so that a PATH without the usual tools still plays. Told to end (SIGTERM,
// SIGHUP), the shell waits for the player, which is told too, and ends the
// play list.
inline constexpr char RunPlayFileScript[] =
    "trap 'exit 143' TERM\n"
    "trap 'exit 129' HUP\n"
    "script=\n"
    "while IFS= read -r line || [ -n \"$line\" ]; do script=\"$script$line\n"
    "\"; done <\"$1\" || exit\n"
    "eval \"${script#@echo off}\"\n";

struct PlayLine {
  std::string player;
  std::string options;
  std::string path;  // the host path, unquoted
};

// text in single quotes, each ' as '\''. Newlines, $, backquotes and the
// rest stand for themselves inside the quotes.
std::string ShellQuote(std::string_view text);

std::string PlayFileText(const std::vector<PlayLine>& lines);

}  // namespace sonapick
