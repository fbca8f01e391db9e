#include "platform/files/trash_posix.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <vector>

#include "platform/files/paths.h"
#include "platform/posix/write_all.h"

namespace sonapick {
namespace {

constexpr char kInfoSuffix[] = ".trashinfo";
constexpr size_t kInfoSuffixSize = sizeof kInfoSuffix - 1;
// Extensions longer than this are cut with the rest of a long name.
constexpr size_t kLongestKeptExtension = 16;
// Tries for a free name in one trash.
constexpr int kMostNames = 10000;

std::string parent_of(const std::string& path) {
  const LastComponent split = split_last_component(path);
  return split.dir.empty() ? "." : std::string(split.dir);
}

std::string name_of(const std::string& path) {
  return std::string(split_last_component(path).name);
}

std::optional<std::string> real_path(const std::string& path) {
  std::unique_ptr<char, decltype(&free)> real(::realpath(path.c_str(), nullptr), free);
  if (!real) return std::nullopt;
  return std::string(real.get());
}

// The mount a path lies on. Two bind mounts of one file system share a
// device number, and a rename between them fails all the same: the mount's
// own number tells them apart where the host gives it.
struct Mount {
  dev_t device = 0;
  uint64_t id = 0;
  bool has_id = false;
  bool same_as(const Mount& other) const {
    return device == other.device && (!has_id || !other.has_id || id == other.id);
  }
};

std::optional<Mount> mount_of(const std::string& path) {
  Mount mount;
#ifdef STATX_MNT_ID
  struct statx sx;
  if (::statx(AT_FDCWD, path.c_str(), 0, STATX_MNT_ID, &sx) == 0) {
    mount.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    mount.has_id = (sx.stx_mask & STATX_MNT_ID) != 0;
    mount.id = sx.stx_mnt_id;
    return mount;
  }
  if (errno != ENOSYS) return std::nullopt;
#endif
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  mount.device = st.st_dev;
  return mount;
}

// The mount of the nearest directory at or above path that exists: where a
// trash that is still to be made would lie.
std::optional<Mount> mount_where(std::string path) {
  for (;;) {
    if (std::optional<Mount> mount = mount_of(path)) return mount;
    const std::string up = parent_of(path);
    if (up == path) return std::nullopt;
    path = up;
  }
}

// The top directory of the mount that the real directory dir lies on.
std::string top_of_mount(std::string dir, const Mount& mount) {
  while (dir != "/") {
    const std::string up = parent_of(dir);
    const std::optional<Mount> above = mount_of(up);
    if (!above || !above->same_as(mount)) break;
    dir = up;
  }
  return dir;
}

// A directory of this user's alone: a real directory, no link, owned by
// this user.
bool users_own_directory(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

// The directories made for one move, taken away again unless the move
// succeeded: a trash that refuses a file is left as it was found.
class MadeDirectories {
 public:
  MadeDirectories() = default;
  MadeDirectories(const MadeDirectories&) = delete;
  MadeDirectories& operator=(const MadeDirectories&) = delete;
  ~MadeDirectories() {
    if (kept_) return;
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) ::rmdir(it->c_str());
  }
  // path, with the missing directories above it, mode 0700; errno is set
  // when it fails.
  bool make(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode)) return true;
      errno = ENOTDIR;
      return false;
    }
    const std::string up = parent_of(path);
    if (up != path && !make(up)) return false;
    if (::mkdir(path.c_str(), 0700) == 0) {
      made_.push_back(path);
      return true;
    }
    return errno == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }
  void keep() { kept_ = true; }

 private:
  std::vector<std::string> made_;
  bool kept_ = false;
};

std::string local_time_now() {
  const time_t now = ::time(nullptr);
  struct tm local {};
  ::localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

// Moves from to to, failing with EEXIST when to is taken, never replacing
// it.
int move_without_replacing(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
  // A file system that cannot refuse by itself: looked at first.
  struct stat st;
  if (::lstat(to.c_str(), &st) == 0) return EEXIST;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// A file on its way to a trash.
struct Leaving {
  std::string host_path;
  std::string original;  // its absolute path, its directory's links resolved
  Mount mount;           // its directory's
};

// Moves the file into trash (made where missing through made, which the
// caller may have begun), with its info record; 0, or the errno of the
// refusal.
int move_into(const Leaving& file, const std::string& trash, MadeDirectories& made) {
  const std::string files = trash + "/files";
  const std::string info = trash + "/info";
  if (!made.make(files) || !made.make(info)) return errno;
  const long name_max = ::pathconf(info.c_str(), _PC_NAME_MAX);
  const size_t room = (name_max > 0 ? static_cast<size_t>(name_max) : NAME_MAX) - kInfoSuffixSize;
  const std::string record = TrashInfoText(file.original, local_time_now());
  const std::string name = name_of(file.host_path);
  for (int attempt = 1; attempt <= kMostNames; ++attempt) {
    // The info file claims the name: made exclusively, so that two
    // deletions of equal names never share one.
    const std::string taken = TrashName(name, attempt, room);
    const std::string info_path = join_path(info, taken + kInfoSuffix);
    const int fd =
        ::open(info_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return errno;
    }
    const bool written = write_all(fd, record.data(), record.size()) == record.size();
    const int write_error = errno != 0 ? errno : EIO;
    const bool closed = ::close(fd) == 0;
    const int error = !written  ? write_error
                      : !closed ? EIO
                                : move_without_replacing(file.host_path, join_path(files, taken));
    if (error == 0) {
      made.keep();
      return 0;
    }
    ::unlink(info_path.c_str());
    // A file of that name without its record: another name for this one.
    if (error != EEXIST) return error;
  }
  return EEXIST;
}

// The home trash, where it lies on the file's mount.
int move_home(const Leaving& file, const std::string& trash) {
  const std::optional<Mount> there = mount_where(trash);
  if (!there || !there->same_as(file.mount)) return EXDEV;
  MadeDirectories made;
  return move_into(file, trash, made);
}

// A trash at the top of the file's mount: dir, this user's own, made with
// mode 0700 where missing.
int move_to_top(const Leaving& file, const std::string& trash) {
  MadeDirectories made;
  if (!made.make(trash)) return errno;
  if (!users_own_directory(trash)) return EACCES;
  const std::optional<Mount> there = mount_of(trash);
  if (!there || !there->same_as(file.mount)) return EXDEV;
  return move_into(file, trash, made);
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

std::string TrashName(const std::string& name, int attempt, size_t max_bytes) {
  const std::string number = attempt > 1 ? "." + std::to_string(attempt) : "";
  if (name.size() + number.size() <= max_bytes) return name + number;
  // The extension stays, where it is short, so that the file keeps its type.
  const size_t dot = name.find_last_of('.');
  const std::string extension =
      dot != std::string::npos && dot > 0 && name.size() - dot <= kLongestKeptExtension
          ? name.substr(dot)
          : "";
  const size_t kept = extension.size() + number.size();
  size_t stem = max_bytes > kept ? max_bytes - kept : 0;
  stem = std::min(stem, name.size() - extension.size());
  // Never inside a UTF-8 character: back to the byte that begins one.
  while (stem > 0 && (static_cast<unsigned char>(name[stem]) & 0xC0) == 0x80) --stem;
  return name.substr(0, stem) + extension + number;
}

TrashResult ThrowAway(const std::string& host_path, const std::string& home_trash) {
  struct stat st;
  if (::lstat(host_path.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return {TrashOutcome::kGone, errno};
    return {TrashOutcome::kKept, errno};
  }
  if (S_ISDIR(st.st_mode)) return {TrashOutcome::kKept, EISDIR};
  const std::optional<std::string> dir = real_path(parent_of(host_path));
  const std::optional<Mount> mount = dir ? mount_of(*dir) : std::nullopt;
  if (!dir || !mount) return {TrashOutcome::kKept, errno};
  const Leaving file{host_path, join_path(*dir, name_of(host_path)), *mount};

  // The reason told is the last refusal that is not merely another mount.
  int reason = 0;
  auto refused = [&reason](int error) {
    if (error != EXDEV || reason == 0) reason = error;
  };
  if (!home_trash.empty()) {
    const int error = move_home(file, home_trash);
    if (error == 0) return {TrashOutcome::kTrashed, 0};
    refused(error);
  }
  const std::string top = top_of_mount(*dir, *mount);
  const std::string uid = std::to_string(::geteuid());
  // An administrator's shared trash: only a sticky directory, never a link.
  const std::string shared = join_path(top, ".Trash");
  struct stat shared_st;
  if (::lstat(shared.c_str(), &shared_st) == 0 && S_ISDIR(shared_st.st_mode) &&
      (shared_st.st_mode & S_ISVTX) != 0) {
    const int error = move_to_top(file, join_path(shared, uid));
    if (error == 0) return {TrashOutcome::kTrashed, 0};
    refused(error);
  }
  const int error = move_to_top(file, join_path(top, ".Trash-" + uid));
  if (error == 0) return {TrashOutcome::kTrashed, 0};
  refused(error);
  return {TrashOutcome::kKept, reason};
}

}  // namespace sonapick
