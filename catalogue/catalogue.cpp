/*
 * Owns the records through RecordTable, whose first RecordCount slots are filled without gaps.
 * Lookups by list position go through OrderIndex and then Record, which checks the index against
 * RecordCount.
 */
#include "catalogue/catalogue.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace sonapick {

Catalogue::Catalogue() {
  OrderIndex.fill(NoEntry);
  TagList.fill(0);
}

FileRecord* Catalogue::AddRecord(uint16_t dir_index, std::string_view file_name) {
  if (RecordCount >= MaxRecords) return nullptr;
  std::unique_ptr<FileRecord> record(new (std::nothrow) FileRecord{});
  if (!record) return nullptr;
  record->DirIndex = dir_index;
  // One byte is kept for the terminator, so a longer name loses its tail.
  size_t n = std::min(file_name.size(), sizeof(record->FileName) - 1);
  std::memcpy(record->FileName, file_name.data(), n);
  record->FileName[n] = '\0';
  RecordTable[RecordCount] = std::move(record);
  return RecordTable[RecordCount++].get();
}

FileRecord* Catalogue::Record(uint16_t index) const {
  return index < RecordCount ? RecordTable[index].get() : nullptr;
}

FileRecord* Catalogue::RecordAtPosition(uint16_t position) const {
  if (position >= MaxRecords || OrderIndex[position] == NoEntry) return nullptr;
  return Record(OrderIndex[position]);
}

void Catalogue::ResetViews() {
  TagList.fill(0);
  TagCount = 0;
  OrderIndex.fill(NoEntry);
}

void Catalogue::RemoveRecord(uint16_t index) {
  if (index >= RecordCount) return;
  // Each move frees the record it overwrites. OrderIndex and TagList are not renumbered here, so
  // their entries above index then point one record too far.
  for (uint16_t i = index; i + 1 < RecordCount; ++i) RecordTable[i] = std::move(RecordTable[i + 1]);
  RecordTable[--RecordCount].reset();
}

void Catalogue::ReleaseRecords() {
  for (uint16_t i = 0; i < RecordCount; ++i) RecordTable[i].reset();
  RecordCount = 0;
}

}  // namespace sonapick
