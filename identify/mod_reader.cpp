/*
 * Fills in the title, pattern count and instrument count for both module layouts from the header
 * buffer, without seeking in the file. The two readers share the sample counting and differ in
 * where the song length sits and how many sample headers they scan. Only the 15-sample reader also
 * derives an expected file size, and it appends the corrupt marker when the file is shorter.
 */
#include "identify/mod_reader.h"

#include <algorithm>
#include <cstring>

namespace sonapick {

namespace {

constexpr size_t kTitleLength = 20;
constexpr size_t kSampleLengthAt = 42;
constexpr size_t kSampleHeaderSize = 30;
constexpr int kMod15Samples = 15;
constexpr int kMod31Samples = 31;
constexpr size_t kMod15SongLength = 470;
constexpr size_t kMod15Orders = 472;
constexpr uint32_t kMod15PatternData = 600;
constexpr uint32_t kPatternBytes = 1024;
constexpr size_t kMod31SongLength = 950;

uint16_t SampleWords(const HeaderBuffer& header, int k) {
  return u16be(header, kSampleLengthAt + kSampleHeaderSize * static_cast<size_t>(k));
}

// The number of the first `samples` sample headers whose length is not 0.
uint8_t UsedSamples(const HeaderBuffer& header, int samples) {
  uint8_t used = 0;
  for (int k = 0; k < samples; ++k)
    if (SampleWords(header, k) != 0) ++used;
  return used;
}

}  // namespace

uint32_t Mod15ExpectedLength(const HeaderBuffer& header) {
  uint8_t song_length = header[kMod15SongLength];
  uint8_t largest = 0;
  // A song length of 255 reads up to byte 726, still inside the 2048-byte header.
  for (size_t i = 0; i < song_length; ++i) largest = std::max(largest, header[kMod15Orders + i]);
  uint32_t stored_patterns = largest + 1u;
  uint32_t expected = kMod15PatternData + kPatternBytes * stored_patterns;
  for (int k = 0; k < kMod15Samples; ++k) expected += 2u * SampleWords(header, k);
  return expected;
}

void ReadMod15(ReaderInput& in) {
  FileRecord& record = in.record;
  SetDescription(record, in.header.data(), kTitleLength);
  record.Patterns = in.header[kMod15SongLength];
  record.Instruments = UsedSamples(in.header, kMod15Samples);
  if (in.file.length() < static_cast<int64_t>(Mod15ExpectedLength(in.header))) {
    size_t end = std::strlen(record.Description);
    // Overwrites the title's NUL and brings the marker's own: after a full 20-character title the
    // new NUL lands at index 33.
    std::memcpy(record.Description + end, CorruptMarker, sizeof(CorruptMarker));
  }
}

void ReadMod31(ReaderInput& in) {
  FileRecord& record = in.record;
  SetDescription(record, in.header.data(), kTitleLength);
  record.Patterns = in.header[kMod31SongLength];
  record.Instruments = UsedSamples(in.header, kMod31Samples);
}

}  // namespace sonapick
