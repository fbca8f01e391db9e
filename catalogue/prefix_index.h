// The name search: which list position best matches a typed text.
//
// The rule, for the DOS names and the host names alike: the first entry in
// list order whose name begins with the text; failing that, among the entries
// whose names share the longest beginning with the text, the one whose next
// byte is numerically closest to the text's byte there (a name that ends
// there counts as a zero byte), the earliest in list order among equals.
// Names and text are compared as bytes; for host names, and for the text
// searched in them, the ASCII letters are taken in upper case first. A
// character outside ASCII is its UTF-8 bytes, each from 80h up: it is closer
// to no typed ASCII character than any ASCII character is, so for a long
// UTF-8 name the best match is decided by its leading ASCII part.
//
// match_prefix and best_match_by_walk apply the rule as written, entry by entry.
// PrefixIndex gives the same answers in logarithmic time: the records sorted
// by name, each with its list position, and the smallest position of every
// block of that order. Its sorting follows changes of the records; its
// positions follow the list order; both are brought up to date at the first
// search after a change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace sonapick {

struct Catalogue;

// Which name of a record a search matches.
enum class SearchName {
  FileName,  // the DOS name as stored, byte for byte
  HostName,  // the name on disk (the DOS name while that is not known), ASCII letters folded
};

// How far a name matches a text: length -1 when the name begins with the
// whole text, else the length of their common beginning and the absolute
// difference of the first pair of bytes that differ.
struct PrefixResult {
  int32_t length;
  uint8_t difference;
};
PrefixResult match_prefix(std::string_view name, std::string_view text, bool fold_case);

// The rule applied to every listed entry in list order; 0 when none is listed.
uint32_t best_match_by_walk(const Catalogue& catalogue, SearchName which, std::string_view text);

class PrefixIndex {
 public:
  explicit PrefixIndex(SearchName which) : which_(which) {}

  // The records or their names changed: the sorting is made anew.
  void records_changed();
  // The list order changed: the positions are looked up anew.
  void order_changed() { positions_ready_ = false; }
  // A record was taken out and later record indexes moved down by one.
  void record_removed(uint32_t record);

  // The rule's list position for text, 0 when no entry is listed; nothing
  // when there is no memory to bring the index up to date.
  std::optional<uint32_t> find(const Catalogue& catalogue, std::string_view text);
  // Brings the sorting and the positions up to date now, so that the next
  // find() costs only its lookup; false when there is no memory for them.
  bool update(const Catalogue& catalogue);

 private:
  void sort(const Catalogue& catalogue);
  void look_up_positions(const Catalogue& catalogue);
  uint32_t lowest_position(size_t first, size_t last) const;

  SearchName which_;
  bool sorted_ = false;
  bool positions_ready_ = false;
  std::vector<uint32_t> records_;    // record indexes in name order
  std::vector<uint32_t> positions_;  // the list position of each
  std::vector<uint32_t> block_low_;  // the lowest position of each block of positions_
};

}  // namespace sonapick
