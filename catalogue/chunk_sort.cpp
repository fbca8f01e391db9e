#include "catalogue/chunk_sort.h"

#include <algorithm>
#include <array>
#include <utility>

namespace sonapick {
namespace {

// Runs shorter than this are sorted by comparing; longer ones by the digits
// of their chunks, which costs a pass over the run per digit that differs.
constexpr size_t kRadixRun = 1024;
// A digit's bits: 6 passes for a chunk, each with a table of 2048 counts.
constexpr int kDigitBits = 11;
constexpr int kDigits = (64 + kDigitBits - 1) / kDigitBits;
constexpr uint64_t kDigitMask = (uint64_t{1} << kDigitBits) - 1;

}  // namespace

void sort_by_chunk(SortKey* keys, SortKey* scratch, size_t count) {
  if (count < kRadixRun) {
    // The record index takes part, so that equal chunks keep record order
    // as the radix passes keep the order they meet.
    std::sort(keys, keys + count);
    return;
  }
  // Least significant digit first, passing over digits that are the same
  // in every key.
  auto digit = [](const SortKey& key, int d) {
    return (key.chunk >> (kDigitBits * d)) & kDigitMask;
  };
  std::vector<std::array<uint32_t, size_t{1} << kDigitBits>> counts(kDigits);
  for (size_t i = 0; i < count; ++i) {
    for (int d = 0; d < kDigits; ++d) ++counts[d][digit(keys[i], d)];
  }
  SortKey* from = keys;
  SortKey* to = scratch;
  for (int d = 0; d < kDigits; ++d) {
    auto& places = counts[d];
    if (places[digit(from[0], d)] == count) continue;  // one value for all
    uint32_t next = 0;
    for (uint32_t& place : places) next += std::exchange(place, next);
    for (size_t i = 0; i < count; ++i) to[places[digit(from[i], d)]++] = from[i];
    std::swap(from, to);
  }
  if (from != keys) std::copy(from, from + count, keys);
}

}  // namespace sonapick
