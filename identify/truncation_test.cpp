// Every prefix of a fixture of each format, from empty to whole, agrees with
// the plain reading of the rules: a cut file is read as zeros where its bytes
// are missing, never out of bounds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "identify/plain_reading.h"
#include "identify/test_support.h"

namespace sonapick {
namespace {

using testing::Description;
using testing::Image;

// One small image for each kind of reader. They are kept short because the test below identifies
// every prefix of each one again from the start.
std::vector<std::pair<const char*, Image>> Fixtures() {
  Image mod15 = Image().text(0, "old").u16be(42, 4).u8(470, 1).resize(600 + 1024 + 8);
  // The words at 42 and 942 are the lengths of the first and the thirty-first sample: 42 + 30 x 30
  // = 942.
  Image mod31 = Image().text(0, "new").u16be(42, 1).u16be(942, 1).u8(950, 2).text(1080, "M.K.");
  Image s669 = Image().text(0, "if").text(2, "message").u8(0x6E, 3).fill(0x71, 128, 0xFF);
  // Three 25-byte records start at 497, each with its length at byte 13. The middle length is 0,
  // so counting non-zero lengths gives 2 where the byte at 0x6E says 3.
  s669.u8(0x71, 0).u32le(497 + 13, 9).u32le(497 + 25 + 13, 0).u32le(497 + 50 + 13, 7);
  Image s3m = Image().text(0, "s3m").text(44, "SCRM").u16le(0x20, 2).u16le(0x22, 2);
  // With two orders the parapointers start at 0x60 + 2 = 0x62. Their values 0x10 and 0x16, times
  // 16, lead to the headers at 0x100 and 0x160. The whole image gives 2 instruments, 32 channels
  // and 1 pattern, as order 0xFF is not counted.
  s3m.fill(0x40, 32, 0x01).u8(0x60, 0).u8(0x61, 0xFF).u16le(0x62, 0x10).u16le(0x64, 0x16);
  s3m.text(0x100 + 76, "SCRS").text(0x160 + 76, "SCRI");
  Image stm = Image().text(0, "stm").text(20, "!Scream!").u8(33, 3);
  // Only the first and last of the 31 instruments have a length, so a loop that stops early gives
  // 1 instead of 2.
  stm.u16le(48 + 16, 1).u16le(48 + 32 * 30 + 16, 2).resize(48 + 31 * 32);
  Image svx = Image().text(0, "FORM").text(8, "8SVXVHDR").u32be(16, 20).resize(40);
  // ANNO has an odd size of 3 and NAME follows without a pad byte: 40 + 8 + 3 = 51.
  svx.text(40, "ANNO")
      .u32be(44, 3)
      .text(48, "abc")
      .text(51, "NAME")
      .u32be(55, 6)
      .text(59, "iff nm");
  Image wav = Image().text(0, "RIFF").text(8, "WAVEfmt ").u32le(16, 16).u16le(22, 2);
  wav.u32le(24, 8000).u16le(34, 8).text(36, "data").u32le(40, 2).text(46, "name").u32le(50, 4);
  wav.text(54, "wav!");
  return {
      {"15-instrument", mod15},
      {"31-instrument", mod31},
      {"669", s669},
      {"title at 4", Image().text(0, "MMD1").text(4, "med title")},
      {"S3M", s3m},
      {"STM", stm},
      {"8SVX", svx},
      {"WAVE", wav},
      {"VOC", Image().text(0, "Creative Voice File\x1A")},
  };
}

TEST(Truncation, EveryPrefixReadsAsTheRulesSay) {
  for (const auto& [name, image] : Fixtures()) {
    const std::vector<uint8_t>& whole = image.bytes();
    // Cuts can change the format as well as the fields: the 31-instrument image cut at 1083 loses
    // the last byte of M.K. and becomes format 0.
    for (size_t size = 0; size <= whole.size(); ++size) {
      std::vector<uint8_t> prefix(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(size));
      FileRecord r = testing::Identify(prefix);
      testing::Expected e = testing::ReadByTheRules(testing::Plain(prefix), 0);
      ASSERT_EQ(r.Format, e.format) << name << " cut at " << size;
      ASSERT_EQ(Description(r), e.description) << name << " cut at " << size;
      ASSERT_EQ(r.Instruments, e.instruments) << name << " cut at " << size;
      ASSERT_EQ(r.Patterns, e.patterns) << name << " cut at " << size;
      ASSERT_EQ(r.Channels, e.channels) << name << " cut at " << size;
    }
  }
}

}  // namespace
}  // namespace sonapick
