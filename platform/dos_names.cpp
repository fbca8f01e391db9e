/*
 * Compares, checks and splits DOS names as plain text, with no file access and no state kept
 * between calls. Case folding goes through one ASCII-only helper, so the locale has no influence.
 * Wildcard matching turns pattern and name into the same fixed 11-byte form and compares them byte
 * by byte.
 */
#include "platform/dos_names.h"

#include <array>
#include <cstring>

namespace sonapick {

namespace {

constexpr char kPunctuation[] = "!#$%&'()-@^_`{}~";

unsigned char upper(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

// The 11-character form of a pattern or name: 8 name characters and 3
// extension characters, blank padded; a * fills the rest of its part with ?.
std::array<unsigned char, 11> eleven(std::string_view text) {
  std::array<unsigned char, 11> out;
  out.fill(' ');
  // The first dot splits the text, and characters beyond a part's width are dropped:
  // "longfilename.mod" becomes "LONGFILEMOD".
  size_t dot = text.find('.');
  std::string_view base = text.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
  auto fill = [&out](std::string_view part, size_t from, size_t width) {
    for (size_t i = 0; i < part.size() && i < width; ++i) {
      if (part[i] == '*') {
        for (size_t j = i; j < width; ++j) out[from + j] = '?';
        return;
      }
      out[from + i] = upper(static_cast<unsigned char>(part[i]));
    }
  };
  fill(base, 0, 8);
  fill(ext, 8, 3);
  return out;
}

}  // namespace

std::string dos_upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(upper(static_cast<unsigned char>(c)));
  return out;
}

bool dos_equal_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (upper(static_cast<unsigned char>(a[i])) != upper(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

bool is_dos_name_char(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  // strchr also finds the terminating zero, so a zero byte must be ruled out first.
  return c != 0 && std::strchr(kPunctuation, c) != nullptr;
}

bool is_valid_83(std::string_view name) {
  // A second dot falls into the extension and is refused there, as a dot is no name character.
  size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  if (base.empty() || base.size() > 8) return false;
  if (dot != std::string_view::npos) {
    std::string_view ext = name.substr(dot + 1);
    if (ext.empty() || ext.size() > 3) return false;
    for (unsigned char c : ext)
      if (!is_dos_name_char(c)) return false;
  }
  for (unsigned char c : base)
    if (!is_dos_name_char(c)) return false;
  return true;
}

bool dos_match(std::string_view pattern, std::string_view name) {
  auto p = eleven(pattern);
  auto n = eleven(name);
  for (size_t i = 0; i < 11; ++i) {
    // Only a ? in the pattern is wild; one in the name needs a ? opposite it.
    if (p[i] != '?' && p[i] != n[i]) return false;
  }
  return true;
}

SplitPath split_last_component(std::string_view path) {
  size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {{}, path};
  // The root keeps its slash, since an empty directory means the current one. Both views point
  // into the caller's text.
  if (slash == 0) return {path.substr(0, 1), path.substr(1)};
  return {path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace sonapick
