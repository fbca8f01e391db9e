// ScreamTracker 3 modules ("SCRM" at 44; little-endian):
//
//   offset     width  field
//        0        28  song name
//     0x20         2  order count n
//     0x22         2  instrument count m
//     0x40        32  channel settings; top bit set = channel off
//     0x60         n  order list: 0xFE separator, 0xFF end
//   0x60 + n    2 x m  instrument parapointers (file offset / 16)
//
// An instrument header is 80 bytes with "SCRS" (sample) or "SCRI" (AdLib
// instrument) at byte 76.
#include <algorithm>
#include <cstring>

#include "identify/readers.h"

namespace sonapick {

namespace {

constexpr size_t kTitleLength = 28;
constexpr size_t kOrderCountAt = 0x20;
constexpr size_t kInstrumentCountAt = 0x22;
constexpr size_t kChannelSettingsAt = 0x40;
constexpr size_t kChannelSettings = 32;
constexpr size_t kOrdersAt = 0x60;
// The header and the order list must fit the HeaderBuffer.
constexpr uint16_t kMaxOrders = HeaderBufferSize - kOrdersAt;
constexpr int kMaxInstruments = 64;
constexpr size_t kInstrumentHeaderSize = 80;
constexpr size_t kInstrumentTagAt = 76;
constexpr uint8_t kChannelOff = 0x80;
constexpr uint8_t kSeparator = 0xFE;

}  // namespace

void ReadS3m(ReaderInput& in) {
  FileRecord& record = in.record;
  const HeaderBuffer& header = in.header;
  uint16_t orders = std::min(u16le(header, kOrderCountAt), kMaxOrders);
  int16_t instruments = static_cast<int16_t>(u16le(header, kInstrumentCountAt));

  uint8_t parapointers[2 * kMaxInstruments];
  in.file.seek(kOrdersAt + orders);
  in.file.read(parapointers);

  SetDescription(record, header.data(), kTitleLength);

  record.Instruments = 0;
  for (int k = 0; k < instruments && k < kMaxInstruments; ++k) {
    uint32_t offset = static_cast<uint32_t>(u16le(parapointers, 2 * static_cast<size_t>(k))) * 16u;
    uint8_t instrument[kInstrumentHeaderSize];
    in.file.seek(offset);
    in.file.read(instrument);
    const uint8_t* tag = instrument + kInstrumentTagAt;
    if (std::memcmp(tag, "SCRS", 4) == 0) ++record.Instruments;
    if (std::memcmp(tag, "SCRI", 4) == 0) ++record.Instruments;
  }

  record.Channels = 0;
  for (size_t i = 0; i < kChannelSettings; ++i)
    if ((header[kChannelSettingsAt + i] & kChannelOff) == 0) ++record.Channels;

  record.Patterns = 0;
  for (size_t i = 0; i < orders; ++i)
    if (header[kOrdersAt + i] < kSeparator) ++record.Patterns;
}

}  // namespace sonapick
