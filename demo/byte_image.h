// A growable byte image with endian-explicit writers: the counterpart of
// ByteReader, for building file contents in tests, benchmarks and the demo
// collection. Every write grows the image with zero bytes as far as it needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace sonapick {

class ByteImage {
 public:
  explicit ByteImage(size_t size = 0, uint8_t fill = 0) : bytes_(size, fill) {}

  ByteImage& text(size_t at, std::string_view s) {
    grow(at + s.size());
    for (size_t i = 0; i < s.size(); ++i) bytes_[at + i] = static_cast<uint8_t>(s[i]);
    return *this;
  }
  ByteImage& u8(size_t at, uint8_t v) {
    grow(at + 1);
    bytes_[at] = v;
    return *this;
  }
  ByteImage& u16le(size_t at, uint16_t v) {
    return u8(at, static_cast<uint8_t>(v)).u8(at + 1, static_cast<uint8_t>(v >> 8));
  }
  ByteImage& u16be(size_t at, uint16_t v) {
    return u8(at, static_cast<uint8_t>(v >> 8)).u8(at + 1, static_cast<uint8_t>(v));
  }
  ByteImage& u32le(size_t at, uint32_t v) {
    return u16le(at, static_cast<uint16_t>(v)).u16le(at + 2, static_cast<uint16_t>(v >> 16));
  }
  ByteImage& u32be(size_t at, uint32_t v) {
    return u16be(at, static_cast<uint16_t>(v >> 16)).u16be(at + 2, static_cast<uint16_t>(v));
  }
  ByteImage& fill(size_t at, size_t count, uint8_t v) {
    grow(at + count);
    for (size_t i = 0; i < count; ++i) bytes_[at + i] = v;
    return *this;
  }
  ByteImage& bytes(size_t at, const std::vector<uint8_t>& b) {
    grow(at + b.size());
    for (size_t i = 0; i < b.size(); ++i) bytes_[at + i] = b[i];
    return *this;
  }
  // Appends at the end.
  ByteImage& append(std::string_view s) { return text(size(), s); }
  ByteImage& append(const ByteImage& other) { return bytes(size(), other.bytes_); }
  // Cuts or extends (with fill bytes) to exactly size bytes.
  ByteImage& resize(size_t size, uint8_t fill = 0) {
    bytes_.resize(size, fill);
    return *this;
  }

  const std::vector<uint8_t>& bytes() const { return bytes_; }
  std::vector<uint8_t>& bytes() { return bytes_; }
  size_t size() const { return bytes_.size(); }
  uint8_t operator[](size_t at) const { return bytes_[at]; }

 private:
  // Not inlined: GCC 12 takes the copy inside a vector that grows from a
  // size known at compile time for a copy out of bounds (-Warray-bounds).
  [[gnu::noinline]] void grow(size_t size) {
    if (bytes_.size() < size) bytes_.resize(size, 0);
  }
  std::vector<uint8_t> bytes_;
};

}  // namespace sonapick
