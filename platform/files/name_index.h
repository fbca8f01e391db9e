// Lists of names and their indexes.
//
// NameTable holds many short names one after the other in one buffer, each
// ended by a NUL, so that a directory of thousands of files costs no heap
// block a name. NameIndex finds positions in a list of names by their text,
// in one flat table (open addressing, linear probing): a lookup touches a
// slot or two and the name it finds. The index holds positions only; every
// call is given the list (a NameTable or a vector of strings), which may
// grow between calls but must keep the texts of the positions added. Both
// take their memory from a memory resource, by default the heap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory_resource>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sonapick {

class NameTable {
 public:
  NameTable() = default;
  explicit NameTable(std::pmr::memory_resource* memory) : text_(memory), starts_(memory) {}
  // Room for this many more names, of this many bytes in all.
  void reserve_more(size_t names, size_t bytes) {
    starts_.reserve(starts_.size() + names + 1);
    text_.reserve(text_.size() + bytes + names);
  }
  void add(std::string_view name) {
    if (starts_.empty()) starts_.push_back(0);
    text_.append(name);
    text_.push_back('\0');
    starts_.push_back(static_cast<uint32_t>(text_.size()));
  }
  size_t size() const { return starts_.empty() ? 0 : starts_.size() - 1; }
  bool empty() const { return size() == 0; }
  std::string_view operator[](size_t i) const {
    return std::string_view(text_.data() + starts_[i], starts_[i + 1] - starts_[i] - 1);
  }
  // The same, ended by a NUL, for a system call.
  const char* c_str(size_t i) const { return text_.data() + starts_[i]; }

 private:
  std::pmr::string text_;
  std::pmr::vector<uint32_t> starts_;  // name i is text_[starts_[i], starts_[i + 1] - 1)
};

class NameIndex {
 public:
  NameIndex() = default;
  explicit NameIndex(std::pmr::memory_resource* memory) : slots_(memory) {}
  // An index of every position of names; where texts repeat, the first
  // position keeps the text.
  template <typename Names>
  void build(const Names& names) {
    slots_.clear();
    used_ = 0;
    reserve(names, names.size());
    for (size_t i = 0; i < names.size(); ++i) add(names, i);
  }
  // Adds position i unless its text is in already (then false).
  template <typename Names>
  bool add(const Names& names, size_t i) {
    reserve(names, used_ + 1);
    const size_t mask = slots_.size() - 1;
    for (size_t at = hash(names[i]) & mask;; at = (at + 1) & mask) {
      if (slots_[at] == 0) {
        slots_[at] = static_cast<uint32_t>(i + 1);
        ++used_;
        return true;
      }
      if (std::string_view(names[slots_[at] - 1]) == std::string_view(names[i])) return false;
    }
  }
  template <typename Names>
  std::optional<size_t> find(const Names& names, std::string_view name) const {
    if (slots_.empty()) return std::nullopt;
    const size_t mask = slots_.size() - 1;
    for (size_t at = hash(name) & mask;; at = (at + 1) & mask) {
      if (slots_[at] == 0) return std::nullopt;
      if (std::string_view(names[slots_[at] - 1]) == name) return slots_[at] - 1;
    }
  }

 private:
  // Room for count positions without growing: at most half the slots in
  // use, so that probes stay short and one is always empty.
  template <typename Names>
  void reserve(const Names& names, size_t count) {
    if (!slots_.empty() && 2 * count <= slots_.size()) return;
    size_t capacity = 16;
    while (capacity < 2 * count) capacity <<= 1;
    std::pmr::vector<uint32_t> old = std::move(slots_);
    slots_.assign(capacity, 0);
    const size_t mask = capacity - 1;
    for (uint32_t slot : old) {
      if (slot == 0) continue;
      size_t at = hash(names[slot - 1]) & mask;
      while (slots_[at] != 0) at = (at + 1) & mask;
      slots_[at] = slot;
    }
  }
  // Eight bytes at a time, each word mixed in by a multiplication (the
  // last one overlapping the one before where the length is no multiple of
  // eight); the length goes in first.
  static size_t hash(std::string_view text) {
    constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ULL;
    const auto mix = [](uint64_t h, uint64_t word) {
      h = (h ^ word) * kMultiplier;
      return h ^ (h >> 32);
    };
    uint64_t h = (text.size() + 1) * kMultiplier;
    const char* at = text.data();
    const size_t size = text.size();
    uint64_t word = 0;
    if (size >= 8) {
      size_t done = 0;
      for (; done + 8 <= size; done += 8) {
        std::memcpy(&word, at + done, 8);
        h = mix(h, word);
      }
      if (done < size) {
        std::memcpy(&word, at + size - 8, 8);
        h = mix(h, word);
      }
    } else {
      for (size_t k = 0; k < size; ++k)
        word |= uint64_t{static_cast<unsigned char>(at[k])} << (8 * k);
      h = mix(h, word);
    }
    h *= 0xBF58476D1CE4E5B9ULL;
    return static_cast<size_t>(h ^ (h >> 31));
  }

  std::pmr::vector<uint32_t> slots_;  // position + 1, or 0 for an empty slot
  size_t used_ = 0;
};

}  // namespace sonapick
