#include "platform/files/own_files_posix.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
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

std::string parent_of(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// A directory that may already exist, with the missing ones above it.
bool make_directories(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  const std::string up = parent_of(path);
  if (up != path && !make_directories(up)) return false;
  return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

std::string name_of(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file's absolute path with its directory resolved (the file itself is
// kept as named, a link included).
std::optional<std::string> absolute_path(const std::string& path) {
  std::unique_ptr<char, decltype(&free)> dir(::realpath(parent_of(path).c_str(), nullptr), free);
  if (!dir) return std::nullopt;
  std::string out = dir.get();
  if (out != "/") out.push_back('/');
  out += name_of(path);
  return out;
}

std::string local_time_now() {
  const time_t now = ::time(nullptr);
  struct tm local {};
  ::localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

bool write_all(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::string TrashInfoText(const std::string& absolute_path, const std::string& deletion_date) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (unsigned char c : absolute_path) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_' || c == '.' || c == '~' || c == '/';
    if (plain) {
      encoded.push_back(static_cast<char>(c));
    } else {
      encoded.push_back('%');
      encoded.push_back(kHex[c >> 4]);
      encoded.push_back(kHex[c & 15]);
    }
  }
  return "[Trash Info]\nPath=" + encoded + "\nDeletionDate=" + deletion_date + "\n";
}

TrashResult MoveToTrash(const std::string& host_path, const std::string& trash_dir) {
  struct stat file;
  if (trash_dir.empty() || ::lstat(host_path.c_str(), &file) != 0 || S_ISDIR(file.st_mode))
    return TrashResult::kFailed;
  // The trash's file system: that of the trash, or of the nearest existing
  // directory above it.
  std::string probe = trash_dir;
  struct stat place;
  while (::stat(probe.c_str(), &place) != 0) {
    const std::string up = parent_of(probe);
    if (up == probe) return TrashResult::kFailed;
    probe = up;
  }
  if (place.st_dev != file.st_dev) return TrashResult::kOtherFileSystem;

  const std::optional<std::string> original = absolute_path(host_path);
  const std::string files = trash_dir + "/files";
  const std::string info = trash_dir + "/info";
  if (!original || !make_directories(files) || !make_directories(info)) return TrashResult::kFailed;

  // The info file claims the name: created exclusively, so that two
  // deletions of equal names never share one.
  const std::string name = name_of(host_path);
  for (int n = 1; n < 10000; ++n) {
    const std::string candidate = n == 1 ? name : name + "." + std::to_string(n);
    const std::string info_path = info + "/" + candidate + ".trashinfo";
    const int fd =
        ::open(info_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return TrashResult::kFailed;
    }
    const bool written = write_all(fd, TrashInfoText(*original, local_time_now()));
    const bool closed = ::close(fd) == 0;
    const std::string target = files + "/" + candidate;
    struct stat taken;
    if (written && closed && ::lstat(target.c_str(), &taken) != 0 &&
        ::rename(host_path.c_str(), target.c_str()) == 0)
      return TrashResult::kTrashed;
    const int saved = errno;
    ::unlink(info_path.c_str());
    if (saved == EXDEV) return TrashResult::kOtherFileSystem;
    if (written && closed && ::lstat(target.c_str(), &taken) == 0) continue;
    return TrashResult::kFailed;
  }
  return TrashResult::kFailed;
}

namespace {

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
