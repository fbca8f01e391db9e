// The play file: a small shell script that runs the player once per file,
// "@echo off" first and "exit" last, one line per file in between:
// "PLAYER OPTIONS PATH". PLAYER and OPTIONS are the user's own shell text;
// PATH is the file's host path quoted for the shell, so that any name
// reaches the player as one unchanged argument.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/process.h"

namespace sonapick {

inline constexpr char PlayFileName[] = "SNPKPLAY.BAT";

// Runs a play file with /bin/sh, reading it from descriptor 3 (the file as
// written, held open since) rather than by its name. The whole file is read
// first, so that every player has the terminal as its input; its "@echo off"
// line means nothing to the shell and is skipped. Each player line runs by
// itself: the arguments after $0 tell, line by line, how many more lines of
// the file it takes (a path may hold newlines). Where the shell cannot run a
// line's player (exit code 126: not executable; 127: not found, and the
// line's first word names no command that could run), the play list stops
// there and "LINE CODE" goes to descriptor 4, which no player gets. Told to end (SIGTERM, SIGHUP)
// or stopped from the keyboard (Ctrl-C, Ctrl-\), the shell waits for the player, which hears it
// too, and ends the play list. Only the shell's own commands are used, so that a PATH without the
// usual tools still plays.
inline constexpr char RunPlayFileScript[] =
    "trap 'exit 143' TERM\n"
    "trap 'exit 129' HUP\n"
    "trap 'exit 130' INT\n"
    "trap 'exit 131' QUIT\n"
    "nl='\n'\n"
    "script=\n"
    "while IFS= read -r line || [ -n \"$line\" ]; do script=$script$line$nl; done <&3 || exit\n"
    "exec 3<&-\n"
    "case $script in \"@echo off$nl\"*) script=${script#*\"$nl\"} ;; esac\n"
    "ended() { return \"$1\"; }\n"
    // Whether the line's first word (split as written, nothing expanded) is
    // a command that the shell can run: a 126 or 127 from a player that ran
    // is the player's own business.
    "can_run() {\n"
    "  case $1 in\n"
    "    */*) [ -f \"$1\" ] && [ -x \"$1\" ] ;;\n"
    "    *) command -v -- \"$1\" >/dev/null 2>&1 ;;\n"
    "  esac\n"
    "}\n"
    "status=0\n"
    "n=0\n"
    "for more do\n"
    "  n=$((n + 1))\n"
    "  entry=\n"
    "  while :; do\n"
    "    entry=$entry${script%%\"$nl\"*}$nl\n"
    "    script=${script#*\"$nl\"}\n"
    "    [ \"$more\" -gt 0 ] || break\n"
    "    more=$((more - 1))\n"
    "  done\n"
    "  eval \"$entry\" 4>&-\n"
    "  status=$?\n"
    "  case $status in 126 | 127)\n"
    "    set -f; can_run $entry; runs=$?; set +f\n"
    "    [ \"$runs\" = 0 ] || { echo \"$n $status\" >&4; exit \"$status\"; } ;;\n"
    "  esac\n"
    "done\n"
    // "exit" without a code ends with the last player's.
    "ended \"$status\"\n"
    "eval \"$script\" 4>&-\n";

struct PlayLine {
  std::string player;
  std::string options;
  std::string path;  // the host path, unquoted
};

// text in single quotes, each ' as '\''. Newlines, $, backquotes and the
// rest stand for themselves inside the quotes.
std::string ShellQuote(std::string_view text);

std::string PlayFileText(const std::vector<PlayLine>& lines);

// The command that runs the play file of these lines, held open as
// descriptor; host_path names it in the shell's messages.
ChildCommand PlayFileCommand(const std::vector<PlayLine>& lines, int descriptor,
                             const std::string& host_path);

// What the screen says when the shell could not run a player of the play
// file (exit code 126 or 127, and the line that the play file reported);
// nothing when it ran them all.
std::optional<std::string> PlayerFailure(const ChildResult& result,
                                         const std::vector<PlayLine>& lines);

}  // namespace sonapick
