// An in-memory file system with DOS semantics, for tests and benchmarks:
// files live under their upper-cased path, searches match DOS wildcards and
// report names in byte order, and every open and read is counted. The name
// that a file was last added, created or renamed under is its host name, as
// scans and exact_file() see it; a case twin added later replaces the file
// and its name.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/files/file_system.h"

namespace sonapick {

struct MemoryFileAttributes {
  // Cannot be written (create() refuses it); searches list it like any other.
  bool read_only = false;
  bool hidden = false;
  bool system = false;
  bool directory = false;
  bool unreadable = false;  // a directory that cannot be listed
};

class MemoryFileSystem : public FileSystem {
 public:
  using Bytes = std::vector<uint8_t>;

  // Adds or replaces a file ("DIR/NAME.EXT"; the case of the path does not matter).
  void add_file(std::string_view path, Bytes bytes, MemoryFileAttributes attributes = {});
  void add_file(std::string_view path, std::string_view text, MemoryFileAttributes attributes = {});
  bool exists(std::string_view path) const;
  // The bytes of a file; empty when there is none.
  Bytes contents(std::string_view path) const;

  std::unique_ptr<File> open_read(std::string_view path) override;
  // Its names ignore case, so own files are found as any other.
  std::unique_ptr<File> open_own(std::string_view path) override { return open_read(path); }
  bool remove(std::string_view path) override;
  std::unique_ptr<File> create_new(std::string_view path, NewFileAccess access) override;
  // Moves the file to HOME_TRASH/FILES/NAME, or without a home trash to the
  // top trash /.TRASH-0/FILES/NAME, and notes it in trashed; kGone where
  // there is no such file. Gives trash_result instead, the file left where
  // it is, when that is set to something else than kTrashed.
  TrashResult move_to_trash(std::string_view path, std::string_view home_trash) override;
  std::optional<std::string> private_directory() override { return private_dir; }
  // Every directory but those in foreign_directories.
  bool is_users_own_directory(std::string_view dir) override {
    return foreign_directories.count(key(dir)) == 0;
  }
  bool rename(std::string_view from, std::string_view to) override;
  // A directory exists when it was added as one or holds a file; "/" and
  // the current directory always do.
  bool same_file(std::string_view a, std::string_view b) override;
  void search(std::string_view pattern, SearchKind kind,
              const std::function<bool(std::string_view)>& visit) override;
  // Host names are the names as added; a folder is a directory added as one
  // or a path below which a file was added. DOS names are the upper-cased
  // names. Counted in searches.
  std::optional<DirectoryId> scan_directory(
      std::string_view dir, unsigned flags,
      const std::function<void(const ScanEntry&)>& visit) override;
  std::optional<std::string> resolve(std::string_view path) override;
  // The last component as the file was added.
  std::optional<std::string> listed_name(std::string_view path) override;
  void listed_names(std::string_view dir, std::span<const std::string_view> names,
                    const std::function<void(size_t, std::string_view)>& found) override;
  // A directory added as one or a path below which a file was added.
  bool is_directory(std::string_view path) override;
  // Adds the directory (made directories are counted).
  bool make_directories(std::string_view path) override;
  int made_directories = 0;
  // The upper-cased directory and the file's host name.
  std::optional<std::string> exact_file(std::string_view path) override;
  std::string current_directory() override { return cwd_; }
  bool change_directory(std::string_view path) override;

  // Counters, for tests that check how much work was done.
  int opens = 0;
  int creates = 0;
  NewFileAccess last_access = NewFileAccess::kShared;  // of the last create_new()
  int searches = 0;
  int64_t bytes_read = 0;
  int reads = 0;
  // When set, create_new() fails.
  bool fail_create = false;
  TrashResult trash_result = {TrashOutcome::kTrashed, 0};
  std::vector<std::string> trashed;  // the paths moved to a trash
  std::optional<std::string> private_dir = std::string("/PRIVATE");
  std::set<std::string> foreign_directories;  // upper-cased paths
  // When not negative, a file being written takes at most this many bytes,
  // as on a full disk.
  int64_t write_capacity = -1;

  // Every open file answers with a descriptor number of its own (from 100
  // up); this gives the bytes it was opened on, which a child given that
  // descriptor reads whatever its path names by then (empty for a number
  // never given out).
  Bytes descriptor_contents(int descriptor) const;
  int new_descriptor(const std::shared_ptr<Bytes>& bytes);

 private:
  struct Entry {
    std::shared_ptr<Bytes> bytes;
    MemoryFileAttributes attributes;
    std::string given;  // the path as added, "./" taken off
  };
  static std::string key(std::string_view path);
  bool entry_exists(const std::string& key) const;
  std::map<std::string, Entry> files_;
  std::string cwd_ = "/";
  std::map<int, std::shared_ptr<Bytes>> descriptors_;
};

class MemoryEnvironment : public Environment {
 public:
  std::optional<std::string> get(std::string_view name) override;
  std::string program_path() override { return program; }
  // The programs found through PATH, by name.
  std::optional<std::string> find_program(std::string_view name) override;
  std::map<std::string, std::string, std::less<>> programs;

  // In insertion order, as a process environment holds them.
  std::vector<std::pair<std::string, std::string>> variables;
  std::string program = "/usr/local/bin/sonapick";
};

}  // namespace sonapick
