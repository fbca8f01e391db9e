/*
 * Serves files from one sorted map, keyed by upper-cased path, and answers lookups, searches and
 * scans from it. A directory needs no entry of its own: it exists when some key starts with its
 * path and a slash, and lower_bound finds the first such key. Entries and open files share one
 * byte buffer, so writes show in contents() at once, while removing, renaming or replacing an
 * entry leaves files already open on the bytes they had.
 */
#include "platform/files/memory_file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/files/dos_names.h"
#include "platform/files/paths.h"

namespace sonapick {

namespace {

// Owns a share of the bytes but has only a plain pointer to the file system, which must outlive it
// because reads and writes use its counters and limit.
class MemoryFile : public File {
 public:
  // Members are set in the order of their declaration, so the descriptor is made from bytes_,
  // after the parameter has been moved from.
  MemoryFile(std::shared_ptr<MemoryFileSystem::Bytes> bytes, MemoryFileSystem* fs)
      : bytes_(std::move(bytes)), fs_(fs), descriptor_(fs->new_descriptor(bytes_)) {}

  int64_t length() override { return static_cast<int64_t>(bytes_->size()); }
  // Positions past the end are accepted: a read there gives 0, a write fills the gap with zero
  // bytes.
  bool seek(int64_t offset) override {
    if (offset < 0) return false;
    pos_ = offset;
    return true;
  }
  int64_t tell() override { return pos_; }
  size_t read(void* buffer, size_t count) override {
    ++fs_->reads;
    int64_t size = static_cast<int64_t>(bytes_->size());
    if (pos_ >= size) return 0;
    size_t n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(count), size - pos_));
    std::memcpy(buffer, bytes_->data() + pos_, n);
    pos_ += static_cast<int64_t>(n);
    fs_->bytes_read += static_cast<int64_t>(n);
    return n;
  }
  size_t write(const void* buffer, size_t count) override {
    if (fs_->write_capacity >= 0) {
      // With a capacity of 10 and the position at 8, a write of 5 is cut to 2 and returns 2.
      const int64_t room = std::max<int64_t>(fs_->write_capacity - pos_, 0);
      count = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(count), room));
    }
    size_t end = static_cast<size_t>(pos_) + count;
    if (bytes_->size() < end) bytes_->resize(end);
    std::memcpy(bytes_->data() + pos_, buffer, count);
    pos_ = static_cast<int64_t>(end);
    return count;
  }
  int descriptor() const override { return descriptor_; }

 private:
  std::shared_ptr<MemoryFileSystem::Bytes> bytes_;
  MemoryFileSystem* fs_;
  int descriptor_;
  int64_t pos_ = 0;
};

}  // namespace

int MemoryFileSystem::new_descriptor(const std::shared_ptr<Bytes>& bytes) {
  // Descriptors are never erased, so the map's size gives a fresh number each time. The share
  // stored here keeps the bytes alive after the file is closed or removed.
  const int descriptor = 100 + static_cast<int>(descriptors_.size());
  descriptors_[descriptor] = bytes;
  return descriptor;
}

MemoryFileSystem::Bytes MemoryFileSystem::descriptor_contents(int descriptor) const {
  auto it = descriptors_.find(descriptor);
  return it == descriptors_.end() ? Bytes{} : *it->second;
}

std::string MemoryFileSystem::key(std::string_view path) {
  std::string k = dos_upper(path);
  while (k.size() > 2 && k.compare(0, 2, "./") == 0) k.erase(0, 2);
  return k;
}

void MemoryFileSystem::add_file(std::string_view path, Bytes bytes,
                                MemoryFileAttributes attributes) {
  // Shortened just as key() does it, so that this name, with its case kept, lines up with the key.
  std::string given(path);
  while (given.size() > 2 && given.compare(0, 2, "./") == 0) given.erase(0, 2);
  files_[key(path)] = Entry{std::make_shared<Bytes>(std::move(bytes)), attributes, given};
}

void MemoryFileSystem::add_file(std::string_view path, std::string_view text,
                                MemoryFileAttributes attributes) {
  add_file(path, Bytes(text.begin(), text.end()), attributes);
}

bool MemoryFileSystem::exists(std::string_view path) const {
  return files_.count(key(path)) != 0;
}

MemoryFileSystem::Bytes MemoryFileSystem::contents(std::string_view path) const {
  auto it = files_.find(key(path));
  return it == files_.end() ? Bytes{} : *it->second.bytes;
}

std::unique_ptr<File> MemoryFileSystem::open_read(std::string_view path) {
  auto it = files_.find(key(path));
  if (it == files_.end() || it->second.attributes.directory) return nullptr;
  ++opens;
  return std::make_unique<MemoryFile>(it->second.bytes, this);
}

std::unique_ptr<File> MemoryFileSystem::create_new(std::string_view path, NewFileAccess access) {
  std::string k = key(path);
  if (fail_create || files_.count(k) != 0) return nullptr;
  ++creates;
  last_access = access;
  auto bytes = std::make_shared<Bytes>();
  files_[k] = Entry{bytes, {}, std::string(path)};
  return std::make_unique<MemoryFile>(bytes, this);
}

TrashResult MemoryFileSystem::move_to_trash(std::string_view path, std::string_view home_trash) {
  auto it = files_.find(key(path));
  if (it == files_.end()) return {TrashOutcome::kGone, ENOENT};
  if (it->second.attributes.directory) return {TrashOutcome::kKept, EISDIR};
  // Tested after the entry itself: a missing file or a directory gives its own result first.
  if (trash_result.outcome != TrashOutcome::kTrashed) return trash_result;
  const std::string name = key(path).substr(key(path).find_last_of('/') + 1);
  const std::string trash = home_trash.empty() ? "/.TRASH-0" : std::string(home_trash);
  const std::string trashed_path = trash + "/FILES/" + name;
  // Inserting into a std::map leaves the iterator valid, so the entry can be copied first and the
  // old one erased afterwards.
  Entry& moved = files_[key(trashed_path)] = it->second;
  moved.given = trashed_path;
  files_.erase(it);
  trashed.emplace_back(path);
  return {TrashOutcome::kTrashed, 0};
}

bool MemoryFileSystem::rename(std::string_view from, std::string_view to) {
  auto source = files_.find(key(from));
  if (source == files_.end() || source->second.attributes.directory) return false;
  const std::string target = key(to);
  auto it = files_.find(target);
  if (it != files_.end() && (it->second.attributes.directory || it->second.attributes.system))
    return false;
  Entry moved = source->second;
  moved.given = std::string(to);
  // Erased before the target is stored: song.mod and SONG.MOD share one key, and erasing last
  // would drop the file just renamed.
  files_.erase(source);
  files_[target] = std::move(moved);
  return true;
}

// Takes a key without a trailing slash, as one is added here. For DIR the search starts at DIR/
// and may land on DIR/A.MOD, which proves the directory; DIR.TXT does not.
bool MemoryFileSystem::entry_exists(const std::string& k) const {
  if (k == "/" || k.empty()) return true;
  if (files_.count(k) != 0) return true;
  const std::string prefix = k + "/";
  auto it = files_.lower_bound(prefix);
  return it != files_.end() && it->first.compare(0, prefix.size(), prefix) == 0;
}

// Equal names are not enough: a path that does not exist is not even the same file as itself.
bool MemoryFileSystem::same_file(std::string_view a, std::string_view b) {
  auto normal = [](std::string_view path) {
    std::string k = key(path);
    if (k == ".") k.clear();
    while (k.size() > 1 && k.back() == '/') k.pop_back();
    return k;
  };
  const std::string ka = normal(a);
  return ka == normal(b) && entry_exists(ka);
}

bool MemoryFileSystem::remove(std::string_view path) {
  auto it = files_.find(key(path));
  if (it == files_.end() || it->second.attributes.directory) return false;
  files_.erase(it);
  return true;
}

void MemoryFileSystem::search(std::string_view pattern, SearchKind kind,
                              const std::function<bool(std::string_view)>& visit) {
  ++searches;
  if (kind == SearchKind::kOwnFile && pattern.find_first_of("*?") != pattern.npos) return;
  const std::string pattern_key = key(pattern);
  LastComponent split = split_last_component(pattern_key);
  std::string dir(split.dir);
  for (const auto& [path, entry] : files_) {
    LastComponent file = split_last_component(path);
    if (file.dir != dir || !dos_match(split.name, file.name)) continue;
    const MemoryFileAttributes& a = entry.attributes;
    const bool named = kind == SearchKind::kNamedFiles || kind == SearchKind::kOwnFile;
    if (a.directory || a.system || (a.hidden && !named)) continue;
    // visit runs inside the walk of files_, so it must not remove the entry it is given; returning
    // false ends the search.
    if (!visit(file.name)) return;
  }
}

// Gathers the direct children into found, one for each upper-cased name, and calls visit only
// after the walk of files_, so visit may change the file system.
std::optional<DirectoryId> MemoryFileSystem::scan_directory(
    std::string_view dir, unsigned flags, const std::function<void(const ScanEntry&)>& visit) {
  ++searches;
  std::string dir_key = key(dir);
  while (dir_key.size() > 1 && dir_key.back() == '/') dir_key.pop_back();
  if (dir_key == ".") dir_key.clear();
  if (!entry_exists(dir_key)) return std::nullopt;
  auto self = files_.find(dir_key);
  if (self != files_.end() &&
      (!self->second.attributes.directory || self->second.attributes.unreadable))
    return std::nullopt;
  struct Found {
    std::string host;
    std::string dos;
    bool folder;
  };
  std::map<std::string, Found> found;  // by upper-cased name
  const std::string prefix = dir_key.empty() ? "" : dir_key == "/" ? "/" : dir_key + "/";
  for (auto it = files_.lower_bound(prefix); it != files_.end(); ++it) {
    const std::string& path = it->first;
    if (path.compare(0, prefix.size(), prefix) != 0) break;
    const std::string rest = path.substr(prefix.size());
    if (rest.empty()) continue;
    const size_t slash = rest.find('/');
    const std::string upper_name = rest.substr(0, slash);
    const std::string& given = it->second.given;
    // The component's host name: the same place of the path as added.
    const size_t from = given.size() - (path.size() - prefix.size());
    // Counting from the end copes with a leading ./ kept by create_new(): for ./Dir/a.mod (11
    // characters), key DIR/A.MOD (9) and prefix DIR/ (4), from is 11 - 5 = 6, giving a.mod.
    const std::string host = given.substr(from, upper_name.size());
    const MemoryFileAttributes& a = it->second.attributes;
    if (slash != std::string::npos || a.directory) {
      // The host name is empty when a scan of the current directory meets an absolute path, whose
      // first slash is at 0. Folders starting with a dot are left out, but files are not.
      if (host.empty() || host[0] == '.') continue;
      found.emplace(upper_name, Found{host, upper_name, true});
    } else if (!a.system && !a.hidden) {
      found.emplace(upper_name, Found{host, upper_name, false});
    }
  }
  std::vector<const Found*> order;
  for (const auto& [name, entry] : found) order.push_back(&entry);
  // The map's order puts a.mod before B.MOD, as it compares upper-cased names; when DOS names are
  // wanted, host bytes decide and B.MOD comes first.
  if (flags & kScanDosNames)
    std::sort(order.begin(), order.end(),
              [](const Found* a, const Found* b) { return a->host < b->host; });
  for (const Found* entry : order) {
    if (entry->folder && (flags & kScanFolders) == 0) continue;
    ScanEntry out;
    out.host_name = entry->host;
    out.folder = entry->folder;
    // Lives for this one entry only, so visit must not keep the dos_form pointer to it.
    DosEleven form{};
    if (!entry->folder && (flags & kScanDosNames)) {
      form = dos_eleven(entry->dos);
      out.dos_name = entry->dos;
      out.dos_form = &form;
    }
    visit(out);
  }
  return DirectoryId{0, std::hash<std::string>{}(dir_key)};
}

std::optional<std::string> MemoryFileSystem::resolve(std::string_view path) {
  return key(path);
}

// Only the last component must match in case: for a file added as Dir/Song.mod, dir/Song.mod gives
// DIR/Song.mod, and dir/SONG.MOD gives nothing.
std::optional<std::string> MemoryFileSystem::exact_file(std::string_view path) {
  const std::string k = key(path);
  auto it = files_.find(k);
  const std::string_view name = split_last_component(path).name;
  if (it == files_.end() || it->second.attributes.directory) return std::nullopt;
  const std::string_view given = split_last_component(it->second.given).name;
  if (given != name) return std::nullopt;
  return k.substr(0, k.size() - name.size()) + std::string(given);
}

bool MemoryFileSystem::change_directory(std::string_view path) {
  cwd_ = std::string(path);
  return true;
}

std::optional<std::string> MemoryFileSystem::listed_name(std::string_view path) {
  auto it = files_.find(key(path));
  if (it == files_.end()) return std::nullopt;
  return std::string(split_last_component(it->second.given).name);
}

void MemoryFileSystem::listed_names(std::string_view dir, std::span<const std::string_view> names,
                                    const std::function<void(size_t, std::string_view)>& found) {
  for (size_t k = 0; k < names.size(); ++k) {
    if (names[k].find('/') != std::string_view::npos) continue;
    if (const std::optional<std::string> name = listed_name(join_path(dir, names[k])))
      found(k, *name);
  }
}

bool MemoryFileSystem::is_directory(std::string_view path) {
  std::string k = key(path);
  while (k.size() > 1 && k.back() == '/') k.pop_back();
  if (k == ".") k.clear();
  // An entry's own attributes decide; the files below count only where there is none.
  auto it = files_.find(k);
  if (it != files_.end()) return it->second.attributes.directory;
  return entry_exists(k);
}

bool MemoryFileSystem::make_directories(std::string_view path) {
  if (is_directory(path)) return true;
  // Rises by one however many levels were missing, as those above exist through the new key.
  ++made_directories;
  add_file(path, "", {.directory = true});
  return true;
}

std::optional<std::string> MemoryEnvironment::find_program(std::string_view name) {
  auto it = programs.find(name);
  if (it == programs.end()) return std::nullopt;
  return it->second;
}

// An exact match wins over an earlier one that differs in case: with path=a before PATH=b, PATH
// gives b and Path gives a.
std::optional<std::string> MemoryEnvironment::get(std::string_view name) {
  for (const auto& [k, v] : variables)
    if (k == name) return v;
  for (const auto& [k, v] : variables)
    if (dos_equal_nocase(k, name)) return v;
  return std::nullopt;
}

}  // namespace sonapick
