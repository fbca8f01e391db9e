// A path split into its four parts, as the start-up splits the program's own
// path and the catalogue build splits ConfigFileName. This host has no drive
// letters, so drive is always empty; "/" separates directories.
#pragma once

#include <string>
#include <string_view>

namespace sonapick {

struct PathParts {
  std::string drive;  // always empty here
  std::string dir;    // with its trailing "/", "" when there is none
  std::string name;   // base name, without the extension
  std::string ext;    // with its dot (".CFG"), "" when there is none
};

// "/SOUND/SONAPICK.CFG" gives {"", "/SOUND/", "SONAPICK", ".CFG"}. The
// extension starts at the last dot of the last component; the parts joined
// again give the path unchanged.
PathParts SplitPath(std::string_view path);

}  // namespace sonapick
