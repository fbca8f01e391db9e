// The names of the catalogued files as they are on disk, as the name view
// shows them and its search matches them: each record's host name, or its
// DOS name while the host name is not known (FindByHostName in
// catalogue/ordering.h matches the same names).
#pragma once

#include <cstdint>
#include <string_view>

#include "catalogue/catalogue.h"
#include "catalogue/ordering.h"

namespace sonapick {

inline std::string_view NameOnDisk(const Catalogue& catalogue, uint32_t record) {
  return catalogue.name_on_disk(record);
}

}  // namespace sonapick
