/*
 * Keeps many strings in one byte block, with a span marking where each begins and ends. Appending,
 * replacing and erasing adjust the spans and count abandoned bytes in unused_, so the block's size
 * less unused_ is always the sum of the span lengths. Replacing and erasing then check whether
 * repacking pays.
 */
#include "catalogue/host_names.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace sonapick {

void HostNames::reserve(size_t count, size_t bytes) {
  spans_.reserve(count);
  bytes_.reserve(bytes);
}

uint32_t HostNames::store(std::string_view name) {
  constexpr size_t kLimit = std::numeric_limits<uint32_t>::max();
  // Subtracting from the limit, rather than adding the sizes, cannot wrap around.
  if (name.size() > kLimit - bytes_.size()) throw std::bad_alloc();
  const auto offset = static_cast<uint32_t>(bytes_.size());
  bytes_.append(name);
  return offset;
}

void HostNames::append(std::string_view name) {
  const uint32_t offset = store(name);
  try {
    spans_.push_back({offset, static_cast<uint32_t>(name.size())});
  } catch (const std::bad_alloc&) {
    // Drops the bytes just stored; otherwise they would belong to no span and be missing from
    // unused_.
    bytes_.resize(offset);
    throw;
  }
}

void HostNames::set(size_t index, std::string_view name) {
  Span& span = spans_[index];
  if (name.size() <= span.length) {
    // The new name fits where the old one was.
    if (!name.empty()) std::memmove(bytes_.data() + span.offset, name.data(), name.size());
    unused_ += span.length - name.size();
    span.length = static_cast<uint32_t>(name.size());
  } else {
    // store may throw, so it runs before unused_ and the span change.
    const uint32_t offset = store(name);
    unused_ += span.length;
    span = {offset, static_cast<uint32_t>(name.size())};
  }
  pack_if_wasteful();
}

void HostNames::erase(size_t index) {
  unused_ += spans_[index].length;
  spans_.erase(spans_.begin() + static_cast<std::ptrdiff_t>(index));
  pack_if_wasteful();
}

void HostNames::clear() {
  bytes_.clear();
  spans_.clear();
  unused_ = 0;
}

bool HostNames::take_block(std::string&& block, size_t count) {
  if (block.size() > std::numeric_limits<uint32_t>::max()) return false;
  if (!block.empty() && block.back() != '\0') return false;
  if (static_cast<size_t>(std::count(block.begin(), block.end(), '\0')) != count) return false;
  // Built aside so that a failed allocation leaves the old names intact. "A\0BC\0" with count 2
  // gives spans {0,1} and {2,2}, and 2 unused bytes.
  std::vector<Span> spans;
  spans.reserve(count);
  size_t at = 0;
  while (at < block.size()) {
    const size_t end = block.find('\0', at);
    spans.push_back({static_cast<uint32_t>(at), static_cast<uint32_t>(end - at)});
    at = end + 1;
  }
  bytes_ = std::move(block);
  spans_ = std::move(spans);
  unused_ = count;  // the NULs
  return true;
}

void HostNames::pack_if_wasteful() {
  const size_t used = bytes_.size() - unused_;
  // With 5000 bytes unused, 4000 in use are repacked but 6000 are not.
  if (unused_ < 4096 || unused_ < used) return;
  // Packing is only a saving: when there is no memory for it, the block
  // stays as it is.
  try {
    std::string packed;
    packed.reserve(used);  // the only allocation: the spans change after it
    for (Span& span : spans_) {
      const auto offset = static_cast<uint32_t>(packed.size());
      packed.append(bytes_, span.offset, span.length);
      span.offset = offset;
    }
    bytes_ = std::move(packed);
    unused_ = 0;
  } catch (const std::bad_alloc&) {
  }
}

}  // namespace sonapick
