// Sorting records by keys of bytes, compared from the left as unsigned
// values with a shorter key first: the keys are taken 8 bytes at a time as
// big-endian numbers (chunks), the records sorted by their first chunks,
// then each run of equal chunks by the next, and so on while the keys go on.
// Records with equal keys keep record order. Each pass is a radix sort over
// the chunks' digits, so the cost grows with the records and the bytes it
// takes to tell them apart, never with a comparison count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sonapick {

struct SortKey {
  uint64_t chunk;
  uint32_t record;
  bool operator<(const SortKey& other) const {
    return chunk != other.chunk ? chunk < other.chunk : record < other.record;
  }
};

// Sorts keys by chunk; equal chunks keep the order they are in.
void sort_by_chunk(SortKey* keys, SortKey* scratch, size_t count);

// Chunks is a key source with
//   uint64_t operator()(uint32_t record, int level) const  // chunk `level`
//   bool goes_on(uint64_t chunk, int level) const  // the key has more after it
// Sorts keys, in record order within each run of equal chunks before level,
// by their chunks from level on.
template <typename Chunks>
void sort_by_chunks(SortKey* keys, SortKey* scratch, size_t count, int level,
                    const Chunks& chunks) {
  sort_by_chunk(keys, scratch, count);
  for (size_t first = 0; first < count;) {
    size_t last = first + 1;
    while (last < count && keys[last].chunk == keys[first].chunk) ++last;
    if (last - first > 1 && chunks.goes_on(keys[first].chunk, level)) {
      for (size_t i = first; i < last; ++i) keys[i].chunk = chunks(keys[i].record, level + 1);
      sort_by_chunks(keys + first, scratch + first, last - first, level + 1, chunks);
    }
    first = last;
  }
}

// Puts records 0 to count - 1 into sorted (count places) in key order. May
// throw std::bad_alloc; then sorted holds them in some order.
template <typename Chunks>
void sort_records(uint32_t count, const Chunks& chunks, uint32_t* sorted) {
  std::vector<SortKey> keys(count);
  std::vector<SortKey> scratch(count);
  for (uint32_t i = 0; i < count; ++i) keys[i] = {chunks(i, 0), i};
  sort_by_chunks(keys.data(), scratch.data(), count, 0, chunks);
  for (uint32_t i = 0; i < count; ++i) sorted[i] = keys[i].record;
}

}  // namespace sonapick
