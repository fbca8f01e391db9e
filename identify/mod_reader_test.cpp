#include "identify/mod_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "identify/test_support.h"

namespace sonapick {
namespace {

using testing::CheckModuleCase;
using testing::Description;
using testing::Identify;
using testing::Image;
using testing::ModuleCase;
using testing::WithCorruptMarker;

// A 15-instrument module header: title, sample lengths in words, order list.
Image Mod15(std::string_view title, std::vector<uint16_t> words, std::vector<uint8_t> orders) {
  Image image(600);
  image.text(0, title);
  for (size_t k = 0; k < words.size(); ++k) image.u16be(42 + 30 * k, words[k]);
  image.u8(470, static_cast<uint8_t>(orders.size()));
  for (size_t i = 0; i < orders.size(); ++i) image.u8(472 + i, orders[i]);
  return image;
}

struct Mod15Case {
  const char* name;
  Image image;
  size_t file_size;
  std::string description;
  uint8_t instruments;
  uint8_t patterns;
};

TEST(Mod15Reader, Cases) {
  // 600 + 1024 x 3 stored patterns + 2 x (100 + 50) sample bytes.
  const Image song = Mod15("SONG", {100, 0, 50}, {0, 2, 1});
  const size_t song_length = 600 + 3 * 1024 + 300;
  const Mod15Case cases[] = {
      {"exactly the expected length", song, song_length, "SONG", 2, 3},
      {"one byte short", song, song_length - 1, WithCorruptMarker("SONG"), 2, 3},
      {"empty file", Image(), 0, WithCorruptMarker(""), 0, 0},
      {"one byte", Image().u8(0, 'X'), 1, WithCorruptMarker("X"), 0, 0},
      // With no song length the one stored pattern is still expected.
      {"song length 0, 1624 bytes", Mod15("A", {}, {}), 1624, "A", 0, 0},
      {"song length 0, 1623 bytes", Mod15("A", {}, {}), 1623, WithCorruptMarker("A"), 0, 0},
      // Order entries beyond the song length do not count.
      {"entries past the song length", Mod15("B", {}, {0}).u8(473, 9), 1624, "B", 0, 1},
      // Largest entry 255: 256 stored patterns, not 0 as an 8-bit count would give.
      {"order entry 255, short", Mod15("C", {}, {255}), 1624, WithCorruptMarker("C"), 0, 1},
      {"order entry 255, complete", Mod15("C", {}, {255}), 600 + 256 * 1024, "C", 0, 1},
      // The 15th sample is at 42 + 30 x 14; a 16th is not a sample.
      {"fifteenth sample counts, sixteenth not",
       Mod15("D", {}, {0}).u16be(42 + 30 * 14, 1).u16be(42 + 30 * 15, 1), 1626, "D", 1, 1},
      {"full-width title", Mod15("ABCDEFGHIJKLMNOPQRST", {}, {0}).u8(20, 'Z'), 1624,
       "ABCDEFGHIJKLMNOPQRST", 0, 1},
      {"full-width title, corrupt", Mod15("ABCDEFGHIJKLMNOPQRST", {}, {0}), 600,
       WithCorruptMarker("ABCDEFGHIJKLMNOPQRST"), 0, 1},
  };
  for (const Mod15Case& c : cases) {
    Image image = c.image;
    image.resize(c.file_size);
    FileRecord before{};
    before.Channels = 3;
    before.Instruments = 99;
    FileRecord r = Identify(image.bytes(), before);
    EXPECT_EQ(r.Format, 0) << c.name;
    EXPECT_EQ(Description(r), c.description) << c.name;
    EXPECT_EQ(r.Instruments, c.instruments) << c.name;
    EXPECT_EQ(r.Patterns, c.patterns) << c.name;
    EXPECT_EQ(r.Channels, 3) << c.name;  // not touched
  }
}

TEST(Mod15Reader, ExpectedLengthIsNeverBelowOnePattern) {
  HeaderBuffer header{};
  EXPECT_EQ(Mod15ExpectedLength(header), 1624u);
  header[470] = 2;
  header[473] = 255;
  EXPECT_EQ(Mod15ExpectedLength(header), 600u + 256u * 1024u);
}

// A new description replaces all of an older, longer one.
TEST(Mod15Reader, OldDescriptionIsCleared) {
  FileRecord before{};
  std::memset(before.Description, 'x', 40);
  Image image = Mod15("NEW", {}, {0}).resize(1624);
  FileRecord r = Identify(image.bytes(), before);
  EXPECT_EQ(Description(r), "NEW");
  for (size_t i = 3; i < sizeof(r.Description); ++i) EXPECT_EQ(r.Description[i], 0) << i;
}

Image Mod31(std::string_view tag, std::string_view title, std::vector<uint16_t> words,
            uint8_t song_length) {
  Image image(1084);
  image.text(0, title).text(1080, tag).u8(950, song_length);
  for (size_t k = 0; k < words.size(); ++k) image.u16be(42 + 30 * k, words[k]);
  return image;
}

TEST(Mod31Reader, Cases) {
  std::vector<uint16_t> thirty_one(31, 0);
  thirty_one[0] = 1;
  thirty_one[30] = 0xFFFF;
  const ModuleCase cases[] = {
      // Patterns is the song length, not the number of stored patterns.
      {"M.K.", Mod31("M.K.", "Title", {4, 0, 8}, 5).u8(952, 7), 1, "Title", 2, 5, 4},
      {"31st sample counts", Mod31("FLT8", "X", thirty_one, 1), 3, "X", 2, 1, 8},
      {"28CH", Mod31("28CH", "ABCDEFGHIJKLMNOPQRSTUV", {}, 128), 1, "ABCDEFGHIJKLMNOPQRST", 0, 128,
       28},
      // No length check: the header alone, with no pattern data, is not marked.
      {"header only", Mod31("6CHN", "short", {1000}, 1), 5, "short", 1, 1, 6},
  };
  for (const ModuleCase& c : cases) CheckModuleCase(c);
}

}  // namespace
}  // namespace sonapick
