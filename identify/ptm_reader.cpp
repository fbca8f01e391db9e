// PolyTracker modules ("PTMF" at 44; little-endian):
//
//   offset  width  field
//        0     28  song name, NUL-ended
//       34      2  sample count
//       36      2  pattern count
//       38      2  channel count
//
// PolyTracker has no instruments: Instruments is the sample count.
#include "identify/readers.h"

namespace sonapick {

namespace {

constexpr size_t kTitleLength = 28;
constexpr size_t kSampleCountAt = 34;
constexpr size_t kPatternCountAt = 36;
constexpr size_t kChannelCountAt = 38;

}  // namespace

void ReadPtm(ReaderInput& in) {
  FileRecord& record = in.record;
  const HeaderBuffer& header = in.header;
  SetDescription(record, header.data(), kTitleLength);
  record.Instruments = Capped(u16le(header, kSampleCountAt));
  record.Patterns = Capped(u16le(header, kPatternCountAt));
  record.Channels = Capped(u16le(header, kChannelCountAt));
}

}  // namespace sonapick
