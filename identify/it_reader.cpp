// Impulse Tracker modules ("IMPM" at 0; little-endian):
//
//   offset      width   field
//        4         26   song name, blank or NUL padded
//       32          2   order count o
//       34          2   instrument count i
//       36          2   sample count s
//       38          2   pattern count p
//       44          2   flags; 0x04: the song plays instruments, not samples;
//                       0x80: a MIDI configuration follows the tables
//       46          2   special; 0x02: an edit history follows the tables,
//                       0x08: a MIDI configuration does
//      192          o   order list
//  192 + o      4 x i   instrument header offsets
//      then     4 x s   sample header offsets
//      then     4 x p   pattern offsets
//      then             the edit history (a 2-byte count, 8 bytes each), the
//                       MIDI configuration (4896 bytes), then the blocks that
//                       later trackers add, each a 4-byte name and a 4-byte
//                       size: pattern names ("PNAM"), then channel names
//                       ("CNAM", 20 bytes each)
//
// A sample header (80 bytes): flags at 18 (0x02 16-bit, 0x04 stereo, 0x08
// compressed), length in samples at 48, data offset at 72. Compressed data
// is a run of blocks, each a 2-byte size and that many bytes, one per 0x8000
// samples (0x4000 when 16-bit) of each channel. Right after the sample data
// that ends last, a later tracker may add its instrument fields ("XTPM", then
// per field a 4-byte code, a 2-byte size and that size for each instrument)
// and its song fields ("STPM", then per field a code, a size and the data;
// the code "...C" holds the song's channel count).
//
// A pattern: packed data length (2), row count (2), 4 unused bytes, then the
// packed rows. A row is a run of cells ended by a 0 byte. A cell starts with
// its channel byte c, for channel (c & 127) - 1 (0x80 stands for channel 0
// too); when c has its top bit set a mask byte follows and becomes that
// channel's mask, else the channel's last mask applies (every pattern starts
// with all masks 0). Mask bits 0 to 3 announce a note, an instrument, a
// volume (a byte each) and an effect with its parameter (2 bytes); bits 4 to
// 7 repeat the channel's last values and announce nothing.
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
//   existing pattern gives a note, an instrument, a volume or an effect: the
//   channels the patterns play, not the 64 that the header enables. Only a
//   pattern's first row-count rows within its data length count. Where the
//   file names more channels (the whole names it holds) or its song fields
//   give a larger channel count, that count. At least 1, at most 127.
//
// Only the offset tables, the pattern headers and the pattern data are read,
// the data in blocks, and altogether no more pattern bytes than the file
// holds, however the offsets repeat; the sample headers and the song fields
// only where the file's last block holds "STPM".
#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>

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
constexpr uint16_t kMidiFlag = 0x80;
constexpr size_t kSpecialAt = 46;
constexpr uint16_t kEditHistory = 0x02;
constexpr uint16_t kMidiSpecial = 0x08;
constexpr uint64_t kEditEntrySize = 8;
constexpr uint64_t kMidiConfigurationSize = 4896;
constexpr uint64_t kBlockHeaderSize = 8;
constexpr uint64_t kChannelNameSize = 20;
constexpr size_t kSampleHeaderSize = 80;
constexpr size_t kSampleFlagsAt = 18;
constexpr size_t kSampleLengthAt = 48;
constexpr size_t kSampleDataAt = 72;
constexpr uint8_t kSixteenBit = 0x02;
constexpr uint8_t kStereo = 0x04;
constexpr uint8_t kCompressed = 0x08;
constexpr uint64_t kBlockSamples = 0x8000;
// Sample headers past this many are not read (no module has as many).
constexpr int kMostSamples = 4000;
// Compressed blocks walked at most, over all samples: real modules hold a
// few hundred.
constexpr int kMostBlocks = 1 << 16;
constexpr uint64_t kFieldHeaderSize = 6;
constexpr int kMostFields = 1024;
constexpr size_t kTailSize = ByteReader::kBlockSize;
constexpr uint64_t kOrdersAt = 192;
constexpr uint64_t kOffsetSize = 4;
constexpr uint64_t kInstrumentHeaderSize = 554;
constexpr uint64_t kPatternHeaderSize = 8;
constexpr uint16_t kMaxRows = 1024;
constexpr int kChannelSlots = 127;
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
// patterns stored one after another cost one read per block. The bytes of
// the buffer that the stretch may take next are a run between two
// pointers, so that a byte costs a comparison while the run lasts.
class Stretch {
 public:
  Stretch(ByteReader& file, uint64_t file_end) : file_(file), file_end_(file_end) {}

  void start(uint64_t at, uint64_t count) {
    end_ = count > file_end_ - std::min(at, file_end_) ? file_end_ : at + count;
    seat(at);
  }
  uint64_t position() const { return run_at_ + static_cast<uint64_t>(next_ - run_); }

  bool next(uint8_t& byte) {
    if (next_ == run_end_ && !refill()) return false;
    byte = *next_++;
    return true;
  }
  // Passes over count bytes; false when the stretch ends first.
  bool skip(uint64_t count) {
    if (count <= static_cast<uint64_t>(run_end_ - next_)) {
      next_ += count;
      return true;
    }
    const uint64_t at = position();
    if (count > end_ - at) {
      seat(end_);
      return false;
    }
    seat(at + count);
    return true;
  }

 private:
  // Stands at a position: the run is the buffer's bytes from there on, up
  // to the stretch's end, or nothing where the buffer does not hold it.
  void seat(uint64_t at) {
    run_at_ = at;
    run_ = run_end_ = next_ = buffer_;
    if (at >= end_ || at < buffer_at_ || at - buffer_at_ >= buffer_size_) return;
    run_ = next_ = buffer_ + (at - buffer_at_);
    run_end_ = buffer_ + std::min<uint64_t>(buffer_size_, end_ - buffer_at_);
  }
  // The run used up: the buffer filled from the position on, where the
  // stretch goes on. False at the stretch's end.
  bool refill() {
    const uint64_t at = position();
    if (at >= end_) return false;
    const size_t want = static_cast<size_t>(std::min<uint64_t>(kScanBlock, file_end_ - at));
    file_.seek(at);
    buffer_at_ = at;
    buffer_size_ = file_.read(std::span<uint8_t>(buffer_, want));
    if (buffer_size_ < want) file_end_ = end_ = at + buffer_size_;
    seat(at);
    return next_ != run_end_;
  }

  ByteReader& file_;
  uint64_t file_end_;
  uint64_t end_ = 0;
  uint64_t buffer_at_ = 0;
  size_t buffer_size_ = 0;
  // The run: the bytes [next_, run_end_) of the buffer, next_ at position
  // run_at_ + (next_ - run_).
  uint64_t run_at_ = 0;
  const uint8_t* run_ = nullptr;
  const uint8_t* next_ = nullptr;
  const uint8_t* run_end_ = nullptr;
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
    const int channel = (c & 0x7F) == 0 ? 0 : (c & 0x7F) - 1;
    if ((c & 0x80) != 0 && !data.next(masks[channel])) break;
    const uint8_t mask = masks[channel];
    if ((mask & 0x0F) != 0) played = std::max(played, channel + 1);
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

// Bytes at a position, zero where the file has none; how many it has.
size_t BytesAt(ByteReader& file, uint64_t at, std::span<uint8_t> out) {
  file.seek(at);
  return file.read(out);
}

// The channel names that the file holds whole, 0 without a "CNAM" block.
int NamedChannels(ByteReader& file, const HeaderBuffer& header, uint64_t at, uint64_t file_end) {
  if ((u16le(header, kSpecialAt) & kEditHistory) != 0) {
    uint8_t count[2];
    BytesAt(file, at, count);
    at += sizeof count + kEditEntrySize * u16le(count, 0);
  }
  if ((u16le(header, kSpecialAt) & kMidiSpecial) != 0 || (u16le(header, kFlagsAt) & kMidiFlag) != 0)
    at += kMidiConfigurationSize;
  uint8_t block[kBlockHeaderSize];
  BytesAt(file, at, block);
  if (std::memcmp(block, "PNAM", 4) == 0) {
    at += kBlockHeaderSize + u32le(block, 4);
    BytesAt(file, at, block);
  }
  if (std::memcmp(block, "CNAM", 4) != 0 || at + kBlockHeaderSize > file_end) return 0;
  const uint64_t names = std::min<uint64_t>(u32le(block, 4), file_end - at - kBlockHeaderSize);
  return static_cast<int>(std::min<uint64_t>(names / kChannelNameSize, kMostChannels));
}

// Whether the file's last block holds "STPM": the song fields are always
// written last, and without them the sample headers need no reading.
bool EndsWithSongFields(ByteReader& file, uint64_t file_end) {
  uint8_t tail[kTailSize];
  const uint64_t size = std::min<uint64_t>(kTailSize, file_end);
  const size_t got = BytesAt(file, file_end - size, std::span<uint8_t>(tail, size));
  return std::string_view(reinterpret_cast<const char*>(tail), got).find("STPM") !=
         std::string_view::npos;
}

// The position just after the sample data that ends last (0 for none), or
// nothing when the compressed blocks are too many to walk.
std::optional<uint64_t> SampleDataEnd(ByteReader& file, uint64_t table, uint16_t samples,
                                      uint64_t file_end) {
  uint64_t end = 0;
  int blocks_left = kMostBlocks;
  for (int k = 0; k < std::min<int>(samples, kMostSamples); ++k) {
    const uint64_t at = OffsetAt(file, table + kOffsetSize * static_cast<uint64_t>(k));
    if (at == 0 || at >= file_end) continue;
    uint8_t sample[kSampleHeaderSize];
    BytesAt(file, at, sample);
    const uint8_t flags = sample[kSampleFlagsAt];
    const uint64_t length = u32le(sample, kSampleLengthAt);
    uint64_t stop = u32le(sample, kSampleDataAt);
    if (length == 0) continue;
    const uint64_t channels = (flags & kStereo) != 0 ? 2 : 1;
    const uint64_t width = (flags & kSixteenBit) != 0 ? 2 : 1;
    if ((flags & kCompressed) == 0) {
      stop += length * width * channels;
    } else {
      const uint64_t per_block = kBlockSamples / width;
      const uint64_t blocks = (length + per_block - 1) / per_block * channels;
      for (uint64_t b = 0; b < blocks && stop < file_end; ++b) {
        if (--blocks_left < 0) return std::nullopt;
        uint8_t size[2];
        BytesAt(file, stop, size);
        stop += sizeof size + u16le(size, 0);
      }
    }
    end = std::max(end, stop);
  }
  return end;
}

// The channel count of the song fields at `at` (after the instrument
// fields, where they come first), 0 without one.
int SongFieldChannels(ByteReader& file, uint64_t at, uint16_t instruments) {
  uint8_t field[kFieldHeaderSize];
  BytesAt(file, at, field);
  if (std::memcmp(field, "XTPM", 4) == 0) {
    at += 4;
    int fields = 0;
    for (;; ++fields) {
      if (fields == kMostFields || BytesAt(file, at, field) < 4) return 0;
      if (std::memcmp(field, "STPM", 4) == 0) break;
      at += kFieldHeaderSize + uint64_t{u16le(field, 4)} * instruments;
    }
  }
  if (std::memcmp(field, "STPM", 4) != 0) return 0;
  at += 4;
  for (int fields = 0; fields < kMostFields; ++fields) {
    if (BytesAt(file, at, field) < kFieldHeaderSize) return 0;
    if (std::memcmp(field, "...C", 4) == 0) {
      uint8_t count[2];
      BytesAt(file, at + kFieldHeaderSize, count);
      return std::min<int>(u16le(count, 0), kMostChannels);
    }
    at += kFieldHeaderSize + u16le(field, 4);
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

  const uint64_t after_tables = pattern_table + kOffsetSize * patterns;
  int channels = std::max(played, NamedChannels(file, header, after_tables, file_end));
  if (EndsWithSongFields(file, file_end)) {
    const uint64_t sample_table = instrument_table + kOffsetSize * instruments;
    if (const std::optional<uint64_t> end = SampleDataEnd(file, sample_table, samples, file_end))
      channels = std::max(channels, SongFieldChannels(file, *end, instruments));
  }
  record.Channels = static_cast<uint8_t>(std::clamp(channels, 1, kMostChannels));
}

}  // namespace sonapick
