// The names of the catalogued files as they are on disk, as the name view
// shows them and its search matches them. The catalogue's records hold their
// DOS names, by which the file system reaches each file: those stand for the
// names on disk here.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "catalogue/catalogue.h"
#include "catalogue/ordering.h"

namespace sonapick {

inline std::string_view NameOnDisk(const Catalogue& catalogue, uint16_t record) {
  const FileRecord* r = catalogue.Record(record);
  if (r == nullptr) return {};
  return std::string_view(r->FileName, strnlen(r->FileName, sizeof r->FileName));
}

// The list position whose name on disk best matches text, ASCII letters in
// either case alike.
inline uint16_t FindByHostName(const Catalogue& catalogue, std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return FindByName(catalogue, upper.c_str());
}

}  // namespace sonapick
