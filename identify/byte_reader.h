// Bounded reading for the format readers.
//
// Nothing a file holds can make a reader touch memory outside its buffers:
// field reads over a byte span yield zero past its end, and ByteReader::read
// always fills the whole destination, with zero bytes where the file supplies
// none (a short file, a seek past the end, a failed seek or read). Positions
// are 64-bit, so offsets built from 32-bit header fields never wrap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/files/file_system.h"

namespace sonapick {

using Bytes = std::span<const uint8_t>;

// The byte at at + i, or 0 past the end; at + i is never formed, so it cannot wrap.
inline uint8_t u8(Bytes b, size_t at, size_t i = 0) {
  return at < b.size() && i < b.size() - at ? b[at + i] : 0;
}
inline uint16_t u16le(Bytes b, size_t at) {
  return static_cast<uint16_t>(u8(b, at) | u8(b, at, 1) << 8);
}
inline uint16_t u16be(Bytes b, size_t at) {
  return static_cast<uint16_t>(u8(b, at) << 8 | u8(b, at, 1));
}
inline uint32_t u32le(Bytes b, size_t at) {
  return static_cast<uint32_t>(u8(b, at) | u8(b, at, 1) << 8 | u8(b, at, 2) << 16) |
         static_cast<uint32_t>(u8(b, at, 3)) << 24;
}
inline uint32_t u32be(Bytes b, size_t at) {
  return static_cast<uint32_t>(u8(b, at)) << 24 |
         static_cast<uint32_t>(u8(b, at, 1) << 16 | u8(b, at, 2) << 8 | u8(b, at, 3));
}

// Reads an open file at explicit positions. The bytes already read from the
// start of the file (the header) are served from memory, and positions at or
// past a known length are answered without asking the file, so a reader pays
// for a file access only where the header does not reach. Such an access
// reads one block from that position on (positional reads: no seek), and
// later fields inside the block come from memory: a chunk list or a run of
// instrument headers beyond the header costs one file read, not one per
// field.
class ByteReader {
 public:
  // The size of the block read beyond the header.
  static constexpr size_t kBlockSize = 4096;

  // head: the file's first bytes as read (only those the file supplied);
  // length: the file's length, or -1 when unknown.
  ByteReader(File& file, int64_t length, Bytes head);

  void seek(uint64_t position) { position_ = position; }
  void skip(uint64_t count) { position_ += count; }
  uint64_t position() const { return position_; }
  int64_t length() const { return length_; }
  // True once the position is at or past the end (always, for an unknown length).
  bool at_end() const { return length_ < 0 || position_ >= static_cast<uint64_t>(length_); }

  // Fills all of out and advances by its size; returns how many bytes the
  // file supplied, the rest of out being zero.
  size_t read(std::span<uint8_t> out);

 private:
  // Bytes from the file at (at, count), past the header; fewer at its end.
  size_t read_file(uint64_t at, uint8_t* out, size_t count);

  File& file_;
  int64_t length_;
  Bytes head_;
  uint64_t position_ = 0;
  // The last block read: block_size_ bytes of the file from block_at_.
  uint64_t block_at_ = 0;
  size_t block_size_ = 0;
  uint8_t block_[kBlockSize];
};

}  // namespace sonapick
