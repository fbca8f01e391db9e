/*
 * Tests the signature tables and detection on headers built in memory. The table tests plant each
 * row's own signature in a zeroed header and expect that row back, while the case list states the
 * expected format numbers as literals, so a renumbered format shows up there. Another test pairs
 * the rows of the two tables to check which one wins. The last tests cover the format names and a
 * whole identification through testing::Identify, which runs over a memory file system.
 */
#include "identify/signatures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "identify/test_support.h"

namespace sonapick {
namespace {

using testing::Image;

TEST(SignatureTable, EndsWithOneZeroRowAfterThirtySixRows) {
  // Packed fields are copied out before gtest binds references to them.
  for (size_t i = 0; i < SignatureRowCount; ++i) {
    uint16_t format = SignatureTable[i].Format;
    // A zero Format here would end the walk early and hide the rows after it.
    EXPECT_NE(format, 0) << i;
  }
  // The end row is read as raw bytes, so its Offset, Signature, Length and Channels must be zero
  // as well as its Format. The struct is packed, so there are no padding bytes to upset this.
  const auto* last = reinterpret_cast<const uint8_t*>(&SignatureTable[SignatureRowCount]);
  for (size_t i = 0; i < sizeof(SignatureRow); ++i) EXPECT_EQ(last[i], 0) << i;
  // The rows are 41-byte images laid end to end.
  EXPECT_EQ(sizeof(SignatureTable), 37u * 41u);
}

// Every row is found by detection on its own, unless an earlier row already
// matches the same bytes (none does): table order is matching order.
TEST(SignatureTable, EachRowMatchesItsOwnSignature) {
  for (size_t i = 0; i < SignatureRowCount; ++i) {
    const SignatureRow& row = SignatureTable[i];
    uint16_t format = row.Format;
    uint8_t channels = row.Channels;
    // A fresh zeroed header for each row keeps the previous row's signature from matching again.
    HeaderBuffer header{};
    std::memcpy(header.data() + row.Offset, row.Signature, row.Length);
    Detection d = DetectFormat(header);
    // The messages count rows from 1, so "row 1" is the entry at index 0.
    EXPECT_TRUE(d.matched) << "row " << i + 1;
    EXPECT_EQ(d.format, format) << "row " << i + 1;
    EXPECT_EQ(d.channels, channels) << "row " << i + 1;
  }
}

// One header image and the detection it must give. The channels value is compared only when
// matched is true.
struct DetectCase {
  const char* name;
  Image image;
  bool matched;
  uint8_t format;
  uint8_t channels;
};

// The cases pair each hit with near misses. "16HN" gives format 7 with 16 channels, while "16CH"
// matches nothing because no row spells it that way. "M.K." at 1081 fails because only the bytes
// from 1080 are compared. The last three cases hold two signatures each and show that the first
// table's row is taken even when the later format's bytes come first in the file.
TEST(DetectFormat, Cases) {
  const DetectCase cases[] = {
      {"empty", Image(), false, 0, 0},
      {"669", Image().text(0, "if"), true, 9, 0},
      {"669 wins over a later tag", Image().text(0, "if").text(1080, "M.K."), true, 9, 0},
      {"M.K.", Image().text(1080, "M.K."), true, 1, 4},
      {"tags are case-sensitive", Image().text(1080, "m.k."), false, 0, 0},
      {"FLT8", Image().text(1080, "FLT8"), true, 3, 8},
      {"M!K!", Image().text(1080, "M!K!"), true, 1, 4},
      {"M&K!", Image().text(1080, "M&K!"), true, 1, 4},
      {"FLT4", Image().text(1080, "FLT4"), true, 2, 4},
      {"2CHN", Image().text(1080, "2CHN"), true, 1, 2},
      {"4CHN", Image().text(1080, "4CHN"), true, 4, 4},
      {"6CHN", Image().text(1080, "6CHN"), true, 5, 6},
      {"8CHN", Image().text(1080, "8CHN"), true, 6, 8},
      {"10CH", Image().text(1080, "10CH"), true, 1, 10},
      {"12CH", Image().text(1080, "12CH"), true, 1, 12},
      {"14CH", Image().text(1080, "14CH"), true, 1, 14},
      {"16HN", Image().text(1080, "16HN"), true, 7, 16},
      {"18CH", Image().text(1080, "18CH"), true, 1, 18},
      {"20CH", Image().text(1080, "20CH"), true, 1, 20},
      {"22CH", Image().text(1080, "22CH"), true, 1, 22},
      {"24CH", Image().text(1080, "24CH"), true, 1, 24},
      {"26CH", Image().text(1080, "26CH"), true, 1, 26},
      {"28CH", Image().text(1080, "28CH"), true, 1, 28},
      {"30CH", Image().text(1080, "30CH"), true, 1, 30},
      {"no row for 16CH", Image().text(1080, "16CH"), false, 0, 0},
      {"32HN", Image().text(1080, "32HN"), true, 8, 32},
      {"no row for 32CH", Image().text(1080, "32CH"), false, 0, 0},
      {"tag at the wrong place", Image().text(1081, "M.K."), false, 0, 0},
      {"STM", Image().text(20, "!Scream!"), true, 16, 4},
      {"S3M", Image().text(44, "SCRM"), true, 15, 0},
      {"ROL", Image().text(182, "Tempo"), true, 22, 0},
      {"8SVX", Image().text(0, "FORM").text(8, "8SVXVHDR"), true, 18, 0},
      {"WAVE", Image().text(0, "RIFF").text(8, "WAVEfmt "), true, 19, 0},
      {"WAVE without its format chunk first", Image().text(8, "WAVEdata"), false, 0, 0},
      {"VOC", Image().text(0, "Creative Voice File\x1A"), true, 17, 0},
      {"VOC signature cut short", Image().text(0, "Creative Voice Fil"), false, 0, 0},
      {"AMF", Image().text(0, "AMF\x0E"), true, 10, 0},
      {"AMF of another version", Image().text(0, "AMF\x0D"), false, 0, 0},
      {"FAR", Image().text(0, "FAR\xFE"), true, 11, 0},
      {"MMD0", Image().text(0, "MMD0"), true, 12, 0},
      {"MMD1", Image().text(0, "MMD1"), true, 12, 0},
      {"MMD2 has no row", Image().text(0, "MMD2"), false, 0, 0},
      {"MTM", Image().text(0, "MTM\x10"), true, 13, 0},
      {"PSM", Image().text(0, "PSM\xFE"), true, 14, 0},
      {"CMF", Image().text(0, "CTMF"), true, 20, 0},
      {"MIDI", Image().text(0, "MThd"), true, 21, 0},
      {"XM", Image().text(0, "Extended Module: title"), true, 23, 0},
      {"XM signature in lower case", Image().text(0, "Extended module: "), false, 0, 0},
      {"XM signature without its blank", Image().text(0, "Extended Module:"), false, 0, 0},
      {"IT", Image().text(0, "IMPM"), true, 24, 0},
      {"MDL", Image().text(0, "DMDL\x11"), true, 25, 0},
      {"DBM", Image().text(0, "DBM0"), true, 26, 0},
      {"ULT of any version digit", Image().text(0, "MAS_UTrack_V000"), true, 27, 0},
      {"GDM", Image().text(0, "GDM\xFE"), true, 28, 0},
      {"IMF", Image().text(60, "IM10"), true, 29, 0},
      {"PTM", Image().text(44, "PTMF"), true, 30, 0},
      {"OKT", Image().text(0, "OKTASONG"), true, 31, 0},
      {"a tag at 1080 wins over an XM start",
       Image().text(0, "Extended Module: ").text(1080, "M.K."), true, 1, 4},
      {"S3M wins over an IT start", Image().text(0, "IMPM").text(44, "SCRM"), true, 15, 0},
      {"ROL wins over a PTM", Image().text(44, "PTMF").text(182, "Tempo"), true, 22, 0},
  };
  for (const DetectCase& c : cases) {
    HeaderBuffer header{};
    // The copy has no bound of its own, so an image must not exceed the 2048 bytes of the header.
    // The furthest text in the cases ends at 1085. An empty image leaves the header all zero.
    std::copy(c.image.bytes().begin(), c.image.bytes().end(), header.begin());
    Detection d = DetectFormat(header);
    EXPECT_EQ(d.matched, c.matched) << c.name;
    EXPECT_EQ(d.format, c.format) << c.name;
    if (c.matched) {
      EXPECT_EQ(d.channels, c.channels) << c.name;
    }
  }
}

// Detection tries the first table before this one, so the test also shows that no first-table row
// matches a later signature standing alone. The channel count must be 0 for each row, which leaves
// the count to the reader.
TEST(LaterSignatureTable, EachRowMatchesItsOwnSignature) {
  for (size_t i = 0; i < LaterSignatureRowCount; ++i) {
    const SignatureRow& row = LaterSignatureTable[i];
    uint16_t format = row.Format;
    HeaderBuffer header{};
    std::memcpy(header.data() + row.Offset, row.Signature, row.Length);
    Detection d = DetectFormat(header);
    EXPECT_TRUE(d.matched) << "row " << i + 1;
    EXPECT_EQ(d.format, format) << "row " << i + 1;
    EXPECT_EQ(d.channels, 0) << "row " << i + 1;
  }
  // Only Format is checked here, as it is the field that ends the walk.
  uint16_t end = LaterSignatureTable[LaterSignatureRowCount].Format;
  EXPECT_EQ(end, 0);
}

// Every file that the first table identifies keeps its format: with any
// later signature beside it (where the two fit side by side), detection
// still gives the first table's row.
TEST(LaterSignatureTable, NeverTakesAFileOfTheFirstTable) {
  for (size_t i = 0; i < SignatureRowCount; ++i) {
    const SignatureRow& first = SignatureTable[i];
    for (size_t j = 0; j < LaterSignatureRowCount; ++j) {
      const SignatureRow& later = LaterSignatureTable[j];
      const uint32_t a = first.Offset, b = later.Offset;
      // The signatures cover the half-open ranges a to a + length and b to b + length, which
      // overlap when each starts before the other ends. S3M and PTMF both cover 44 to 48, so that
      // pair is skipped: one file cannot hold both. STM at 20 to 28 and the UltraTracker signature
      // at 0 to 14 do not meet, so that pair is tested.
      if (a < b + later.Length && b < a + first.Length) continue;  // they overlap
      HeaderBuffer header{};
      // The two ranges are disjoint at this point, so neither copy overwrites the other.
      std::memcpy(header.data() + later.Offset, later.Signature, later.Length);
      std::memcpy(header.data() + first.Offset, first.Signature, first.Length);
      uint16_t format = first.Format;
      EXPECT_EQ(DetectFormat(header).format, format) << "rows " << i + 1 << " and " << j + 1;
    }
  }
}

// The table is indexed by FormatId, and the names are padded with blanks to one width. The spot
// checks take both ends and the step from 22, the last format of the first table, to 23, the first
// of the later ones, where an inserted or missing name would shift the rest.
TEST(FormatNameTable, NamesAreTwentyThreeCharacters) {
  for (const auto& name : FormatNameTable) EXPECT_EQ(std::strlen(name), 23u) << name;
  EXPECT_STREQ(FormatNameTable[0], "Generic 15 Ins Fmt MOD ");
  EXPECT_STREQ(FormatNameTable[22], "Adlib ROL File         ");
  EXPECT_STREQ(FormatNameTable[23], "FastTracker 2 XM       ");
  EXPECT_STREQ(FormatNameTable[31], "Oktalyzer OKT          ");
}

// A matched row's channel count is stored before the reader runs; an
// unmatched file keeps the count its record had.
TEST(IdentifyOpenFile, ChannelsComeFromTheMatchedRowOnly) {
  // The 5 differs both from the 8 of the FLT8 row and from the 0 that an unmatched Detection
  // carries, so each possible source of the final count can be told apart.
  FileRecord before{};
  before.Channels = 5;
  // The record is passed by value, so before still holds 5 for the second run. The resize makes
  // the image longer than the 2048-byte header.
  FileRecord mod = testing::Identify(Image().text(1080, "FLT8").resize(4096).bytes(), before);
  EXPECT_EQ(mod.Format, 3);
  EXPECT_EQ(mod.Channels, 8);
  // "hello" matches no row, so the Detection has channels 0 and matched false. Copying its count
  // regardless would turn the 5 into 0.
  FileRecord unknown = testing::Identify(Image().text(0, "hello").bytes(), before);
  EXPECT_EQ(unknown.Format, 0);
  EXPECT_EQ(unknown.Channels, 5);
}

}  // namespace
}  // namespace sonapick
