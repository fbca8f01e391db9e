// The catalogue store: every record in one table (record indexes 0 to
// RecordCount - 1), the file's host name beside each, and two views of
// 32-bit record indexes: the OrderIndex (list position -> record index) and
// the TagList (tagged record indexes in tagging order). All of them grow
// with the catalogue; a view read at or past its end gives NoEntry.
//
// The views are the catalogue's own: anyone reads them, only the catalogue's
// operations (and SortCatalogue and RemoveEntry) change them, so that they
// always name existing records. The OrderIndex lists every record once, or,
// after ResetViews, none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/file_record.h"
#include "catalogue/host_names.h"
#include "catalogue/prefix_index.h"

namespace sonapick {

inline constexpr uint32_t NoEntry = 0xFFFFFFFF;
// DirIndex is 16 bits: the directories from index MaxCatalogueDirs on cannot be
// named by a record, and their files stay out of the catalogue.
inline constexpr size_t MaxCatalogueDirs = 65536;

// The two list orders; any SortMode other than ExtensionOrder is DescriptionOrder.
inline constexpr uint16_t ExtensionOrder = 0;
inline constexpr uint16_t DescriptionOrder = 1;

struct Catalogue;
void SortCatalogue(Catalogue& catalogue);
void RemoveEntry(Catalogue& catalogue, uint32_t position);

// A list of record indexes that the catalogue keeps.
class RecordIndexList {
 public:
  // The entry at a place; NoEntry at and past the end.
  uint32_t operator[](size_t place) const {
    return place < entries_.size() ? entries_[place] : NoEntry;
  }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const uint32_t* begin() const { return entries_.data(); }
  const uint32_t* end() const { return entries_.data() + entries_.size(); }

 private:
  friend struct Catalogue;
  std::vector<uint32_t> entries_;
};

// A count that the catalogue keeps, read like a number.
class CatalogueCount {
 public:
  constexpr operator uint32_t() const { return value_; }

 private:
  friend struct Catalogue;
  uint32_t value_ = 0;
};

// The records and host names of a whole catalogue, made apart from it (the
// data file's reader stages what it reads in one) and then taken over whole.
struct CatalogueRecords {
  std::vector<FileRecord> records;
  HostNames host_names;  // one per record
};

// Whether a host name can be kept: empty (not known), or one plain name
// that stays inside its directory ("." and "..", a "/" or a NUL are not).
bool is_plain_host_name(std::string_view name);

struct Catalogue {
  Catalogue() = default;
  Catalogue(const Catalogue&) = delete;
  Catalogue& operator=(const Catalogue&) = delete;

  // Room for this many records and host-name bytes in all, for a caller
  // that knows how many are coming: the tables then grow once. False when
  // there is no memory for it (nothing changed).
  bool reserve(size_t records, size_t host_name_bytes);
  // A zero-filled record with its directory index and DOS name (cut to 12
  // characters) at record index RecordCount, with its host name beside it
  // (empty while the caller does not know it); a list that shows every
  // record lists it last. Nothing when the host name is not plain or there
  // is no memory for it. The record's place may move when the next one is
  // added.
  FileRecord* AddRecord(uint16_t dir_index, std::string_view file_name, std::string_view host_name);
  // The record at a record index, or nothing beyond RecordCount. DirIndex
  // and FileName are the catalogue's: they are not changed through these.
  const FileRecord* Record(uint32_t index) const {
    return index < RecordTable.size() ? &RecordTable[index] : nullptr;
  }
  FileRecord* Record(uint32_t index) {
    return index < RecordTable.size() ? &RecordTable[index] : nullptr;
  }
  // The record shown at a list position, or nothing for NoEntry.
  const FileRecord* RecordAtPosition(uint32_t position) const {
    return Record(OrderIndex[position]);
  }
  FileRecord* RecordAtPosition(uint32_t position) { return Record(OrderIndex[position]); }

  // The file's name in its directory as the host lists it (UTF-8, any
  // length), empty when not known; empty beyond RecordCount.
  std::string_view host_name(uint32_t index) const;
  // Sets a record's host name (the start-up learns it from the directory
  // listing where the data file did not hold it). False, changing nothing,
  // for a record that does not exist, a name that is not plain, or no memory.
  bool set_host_name(uint32_t index, std::string_view host_name);
  // Sets every record's host name at once from a block of them in table
  // order, each followed by a NUL (an empty one: not known), which the
  // catalogue then keeps as it is. False, changing nothing, unless the
  // block holds one plain name per record.
  bool set_host_names(std::string&& block);
  // The name that reaches the file: the host name, else the DOS name.
  std::string_view name_on_disk(uint32_t index) const;

  // Empties the TagList and the OrderIndex.
  void ResetViews();
  // Lists the records in table order: OrderIndex[i] = i.
  void list_in_table_order();
  // Takes one record and its host name out; later records move down one
  // index. The views stay valid: the list and the tags lose the record and
  // keep their order, later indexes one lower.
  void RemoveRecord(uint32_t index);
  // Takes every record out (RecordCount 0); the views are emptied.
  void ReleaseRecords();
  // Takes over staged records and their host names in place of every record
  // (the host names must be plain, one per record). The list shows them in
  // table order; tags that name no record now are dropped, the others kept.
  // False, changing nothing, when there is no memory for the views.
  bool replace_records(CatalogueRecords&& staged);

  // A record's tag number: its 1-based place in the TagList, 0 when untagged.
  uint32_t TagNumber(uint32_t record) const;
  // Tags a record after the others; nothing for a tagged record, one that
  // does not exist, or when there is no memory (false).
  bool AddTag(uint32_t record);
  // Untags a record: the later tags move down one place, keeping their
  // order. Nothing for an untagged record.
  void RemoveTag(uint32_t record);
  void ClearTags();

  // The list position that the name search picks for text among the DOS
  // names (FindByName) or the host names (FindByHostName); 0 when nothing
  // is listed.
  uint32_t find_best(SearchName which, std::string_view text) const;
  // Brings both searches' indexes up to date with the records and the list
  // order (after a change, a sort of the names or a pass over the list), so
  // that the next search costs only its lookup: for a caller with time to
  // spare before the next search.
  void prepare_searches() const;
  // The name that a search of that kind compares, unfolded.
  std::string_view searched_name(uint32_t index, SearchName which) const {
    return which == SearchName::FileName ? std::string_view(RecordTable[index].FileName)
                                         : name_on_disk(index);
  }

  RecordIndexList OrderIndex;
  RecordIndexList TagList;
  CatalogueCount RecordCount;
  CatalogueCount TagCount;
  uint16_t SortMode = ExtensionOrder;

 private:
  friend void SortCatalogue(Catalogue& catalogue);
  friend void RemoveEntry(Catalogue& catalogue, uint32_t position);

  // For SortCatalogue: the list, which always has room for every record,
  // and the note that it was sorted (by_extension: in ExtensionOrder, equal
  // entries in record order).
  std::vector<uint32_t>& order_entries() { return OrderIndex.entries_; }
  void order_sorted(bool by_extension);
  void order_changed();
  void records_changed();
  void set_counts();

  std::vector<FileRecord> RecordTable;
  HostNames host_names_;
  // Per record its tag number, 0 when untagged: a row's tag number without
  // a walk of the TagList.
  std::vector<uint32_t> tag_numbers_;
  // The OrderIndex is ExtensionOrder as SortCatalogue left it (with equal
  // entries in record order), so that a removal keeps it so without sorting.
  bool in_extension_order_ = false;
  mutable PrefixIndex file_name_index_{SearchName::FileName};
  mutable PrefixIndex host_name_index_{SearchName::HostName};
};

}  // namespace sonapick
