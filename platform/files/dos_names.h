// DOS names: the 8.3 form, ASCII upper-casing, wildcard matching, and the
// aliases that host names without a DOS name of their own receive.
// Pure text functions, shared by the host file system and the in-memory one.
//
// Alias form: up to 5 valid characters of the name (before its last dot),
// upper-cased, then "~" and a 2-character tail of digits and letters, then a
// dot and the first 3 valid characters of the last extension, e.g.
// "Space Debris.mod" -> "SPACE~4K.MOD". The tail is taken from a hash of the
// whole host name, so it does not depend on the other files; only when the
// candidate is already taken is the next one tried (other hash values, then
// longer tails with a shorter prefix, at last a plain counter).
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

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
// The same with the pattern made ready for matching many names, each in its
// 11-character form: matches(name) takes a few word operations (two
// overlapping 8-byte windows, bytes 0-7 and 3-10, each with the pattern's ?
// masked out).
using DosEleven = std::array<unsigned char, 11>;
DosEleven dos_eleven(std::string_view text);
class DosPattern {
 public:
  explicit DosPattern(const DosEleven& pattern);
  bool matches(const DosEleven& name) const {
    return ((window(name, 0) ^ value_[0]) & care_[0]) == 0 &&
           ((window(name, 3) ^ value_[1]) & care_[1]) == 0;
  }
  // Whether matching looks at the name part at all: "*.*", "*.MOD" and "*"
  // do not, and so match a host name by its DOS extension alone
  // (dos_extension_form), without its DOS name.
  bool needs_name() const { return care_[0] != 0; }
  // Whether every name matches ("*.*", "????????.???"): then no name needs
  // to be looked at.
  bool matches_all() const { return care_[0] == 0 && care_[1] == 0; }

 private:
  static uint64_t window(const DosEleven& text, size_t from) {
    uint64_t word;
    std::memcpy(&word, text.data() + from, sizeof word);
    return word;
  }
  uint64_t value_[2];
  uint64_t care_[2];  // 0xFF where the pattern has a character, 0 for ?
};

// The 11-character form of the DOS name that a host name gets, as far as
// its extension goes (the name part left blank): the same whether the name
// keeps its own form or gets an alias, so known without the other names of
// its directory. For a hidden name (a leading ".") it means nothing.
DosEleven dos_extension_form(std::string_view host_name);

// The DOS names of all entries of one directory, in the order of host_names
// (which may be in any order; "." and ".." are not expected). A valid 8.3
// name keeps its upper-cased form unless a name before it in byte order
// already has that form (case twins: "SONG.MOD" keeps it, "song.mod" gets an
// alias). Every other name gets an alias; aliases are handed out in the byte
// order of the host names. The result names are valid 8.3 names, unique
// without regard to case.
// When elevens is given, it receives each result's 11-character form. When
// byte_order is given, it lists the positions of host_names in the byte
// order of the names, which then need not be sorted again.
std::vector<std::string> assign_dos_names(const std::vector<std::string_view>& host_names,
                                          std::vector<DosEleven>* elevens = nullptr,
                                          const std::vector<uint32_t>* byte_order = nullptr);
std::vector<std::string> assign_dos_names(const std::vector<std::string>& host_names,
                                          std::vector<DosEleven>* elevens = nullptr,
                                          const std::vector<uint32_t>* byte_order = nullptr);

}  // namespace sonapick
