#include "identify/byte_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/files/memory_file_system.h"

namespace sonapick {
namespace {

TEST(FieldReads, ZeroPastTheEnd) {
  const uint8_t bytes[] = {0x12, 0x34, 0x56, 0x78};
  Bytes b(bytes);
  EXPECT_EQ(u16le(b, 0), 0x3412);
  EXPECT_EQ(u16be(b, 0), 0x1234);
  EXPECT_EQ(u32le(b, 0), 0x78563412u);
  EXPECT_EQ(u32be(b, 0), 0x12345678u);
  EXPECT_EQ(u16le(b, 3), 0x0078);
  EXPECT_EQ(u32be(b, 2), 0x56780000u);
  EXPECT_EQ(u32le(b, SIZE_MAX), 0u);  // no wrap of at + n
}

// A file whose seeks fail: a reader gets zeros, not stale bytes.
class UnseekableFile : public File {
 public:
  int64_t length() override { return -1; }
  bool seek(int64_t) override { return false; }
  int64_t tell() override { return 0; }
  size_t read(void* buffer, size_t count) override {
    std::memset(buffer, 0xEE, count);
    return count;
  }
  size_t write(const void*, size_t) override { return 0; }
};

TEST(ByteReader, ReadsAlwaysFillTheBuffer) {
  // The head, then two blocks' worth of file: the second one short.
  constexpr size_t kHead = 2048;
  constexpr size_t kBlock = ByteReader::kBlockSize;
  std::vector<uint8_t> bytes(kHead + kBlock + 1000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  MemoryFileSystem fs;
  fs.add_file("F", bytes);
  auto file = fs.open_read("F");
  const std::vector<uint8_t> head(bytes.begin(), bytes.begin() + kHead);
  ByteReader reader(*file, file->length(), head);

  const uint64_t size = bytes.size();
  struct {
    uint64_t at;
    size_t supplied;
    int file_reads;
  } const cases[] = {
      {0, 8, 0},
      {kHead - 4, 8, 1},           // across the head's end: the first block is read
      {kHead + 100, 8, 0},         // inside it
      {kHead + kBlock - 4, 8, 1},  // across its end: the next block
      {size - 10, 8, 0},           // inside that one
      {size - 4, 4, 0},            // up to the end; across it
      {size, 0, 0},
      {kHead + 10, 8, 1},         // back into the first block, no longer held
      {uint64_t{1} << 33, 0, 0},  // at the end; beyond 4 GiB
      {UINT64_MAX - 3, 0, 0},
  };
  for (const auto& c : cases) {
    uint8_t out[8];
    std::memset(out, 0xAA, sizeof out);
    reader.seek(c.at);
    int reads_before = fs.reads;
    EXPECT_EQ(reader.read(out), c.supplied) << c.at;
    EXPECT_EQ(fs.reads - reads_before, c.file_reads) << c.at;
    for (size_t i = 0; i < sizeof out; ++i) {
      uint8_t expected = c.at < bytes.size() && i < bytes.size() - c.at ? bytes[c.at + i] : 0;
      EXPECT_EQ(out[i], expected) << c.at << "+" << i;
    }
  }

  UnseekableFile unseekable;
  ByteReader blind(unseekable, -1, {});
  uint8_t out[4] = {1, 2, 3, 4};
  blind.seek(100);
  EXPECT_EQ(blind.read(out), 0u);
  EXPECT_EQ(out[0] | out[1] | out[2] | out[3], 0);
  EXPECT_TRUE(blind.at_end());  // an unknown length ends any walk at once
}

}  // namespace
}  // namespace sonapick
