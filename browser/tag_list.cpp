/*
 * Passes the play list's operations to the Catalogue, which holds all the tag state; toggling
 * looks at the tag number first, as 0 is what marks an untagged record.
 */
#include "browser/tag_list.h"

namespace sonapick {

uint32_t TagNumber(const Catalogue& catalogue, uint32_t record) {
  return catalogue.TagNumber(record);
}

void AddTag(Catalogue& catalogue, uint32_t record) {
  catalogue.AddTag(record);
}

void RemoveTag(Catalogue& catalogue, uint32_t record) {
  catalogue.RemoveTag(record);
}

void ToggleTag(Catalogue& catalogue, uint32_t record) {
  if (catalogue.TagNumber(record) != 0) {
    catalogue.RemoveTag(record);
  } else {
    catalogue.AddTag(record);
  }
}

void ClearTags(Catalogue& catalogue) {
  catalogue.ClearTags();
}

}  // namespace sonapick
