// The walk over a collection as the configuration names it, which the scan
// of a rebuild and the count of a reuse share: a Dir line's directory as it
// is, a Tree line's directory with every folder below it.
//
// A folder below a Tree line is entered unless its name begins with "."; a
// link to a folder counts as the folder, and each folder is read once
// however many links lead to it, so that no link leads the walk in a
// circle. Folders come in pre-order, each folder's in the byte order of
// their names. Only a folder that holds matching files is a directory of
// the catalogue; a Dir line's directory always is one, as configured.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/files/dos_names.h"
#include "platform/files/file_system.h"

namespace sonapick {

// One of the program's own files that may lie among the music (the data
// file, the play file): a walk passes over it.
struct OwnFile {
  std::string host_name;  // the last part of its path
  std::string path;
};
OwnFile OwnFileAt(const std::string& path);

// The configuration's masks, made ready for matching a directory's files.
// A mask with wildcards matches DOS names as a directory search does; a mask
// without them names one file as a path does: its exact host name, else the
// file whose DOS name it is, else its host name without regard to case.
class MaskSet {
 public:
  explicit MaskSet(const std::vector<std::string>& masks);
  size_t size() const { return masks_.size(); }
  // Whether matching needs the files' DOS names: it does not where every
  // mask looks at extensions only ("*.*", "*.MOD").
  bool needs_dos_names() const { return needs_dos_names_; }
  // Whether matching needs any form at all: not where every mask matches
  // every name ("*.*").
  bool needs_forms() const { return needs_forms_; }

 private:
  friend class CollectionWalk;
  struct Mask {
    bool literal;
    std::string upper;  // a literal mask, upper-cased
    std::string text;
    DosPattern pattern;
  };
  std::vector<Mask> masks_;
  bool needs_dos_names_ = false;
  bool needs_forms_ = false;
};

// A file that the walk found: its DOS name (empty when the walk was made
// without DOS names) and its host name, valid while the walk is at its
// directory.
struct WalkedFile {
  std::string_view dos_name;
  std::string_view host_name;
};

// One directory of the catalogue as the walk found it.
struct WalkedDirectory {
  std::string path;  // as the catalogue keeps it (the root as the empty text)
  // counts[m]: how many files mask m matches. A file that two masks match
  // counts for both.
  std::vector<size_t> counts;
  // by_mask[m]: those files, in the byte order of their host names, for a
  // walk that keeps its files (else empty).
  std::vector<std::vector<WalkedFile>> by_mask;
  size_t file_count() const;
};

class CollectionWalk {
 public:
  // A walk that keeps its files gives them with their DOS names, in byte
  // order; one that counts them only costs least, without DOS names where
  // the masks need none.
  enum Files { kKeepFiles, kCountFiles };
  CollectionWalk(FileSystem& fs, const MaskSet& masks, std::vector<OwnFile> own, Files files);

  // Walks one configured line: its directory as kept (the root as the empty
  // text) and whether it is a Tree line. Calls each with every directory of
  // the catalogue it gives, in order, and unreadable with every folder below
  // a Tree line that could not be listed. A folder that a Tree line walked
  // already (through another Tree line, or a link) is not walked again.
  void walk_line(const std::string& dir, bool tree,
                 const std::function<void(const WalkedDirectory&)>& each,
                 const std::function<void(const std::string&)>& unreadable);

 private:
  enum class Read { kRead, kUnreadable, kWalkedAlready };
  // Lists one directory into found, and its folders into folders when asked
  // for (a folder walked already is not read again then).
  Read read_directory(const std::string& dir, WalkedDirectory& found,
                      std::vector<std::string>* folders);

  // A listed file: its names in names_, and its 11-character form.
  struct Listed {
    uint32_t dos_at, dos_size, host_at, host_size;
    DosEleven form;
  };

  FileSystem& fs_;
  const MaskSet& masks_;
  std::vector<OwnFile> own_;
  bool keep_files_;
  bool dos_names_;
  // Counting files that every mask matches: no file needs to be kept.
  bool count_only_;
  std::set<std::pair<uint64_t, uint64_t>> walked_;
  // The directory at hand, kept from one to the next for its room.
  std::string names_;
  std::vector<Listed> listed_;
  size_t unlisted_ = 0;  // files counted without being listed (count_only_)
};

}  // namespace sonapick
