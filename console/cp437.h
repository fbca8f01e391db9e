// Code page 437: the glyph of every screen byte as a Unicode code point, and
// the conversion of host (UTF-8) text into screen bytes.
//
// Every byte is a glyph on the PC text screen, the control bytes 01h-1Fh and
// 7Fh included (the smiley faces, card suits, arrows and the house). Byte 00h
// shows as a blank.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sonapick {

// The glyph of screen byte b.
char32_t cp437_to_unicode(uint8_t b);

// The screen byte whose glyph is cp, or 0 when no byte shows it. Code points
// 00h-1Fh and 7Fh (controls, not glyphs) give 0; byte 00h is never returned.
uint8_t unicode_to_cp437(char32_t cp);

// Host text in UTF-8 as screen bytes. A character without a glyph, and every
// byte of a malformed UTF-8 sequence, becomes '?'. So do the glyphs of bytes
// 01h-1Fh: those bytes are control codes to the console's interpreter, and a
// host name must never be able to move the cursor or change colours. Byte 7Fh
// (the house) is kept.
std::string utf8_to_cp437(std::string_view text);

// One character of host text as a screen cell shows it: a code page 437
// byte, or, for a character that the code page lacks but that a terminal
// shows in one cell, its code point beside the '?' (ch) that stands for it
// where the output cannot carry it (unicode is 0 otherwise).
struct HostGlyph {
  uint8_t ch = ' ';
  uint16_t unicode = 0;
  friend bool operator==(const HostGlyph&, const HostGlyph&) = default;
};

// Host text in UTF-8 (a name or path on disk, a message naming one) as the
// list screen's cells show it, a glyph a character. A character that code
// page 437 has is its byte there, the glyphs of bytes 01h-1Fh included (a
// cell is never interpreted). Letters, punctuation and symbols of the
// Latin, Greek and Cyrillic blocks beyond it keep their code point. A
// combining mark or an invisible format character (a decomposed accent, a
// joiner, a direction mark) takes no cell and is left out, so that nothing
// can shift the columns or the order the terminal shows them in; anything
// else (controls, wide characters, bytes of malformed UTF-8) is '?'.
std::vector<HostGlyph> host_glyphs(std::string_view text);

// Appends the UTF-8 form of cp to out (cp below 110000h and not a surrogate).
void append_utf8(std::string& out, char32_t cp);

}  // namespace sonapick
