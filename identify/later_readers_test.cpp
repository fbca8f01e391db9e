// The readers of the later tracker formats, each over small fixtures that
// show one rule: how the title is cut, which count a field shows, and where
// the walks over chunks and patterns stop. The rules are the peer player's
// (peer_corpus_test.cpp compares real files with it).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "identify/test_support.h"

namespace sonapick {
namespace {

using testing::CheckModuleCase;
using testing::Image;
using testing::ModuleCase;

// Builds small module files byte by byte and checks what the reader of each format reports for
// them. Each format has builder functions that write header fields, tables and chunks at fixed
// offsets into an `Image`. An image grows when something is written or resized past its end, so a
// builder takes the current size as the offset of the next part. Tables of `ModuleCase` pair such
// an image with the expected format, title and counts, and `CheckModuleCase` takes them one at a
// time. The last test cuts one fixture per format at each length and steps through these format
// numbers by adding one, so they must stay consecutive and in fixture order.
constexpr uint8_t kXm = 23, kIt = 24, kMdl = 25, kDbm = 26, kUlt = 27, kGdm = 28, kImf = 29,
                  kPtm = 30, kOkt = 31;

// Copies by the view's stated length, so NULs inside the text survive. Callers pass the length
// themselves, as in `string_view("ab\0cd", 5)`, because a view made from the bare literal would
// end at the first NUL.
std::string Bytes(std::string_view text) {
  return std::string(text);
}

// --- FastTracker 2 ---

Image Xm(std::string_view name, uint16_t channels, uint16_t patterns, uint16_t instruments) {
  // Only the first 80 bytes are built, without any pattern or instrument, so the expected counts
  // can come from nowhere but the header. The name goes in before the 0x1A at 37, which leaves it
  // the 20 bytes from 17 to 36; the next field would overwrite the start of a longer one.
  Image image(80);
  image.text(0, "Extended Module: ").text(17, name).u8(37, 0x1A).text(38, "FastTracker v2.00");
  image.u16le(58, 0x0104).u32le(60, 276).u16le(68, channels).u16le(70, patterns);
  return image.u16le(72, instruments);
}

TEST(ReaderXm, Cases) {
  // After the title a case gives instruments (or samples), patterns and channels, while `Xm` takes
  // them in the reverse order: channels 6, patterns 16, instruments 8 are expected as 8, 16, 6.
  // The case past 255 tells holding from cutting to a byte: 256 patterns cut to their low byte
  // would give 0, and 300 channels 44.
  const ModuleCase cases[] = {
      {"blanks after the name dropped", Xm("rhino sting         ", 6, 16, 8), kXm, "rhino sting", 8,
       16, 6},
      {"NULs inside the name are blanks, leading blanks stay",
       Xm(Bytes(std::string_view("  ab\0cd\0\0", 9)), 2, 1, 1), kXm, "  ab cd", 1, 1, 2},
      {"a name of all 20 bytes", Xm("Keyoff/K00 + release", 2, 1, 11), kXm, "Keyoff/K00 + release",
       11, 1, 2},
      {"counts past 255 held at 255", Xm("big", 300, 256, 999), kXm, "big", 255, 255, 255},
      {"no instruments", Xm("", 4, 2, 0), kXm, "", 0, 2, 4},
  };
  for (const ModuleCase& c : cases) CheckModuleCase(c);
}

// --- Impulse Tracker ---

// A pattern of an IT fixture: its rows and packed data (the stated length
// is the data's unless given), or one of the offsets that hold no header.
struct ItPattern {
  // `kZeroOffset` and `kPastTheEnd` store nothing but a table entry. `kHeaderCut` must be the last
  // pattern, as the bytes of a later one would complete its header.
  enum Kind { kStored, kZeroOffset, kPastTheEnd, kHeaderCut } kind = kStored;
  // Patterns of 1 to 1024 rows count as existing; the cases with 0 and 1025 rows expect them not
  // to.
  uint16_t rows = 64;
  std::vector<uint8_t> data;
  // Negative means the size of `data`. A smaller value leaves stored bytes beyond the stated
  // length, which the reader has to ignore.
  int length = -1;
};

// An IT module: the instrument flag, instrument headers (0: an offset of 0),
// the sample count and the patterns, stored in that order after the tables.
Image It(std::string_view name, bool instrument_flag, std::vector<bool> instruments,
         uint16_t samples, std::vector<ItPattern> patterns, bool last_instrument_cut = false) {
  // The fixed header takes 192 bytes. The order list follows at once, then the offset tables for
  // instruments, samples and patterns.
  Image image(192);
  image.text(0, "IMPM").text(4, name);
  const size_t orders = 2;
  image.u16le(32, orders).u16le(34, static_cast<uint16_t>(instruments.size()));
  image.u16le(36, samples).u16le(38, static_cast<uint16_t>(patterns.size()));
  // Bit 0x04 is the only difference between the two flag values, and it decides whether
  // instruments or samples are counted.
  image.u16le(40, 0x0214).u16le(42, 0x0214).u16le(44, instrument_flag ? 0x0D : 0x09);
  // All 64 channels get the same pan and volume, so the header enables every one of them. A reader
  // that counted from the header would report 64 where the cases expect only the channels the
  // patterns play. The two orders are pattern 0 and the end mark 0xFF.
  image.fill(64, 64, 32).fill(128, 64, 64).u8(192, 0).u8(193, 0xFF);
  const size_t instrument_table = 192 + orders;
  // Sample entries have their place in the table, but their offsets stay 0: these fixtures need
  // the sample count only.
  const size_t pattern_table = instrument_table + 4 * (instruments.size() + samples);
  // The tables get their full size before anything is stored, so the offsets taken from
  // `image.size()` below lie behind them. Entries not filled in later stay 0.
  image.resize(pattern_table + 4 * patterns.size());
  for (size_t k = 0; k < instruments.size(); ++k) {
    if (!instruments[k]) continue;
    image.u32le(instrument_table + 4 * k, static_cast<uint32_t>(image.size()));
    // The call to `text` is finished before the argument of `resize` is evaluated (C++17 order),
    // so the size already includes the 4 bytes of "IMPI" and a header comes to 554 bytes.
    image.text(image.size(), "IMPI").resize(image.size() + 550);
  }
  // Shortens the last instrument header only while nothing is stored after it. With patterns in
  // the same fixture, their bytes would take the missing byte's place.
  if (last_instrument_cut) image.resize(image.size() - 1);
  for (size_t k = 0; k < patterns.size(); ++k) {
    const ItPattern& p = patterns[k];
    if (p.kind == ItPattern::kZeroOffset) continue;
    if (p.kind == ItPattern::kPastTheEnd) {
      // Far larger than any fixture here, so the offset points past the end whatever else the
      // image holds.
      image.u32le(pattern_table + 4 * k, 0x7FFFFFFF);
      continue;
    }
    const size_t at = image.size();
    image.u32le(pattern_table + 4 * k, static_cast<uint32_t>(at));
    if (p.kind == ItPattern::kHeaderCut) {
      image.u16le(at, 0).u16le(at + 2, p.rows);  // 4 of its 8 header bytes
      continue;
    }
    // The stated length may differ from the bytes stored below: `cut_by_length` states 4 and
    // stores 8.
    const int length = p.length < 0 ? static_cast<int>(p.data.size()) : p.length;
    // The length and the rows take 4 bytes; the resize adds the other 4 of the 8-byte header, so
    // the packed data starts at `at + 8`.
    image.u16le(at, static_cast<uint16_t>(length)).u16le(at + 2, p.rows).resize(at + 8);
    image.bytes(at + 8, p.data);
  }
  return image;
}

// One stored pattern of 2 rows.
std::vector<ItPattern> Cells(std::vector<uint8_t> data, uint16_t rows = 2) {
  return {ItPattern{ItPattern::kStored, rows, std::move(data)}};
}

// In the packed data a byte of 0 ends a row. Any other byte starts a cell: its low 7 bits give the
// channel, and bit 0x80 says that a new mask follows, without which the channel's last mask is
// used. Mask bits 0x01, 0x02 and 0x04 announce one value byte each, 0x08 two. In the first case
// 0x81, 0x01, 60 is a note on channel 1 and 0x86, 0x01, 62 one on channel 6; the two zeros end
// both rows, so 6 channels are expected.
TEST(ReaderIt, ChannelsAreThoseThePatternsPlay) {
  ItPattern first{ItPattern::kStored, 1, {0x83, 0x01, 60, 0}};
  // If channel 3 kept its mask from `first`, 0x94 would be eaten as a note, and 0x01 and 60 would
  // be cells with an empty mask. The count would then stay at 3 instead of 20.
  ItPattern second{ItPattern::kStored, 1, {0x03, 0x94, 0x01, 60, 0}};
  // Two rows are stated, so the row count does not stop the walk after the first zero. Only the
  // length of 4 keeps the note on channel 10 from counting.
  ItPattern cut_by_length{ItPattern::kStored, 2, {0x81, 0x01, 60, 0, 0x8A, 0x01, 60, 0}, 4};
  const ModuleCase cases[] = {
      {"notes on channels 1 and 6 of 64 enabled",
       It("two", false, {}, 1, Cells({0x81, 0x01, 60, 0x86, 0x01, 62, 0, 0})), kIt, "two", 1, 1, 6},
      // Each of the four value bits makes the cell count.
      {"instrument only", It("", false, {}, 1, Cells({0x84, 0x02, 0, 0, 0})), kIt, "", 1, 1, 4},
      {"volume only", It("", false, {}, 1, Cells({0x84, 0x04, 0, 0, 0})), kIt, "", 1, 1, 4},
      {"effect only", It("", false, {}, 1, Cells({0x84, 0x08, 0, 0, 0, 0})), kIt, "", 1, 1, 4},
      // A mask of repeat bits only announces nothing: at least 1 channel.
      {"repeat bits only", It("", false, {}, 1, Cells({0x8A, 0x10, 0, 0})), kIt, "", 1, 1, 1},
      {"no cells at all", It("", false, {}, 1, Cells({0, 0})), kIt, "", 1, 1, 1},
      // Channel 3's remembered mask (a note) takes the byte 0x94 as its note:
      // read as a mask of 0 instead, 0x94 would start a cell for channel 20.
      {"a channel's mask is remembered within the pattern",
       It("", false, {}, 1, Cells({0x83, 0x01, 60, 0, 0x03, 0x94, 0x01, 60, 0})), kIt, "", 1, 1, 3},
      // In the second pattern channel 3 starts with mask 0 again, so 0x94
      // does start a cell for channel 20.
      {"every pattern starts with masks of 0", It("", false, {}, 1, {first, second}), kIt, "", 1, 2,
       20},
      {"cells after the last row play nothing",
       It("", false, {}, 1, Cells({0, 0x8A, 0x01, 60, 0}, 1)), kIt, "", 1, 1, 1},
      {"cells past the stated length play nothing", It("", false, {}, 1, {cut_by_length}), kIt, "",
       1, 1, 1},
      // 0x80 stands for channel 1: its mask (note and effect) takes three
      // value bytes, so 0x8A is no cell of channel 10.
      {"the cell byte 0x80 reads its mask and values",
       It("", false, {}, 1, Cells({0x80, 0x09, 0x8A, 0x01, 60, 0, 0})), kIt, "", 1, 1, 1},
      // Its mask is channel 1's: the next cell of channel 1 takes 0x85 as its
      // note, which would otherwise start a cell of channel 5.
      {"the cell byte 0x80 sets channel 1's mask",
       It("", false, {}, 1, Cells({0x80, 0x01, 60, 0x01, 0x85, 0x01, 60, 0, 0})), kIt, "", 1, 1, 1},
      {"channel 127 is the last", It("", false, {}, 1, Cells({0xFF, 0x01, 60, 0, 0})), kIt, "", 1,
       1, 127},
      {"a cell cut short counts once its mask is read", It("", false, {}, 1, Cells({0x85, 0x01})),
       kIt, "", 1, 1, 5},
  };
  for (const ModuleCase& c : cases) CheckModuleCase(c);
}

TEST(ReaderIt, PatternsCountToTheLastThatExists) {
  const ItPattern stored{ItPattern::kStored, 64, {0x81, 0x01, 60, 0}};
  // Plays channel 5, as does `too_many_rows`, while `stored` plays channel 1. If the reader walked
  // a pattern it should skip, the case would show 5 channels besides the wrong pattern count.
  const ItPattern no_rows{ItPattern::kStored, 0, {0x85, 0x01, 60, 0}};
  const ItPattern too_many_rows{ItPattern::kStored, 1025, {0x85, 0x01, 60, 0}};
  // Plays channel 2, so its case shows that a pattern at the row limit is both counted and walked.
  const ItPattern most_rows{ItPattern::kStored, 1024, {0x82, 0x01, 60, 0}};
  const ItPattern zero{ItPattern::kZeroOffset, 64, {}};
  const ItPattern past_end{ItPattern::kPastTheEnd, 64, {}};
  // Sits at the end of the file with 4 header bytes. Its row count of 64 is there and valid, yet
  // the pattern is not counted, because the whole header has to fit.
  const ItPattern header_cut{ItPattern::kHeaderCut, 64, {}};
  // The pattern count is the position of the last pattern that exists, not the number of those
  // that do: {no_rows, stored} gives 2, {stored, no_rows} gives 1. An offset of 0 or past the end
  // still stands for an existing, empty pattern.
  const ModuleCase cases[] = {
      {"a pattern without rows is none", It("", false, {}, 1, {stored, no_rows}), kIt, "", 1, 1, 1},
      {"a gap before the last counts", It("", false, {}, 1, {no_rows, stored}), kIt, "", 1, 2, 1},
      {"1024 rows at most", It("", false, {}, 1, {stored, too_many_rows}), kIt, "", 1, 1, 1},
      {"1024 rows", It("", false, {}, 1, {stored, most_rows}), kIt, "", 1, 2, 2},
      {"offset 0 is an empty pattern", It("", false, {}, 1, {stored, zero}), kIt, "", 1, 2, 1},
      {"an offset past the end is an empty pattern", It("", false, {}, 1, {stored, past_end}), kIt,
       "", 1, 2, 1},
      {"a header cut by the file's end is none", It("", false, {}, 1, {stored, header_cut}), kIt,
       "", 1, 1, 1},
  };
  for (const ModuleCase& c : cases) CheckModuleCase(c);
}

TEST(ReaderIt, InstrumentsWithTheFlagElseSamples) {
  // The instrument count is the position of the last header present: {false, true} gives 2 and
  // {true, false, false} gives 1. No case has a pattern, so each expects 0 patterns and the least
  // channel count, 1. The cut case depends on that too, since the shortened header must end the
  // file.
  const ModuleCase cases[] = {
      {"the flag: instruments", It("i", true, {true, true, true}, 1, {}), kIt, "i", 3, 0, 1},
      {"without the flag: samples", It("s", false, {true, true, true}, 5, {}), kIt, "s", 5, 0, 1},
      {"a gap before the last counts", It("g", true, {false, true}, 1, {}), kIt, "g", 2, 0, 1},
      {"instruments after the last are none", It("t", true, {true, false, false}, 7, {}), kIt, "t",
       1, 0, 1},
      {"with none, samples", It("n", true, {false, false}, 4, {}), kIt, "n", 4, 0, 1},
      {"a header cut by the file's end is none", It("c", true, {true, true}, 1, {}, true), kIt, "c",
       1, 0, 1},
  };
  for (const ModuleCase& c : cases) CheckModuleCase(c);
}

// A sample of an IT fixture: its flags (0x01 data, 0x02 16-bit, 0x04
// stereo, 0x08 compressed), its length in samples and its stored bytes.
struct ItSample {
  // The reader needs these bits to find where the data ends: they decide whether a length means
  // bytes, pairs of bytes, or blocks to be walked one by one.
  uint8_t flags;
  // Counted in samples, not bytes: `wide` has a length of 8 and 16 bytes of data.
  uint32_t length;
  std::vector<uint8_t> data;
};

// An IT module with what later trackers add: `after_tables` after the offset
// tables (with `special`), the samples' data in the given order, then
// `after_data`. Its one pattern plays channel 1.
Image ItWithExtras(uint16_t special, const Image& after_tables, std::vector<ItSample> samples,
                   const Image& after_data, std::vector<size_t> data_order = {}) {
  // Name and instrument count stay 0, so the sample table starts right after the 2 orders, at 194.
  Image image(192);
  image.text(0, "IMPM").u16le(32, 2).u16le(36, static_cast<uint16_t>(samples.size()));
  image.u16le(38, 1).u16le(44, 0x09).u16le(46, special).u8(192, 0).u8(193, 0xFF);
  const size_t sample_table = 194;
  const size_t pattern_table = sample_table + 4 * samples.size();
  // The image ends exactly with the tables when `after_tables` is appended. The reader looks for
  // names at this place, so even one byte between would hide them.
  image.resize(pattern_table + 4).append(after_tables);
  std::vector<size_t> headers;
  for (const ItSample& sample : samples) {
    const size_t at = image.size();
    headers.push_back(at);
    // The header was pushed just before, so the entry of the sample in hand is the one at
    // `headers.size() - 1`, which explains the `- 4`.
    image.u32le(sample_table + 4 * headers.size() - 4, static_cast<uint32_t>(at));
    // The data offset at byte 72 stays open here, because the place of the data is known only once
    // all headers and the pattern are stored.
    image.text(at, "IMPS").u8(at + 18, sample.flags).u32le(at + 48, sample.length);
    image.resize(at + 80);
  }
  const size_t pattern = image.size();
  image.u32le(pattern_table, static_cast<uint32_t>(pattern));
  // States 4 bytes of data and 1 row; the resize completes the 8-byte header.
  image.u16le(pattern, 4).u16le(pattern + 2, 1).resize(pattern + 8);
  image.bytes(pattern + 8, {0x81, 0x01, 60, 0});
  if (data_order.empty())
    for (size_t k = 0; k < samples.size(); ++k) data_order.push_back(k);
  // Fills in each header's data offset as the data is stored. `data_order` must name every sample
  // once, or the offset of one left out stays 0. The sample named last ends last, and `after_data`
  // follows it directly.
  for (size_t k : data_order) {
    image.u32le(headers[k] + 72, static_cast<uint32_t>(image.size()));
    image.bytes(image.size(), samples[k].data);
  }
  return image.append(after_data);
}

// Song fields: one of another code, then the channel count.
Image SongFields(uint16_t channels) {
  // A field is a 4-byte code, a 2-byte size and its data. The first starts at 4 and holds 1 byte
  // at 10, so the second starts at 11 and its value is at 17. The reader has to step by the stated
  // size to get from the first to the channel count.
  return Image()
      .text(0, "STPM")
      .text(4, "..MT")
      .u16le(8, 1)
      .u8(10, 0)
      .text(11, "...C")
      .u16le(15, 2)
      .u16le(17, channels);
}

TEST(ReaderIt, ChannelsThatTheFileRecords) {
  // One byte per sample, so its 16 samples take as many bytes as the 8 of `wide`.
  const ItSample plain{0x01, 16, std::vector<uint8_t>(16, 1)};
  // Two bytes per sample. A reader that took the length of 8 for bytes would look for the song
  // fields 8 bytes too early.
  const ItSample wide{0x03, 8, std::vector<uint8_t>(16, 2)};
  // 0x8001 samples: two blocks, each a size and its bytes.
  const ItSample compressed{0x09, 0x8001, {3, 0, 9, 9, 9, 2, 0, 9, 9}};
  // Four samples fit into one block, so the second block is there only for the second channel. If
  // the stereo bit were ignored, the walk would stop 3 bytes before the song fields.
  const ItSample stereo_compressed{0x0D, 4, {1, 0, 9, 1, 0, 9}};
  // A name takes 20 bytes, so the stated size of 100 gives 5 channels.
  Image names = Image().text(0, "CNAM").u32le(4, 5 * 20).resize(8 + 5 * 20);
  // A count of 1 and one entry of 8 bytes, 10 in all. The reader passes over it only when bit 0x02
  // of `special` is set; otherwise it finds no names here.
  Image history_then_names = Image().u16le(0, 1).resize(10).append(names);
  Image pattern_names_then_names = Image().text(0, "PNAM").u32le(4, 32).resize(40).append(names);
  // The field states 4 bytes, but the module has no instruments and so no values follow: the next
  // part starts at 10. The case below appends to this very image, so it cannot serve a second case
  // unchanged.
  Image instrument_fields = Image().text(0, "XTPM").text(4, "..OF").u16le(8, 4);
  // One byte in front moves the fields off the end of the sample data, the only place they are
  // looked for.
  Image misplaced = Image(1).append(SongFields(20));
  // The one pattern plays channel 1, so a result of 1 means that the recorded count was not found
  // or was smaller. Otherwise the larger of the two counts is expected, held at 127.
  const ModuleCase cases[] = {
      {"names for 5 channels", ItWithExtras(0, names, {}, Image()), kIt, "", 0, 1, 5},
      {"names after the edit history", ItWithExtras(0x02, history_then_names, {}, Image()), kIt, "",
       0, 1, 5},
      {"names after pattern names", ItWithExtras(0, pattern_names_then_names, {}, Image()), kIt, "",
       0, 1, 5},
      {"names behind an edit history the flags do not announce",
       ItWithExtras(0, history_then_names, {}, Image()), kIt, "", 0, 1, 1},
      {"song fields right after the sample data",
       ItWithExtras(0, Image(), {plain, wide}, SongFields(20)), kIt, "", 2, 1, 20},
      {"song fields after instrument fields",
       ItWithExtras(0, Image(), {plain}, instrument_fields.append(SongFields(20))), kIt, "", 1, 1,
       20},
      {"song fields elsewhere are not read", ItWithExtras(0, Image(), {plain}, misplaced), kIt, "",
       1, 1, 1},
      // The second sample's data is stored first: the data that ends last is
      // the first sample's.
      {"after the data that ends last",
       ItWithExtras(0, Image(), {plain, wide}, SongFields(20), {1, 0}), kIt, "", 2, 1, 20},
      {"after compressed blocks", ItWithExtras(0, Image(), {compressed}, SongFields(20)), kIt, "",
       1, 1, 20},
      {"after the blocks of both channels",
       ItWithExtras(0, Image(), {stereo_compressed}, SongFields(20)), kIt, "", 1, 1, 20},
      {"a smaller count leaves the channels played",
       ItWithExtras(0, Image(), {plain}, SongFields(0)), kIt, "", 1, 1, 1},
      {"127 channels at most", ItWithExtras(0, Image(), {plain}, SongFields(300)), kIt, "", 1, 1,
       127},
  };
  for (const ModuleCase& c : cases) CheckModuleCase(c);
}

TEST(ReaderIt, TitleIsBlankPadded) {
  // The title field has 26 bytes. The first title fills 24 of them: its 4 inner NULs become blanks
  // because "$" follows, while the 2 NULs left at the end are dropped. In the second case "!" is
  // byte 27 and falls into the next field.
  const ModuleCase cases[] = {
      {"NULs inside are blanks",
       It(Bytes(std::string_view("extreme filter test\0\0\0\0$", 24)), false, {}, 1, {}), kIt,
       "extreme filter test    $", 1, 0, 1},
      {"26 bytes, the next field not", It("abcdefghijklmnopqrstuvwxyz!", false, {}, 1, {}), kIt,
       "abcdefghijklmnopqrstuvwxyz", 1, 0, 1},
  };
  for (const ModuleCase& c : cases) CheckModuleCase(c);
}

// --- Digitrakker ---

using Chunks = std::vector<std::pair<std::string, Image>>;

// Writes `start`, then for each chunk its id, a 4-byte size and its body. The size goes right
// behind the id, whatever its length, so the 2-letter ids of one format and the 4-letter ids of
// others both work. Chunks keep the order given and an id may occur twice, which some cases depend
// on.
Image Chunked(std::string_view start, const Chunks& chunks, bool big_endian) {
  Image image;
  image.text(0, start);
  for (const auto& [id, body] : chunks) {
    const size_t at = image.size();
    image.text(at, id);
    const size_t size_at = at + id.size();
    const auto size = static_cast<uint32_t>(body.size());
    big_endian ? image.u32be(size_at, size) : image.u32le(size_at, size);
    image.append(body);
  }
  return image;
}

// The version byte selects the structure: 0x00 in the cases means the first, 0x11 the second.
// Appending it to a `std::string` keeps a 0 as a real byte.
Image Mdl(uint8_t version, const Chunks& chunks) {
  return Chunked(std::string("DMDL") + static_cast<char>(version), chunks, false);
}

// The song chunk: its name and the channels that are on (the rest off).
Image MdlSong(std::string_view name, std::vector<int> on) {
  // One byte per channel from 59 on, 32 of them, ends the body at 91. The numbers in `on` count
  // from 0, so {0, 1, 5} makes 6 channels.
  Image body(91);
  body.text(0, name).fill(59, 32, 0x80);
  for (int c : on) body.u8(59 + static_cast<size_t>(c), 0x40);
  return body;
}

// The pattern chunk of the second structure: the count, then a pattern of
// each channel count given.
Image MdlPatterns(uint8_t count, std::vector<uint8_t> channels) {
  // `count` is written as given and need not match the patterns that follow; one case states 9 and
  // stores 1.
  Image body(1, count);
  for (uint8_t c : channels) {
    const size_t at = body.size();
    // An 18-byte header and a 2-byte track number per channel. A pattern of 3 channels takes 24
    // bytes, and the next one starts there.
    body.u8(at, c).u8(at + 1, 63).fill(at + 2, 16, ' ').resize(at + 18 + 2 * size_t{c});
  }
  return body;
}

// The instrument chunk: each instrument's number and sample count.
Image MdlInstruments(std::vector<std::pair<uint8_t, uint8_t>> instruments) {
  Image body(1, static_cast<uint8_t>(instruments.size()));
  for (auto [number, samples] : instruments) {
    const size_t at = body.size();
    body.u8(at, number).u8(at + 1, samples).fill(at + 2, 32, ' ');
    // 34 bytes of header and 14 for each sample. The reader needs the sample count to find the
    // next instrument.
    body.resize(at + 34 + 14 * size_t{samples});
  }
  return body;
}

// The pattern chunk of the first structure: the count, then per pattern 32
// track numbers, these given by channel.
Image MdlTrackPatterns(std::vector<std::vector<std::pair<int, uint16_t>>> patterns) {
  Image body(1, static_cast<uint8_t>(patterns.size()));
  for (const auto& tracks : patterns) {
    const size_t at = body.size();
    // Each pattern takes 64 bytes whatever its tracks. Channels not named keep track number 0,
    // which is no track.
    body.resize(at + 64);
    for (auto [channel, track] : tracks) body.u16le(at + 2 * static_cast<size_t>(channel), track);
  }
  return body;
}

// Each entry starts with its sample number. The entry size is the caller's because it depends on
// the structure: 57 bytes in the first, 59 in the second. With the wrong size the reader would
// take the later numbers from inside an entry.
Image MdlSamples(size_t entry_size, std::vector<uint8_t> numbers) {
  Image body(1, static_cast<uint8_t>(numbers.size()));
  for (uint8_t n : numbers) {
    const size_t at = body.size();
    body.u8(at, n).resize(at + entry_size);
  }
  return body;
}

TEST(ReaderMdl, Cases) {
  Image cut_patterns = MdlPatterns(2, {3, 7});
  // The count, the first pattern (18 + 6) and 17 of the next 18 bytes. The second pattern's
  // channel count of 7 is still in the file, yet 3 is expected, since a header counts only when
  // whole.
  cut_patterns.resize(1 + 18 + 6 + 17);  // the second header one byte short
  Image cut_tracks = MdlTrackPatterns({{{0, 1}}, {{9, 5}, {12, 6}}});
  // Keeps one of the two bytes of channel 12's track number. That byte is not 0, so reading it
  // alone would give 13 channels; expected are 10, from channel 9.
  cut_tracks.resize(1 + 64 + 2 * 12 + 1);  // channel 12's track number cut
  Image cut_instrument = MdlInstruments({{4, 1}, {9, 2}});
  // The header with number 9 is whole, only its last sample map lacks a byte. The expected 4 shows
  // that the maps must fit as well.
  cut_instrument.resize(cut_instrument.size() - 1);  // the second's sample map cut
  // The channel count is the larger of what the song chunk turns on and what the patterns use: 1
  // channel on with patterns of 3 and 5 gives 5, while 6 on with a pattern of 2 stays 6.
  // Instruments and samples count by their highest number, not by how many there are: {0, 7, 3}
  // gives 7.
  const ModuleCase cases[] = {
      {"title blank padded, channels to the last that is on",
       Mdl(0x11,
           {{"IN", MdlSong("Breaking the walls   ", {0, 1, 5})}, {"PA", MdlPatterns(1, {2})}}),
       kMdl, "Breaking the walls", 0, 1, 6},
      {"a pattern of more channels",
       Mdl(0x11, {{"IN", MdlSong("", {0})}, {"PA", MdlPatterns(2, {3, 5})}}), kMdl, "", 0, 2, 5},
      {"a pattern of more than 32 channels is passed over",
       Mdl(0x11, {{"IN", MdlSong("", {0, 1})}, {"PA", MdlPatterns(2, {40, 5})}}), kMdl, "", 0, 2,
       5},
      {"a pattern header cut by the chunk's end is passed over",
       Mdl(0x11, {{"IN", MdlSong("", {0, 1})}, {"PA", cut_patterns}}), kMdl, "", 0, 2, 3},
      {"the pattern count, not the patterns stored",
       Mdl(0x11, {{"IN", MdlSong("", {0})}, {"PA", MdlPatterns(9, {1})}}), kMdl, "", 0, 9, 1},
      {"only the first chunk of a kind counts",
       Mdl(0x11,
           {{"IN", MdlSong("", {0})}, {"PA", MdlPatterns(0, {})}, {"PA", MdlPatterns(1, {8})}}),
       kMdl, "", 0, 0, 1},
      {"chunks in any order",
       Mdl(0x11, {{"KN", Image(4)}, {"PA", MdlPatterns(1, {1})}, {"IN", MdlSong("late", {3})}}),
       kMdl, "late", 0, 1, 4},
      {"the highest instrument number, 0 passed over",
       Mdl(0x11, {{"IN", MdlSong("", {0})},
                  {"II", MdlInstruments({{0, 1}, {7, 2}, {3, 0}})},
                  {"IS", MdlSamples(59, {1, 2})}}),
       kMdl, "", 7, 0, 1},
      {"no instruments: the highest sample number before a 0",
       Mdl(0x11, {{"IN", MdlSong("", {0})}, {"IS", MdlSamples(59, {5, 9, 0, 30})}}), kMdl, "", 9, 0,
       1},
      {"samples of 57 bytes in the first structure",
       Mdl(0x00, {{"IN", MdlSong("", {0})}, {"IS", MdlSamples(57, {1, 17, 2})}}), kMdl, "", 17, 0,
       1},
      {"first structure: the last channel a pattern gives a track",
       Mdl(0x00,
           {{"IN", MdlSong("", {0})}, {"PA", MdlTrackPatterns({{{0, 1}}, {{2, 3}, {10, 4}}})}}),
       kMdl, "", 0, 2, 11},
      {"first structure: a track number cut by the chunk's end is none",
       Mdl(0x00, {{"IN", MdlSong("", {0})}, {"PA", cut_tracks}}), kMdl, "", 0, 2, 10},
      {"an instrument whose sample map the chunk cuts is none",
       Mdl(0x11, {{"IN", MdlSong("", {0})}, {"II", cut_instrument}}), kMdl, "", 4, 0, 1},
  };
  for (const ModuleCase& c : cases) CheckModuleCase(c);
}

// --- DigiBooster Pro ---

Image Dbm(const Chunks& chunks) {
  // The start is 8 bytes long and ends in two NULs, so its length is given explicitly. Chunk sizes
  // are big-endian here.
  return Chunked(Bytes(std::string_view("DBM0\x02\x20\0\0", 8)), chunks, true);
}

Image DbmInfo(uint16_t instruments, uint16_t samples, uint16_t patterns, uint16_t channels) {
  // The 1 at offset 4 is the number of songs. A case sets it to 0 afterwards to show that the
  // song's name is then not read.
  return Image(10)
      .u16be(0, instruments)
      .u16be(2, samples)
      .u16be(4, 1)
      .u16be(6, patterns)
      .u16be(8, channels);
}

// Stored patterns of the given packed sizes.
Image DbmPatterns(std::vector<uint32_t> sizes) {
  Image body;
  for (uint32_t size : sizes) {
    const size_t at = body.size();
    // The rows, the packed size and the data: 6 bytes and `size`. With a first size of 4 the
    // second pattern starts at 10, and that is why cases patch its row count with `u16be(10,
    // ...)`. After `DbmPatterns({4})` the same call adds a row count with nothing behind it.
    body.u16be(at, 64).u32be(at + 2, size).resize(at + 6 + size);
  }
  return body;
}

TEST(ReaderDbm, Cases) {
  Image name(44);
  name.text(0, "Little 01           ");
  Image cut =
      Dbm({{"NAME", name}, {"INFO", DbmInfo(1, 1, 9, 4)}, {"PATT", DbmPatterns({4, 8, 9})}});
  // Leaves 1 of the last pattern's 9 data bytes, while the PATT chunk still states its full size.
  // INFO counts 9 patterns, so the expected 3 comes from walking the chunk.
  cut.resize(cut.size() - 8);  // the last pattern's data cut short, its header whole
  // INFO holds both an instrument and a sample count; an INST chunk that is not empty selects the
  // first, else the second is reported. The pattern count is the position of the last pattern with
  // 1 to 1024 rows, never more than INFO's.
  const ModuleCase cases[] = {
      {"blanks kept, instruments and channels from INFO",
       Dbm({{"NAME", name},
            {"INFO", DbmInfo(21, 22, 2, 10)},
            {"INST", Image(50)},
            {"PATT", DbmPatterns({3, 3})}}),
       kDbm, "Little 01           ", 21, 2, 10},
      {"an empty INST chunk: samples",
       Dbm({{"INFO", DbmInfo(21, 22, 1, 10)}, {"INST", Image()}, {"PATT", DbmPatterns({3})}}), kDbm,
       "", 22, 1, 10},
      {"no INST chunk: samples", Dbm({{"INFO", DbmInfo(21, 300, 0, 4)}}), kDbm, "", 255, 0, 4},
      {"patterns the PATT chunk holds, up to INFO's count",
       Dbm({{"INFO", DbmInfo(1, 1, 5, 4)}, {"PATT", DbmPatterns({4, 4})}, {"SMPL", Image(64)}}),
       kDbm, "", 1, 2, 4},
      {"INFO's pattern count first",
       Dbm({{"INFO", DbmInfo(1, 1, 1, 4)}, {"PATT", DbmPatterns({4, 4})}}), kDbm, "", 1, 1, 4},
      {"a pattern cut by the file's end counts", cut, kDbm, "Little 01           ", 1, 3, 4},
      {"a pattern of 0 rows is none, a later one counts",
       Dbm({{"INFO", DbmInfo(1, 1, 3, 4)}, {"PATT", DbmPatterns({4, 4, 4}).u16be(10, 0)}}), kDbm,
       "", 1, 3, 4},
      {"a pattern of more than 1024 rows is none",
       Dbm({{"INFO", DbmInfo(1, 1, 2, 4)}, {"PATT", DbmPatterns({4, 4}).u16be(10, 1025)}}), kDbm,
       "", 1, 1, 4},
      {"a row count alone counts",
       Dbm({{"INFO", DbmInfo(1, 1, 2, 4)}, {"PATT", DbmPatterns({4}).u16be(10, 64)}}), kDbm, "", 1,
       2, 4},
      {"channels at least 1", Dbm({{"INFO", DbmInfo(1, 1, 0, 0)}}), kDbm, "", 1, 0, 1},
      {"channels at most 127", Dbm({{"INFO", DbmInfo(1, 1, 0, 254)}}), kDbm, "", 1, 0, 127},
      {"the name ends at a NUL",
       Dbm({{"NAME", Image().text(0, Bytes(std::string_view("ab\0cd", 5)))},
            {"INFO", DbmInfo(0, 2, 0, 4)}}),
       kDbm, "ab", 2, 0, 4},
      {"an empty name: the first song's",
       Dbm({{"NAME", Image(44)},
            {"INFO", DbmInfo(0, 2, 0, 4)},
            {"SONG", Image().text(0, "first song")}}),
       kDbm, "first song", 2, 0, 4},
      {"no song when INFO counts none",
       Dbm({{"INFO", DbmInfo(0, 2, 0, 4).u16be(4, 0)}, {"SONG", Image().text(0, "unread")}}), kDbm,
       "", 2, 0, 4},
  };
  for (const ModuleCase& c : cases) CheckModuleCase(c);
}

// --- UltraTracker ---

Image Ult(char version, std::string_view name, uint8_t text_lines, uint8_t samples,
          uint8_t channels_less_1, uint8_t patterns_less_1) {
  Image image;
  image.text(0, "MAS_UTrack_V00").u8(14, static_cast<uint8_t>(version)).text(15, name);
  // The resize pads a short name, or cuts a long one, to the 32 bytes from 15 to 46 before the
  // number of text lines is written at 47.
  image.resize(47).u8(47, text_lines).fill(48, 32 * size_t{text_lines}, ' ');
  const size_t samples_at = 48 + 32 * size_t{text_lines};
  const size_t sample_size = version >= '4' ? 66 : 64;
  // The two counts lie behind the sample count, the samples and 256 more bytes. For version 4 with
  // 3 text lines and 2 samples that is 144 + 1 + 132 + 256 = 533. With samples of 64 bytes the
  // reader would look 4 bytes too early and find zeros.
  const size_t counts_at = samples_at + 1 + sample_size * samples + 256;
  image.u8(samples_at, samples).u8(counts_at, channels_less_1).u8(counts_at + 1, patterns_less_1);
  return image;
}

TEST(ReaderUlt, Cases) {
  // Channels and patterns are passed one less than expected, as the file stores them: 7 and 5 read
  // as 8 and 6. A stored 255 means 256 patterns, reported as 255.
  const ModuleCase cases[] = {
      {"version 4: samples of 66 bytes, blanks kept",
       Ult('4', "Ultra Tracker Tempo Test        ", 3, 2, 7, 5), kUlt,
       "Ultra Tracker Tempo Test        ", 2, 6, 8},
      {"version 3: samples of 64 bytes", Ult('3', "three", 0, 5, 3, 0), kUlt, "three", 5, 1, 4},
      {"version 1 has its text lines too", Ult('1', "one", 2, 1, 0, 1), kUlt, "one", 1, 2, 1},
      {"256 patterns held at 255", Ult('4', "", 0, 1, 31, 255), kUlt, "", 1, 255, 32},
      {"the name ends at a NUL", Ult('4', Bytes(std::string_view("ab\0cd", 5)), 0, 1, 0, 0), kUlt,
       "ab", 1, 1, 1},
  };
  for (const ModuleCase& c : cases) CheckModuleCase(c);
}

// --- General DigiMusic ---

// A GDM module with `channels` pan positions before the 0xFF ones and its
// stored patterns, each given by the length it states (its data filled to
// that length, at least 2 bytes).
Image Gdm(std::string_view title, size_t channels, uint8_t samples, uint8_t patterns,
          std::vector<uint16_t> lengths) {
  Image image(157);
  image.text(0, "GDM\xFE").text(4, title).text(68, "\r\n\x1AGMFS");
  // All 32 positions are set to 0xFF first, then the leading ones are overwritten, so the first
  // 0xFF marks the channel count. With 32 channels none is left.
  image.fill(81, 32, 0xFF).fill(81, channels, 8);
  image.u32le(123, 157).u8(127, static_cast<uint8_t>(patterns - 1));
  // The file stores one less than the count. Passing 0 for `samples` wraps to 255, which stands
  // for 256; the case held at 255 uses this.
  image.u8(136, static_cast<uint8_t>(samples - 1));
  for (uint16_t length : lengths) {
    const size_t at = image.size();
    // The stated length includes its own 2 bytes. For 0 or 1 these are stored all the same, so the
    // next pattern starts 2 bytes on.
    image.u16le(at, length).resize(at + std::max<size_t>(length, 2));
  }
  return image;
}

TEST(ReaderGdm, Cases) {
  Image holes = Gdm("", 6, 1, 1, {4});
  // Turns off the third of 6 channels. The three after it are still set, yet only the 2 before the
  // gap count.
  holes.u8(81 + 2, 0xFF);
  Image last_three = Gdm("", 1, 1, 3, {4, 4, 3});
  // Only the length field of the last pattern remains. It can be read, but a pattern needs one
  // byte more, so 2 are expected.
  last_three.resize(last_three.size() - 1);  // the last pattern starts 2 bytes before the end
  const ModuleCase cases[] = {
      {"channels, samples and stored patterns", Gdm("Jupiter", 6, 62, 2, {600, 700}), kGdm,
       "Jupiter", 62, 2, 6},
      {"channels end at the first 0xFF", holes, kGdm, "", 1, 1, 2},
      {"all 32 channels", Gdm("", 32, 1, 1, {4}), kGdm, "", 1, 1, 32},
      {"256 samples held at 255", Gdm("", 1, 0, 1, {4}), kGdm, "", 255, 1, 1},
      {"patterns up to the header's count", Gdm("", 1, 1, 1, {4, 4, 4}), kGdm, "", 1, 1, 1},
      {"a pattern needs 3 bytes of the file", last_three, kGdm, "", 1, 2, 1},
      // A stated length of 0 moves on by 2: the next pattern starts there.
      {"a length below 2 moves on by 2", Gdm("", 1, 1, 3, {0, 4, 4}), kGdm, "", 1, 3, 1},
      {"the title ends at a NUL, blanks kept", Gdm("ab  cd  ", 1, 1, 1, {4}), kGdm, "ab  cd  ", 1,
       1, 1},
  };
  for (const ModuleCase& c : cases) CheckModuleCase(c);
}

// --- Imago Orpheus ---

struct ImfPattern {
  uint16_t length;  // as stated; the bytes stored are max(length, 4)
  // From 1 to 1024 for a pattern that exists. One outside this range is still stepped over by its
  // length, so a later one can count.
  uint16_t rows;
};

Image Imf(std::string_view name, std::vector<uint8_t> status, uint16_t instruments,
          uint16_t patterns, std::vector<ImfPattern> stored) {
  Image image(832);
  image.text(0, name).u16le(32, 1).u16le(34, patterns).u16le(36, instruments).text(60, "IM10");
  // Each of the 32 channels has 16 bytes from 64 on, its status in the last. Status 2 is off and
  // fills the channels not given; 1 is muted but counts, so {0, 2, 1} gives 3 channels.
  for (size_t c = 0; c < 32; ++c) image.u8(64 + 16 * c + 15, c < status.size() ? status[c] : 2);
  for (const ImfPattern& p : stored) {
    const size_t at = image.size();
    // Stores the 4-byte header even when a smaller length is stated, matching the reader's least
    // step. With a length of 0 the next pattern starts 4 bytes on.
    image.u16le(at, p.length).u16le(at + 2, p.rows).resize(at + std::max<size_t>(p.length, 4));
  }
  return image;
}

TEST(ReaderImf, Cases) {
  // The pattern count is the position of the last pattern with a valid row count, within both the
  // header's count and the file: rows of 64, 0, 1 give 3, and 64, 1025, 0 give 1.
  const ModuleCase cases[] = {
      {"channels to the last not off, muted ones too", Imf("Loop", {0, 2, 1}, 13, 1, {{68, 64}}),
       kImf, "Loop", 13, 1, 3},
      {"a pattern of 0 rows is none, the next counts",
       Imf("", {0}, 1, 3, {{68, 64}, {68, 0}, {68, 1}}), kImf, "", 1, 3, 1},
      {"patterns after the last that exists are none",
       Imf("", {0}, 1, 3, {{68, 64}, {68, 1025}, {68, 0}}), kImf, "", 1, 1, 1},
      {"a length below 4 moves on by 4", Imf("", {0}, 1, 3, {{0, 64}, {68, 0}, {68, 0}}), kImf, "",
       1, 1, 1},
      {"patterns up to the header's count", Imf("", {0}, 1, 1, {{68, 64}, {68, 64}}), kImf, "", 1,
       1, 1},
      {"the header's count past the file", Imf("", {0}, 1, 20, {{68, 64}, {68, 64}}), kImf, "", 1,
       2, 1},
      {"the name is 31 bytes at most", Imf(std::string(32, 'z'), {0}, 0, 0, {}), kImf,
       std::string(31, 'z'), 0, 0, 1},
      {"blanks kept", Imf("IMF: no S3M-style fine fx ", {0, 0}, 8, 0, {}), kImf,
       "IMF: no S3M-style fine fx ", 8, 0, 2},
  };
  for (const ModuleCase& c : cases) CheckModuleCase(c);
}

// --- PolyTracker ---

Image Ptm(std::string_view name, uint16_t samples, uint16_t patterns, uint16_t channels) {
  // Only the 608 header bytes exist, with no pattern or sample behind them, so the expected counts
  // can come only from the header fields. The name has the 28 bytes before the 0x1A.
  Image image(608);
  image.text(0, name).u8(28, 0x1A).u16le(29, 0x0203).text(44, "PTMF");
  return image.u16le(34, samples).u16le(36, patterns).u16le(38, channels);
}

TEST(ReaderPtm, Cases) {
  const ModuleCase cases[] = {
      {"counts from the header", Ptm("Bxx + Cxx order", 31, 4, 2), kPtm, "Bxx + Cxx order", 31, 4,
       2},
      {"blanks kept, all 28 bytes", Ptm("ab  cd                      ", 1, 1, 1), kPtm,
       "ab  cd                      ", 1, 1, 1},
      {"the name ends at a NUL", Ptm(Bytes(std::string_view("ab\0cd", 5)), 1, 1, 1), kPtm, "ab", 1,
       1, 1},
  };
  for (const ModuleCase& c : cases) CheckModuleCase(c);
}

// --- Oktalyzer ---

Image OktModes(uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
  // Each word stands for one channel when it is 0 and for a pair otherwise, whatever its value:
  // (0, 0, 1, 1) gives 6 channels and (2, 0, 0, 0) gives 5.
  return Image(8).u16be(0, a).u16be(2, b).u16be(4, c).u16be(6, d);
}

TEST(ReaderOkt, Cases) {
  const Image pattern = Image(2 + 64 * 16).u16be(0, 64);
  // 36 entries of 32 bytes, 1152 in all. The case with 1151 bytes lacks one byte of the last entry
  // and expects 35.
  const Image samples = Image(36 * 32);
  Image samples_cut =
      Chunked("OKTASONG", {{"CMOD", OktModes(0, 0, 0, 0)}, {"SAMP", samples}}, true);
  // Takes away 321 of the 1152 bytes while the chunk still states them all. The 831 left hold 25
  // whole entries.
  samples_cut.resize(samples_cut.size() - 10 * 32 - 1);
  // Patterns are counted by the PBOD chunks the walk reaches, so in the case with an empty chunk
  // the PBOD behind it is lost and 1 is expected.
  const ModuleCase cases[] = {
      {"no title; 4 channels and a pair per word not 0",
       Chunked("OKTASONG",
               {{"CMOD", OktModes(0, 0, 1, 1)},
                {"SAMP", samples},
                {"PBOD", pattern},
                {"PBOD", pattern},
                {"SBOD", Image(10)}},
               true),
       kOkt, "", 36, 2, 6},
      {"whole samples only",
       Chunked("OKTASONG", {{"CMOD", OktModes(0, 0, 0, 0)}, {"SAMP", Image(1151)}}, true), kOkt, "",
       35, 0, 4},
      {"samples as far as the file holds them", samples_cut, kOkt, "", 25, 0, 4},
      {"a chunk of size 0 ends the walk",
       Chunked("OKTASONG",
               {{"CMOD", OktModes(1, 1, 1, 1)},
                {"PBOD", pattern},
                {"XXXX", Image()},
                {"PBOD", pattern}},
               true),
       kOkt, "", 0, 1, 8},
      {"unknown chunks are passed over",
       Chunked("OKTASONG", {{"CMOD", OktModes(2, 0, 0, 0)}, {"XXXX", Image(3)}, {"PBOD", pattern}},
               true),
       kOkt, "", 0, 1, 5},
  };
  for (const ModuleCase& c : cases) CheckModuleCase(c);
}

// Every prefix of a fixture of each later format stays inside the file's
// bytes (the sanitizers watch) and keeps its format once the signature is
// whole.
TEST(LaterReaders, EveryPrefixKeepsItsFormat) {
  // The number beside each fixture is the length at which its signature is complete: 64 for `Imf`,
  // whose "IM10" starts at 60, and 48 for `Ptm`, whose mark starts at 44. The fixtures must stand
  // in the order of the format constants, because the loop gives no format by name.
  const std::pair<Image, size_t> fixtures[] = {
      {Xm("x", 2, 1, 1), 17},
      {It("i", true, {true, true}, 2, {{ItPattern::kStored, 2, {0x81, 0x01, 60, 0, 0}}}), 4},
      {Mdl(0x11, {{"IN", MdlSong("m", {0})},
                  {"PA", MdlPatterns(1, {2})},
                  {"II", MdlInstruments({{1, 1}})}}),
       4},
      {Dbm({{"NAME", Image().text(0, "d")},
            {"INFO", DbmInfo(1, 1, 1, 4)},
            {"PATT", DbmPatterns({4})}}),
       4},
      {Ult('4', "u", 1, 1, 3, 0), 14},
      {Gdm("g", 4, 1, 2, {6, 6}), 4},
      {Imf("f", {0, 0}, 1, 1, {{8, 64}}), 64},
      {Ptm("p", 1, 1, 4), 48},
      {Chunked("OKTASONG", {{"CMOD", OktModes(1, 0, 0, 0)}, {"PBOD", Image(4)}}, true), 8},
  };
  uint8_t format = kXm;
  for (const auto& [image, signature_end] : fixtures) {
    const std::vector<uint8_t>& whole = image.bytes();
    // Runs from the empty file to the whole one, both included.
    for (size_t size = 0; size <= whole.size(); ++size) {
      // A fresh copy for each length puts the end of the data at the end of its own allocation. A
      // view into `whole` would let a read past the cut land on valid bytes, and the sanitizers
      // would see nothing.
      const std::vector<uint8_t> prefix(whole.begin(),
                                        whole.begin() + static_cast<ptrdiff_t>(size));
      const FileRecord r = testing::Identify(prefix);
      // Shorter prefixes are still identified, but only for the sake of their reads; which format
      // they get is left open.
      if (size >= signature_end) {
        // `int{format}` makes the message print a number, since a `uint8_t` would be streamed as a
        // character.
        ASSERT_EQ(r.Format, format) << "format " << int{format} << " cut at " << size;
      }
    }
    ++format;
  }
}

}  // namespace
}  // namespace sonapick
