// The two list orders, removal of an entry, and the name search.
#pragma once

#include <cstdint>

#include "catalogue/catalogue.h"

namespace sonapick {

void SortCatalogue(Catalogue& catalogue);
int16_t CompareByExtension(const Catalogue& catalogue, uint16_t a, uint16_t b);
int16_t CompareByDescription(const Catalogue& catalogue, uint16_t a, uint16_t b);
void RemoveEntry(Catalogue& catalogue, uint16_t position);

struct PrefixResult {
  int16_t length;      // -1: every character of the text matched
  uint8_t difference;  // |name[k] - text[k]| at the first difference
};
PrefixResult PrefixMatch(const char* name, const char* text);
uint16_t FindByName(const Catalogue& catalogue, const char* text);

}  // namespace sonapick
