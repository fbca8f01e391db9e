// The two list orders, removal of an entry, and the name searches.
#pragma once

#include <cstdint>
#include <string_view>

#include "catalogue/catalogue.h"
#include "catalogue/prefix_index.h"

namespace sonapick {

// Sorts the list in SortMode's order; equal entries list in record order.
void SortCatalogue(Catalogue& catalogue);
int16_t CompareByExtension(const Catalogue& catalogue, uint32_t a, uint32_t b);
int16_t CompareByDescription(const Catalogue& catalogue, uint32_t a, uint32_t b);
// Takes the record listed at position out of the catalogue; the list is then
// in ExtensionOrder, without tags. Nothing for a position without an entry.
void RemoveEntry(Catalogue& catalogue, uint32_t position);

// How far a DOS name matches the search text, byte for byte.
PrefixResult PrefixMatch(const char* name, const char* text);
// The list position whose DOS name best matches the text (the rule in
// catalogue/prefix_index.h); 0 when the list is empty.
uint32_t FindByName(const Catalogue& catalogue, const char* text);
// The same over the names on disk, ASCII letters in either case alike: the
// host name, or the DOS name of a record whose host name is not known.
uint32_t FindByHostName(const Catalogue& catalogue, std::string_view text);

}  // namespace sonapick
