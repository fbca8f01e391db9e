// DigiBooster Pro modules ("DBM0" at 0, a 2-byte version, 2 unused bytes;
// big-endian). From offset 8 come chunks: a 4-byte identifier, a 32-bit
// size, the body. The first chunk of each identifier counts:
//
//   NAME  the song's name, NUL-ended, up to the chunk's size (44 bytes)
//   INFO  instrument count (2), sample count (2), song count (2), pattern
//         count (2), channel count (2)
//   INST  the instruments, 50 bytes each
//   PATT  per pattern: row count (2), packed size (4), the packed data
//
// The counts: Instruments is INFO's instrument count where there is an INST
// chunk that is not empty, else the sample count. Patterns is the number of
// pattern headers, up to INFO's count, that lie in the PATT chunk (a pattern
// cut short by the file's end counts). Channels is INFO's channel count,
// taken as 1 to 127.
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
constexpr size_t kInfoSize = 10;
constexpr size_t kInstrumentsAt = 0;
constexpr size_t kSamplesAt = 2;
constexpr size_t kPatternsAt = 6;
constexpr size_t kChannelsAt = 8;
constexpr uint64_t kPatternHeaderSize = 6;
constexpr size_t kPackedSizeAt = 2;
constexpr uint16_t kFewestChannels = 1;
constexpr uint16_t kMostChannels = 127;

// The pattern headers, up to `count`, that the chunk and the file hold.
uint8_t StoredPatterns(ByteReader& file, const Chunk& patterns, uint16_t count) {
  uint64_t at = patterns.body;
  uint8_t stored = 0;
  for (uint16_t k = 0; k < count && stored < 255 && at + kPatternHeaderSize <= patterns.end();
       ++k) {
    uint8_t header[kPatternHeaderSize];
    file.seek(at);
    if (file.read(header) < kPatternHeaderSize) break;
    ++stored;
    at += kPatternHeaderSize + u32be(header, kPackedSizeAt);
  }
  return stored;
}

}  // namespace

void ReadDbm(ReaderInput& in) {
  FileRecord& record = in.record;
  ByteReader& file = in.file;

  std::optional<Chunk> name, info, instruments, patterns;
  ChunkWalk walk(file, kFirstChunk, kIdLength, SizeOrder::kBigEndian, kMaxChunks);
  FindFirstChunks(walk,
                  {{"NAME", &name}, {"INFO", &info}, {"INST", &instruments}, {"PATT", &patterns}});

  uint8_t title[kMaxName] = {};
  if (name) ReadChunkStart(file, *name, title);
  SetDescription(record, title, kMaxName);

  uint8_t counts[kInfoSize] = {};
  if (info) ReadChunkStart(file, *info, counts);
  const bool has_instruments = instruments && instruments->size > 0;
  const uint16_t instrument_count = has_instruments ? u16be(counts, kInstrumentsAt) : 0;
  record.Instruments = Capped(instrument_count != 0 ? instrument_count : u16be(counts, kSamplesAt));
  record.Patterns = patterns ? StoredPatterns(file, *patterns, u16be(counts, kPatternsAt)) : 0;
  record.Channels =
      static_cast<uint8_t>(std::clamp(u16be(counts, kChannelsAt), kFewestChannels, kMostChannels));
}

}  // namespace sonapick
