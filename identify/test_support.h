// Byte fixtures for the identification tests: a growable image with
// endian-explicit writers, and a one-call identification over it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/file_record.h"
#include "identify/readers.h"
#include "platform/memory_file_system.h"

namespace sonapick::testing {

class Image {
 public:
  explicit Image(size_t size = 0) : bytes_(size, 0) {}

  Image& text(size_t at, std::string_view s) {
    grow(at + s.size());
    std::memcpy(bytes_.data() + at, s.data(), s.size());
    return *this;
  }
  Image& u8(size_t at, uint8_t v) {
    grow(at + 1);
    bytes_[at] = v;
    return *this;
  }
  Image& u16le(size_t at, uint16_t v) { return u8(at, v & 0xFF).u8(at + 1, v >> 8); }
  Image& u16be(size_t at, uint16_t v) { return u8(at, v >> 8).u8(at + 1, v & 0xFF); }
  Image& u32le(size_t at, uint32_t v) { return u16le(at, v & 0xFFFF).u16le(at + 2, v >> 16); }
  Image& u32be(size_t at, uint32_t v) { return u16be(at, v >> 16).u16be(at + 2, v & 0xFFFF); }
  Image& fill(size_t at, size_t count, uint8_t v) {
    grow(at + count);
    std::memset(bytes_.data() + at, v, count);
    return *this;
  }
  Image& resize(size_t size) {
    bytes_.resize(size, 0);
    return *this;
  }
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  size_t size() const { return bytes_.size(); }

 private:
  void grow(size_t size) {
    if (bytes_.size() < size) bytes_.resize(size, 0);
  }
  std::vector<uint8_t> bytes_;
};

// Runs detection and the reader over the bytes as one open file, starting
// from the given record (a freshly scanned one by default).
inline FileRecord Identify(const std::vector<uint8_t>& bytes, FileRecord record = {}) {
  MemoryFileSystem fs;
  fs.add_file("F.BIN", bytes);
  auto file = fs.open_read("F.BIN");
  IdentifyOpenFile(record, *file, file->length());
  return record;
}

inline std::string Description(const FileRecord& record) {
  return std::string(record.Description, strnlen(record.Description, sizeof(record.Description)));
}

inline std::string WithCorruptMarker(std::string title) {
  return title + CorruptMarker;
}

// One module fixture and the record fields it must give.
struct ModuleCase {
  const char* name;
  Image image;
  uint8_t format;
  std::string description;
  uint8_t instruments;
  uint8_t patterns;
  uint8_t channels;
};

inline void CheckModuleCase(const ModuleCase& c, const FileRecord& before = {}) {
  FileRecord r = Identify(c.image.bytes(), before);
  EXPECT_EQ(r.Format, c.format) << c.name;
  EXPECT_EQ(Description(r), c.description) << c.name;
  EXPECT_EQ(r.Instruments, c.instruments) << c.name;
  EXPECT_EQ(r.Patterns, c.patterns) << c.name;
  EXPECT_EQ(r.Channels, c.channels) << c.name;
}

}  // namespace sonapick::testing
