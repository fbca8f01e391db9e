// DigiBooster Pro modules ("DBM0" at 0, a 2-byte version, 2 unused bytes;
// big-endian). From offset 8 come chunks: a 4-byte identifier, a 32-bit
// size, the body. The first chunk of each identifier counts:
//
//   NAME  the module's name, NUL-ended, up to the chunk's size (44 bytes)
//   INFO  instrument count (2), sample count (2), song count (2), pattern
//         count (2), channel count (2)
//   SONG  per song its name (44 bytes, NUL-ended, at most 43), its order
//         count and orders
//   INST  the instruments, 50 bytes each
//   PATT  per pattern: row count (2), packed size (4), the packed data
//
// The title is the module's name, else (where that is empty or missing) the
// first song's, where INFO counts a song. The counts: Instruments is INFO's
// instrument count where there is an INST
// chunk that is not empty, else the sample count. Patterns is the number of
// the last pattern, of INFO's count, whose row count lies in the PATT chunk
// and the file and is 1 to 1024 (a pattern cut short after its row count
// counts). Channels is INFO's channel count, taken as 1 to 127.
#include <algorithm>
#include <optional>

#include "identify/chunk_walk.h"
#include "identify/readers.h"

namespace sonapick {

namespace {

constexpr uint64_t kFirstChunk = 8;
constexpr size_t kIdLength = 4;
constexpr int kMaxChunks = 1024;
constexpr size_t kMaxName = 44;
constexpr size_t kMaxSongName = 43;
constexpr size_t kInfoSize = 10;
constexpr size_t kInstrumentsAt = 0;
constexpr size_t kSamplesAt = 2;
constexpr size_t kSongsAt = 4;
constexpr size_t kPatternsAt = 6;
constexpr size_t kChannelsAt = 8;
constexpr uint64_t kPatternHeaderSize = 6;
constexpr uint64_t kRowCountSize = 2;
constexpr uint16_t kMaxRows = 1024;
constexpr size_t kPackedSizeAt = 2;
constexpr uint16_t kFewestChannels = 1;
constexpr uint16_t kMostChannels = 127;

// The number of the last pattern, of the first `count`, whose row count
// lies in the chunk and the file and is 1 to 1024.
uint8_t LastPattern(ByteReader& file, const Chunk& patterns, uint16_t count) {
  const uint64_t end = HeldEnd(patterns, file);
  uint64_t at = patterns.body;
  int last = 0;
  for (int k = 0; k < count && last < 255 && at + kRowCountSize <= end; ++k) {
    uint8_t header[kPatternHeaderSize];
    file.seek(at);
    file.read(header);
    const uint16_t rows = u16be(header, 0);
    if (rows >= 1 && rows <= kMaxRows) last = k + 1;
    at += kPatternHeaderSize + u32be(header, kPackedSizeAt);
  }
  return static_cast<uint8_t>(last);
}

}  // namespace

void ReadDbm(ReaderInput& in) {
  FileRecord& record = in.record;
  ByteReader& file = in.file;

  std::optional<Chunk> name, info, songs, instruments, patterns;
  ChunkWalk walk(file, kFirstChunk, kIdLength, SizeOrder::kBigEndian, kMaxChunks);
  FindFirstChunks(walk, {{"NAME", &name},
                         {"INFO", &info},
                         {"SONG", &songs},
                         {"INST", &instruments},
                         {"PATT", &patterns}});

  uint8_t counts[kInfoSize] = {};
  if (info) ReadChunkStart(file, *info, counts);

  uint8_t title[kMaxName] = {};
  if (name) ReadChunkStart(file, *name, title);
  if (title[0] != 0) {
    SetDescription(record, title, kMaxName);
  } else {
    if (songs && u16be(counts, kSongsAt) > 0) ReadChunkStart(file, *songs, title);
    SetDescription(record, title, kMaxSongName);
  }
  const bool has_instruments = instruments && instruments->size > 0;
  const uint16_t instrument_count = has_instruments ? u16be(counts, kInstrumentsAt) : 0;
  record.Instruments = Capped(instrument_count != 0 ? instrument_count : u16be(counts, kSamplesAt));
  record.Patterns = patterns ? LastPattern(file, *patterns, u16be(counts, kPatternsAt)) : 0;
  record.Channels =
      static_cast<uint8_t>(std::clamp(u16be(counts, kChannelsAt), kFewestChannels, kMostChannels));
}

}  // namespace sonapick
