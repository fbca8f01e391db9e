// UltraTracker modules ("MAS_UTrack_V00" at 0, then the version digit '1'
// to '4'; little-endian):
//
//   offset              width    field
//       15                 32    song name, NUL-ended
//       47                  1    text lines t
//       48             32 x t    song text
//   48 + 32t                1    sample count s
//   49 + 32t        66 x s       sample headers (64 bytes each before
//                                version '4')
//   then                  256    order list
//   then                    1    channel count - 1
//   then                    1    pattern count - 1
//
// UltraTracker has no instruments: Instruments is the sample count.
#include "identify/readers.h"

namespace sonapick {

namespace {

constexpr size_t kVersionAt = 14;
constexpr uint8_t kLongSampleVersion = '4';
constexpr size_t kTitleAt = 15;
constexpr size_t kTitleLength = 32;
constexpr size_t kTextLinesAt = 47;
constexpr uint64_t kTextAt = 48;
constexpr uint64_t kTextLineSize = 32;
constexpr uint64_t kShortSampleSize = 64;
constexpr uint64_t kLongSampleSize = 66;
constexpr uint64_t kOrderCount = 256;

}  // namespace

void ReadUlt(ReaderInput& in) {
  FileRecord& record = in.record;
  const HeaderBuffer& header = in.header;
  SetDescription(record, header.data() + kTitleAt, kTitleLength);

  const uint64_t samples_at = kTextAt + kTextLineSize * header[kTextLinesAt];
  uint8_t samples[1];
  in.file.seek(samples_at);
  in.file.read(samples);
  const uint64_t sample_size =
      header[kVersionAt] >= kLongSampleVersion ? kLongSampleSize : kShortSampleSize;
  uint8_t counts[2];
  in.file.seek(samples_at + 1 + sample_size * samples[0] + kOrderCount);
  in.file.read(counts);
  record.Instruments = samples[0];
  record.Channels = Capped(counts[0] + 1u);
  record.Patterns = Capped(counts[1] + 1u);
}

}  // namespace sonapick
