#include "browser/play_file.h"

#include <algorithm>
#include <cstdio>

namespace sonapick {

std::string ShellQuote(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      // Closes the quotes, adds an escaped quote and reopens them: a'b becomes 'a'\''b'.
      out += "'\\''";
    } else {
      out.push_back(c);
    }
  }
  out.push_back('\'');
  return out;
}

namespace {

std::string PlayerLine(const PlayLine& line) {
  return line.player + " " + line.options + " " + ShellQuote(line.path) + "\n";
}

}  // namespace

std::string PlayFileText(const std::vector<PlayLine>& lines) {
  std::string text = "@echo off\n";
  for (const PlayLine& line : lines) text += PlayerLine(line);
  text += "exit\n";
  return text;
}

ChildCommand PlayFileCommand(const std::vector<PlayLine>& lines, int descriptor,
                             const std::string& host_path) {
  ChildCommand command;
  command.program = "/bin/sh";
  command.args = {"sh", "-c", RunPlayFileScript, host_path};
  for (const PlayLine& line : lines) {
    const std::string text = PlayerLine(line);
    command.args.push_back(std::to_string(std::count(text.begin(), text.end(), '\n') - 1));
  }
  command.script_descriptor = descriptor;
  command.report = true;
  return command;
}

std::optional<std::string> PlayerFailure(const ChildResult& result,
                                         const std::vector<PlayLine>& lines) {
  if (!result.started() || result.signal != 0) return std::nullopt;
  const char* what = nullptr;
  if (result.exit_code == 126) what = "not executable";
  if (result.exit_code == 127) what = "not found";
  // The report: the line's number (from 1) and its exit code. Without one
  // the code is a player's own (the last one's, through "exit").
  unsigned long line = 0;
  int reported = 0;
  if (what == nullptr || std::sscanf(result.report.c_str(), "%lu %d", &line, &reported) != 2 ||
      reported != result.exit_code || line < 1 || line > lines.size()) {
    return std::nullopt;
  }
  // The player last: a line too long for the screen loses the end of it.
  char text[64];
  std::snprintf(text, sizeof text, "Player %s (exit code %d): ", what, result.exit_code);
  return text + lines[line - 1].player;
}

}  // namespace sonapick
