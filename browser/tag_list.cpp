/*
 * Keeps the first TagCount slots of TagList gapless, with zeros behind them. RemoveTag and
 * ToggleTag both rely on TagNumber's linear search, which finds the first match.
 */
#include "browser/tag_list.h"

#include <algorithm>

namespace sonapick {

uint16_t TagNumber(const Catalogue& catalogue, uint16_t record) {
  for (uint16_t i = 0; i < catalogue.TagCount; ++i)
    if (catalogue.TagList[i] == record) return static_cast<uint16_t>(i + 1);
  return 0;
}

void AddTag(Catalogue& catalogue, uint16_t record) {
  if (catalogue.TagCount >= MaxRecords) return;
  catalogue.TagList[catalogue.TagCount++] = record;
}

void RemoveTag(Catalogue& catalogue, uint16_t record) {
  const uint16_t number = TagNumber(catalogue, record);
  if (number == 0) return;
  auto* list = catalogue.TagList.data();
  // Removing 7 from 5, 7, 9: number is 2, so 9 is copied over 7 and the freed third slot is
  // zeroed.
  std::copy(list + number, list + catalogue.TagCount, list + number - 1);
  list[--catalogue.TagCount] = 0;
}

void ToggleTag(Catalogue& catalogue, uint16_t record) {
  if (TagNumber(catalogue, record) != 0) {
    RemoveTag(catalogue, record);
  } else {
    AddTag(catalogue, record);
  }
}

void ClearTags(Catalogue& catalogue) {
  catalogue.TagList.fill(0);
  catalogue.TagCount = 0;
}

}  // namespace sonapick
