#include "catalogue/ordering.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

namespace sonapick {
namespace {

// strncmp over unsigned bytes, also bounded by the field the texts live in:
// stops at the first difference, after a NUL common to both, or after limit
// bytes. Gives -1, 0 or +1.
int CompareBounded(const char* a, const char* b, size_t limit) {
  for (size_t k = 0; k < limit; ++k) {
    auto x = static_cast<unsigned char>(a[k]);
    auto y = static_cast<unsigned char>(b[k]);
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
  return 0;
}

// The text after the first "." of a name; a name without one has the empty
// extension (its terminating NUL).
const char* ExtensionOf(const FileRecord& record) {
  constexpr size_t field = sizeof(record.FileName);
  for (size_t k = 0; k < field && record.FileName[k] != '\0'; ++k) {
    if (record.FileName[k] == '.') return record.FileName + k + 1;
  }
  return "";
}

// The bytes that CompareByExtension looks at: up to 3 of the extension,
// then up to 8 of the name, each ending at its NUL and padded with zeros, as
// one big-endian number (the extension's bytes and the name's first five
// high, the name's last three low), so that the order of keys is the order
// of the comparison. The record's index travels with its key.
struct ExtensionKey {
  uint64_t high = 0;
  uint32_t low = 0;
  uint16_t record = 0;
  bool operator<(const ExtensionKey& other) const {
    return high != other.high ? high < other.high : low < other.low;
  }
};

ExtensionKey ExtensionKeyOf(const FileRecord& record, uint16_t index) {
  std::array<uint8_t, 11> bytes{};
  const char* extension = ExtensionOf(record);
  for (size_t k = 0; k < 3 && extension[k] != '\0'; ++k)
    bytes[k] = static_cast<uint8_t>(extension[k]);
  for (size_t k = 0; k < 8 && record.FileName[k] != '\0'; ++k)
    bytes[3 + k] = static_cast<uint8_t>(record.FileName[k]);
  ExtensionKey key;
  for (size_t k = 0; k < 8; ++k) key.high = key.high << 8 | bytes[k];
  for (size_t k = 8; k < 11; ++k) key.low = key.low << 8 | bytes[k];
  key.record = index;
  return key;
}

}  // namespace

int16_t CompareByExtension(const Catalogue& catalogue, uint16_t a, uint16_t b) {
  const FileRecord& ra = *catalogue.RecordTable[a];
  const FileRecord& rb = *catalogue.RecordTable[b];
  // The dot is at most at byte 11, so three bytes from its successor stay
  // inside the 13-byte field.
  int e = 1000 * CompareBounded(ExtensionOf(ra), ExtensionOf(rb), 3);
  int n = CompareBounded(ra.FileName, rb.FileName, 8);
  return static_cast<int16_t>(e + n);
}

int16_t CompareByDescription(const Catalogue& catalogue, uint16_t a, uint16_t b) {
  const FileRecord& ra = *catalogue.RecordTable[a];
  const FileRecord& rb = *catalogue.RecordTable[b];
  return static_cast<int16_t>(
      CompareBounded(ra.Description, rb.Description, sizeof(ra.Description)));
}

void SortCatalogue(Catalogue& catalogue) {
  const uint16_t count = catalogue.RecordCount;
  for (uint16_t i = 0; i < count; ++i) catalogue.OrderIndex[i] = i;
  auto* first = catalogue.OrderIndex.data();
  if (catalogue.SortMode == ExtensionOrder) {
    // CompareByExtension's order as one number a record: the sort then
    // reads no record, and moves keys rather than indexes into them.
    std::vector<ExtensionKey> keys(count);
    for (uint16_t i = 0; i < count; ++i) keys[i] = ExtensionKeyOf(*catalogue.RecordTable[i], i);
    std::sort(keys.begin(), keys.end());
    for (uint16_t i = 0; i < count; ++i) first[i] = keys[i].record;
  } else {
    std::sort(first, first + count, [&catalogue](uint16_t a, uint16_t b) {
      return CompareByDescription(catalogue, a, b) < 0;
    });
  }
}

void RemoveEntry(Catalogue& catalogue, uint16_t position) {
  // The browser passes the cursor's entry; a position without one is ignored
  // rather than removing some other record.
  if (position >= catalogue.RecordCount) return;
  const uint16_t record = catalogue.OrderIndex[position];
  if (record >= catalogue.RecordCount) return;
  catalogue.RemoveRecord(record);
  catalogue.SortMode = ExtensionOrder;
  // Record indexes above the removed one have shifted, so tags are dropped
  // rather than renumbered, and the order is built again.
  catalogue.ResetViews();
  SortCatalogue(catalogue);
}

PrefixResult PrefixMatch(const char* name, const char* text) {
  for (int16_t k = 0;; ++k) {
    auto t = static_cast<unsigned char>(text[k]);
    if (t == 0) return {-1, 0};
    // A name shorter than the text differs at its terminating NUL.
    auto c = static_cast<unsigned char>(name[k]);
    if (c != t) return {k, static_cast<uint8_t>(c > t ? c - t : t - c)};
  }
}

uint16_t FindByName(const Catalogue& catalogue, const char* text) {
  int16_t best_length = -1;
  int best_difference = 255;
  uint16_t best_position = 0;
  for (uint16_t i = 0; i < catalogue.RecordCount; ++i) {
    const FileRecord* record = catalogue.RecordAtPosition(i);
    if (record == nullptr) continue;
    PrefixResult match = PrefixMatch(record->FileName, text);
    if (match.length == -1) return i;
    if (match.length > best_length) {
      best_position = i;
      best_length = match.length;
      best_difference = match.difference;
    } else if (match.length == best_length && match.difference < best_difference) {
      best_position = i;
      best_difference = match.difference;
    }
  }
  return best_position;
}

}  // namespace sonapick
