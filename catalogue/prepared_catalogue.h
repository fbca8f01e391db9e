// The catalogue as the start-up hands it to the browser: the store, the
// directory list that its records' DirIndex values name, and the data file
// that holds it (the browser writes it again after a deletion).
#pragma once

#include <string>
#include <vector>

#include "catalogue/catalogue.h"

namespace sonapick {

struct PreparedCatalogue {
  explicit PreparedCatalogue(Catalogue& store) : catalogue(store) {}

  Catalogue& catalogue;
  // For a reused catalogue the list stored in the data file, which may differ
  // from the configured one; for a rebuilt one the configured list.
  std::vector<std::string> Dirs;
  // The data file's host path.
  std::string DataFilePath;
};

}  // namespace sonapick
