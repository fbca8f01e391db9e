// Positions in a list of names by their text, in one flat table (open
// addressing, linear probing): a lookup touches a slot or two and the name it
// finds. The index holds positions only; every call is given the list, which
// may grow between calls but must keep the texts of the positions added.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sonapick {

class NameIndex {
 public:
  // An index of every position of names; where texts repeat, the first
  // position keeps the text.
  void build(const std::vector<std::string>& names);
  // Adds position i unless its text is in already (then false).
  bool add(const std::vector<std::string>& names, size_t i);
  std::optional<size_t> find(const std::vector<std::string>& names, std::string_view name) const;

 private:
  // Room for count positions without growing.
  void reserve(const std::vector<std::string>& names, size_t count);
  // FNV-1a: names are short.
  static size_t hash(std::string_view text) {
    uint64_t h = 0xcbf29ce484222325ULL;
    for (unsigned char c : text) {
      h ^= c;
      h *= 0x100000001b3ULL;
    }
    return static_cast<size_t>(h ^ (h >> 29));
  }

  std::vector<uint32_t> slots_;  // position + 1, or 0 for an empty slot
  size_t used_ = 0;
};

}  // namespace sonapick
