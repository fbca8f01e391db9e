// The AMF, Farandole, MED, MultiTracker and ProTracker Studio modules share
// one reader: the 20 bytes at offset 4 are shown as the title, whatever each
// format keeps there, and the channel count is left unknown.
#include "identify/readers.h"

namespace sonapick {

namespace {

constexpr size_t kTitleAt = 4;
constexpr size_t kTitleLength = 20;

}  // namespace

void ReadTitleAt4(ReaderInput& in) {
  SetDescription(in.record, in.header.data() + kTitleAt, kTitleLength);
  in.record.Channels = 0;
}

}  // namespace sonapick
