#include "app/prepare_catalogue.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <unordered_map>
#include <utility>

#include "app/collection_walk.h"
#include "app/progress.h"
#include "browser/play_file.h"
#include "catalogue/data_file.h"
#include "catalogue/ordering.h"
#include "console/control_codes.h"
#include "console/cp437.h"
#include "identify/identify.h"
#include "platform/files/dos_names.h"
#include "platform/files/paths.h"

namespace sonapick {

namespace {

// The start-up log.
// The data file's lines name it after their text and end the line; a name
// can be longer than cprintf's 512-byte buffer (a long program path), so
// they are printed in pieces (print_data_file_line).
constexpr char kUsingDataFile[] = ATTR_83 "Using Data File" ATTR_8F ": " ATTR_8E;
constexpr char kDirCountDiffers[] =
    ATTR_84 "Number of directories in data file is different than actual specified" CC_LF
            "in config file" ATTR_8F "." CC_LF;
constexpr char kForcingRebuild[] = ATTR_83 "Forcing Data File Reconstruction" ATTR_8F "..." CC_LF;
constexpr char kCheckingFileCount[] = ATTR_83 "Checking File Count" ATTR_8F "..." CC_LF;
constexpr char kFileCountDiffers[] =
    ATTR_84 "Number of files in data file is different than actual files found" ATTR_8F "." CC_LF;
constexpr char kDeletingDataFile[] = ATTR_83 "Deleting Data File" ATTR_8F ": " ATTR_8E;
constexpr char kCreatingDataFile[] = ATTR_83 "Creating Data File" ATTR_8F ": " ATTR_8E;
constexpr char kNoFilesFound[] = ATTR_84 CC_BEL "No Files Found" ATTR_8F "!" CC_LF;
constexpr char kReadingInformation[] = ATTR_83 "Reading File Information" ATTR_8F "...";
constexpr char kNewStructure[] = ATTR_8B "New Data File Structure" ATTR_8F "...";
constexpr char kRereadingInformation[] = ATTR_83 "Re-reading File Information" ATTR_8F "...";
constexpr char kScanning[] = ATTR_83 "Scanning " ATTR_8E "%s" ATTR_8F "...";
constexpr char kFound[] = ATTR_83 "Found" ATTR_8F ": " ATTR_8E "%d" CC_LF;
constexpr char kFoldersDiffer[] =
    ATTR_84 "Folders in data file are different than actual folders found" ATTR_8F "." CC_LF;
constexpr char kFolderNotRead[] = ATTR_84 "Folder Not Readable" ATTR_8F ": " ATTR_8C;
constexpr char kFilesLeftOut[] =
    ATTR_84 "Files Left Out" ATTR_8F ": " ATTR_8C "%u" ATTR_8F " (no room in the catalogue)" CC_LF;
constexpr char kAllocationFailed[] =
    ATTR_84 "Error Allocating Entry for File" ATTR_8F ": " ATTR_8C "%s" CC_LF;
constexpr char kProgramAborted[] = ATTR_84 " " CC_LF "Program Aborted" ATTR_8F "!" CC_BEL CC_LF;
constexpr char kSorting[] = ATTR_83 " " CC_LF "Sorting File Information" ATTR_8F "...";
constexpr char kDataFileVersion[] =
    ATTR_83 "Data File Version" ATTR_8F ": " ATTR_8E "%hd.%02hd" CC_LF;
constexpr char kUnsupportedDataFile[] = ATTR_84 "Unsupported Data File Format!" CC_BEL CC_LF;
constexpr char kInvalidDataFile[] = ATTR_84 "Invalid Data File Format!" CC_BEL CC_LF;
// Printed in pieces, not through cprintf's 512-byte buffer, so that a long
// name cannot cut off the line end.
constexpr char kDataFileIsConfigurationBefore[] = ATTR_84 CC_BEL "Error!  Data File ";
constexpr char kDataFileIsConfigurationAfter[] = " is the configuration file!" ATTR_87 CC_LF;

// The DOS name of one of the program's own files when it is there under its
// exact name (hidden or not): a case twin or an alias twin of it is someone
// else's file.
std::optional<std::string> own_file_dos_name(FileSystem& fs, const std::string& path) {
  std::optional<std::string> found;
  fs.search(path, SearchKind::kOwnFile, [&found](std::string_view dos_name) {
    found = std::string(dos_name);
    return false;
  });
  return found;
}

// Reads the data file and tells the user how it went: its version (on the
// first reading) and why it was refused.
DataFileRead read_and_report_data_file(Console& console, Catalogue& catalogue,
                                       std::vector<std::string>& dirs, FileSystem& fs,
                                       const std::string& path, bool show_version) {
  const DataFileRead read = ReadDataFile(catalogue, dirs, fs, path);
  if (show_version && read.version_read)
    console.cprintf(kDataFileVersion, static_cast<short>(read.major),
                    static_cast<short>(read.minor));
  if (read.problem == DataFileProblem::Unsupported) console.cputs(kUnsupportedDataFile);
  if (read.problem == DataFileProblem::Invalid) console.cputs(kInvalidDataFile);
  return read;
}

// The data file (when there) and the play file beside the default player
// (when there): no music, though they may lie among it.
std::vector<OwnFile> own_files_there(FileSystem& fs, const Configuration& config,
                                     const std::string& data_path, bool data_file_there) {
  std::vector<OwnFile> own;
  if (data_file_there) own.push_back(OwnFileAt(data_path));
  const PathParts player = split_path(config.Player);
  // A player without a directory is found through PATH: its play file goes
  // to the private directory, beside no music.
  if (!player.dir.empty()) {
    const std::string play_file = player.drive + player.dir + PlayFileName;
    if (own_file_dos_name(fs, play_file)) own.push_back(OwnFileAt(play_file));
  }
  return own;
}

bool has_tree_lines(const Configuration& config) {
  for (size_t k = 0; k < config.Dirs.size(); ++k)
    if (IsTreeDir(config, k)) return true;
  return false;
}

// What a rebuild would catalogue, opening no file: the directories and the
// number of files. The directories are those of the configured lines, or,
// when dirs is given, those (each read as a Dir line reads it: the data
// file's list).
struct CollectionCount {
  std::vector<std::string> dirs;
  size_t files = 0;
};

// Records read from a data file of an older structure carry no host names:
// each gets the one its directory lists for its DOS name, from the listing
// that the count read in the pass still open, a directory at a time.
void fill_host_names(Catalogue& catalogue, const std::vector<std::string>& dirs, FileSystem& fs) {
  const uint32_t count = catalogue.RecordCount;
  // The records without one, grouped by directory (a counting sort).
  std::vector<uint32_t> start(dirs.size() + 1, 0);
  const auto wanted = [&](uint32_t i) {
    return catalogue.host_name(i).empty() && catalogue.Record(i)->DirIndex < dirs.size();
  };
  for (uint32_t i = 0; i < count; ++i)
    if (wanted(i)) ++start[catalogue.Record(i)->DirIndex + 1];
  for (size_t d = 0; d < dirs.size(); ++d) start[d + 1] += start[d];
  if (start.back() == 0) return;
  std::vector<uint32_t> records(start.back());
  std::vector<uint32_t> next(start.begin(), start.end() - 1);
  for (uint32_t i = 0; i < count; ++i)
    if (wanted(i)) records[next[catalogue.Record(i)->DirIndex]++] = i;

  // The names found, one after another, and where each record's lies.
  struct Found {
    uint32_t at = 0;
    uint32_t size = 0;
  };
  std::string listed;
  std::vector<Found> found(count);
  std::vector<std::string_view> names;
  for (size_t d = 0; d < dirs.size(); ++d) {
    if (start[d] == start[d + 1]) continue;
    const std::span<const uint32_t> here(records.data() + start[d], start[d + 1] - start[d]);
    names.clear();
    for (uint32_t i : here) names.emplace_back(catalogue.Record(i)->FileName);
    fs.listed_names(stored_dir_path(dirs[d]), names, [&](size_t k, std::string_view host) {
      found[here[k]] = {static_cast<uint32_t>(listed.size()), static_cast<uint32_t>(host.size())};
      listed.append(host);
    });
  }
  // Every record's name, the known ones kept, in one block.
  std::string block;
  block.reserve(listed.size() + count);
  for (uint32_t i = 0; i < count; ++i) {
    const std::string_view known = catalogue.host_name(i);
    block.append(known.empty() ? std::string_view(listed).substr(found[i].at, found[i].size)
                               : known);
    block.push_back('\0');
  }
  catalogue.set_host_names(std::move(block));
}

CollectionCount count_collection(FileSystem& fs, const Configuration& config,
                                 const std::vector<OwnFile>& own,
                                 const std::vector<std::string>* dirs) {
  PassScope pass(fs);
  const MaskSet masks(config.Masks);
  CollectionWalk walk(fs, masks, own, CollectionWalk::kCountFiles);
  CollectionCount count;
  const auto each = [&](const WalkedDirectory& found) {
    count.dirs.push_back(found.path);
    count.files += found.file_count();
  };
  const auto unreadable = [](const std::string&) {};
  const std::vector<std::string>& lines = dirs ? *dirs : config.Dirs;
  for (size_t k = 0; k < lines.size(); ++k)
    walk.walk_line(lines[k], !dirs && IsTreeDir(config, k), each, unreadable);
  return count;
}

// The scan of a rebuild: every file the configured lines give becomes a
// zero-filled record of its directory, directory by directory and, within
// one, mask by mask. A Dir line logs a "Scanning" line per mask as it reads
// its directory; a Tree line one per mask too, with the files of all its
// folders, and then the folders it could not read. Files that find no place
// in the catalogue are counted and said at the end.
class CollectionScan {
 public:
  CollectionScan(Console& console, ProgressSpinner& spinner, FileSystem& fs,
                 const Configuration& config, Catalogue& catalogue, std::vector<std::string>& dirs)
      : console_(console),
        spinner_(spinner),
        config_(config),
        catalogue_(catalogue),
        dirs_(dirs),
        masks_(config.Masks),
        fs_(fs) {}

  void run(const std::vector<OwnFile>& own) {
    CollectionWalk walk(fs_, masks_, own, CollectionWalk::kKeepFiles);
    for (size_t k = 0; k < config_.Dirs.size(); ++k) {
      if (IsTreeDir(config_, k)) {
        scan_tree(walk, config_.Dirs[k]);
      } else {
        scan_dir(walk, config_.Dirs[k]);
      }
    }
    if (left_out_ > 0) console_.cprintf(kFilesLeftOut, static_cast<unsigned>(left_out_));
  }

 private:
  void scan_dir(CollectionWalk& walk, const std::string& dir) {
    walk.walk_line(
        dir, false,
        [&](const WalkedDirectory& found) {
          const size_t index = add_dir(found.path);
          for (size_t m = 0; m < masks_.size(); ++m) {
            print_scanning(join_path(dir, config_.Masks[m]));
            console_.cprintf(kFound, static_cast<int>(add_files(index, found.by_mask[m])));
          }
        },
        [](const std::string&) {});
  }

  void scan_tree(CollectionWalk& walk, const std::string& dir) {
    const auto pattern = [&](size_t m) { return join_path(dir, "**/" + config_.Masks[m]); };
    std::vector<size_t> found(masks_.size());
    std::vector<std::string> unreadable;
    print_scanning(pattern(0));
    walk.walk_line(
        dir, true,
        [&](const WalkedDirectory& folder) {
          const size_t index = add_dir(folder.path);
          for (size_t m = 0; m < masks_.size(); ++m)
            found[m] += add_files(index, folder.by_mask[m]);
        },
        [&](const std::string& folder) { unreadable.push_back(folder); });
    for (size_t m = 0; m < masks_.size(); ++m) {
      if (m > 0) print_scanning(pattern(m));
      console_.cprintf(kFound, static_cast<int>(found[m]));
    }
    for (const std::string& folder : unreadable) {
      console_.cputs(kFolderNotRead);
      console_.cputs(utf8_to_cp437(folder.empty() ? "/" : folder).c_str());
      console_.cputs(CC_LF);
    }
  }

  void print_scanning(const std::string& pattern) {
    console_.cprintf(kScanning, utf8_to_cp437(pattern).c_str());
  }

  size_t add_dir(const std::string& path) {
    dirs_.push_back(path);
    return dirs_.size() - 1;
  }

  // Adds a record for each file; the number added. A file of a directory
  // that no record can name is left out; when a record cannot be made, the
  // rest of these files are.
  size_t add_files(size_t dir_index, const std::vector<WalkedFile>& files) {
    size_t added = 0;
    // One look at the clock for the run of them: a file's step is a few
    // nanoseconds' work.
    const ProgressSpinner::Clock::time_point now = ProgressSpinner::Clock::now();
    for (size_t i = 0; i < files.size(); ++i) {
      if (dir_index >= MaxCatalogueDirs) {
        ++left_out_;
        continue;
      }
      spinner_.step(now);
      if (!catalogue_.AddRecord(static_cast<uint16_t>(dir_index), files[i].dos_name,
                                files[i].host_name)) {
        console_.cprintf(kAllocationFailed, std::string(files[i].dos_name).c_str());
        left_out_ += files.size() - i;
        break;
      }
      ++added;
    }
    return added;
  }

  Console& console_;
  ProgressSpinner& spinner_;
  const Configuration& config_;
  Catalogue& catalogue_;
  std::vector<std::string>& dirs_;
  const MaskSet masks_;
  FileSystem& fs_;
  size_t left_out_ = 0;
};

// The data file: its host path, its name as the log shows it, and its DOS
// name while it is there.
struct DataFileName {
  std::string path;
  std::string shown;
  std::optional<std::string> dos_name;
};

void print_data_file_line(Console& console, const char* text, const DataFileName& data) {
  console.cputs(text);
  console.cputs(utf8_to_cp437(data.shown).c_str());
  console.cputs(CC_LF);
}

// The DataFile line's file, else one beside the configuration file bearing
// its base name ("%s%s%s.DAT"), under the configuration's host name. The
// extension follows the letter case of the configuration's (of its name when
// it has none): "sonapick.cfg" keeps "sonapick.dat" beside it, "SONAPICK.CFG"
// "SONAPICK.DAT", ".sonapickrc" ".sonapickrc.dat". The log shows a derived
// name upper-cased.
DataFileName choose_data_file(const Configuration& config, const std::string& ConfigFileName,
                              FileSystem& fs) {
  if (config.data_file_given) return {config.DataFile, config.DataFile, std::nullopt};
  const std::string resolved = fs.resolve(ConfigFileName).value_or(ConfigFileName);
  PathParts parts = split_path(resolved);
  // The dot of a dot file begins its name, not an extension.
  if (parts.name.empty()) std::swap(parts.name, parts.ext);
  const std::string& sample = parts.ext.empty() ? parts.name : parts.ext;
  const bool lower = sample.find_first_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos &&
                     sample.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string::npos;
  std::string name = parts.drive + parts.dir + parts.name + (lower ? ".dat" : ".DAT");
  return {name, dos_upper(name), std::nullopt};
}

// A data file that would be the configuration file (a configuration named
// X.DAT without a DataFile line, or a DataFile line naming it) would be found
// invalid, deleted and replaced: the start is refused before anything is
// touched.
ProgramEnd refuse_configuration_as_data_file(Console& console, const std::string& ConfigFileName,
                                             FileSystem& fs, const DataFileName& data) {
  if (!data.dos_name || !fs.same_file(data.path, ConfigFileName)) return GoOn;
  console.cputs(kDataFileIsConfigurationBefore);
  console.cputs(utf8_to_cp437(dos_upper(data.shown)).c_str());
  console.cputs(kDataFileIsConfigurationAfter);
  return 255;
}

// The first reading of an existing data file, checked against the
// configuration and the disk.
struct DataFileCheck {
  bool found = false;  // the data file is there
  DataFileStatus status = DataFileStatus::Refused;
  // Switch r, or there is no data file, or it cannot be reused.
  bool ForcedRebuild = false;
  DataFileSeen seen = {};  // the file as it was read
};

DataFileCheck check_data_file(Console& console, const Configuration& config, bool ForcedRebuild,
                              const std::vector<OwnFile>& own, PreparedCatalogue& prepared,
                              FileSystem& fs, DataFileName& data) {
  // Without a data file there is nothing to reuse.
  if (!data.dos_name) return {false, DataFileStatus::Refused, true};
  // The name is shown in upper case once the file was found, but the file is
  // read, deleted and written again under its own host name: on a
  // case-sensitive host a rebuild would otherwise rename it.
  if (std::optional<std::string> host = fs.resolve(data.path)) data.path = *host;
  data.shown = dos_upper(data.shown);
  print_data_file_line(console, kUsingDataFile, data);
  const DataFileRead read =
      read_and_report_data_file(console, prepared.catalogue, prepared.Dirs, fs, data.path, true);
  const DataFileStatus status = read.status;
  if (status == DataFileStatus::Refused || ForcedRebuild) return {true, status, true};
  const auto rebuild_because = [&](const char* why) {
    console.cputs(why);
    console.cputs(kForcingRebuild);
    return DataFileCheck{true, status, true};
  };
  // The count's listings stay at hand for the names on disk.
  PassScope pass(fs);
  if (!has_tree_lines(config)) {
    // The data file's directories are those of the Dir lines: their number
    // is checked, then their files are counted.
    if (prepared.Dirs.size() != config.Dirs.size()) return rebuild_because(kDirCountDiffers);
    console.cputs(kCheckingFileCount);
    const size_t files = count_collection(fs, config, own, &prepared.Dirs).files;
    if (files != prepared.catalogue.RecordCount) return rebuild_because(kFileCountDiffers);
    fill_host_names(prepared.catalogue, prepared.Dirs, fs);
    return {true, status, false, read.seen};
  }
  // A Tree line's folders are walked again: a folder added, removed or
  // renamed below it changes the list of directories.
  console.cputs(kCheckingFileCount);
  const CollectionCount now = count_collection(fs, config, own, nullptr);
  if (now.dirs.size() != prepared.Dirs.size()) return rebuild_because(kDirCountDiffers);
  if (now.dirs != prepared.Dirs) return rebuild_because(kFoldersDiffer);
  if (now.files != prepared.catalogue.RecordCount) return rebuild_because(kFileCountDiffers);
  fill_host_names(prepared.catalogue, prepared.Dirs, fs);
  return {true, status, false, read.seen};
}

// The identification pass; 0 when the user stopped it with Esc.
ProgramEnd identify(Console& console, ProgressSpinner& spinner, PreparedCatalogue& prepared,
                    FileSystem& fs) {
  if (read_file_information_on_console(console, spinner, prepared.catalogue, prepared.Dirs, fs) ==
      PassResult::Stopped) {
    console.cputs(kProgramAborted);
    return 0;
  }
  return GoOn;
}

void sort_and_save(Console& console, PreparedCatalogue& prepared, FileSystem& fs,
                   const DataFileName& data, const DataFileSeen& seen = {}) {
  Catalogue& catalogue = prepared.catalogue;
  catalogue.SortMode = ExtensionOrder;
  catalogue.ResetViews();
  console.cputs(kSorting);
  SortCatalogue(catalogue);
  // A data file that cannot be written costs only the next start's time.
  WriteDataFile(catalogue, prepared.Dirs, fs, data.path, seen);
}

// A new catalogue from the configured directories.
ProgramEnd rebuild(Console& console, ProgressSpinner& spinner, const Configuration& config,
                   const std::vector<OwnFile>& own, PreparedCatalogue& prepared, FileSystem& fs,
                   const DataFileName& data) {
  print_data_file_line(console, kCreatingDataFile, data);
  prepared.Dirs.clear();
  prepared.catalogue.ReleaseRecords();
  prepared.catalogue.ResetViews();
  {
    // One pass for the scan and the reading of information: each directory
    // is listed once for both. It ends before the data file is written, so
    // that the listings and the file's image are never held at once.
    PassScope pass(fs);
    CollectionScan(console, spinner, fs, config, prepared.catalogue, prepared.Dirs).run(own);
    if (prepared.catalogue.RecordCount == 0) {
      console.cputs(kNoFilesFound);
      return 255;
    }
    console.cputs(kReadingInformation);
    if (ProgramEnd end = identify(console, spinner, prepared, fs)) return end;
  }
  sort_and_save(console, prepared, fs, data);
  return GoOn;
}

// The catalogue from the data file's reading when it passed the checks;
// otherwise the data file is deleted and the catalogue rebuilt. Gives
// whether it was rebuilt.
Step<bool> reuse_or_rebuild(Console& console, ProgressSpinner& spinner, const Configuration& config,
                            const DataFileCheck& check, const std::vector<OwnFile>& own,
                            PreparedCatalogue& prepared, FileSystem& fs, const DataFileName& data) {
  if (!check.ForcedRebuild) return {GoOn, false};
  if (check.found) {
    print_data_file_line(console, kDeletingDataFile, data);
    fs.remove(data.path);
  }
  return {rebuild(console, spinner, config, own, prepared, fs, data), true};
}

}  // namespace

bool MatchingFiles::NextMatchingFile(std::string_view pattern, std::string& name, bool first) {
  if (first) {
    names_.clear();
    next_ = 0;
    fs_.search(pattern, SearchKind::kPlainFiles, [this](std::string_view found) {
      names_.emplace_back(found);
      return true;
    });
  }
  if (next_ >= names_.size()) return false;
  name = names_[next_++];
  return true;
}

CataloguePreparation prepare_catalogue(Console& console, const Configuration& config,
                                       const std::string& ConfigFileName, const Switches& switches,
                                       Catalogue& store, FileSystem& fs) {
  CataloguePreparation result{GoOn, PreparedCatalogue(store)};
  PreparedCatalogue& prepared = result.prepared;
  DataFileName data = choose_data_file(config, ConfigFileName, fs);
  data.dos_name = own_file_dos_name(fs, data.path);
  result.end = refuse_configuration_as_data_file(console, ConfigFileName, fs, data);
  if (result.end) return result;
  const std::vector<OwnFile> own =
      own_files_there(fs, config, data.path, data.dos_name.has_value());
  // One pass for the count and a reading of the information again: each
  // directory is listed once for both. A rebuild lists afresh.
  PassScope reuse_pass(fs);
  const DataFileCheck check =
      check_data_file(console, config, switches.ForcedRebuild, own, prepared, fs, data);
  if (check.ForcedRebuild) reuse_pass.end();
  ProgressSpinner spinner(console);
  const Step<bool> reuse =
      reuse_or_rebuild(console, spinner, config, check, own, prepared, fs, data);
  result.rebuilt = reuse.made;
  result.end = reuse.end;
  if (result.end) return result;
  // An older structure, or the user's wish, has the information read again.
  if (check.status == DataFileStatus::Converted || switches.ForcedRescan) {
    if (!switches.ForcedRescan) console.cputs(kNewStructure);
    console.cputs(kRereadingInformation);
    result.end = identify(console, spinner, prepared, fs);
    if (result.end) return result;
    // The listings go before the sort and the data file need their memory.
    reuse_pass.end();
    sort_and_save(console, prepared, fs, data, check.seen);
  }
  prepared.DataFilePath = data.path;
  return result;
}

}  // namespace sonapick
