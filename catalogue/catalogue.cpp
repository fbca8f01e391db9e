/*
 * Keeps the record table and what hangs on it in step: host names and tag numbers run parallel to
 * the records, while TagList and OrderIndex hold record indexes. For a tagged record r,
 * TagList.entries_[tag_numbers_[r] - 1] is r; an untagged one has 0. After a change the two search
 * indexes are told, and set_counts() copies the new sizes wherever a size may have changed. Where
 * memory can run out, the allocating steps come first or are rolled back.
 */
#include "catalogue/catalogue.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace sonapick {
namespace {

// Room for one more entry, growing by doubling.
void room_for_one_more(std::vector<uint32_t>& list) {
  if (list.size() == list.capacity()) list.reserve(std::max<size_t>(16, 2 * list.capacity()));
}

// Takes record out of an index list, renumbering the later records.
void drop_from_list(std::vector<uint32_t>& list, uint32_t record) {
  // Compacts in place, as kept never passes the entry being read. Dropping record 1 from {3, 0, 2,
  // 1} leaves {2, 0, 1}.
  auto kept = list.begin();
  for (uint32_t entry : list) {
    if (entry == record) continue;
    *kept++ = entry > record ? entry - 1 : entry;
  }
  list.erase(kept, list.end());
}

}  // namespace

// An empty name passes: it stands for a host name that is not known, and name_on_disk() then falls
// back to the DOS name.
bool is_plain_host_name(std::string_view name) {
  // Two searches for one byte each: a search for either of two bytes
  // would look each byte up in that set.
  return name != "." && name != ".." && name.find('/') == name.npos && name.find('\0') == name.npos;
}

void Catalogue::set_counts() {
  RecordCount.value_ = static_cast<uint32_t>(RecordTable.size());
  TagCount.value_ = static_cast<uint32_t>(TagList.entries_.size());
}

void Catalogue::order_changed() {
  file_name_index_.order_changed();
  host_name_index_.order_changed();
}

void Catalogue::records_changed() {
  file_name_index_.records_changed();
  host_name_index_.records_changed();
  in_extension_order_ = false;
}

bool Catalogue::reserve(size_t records, size_t host_name_bytes) {
  try {
    RecordTable.reserve(records);
    tag_numbers_.reserve(records);
    OrderIndex.entries_.reserve(records);
    host_names_.reserve(records, host_name_bytes);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

FileRecord* Catalogue::AddRecord(uint16_t dir_index, std::string_view file_name,
                                 std::string_view host_name) {
  if (!is_plain_host_name(host_name)) return nullptr;
  const size_t count = RecordTable.size();
  // An empty list means that nothing is listed now, so it stays empty; otherwise the new record
  // goes to its end, whatever the sort order.
  const bool listed = !OrderIndex.entries_.empty();
  try {
    RecordTable.emplace_back();
    tag_numbers_.push_back(0);
    // Room in the list for every record, so that listing them all never
    // needs an allocation.
    room_for_one_more(OrderIndex.entries_);
    if (listed) OrderIndex.entries_.push_back(static_cast<uint32_t>(count));
    host_names_.append(host_name);
  } catch (const std::bad_alloc&) {
    // Cutting back to the old count does nothing to a list that had not grown yet, so this fits a
    // failure at any of the steps.
    RecordTable.resize(count);
    tag_numbers_.resize(count);
    if (listed) OrderIndex.entries_.resize(count);
    return nullptr;
  }
  FileRecord& record = RecordTable.back();
  record.DirIndex = dir_index;
  // Longer names are cut to leave the last byte alone. No terminator is written here, so the NUL
  // that name_on_disk() reads up to must already be in the new record.
  const size_t n = std::min(file_name.size(), sizeof(record.FileName) - 1);
  std::memcpy(record.FileName, file_name.data(), n);
  records_changed();
  if (listed) order_changed();
  set_counts();
  // The pointer leads into RecordTable: use it before the table next grows or loses a record.
  return &record;
}

std::string_view Catalogue::host_name(uint32_t index) const {
  return index < host_names_.size() ? host_names_[index] : std::string_view();
}

bool Catalogue::set_host_name(uint32_t index, std::string_view host_name) {
  if (index >= RecordTable.size() || !is_plain_host_name(host_name)) return false;
  try {
    host_names_.set(index, host_name);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // The DOS names have not changed, so only the host name index is told.
  host_name_index_.records_changed();
  return true;
}

bool Catalogue::set_host_names(std::string&& block) {
  // Filled and checked apart from host_names_, so that a block with one bad name leaves the
  // current names in place.
  HostNames names;
  try {
    if (!names.take_block(std::move(block), RecordTable.size())) return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (size_t i = 0; i < names.size(); ++i)
    if (!is_plain_host_name(names[i])) return false;
  std::swap(host_names_, names);
  host_name_index_.records_changed();
  return true;
}

std::string_view Catalogue::name_on_disk(uint32_t index) const {
  if (index >= RecordTable.size()) return {};
  const std::string_view host = host_names_[index];
  return host.empty() ? std::string_view(RecordTable[index].FileName) : host;
}

void Catalogue::ResetViews() {
  ClearTags();
  OrderIndex.entries_.clear();
  in_extension_order_ = false;
  order_changed();
}

void Catalogue::list_in_table_order() {
  std::vector<uint32_t>& order = OrderIndex.entries_;
  // Never more than RecordCount entries, and AddRecord reserves room for
  // each record: no allocation.
  order.resize(RecordTable.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  in_extension_order_ = false;
  order_changed();
}

// Sorts nothing itself: call it once the entries of OrderIndex have been moved, to note their new
// order.
void Catalogue::order_sorted(bool by_extension) {
  in_extension_order_ = by_extension;
  order_changed();
}

void Catalogue::RemoveRecord(uint32_t index) {
  if (index >= RecordTable.size()) return;
  // Both lists keep their order without the record, so the tag numbers of
  // later tags drop by one.
  const uint32_t tag = tag_numbers_[index];
  drop_from_list(TagList.entries_, index);
  tag_numbers_.erase(tag_numbers_.begin() + index);
  // Only tags from the removed place on change, and the list already holds the new record indexes.
  // With tags {5, 2, 7}, removing record 2 leaves {4, 6}, and record 6 goes from tag 3 to 2.
  if (tag != 0) {
    for (uint32_t k = tag - 1; k < TagList.entries_.size(); ++k)
      tag_numbers_[TagList.entries_[k]] = k + 1;
  }
  drop_from_list(OrderIndex.entries_, index);
  RecordTable.erase(RecordTable.begin() + index);
  host_names_.erase(index);
  // An order by extension with equal entries in record order stays one.
  file_name_index_.record_removed(index);
  host_name_index_.record_removed(index);
  order_changed();
  set_counts();
}

void Catalogue::ReleaseRecords() {
  RecordTable.clear();
  host_names_.clear();
  tag_numbers_.clear();
  TagList.entries_.clear();
  OrderIndex.entries_.clear();
  records_changed();
  order_changed();
  set_counts();
}

bool Catalogue::replace_records(CatalogueRecords&& staged) {
  const auto count = static_cast<uint32_t>(staged.records.size());
  // Everything that needs memory first: past this, nothing can fail.
  std::vector<uint32_t> tag_numbers;
  std::vector<uint32_t> order;
  try {
    tag_numbers.assign(count, 0);
    // list_in_table_order() below fills the list to this size, after the old records have been
    // swapped out.
    order.reserve(count);
  } catch (const std::bad_alloc&) {
    return false;
  }
  RecordTable.swap(staged.records);
  std::swap(host_names_, staged.host_names);
  tag_numbers_.swap(tag_numbers);
  OrderIndex.entries_.swap(order);
  // The tags of records that are still there stay, in their order.
  std::vector<uint32_t>& tags = TagList.entries_;
  // Tags go by index, not by content: with 5 new records, tags {7, 1, 3} become {1, 3}, numbered 1
  // and 2, whatever those records now hold.
  tags.erase(std::remove_if(tags.begin(), tags.end(), [count](uint32_t r) { return r >= count; }),
             tags.end());
  for (uint32_t k = 0; k < tags.size(); ++k) tag_numbers_[tags[k]] = k + 1;
  records_changed();
  list_in_table_order();
  set_counts();
  return true;
}

uint32_t Catalogue::TagNumber(uint32_t record) const {
  return record < tag_numbers_.size() ? tag_numbers_[record] : 0;
}

bool Catalogue::AddTag(uint32_t record) {
  if (record >= RecordTable.size() || tag_numbers_[record] != 0) return false;
  try {
    // The list grows before the number is set, so a failure leaves the record untagged in both;
    // the new size is its 1-based place.
    TagList.entries_.push_back(record);
  } catch (const std::bad_alloc&) {
    return false;
  }
  tag_numbers_[record] = static_cast<uint32_t>(TagList.entries_.size());
  set_counts();
  return true;
}

void Catalogue::RemoveTag(uint32_t record) {
  const uint32_t number = TagNumber(record);
  if (number == 0) return;
  std::vector<uint32_t>& tags = TagList.entries_;
  tags.erase(tags.begin() + (number - 1));
  tag_numbers_[record] = 0;
  // Closes the gap: after taking 3 out of {8, 3, 5}, record 5 moves from tag 3 to 2, and record 8
  // keeps tag 1.
  for (uint32_t k = number - 1; k < tags.size(); ++k) tag_numbers_[tags[k]] = k + 1;
  set_counts();
}

void Catalogue::ClearTags() {
  // The list must still be whole here, as it tells which numbers to reset; untagged records are
  // not visited.
  for (uint32_t record : TagList.entries_) tag_numbers_[record] = 0;
  TagList.entries_.clear();
  set_counts();
}

void Catalogue::prepare_searches() const {
  file_name_index_.update(*this);
  host_name_index_.update(*this);
}

uint32_t Catalogue::find_best(SearchName which, std::string_view text) const {
  if (OrderIndex.empty()) return 0;
  // Any value other than FileName searches the host names. The indexes can change in a const
  // method, being derived from the records and their order.
  PrefixIndex& index = which == SearchName::FileName ? file_name_index_ : host_name_index_;
  if (std::optional<uint32_t> found = index.find(*this, text)) return *found;
  // No memory for the index: the walk needs none.
  return best_match_by_walk(*this, which, text);
}

}  // namespace sonapick
