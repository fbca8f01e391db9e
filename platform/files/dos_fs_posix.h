// The DOS view of a POSIX file system, and the process environment.
//
// Every host name has a DOS name (platform/files/dos_names.h: the upper-cased name
// when it is a valid 8.3 name, else an alias). Paths are resolved component by
// component: the exact host name, else the entry whose DOS name is the
// upper-cased component, else a case-insensitive match of the host name.
// Directory listings (host names and DOS names) are cached per directory and
// checked against the directory's device, inode, change times and size before
// each use, so that resolving every file of one directory reads it once.
// A path that names its file exactly is used as it is, without a walk
// through its ancestors. During a pass (FileSystem::begin_pass) each
// directory is resolved, checked and listed once, at its first use, and a
// descriptor of it is held: a file of it costs an open relative to that
// descriptor and a fstat, which also gives the length.
// Attributes come from the listing: hidden is a name beginning with ".",
// system anything that is neither a regular file nor a directory, told by
// the entry's type; only a symbolic link or an entry of unknown type costs a
// stat (which follows the link). No file is read-only: permissions are not
// an attribute here.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files/file_system.h"

namespace sonapick {

class PosixFileSystem : public FileSystem {
 public:
  PosixFileSystem();
  ~PosixFileSystem() override;
  PosixFileSystem(const PosixFileSystem&) = delete;
  PosixFileSystem& operator=(const PosixFileSystem&) = delete;

  // Opens regular files only (never blocks on a FIFO); nullptr otherwise.
  std::unique_ptr<File> open_read(std::string_view path) override;
  std::unique_ptr<File> open_own(std::string_view path) override;
  // Unlinks a regular file or a link (the link itself); false for anything
  // else.
  bool remove(std::string_view path) override;
  std::unique_ptr<File> create_new(std::string_view path, NewFileAccess access) override;
  TrashResult move_to_trash(std::string_view path, std::string_view home_trash) override;
  // $XDG_RUNTIME_DIR/sonapick, else sonapick-<uid> in $TMPDIR or /tmp: a
  // directory of this user's, mode 0700, never a link.
  std::optional<std::string> private_directory() override;
  bool is_users_own_directory(std::string_view dir) override;
  // rename() never follows a link at either end.
  bool rename(std::string_view from, std::string_view to) override;
  // Compares device and inode numbers, following links.
  bool same_file(std::string_view a, std::string_view b) override;
  // A last component without wildcards names one entry, found as resolve()
  // finds it; with wildcards it is matched against every DOS name.
  void search(std::string_view pattern, SearchKind kind,
              const std::function<bool(std::string_view dos_name)>& visit) override;
  std::optional<DirectoryId> scan_directory(
      std::string_view dir, unsigned flags,
      const std::function<void(const ScanEntry&)>& visit) override;
  std::optional<std::string> resolve(std::string_view path) override;
  std::optional<std::string> exact_file(std::string_view path) override;
  std::optional<std::string> listed_name(std::string_view path) override;
  void listed_names(std::string_view dir, std::span<const std::string_view> names,
                    const std::function<void(size_t, std::string_view)>& found) override;
  bool is_directory(std::string_view path) override;
  // The directory under the path's host name, its missing parents too.
  bool make_directories(std::string_view path) override;
  std::string current_directory() override;
  bool change_directory(std::string_view path) override;
  void begin_pass() override;
  void end_pass() override;

  // How many times a host directory has been read from disk since
  // construction (cached listings do not count).
  int64_t directory_reads() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

class PosixEnvironment : public Environment {
 public:
  // argv0 is the program's argument 0, used when /proc/self/exe is missing.
  explicit PosixEnvironment(const char* argv0);

  std::optional<std::string> get(std::string_view name) override;
  std::string program_path() override;
  std::optional<std::string> find_program(std::string_view name) override;

  // The absolute path of argv0 as a shell would find it: a name with a "/"
  // is taken relative to cwd, a bare name is looked up in the ":"-separated
  // directories of path_variable (an empty entry is the current directory).
  // Empty when no executable regular file is found.
  static std::string locate_program(std::string_view argv0, std::string_view cwd,
                                    std::string_view path_variable);

 private:
  std::string argv0_;
};

}  // namespace sonapick
