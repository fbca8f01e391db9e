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

// The program's own files that are there, by their DOS names: a scan or a
// count passes over a listed file of that name that is one of them, as it
// is no music file.
struct OwnFile {
  std::string dos_name;
  std::string host_name;  // the last part of its path
  std::string path;
};

OwnFile own_file_at(std::string dos_name, const std::string& path) {
  return {std::move(dos_name), std::string(split_last_component(path).name), path};
}

// The data file (when there, by its DOS name) and the play file beside the
// default player.
std::vector<OwnFile> own_files_there(FileSystem& fs, const Configuration& config,
                                     const std::string& data_path,
                                     const std::optional<std::string>& data_dos_name) {
  std::vector<OwnFile> own;
  if (data_dos_name) own.push_back(own_file_at(*data_dos_name, data_path));
  const PathParts player = split_path(config.Player);
  // A player without a directory is found through PATH: its play file goes
  // to the private directory, beside no music.
  if (!player.dir.empty()) {
    const std::string play_file = player.drive + player.dir + PlayFileName;
    if (std::optional<std::string> dos_name = own_file_dos_name(fs, play_file))
      own.push_back(own_file_at(*dos_name, play_file));
  }
  return own;
}

// Whether the file that directory dir lists by this DOS name (or host name)
// is one of the own files: only a name that matches is looked at more
// closely.
bool is_own_file(FileSystem& fs, const std::vector<OwnFile>& own, const std::string& dir,
                 std::string_view dos_name) {
  for (const OwnFile& file : own) {
    if (dos_name == file.dos_name && fs.same_file(join_path(dir, dos_name), file.path)) return true;
  }
  return false;
}
bool is_own_file_by_host_name(FileSystem& fs, const std::vector<OwnFile>& own,
                              const std::string& dir, std::string_view host_name) {
  for (const OwnFile& file : own) {
    if (host_name == file.host_name && fs.same_file(join_path(dir, host_name), file.path))
      return true;
  }
  return false;
}

// The walk that the count and the scan share, inside one pass of the file
// system: directory by directory and, within one, mask by mask, each
// pattern's plain files in the order the file system lists them, the
// program's own files left out. begin(k, pattern) starts directory k's
// pattern, file(k, name) is called for each of its files until it gives
// false, which ends the walk.
template <typename BeginPattern, typename EachFile>
void for_each_matching_file(FileSystem& fs, const std::vector<std::string>& dirs,
                            const std::vector<std::string>& masks, const std::vector<OwnFile>& own,
                            BeginPattern begin, EachFile file) {
  PassScope pass(fs);
  bool going = true;
  for (size_t k = 0; k < dirs.size() && going; ++k) {
    for (size_t m = 0; m < masks.size() && going; ++m) {
      const std::string pattern = join_path(dirs[k], masks[m]);
      begin(k, pattern);
      fs.search(pattern, SearchKind::kPlainFiles, [&](std::string_view name) {
        if (!own.empty() && is_own_file(fs, own, dirs[k], name)) return true;
        going = file(k, name);
        return going;
      });
    }
  }
}

// Counts the files that a rebuild would catalogue, opening none of them:
// each directory is listed once for all the masks with wildcards, and
// without DOS names where they look at extensions only ("*.*", "*.MOD"). A
// mask without wildcards names its file as any path does, and is looked up.
int count_files(FileSystem& fs, const std::vector<std::string>& dirs,
                const std::vector<std::string>& masks, const std::vector<OwnFile>& own) {
  PassScope pass(fs);
  std::vector<DosPattern> patterns;
  std::vector<std::string> names;
  bool dos_names = false;
  for (const std::string& mask : masks) {
    if (mask.find_first_of("*?") == std::string::npos) {
      names.push_back(mask);
      continue;
    }
    patterns.emplace_back(dos_eleven(mask));
    dos_names = dos_names || patterns.back().needs_name();
  }
  int count = 0;
  for (size_t k = 0; k < dirs.size() && count < MaxRecords; ++k) {
    for (const std::string& name : names) {
      fs.search(join_path(dirs[k], name), SearchKind::kPlainFiles, [&](std::string_view dos_name) {
        if (!is_own_file(fs, own, dirs[k], dos_name)) ++count;
        return false;
      });
    }
    if (patterns.empty()) continue;
    fs.scan_directory(
        stored_dir_path(dirs[k]), dos_names ? kScanDosNames : kScanFiles,
        [&](const ScanEntry& entry) {
          const DosEleven form = dos_names ? *entry.dos_form : dos_extension_form(entry.host_name);
          int matched = 0;
          for (const DosPattern& pattern : patterns) matched += pattern.matches(form) ? 1 : 0;
          // A file that two masks match is counted twice, as the scan adds it twice.
          if (matched > 0 && !is_own_file_by_host_name(fs, own, dirs[k], entry.host_name))
            count += matched;
        });
  }
  return std::min<int>(count, MaxRecords);
}

// Adds a zero-filled record for every matching file, directory by directory
// and mask by mask, while the catalogue has room.
void scan_directories(Console& console, ProgressSpinner& spinner, FileSystem& fs,
                      const Configuration& config, const std::vector<OwnFile>& own,
                      Catalogue& catalogue) {
  int16_t found = 0;
  bool open = false;    // a "Scanning" line waits for its count
  bool failed = false;  // the rest of this pattern is passed over
  const auto finish = [&] {
    if (open) console.cprintf(kFound, found);
    open = false;
  };
  for_each_matching_file(
      fs, config.Dirs, config.Masks, own,
      [&](size_t, const std::string& pattern) {
        finish();
        console.cprintf(kScanning, utf8_to_cp437(pattern).c_str());
        found = 0;
        open = true;
        failed = false;
      },
      [&](size_t k, std::string_view name) {
        if (failed) return true;
        spinner.step();
        if (!catalogue.AddRecord(static_cast<uint16_t>(k), std::string(name))) {
          console.cprintf(kAllocationFailed, std::string(name).c_str());
          failed = true;
          return true;
        }
        ++found;
        // Nothing after the last record the catalogue has room for.
        return catalogue.RecordCount < MaxRecords;
      });
  finish();
}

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
  if (config.DataFileGiven) return {config.DataFile, config.DataFile, std::nullopt};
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
  const DataFileStatus status =
      read_and_report_data_file(console, prepared.catalogue, prepared.Dirs, fs, data.path, true)
          .status;
  if (status == DataFileStatus::Refused || ForcedRebuild) return {true, status, true};
  if (prepared.Dirs.size() != config.Dirs.size()) {
    console.cputs(kDirCountDiffers);
    console.cputs(kForcingRebuild);
    return {true, status, true};
  }
  console.cputs(kCheckingFileCount);
  if (count_files(fs, prepared.Dirs, config.Masks, own) != prepared.catalogue.RecordCount) {
    console.cputs(kFileCountDiffers);
    console.cputs(kForcingRebuild);
    return {true, status, true};
  }
  return {true, status, false};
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
                   const std::vector<OwnFile>& own, PreparedCatalogue& prepared, FileSystem& fs,
                   const DataFileName& data) {
  print_data_file_line(console, kCreatingDataFile, data);
  prepared.Dirs = config.Dirs;
  prepared.catalogue.ReleaseRecords();
  prepared.catalogue.ResetViews();
  scan_directories(console, spinner, fs, config, own, prepared.catalogue);
  if (prepared.catalogue.RecordCount == 0) {
    console.cputs(kNoFilesFound);
    return 255;
  }
  console.cputs(kReadingInformation);
  return identify_sort_and_save(console, spinner, prepared, fs, data);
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
  data.dos_name = own_file_dos_name(fs, data.path);
  result.end = refuse_configuration_as_data_file(console, ConfigFileName, fs, data);
  if (result.end) return result;
  const std::vector<OwnFile> own = own_files_there(fs, config, data.path, data.dos_name);
  const DataFileCheck check =
      check_data_file(console, config, switches.ForcedRebuild, own, prepared, fs, data);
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
    result.end = identify_sort_and_save(console, spinner, prepared, fs, data);
    if (result.end) return result;
  }
  prepared.DataFilePath = data.path;
  return result;
}

}  // namespace sonapick
