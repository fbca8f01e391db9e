/*
 * Checks both results of read_atoi against a table of texts, covering signs, stray characters and
 * numbers beyond 16 and 32 bits.
 */
#include "console/atoi.h"

#include <gtest/gtest.h>

namespace sonapick {
namespace {

TEST(ReadAtoi, SignDigitsAndBothOverflows) {
  // In "- 3" the blank after the sign ends the number before any digit, hence 0.
  struct {
    const char* text;
    int16_t wrapped;
    int64_t saturated;
  } const cases[] = {
      {"12", 12, 12},
      {" \t-5", -5, -5},
      {"+7x9", 7, 7},
      {"", 0, 0},
      {"x1", 0, 0},
      {"- 3", 0, 0},
      {"32768", -32768, 32768},
      {"70000", 4464, 70000},
      {"-65537", -1, -65537},
      {"99999999999", -6145, INT32_MAX},
  };
  for (const auto& c : cases) {
    AtoiNumber n = read_atoi(c.text);
    EXPECT_EQ(n.wrapped, c.wrapped) << c.text;
    EXPECT_EQ(n.saturated, c.saturated) << c.text;
  }
}

}  // namespace
}  // namespace sonapick
