#include "platform/files/own_files_posix.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string_view>

namespace sonapick {
namespace {

// A directory of this user's that nobody else may enter: created when
// missing, refused when it is a link, someone else's, or open to others.
bool own_private_directory(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

// The top directories of the system: what lies in them or below belongs to
// the system, even where this user owns it (root does).
constexpr std::string_view kSystemDirectories[] = {"usr", "bin", "sbin", "etc", "boot", "opt",
                                                   "srv", "var", "run",  "dev", "proc", "sys"};

bool IsSystemDirectory(std::string_view real) {
  if (real == "/") return true;
  const std::string_view top = real.substr(1, real.find('/', 1) - 1);
  if (top.substr(0, 3) == "lib") return true;  // lib, lib32, lib64, libx32, ...
  for (std::string_view system : kSystemDirectories)
    if (top == system) return true;
  return false;
}

}  // namespace

bool IsUsersOwnDirectory(const std::string& host_dir) {
  std::unique_ptr<char, decltype(&free)> real(::realpath(host_dir.c_str(), nullptr), free);
  if (!real || real.get()[0] != '/' || IsSystemDirectory(real.get())) return false;
  struct stat st;
  if (::stat(real.get(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
    return false;
  return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (st.st_mode & S_ISVTX) != 0;
}

bool MakeDirectories(const std::string& host_dir) {
  struct stat st;
  if (::stat(host_dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  const size_t slash = host_dir.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !MakeDirectories(host_dir.substr(0, slash)))
    return false;
  if (::mkdir(host_dir.c_str(), 0700) == 0) return true;
  return errno == EEXIST && ::stat(host_dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<std::string> PrivateDirectory() {
  if (const char* runtime = ::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') {
    struct stat st;
    if (::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()) {
      const std::string path = std::string(runtime) + "/sonapick";
      if (own_private_directory(path)) return path;
    }
  }
  const char* tmp = ::getenv("TMPDIR");
  std::string base = tmp && tmp[0] == '/' ? tmp : "/tmp";
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  const std::string path = base + "/sonapick-" + std::to_string(::geteuid());
  if (own_private_directory(path)) return path;
  return std::nullopt;
}

}  // namespace sonapick
