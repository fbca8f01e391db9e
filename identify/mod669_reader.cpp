// Composer 669 modules ("if" at offset 0; little-endian):
//
//   offset        width  field
//        2          108  song message (the first 40 bytes are the title)
//      110            1  sample count
//      113          128  order list, 0xFF = unused
//   497 + 25k        25  sample record k; its 32-bit length at byte 13
#include "identify/readers.h"

namespace sonapick {

namespace {

constexpr size_t kMessageAt = 2;
constexpr size_t kTitleLength = 40;
constexpr size_t kSampleCountAt = 0x6E;
constexpr size_t kOrdersAt = 0x71;
constexpr size_t kOrderCount = 128;
constexpr uint32_t kSamplesAt = 0x1F1;
constexpr uint32_t kSampleRecordSize = 25;
constexpr size_t kSampleLengthAt = 13;
constexpr uint8_t kUnusedOrder = 0xFF;
constexpr uint8_t kChannels = 8;

}  // namespace

void Read669(ReaderInput& in) {
  FileRecord& record = in.record;
  SetDescription(record, in.header.data() + kMessageAt, kTitleLength);

  record.Instruments = 0;
  uint8_t samples = in.header[kSampleCountAt];
  for (uint32_t k = 0; k < samples; ++k) {
    uint8_t sample[kSampleRecordSize];
    in.file.seek(kSamplesAt + kSampleRecordSize * k);
    in.file.read(sample);
    if (u32le(sample, kSampleLengthAt) != 0) ++record.Instruments;
  }

  record.Patterns = 0;
  for (size_t i = 0; i < kOrderCount; ++i)
    if (in.header[kOrdersAt + i] != kUnusedOrder) ++record.Patterns;

  record.Channels = kChannels;
}

}  // namespace sonapick
