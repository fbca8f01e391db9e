// The control codes that the program's messages embed, as string literal
// pieces: ATTR_84 "Error" sets red, then prints. Keep each macro a literal of
// its own: a hex escape followed by a letter would swallow the letter.
#pragma once

// ^V ^A ^P x: current attribute <- x AND 7Fh.
#define ATTR_83 "\x16\x01\x10\x83"  // cyan
#define ATTR_84 "\x16\x01\x10\x84"  // red
#define ATTR_87 "\x16\x01\x10\x87"  // light grey
#define ATTR_88 "\x16\x01\x10\x88"  // dark grey
#define ATTR_8B "\x16\x01\x10\x8B"  // light cyan
#define ATTR_8C "\x16\x01\x10\x8C"  // light red
#define ATTR_8E "\x16\x01\x10\x8E"  // yellow
#define ATTR_8F "\x16\x01\x10\x8F"  // white
#define ATTR_97 "\x16\x01\x10\x97"  // light grey on blue
#define ATTR_9F "\x16\x01\x10\x9F"  // white on blue

#define CC_BEL "\x07"
#define CC_LF "\n"
#define CC_FF "\x0C"
#define CC_CLREOL "\x16\x07"  // ^V ^G: clear to the end of the row
