// The readers of the formats without a title field: name only, 8SVX, WAVE.
#include <gtest/gtest.h>

#include <string>

#include "identify/test_support.h"

namespace sonapick {
namespace {

using testing::Description;
using testing::Identify;
using testing::Image;

struct NamedCase {
  const char* name;
  Image image;
  uint8_t format;
  std::string description;
};

// The format names carry trailing spaces up to 23 characters, and the expected strings keep them,
// so a change in padding shows here.
TEST(FormatNameOnlyReader, DescriptionIsTheDisplayName) {
  const NamedCase cases[] = {
      {"VOC", Image().text(0, "Creative Voice File\x1A"), 17, "Creative Voice File    "},
      {"CMF", Image().text(0, "CTMF"), 20, "Creative Music File    "},
      {"MIDI", Image().text(0, "MThd").u32be(4, 6), 21, "MIDI File              "},
      {"ROL", Image().text(4, "\\roll\\default").text(182, "Tempo"), 22, "Adlib ROL File         "},
  };
  for (const NamedCase& c : cases) {
    FileRecord before{};
    // Nonzero start values tell a field that was reset from one left alone: Channels must become
    // 0, while Instruments and Patterns must keep 2 and 3.
    before.Channels = 6;
    before.Instruments = 2;
    before.Patterns = 3;
    FileRecord r = Identify(c.image.bytes(), before);
    EXPECT_EQ(r.Format, c.format) << c.name;
    EXPECT_EQ(Description(r), c.description) << c.name;
    EXPECT_EQ(r.Channels, 0) << c.name;
    EXPECT_EQ(r.Instruments, 2) << c.name;
    EXPECT_EQ(r.Patterns, 3) << c.name;
  }
}

// IFF chunk images: identifier and big-endian size, then the data.
class Chunks {
 public:
  explicit Chunks(bool big_endian) : big_endian_(big_endian) {}
  // size is only the number written in the header; at_ advances by the data really added. The two
  // may differ, which is how some cases declare 1000 or 0xFFFFFFFF bytes and supply none.
  Chunks& chunk(std::string_view id, uint32_t size, std::string_view data) {
    image_.text(at_, id);
    big_endian_ ? image_.u32be(at_ + 4, size) : image_.u32le(at_ + 4, size);
    image_.text(at_ + 8, data);
    at_ += 8 + data.size();
    return *this;
  }
  // Only the start of a chunk header.
  Chunks& raw(std::string_view bytes) {
    image_.text(at_, bytes);
    at_ += bytes.size();
    return *this;
  }
  Image image() const { return image_; }

 private:
  bool big_endian_;
  // The size field at 4 is not set, since the walk starts at 12 and does not look at it. AsRiff
  // overwrites both words for WAVE.
  Image image_ = Image().text(0, "FORM").text(8, "8SVX");
  size_t at_ = 12;
};

// The leading chunk takes 8 + 20 bytes from 12, so what a case adds begins at 40 and is found only
// if the walk skips the first chunk correctly.
Chunks Svx() {
  Chunks c(true);
  c.chunk("VHDR", 20, std::string(20, '\x01'));
  return c;
}

// A complete NAME header replaces the format name, even with empty text; a walk that finds none
// leaves the padded name. With BODY declaring 1000 bytes, its header ends at 48 and the walk goes
// on to 1048, beyond the file's 59 bytes, so the NAME at 48 is not seen.
TEST(Reader8svx, NameChunkWalk) {
  const std::string long_name(50, 'L');
  const NamedCase cases[] = {
      {"NAME of 8 letters and a NUL", Svx().chunk("NAME", 9, std::string("Abcdefgh\0", 9)).image(),
       18, "Abcdefgh"},
      {"no NAME", Svx().chunk("BODY", 4, "abcd").image(), 18, "Amiga Audio IFF        "},
      {"NAME longer than 40", Svx().chunk("NAME", 50, long_name).image(), 18, std::string(40, 'L')},
      {"NAME of size 0", Svx().chunk("NAME", 0, "").chunk("XXXX", 0, "").image(), 18, ""},
      {"lower-case name", Svx().chunk("name", 3, "low").image(), 18, "low"},
      {"mixed case", Svx().chunk("NaMe", 3, "mix").image(), 18, "mix"},
      {"only the first NAME", Svx().chunk("NAME", 3, "one").chunk("NAME", 3, "two").image(), 18,
       "one"},
      {"text ends at a NUL in the data", Svx().chunk("NAME", 5, std::string("ab\0cd", 5)).image(),
       18, "ab"},
      // No pad byte after an odd size: NAME follows at once.
      {"odd size, no pad", Svx().chunk("ANNO", 3, "xyz").chunk("NAME", 2, "ok").image(), 18, "ok"},
      // The header of a NAME chunk at the very end: nothing to read, empty text.
      {"NAME header at the end", Svx().chunk("NAME", 10, "").image(), 18, ""},
      {"NAME data cut short", Svx().chunk("NAME", 10, "abc").image(), 18, "abc"},
      {"cut in a chunk header", Svx().raw("NAM").image(), 18, "Amiga Audio IFF        "},
      {"cut after the identifier", Svx().raw(std::string_view("NAME\0\0", 6)).image(), 18,
       "Amiga Audio IFF        "},
      // A size that runs far past the end ends the walk, whatever it is.
      {"size 0xFFFFFFFF", Svx().chunk("BODY", 0xFFFFFFFF, "").chunk("NAME", 3, "not").image(), 18,
       "Amiga Audio IFF        "},
      {"size past the end", Svx().chunk("BODY", 1000, "").chunk("NAME", 3, "not").image(), 18,
       "Amiga Audio IFF        "},
  };
  for (const NamedCase& c : cases) {
    FileRecord before{};
    // Starts at 4 so that the 0 expected below must have been written during identification.
    before.Channels = 4;
    FileRecord r = Identify(c.image.bytes(), before);
    EXPECT_EQ(r.Format, c.format) << c.name;
    EXPECT_EQ(Description(r), c.description) << c.name;
    EXPECT_EQ(r.Channels, 0) << c.name;
  }
}

// A RIFF image whose first chunk is the 16-byte format chunk.
Chunks Wave(uint16_t channels, uint32_t rate, uint16_t bits) {
  Chunks c(false);
  Image fmt(16);
  // The chunk's data starts at 20 in the file, so the offsets 2, 4 and 14 land on 22, 24 and 34,
  // where ReadWave looks.
  fmt.u16le(0, 1).u16le(2, channels).u32le(4, rate).u16le(14, bits);
  c.chunk("fmt ", 16, std::string(fmt.bytes().begin(), fmt.bytes().end()));
  return c;
}

struct WaveCase {
  const char* name;
  Image image;
  std::string description;
  uint8_t channels;
};

// Changes only the two container words, so chunk sizes must already be little-endian, as Wave
// builds them.
Image AsRiff(Image image) {
  return image.text(0, "RIFF").text(8, "WAVE");
}

// The bits are printed at least two characters wide, so 8 gives two spaces after the dash. The
// header-only image reads as empty chunks at 12, 20 and 28, and the walk ends at 36 without a
// NAME.
TEST(ReaderWave, DescriptionChannelsAndName) {
  const WaveCase cases[] = {
      {"16-bit stereo", AsRiff(Wave(2, 44100, 16).chunk("data", 4, "abcd").image()),
       "WAVE Audio - 16-Bit 44100kHz", 2},
      {"8-bit mono", AsRiff(Wave(1, 22050, 8).chunk("data", 2, "ab").image()),
       "WAVE Audio -  8-Bit 22050kHz", 1},
      {"lower-case name after format and data",
       AsRiff(Wave(1, 8000, 8).chunk("data", 3, "abc").chunk("name", 6, "A wave").image()),
       "A wave", 1},
      // The low byte of the channel count; bits signed; the rate whole.
      {"extreme fields", AsRiff(Wave(0x0103, 0xFFFFFFFF, 0xFFFF).image()),
       "WAVE Audio - -1-Bit 4294967295kHz", 3},
      {"data size 0xFFFFFFFF",
       AsRiff(Wave(2, 11025, 16).chunk("data", 0xFFFFFFFF, "").chunk("NAME", 2, "no").image()),
       "WAVE Audio - 16-Bit 11025kHz", 2},
      {"header only", AsRiff(Image(36).text(12, "fmt ")), "WAVE Audio -  0-Bit 0kHz", 0},
  };
  for (const WaveCase& c : cases) {
    FileRecord r = Identify(c.image.bytes());
    EXPECT_EQ(r.Format, 19) << c.name;
    EXPECT_EQ(Description(r), c.description) << c.name;
    EXPECT_EQ(r.Channels, c.channels) << c.name;
  }
}

}  // namespace
}  // namespace sonapick
