// ScreamTracker 2 modules ("!Scream!" at 20; little-endian):
//
//   offset     width  field
//        0        20  title
//       33         1  pattern count
//   48 + 32k      32  instrument header k (k < 31); its 16-bit length at byte 16
#include "identify/readers.h"

namespace sonapick {

namespace {

constexpr size_t kHeaderSize = 48;
constexpr size_t kTitleLength = 20;
constexpr size_t kPatternCountAt = 33;
constexpr int kInstrumentCount = 31;
constexpr size_t kInstrumentHeaderSize = 32;
constexpr size_t kInstrumentLengthAt = 16;
constexpr uint8_t kChannels = 4;

}  // namespace

void ReadStm(ReaderInput& in) {
  FileRecord& record = in.record;
  uint8_t header[kHeaderSize];
  in.file.seek(0);
  in.file.read(header);
  SetDescription(record, header, kTitleLength);
  record.Patterns = header[kPatternCountAt];

  record.Instruments = 0;
  for (int k = 0; k < kInstrumentCount; ++k) {
    uint8_t instrument[kInstrumentHeaderSize];
    in.file.read(instrument);
    if (u16le(instrument, kInstrumentLengthAt) != 0) ++record.Instruments;
  }
  record.Channels = kChannels;
}

}  // namespace sonapick
