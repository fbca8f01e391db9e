// The DOS view of the host's files, as the rest of the program sees it.
//
// Paths are the program's own texts ("DIR/NAME.MOD", any letter case, 8.3
// aliases allowed, "/" as separator). An implementation resolves each path
// to the host file it names: exact name, else a case-insensitive match, else
// the DOS alias. Names reported by searches are DOS names: 8.3, upper case,
// at most 12 characters. The POSIX implementation is platform/dos_fs_posix;
// tests use the in-memory platform/memory_file_system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/files/dos_names.h"

namespace sonapick {

// An open file. Reads past the end return fewer bytes, never an error.
class File {
 public:
  virtual ~File() = default;
  // Length in bytes, or -1 when it cannot be told. A file opened for reading
  // may answer with its length when it was opened.
  virtual int64_t length() = 0;
  // Absolute position; a position past the end is allowed (reads there give 0 bytes).
  virtual bool seek(int64_t offset) = 0;
  virtual int64_t tell() = 0;
  // Bytes actually read, 0 at the end or on error. Like a host read, one
  // call may give fewer bytes than asked before the end: a caller that needs
  // them all asks again.
  virtual size_t read(void* buffer, size_t count) = 0;
  // The same at an absolute offset; where the position stands afterwards is
  // not defined. A host file answers with one call.
  virtual size_t read_at(int64_t offset, void* buffer, size_t count) {
    return seek(offset) ? read(buffer, count) : 0;
  }
  // Bytes actually written.
  virtual size_t write(const void* buffer, size_t count) = 0;
  // The host's descriptor of the open file, which a child program may be
  // given to read; -1 where there is none.
  virtual int descriptor() const { return -1; }

  // Reads until count bytes came or the file ends; the bytes read. (A host
  // may hand out a file's bytes in pieces.)
  size_t read_full(void* buffer, size_t count) {
    auto* out = static_cast<uint8_t*>(buffer);
    size_t got = 0;
    while (got < count) {
      const size_t n = read(out + got, count - got);
      if (n == 0) break;
      got += n;
    }
    return got;
  }
};

// Which directory entries a search reports.
enum class SearchKind {
  // Plain files only: no hidden or system files, no directories. No file is
  // read-only here: one that cannot be written counts like any other.
  kPlainFiles,
  // Files the user named (the configuration): hidden files count, and a
  // name without wildcards is found even in a directory that may be entered
  // but not listed; system files and directories do not count.
  kNamedFiles,
  // One of the program's own files (the data file): as kNamedFiles, but
  // under its exact name only (see FileSystem); no wildcards.
  kOwnFile,
};

// One entry of a directory as a scan sees it (FileSystem::scan_directory).
struct ScanEntry {
  std::string_view host_name;  // as the host lists it
  bool folder = false;         // a folder; else a plain file
  // With kScanDosNames, a plain file's DOS name and its 11-character form;
  // else empty and null.
  std::string_view dos_name;
  const DosEleven* dos_form = nullptr;
};

// What a scan asks for, besides the plain files in any order.
enum ScanFlags : unsigned {
  kScanFiles = 0,
  kScanFolders = 1,   // the folders too
  kScanDosNames = 2,  // the entries in the byte order of their host names, with DOS names
};

// Which directory a scan listed: two paths that reach one directory (through
// a link, say) give the same.
struct DirectoryId {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const DirectoryId&) const = default;
};

// What became of a file that was to go into a trash.
enum class TrashOutcome {
  kTrashed,  // it is in a trash
  kKept,     // no trash took it: it is where it was
  kGone,     // there was no such file
};

struct TrashResult {
  TrashOutcome outcome = TrashOutcome::kKept;
  // kKept: why the last place tried refused it, as an errno value (EROFS on
  // a read-only mount, EACCES, EXDEV where every trash is on another mount).
  int error = 0;
};

// Who may open a file that the program creates for itself: everyone the
// umask lets (the data file, which a collection's other users may share), or
// the user alone (the play file, which a shell runs: no one else may open it
// for writing between its making and its running).
enum class NewFileAccess { kShared, kOwnerOnly };

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  virtual std::unique_ptr<File> open_read(std::string_view path) = 0;

  // The program's own files (the data file, its new sibling, the play
  // file) are named exactly: the directory of such a path is resolved as
  // any path's, but its last component is the host name as given. A case
  // twin or an alias twin of one is someone else's file: open_own(),
  // remove(), create_new() and rename() never find, delete, replace or
  // write it.
  //
  // Opens one of the program's own files for reading; nullptr when there
  // is no regular file of that exact name.
  virtual std::unique_ptr<File> open_own(std::string_view path) = 0;
  // Deletes one of the program's own files (a regular file, or a link).
  virtual bool remove(std::string_view path) = 0;
  // Creates one of the program's own files, for binary reading and
  // writing: fails when anything of that name exists, a symbolic link (even
  // a dangling one) included, so that nothing is ever written through one.
  virtual std::unique_ptr<File> create_new(std::string_view path, NewFileAccess access) = 0;
  // Moves a file, named by its exact host name (its directory resolved as
  // any path's), into a trash of the freedesktop.org layout, with the
  // .trashinfo record that lets a file manager put it back: the user's home
  // trash home_trash (empty: none) where it takes the file, else a trash at
  // the top of the file's own mount. Never deletes: a file that no trash
  // takes stays where it is.
  virtual TrashResult move_to_trash(std::string_view path, std::string_view home_trash) = 0;
  // A directory that only this user can reach, created when missing, for
  // files the program makes for itself; nothing when there is none.
  virtual std::optional<std::string> private_directory() = 0;
  // Whether dir may hold a file that the program writes and then runs (the
  // play file): a directory of this user's that no one else may write into
  // (its group and other write bits clear, or the sticky bit set, which
  // keeps others from replacing a file of this user's in it), and no system
  // directory (/usr, /bin, /etc and the like, or anything below them).
  virtual bool is_users_own_directory(std::string_view dir) = 0;
  // Moves one of the program's own files, from, to another name of its own,
  // to, in one step. What to names is replaced when it is a regular file or
  // a symbolic link (the link itself, not its target); anything else there
  // is left alone and the move fails.
  virtual bool rename(std::string_view from, std::string_view to) = 0;
  // Whether both paths name one existing file or directory (the same file
  // reached through other texts, links or hard links included).
  virtual bool same_file(std::string_view a, std::string_view b) = 0;

  // Calls visit with the DOS name of every file that matches the pattern
  // ("DIR/*.MOD"; the wildcards * and ? are allowed in the last component
  // only), in the byte order of the host names, until visit returns false.
  // A directory that does not exist or cannot be read reports nothing.
  virtual void search(std::string_view pattern, SearchKind kind,
                      const std::function<bool(std::string_view dos_name)>& visit) = 0;

  // Lists a directory for a scan or a count: each plain file (hidden and
  // system files left out, a link counted as what it reaches and a dangling
  // one not at all) and, with kScanFolders, each folder (hidden ones left
  // out, a link to one counted). Without kScanDosNames the entries come in
  // no particular order and no DOS name is made, which costs least. Gives
  // which directory it was, or nothing when it cannot be listed (visit is
  // not called then).
  virtual std::optional<DirectoryId> scan_directory(
      std::string_view dir, unsigned flags, const std::function<void(const ScanEntry&)>& visit) = 0;

  // The host path that a program path names, or nothing when no file or
  // directory matches. When only the last component is missing, the host
  // directory is resolved and the new name is kept as given (for creating).
  virtual std::optional<std::string> resolve(std::string_view path) = 0;
  // The host path of the file (anything but a directory; a link itself,
  // dangling or not) that path names by its host name: the directory
  // resolved as any path's, the last component matched byte for byte.
  // Nothing when no entry has that exact name: a case twin or an alias twin
  // of it is another file, never taken for it.
  virtual std::optional<std::string> exact_file(std::string_view path) = 0;

  // The host name under which the directory of path lists its last
  // component, found as a path is (its exact name, else its DOS name, else
  // without regard to case); nothing when the directory lists none. In a
  // pass it costs a lookup in the listing the pass holds.
  virtual std::optional<std::string> listed_name(std::string_view path) = 0;
  // The same for many names of one directory (dir as scan_directory() takes
  // it): calls found with the place in names and the host name of each name
  // that the directory lists, in the order of names. The listing is looked
  // up once for all of them; the host name is valid during the call only.
  virtual void listed_names(std::string_view dir, std::span<const std::string_view> names,
                            const std::function<void(size_t, std::string_view)>& found) = 0;

  // Whether a program path names a directory (a link to one counts).
  virtual bool is_directory(std::string_view path) = 0;
  // Makes a directory for the program's own files, and the missing ones
  // above it, each for this user alone (mode 0700); true when the directory
  // is there afterwards.
  virtual bool make_directories(std::string_view path) = 0;

  virtual std::string current_directory() = 0;
  virtual bool change_directory(std::string_view path) = 0;

  // A pass over many files of few directories (a scan, a count, the
  // identification pass) runs between begin_pass() and end_pass(), best
  // through a PassScope; passes nest. Meanwhile an implementation may resolve
  // and list each directory once and trust what it found until the pass
  // ends: a file added, renamed or removed during the pass is then seen as
  // it was when its directory was first used (a removed file cannot be
  // opened). create_new(), remove(), move_to_trash() and change_directory()
  // end that trust.
  virtual void begin_pass() {}
  virtual void end_pass() {}
};

// Holds a pass open for its own lifetime.
class PassScope {
 public:
  explicit PassScope(FileSystem& fs) : fs_(fs) { fs_.begin_pass(); }
  ~PassScope() { end(); }
  PassScope(const PassScope&) = delete;
  PassScope& operator=(const PassScope&) = delete;
  // Ends the pass before the scope does; nothing after the first time.
  void end() {
    if (!open_) return;
    open_ = false;
    fs_.end_pass();
  }

 private:
  FileSystem& fs_;
  bool open_ = true;
};

// The process environment and identity.
class Environment {
 public:
  virtual ~Environment() = default;
  // Value of a variable: an exact match of the name first, else the first
  // match without regard to ASCII letter case.
  virtual std::optional<std::string> get(std::string_view name) = 0;
  // The absolute path of the running executable.
  virtual std::string program_path() = 0;
  // The absolute path of the executable file that a program name names, as
  // a shell finds it through PATH; nothing when there is none.
  virtual std::optional<std::string> find_program(std::string_view name) = 0;
};

}  // namespace sonapick
