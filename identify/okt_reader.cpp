// Oktalyzer modules ("OKTASONG" at 0; big-endian). From offset 8 come
// chunks: a 4-byte identifier, a 32-bit size, the body; a chunk of size 0
// ends them. The module has no title.
//
//   CMOD  four 16-bit words, one per channel pair: not 0 when the pair
//         plays two channels, 0 when it plays one
//   SAMP  the samples, 32 bytes each
//   PBOD  one pattern
//
// The counts, from the first CMOD and SAMP chunks: Channels is 4 plus the
// number of words that are not 0. Oktalyzer has no instruments: Instruments
// is the number of whole samples in SAMP, as far as the file holds it. Patterns is the number of
// PBOD chunks.
#include <optional>

#include "identify/chunk_walk.h"
#include "identify/readers.h"

namespace sonapick {

namespace {

constexpr uint64_t kFirstChunk = 8;
constexpr size_t kIdLength = 4;
// A module holds at most a few hundred chunks (a pattern or a sample each).
constexpr int kMaxChunks = 1024;
constexpr size_t kChannelPairs = 4;
constexpr uint32_t kSampleSize = 32;

}  // namespace

void ReadOkt(ReaderInput& in) {
  FileRecord& record = in.record;
  ByteReader& file = in.file;
  SetDescription(record, "");

  std::optional<Chunk> channel_modes, samples;
  int patterns = 0;
  ChunkWalk walk(file, kFirstChunk, kIdLength, SizeOrder::kBigEndian, kMaxChunks);
  for (Chunk chunk; walk.next(chunk) && chunk.size != 0;) {
    if (chunk.is("CMOD") && !channel_modes) channel_modes = chunk;
    if (chunk.is("SAMP") && !samples) samples = chunk;
    if (chunk.is("PBOD")) ++patterns;
  }

  uint8_t modes[2 * kChannelPairs] = {};
  if (channel_modes) ReadChunkStart(file, *channel_modes, modes);
  int channels = 4;
  for (size_t pair = 0; pair < kChannelPairs; ++pair)
    if (u16be(modes, 2 * pair) != 0) ++channels;
  record.Channels = static_cast<uint8_t>(channels);
  const uint64_t sample_bytes = samples ? HeldEnd(*samples, file) - samples->body : 0;
  record.Instruments = Capped(sample_bytes / kSampleSize);
  record.Patterns = Capped(static_cast<uint64_t>(patterns));
}

}  // namespace sonapick
