/*
 * Cuts and joins paths purely as text, asking nothing of the file system. The splits work from the
 * last "/", and joining goes through one routine that fills a caller's string.
 */
#include "platform/files/paths.h"

namespace sonapick {

PathParts split_path(std::string_view path) {
  PathParts parts;
  const size_t slash = path.rfind('/');
  const size_t base = slash == std::string_view::npos ? 0 : slash + 1;
  parts.dir = std::string(path.substr(0, base));
  const std::string_view last = path.substr(base);
  // Searched in the last component alone, so the dot in "/A.B/C" starts no extension.
  const size_t dot = last.rfind('.');
  if (dot == std::string_view::npos) {
    parts.name = std::string(last);
  } else {
    parts.name = std::string(last.substr(0, dot));
    parts.ext = std::string(last.substr(dot));
  }
  return parts;
}

LastComponent split_last_component(std::string_view path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {{}, path};
  // The root keeps its "/": an empty directory would mean the current one.
  if (slash == 0) return {path.substr(0, 1), path.substr(1)};
  return {path.substr(0, slash), path.substr(slash + 1)};
}

std::string stored_dir(std::string_view dir) {
  if (!dir.empty() && dir.back() == '/') dir.remove_suffix(1);
  return std::string(dir);
}

std::string_view stored_dir_path(std::string_view stored) {
  // A view of the argument or of a literal, so it must not outlive the text behind stored.
  return stored.empty() ? std::string_view("/") : stored;
}

std::string join_path(std::string_view dir, std::string_view name) {
  std::string path;
  assign_joined_path(path, dir, name);
  return path;
}

void assign_joined_path(std::string& path, std::string_view dir, std::string_view name) {
  // Emptied before dir is read, hence the ban on views into path.
  path.clear();
  path.reserve(dir.size() + 1 + name.size());
  path.append(dir);
  if (path.empty() || path.back() != '/') path.push_back('/');
  path.append(name);
}

}  // namespace sonapick
