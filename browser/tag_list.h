// The play list: tagged record indexes in the Catalogue's TagList, in the
// order in which they were tagged. A record's tag number is its 1-based
// place there (0: untagged), which is also its place in the play order; the
// catalogue keeps it per record, so that no lookup walks the list.
#pragma once

#include <cstdint>

#include "catalogue/catalogue.h"

namespace sonapick {

uint32_t TagNumber(const Catalogue& catalogue, uint32_t record);
// record must not be tagged yet.
void AddTag(Catalogue& catalogue, uint32_t record);
// Later tags move down one place, keeping their order; nothing happens for
// an untagged record.
void RemoveTag(Catalogue& catalogue, uint32_t record);
void ToggleTag(Catalogue& catalogue, uint32_t record);
void ClearTags(Catalogue& catalogue);

}  // namespace sonapick
