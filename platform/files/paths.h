// The rules of the program's paths, in one place: "/" between components,
// how a path splits into its parts and how a name joins a directory, and the
// form the configuration and the data file keep a directory in.
#pragma once

#include <string>
#include <string_view>

namespace sonapick {

// A path split into its four parts. This host has no drive letters, so
// drive is always empty.
struct PathParts {
  std::string drive;  // always empty here
  std::string dir;    // with its trailing "/", "" when there is none
  std::string name;   // base name, without the extension
  std::string ext;    // with its dot (".CFG"), "" when there is none
};

// "/SOUND/SONAPICK.CFG" gives {"", "/SOUND/", "SONAPICK", ".CFG"}. The
// extension starts at the last dot of the last component; the parts joined
// again give the path unchanged.
PathParts split_path(std::string_view path);

// Splits "DIR/MASK" at its last "/": {"DIR", "MASK"}; without a "/" the
// directory is empty (the current one). "/MASK" gives {"/", "MASK"}.
struct LastComponent {
  std::string_view dir;
  std::string_view name;
};
LastComponent split_last_component(std::string_view path);

// A directory as the configuration and the data file's directory list keep
// it: without one trailing "/", so that the root is the empty text ("/mods/"
// is kept as "/mods", "/" as "").
std::string stored_dir(std::string_view dir);
// The directory that a kept one names: "/" for the empty text, else itself.
std::string_view stored_dir_path(std::string_view stored);

// A name in a directory: "DIR/NAME". The empty directory (the root, as it is
// kept) gives "/NAME", and a directory that ends in "/" gets no second one.
std::string join_path(std::string_view dir, std::string_view name);
// The same into path, which keeps its room: one string serves a run of
// names without an allocation each. dir and name must not lie in path.
void assign_joined_path(std::string& path, std::string_view dir, std::string_view name);

}  // namespace sonapick
