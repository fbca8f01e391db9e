// Amiga 8SVX (IFF) and WAVE (RIFF) sound files.
//
// Both begin with a 12-byte container header ("FORM"/"RIFF", a size, then
// "8SVX"/"WAVE") followed from offset 12 by chunks: a 4-byte identifier, a
// 32-bit unsigned size (big-endian in IFF, little-endian in RIFF), then size
// bytes of data. No pad byte is skipped after an odd size. The first chunk
// named NAME (in any letter case) gives the description, at most 40 bytes.
// The walk looks at no more than kMaxChunks chunks: real files hold a
// handful, while a crafted one of empty chunks would otherwise hold one per
// 8 bytes (64 million in 512 MB).
//
// WAVE fields at fixed offsets, little-endian, because the signature puts the
// format chunk first: channel count at 22 (16-bit), sample rate at 24
// (32-bit), bits per sample at 34 (16-bit).
#include <cstdio>

#include "identify/chunk_walk.h"
#include "identify/readers.h"

namespace sonapick {

namespace {

constexpr uint64_t kFirstChunk = 12;
constexpr int kMaxChunks = 1024;
constexpr size_t kMaxName = 40;
constexpr size_t kWaveChannelsAt = 22;
constexpr size_t kWaveRateAt = 24;
constexpr size_t kWaveBitsAt = 34;

bool IsNameChunk(const uint8_t* id) {
  static constexpr char kName[] = "NAME";
  for (size_t i = 0; i < 4; ++i) {
    uint8_t c = id[i];
    if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
    if (c != static_cast<uint8_t>(kName[i])) return false;
  }
  return true;
}

void WalkForName(ReaderInput& in, SizeOrder order) {
  ChunkWalk walk(in.file, kFirstChunk, 4, order, kMaxChunks);
  Chunk chunk;
  while (walk.next(chunk)) {
    if (!IsNameChunk(chunk.id)) continue;
    uint8_t name[kMaxName + 1] = {};
    ReadChunkStart(in.file, chunk, std::span<uint8_t>(name, kMaxName));
    SetDescription(in.record, name, kMaxName);
    return;
  }
}

}  // namespace

void Read8svx(ReaderInput& in) {
  in.record.Channels = 0;
  SetDescription(in.record, FormatNameTable[in.record.Format]);
  WalkForName(in, SizeOrder::kBigEndian);
}

void ReadWave(ReaderInput& in) {
  FileRecord& record = in.record;
  record.Channels = in.header[kWaveChannelsAt];
  int bits = static_cast<int16_t>(u16le(in.header, kWaveBitsAt));
  // The rate is a 32-bit unsigned field, printed whole.
  unsigned long rate = u32le(in.header, kWaveRateAt);
  char text[64];
  std::snprintf(text, sizeof(text), "WAVE Audio - %2d-Bit %lukHz", bits, rate);
  SetDescription(record, text);
  WalkForName(in, SizeOrder::kLittleEndian);
}

}  // namespace sonapick
