// Amiga-style tracker modules, 15 and 31 instruments (little-endian offsets,
// big-endian sample lengths):
//
//   offset             width  field
//        0                20  title
//   20 + 30k              30  sample header k (k < 15 or 31)
//   42 + 30k               2  its length in 2-byte words, big-endian
//   470 (15) / 950 (31)    1  song length (entries of the order list)
//   472 (15) / 952 (31)  128  order list: pattern numbers
//   1080 (31 only)         4  channel tag ("M.K.", "FLT8", "6CHN", ...)
//   600 (15) / 1084 (31)      pattern data, 1024 bytes per 4-channel pattern,
//                             then the sample data
//
// The 15-instrument form has no tag, so it is also what every unmatched file
// is taken to be; its reader judges the file's length against the header.
#pragma once

#include <cstdint>

#include "identify/readers.h"

namespace sonapick {

// 600 + 1024 x (largest order entry within the song length + 1) + the sample
// bytes. The stored-pattern count is kept wider than 8 bits, so a largest
// entry of 255 counts 256 patterns.
uint32_t Mod15ExpectedLength(const HeaderBuffer& header);

}  // namespace sonapick
