// DOS names: the 8.3 form, ASCII upper-casing and wildcard matching.
// Pure text functions, shared by the host file system and the in-memory one.
#pragma once

#include <string>
#include <string_view>

namespace sonapick {

// ASCII letters a-z to upper case; every other byte unchanged.
std::string dos_upper(std::string_view text);
bool dos_equal_nocase(std::string_view a, std::string_view b);

// True when name is a valid 8.3 name: 1 to 8 name characters, optionally a
// dot and 1 to 3 extension characters, each from A-Z a-z 0-9 and
// ! # $ % & ' ( ) - @ ^ _ ` { } ~.
bool is_valid_83(std::string_view name);
bool is_dos_name_char(unsigned char c);

// DOS wildcard matching on the 11-character form: name and pattern are split
// into 8 name and 3 extension characters, blank padded; * fills the rest of
// its part with ?, and ? matches any character, the padding included. Letter
// case does not matter. So "*.MOD" matches "song.mod", "*.*" everything and
// "*" only names without an extension.
bool dos_match(std::string_view pattern, std::string_view name);

// Splits "DIR/MASK" at its last "/": {"DIR", "MASK"}; without a "/" the
// directory is empty (the current one). "/MASK" gives {"/", "MASK"}.
struct SplitPath {
  std::string_view dir;
  std::string_view name;
};
SplitPath split_last_component(std::string_view path);

}  // namespace sonapick
