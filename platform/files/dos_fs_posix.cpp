#include "platform/files/dos_fs_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <memory_resource>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/files/dos_names.h"
#include "platform/files/name_index.h"
#include "platform/files/own_files_posix.h"
#include "platform/files/paths.h"
#include "platform/files/trash_posix.h"
#include "platform/posix/write_all.h"

extern char** environ;

namespace sonapick {

namespace {

// Listings of more directories than this are dropped all at once.
constexpr size_t kMaxCachedDirectories = 256;
// A directory changed this shortly before it was read may change again
// without a visible change of its time stamps (they advance by clock ticks):
// such a listing is used once and read again next time. File systems with
// whole-second time stamps (FAT keeps 2 seconds) need the longer margin.
constexpr int64_t kFineMarginNs = 50'000'000;
constexpr int64_t kCoarseMarginNs = 2'100'000'000;

int64_t nanoseconds(const timespec& t) {
  return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

struct DirectoryStamp {
  dev_t device = 0;
  ino_t inode = 0;
  int64_t modified = 0;
  int64_t changed = 0;
  off_t size = 0;
  bool operator==(const DirectoryStamp&) const = default;
};

DirectoryStamp stamp_of(const struct stat& st) {
  return {st.st_dev, st.st_ino, nanoseconds(st.st_mtim), nanoseconds(st.st_ctim), st.st_size};
}

// One directory as the system listed it, with what lookups and searches
// need of it made at their first need: a count needs only the names and
// their types, a search by wildcards also the byte order and the DOS names,
// a lookup by name an index. The names lie in tables of one buffer each, so
// that thousands of folders held by a pass cost little memory.
class Listing {
 public:
  // Its names, types and index from memory, its lookups' and searches' own
  // from the heap.
  explicit Listing(std::pmr::memory_resource* memory = std::pmr::get_default_resource())
      : host(memory), type(memory), memory_(memory) {}

  DirectoryStamp stamp;
  bool trusted = false;
  // In the order the system gave them: each entry's host name and d_type.
  NameTable host;
  std::pmr::vector<unsigned char> type;

  size_t size() const { return host.size(); }
  // The entries in the byte order of their host names.
  const std::vector<uint32_t>& in_byte_order() const {
    std::vector<uint32_t>& order = derived().order;
    if (order.size() != host.size()) sort_names(order);
    return order;
  }
  // The same into order, kept by the caller, where the listing has not made
  // it already: a scan needs it only while it lasts.
  const std::vector<uint32_t>& in_byte_order(std::vector<uint32_t>& order) const {
    if (derived_ && derived_->order.size() == host.size()) return derived_->order;
    sort_names(order);
    return order;
  }
  // Whether the DOS names are made already.
  bool has_dos_names() const { return derived_ && derived_->dos.size() == host.size(); }
  // Entry i's DOS name and its 11-character form.
  std::string_view dos(size_t i) const { return dos_names()[i]; }
  const DosEleven& dos11(size_t i) const {
    dos_names();
    return derived_->dos11[i];
  }

  std::optional<size_t> find_host(std::string_view name) const {
    if (!by_host_) by_host_.emplace(memory_).build(host);
    return by_host_->find(host, name);
  }
  // The entry that a name in upper case names: its DOS name, else its host
  // name without regard to case (the first in byte order).
  std::optional<size_t> find_upper(std::string_view upper) const {
    Derived& made = derived();
    if (!made.by_dos) made.by_dos.emplace().build(dos_names());
    if (std::optional<size_t> i = made.by_dos->find(made.dos, upper)) return i;
    if (!made.by_upper_host) {
      for (size_t i = 0; i < host.size(); ++i) made.upper_host.add(dos_upper(host[i]));
      made.by_upper_host.emplace();
      for (uint32_t i : in_byte_order()) made.by_upper_host->add(made.upper_host, i);
    }
    return made.by_upper_host->find(made.upper_host, upper);
  }
  // The entry a component names: the exact host name, else the DOS name,
  // else the host name without regard to case.
  std::optional<size_t> find(std::string_view name) const {
    if (std::optional<size_t> i = find_host(name)) return i;
    return find_upper(dos_upper(name));
  }

 private:
  // What lookups by DOS name and searches by wildcards need, made at their
  // first need and kept apart, so that a listing that only counts or opens
  // files (most of the thousands a pass may hold) stays small.
  struct Derived {
    std::vector<uint32_t> order;
    NameTable dos;                 // dos[i] is the DOS name of host[i]
    std::vector<DosEleven> dos11;  // and dos11[i] its 11-character form
    std::optional<NameIndex> by_dos, by_upper_host;
    NameTable upper_host;  // upper_host[i] is dos_upper(host[i])
  };
  Derived& derived() const {
    if (!derived_) derived_ = std::make_unique<Derived>();
    return *derived_;
  }

  // Into byte order: the first eight bytes of a name as one big-endian
  // number decide most comparisons without reading the names.
  void sort_names(std::vector<uint32_t>& order) const {
    struct Entry {
      uint64_t prefix;
      uint32_t at;
    };
    std::vector<Entry> entries(host.size());
    for (size_t i = 0; i < host.size(); ++i) {
      const std::string_view name = host[i];
      uint64_t prefix = 0;
      for (size_t k = 0; k < 8; ++k)
        prefix = prefix << 8 | (k < name.size() ? static_cast<unsigned char>(name[k]) : 0);
      entries[i] = {prefix, static_cast<uint32_t>(i)};
    }
    std::sort(entries.begin(), entries.end(), [this](const Entry& a, const Entry& b) {
      return a.prefix != b.prefix ? a.prefix < b.prefix : host[a.at] < host[b.at];
    });
    order.resize(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) order[i] = entries[i].at;
  }
  const NameTable& dos_names() const {
    Derived& made = derived();
    if (made.dos.size() != host.size()) {
      std::vector<std::string_view> names(host.size());
      for (size_t i = 0; i < host.size(); ++i) names[i] = host[i];
      const std::vector<std::string> dos = assign_dos_names(names, &made.dos11, &in_byte_order());
      size_t bytes = 0;
      for (const std::string& name : dos) bytes += name.size();
      made.dos.reserve_more(dos.size(), bytes);
      for (const std::string& name : dos) made.dos.add(name);
    }
    return made.dos;
  }

  std::pmr::memory_resource* memory_;
  mutable std::optional<NameIndex> by_host_;
  mutable std::unique_ptr<Derived> derived_;
};

// The DOS names that a scan of a listing reports, with their forms, and the
// entries in byte order: the listing's own where it made them already (for
// a lookup or a search), else made for the one scan, so that a walk over
// thousands of folders keeps none.
class ScanNames {
 public:
  void make(const Listing& entries) {
    entries_ = &entries;
    order_ = &entries.in_byte_order(own_order_);
    if (entries.has_dos_names()) return;
    names_.resize(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) names_[i] = entries.host[i];
    dos_ = assign_dos_names(names_, &forms_, order_);
  }
  const std::vector<uint32_t>& in_byte_order() const { return *order_; }
  std::string_view dos(size_t i) const {
    return entries_->has_dos_names() ? entries_->dos(i) : std::string_view(dos_[i]);
  }
  const DosEleven& dos11(size_t i) const {
    return entries_->has_dos_names() ? entries_->dos11(i) : forms_[i];
  }

 private:
  const Listing* entries_ = nullptr;
  const std::vector<uint32_t>* order_ = nullptr;
  std::vector<uint32_t> own_order_;
  std::vector<std::string_view> names_;
  std::vector<std::string> dos_;
  std::vector<DosEleven> forms_;
};

// A host name in a host directory; in the current one, the bare name.
std::string join(std::string_view dir, std::string_view name) {
  if (dir.empty() || dir == ".") return std::string(name);
  return join_path(dir, name);
}

bool is_dot_or_dotdot(std::string_view name) {
  return name == "." || name == "..";
}

bool has_wildcard(std::string_view name) {
  return name.find_first_of("*?") != name.npos;
}

// One host call per read: a regular file gives fewer bytes than asked only
// at its end, so looping here would cost every short file a second call that
// returns nothing. Callers that need more ask again. The file keeps its own
// position and reads and writes at it (pread, pwrite): a seek costs no call,
// and neither does a length that was measured by the end at the open.
class PosixFile : public File {
 public:
  // opened_length: the length the open found, for a file opened for reading;
  // -1 for a file being written, whose length is asked each time.
  PosixFile(int fd, int64_t opened_length) : fd_(fd), opened_length_(opened_length) {}
  ~PosixFile() override { ::close(fd_); }

  int64_t length() override {
    if (opened_length_ >= 0) return opened_length_;
    struct stat st;
    return ::fstat(fd_, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
  }
  bool seek(int64_t offset) override {
    if (offset < 0) return false;
    if (opened_length_ < 0 && ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) return false;
    position_ = offset;
    return true;
  }
  int64_t tell() override { return position_; }
  size_t read(void* buffer, size_t count) override {
    const size_t n = read_at(position_, buffer, count);
    position_ += static_cast<int64_t>(n);
    return n;
  }
  size_t read_at(int64_t offset, void* buffer, size_t count) override {
    if (offset < 0) return 0;
    for (;;) {
      ssize_t n = ::pread(fd_, buffer, count, static_cast<off_t>(offset));
      if (n < 0 && errno == EINTR) continue;
      return n > 0 ? static_cast<size_t>(n) : 0;
    }
  }
  // A file being written keeps the system's position with its own: writes
  // go on from where the last one ended, or from a seek.
  size_t write(const void* buffer, size_t count) override {
    const size_t done = write_all(fd_, buffer, count);
    position_ += static_cast<int64_t>(done);
    return done;
  }
  int descriptor() const override { return fd_; }

 private:
  int fd_;
  int64_t opened_length_;
  int64_t position_ = 0;
};

constexpr int kOpenFlags = O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

// Opens a regular file (name relative to the directory descriptor dir, or
// AT_FDCWD) without ever blocking on a FIFO: a FIFO, directory or device
// put where a regular file was is opened without waiting and refused. The
// descriptor keeps O_NONBLOCK, which reads and writes of a regular file
// ignore, so that no call is spent on clearing it. The fstat() that checks
// the type also gives a file opened for reading its length.
std::unique_ptr<File> open_regular(int dir, const char* name, int flags, mode_t mode = 0666) {
  int fd = ::openat(dir, name, flags | kOpenFlags, mode);
  if (fd < 0) return nullptr;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  bool reading = (flags & O_ACCMODE) == O_RDONLY;
  return std::make_unique<PosixFile>(fd, reading ? static_cast<int64_t>(st.st_size) : -1);
}

// Opens for reading a file that was a regular file when its directory was
// listed (or when a stat looked at it just now), measured by its end. A
// FIFO or socket put in its place meanwhile is opened without waiting and
// refused by the seek, which it cannot do.
std::unique_ptr<File> open_listed_regular(int dir, const char* name) {
  int fd = ::openat(dir, name, O_RDONLY | kOpenFlags);
  if (fd < 0) return nullptr;
  const off_t length = ::lseek(fd, 0, SEEK_END);
  if (length < 0) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<PosixFile>(fd, static_cast<int64_t>(length));
}

std::unique_ptr<File> open_regular(const std::string& host, int flags, mode_t mode = 0666) {
  return open_regular(AT_FDCWD, host.c_str(), flags, mode);
}

bool is_regular(const std::string& host) {
  struct stat st;
  return ::stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Whether an entry counts for a search of this kind. A plain file is told by
// the type its directory entry gave (type, a d_type); only an entry whose
// type is unknown or a link is looked at, following the link. Permissions are
// no attribute here: a file nobody may write (a collection on a read-only
// medium) counts like any other. The entry is entries' i; dir_fd is a
// descriptor of dir, or -1.
bool counts_for(std::string_view dir, int dir_fd, const Listing& entries, size_t i,
                SearchKind kind) {
  const std::string_view name = entries.host[i];
  if (name.empty()) return false;
  if (name[0] == '.' && kind != SearchKind::kNamedFiles) return false;  // hidden
  const unsigned char type = entries.type[i];
  if (type == DT_REG) return true;
  if (type != DT_LNK && type != DT_UNKNOWN) return false;  // directory or system
  struct stat st;
  int found = dir_fd >= 0 ? ::fstatat(dir_fd, entries.host.c_str(i), &st, 0)
                          : ::stat(join(dir, name).c_str(), &st);
  return found == 0 && S_ISREG(st.st_mode);  // not dangling, not a directory or system
}

// Reports a listing's entries as a scan asks for them. dir_fd is a
// descriptor of dir, or -1.
void scan_entries(const Listing& entries, std::string_view dir, int dir_fd, unsigned flags,
                  const std::function<void(const ScanEntry&)>& visit) {
  ScanNames names;
  const auto each = [&](size_t i) {
    const std::string_view name = entries.host[i];
    if (name.empty() || name[0] == '.') return;  // hidden
    unsigned char type = entries.type[i];
    if (type == DT_LNK || type == DT_UNKNOWN) {
      struct stat st;
      const int found = dir_fd >= 0 ? ::fstatat(dir_fd, entries.host.c_str(i), &st, 0)
                                    : ::stat(join(dir, name).c_str(), &st);
      if (found != 0) return;  // vanished or dangling
      type = S_ISREG(st.st_mode) ? DT_REG : S_ISDIR(st.st_mode) ? DT_DIR : DT_UNKNOWN;
    }
    ScanEntry entry;
    entry.host_name = name;
    if (type == DT_DIR) {
      if ((flags & kScanFolders) == 0) return;
      entry.folder = true;
    } else if (type != DT_REG) {
      return;  // system
    } else if (flags & kScanDosNames) {
      entry.dos_name = names.dos(i);
      entry.dos_form = &names.dos11(i);
    }
    visit(entry);
  };
  if (flags & kScanDosNames) {
    names.make(entries);
    for (uint32_t i : names.in_byte_order()) each(i);
  } else {
    for (size_t i = 0; i < entries.size(); ++i) each(i);
  }
}

// Visits the DOS name of every entry of a listing of dir (open as dir_fd, or
// -1) that the wildcard name matches and that counts for kind, until visit
// gives false.
void visit_matches(const Listing& entries, std::string_view dir, int dir_fd, std::string_view name,
                   SearchKind kind, const std::function<bool(std::string_view)>& visit) {
  const DosPattern mask(dos_eleven(name));
  for (uint32_t i : entries.in_byte_order()) {
    if (!mask.matches(entries.dos11(i))) continue;
    if (!counts_for(dir, dir_fd, entries, i, kind)) continue;
    if (!visit(entries.dos(i))) return;
  }
}

// A path in the form resolve() gives back: empty components dropped, one "/"
// between the others, a leading "/" kept. Empty when nothing is left.
std::string normalized(std::string_view path) {
  std::string out = !path.empty() && path[0] == '/' ? "/" : "";
  for (size_t pos = 0; pos <= path.size();) {
    size_t slash = std::min(path.find('/', pos), path.size());
    if (slash > pos) {
      if (!out.empty() && out.back() != '/') out.push_back('/');
      out.append(path.substr(pos, slash - pos));
    }
    pos = slash + 1;
  }
  return out;
}

// Directory paths by a string_view, without making a string of it. The
// paths of one collection share long beginnings, so the hash takes the
// length and the last 16 bytes (an FNV-1a), and equality the rest.
struct PathHash {
  using is_transparent = void;
  size_t operator()(std::string_view path) const {
    uint64_t h = 0xcbf29ce484222325ULL ^ path.size();
    for (unsigned char c : path.substr(path.size() > 16 ? path.size() - 16 : 0)) {
      h ^= c;
      h *= 0x100000001b3ULL;
    }
    return static_cast<size_t>(h);
  }
};

// Directory descriptors held by one pass at most: past them, the one that
// got its descriptor first gives it up, and takes one again when it is used
// again. A walk over thousands of folders keeps the ones at hand.
constexpr size_t kMaxHeldDescriptors = 64;
// A pass that held this many directories gives their memory back to the
// system when it ends.
constexpr size_t kManyHeldDirectories = 256;

// A directory as a pass found it at its first use.
struct HeldDirectory {
  explicit HeldDirectory(std::pmr::memory_resource* memory) : host(memory) {}

  bool exists = false;
  std::pmr::string host;
  DirectoryId id;
  // A descriptor of the directory, for lookups that need no path walk; -1
  // while it has none (lookups then go by host path).
  mutable int fd = -1;
  // Null when the directory could not be listed (it may still be entered).
  std::shared_ptr<const Listing> entries;

  HeldDirectory(const HeldDirectory&) = delete;
  HeldDirectory& operator=(const HeldDirectory&) = delete;
  ~HeldDirectory() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

struct PosixFileSystem::Impl {
  std::map<std::pair<dev_t, ino_t>, std::shared_ptr<const Listing>> cache;
  int64_t reads = 0;
  // While a pass is open: its directories, by the program's text for them,
  // with their listings, all in memory of the pass's own, which is given
  // back whole when the pass ends (thousands of small blocks freed one by
  // one would stay spread over the heap among what lives on).
  int passes = 0;
  std::unique_ptr<std::pmr::monotonic_buffer_resource> pass_memory;
  using HeldMap = std::pmr::unordered_map<std::pmr::string, std::shared_ptr<const HeldDirectory>,
                                          PathHash, std::equal_to<>>;
  std::optional<HeldMap> held;
  // The one used last, for the run of files of one directory.
  std::string last_held_key;
  std::shared_ptr<const HeldDirectory> last_held;
  // The held directories that have descriptors, the first to give one up
  // in front.
  std::deque<const HeldDirectory*> with_fd;
  void forget_held() {
    last_held.reset();
    with_fd.clear();
    if (held) held->clear();
  }
  // Gives dir the descriptor fd (or opens one), making room first.
  void hold_fd(const HeldDirectory& dir, int fd);

  // The directory a program path names, as the open pass first found it.
  const std::shared_ptr<const HeldDirectory>& held_directory(std::string_view program_dir);
  std::unique_ptr<File> open_in_pass(std::string_view path);
  // The host path of an existing entry, found by its exact path where it
  // has one (no walk through the ancestors), and its stat() result.
  std::optional<std::string> existing(std::string_view path, struct stat* st);

  std::shared_ptr<const Listing> listing(const std::string& dir);
  // The same, for a directory whose stat() result the caller holds.
  std::shared_ptr<const Listing> listing(const std::string& dir, const struct stat& st);
  // The cached listing of the directory that st describes, while it can be
  // trusted; else nothing.
  std::shared_ptr<const Listing> cached(const struct stat& st) const;
  // Reads the directory open as fd (before: its fstat() result), from its
  // first entry on, into a listing that the cache keeps; or, with memory,
  // into a listing in that memory, which the cache does not keep.
  std::shared_ptr<const Listing> read_listing(int fd, const struct stat& before,
                                              std::pmr::memory_resource* memory = nullptr);
  std::vector<char> entry_buffer;
  void forget_parent(const std::string& host);

  enum class Lookup { kFound, kAbsent, kNoDirectory };
  Lookup lookup(const std::string& dir, std::string_view name, std::string* host_name);
  std::optional<std::string> resolve(std::string_view path);
  // The host path of one of the program's own files: the directory
  // resolved, the name as given. Nothing for a name that is no plain name.
  std::optional<std::string> own_path(std::string_view path);
};

std::shared_ptr<const Listing> PosixFileSystem::Impl::listing(const std::string& dir) {
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
  return listing(dir, st);
}

std::shared_ptr<const Listing> PosixFileSystem::Impl::listing(const std::string& dir,
                                                              const struct stat& st) {
  if (std::shared_ptr<const Listing> known = cached(st)) return known;
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat before;
  std::shared_ptr<const Listing> result;
  if (::fstat(fd, &before) == 0) result = read_listing(fd, before);
  ::close(fd);
  return result;
}

std::shared_ptr<const Listing> PosixFileSystem::Impl::cached(const struct stat& st) const {
  auto it = cache.find({st.st_dev, st.st_ino});
  if (it != cache.end() && it->second->trusted && it->second->stamp == stamp_of(st))
    return it->second;
  return nullptr;
}

std::shared_ptr<const Listing> PosixFileSystem::Impl::read_listing(
    int fd, const struct stat& before, std::pmr::memory_resource* memory) {
  timespec started;
  ::clock_gettime(CLOCK_REALTIME, &started);
  std::shared_ptr<Listing> result =
      memory
          ? std::allocate_shared<Listing>(std::pmr::polymorphic_allocator<Listing>(memory), memory)
          : std::make_shared<Listing>();
  NameTable& names = result->host;
  std::pmr::vector<unsigned char>& types = result->type;
  // The entries straight from the system, a buffer at a time.
  entry_buffer.resize(32 * 1024);
  for (;;) {
    const ssize_t got = ::getdents64(fd, entry_buffer.data(), entry_buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return nullptr;
    if (got == 0) break;
    // The names' room first, to the byte: a pass holds thousands of these.
    size_t count = 0;
    size_t bytes = 0;
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const struct dirent64*>(entry_buffer.data() + at);
      at += entry->d_reclen;
      ++count;
      bytes += std::strlen(entry->d_name);
    }
    names.reserve_more(count, bytes);
    types.reserve(types.size() + count);
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const struct dirent64*>(entry_buffer.data() + at);
      at += entry->d_reclen;
      if (is_dot_or_dotdot(entry->d_name)) continue;
      names.add(entry->d_name);
      types.push_back(entry->d_type);
    }
  }
  ++reads;
  struct stat after;
  bool unchanged = ::fstat(fd, &after) == 0 && stamp_of(after) == stamp_of(before);

  result->stamp = stamp_of(before);
  bool coarse = before.st_mtim.tv_nsec == 0 && before.st_ctim.tv_nsec == 0;
  int64_t newest = std::max(result->stamp.modified, result->stamp.changed);
  result->trusted =
      unchanged && newest + (coarse ? kCoarseMarginNs : kFineMarginNs) < nanoseconds(started);

  if (memory) return result;
  if (cache.size() >= kMaxCachedDirectories) cache.clear();
  cache[{before.st_dev, before.st_ino}] = result;
  return result;
}

void PosixFileSystem::Impl::forget_parent(const std::string& host) {
  LastComponent split = split_last_component(host);
  std::string dir = split.dir.empty() ? "." : std::string(split.dir);
  struct stat st;
  if (::stat(dir.c_str(), &st) == 0) cache.erase({st.st_dev, st.st_ino});
}

PosixFileSystem::Impl::Lookup PosixFileSystem::Impl::lookup(const std::string& dir,
                                                            std::string_view name,
                                                            std::string* host_name) {
  // The exact name needs no listing (and works in a directory that cannot be read).
  struct stat st;
  if (::lstat(join(dir, name).c_str(), &st) == 0) {
    *host_name = std::string(name);
    return Lookup::kFound;
  }
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return Lookup::kNoDirectory;
  std::shared_ptr<const Listing> entries = listing(dir, st);
  if (!entries) return Lookup::kAbsent;
  if (std::optional<size_t> i = entries->find_upper(dos_upper(name))) {
    *host_name = entries->host[*i];
    return Lookup::kFound;
  }
  return Lookup::kAbsent;
}

std::optional<std::string> PosixFileSystem::Impl::resolve(std::string_view path) {
  if (path.empty() || path.find('\0') != path.npos) return std::nullopt;
  // A path that names an entry exactly resolves to itself: each component
  // matches its host name, which comes first anyway.
  std::string exact = normalized(path);
  struct stat st;
  if (!exact.empty() && ::lstat(exact.c_str(), &st) == 0) return exact;
  std::vector<std::string_view> parts;
  for (size_t pos = 0; pos <= path.size();) {
    size_t slash = std::min(path.find('/', pos), path.size());
    if (slash > pos) parts.push_back(path.substr(pos, slash - pos));
    pos = slash + 1;
  }
  std::string host = path[0] == '/' ? "/" : "";
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string name;
    if (is_dot_or_dotdot(parts[i])) {
      name = std::string(parts[i]);
    } else {
      Lookup found = lookup(host.empty() ? "." : host, parts[i], &name);
      if (found == Lookup::kNoDirectory) return std::nullopt;
      if (found == Lookup::kAbsent) {
        if (i + 1 != parts.size()) return std::nullopt;
        name = std::string(parts[i]);  // a new file: its name as given
      }
    }
    if (!host.empty() && host.back() != '/') host.push_back('/');
    host += name;
  }
  if (host.empty()) return std::nullopt;
  return host;
}

std::optional<std::string> PosixFileSystem::Impl::own_path(std::string_view path) {
  if (path.find('\0') != path.npos) return std::nullopt;
  const LastComponent split = split_last_component(path);
  if (split.name.empty() || is_dot_or_dotdot(split.name)) return std::nullopt;
  if (split.dir.empty()) return std::string(split.name);
  const std::optional<std::string> dir =
      split.dir == "/" ? std::optional<std::string>("/") : resolve(split.dir);
  if (!dir) return std::nullopt;
  return join(*dir, split.name);
}

std::optional<std::string> PosixFileSystem::Impl::existing(std::string_view path, struct stat* st) {
  if (path.empty() || path.find('\0') != path.npos) return std::nullopt;
  std::string exact = normalized(path);
  if (exact.empty()) return std::nullopt;
  if (::stat(exact.c_str(), st) == 0) return exact;
  if (errno != ENOENT && errno != ENOTDIR) return std::nullopt;
  std::optional<std::string> host = resolve(path);
  if (!host || *host == exact || ::stat(host->c_str(), st) != 0) return std::nullopt;
  return host;
}

const std::shared_ptr<const HeldDirectory>& PosixFileSystem::Impl::held_directory(
    std::string_view program_dir) {
  if (last_held && program_dir == last_held_key) return last_held;
  last_held_key.assign(program_dir);
  auto it = held->find(program_dir);
  if (it != held->end()) return last_held = it->second;
  std::pmr::memory_resource* const memory = pass_memory.get();
  auto dir = std::allocate_shared<HeldDirectory>(
      std::pmr::polymorphic_allocator<HeldDirectory>(memory), memory);
  // The directory is opened by its exact path where it has one (no walk
  // through its ancestors), and read through the descriptor that the pass
  // then keeps for its lookups.
  const std::string exact = program_dir.empty() ? "." : normalized(program_dir);
  std::string host = exact;
  constexpr int kReading = O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC;
  int fd = exact.empty() ? -1 : ::open(exact.c_str(), kReading);
  if (fd < 0 && !exact.empty() && (errno == ENOENT || errno == ENOTDIR)) {
    std::optional<std::string> resolved = resolve(program_dir);
    host = resolved.value_or("");
    if (resolved && *resolved != exact) fd = ::open(host.c_str(), kReading);
  }
  struct stat st;
  if (fd >= 0) {
    if (::fstat(fd, &st) == 0) {
      dir->exists = true;
      dir->host = host;
      dir->id = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
      dir->entries = cached(st);
      if (!dir->entries) dir->entries = read_listing(fd, st, memory);
    }
    if (dir->exists) {
      hold_fd(*dir, fd);
    } else {
      ::close(fd);
    }
  } else if (!host.empty() && ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    // A directory that may be entered but not listed.
    dir->exists = true;
    dir->host = host;
    hold_fd(*dir, -1);
  }
  return last_held = held->emplace(program_dir, std::move(dir)).first->second;
}

void PosixFileSystem::Impl::hold_fd(const HeldDirectory& dir, int fd) {
  if (fd < 0) {
#ifdef O_PATH
    // Enough for lookups, and had even where the directory cannot be read.
    constexpr int kLookupOnly = O_PATH;
#else
    constexpr int kLookupOnly = O_RDONLY;
#endif
    fd = ::open(dir.host.c_str(), kLookupOnly | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
  }
  while (with_fd.size() >= kMaxHeldDescriptors) {
    const HeldDirectory* oldest = with_fd.front();
    with_fd.pop_front();
    ::close(oldest->fd);
    oldest->fd = -1;
  }
  dir.fd = fd;
  with_fd.push_back(&dir);
}

std::unique_ptr<File> PosixFileSystem::Impl::open_in_pass(std::string_view path) {
  if (path.find('\0') != path.npos) return nullptr;
  LastComponent split = split_last_component(path);
  if (split.name.empty() || is_dot_or_dotdot(split.name)) return nullptr;
  const HeldDirectory& dir = *held_directory(split.dir);
  if (!dir.exists) return nullptr;
  if (dir.fd < 0) hold_fd(dir, -1);
  // A name the listing lacks is tried as given, as resolve() would.
  std::string given;
  const char* name = nullptr;
  unsigned char type = DT_UNKNOWN;
  if (dir.entries) {
    if (std::optional<size_t> i = dir.entries->find(split.name)) {
      name = dir.entries->host.c_str(*i);
      type = dir.entries->type[*i];
    }
  }
  if (name == nullptr) name = given.assign(split.name).c_str();
  const int at = dir.fd >= 0 ? dir.fd : AT_FDCWD;
  const std::string joined = dir.fd >= 0 ? std::string() : join(dir.host, name);
  const char* where = dir.fd >= 0 ? name : joined.c_str();
  // Only what was a regular file when listed is opened at once; a link or an
  // entry of unknown type is looked at first, so that no device is opened.
  if (type != DT_REG) {
    if (type != DT_LNK && type != DT_UNKNOWN) return nullptr;
    struct stat st;
    if (::fstatat(at, where, &st, 0) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  }
  return open_listed_regular(at, where);
}

PosixFileSystem::PosixFileSystem() : impl_(std::make_unique<Impl>()) {}
PosixFileSystem::~PosixFileSystem() = default;

int64_t PosixFileSystem::directory_reads() const {
  return impl_->reads;
}

bool PosixFileSystem::rename(std::string_view from, std::string_view to) {
  std::optional<std::string> source = impl_->own_path(from);
  std::optional<std::string> target = impl_->own_path(to);
  struct stat st;
  if (!source || !target || ::lstat(source->c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return false;
  if (::lstat(target->c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
    return false;
  bool moved = ::rename(source->c_str(), target->c_str()) == 0;
  impl_->forget_parent(*source);
  impl_->forget_parent(*target);
  return moved;
}

bool PosixFileSystem::same_file(std::string_view a, std::string_view b) {
  std::optional<std::string> host_a = impl_->resolve(a);
  std::optional<std::string> host_b = impl_->resolve(b);
  struct stat st_a;
  struct stat st_b;
  return host_a && host_b && ::stat(host_a->c_str(), &st_a) == 0 &&
         ::stat(host_b->c_str(), &st_b) == 0 && st_a.st_dev == st_b.st_dev &&
         st_a.st_ino == st_b.st_ino;
}

std::optional<std::string> PosixFileSystem::resolve(std::string_view path) {
  return impl_->resolve(path);
}

std::optional<std::string> PosixFileSystem::exact_file(std::string_view path) {
  std::optional<std::string> host = impl_->own_path(path);
  struct stat st;
  if (!host || ::lstat(host->c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return std::nullopt;
  return host;
}

void PosixFileSystem::begin_pass() {
  if (impl_->passes++ > 0) return;
  // Blocks that start at 64 KiB and double: a pass over thousands of
  // folders takes few of them.
  constexpr size_t kFirstBlock = size_t{64} << 10;
  impl_->pass_memory = std::make_unique<std::pmr::monotonic_buffer_resource>(kFirstBlock);
  impl_->held.emplace(impl_->pass_memory.get());
}

void PosixFileSystem::end_pass() {
  if (impl_->passes == 0 || --impl_->passes > 0) return;
  const size_t held = impl_->held->size();
  impl_->forget_held();
  impl_->held.reset();
  impl_->pass_memory.reset();
#ifdef __GLIBC__
  // The listings of thousands of folders lie in small blocks all over the
  // heap, which the allocator keeps for itself once they are freed: they
  // are given back, so that what comes next (the sort, the data file) does
  // not add to them.
  if (held >= kManyHeldDirectories) ::malloc_trim(0);
#endif
}

std::unique_ptr<File> PosixFileSystem::open_read(std::string_view path) {
  if (impl_->passes > 0) return impl_->open_in_pass(path);
  struct stat st;
  std::optional<std::string> host = impl_->existing(path, &st);
  if (!host || !S_ISREG(st.st_mode)) return nullptr;
  return open_regular(*host, O_RDONLY);
}

std::unique_ptr<File> PosixFileSystem::open_own(std::string_view path) {
  std::optional<std::string> host = impl_->own_path(path);
  struct stat st;
  if (!host || ::stat(host->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  return open_regular(*host, O_RDONLY);
}

std::unique_ptr<File> PosixFileSystem::create_new(std::string_view path, NewFileAccess access) {
  impl_->forget_held();
  std::optional<std::string> host = impl_->own_path(path);
  if (!host) return nullptr;
  std::unique_ptr<File> file = open_regular(*host, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW,
                                            access == NewFileAccess::kOwnerOnly ? 0600 : 0666);
  impl_->forget_parent(*host);
  return file;
}

TrashResult PosixFileSystem::move_to_trash(std::string_view path, std::string_view home_trash) {
  impl_->forget_held();
  // The file by its exact name: should it be gone by now, a twin of it
  // that has come since is someone else's file, not this one.
  std::optional<std::string> host = impl_->own_path(path);
  if (!host) return {TrashOutcome::kGone, ENOENT};
  const TrashResult result = ThrowAway(*host, std::string(home_trash));
  impl_->forget_parent(*host);
  return result;
}

std::optional<std::string> PosixFileSystem::private_directory() {
  return PrivateDirectory();
}

bool PosixFileSystem::is_users_own_directory(std::string_view dir) {
  const std::optional<std::string> host = impl_->resolve(dir.empty() ? "." : dir);
  return host && IsUsersOwnDirectory(*host);
}

bool PosixFileSystem::remove(std::string_view path) {
  impl_->forget_held();
  std::optional<std::string> host = impl_->own_path(path);
  struct stat st;
  if (!host || ::lstat(host->c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
    return false;
  bool removed = ::unlink(host->c_str()) == 0;
  impl_->forget_parent(*host);
  return removed;
}

void PosixFileSystem::search(std::string_view pattern, SearchKind kind,
                             const std::function<bool(std::string_view)>& visit) {
  if (pattern.find('\0') != pattern.npos) return;
  if (kind == SearchKind::kOwnFile && has_wildcard(pattern)) return;
  if (kind == SearchKind::kOwnFile || (kind == SearchKind::kNamedFiles && !has_wildcard(pattern))) {
    // A name the user gave is found by that name, hidden or not, and needs
    // no listing where it is exact; the listing only gives its DOS name.
    std::optional<std::string> host =
        kind == SearchKind::kOwnFile ? impl_->own_path(pattern) : impl_->resolve(pattern);
    struct stat st;
    if (!host || ::stat(host->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    LastComponent where = split_last_component(*host);
    std::shared_ptr<const Listing> entries =
        impl_->listing(where.dir.empty() ? "." : std::string(where.dir));
    std::string dos = dos_upper(where.name);
    if (entries) {
      if (std::optional<size_t> i = entries->find_host(where.name)) dos = entries->dos(*i);
    }
    visit(dos);
    return;
  }
  LastComponent split = split_last_component(pattern);
  if (split.name.empty()) return;
  if (impl_->passes > 0) {
    // Kept alive here: visit may end the pass's trust (by creating a file).
    const std::shared_ptr<const HeldDirectory> held = impl_->held_directory(split.dir);
    const HeldDirectory& dir = *held;
    if (!dir.entries) return;
    const Listing& entries = *dir.entries;
    if (!has_wildcard(split.name)) {
      std::optional<size_t> i;
      if (!is_dot_or_dotdot(split.name)) i = entries.find(split.name);
      if (i && counts_for(dir.host, dir.fd, entries, *i, kind)) visit(entries.dos(*i));
      return;
    }
    visit_matches(entries, dir.host, dir.fd, split.name, kind, visit);
    return;
  }
  std::string dir = ".";
  if (!split.dir.empty()) {
    std::optional<std::string> host = impl_->resolve(split.dir);
    if (!host) return;
    dir = *host;
  }
  if (!has_wildcard(split.name)) {
    std::string host_name;
    if (is_dot_or_dotdot(split.name) ||
        impl_->lookup(dir, split.name, &host_name) != Impl::Lookup::kFound)
      return;
    std::shared_ptr<const Listing> entries = impl_->listing(dir);
    if (!entries) return;
    std::optional<size_t> i = entries->find_host(host_name);
    if (i && counts_for(dir, -1, *entries, *i, kind)) visit(entries->dos(*i));
    return;
  }
  if (std::shared_ptr<const Listing> entries = impl_->listing(dir))
    visit_matches(*entries, dir, -1, split.name, kind, visit);
}

std::optional<DirectoryId> PosixFileSystem::scan_directory(
    std::string_view dir, unsigned flags, const std::function<void(const ScanEntry&)>& visit) {
  if (dir.find('\0') != dir.npos) return std::nullopt;
  if (impl_->passes > 0) {
    // Kept alive here, whatever visit does to the pass.
    const std::shared_ptr<const HeldDirectory> held = impl_->held_directory(dir);
    if (!held->exists || !held->entries) return std::nullopt;
    scan_entries(*held->entries, held->host, held->fd, flags, visit);
    return held->id;
  }
  std::optional<std::string> host =
      dir.empty() ? std::optional<std::string>(".") : impl_->resolve(dir);
  struct stat st;
  if (!host || ::stat(host->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  std::shared_ptr<const Listing> entries = impl_->listing(*host, st);
  if (!entries) return std::nullopt;
  scan_entries(*entries, *host, -1, flags, visit);
  return DirectoryId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

std::optional<std::string> PosixFileSystem::listed_name(std::string_view path) {
  if (path.find('\0') != path.npos) return std::nullopt;
  const LastComponent split = split_last_component(path);
  if (split.name.empty() || is_dot_or_dotdot(split.name)) return std::nullopt;
  std::shared_ptr<const Listing> entries;
  if (impl_->passes > 0) {
    entries = impl_->held_directory(split.dir)->entries;
  } else {
    const std::optional<std::string> dir =
        split.dir.empty() ? std::optional<std::string>(".") : impl_->resolve(split.dir);
    if (dir) entries = impl_->listing(*dir);
  }
  if (!entries) return std::nullopt;
  const std::optional<size_t> i = entries->find(split.name);
  if (!i) return std::nullopt;
  return std::string(entries->host[*i]);
}

void PosixFileSystem::listed_names(std::string_view dir, std::span<const std::string_view> names,
                                   const std::function<void(size_t, std::string_view)>& found) {
  if (dir.find('\0') != dir.npos) return;
  std::shared_ptr<const Listing> entries;
  if (impl_->passes > 0) {
    entries = impl_->held_directory(dir)->entries;
  } else {
    const std::optional<std::string> host =
        dir.empty() ? std::optional<std::string>(".") : impl_->resolve(dir);
    if (host) entries = impl_->listing(*host);
  }
  if (!entries) return;
  for (size_t k = 0; k < names.size(); ++k) {
    const std::string_view name = names[k];
    if (name.empty() || is_dot_or_dotdot(name) || name.find('/') != name.npos ||
        name.find('\0') != name.npos)
      continue;
    if (const std::optional<size_t> i = entries->find(name)) found(k, entries->host[*i]);
  }
}

bool PosixFileSystem::is_directory(std::string_view path) {
  std::optional<std::string> host =
      path.empty() ? std::optional<std::string>(".") : impl_->resolve(path);
  struct stat st;
  return host && ::stat(host->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool PosixFileSystem::make_directories(std::string_view path) {
  if (path.empty() || path.find('\0') != path.npos) return false;
  impl_->forget_held();
  std::string host(path);
  while (host.size() > 1 && host.back() == '/') host.pop_back();
  const bool made = MakeDirectories(host);
  impl_->forget_parent(host);
  return made;
}

std::string PosixFileSystem::current_directory() {
  std::vector<char> buffer(4096);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE || buffer.size() > (1u << 20)) return ".";
    buffer.resize(buffer.size() * 2);
  }
  return std::string(buffer.data());
}

bool PosixFileSystem::change_directory(std::string_view path) {
  impl_->forget_held();
  std::optional<std::string> host = impl_->resolve(path);
  return host && ::chdir(host->c_str()) == 0;
}

PosixEnvironment::PosixEnvironment(const char* argv0) : argv0_(argv0 ? argv0 : "") {}

std::optional<std::string> PosixEnvironment::get(std::string_view name) {
  if (environ == nullptr) return std::nullopt;
  auto split = [](std::string_view entry) {
    size_t eq = entry.find('=');
    return std::pair{entry.substr(0, eq),
                     eq == entry.npos ? std::string_view{} : entry.substr(eq + 1)};
  };
  for (char** e = environ; *e != nullptr; ++e) {
    auto [key, value] = split(*e);
    if (key == name) return std::string(value);
  }
  for (char** e = environ; *e != nullptr; ++e) {
    auto [key, value] = split(*e);
    if (dos_equal_nocase(key, name)) return std::string(value);
  }
  return std::nullopt;
}

std::optional<std::string> PosixEnvironment::find_program(std::string_view name) {
  if (name.empty() || name.find('/') != name.npos) return std::nullopt;
  PosixFileSystem fs;
  const char* path = ::getenv("PATH");
  std::string found = locate_program(name, fs.current_directory(), path ? path : "");
  if (found.empty()) return std::nullopt;
  return found;
}

std::string PosixEnvironment::program_path() {
  std::vector<char> buffer(4096);
  for (;;) {
    ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) break;
    if (static_cast<size_t>(n) < buffer.size()) return std::string(buffer.data(), n);
    buffer.resize(buffer.size() * 2);
  }
  PosixFileSystem fs;
  const char* path = ::getenv("PATH");
  return locate_program(argv0_, fs.current_directory(), path ? path : "");
}

std::string PosixEnvironment::locate_program(std::string_view argv0, std::string_view cwd,
                                             std::string_view path_variable) {
  if (argv0.empty() || argv0.find('\0') != argv0.npos) return {};
  auto absolute = [&cwd](std::string_view p) {
    return p.front() == '/' ? std::string(p) : join(std::string(cwd), p);
  };
  auto executable = [](const std::string& p) {
    return is_regular(p) && ::access(p.c_str(), X_OK) == 0;
  };
  auto canonical = [](const std::string& p) {
    char* real = ::realpath(p.c_str(), nullptr);
    if (real == nullptr) return p;
    std::string out(real);
    std::free(real);
    return out;
  };
  if (argv0.find('/') != argv0.npos) {
    std::string candidate = absolute(argv0);
    return executable(candidate) ? canonical(candidate) : std::string{};
  }
  for (size_t pos = 0; pos <= path_variable.size();) {
    size_t colon = std::min(path_variable.find(':', pos), path_variable.size());
    std::string_view dir = path_variable.substr(pos, colon - pos);
    std::string candidate = join(dir.empty() ? std::string(cwd) : absolute(dir), argv0);
    if (executable(candidate)) return canonical(candidate);
    pos = colon + 1;
  }
  return {};
}

}  // namespace sonapick
