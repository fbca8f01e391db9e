// One name per record, of any length, all kept in one block of bytes: a
// span (offset and length) per name instead of an allocation per name.
// A name that is set again or erased leaves its old bytes unused in the
// block; the block is packed anew once they outweigh the names in use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sonapick {

class HostNames {
 public:
  size_t size() const { return spans_.size(); }
  std::string_view operator[](size_t index) const {
    const Span& span = spans_[index];
    return std::string_view(bytes_.data() + span.offset, span.length);
  }

  // Room for count names of bytes bytes in all, so that appending them does
  // not move the block again and again. May throw std::bad_alloc.
  void reserve(size_t count, size_t bytes);
  // A name after the last. May throw std::bad_alloc; then nothing changed.
  void append(std::string_view name);
  // Replaces a name. May throw std::bad_alloc; then nothing changed.
  void set(size_t index, std::string_view name);
  // Takes a name out; later names move down one place.
  void erase(size_t index);
  void clear();
  // Takes a block of names, each followed by a NUL, as it is, so that the
  // names need no copy. False (nothing changed) unless the block holds
  // exactly count names. May throw std::bad_alloc; then nothing changed.
  bool take_block(std::string&& block, size_t count);

 private:
  struct Span {
    uint32_t offset;
    uint32_t length;
  };
  // The name's bytes at the end of the block, and where they begin; throws
  // std::bad_alloc, too, when the block would outgrow 32-bit offsets.
  uint32_t store(std::string_view name);
  void pack_if_wasteful();

  std::string bytes_;
  std::vector<Span> spans_;
  size_t unused_ = 0;  // bytes of the block that no span covers
};

}  // namespace sonapick
