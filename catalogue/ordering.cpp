#include "catalogue/ordering.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "catalogue/chunk_sort.h"

namespace sonapick {
namespace {

// strncmp over unsigned bytes, also bounded by the field the texts live in:
// stops at the first difference, after a NUL common to both, or after limit
// bytes. Gives -1, 0 or +1.
int compare_bounded(const char* a, const char* b, size_t limit) {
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
const char* extension_of(const FileRecord& record) {
  constexpr size_t field = sizeof(record.FileName);
  for (size_t k = 0; k < field && record.FileName[k] != '\0'; ++k) {
    if (record.FileName[k] == '.') return record.FileName + k + 1;
  }
  return "";
}

// Bytes first to first + width of a text that ends at its NUL or after limit
// bytes, as a big-endian number with zeros past the end: comparing such
// numbers compares the texts' bytes there as compare_bounded does.
uint64_t big_endian(const char* text, size_t limit, size_t first, size_t width) {
  const size_t end = std::min(limit, first + width);
  size_t length = 0;
  while (length < end && text[length] != '\0') ++length;
  uint64_t value = 0;
  for (size_t k = first; k < first + width; ++k)
    value = value << 8 | (k < length ? static_cast<uint8_t>(text[k]) : 0);
  return value;
}

// Bytes first to first + 8 of a description that has no NUL before first,
// as big_endian gives them, taken as one word: the part of the record from
// there is read 8 bytes at once (the last word runs past the field into the
// record's other fields, which are masked off).
uint64_t description_chunk(const FileRecord& record, size_t first) {
  static_assert(offsetof(FileRecord, Description) + 48 <= sizeof(FileRecord));
  uint64_t word;  // little-endian: the text's first byte lowest
  std::memcpy(
      &word, reinterpret_cast<const char*>(&record) + offsetof(FileRecord, Description) + first, 8);
  size_t keep = std::min<size_t>(8, sizeof(record.Description) - first);
  // The lowest flagged byte is the first zero byte (higher flags may be wrong).
  const uint64_t zeros = (word - 0x0101010101010101u) & ~word & 0x8080808080808080u;
  if (zeros != 0) keep = std::min<size_t>(keep, static_cast<size_t>(std::countr_zero(zeros)) / 8);
  if (keep < 8) word &= (uint64_t{1} << (8 * keep)) - 1;
  return __builtin_bswap64(word);
}

// The keys of the two orders for sort_by_chunks: for ExtensionOrder up to 3
// bytes of the extension, then up to 8 of the name (two chunks); for
// DescriptionOrder the whole title (at most 41 bytes, six chunks). A chunk is
// asked for only where the earlier ones went on.
struct OrderChunks {
  const Catalogue& catalogue;
  bool by_extension;
  uint64_t operator()(uint32_t record, int level) const {
    const FileRecord& r = *catalogue.Record(record);
    if (by_extension) {
      if (level == 0)
        return big_endian(extension_of(r), 3, 0, 3) << 40 | big_endian(r.FileName, 8, 0, 5);
      return big_endian(r.FileName, 8, 5, 3) << 40;
    }
    return description_chunk(r, static_cast<size_t>(8 * level));
  }
  bool goes_on(uint64_t chunk, int level) const {
    return by_extension ? level == 0 : level < 5 && (chunk & 0xFF) != 0;
  }
};

// The order of every record by one comparison, equal ones by record index,
// sorted in place; for want of memory for keys.
template <typename Compare>
void sort_by_comparing(std::vector<uint32_t>& order, Compare compare) {
  std::sort(order.begin(), order.end(), [&compare](uint32_t a, uint32_t b) {
    const int c = compare(a, b);
    return c != 0 ? c < 0 : a < b;
  });
}

}  // namespace

int16_t CompareByExtension(const Catalogue& catalogue, uint32_t a, uint32_t b) {
  const FileRecord& ra = *catalogue.Record(a);
  const FileRecord& rb = *catalogue.Record(b);
  // The dot is at most at byte 11, so three bytes from its successor stay
  // inside the 13-byte field.
  int e = 1000 * compare_bounded(extension_of(ra), extension_of(rb), 3);
  int n = compare_bounded(ra.FileName, rb.FileName, 8);
  return static_cast<int16_t>(e + n);
}

int16_t CompareByDescription(const Catalogue& catalogue, uint32_t a, uint32_t b) {
  const FileRecord& ra = *catalogue.Record(a);
  const FileRecord& rb = *catalogue.Record(b);
  return static_cast<int16_t>(
      compare_bounded(ra.Description, rb.Description, sizeof(ra.Description)));
}

void SortCatalogue(Catalogue& catalogue) {
  const uint32_t count = catalogue.RecordCount;
  const bool by_extension = catalogue.SortMode == ExtensionOrder;
  // The list has room for every record: filling it needs no memory.
  std::vector<uint32_t>& order = catalogue.order_entries();
  order.resize(count);
  try {
    // The keys as numbers beside their records' indexes: the sort moves
    // numbers rather than indexes into records, and reads a record again
    // only where its key ties with another's so far.
    sort_records(count, OrderChunks{catalogue, by_extension}, order.data());
  } catch (const std::bad_alloc&) {
    for (uint32_t i = 0; i < count; ++i) order[i] = i;
    if (by_extension) {
      sort_by_comparing(
          order, [&](uint32_t a, uint32_t b) { return CompareByExtension(catalogue, a, b); });
    } else {
      sort_by_comparing(
          order, [&](uint32_t a, uint32_t b) { return CompareByDescription(catalogue, a, b); });
    }
  }
  catalogue.order_sorted(by_extension);
}

void RemoveEntry(Catalogue& catalogue, uint32_t position) {
  // The browser passes the cursor's entry; a position without one is ignored
  // rather than removing some other record.
  const uint32_t record = catalogue.OrderIndex[position];
  if (record >= catalogue.RecordCount) return;
  // A list in ExtensionOrder stays in it without the record (equal entries
  // keep record order, which the removal keeps); any other is sorted again.
  const bool stays_in_order = catalogue.in_extension_order_;
  catalogue.RemoveRecord(record);
  catalogue.SortMode = ExtensionOrder;
  // Tags are dropped rather than renumbered.
  catalogue.ClearTags();
  if (!stays_in_order) {
    catalogue.ResetViews();
    SortCatalogue(catalogue);
  }
}

PrefixResult PrefixMatch(const char* name, const char* text) {
  return match_prefix(name, text, false);
}

uint32_t FindByName(const Catalogue& catalogue, const char* text) {
  return catalogue.find_best(SearchName::FileName, text);
}

uint32_t FindByHostName(const Catalogue& catalogue, std::string_view text) {
  return catalogue.find_best(SearchName::HostName, text);
}

}  // namespace sonapick
