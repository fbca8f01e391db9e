// FastTracker 2 extended modules ("Extended Module: " at 0; little-endian):
//
//   offset  width  field
//       17     20  module name, blank or NUL padded
//       37      1  0x1A
//       38     20  tracker name
//       58      2  version (0x0102 to 0x0104)
//       60      4  header size, counted from 60
//       64      2  song length (orders)
//       66      2  restart position
//       68      2  channel count
//       70      2  pattern count
//       72      2  instrument count
//
// Every count is the header's own; the patterns and instruments that follow
// are not read.
#include "identify/readers.h"

namespace sonapick {

namespace {

constexpr size_t kTitleAt = 17;
constexpr size_t kTitleLength = 20;
constexpr size_t kChannelsAt = 68;
constexpr size_t kPatternsAt = 70;
constexpr size_t kInstrumentsAt = 72;

}  // namespace

void ReadXm(ReaderInput& in) {
  FileRecord& record = in.record;
  SetPaddedDescription(record, in.header.data() + kTitleAt, kTitleLength);
  record.Channels = Capped(u16le(in.header, kChannelsAt));
  record.Patterns = Capped(u16le(in.header, kPatternsAt));
  record.Instruments = Capped(u16le(in.header, kInstrumentsAt));
}

}  // namespace sonapick
