// Impulse Tracker modules ("IMPM" at 0; little-endian):
//
//   offset      width   field
//        4         26   song name, blank or NUL padded
//       32          2   order count o
//       34          2   instrument count i
//       36          2   sample count s
//       38          2   pattern count p
//       44          2   flags; 0x04: the song plays instruments, not samples
//      192          o   order list
//  192 + o      4 x i   instrument header offsets
//      then     4 x s   sample header offsets
//      then     4 x p   pattern offsets
//
// A pattern: packed data length (2), row count (2), 4 unused bytes, then the
// packed rows. A row is a run of cells ended by a 0 byte. A cell starts with
// its channel byte c, for channel (c - 1) & 127; when c has its top bit set a
// mask byte follows and becomes that channel's mask, else the channel's last
// mask applies (every pattern starts with all masks 0). Mask bits 0 to 3
// announce a note, an instrument, a volume (a byte each) and an effect with
// its parameter (2 bytes); bits 4 to 7 repeat the channel's last values and
// announce nothing.
//
// The counts:
// - An instrument exists where its offset is not 0 and its whole 554-byte
//   header lies in the file. With the instrument flag, Instruments is the
//   number of the last one that exists; without it, or when none exists, the
//   sample count.
// - A pattern exists at offset 0 or past the file's end (an empty pattern),
//   and where its 8-byte header lies in the file with a row count of 1 to
//   1024. Patterns is the number of the last one that exists.
// - Channels is the number of the highest channel to which a cell of an
//   existing pattern gives a note, an instrument, a volume or an effect, at
//   least 1: the channels the patterns play, not the 64 that the header
//   enables. Only a pattern's first row-count rows within its data length
//   count; channel 127 (the cell byte 0x80) plays nothing.
//
// Only the offset tables, the pattern headers and the pattern data are read,
// the data in blocks, and altogether no more pattern bytes than the file
// holds, however the offsets repeat.
#include <algorithm>
#include <limits>

#include "identify/readers.h"

namespace sonapick {

namespace {

constexpr size_t kTitleAt = 4;
constexpr size_t kTitleLength = 26;
constexpr size_t kOrderCountAt = 32;
constexpr size_t kInstrumentCountAt = 34;
constexpr size_t kSampleCountAt = 36;
constexpr size_t kPatternCountAt = 38;
constexpr size_t kFlagsAt = 44;
constexpr uint16_t kInstrumentFlag = 0x04;
constexpr uint64_t kOrdersAt = 192;
constexpr uint64_t kOffsetSize = 4;
constexpr uint64_t kInstrumentHeaderSize = 554;
constexpr uint64_t kPatternHeaderSize = 8;
constexpr uint16_t kMaxRows = 1024;
constexpr int kChannelSlots = 128;
constexpr int kSilentChannel = 127;
constexpr int kMostChannels = 127;
constexpr size_t kScanBlock = 4 * ByteReader::kBlockSize;

uint32_t OffsetAt(ByteReader& file, uint64_t at) {
  uint8_t bytes[kOffsetSize];
  file.seek(at);
  file.read(bytes);
  return u32le(bytes, 0);
}

// A stretch of the file read byte by byte through a buffer of kScanBlock
// bytes; a stretch that starts inside the buffer's bytes reuses them, so
// patterns stored one after another cost one read per block.
class Stretch {
 public:
  Stretch(ByteReader& file, uint64_t file_end) : file_(file), file_end_(file_end) {}

  void start(uint64_t at, uint64_t count) {
    position_ = at;
    end_ = count > file_end_ - std::min(at, file_end_) ? file_end_ : at + count;
  }
  uint64_t position() const { return position_; }

  bool next(uint8_t& byte) {
    if (position_ >= end_) return false;
    if (position_ < buffer_at_ || position_ - buffer_at_ >= buffer_size_) {
      if (!fill()) return false;
    }
    byte = buffer_[position_ - buffer_at_];
    ++position_;
    return true;
  }
  // Passes over count bytes; false when the stretch ends first.
  bool skip(uint64_t count) {
    if (count > end_ - position_) {
      position_ = end_;
      return false;
    }
    position_ += count;
    return true;
  }

 private:
  bool fill() {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(kScanBlock, file_end_ - position_));
    file_.seek(position_);
    buffer_at_ = position_;
    buffer_size_ = file_.read(std::span<uint8_t>(buffer_, want));
    if (buffer_size_ < want) file_end_ = end_ = position_ + buffer_size_;
    return buffer_size_ > 0;
  }

  ByteReader& file_;
  uint64_t file_end_;
  uint64_t position_ = 0;
  uint64_t end_ = 0;
  uint64_t buffer_at_ = 0;
  size_t buffer_size_ = 0;
  uint8_t buffer_[kScanBlock];
};

// The number of the highest channel that the rows' cells play (0 for none).
int PlayedChannels(Stretch& data, uint16_t rows) {
  uint8_t masks[kChannelSlots] = {};
  int played = 0;
  uint16_t row = 0;
  uint8_t c;
  while (row < rows && data.next(c)) {
    if (c == 0) {
      ++row;
      continue;
    }
    const int channel = (c - 1) & (kChannelSlots - 1);
    if ((c & 0x80) != 0 && !data.next(masks[channel])) break;
    const uint8_t mask = masks[channel];
    if ((mask & 0x0F) != 0 && channel != kSilentChannel) played = std::max(played, channel + 1);
    const int values = (mask & 1) + (mask >> 1 & 1) + (mask >> 2 & 1) + 2 * (mask >> 3 & 1);
    if (!data.skip(static_cast<uint64_t>(values))) break;
  }
  return played;
}

// The number of the last instrument that exists, 0 for none.
int ExistingInstruments(ByteReader& file, uint64_t table, uint16_t count, uint64_t file_end) {
  // The field holds 255 at most, so later instruments cannot change it.
  const int considered = std::min<int>(count, 255);
  uint8_t offsets[255 * kOffsetSize];
  file.seek(table);
  file.read(std::span<uint8_t>(offsets, static_cast<size_t>(considered) * kOffsetSize));
  for (int k = considered; k > 0; --k) {
    const uint64_t at = u32le(offsets, static_cast<size_t>(k - 1) * kOffsetSize);
    if (at != 0 && at <= file_end && kInstrumentHeaderSize <= file_end - at) return k;
  }
  return 0;
}

}  // namespace

void ReadIt(ReaderInput& in) {
  FileRecord& record = in.record;
  const HeaderBuffer& header = in.header;
  ByteReader& file = in.file;
  SetPaddedDescription(record, header.data() + kTitleAt, kTitleLength);

  const uint16_t orders = u16le(header, kOrderCountAt);
  const uint16_t instruments = u16le(header, kInstrumentCountAt);
  const uint16_t samples = u16le(header, kSampleCountAt);
  const uint16_t patterns = u16le(header, kPatternCountAt);
  // An unknown length takes every offset for one inside the file.
  const uint64_t file_end = file.length() < 0
                                ? std::numeric_limits<uint32_t>::max() + uint64_t{kScanBlock}
                                : static_cast<uint64_t>(file.length());

  const uint64_t instrument_table = kOrdersAt + orders;
  int existing = 0;
  if ((u16le(header, kFlagsAt) & kInstrumentFlag) != 0)
    existing = ExistingInstruments(file, instrument_table, instruments, file_end);
  record.Instruments = existing != 0 ? Capped(static_cast<uint64_t>(existing)) : Capped(samples);

  const uint64_t pattern_table = instrument_table + kOffsetSize * (uint64_t{instruments} + samples);
  Stretch data(file, file_end);
  uint64_t budget = file_end;
  int last_pattern = 0;
  int played = 0;
  for (uint16_t k = 0; k < patterns; ++k) {
    const uint64_t at = OffsetAt(file, pattern_table + kOffsetSize * k);
    if (at == 0 || at > file_end) {
      last_pattern = k + 1;
      continue;
    }
    if (kPatternHeaderSize > file_end - at) continue;
    uint8_t pattern_header[kPatternHeaderSize] = {};
    data.start(at, kPatternHeaderSize);
    for (uint8_t& b : pattern_header) data.next(b);
    const uint16_t length = u16le(pattern_header, 0);
    const uint16_t rows = u16le(pattern_header, 2);
    if (rows == 0 || rows > kMaxRows) continue;
    last_pattern = k + 1;
    if (played == kMostChannels || budget == 0) continue;
    const uint64_t scanned = std::min<uint64_t>(length, budget);
    budget -= scanned;
    data.start(at + kPatternHeaderSize, scanned);
    played = std::max(played, PlayedChannels(data, rows));
  }
  record.Patterns = Capped(static_cast<uint64_t>(last_pattern));
  record.Channels = Capped(static_cast<uint64_t>(std::max(played, 1)));
}

}  // namespace sonapick
