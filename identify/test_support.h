// Byte fixtures for the identification tests: the byte image, and a
// one-call identification over it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/file_record.h"
#include "demo/byte_image.h"
#include "identify/readers.h"
#include "platform/files/memory_file_system.h"

namespace sonapick::testing {

using Image = ByteImage;

// Told with the skip of a test of real files when their folder is missing.
inline constexpr char kNoSharedFolder[] =
    ": the tests of real files need the shared folder beside the checkout, or another named by "
    "cmake -DSONAPICK_SHARED_DIR=DIR";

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
