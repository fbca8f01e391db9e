#include "console/cp437.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

namespace sonapick {
namespace {

std::string glyphs(int first, int last) {
  std::string out;
  for (int b = first; b <= last; ++b) append_utf8(out, cp437_to_unicode(static_cast<uint8_t>(b)));
  return out;
}

TEST(Cp437, GlyphRowsOfTheChart) {
  struct Row {
    int first;
    const char* text;
  };
  const Row rows[] = {
      {0x01, "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"},
      {0x20, " !\"#$%&'()*+,-./0123456789:;<=>?"},
      {0x7E, "~⌂"},
      {0x80, "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒ"},
      {0xA0, "áíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"},
      {0xC0, "└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"},
      {0xE0, "αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0"},
  };
  for (const Row& row : rows) {
    std::string text = row.text;
    // Count the characters of the row to know where it ends.
    int count = 0;
    for (unsigned char c : text) count += (c & 0xC0) != 0x80;
    EXPECT_EQ(glyphs(row.first, row.first + count - 1), text) << std::hex << row.first;
  }
  EXPECT_EQ(cp437_to_unicode(0), U' ');
}

TEST(Cp437, EveryByteHasItsOwnGlyphAndRoundTrips) {
  std::set<char32_t> seen;
  for (int b = 1; b < 256; ++b) {
    const char32_t cp = cp437_to_unicode(static_cast<uint8_t>(b));
    EXPECT_TRUE(seen.insert(cp).second) << "glyph of byte " << b << " used twice";
    EXPECT_EQ(unicode_to_cp437(cp), b);
  }
  EXPECT_EQ(unicode_to_cp437(U'\n'), 0);
  EXPECT_EQ(unicode_to_cp437(0x7F), 0);
  EXPECT_EQ(unicode_to_cp437(U'€'), 0);
}

TEST(Cp437, HostTextToScreenBytes) {
  struct Case {
    std::string utf8;
    std::string cp437;
  };
  const Case cases[] = {
      {"SONG.MOD", "SONG.MOD"},
      {"", ""},
      {"Déjà vu", "D\x82j\x85 vu"},
      {"α ┬ ⌂", "\xE0 \xC2 \x7F"},
      {"€uro 日本", "?uro ??"},
      {"😀", "?"},                    // outside the basic plane, no glyph
      {"a\nb\x1B[31m", "a?b?[31m"},  // controls never reach the interpreter
      {"\u263A\u25AC", "??"},        // glyphs of control bytes neither
      {"\xFF\xFE", "??"},            // bytes that never start UTF-8
      {"\xC3", "?"},                 // cut short at the end
      {"\xC3(", "?("},               // cut short before another character
      {"\xE2\x94", "??"},            // two bytes of a three-byte character
      {"\xC0\xAF", "??"},            // overlong '/'
      {"\xED\xA0\x80", "???"},       // surrogate
      {"\xF4\x90\x80\x80", "????"},  // past U+10FFFF
      {"\x80z", "?z"},               // stray continuation byte
  };
  for (const Case& c : cases) EXPECT_EQ(utf8_to_cp437(c.utf8), c.cp437) << c.utf8;
}

// The cells of host text, written as ASCII with each cell's own code point
// in braces (\u{141}) and any other byte as \xNN.
std::string cells_of(std::string_view utf8) {
  std::string out;
  char part[16];
  for (const HostGlyph& g : host_glyphs(utf8)) {
    if (g.unicode != 0) {
      EXPECT_EQ(g.ch, '?');
      std::snprintf(part, sizeof part, "{%X}", g.unicode);
    } else if (g.ch >= 0x20 && g.ch < 0x7F) {
      std::snprintf(part, sizeof part, "%c", g.ch);
    } else {
      std::snprintf(part, sizeof part, "\\x%02X", g.ch);
    }
    out += part;
  }
  return out;
}

TEST(Cp437, HostTextToScreenCells) {
  struct Case {
    const char* utf8;
    const char* cells;
  } const cases[] = {
      {"Space Debris.mod", "Space Debris.mod"},
      {"Müsik", "M\\x81sik"},                                     // code page 437 has it: its byte
      {"Łódź – ‘99’", "{141}\\xA2d{17A} {2013} {2018}99{2019}"},  // one cell each
      {"Ωмега ẞ €", "\\xEA{43C}{435}{433}{430} {1E9E} {20AC}"},
      {"☺ ▬", "\\x01 \\x16"},             // a cell shows a control byte's glyph
      {"Cafe\u0301", "Cafe"},             // a decomposed accent takes no cell
      {"a\u202Eb\u200Dc\uFEFF", "abc"},   // nor direction marks, joiners, BOM
      {"夜 😀 ✓", "? ? ?"},                // wide, outside the plane, no block
      {"\u0378\u1F16\uA7F0", "???"},      // unassigned inside the blocks
      {"a\nb\x1B[2J\u0085", "a?b?[2J?"},  // controls, C1 ones too
      {"\xC3(\xED\xA0\x80", "?(???"},     // malformed bytes
  };
  for (const Case& c : cases) EXPECT_EQ(cells_of(c.utf8), c.cells) << c.utf8;
}

}  // namespace
}  // namespace sonapick
