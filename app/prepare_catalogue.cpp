#include "app/prepare_catalogue.h"

#include <algorithm>
#include <cstring>
#include <utility>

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
constexpr char kFound[] = ATTR_83 "Found" ATTR_8F ": " ATTR_8E "%hd" CC_LF;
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

// Whether the data file is there under its exact name (hidden or not): a
// case twin or an alias twin of it is someone else's file.
bool data_file_exists(FileSystem& fs, const std::string& path) {
  bool found = false;
  fs.search(path, SearchKind::kOwnFile, [&found](std::string_view) {
    found = true;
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

// The program's own files that may lie in a scanned directory: the data
// file, and the play file beside the default player.
std::vector<std::string> own_files(const Configuration& config, const std::string& data_path) {
  std::vector<std::string> own = {data_path};
  const PathParts player = split_path(config.Player);
  // A player without a directory is found through PATH: its play file goes
  // to the private directory, beside no music.
  if (!player.dir.empty()) own.push_back(player.drive + player.dir + PlayFileName);
  return own;
}

// For every directory of dirs, the DOS names of the program's own files in
// it (found under their exact names only): scans and counts pass them over,
// as they are no music files. Computed anew for each scan, as these files
// come and go.
std::vector<std::vector<std::string>> own_files_in_dirs(FileSystem& fs,
                                                        const std::vector<std::string>& dirs,
                                                        const std::vector<std::string>& own) {
  std::vector<std::vector<std::string>> names(dirs.size());
  for (const std::string& path : own) {
    std::string dos_name;
    fs.search(path, SearchKind::kOwnFile, [&dos_name](std::string_view found) {
      dos_name = std::string(found);
      return false;
    });
    if (dos_name.empty()) continue;
    std::string own_dir = split_path(path).dir;
    if (own_dir.empty()) own_dir = ".";
    for (size_t k = 0; k < dirs.size(); ++k) {
      if (fs.same_file(stored_dir_path(dirs[k]), own_dir)) names[k].push_back(dos_name);
    }
  }
  return names;
}

bool is_own_file(const std::vector<std::string>& own_names, const std::string& name) {
  return std::find(own_names.begin(), own_names.end(), name) != own_names.end();
}

// The walk that the count and the scan share, inside one pass of the file
// system: directory by directory and, within one, mask by mask, each
// pattern's plain files in the order the file system lists them, the
// program's own files left out. each(k, pattern, names) is called for
// directory k's patterns in turn until it gives false.
template <typename EachPattern>
void for_each_pattern(FileSystem& fs, const std::vector<std::string>& dirs,
                      const std::vector<std::string>& masks, const std::vector<std::string>& own,
                      EachPattern each) {
  PassScope pass(fs);
  const std::vector<std::vector<std::string>> own_names = own_files_in_dirs(fs, dirs, own);
  MatchingFiles files(fs);
  std::vector<std::string> names;
  std::string name;
  for (size_t k = 0; k < dirs.size(); ++k) {
    for (const std::string& mask : masks) {
      const std::string pattern = join_path(dirs[k], mask);
      names.clear();
      for (bool first = true; files.NextMatchingFile(pattern, name, first); first = false) {
        if (!is_own_file(own_names[k], name)) names.push_back(name);
      }
      if (!each(k, pattern, names)) return;
    }
  }
}

// Counts the files that a rebuild would catalogue, opening none of them.
int count_files(FileSystem& fs, const std::vector<std::string>& dirs,
                const std::vector<std::string>& masks, const std::vector<std::string>& own) {
  int count = 0;
  for_each_pattern(fs, dirs, masks, own,
                   [&count](size_t, const std::string&, const std::vector<std::string>& names) {
                     count += std::min(static_cast<int>(names.size()), MaxRecords - count);
                     return count < MaxRecords;
                   });
  return count;
}

// Adds a zero-filled record for every matching file, directory by directory
// and mask by mask, while the catalogue has room.
void scan_directories(Console& console, ProgressSpinner& spinner, FileSystem& fs,
                      const Configuration& config, Catalogue& catalogue,
                      const std::string& data_path) {
  for_each_pattern(
      fs, config.Dirs, config.Masks, own_files(config, data_path),
      [&](size_t k, const std::string& pattern, const std::vector<std::string>& names) {
        console.cprintf(kScanning, utf8_to_cp437(pattern).c_str());
        int16_t found = 0;
        for (const std::string& name : names) {
          if (catalogue.RecordCount == MaxRecords) break;
          spinner.step();
          if (!catalogue.AddRecord(static_cast<uint16_t>(k), name)) {
            console.cprintf(kAllocationFailed, name.c_str());
            break;
          }
          ++found;
        }
        console.cprintf(kFound, found);
        return catalogue.RecordCount < MaxRecords;
      });
}

// The data file: its host path, and its name as the log shows it.
struct DataFileName {
  std::string path;
  std::string shown;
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
  if (config.DataFileGiven) return {config.DataFile, config.DataFile};
  const std::string resolved = fs.resolve(ConfigFileName).value_or(ConfigFileName);
  PathParts parts = split_path(resolved);
  // The dot of a dot file begins its name, not an extension.
  if (parts.name.empty()) std::swap(parts.name, parts.ext);
  const std::string& sample = parts.ext.empty() ? parts.name : parts.ext;
  const bool lower = sample.find_first_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos &&
                     sample.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string::npos;
  std::string name = parts.drive + parts.dir + parts.name + (lower ? ".dat" : ".DAT");
  return {name, dos_upper(name)};
}

// A data file that would be the configuration file (a configuration named
// X.DAT without a DataFile line, or a DataFile line naming it) would be found
// invalid, deleted and replaced: the start is refused before anything is
// touched.
ProgramEnd refuse_configuration_as_data_file(Console& console, const std::string& ConfigFileName,
                                             FileSystem& fs, const DataFileName& data) {
  if (!data_file_exists(fs, data.path) || !fs.same_file(data.path, ConfigFileName)) return GoOn;
  console.cputs(kDataFileIsConfigurationBefore);
  console.cputs(utf8_to_cp437(dos_upper(data.shown)).c_str());
  console.cputs(kDataFileIsConfigurationAfter);
  return 255;
}

// The first reading of an existing data file, checked against the
// configuration and the disk.
struct DataFileCheck {
  DataFileStatus status = DataFileStatus::Refused;
  // Switch r, or the file cannot be reused.
  bool ForcedRebuild = false;
};

DataFileCheck check_data_file(Console& console, const Configuration& config, bool ForcedRebuild,
                              PreparedCatalogue& prepared, FileSystem& fs, DataFileName& data) {
  if (!data_file_exists(fs, data.path)) return {DataFileStatus::Refused, ForcedRebuild};
  // The name is shown in upper case once the file was found, but the file is
  // read, deleted and written again under its own host name: on a
  // case-sensitive host a rebuild would otherwise rename it.
  if (std::optional<std::string> host = fs.resolve(data.path)) data.path = *host;
  data.shown = dos_upper(data.shown);
  print_data_file_line(console, kUsingDataFile, data);
  const DataFileStatus status =
      read_and_report_data_file(console, prepared.catalogue, prepared.Dirs, fs, data.path, true)
          .status;
  if (status == DataFileStatus::Refused || ForcedRebuild) return {status, true};
  if (prepared.Dirs.size() != config.Dirs.size()) {
    console.cputs(kDirCountDiffers);
    console.cputs(kForcingRebuild);
    return {status, true};
  }
  console.cputs(kCheckingFileCount);
  if (count_files(fs, prepared.Dirs, config.Masks, own_files(config, data.path)) !=
      prepared.catalogue.RecordCount) {
    console.cputs(kFileCountDiffers);
    console.cputs(kForcingRebuild);
    return {status, true};
  }
  return {status, false};
}

// The identification pass, then sorting and saving, unless the user stopped
// the pass with Esc.
ProgramEnd identify_sort_and_save(Console& console, ProgressSpinner& spinner,
                                  PreparedCatalogue& prepared, FileSystem& fs,
                                  const DataFileName& data) {
  Catalogue& catalogue = prepared.catalogue;
  if (read_file_information_on_console(console, spinner, catalogue, prepared.Dirs, fs) ==
      PassResult::Stopped) {
    console.cputs(kProgramAborted);
    return 0;
  }
  catalogue.SortMode = ExtensionOrder;
  catalogue.ResetViews();
  console.cputs(kSorting);
  SortCatalogue(catalogue);
  // A data file that cannot be written costs only the next start's time.
  WriteDataFile(catalogue, prepared.Dirs, fs, data.path);
  return GoOn;
}

// A new catalogue from the configured directories.
ProgramEnd rebuild(Console& console, ProgressSpinner& spinner, const Configuration& config,
                   PreparedCatalogue& prepared, FileSystem& fs, const DataFileName& data) {
  print_data_file_line(console, kCreatingDataFile, data);
  prepared.Dirs = config.Dirs;
  prepared.catalogue.ReleaseRecords();
  prepared.catalogue.ResetViews();
  scan_directories(console, spinner, fs, config, prepared.catalogue, data.path);
  if (prepared.catalogue.RecordCount == 0) {
    console.cputs(kNoFilesFound);
    return 255;
  }
  console.cputs(kReadingInformation);
  return identify_sort_and_save(console, spinner, prepared, fs, data);
}

// The catalogue from a second reading of the data file when it passed the
// checks; otherwise the data file is deleted and the catalogue rebuilt.
// Gives whether it was rebuilt.
Step<bool> reuse_or_rebuild(Console& console, ProgressSpinner& spinner, const Configuration& config,
                            bool ForcedRebuild, PreparedCatalogue& prepared, FileSystem& fs,
                            const DataFileName& data) {
  for (;;) {
    if (ForcedRebuild && data_file_exists(fs, data.path)) {
      print_data_file_line(console, kDeletingDataFile, data);
      fs.remove(data.path);
    }
    // A data file that could not be deleted is not read again: it is rebuilt.
    if (ForcedRebuild || !data_file_exists(fs, data.path))
      return {rebuild(console, spinner, config, prepared, fs, data), true};
    if (read_and_report_data_file(console, prepared.catalogue, prepared.Dirs, fs, data.path, false)
            .status != DataFileStatus::Refused)
      return {GoOn, false};
    ForcedRebuild = true;
  }
}

}  // namespace

bool MatchingFiles::NextMatchingFile(std::string_view pattern, std::string& name, bool first) {
  if (first) {
    names_.clear();
    next_ = 0;
    fs_.search(pattern, SearchKind::kPlainFiles, [this](std::string_view found) {
      names_.emplace_back(found);
      // More than a full catalogue is never needed.
      return names_.size() <= MaxRecords;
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
  result.end = refuse_configuration_as_data_file(console, ConfigFileName, fs, data);
  if (result.end) return result;
  const DataFileCheck check =
      check_data_file(console, config, switches.ForcedRebuild, prepared, fs, data);
  ProgressSpinner spinner(console);
  const Step<bool> reuse =
      reuse_or_rebuild(console, spinner, config, check.ForcedRebuild, prepared, fs, data);
  result.rebuilt = reuse.made;
  result.end = reuse.end;
  if (result.end) return result;
  // An older structure, or the user's wish, has the information read again.
  if (check.status == DataFileStatus::Converted || switches.ForcedRescan) {
    if (!switches.ForcedRescan) console.cputs(kNewStructure);
    console.cputs(kRereadingInformation);
    result.end = identify_sort_and_save(console, spinner, prepared, fs, data);
    if (result.end) return result;
  }
  prepared.DataFilePath = data.path;
  return result;
}

}  // namespace sonapick
