// The catalogue store: up to MaxRecords records, each its own allocation,
// reached through the RecordTable, with two views of 16-bit record indexes:
// the OrderIndex (list position -> record index, NoEntry beyond the end) and
// the TagList (tagged record indexes in tagging order).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "catalogue/file_record.h"

namespace sonapick {

inline constexpr uint16_t MaxRecords = 4096;
inline constexpr uint16_t NoEntry = 0xFFFF;

// The two list orders; any SortMode other than ExtensionOrder is DescriptionOrder.
inline constexpr uint16_t ExtensionOrder = 0;
inline constexpr uint16_t DescriptionOrder = 1;

struct Catalogue {
  Catalogue();
  Catalogue(const Catalogue&) = delete;
  Catalogue& operator=(const Catalogue&) = delete;

  // A zero-filled record with its directory index and name (cut to 12
  // characters), stored at slot RecordCount. Nothing when the store is full
  // or the record cannot be allocated.
  FileRecord* AddRecord(uint16_t dir_index, std::string_view file_name);
  // The record at a record index, or nothing beyond RecordCount.
  FileRecord* Record(uint16_t index) const;
  // The record shown at a list position, or nothing for NoEntry.
  FileRecord* RecordAtPosition(uint16_t position) const;
  // Empties the TagList and sets every OrderIndex entry to NoEntry.
  void ResetViews();
  // Releases one record; later slots move down, RecordCount drops by one.
  void RemoveRecord(uint16_t index);
  // Releases every record (RecordCount 0); the views are left alone.
  void ReleaseRecords();

  std::array<std::unique_ptr<FileRecord>, MaxRecords> RecordTable;
  uint16_t RecordCount = 0;
  std::array<uint16_t, MaxRecords> OrderIndex;
  std::array<uint16_t, MaxRecords> TagList;
  uint16_t TagCount = 0;
  uint16_t SortMode = ExtensionOrder;
};

}  // namespace sonapick
