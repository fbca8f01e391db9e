/*
 * Finds positions by text in a flat table, with the texts left in the caller's list. build() and
 * add() make room through reserve() before they probe, and find() relies on the empty slot this
 * leaves to end its loop.
 */
#include "platform/files/name_index.h"

namespace sonapick {

void NameIndex::build(const std::vector<std::string>& names) {
  slots_.clear();
  used_ = 0;
  reserve(names, names.size());
  for (size_t i = 0; i < names.size(); ++i) add(names, i);
}

bool NameIndex::add(const std::vector<std::string>& names, size_t i) {
  reserve(names, used_ + 1);
  const size_t mask = slots_.size() - 1;
  for (size_t at = hash(names[i]) & mask;; at = (at + 1) & mask) {
    if (slots_[at] == 0) {
      slots_[at] = static_cast<uint32_t>(i + 1);
      ++used_;
      return true;
    }
    if (names[slots_[at] - 1] == names[i]) return false;
  }
}

std::optional<size_t> NameIndex::find(const std::vector<std::string>& names,
                                      std::string_view name) const {
  if (slots_.empty()) return std::nullopt;
  const size_t mask = slots_.size() - 1;
  for (size_t at = hash(name) & mask;; at = (at + 1) & mask) {
    if (slots_[at] == 0) return std::nullopt;
    if (names[slots_[at] - 1] == name) return slots_[at] - 1;
  }
}

// At most half the slots in use, so that probes stay short and one is
// always empty.
void NameIndex::reserve(const std::vector<std::string>& names, size_t count) {
  if (!slots_.empty() && 2 * count <= slots_.size()) return;
  // Capacity stays a power of two so that masking works as a modulo: a ninth name needs 18 slots,
  // so 16 grow to 32.
  size_t capacity = 16;
  while (capacity < 2 * count) capacity <<= 1;
  std::vector<uint32_t> old = std::move(slots_);
  slots_.assign(capacity, 0);
  const size_t mask = capacity - 1;
  for (uint32_t slot : old) {
    if (slot == 0) continue;
    // Slots keep no hashes, so moving them reads the texts again, which names must still hold.
    size_t at = hash(names[slot - 1]) & mask;
    while (slots_[at] != 0) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}

}  // namespace sonapick
