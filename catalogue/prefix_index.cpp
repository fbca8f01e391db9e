#include "catalogue/prefix_index.h"

#include <algorithm>
#include <new>

#include "catalogue/catalogue.h"
#include "catalogue/chunk_sort.h"

namespace sonapick {
namespace {

// Positions are kept per block of this many entries of the name order, so
// that the lowest position in a range of it takes at most two part blocks
// and a block minimum per block between.
constexpr size_t kBlock = 64;

uint8_t folded(char c, bool fold_case) {
  const auto byte = static_cast<uint8_t>(c);
  return fold_case && byte >= 'a' && byte <= 'z' ? static_cast<uint8_t>(byte - 'a' + 'A') : byte;
}

// The byte of a name at a place, a zero byte where the name has ended.
uint8_t byte_at(std::string_view name, size_t at, bool fold_case) {
  return at < name.size() ? folded(name[at], fold_case) : 0;
}

// The length of the common beginning of two names, both folded.
size_t common_length(std::string_view a, std::string_view b, bool fold_case) {
  const size_t n = std::min(a.size(), b.size());
  size_t k = 0;
  while (k < n && folded(a[k], fold_case) == folded(b[k], fold_case)) ++k;
  return k;
}

// The byte order of two names, both folded (a beginning sorts first): <0,
// 0 or >0.
int compare(std::string_view a, std::string_view b, bool fold_case) {
  const size_t k = common_length(a, b, fold_case);
  if (k == a.size() || k == b.size()) return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
  return folded(a[k], fold_case) < folded(b[k], fold_case) ? -1 : 1;
}

// The names in 8-byte chunks for sort_records, folded and zero past the end.
struct NameChunks {
  const Catalogue& catalogue;
  SearchName which;
  uint64_t operator()(uint32_t record, int level) const {
    const std::string_view name = catalogue.searched_name(record, which);
    const auto first = static_cast<size_t>(8 * level);
    uint64_t chunk = 0;
    for (size_t k = first; k < first + 8; ++k)
      chunk = chunk << 8 | byte_at(name, k, which == SearchName::HostName);
    return chunk;
  }
  // A name has no NUL: one that ends within a chunk leaves its last byte zero.
  bool goes_on(uint64_t chunk, int) const { return (chunk & 0xFF) != 0; }
};

}  // namespace

PrefixResult match_prefix(std::string_view name, std::string_view text, bool fold_case) {
  for (size_t k = 0; k < text.size(); ++k) {
    const uint8_t t = folded(text[k], fold_case);
    // A name shorter than the text differs at its end, as a zero byte.
    const uint8_t c = byte_at(name, k, fold_case);
    if (c != t) return {static_cast<int32_t>(k), static_cast<uint8_t>(c > t ? c - t : t - c)};
  }
  return {-1, 0};
}

uint32_t best_match_by_walk(const Catalogue& catalogue, SearchName which, std::string_view text) {
  const bool fold = which == SearchName::HostName;
  int32_t best_length = -1;
  int best_difference = 255;
  uint32_t best_position = 0;
  for (uint32_t i = 0; i < catalogue.OrderIndex.size(); ++i) {
    const uint32_t record = catalogue.OrderIndex[i];
    if (record >= catalogue.RecordCount) continue;
    const PrefixResult match = match_prefix(catalogue.searched_name(record, which), text, fold);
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

void PrefixIndex::records_changed() {
  sorted_ = false;
  positions_ready_ = false;
}

void PrefixIndex::record_removed(uint32_t record) {
  positions_ready_ = false;
  if (!sorted_) return;
  auto kept = records_.begin();
  for (uint32_t r : records_) {
    if (r == record) continue;
    *kept++ = r > record ? r - 1 : r;
  }
  records_.erase(kept, records_.end());
}

void PrefixIndex::sort(const Catalogue& catalogue) {
  records_.resize(catalogue.RecordCount);
  sort_records(catalogue.RecordCount, NameChunks{catalogue, which_}, records_.data());
  sorted_ = true;
}

void PrefixIndex::look_up_positions(const Catalogue& catalogue) {
  const size_t count = records_.size();
  std::vector<uint32_t> position_of(count, NoEntry);
  for (uint32_t p = 0; p < catalogue.OrderIndex.size(); ++p) {
    const uint32_t record = catalogue.OrderIndex[p];
    if (record < count) position_of[record] = p;
  }
  positions_.resize(count);
  block_low_.assign((count + kBlock - 1) / kBlock, NoEntry);
  for (size_t j = 0; j < count; ++j) {
    positions_[j] = position_of[records_[j]];
    uint32_t& low = block_low_[j / kBlock];
    low = std::min(low, positions_[j]);
  }
  positions_ready_ = true;
}

bool PrefixIndex::update(const Catalogue& catalogue) {
  try {
    if (!sorted_) sort(catalogue);
    if (!positions_ready_) look_up_positions(catalogue);
    return true;
  } catch (const std::bad_alloc&) {
    sorted_ = false;
    positions_ready_ = false;
    return false;
  }
}

uint32_t PrefixIndex::lowest_position(size_t first, size_t last) const {
  uint32_t low = NoEntry;
  size_t j = first;
  for (; j < last && j % kBlock != 0; ++j) low = std::min(low, positions_[j]);
  for (; j + kBlock <= last; j += kBlock) low = std::min(low, block_low_[j / kBlock]);
  for (; j < last; ++j) low = std::min(low, positions_[j]);
  return low;
}

std::optional<uint32_t> PrefixIndex::find(const Catalogue& catalogue, std::string_view text) {
  if (!update(catalogue)) return std::nullopt;
  const size_t count = records_.size();
  if (count == 0) return 0;
  const bool fold = which_ == SearchName::HostName;
  const std::string_view t = text;
  auto name = [&](size_t j) { return catalogue.searched_name(records_[j], which_); };
  auto begins_with_text = [&](size_t j) { return common_length(name(j), t, fold) == t.size(); };
  // The places of the name order from first to last (exclusive) for which
  // a test holds on a leading part and fails after it.
  auto first_failing = [](size_t first, size_t last, auto holds) {
    while (first < last) {
      const size_t middle = first + (last - first) / 2;
      if (holds(middle)) {
        first = middle + 1;
      } else {
        last = middle;
      }
    }
    return first;
  };

  // The first name that does not sort before the text.
  const size_t at =
      first_failing(0, count, [&](size_t j) { return compare(name(j), t, fold) < 0; });
  if (at < count && begins_with_text(at)) {
    // The names that begin with the text follow one another from there.
    const size_t end = first_failing(at, count, begins_with_text);
    const uint32_t position = lowest_position(at, end);
    return position == NoEntry ? 0 : position;
  }

  // No name begins with the text. The longest common beginning is had by a
  // neighbour of the place where the text would sort: the name before it
  // (its next byte is below the text's) or the name at it (above).
  const long below = at > 0 ? static_cast<long>(common_length(name(at - 1), t, fold)) : -1;
  const long above = at < count ? static_cast<long>(common_length(name(at), t, fold)) : -1;
  const long length = std::max(below, above);
  const auto k = static_cast<size_t>(length);
  const uint8_t wanted = folded(t[k], fold);
  // The names that share the common beginning and the neighbour's next byte.
  auto shares = [&](size_t j, uint8_t next) {
    const std::string_view n = name(j);
    return common_length(n, t, fold) >= k && byte_at(n, k, fold) == next;
  };
  uint32_t best = NoEntry;
  int below_difference = 256, above_difference = 256;
  uint8_t below_next = 0, above_next = 0;
  if (below == length) {
    below_next = byte_at(name(at - 1), k, fold);
    below_difference = wanted - below_next;
  }
  if (above == length) {
    above_next = byte_at(name(at), k, fold);
    above_difference = above_next - wanted;
  }
  if (below == length && below_difference <= above_difference) {
    const size_t first = first_failing(0, at, [&](size_t j) { return !shares(j, below_next); });
    best = std::min(best, lowest_position(first, at));
  }
  if (above == length && above_difference <= below_difference) {
    const size_t end = first_failing(at, count, [&](size_t j) { return shares(j, above_next); });
    best = std::min(best, lowest_position(at, end));
  }
  return best == NoEntry ? 0 : best;
}

}  // namespace sonapick
