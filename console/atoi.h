// Numbers read from text by the rules of the C library's atoi: the control
// codes' parameters and the configuration's numbers.
#pragma once

#include <cstdint>
#include <string_view>

namespace sonapick {

// A number read by the rules of atoi: leading white space, an optional sign,
// decimal digits up to the first other byte (0 without digits).
struct AtoiNumber {
  // In 16-bit signed arithmetic, as on the PC: long digit runs wrap around.
  int16_t wrapped = 0;
  // The magnitude held at 2^31 - 1, so that a large value stays large.
  int64_t saturated = 0;
};
AtoiNumber read_atoi(std::string_view text);

}  // namespace sonapick
