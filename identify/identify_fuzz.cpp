// Runs a file's bytes through detection and its reader, then through every
// other reader too, checking that each leaves a well-formed record.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "identify/readers.h"

namespace {

using namespace sonapick;

// Presents the input as a file without copying it, so the data must outlive the object. A seek
// beyond the end succeeds, and reads from there give 0 bytes.
class SpanFile : public File {
 public:
  SpanFile(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  int64_t length() override { return static_cast<int64_t>(size_); }
  bool seek(int64_t offset) override {
    if (offset < 0) return false;
    position_ = static_cast<uint64_t>(offset);
    return true;
  }
  int64_t tell() override { return static_cast<int64_t>(position_); }
  size_t read(void* buffer, size_t count) override {
    // Also keeps the subtraction below from wrapping.
    if (position_ >= size_) return 0;
    size_t n = count < size_ - position_ ? count : static_cast<size_t>(size_ - position_);
    std::memcpy(buffer, data_ + position_, n);
    position_ += n;
    return n;
  }
  size_t write(const void*, size_t) override { return 0; }

 private:
  const uint8_t* data_;
  size_t size_;
  uint64_t position_ = 0;
};

// Aborts, which the fuzzer reports as a crash, when the description lacks its NUL, the format is
// out of range for ReaderTable, or a field that identification must leave alone has changed.
void CheckRecord(const FileRecord& record, const FileRecord& before) {
  if (std::memchr(record.Description, 0, sizeof(record.Description)) == nullptr) std::abort();
  if (record.Format >= FormatCount) std::abort();
  if (record.DirIndex != before.DirIndex) std::abort();
  if (std::memcmp(record.FileName, before.FileName, sizeof(record.FileName)) != 0) std::abort();
  if (record.SizeKB != before.SizeKB) std::abort();
  for (uint8_t b : record.Reserved)
    if (b != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FileRecord before{};
  before.DirIndex = 3;
  // Nine bytes: eight characters and the NUL.
  std::memcpy(before.FileName, "FUZZ.MOD", 9);
  before.SizeKB = 77;

  SpanFile file(data, size);
  FileRecord record = before;
  IdentifyOpenFile(record, file, file.length());
  CheckRecord(record, before);

  HeaderBuffer header{};
  std::memcpy(header.data(), data, size < header.size() ? size : header.size());
  // Detection sends an input to just one reader; here the readers also meet bytes that are not of
  // their format. A fresh file and record per turn keep one reader's position and changes from
  // reaching the next.
  for (int format = 0; format < FormatCount; ++format) {
    SpanFile again(data, size);
    FileRecord other = before;
    other.Format = static_cast<uint8_t>(format);
    ByteReader reader(again, again.length(),
                      Bytes(header.data(), size < header.size() ? size : header.size()));
    ReaderInput in{other, header, reader};
    ReaderTable[format].read(in);
    CheckRecord(other, before);
    // Checked only here, since in the run above IdentifyOpenFile sets Format itself.
    if (other.Format != format) std::abort();
  }
  return 0;
}
