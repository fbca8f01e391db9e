// The play list: tagged record indexes in the Catalogue's TagList, in the
// order in which they were tagged. A record's tag number is its 1-based
// place there (0: untagged), which is also its place in the play order.
#pragma once

#include <cstdint>

#include "catalogue/catalogue.h"

namespace sonapick {

uint16_t TagNumber(const Catalogue& catalogue, uint16_t record);
// record must not be tagged yet.
void AddTag(Catalogue& catalogue, uint16_t record);
// Later tags move down one place, keeping their order; nothing happens for
// an untagged record.
void RemoveTag(Catalogue& catalogue, uint16_t record);
void ToggleTag(Catalogue& catalogue, uint16_t record);
void ClearTags(Catalogue& catalogue);

}  // namespace sonapick
