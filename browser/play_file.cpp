/*
 * Builds play file text, quoting only the paths; player and options go in as given.
 */
#include "browser/play_file.h"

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

std::string PlayFileText(const std::vector<PlayLine>& lines) {
  std::string text = "@echo off\n";
  for (const PlayLine& line : lines)
    text += line.player + " " + line.options + " " + ShellQuote(line.path) + "\n";
  text += "exit\n";
  return text;
}

}  // namespace sonapick
