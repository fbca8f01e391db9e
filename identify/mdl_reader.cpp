// Digitrakker modules ("DMDL" at 0, then a version byte: below 0x10 the
// first structure, else the second; little-endian). From offset 5 come
// chunks: a 2-byte identifier, a 32-bit size, the body. The first chunk of
// each identifier counts, in whatever order they come:
//
//   IN  song: name (32, blank or NUL padded) at 0, 32 channel settings at 59
//       (top bit set: the channel is off)
//   PA  patterns: their count (1 byte), then per pattern in the first
//       structure 32 16-bit track numbers (0: no track), in the second its
//       channel count (1), last row (1), name (16) and a 16-bit track number
//       per channel
//   II  instruments (second structure): their count (1), then per
//       instrument its number (1), sample count (1), name (32) and 14 bytes
//       per sample
//   IS  samples: their count (1), then per sample its number (1) and the
//       rest of its 57 (first structure) or 59 bytes
//
// The counts, each entry counting only where it lies in its chunk and the
// file: Channels is the higher of the number of the last channel that is on
// and, in the first structure, the number of the last channel that a
// pattern gives a track, in the second the largest channel count of a
// pattern (at most 32). Patterns is the chunk's pattern count. Instruments
// is the highest instrument number (numbers 0 are passed over), else the
// highest sample number before the first sample numbered 0.
#include <algorithm>
#include <optional>

#include "identify/chunk_walk.h"
#include "identify/readers.h"

namespace sonapick {

namespace {

constexpr uint64_t kFirstChunk = 5;
constexpr size_t kVersionAt = 4;
constexpr uint8_t kSecondStructure = 0x10;
constexpr size_t kIdLength = 2;
constexpr int kMaxChunks = 1024;
constexpr size_t kTitleLength = 32;
constexpr size_t kChannelSettingsAt = 59;
constexpr size_t kChannelSettings = 32;
constexpr size_t kSongSize = kChannelSettingsAt + kChannelSettings;
constexpr uint8_t kChannelOff = 0x80;
constexpr uint64_t kPatternHeaderSize = 18;
constexpr uint64_t kTrackNumberSize = 2;
constexpr uint8_t kMostPatternChannels = 32;
constexpr uint8_t kFirstStructureChannels = 32;
constexpr uint64_t kFirstPatternSize = kFirstStructureChannels * kTrackNumberSize;
constexpr uint64_t kInstrumentHeaderSize = 34;
constexpr size_t kInstrumentSamplesAt = 1;
constexpr uint64_t kSampleMapEntrySize = 14;
constexpr uint64_t kFirstSampleSize = 57;
constexpr uint64_t kSecondSampleSize = 59;

uint8_t ByteAt(ByteReader& file, uint64_t at) {
  uint8_t byte[1];
  file.seek(at);
  file.read(byte);
  return byte[0];
}

// The second structure: the largest channel count of a pattern whose header
// lies in the chunk.
uint8_t CountedChannels(ByteReader& file, const Chunk& patterns) {
  const uint8_t count = ByteAt(file, patterns.body);
  const uint64_t end = HeldEnd(patterns, file);
  uint8_t widest = 0;
  uint64_t at = patterns.body + 1;
  for (int k = 0; k < count && at + kPatternHeaderSize <= end; ++k) {
    const uint8_t channels = ByteAt(file, at);
    if (channels <= kMostPatternChannels) widest = std::max(widest, channels);
    at += kPatternHeaderSize + kTrackNumberSize * channels;
  }
  return widest;
}

// The first structure: patterns of 32 track numbers; the number of the last
// channel that a pattern gives a track (not 0), among the numbers that lie
// in the chunk.
uint8_t TrackedChannels(ByteReader& file, const Chunk& patterns) {
  const uint8_t count = ByteAt(file, patterns.body);
  const uint64_t end = HeldEnd(patterns, file);
  uint8_t last = 0;
  for (int k = 0; k < count; ++k) {
    for (uint8_t c = 0; c < kFirstStructureChannels; ++c) {
      const uint64_t at = patterns.body + 1 + kFirstPatternSize * k + kTrackNumberSize * c;
      if (at + kTrackNumberSize > end) return last;
      uint8_t track[kTrackNumberSize];
      file.seek(at);
      file.read(track);
      if (u16le(track, 0) != 0) last = std::max<uint8_t>(last, c + 1);
    }
  }
  return last;
}

// The highest number of an instrument whose whole entry lies in the chunk.
uint8_t HighestInstrument(ByteReader& file, const Chunk& instruments) {
  const uint8_t count = ByteAt(file, instruments.body);
  const uint64_t end = HeldEnd(instruments, file);
  uint8_t highest = 0;
  uint64_t at = instruments.body + 1;
  for (int k = 0; k < count && at + kInstrumentHeaderSize <= end; ++k) {
    const uint64_t next =
        at + kInstrumentHeaderSize + kSampleMapEntrySize * ByteAt(file, at + kInstrumentSamplesAt);
    if (next > end) break;
    highest = std::max(highest, ByteAt(file, at));
    at = next;
  }
  return highest;
}

uint8_t HighestSample(ByteReader& file, const Chunk& samples, uint64_t sample_size) {
  const uint8_t count = ByteAt(file, samples.body);
  const uint64_t end = HeldEnd(samples, file);
  uint8_t highest = 0;
  uint64_t at = samples.body + 1;
  for (int k = 0; k < count && at + sample_size <= end; ++k, at += sample_size) {
    const uint8_t number = ByteAt(file, at);
    if (number == 0) break;
    highest = std::max(highest, number);
  }
  return highest;
}

}  // namespace

void ReadMdl(ReaderInput& in) {
  FileRecord& record = in.record;
  ByteReader& file = in.file;
  const bool second = in.header[kVersionAt] >= kSecondStructure;

  std::optional<Chunk> song, patterns, instruments, samples;
  ChunkWalk walk(file, kFirstChunk, kIdLength, SizeOrder::kLittleEndian, kMaxChunks);
  FindFirstChunks(walk, {{"IN", &song}, {"PA", &patterns}, {"II", &instruments}, {"IS", &samples}});

  uint8_t song_bytes[kSongSize] = {};
  if (song) ReadChunkStart(file, *song, song_bytes);
  SetPaddedDescription(record, song_bytes, kTitleLength);
  uint8_t channels = 0;
  for (size_t c = 0; c < kChannelSettings; ++c)
    if ((song_bytes[kChannelSettingsAt + c] & kChannelOff) == 0)
      channels = static_cast<uint8_t>(c + 1);

  record.Patterns = 0;
  if (patterns && patterns->size > 0) {
    record.Patterns = ByteAt(file, patterns->body);
    channels = std::max(
        channels, second ? CountedChannels(file, *patterns) : TrackedChannels(file, *patterns));
  }
  record.Channels = channels;

  uint8_t highest = 0;
  if (instruments && instruments->size > 0 && second)
    highest = HighestInstrument(file, *instruments);
  if (highest == 0 && samples && samples->size > 0)
    highest = HighestSample(file, *samples, second ? kSecondSampleSize : kFirstSampleSize);
  record.Instruments = highest;
}

}  // namespace sonapick
