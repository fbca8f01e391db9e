/*
 * Splits a path by two searches from the right, for the last slash and then the last dot after it,
 * so "/A.B/C" gives the name "C" and no extension.
 */
#include "app/path_parts.h"

namespace sonapick {

PathParts SplitPath(std::string_view path) {
  PathParts parts;
  size_t slash = path.rfind('/');
  size_t base = slash == std::string_view::npos ? 0 : slash + 1;
  parts.dir = std::string(path.substr(0, base));
  std::string_view last = path.substr(base);
  size_t dot = last.rfind('.');
  if (dot == std::string_view::npos) {
    parts.name = std::string(last);
  } else {
    parts.name = std::string(last.substr(0, dot));
    parts.ext = std::string(last.substr(dot));
  }
  return parts;
}

}  // namespace sonapick
