// The 669, S3M, STM and title-at-offset-4 readers.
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

// A 669 header with the given sample lengths and the order list left at 0xFF.
Image Composer669(std::string_view message, std::vector<uint32_t> lengths) {
  Image image(497);
  image.text(0, "if").text(2, message).fill(0x71, 128, 0xFF);
  image.u8(0x6E, static_cast<uint8_t>(lengths.size()));
  for (size_t k = 0; k < lengths.size(); ++k) image.u32le(497 + 25 * k + 13, lengths[k]);
  image.resize(497 + 25 * lengths.size());
  return image;
}

TEST(Reader669, Cases) {
  std::string message(108, 'm');
  message.replace(0, 5, "Hello");
  Image orders = Composer669("Orders", {});
  orders.fill(0x71, 128, 0).u8(0x71 + 1, 1).u8(0x71 + 2, 2).u8(0x71 + 3, 0xFF);
  // Sample records missing from the file read as zero lengths.
  Image cut = Composer669("Cut", {1, 2, 3, 4});
  cut.u8(0x6E, 200).resize(497 + 25 + 13);
  const ModuleCase cases[] = {
      {"lengths 10, 0, 5", Composer669("Song", {10, 0, 5}), 9, "Song", 2, 0, 8},
      {"40 characters of the message", Composer669(message, {}), 9,
       std::string("Hello") + std::string(35, 'm'), 0, 0, 8},
      // Only the one 0xFF entry is excluded, also before later entries.
      {"order list 0 1 2 FF 0...", orders, 9, "Orders", 0, 127, 8},
      {"sample count beyond the file", cut, 9, "Cut", 1, 0, 8},
      // Only the length's high byte set: a 32-bit length.
      {"32-bit length", Composer669("L", {0x01000000}), 9, "L", 1, 0, 8},
  };
  for (const ModuleCase& c : cases) CheckModuleCase(c);
}

TEST(ReaderTitleAt4, TitleOnlyAndUnknownChannels) {
  FileRecord before{};
  before.Instruments = 3;
  before.Patterns = 4;
  before.Channels = 9;
  const ModuleCase cases[] = {
      {"AMF", Image().text(0, "AMF\x0E").text(4, "An AMF song"), 10, "An AMF song", 3, 4, 0},
      {"FAR, 20 of 40", Image().text(0, "FAR\xFE").text(4, std::string(40, 'f')), 11,
       std::string(20, 'f'), 3, 4, 0},
      {"MMD0 keeps its offset 4 bytes",
       Image().text(0, "MMD0").text(4, std::string_view("\x00\x01", 2)), 12, "", 3, 4, 0},
      {"MTM", Image().text(0, "MTM\x10").text(4, "mtm"), 13, "mtm", 3, 4, 0},
      {"PSM", Image().text(0, "PSM\xFE").text(4, "psm"), 14, "psm", 3, 4, 0},
  };
  for (const ModuleCase& c : cases) CheckModuleCase(c, before);
}

// An S3M header: order count, instrument count, the channel settings and the
// order list; parapointers follow the order list.
Image S3m(std::vector<uint8_t> orders, std::vector<uint16_t> parapointers) {
  Image image(0x60);
  image.text(0, "S3M song").text(44, "SCRM");
  image.u16le(0x20, static_cast<uint16_t>(orders.size()));
  image.u16le(0x22, static_cast<uint16_t>(parapointers.size()));
  for (size_t i = 0; i < 32; ++i) image.u8(0x40 + i, i < 8 ? static_cast<uint8_t>(i) : 0xFF);
  for (size_t i = 0; i < orders.size(); ++i) image.u8(0x60 + i, orders[i]);
  for (size_t k = 0; k < parapointers.size(); ++k)
    image.u16le(0x60 + orders.size() + 2 * k, parapointers[k]);
  return image;
}

Image& Instrument(Image& image, uint32_t offset, std::string_view tag) {
  return image.text(offset, "instrument")
      .resize(std::max<size_t>(image.size(), offset + 80))
      .text(offset + 76, tag);
}

TEST(ReaderS3m, Cases) {
  Image basic = S3m({0, 0xFE, 1, 0xFF}, {0x10, 0x20, 0x30, 0x1100, 0xFFFF, 0});
  Instrument(basic, 0x100, "SCRS");
  Instrument(basic, 0x200, "SCRI");
  Instrument(basic, 0x300, "scrs");    // the tags are case-sensitive
  Instrument(basic, 0x11000, "SCRS");  // above 65535: parapointer x 16
  // 0xFFFF x 16 lies past the end; parapointer 0 is the header itself,
  // whose bytes 76 to 79 are channel settings here.

  Image header_itself = S3m({}, {0});
  header_itself.text(76, "SCRI");

  std::vector<uint16_t> many(99, 0x10);
  Image ninety_nine = S3m({}, many);
  Instrument(ninety_nine, 0x100, "SCRS");

  Image negative = S3m({}, {0x10});
  Instrument(negative, 0x100, "SCRS").u16le(0x22, 0x8000);

  // Order count 0xFFFF is limited to 2048 - 96: the header's 1952 order
  // bytes (zero, so all count: 1952 mod 256 = 160), parapointers at 2048.
  Image long_orders = S3m({}, {});
  long_orders.u16le(0x20, 0xFFFF).u16le(0x22, 1).u16le(2048, 0x10);
  Instrument(long_orders, 0x100, "SCRS");

  // A parapointer list cut off by the end of the file reads as zeros, which
  // point at the header again.
  Image cut = S3m({1}, {0});
  cut.text(76, "SCRS").u16le(0x22, 2);

  // An instrument header that starts in the header buffer and ends past it.
  Image straddle = S3m({}, {0x7F});
  Instrument(straddle, 0x7F0, "SCRI");

  const ModuleCase cases[] = {
      {"orders 0 FE 1 FF, channels 0-7 on", basic, 15, "S3M song", 3, 2, 8},
      {"header across the end of the buffer", straddle, 15, "S3M song", 1, 0, 8},
      {"parapointer 0 reads the header", header_itself, 15, "S3M song", 1, 0, 12},
      {"99 instruments count 64", ninety_nine, 15, "S3M song", 64, 0, 8},
      {"negative instrument count", negative, 15, "S3M song", 0, 0, 8},
      {"order count limited", long_orders, 15, "S3M song", 1, 160, 8},
      {"cut parapointers", cut, 15, "S3M song", 2, 1, 12},
      {"28-character name", S3m({}, {}).text(0, std::string(30, 'n')), 15, std::string(28, 'n'), 0,
       0, 8},
  };
  for (const ModuleCase& c : cases) CheckModuleCase(c);
}

Image Stm(std::string_view title, uint8_t patterns, std::vector<uint16_t> lengths) {
  Image image(48 + 31 * 32);
  image.text(0, title).text(20, "!Scream!").u8(33, patterns);
  for (size_t k = 0; k < lengths.size(); ++k) image.u16le(48 + 32 * k + 16, lengths[k]);
  return image;
}

TEST(ReaderStm, Cases) {
  std::vector<uint16_t> last_only(31, 0);
  last_only[30] = 1;
  Image cut = Stm("Cut", 2, {1, 1, 1});
  cut.resize(48 + 32 + 17);  // the second length's low byte only
  // Lengths are 16 bits wide: a high byte alone counts; the loop start that
  // follows at byte 18 does not.
  Image wide = Stm("W", 0, {0x0100, 0});
  wide.u16le(48 + 32 + 18, 0xFFFF);
  const ModuleCase cases[] = {
      {"lengths 5 0 7", Stm("STM song", 12, {5, 0, 7}), 16, "STM song", 2, 12, 4},
      {"31st instrument", Stm("T", 0, last_only), 16, "T", 1, 0, 4},
      {"truncated instruments", cut, 16, "Cut", 2, 2, 4},
      {"16-bit lengths", wide, 16, "W", 1, 0, 4},
  };
  for (const ModuleCase& c : cases) CheckModuleCase(c);
}

}  // namespace
}  // namespace sonapick
