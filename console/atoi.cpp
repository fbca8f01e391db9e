/*
 * Reads a decimal number from the front of a text in one pass, keeping two results side by side:
 * one modulo 65536, one clamped.
 */
#include "console/atoi.h"

#include <algorithm>
#include <cstdint>

namespace sonapick {

AtoiNumber read_atoi(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  uint16_t wrapped = 0;
  int64_t saturated = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const int digit = text[i] - '0';
    wrapped = static_cast<uint16_t>(wrapped * 10 + digit);
    // Clamping at every digit keeps the product within 64 bits for digit runs of any length.
    saturated = std::min<int64_t>(saturated * 10 + digit, INT32_MAX);
  }
  AtoiNumber number;
  number.wrapped = static_cast<int16_t>(negative ? static_cast<uint16_t>(-wrapped) : wrapped);
  number.saturated = negative ? -saturated : saturated;
  return number;
}

}  // namespace sonapick
