#include "app/prepare_catalogue.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "app/path_parts.h"
#include "app/progress.h"
#include "browser/play_file.h"
#include "catalogue/data_file.h"
#include "catalogue/ordering.h"
#include "console/console.h"
#include "console/control_codes.h"
#include "console/cp437.h"
#include "identify/identify.h"
#include "platform/files/dos_names.h"

namespace sonapick {

namespace {

// The start-up log.
// The data file's lines name it after their text and end the line; a name
// can be longer than cprintf's 512-byte buffer (a long program path), so
// they are printed in pieces (PrintDataFileLine).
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
bool DataFileExists(FileSystem& fs, const std::string& path) {
  bool found = false;
  fs.search(path, SearchKind::kOwnFile, [&found](std::string_view) {
    found = true;
    return false;
  });
  return found;
}

// Reads the data file and tells the user how it went: its version (on the
// first reading) and why it was refused.
DataFileRead ReadAndReportDataFile(Catalogue& catalogue, std::vector<std::string>& dirs,
                                   FileSystem& fs, const std::string& path, bool show_version) {
  const DataFileRead read = ReadDataFile(catalogue, dirs, fs, path);
  if (show_version && read.version_read)
    cprintf(kDataFileVersion, static_cast<short>(read.major), static_cast<short>(read.minor));
  if (read.problem == DataFileProblem::Unsupported) cputs(kUnsupportedDataFile);
  if (read.problem == DataFileProblem::Invalid) cputs(kInvalidDataFile);
  return read;
}

// A directory and a mask as one search pattern: "DIR/MASK". The root is
// stored as the empty text, so it gives "/MASK".
std::string Pattern(const std::string& dir, const std::string& mask) {
  return dir + "/" + mask;
}

// The program's own files that may lie in a scanned directory: the data
// file, and the play file beside the default player.
std::vector<std::string> OwnFiles(const Configuration& config, const std::string& data_path) {
  std::vector<std::string> own = {data_path};
  const PathParts player = SplitPath(config.Player);
  // A player without a directory is found through PATH: its play file goes
  // to the private directory, beside no music.
  if (!player.dir.empty()) own.push_back(player.drive + player.dir + PlayFileName);
  return own;
}

// For every directory of dirs, the DOS names of the program's own files in
// it (found under their exact names only): scans and counts pass them over,
// as they are no music files. Computed anew for each scan, as these files
// come and go.
std::vector<std::vector<std::string>> OwnFilesInDirs(FileSystem& fs,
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
    std::string own_dir = SplitPath(path).dir;
    if (own_dir.empty()) own_dir = ".";
    for (size_t k = 0; k < dirs.size(); ++k) {
      // The root is stored as the empty text.
      if (fs.same_file(dirs[k].empty() ? "/" : dirs[k], own_dir)) names[k].push_back(dos_name);
    }
  }
  return names;
}

bool IsOwnFile(const std::vector<std::string>& own_names, const std::string& name) {
  return std::find(own_names.begin(), own_names.end(), name) != own_names.end();
}

// Counts the files that a rebuild would catalogue, opening none of them;
// each directory is listed once for all the masks.
int CountFiles(FileSystem& fs, const std::vector<std::string>& dirs,
               const std::vector<std::string>& masks, const std::vector<std::string>& own) {
  PassScope pass(fs);
  const std::vector<std::vector<std::string>> own_names = OwnFilesInDirs(fs, dirs, own);
  int count = 0;
  MatchingFiles files(fs);
  std::string name;
  for (size_t k = 0; k < dirs.size() && count < MaxRecords; ++k) {
    for (size_t m = 0; m < masks.size() && count < MaxRecords; ++m) {
      const std::string pattern = Pattern(dirs[k], masks[m]);
      for (bool first = true; count < MaxRecords && files.NextMatchingFile(pattern, name, first);
           first = false) {
        if (!IsOwnFile(own_names[k], name)) ++count;
      }
    }
  }
  return count;
}

// Adds a zero-filled record for every matching file, directory by directory
// and mask by mask, while the catalogue has room; each directory is listed
// once for all the masks.
void ScanDirectories(FileSystem& fs, const Configuration& config, Catalogue& catalogue,
                     const std::string& data_path) {
  PassScope pass(fs);
  const std::vector<std::vector<std::string>> own_names =
      OwnFilesInDirs(fs, config.Dirs, OwnFiles(config, data_path));
  MatchingFiles files(fs);
  std::string name;
  for (size_t k = 0; k < config.Dirs.size() && catalogue.RecordCount < MaxRecords; ++k) {
    for (size_t m = 0; m < config.Masks.size() && catalogue.RecordCount < MaxRecords; ++m) {
      std::string pattern = Pattern(config.Dirs[k], config.Masks[m]);
      cprintf(kScanning, utf8_to_cp437(pattern).c_str());
      int16_t found = 0;
      bool first = true;
      while (files.NextMatchingFile(pattern, name, first)) {
        first = false;
        if (IsOwnFile(own_names[k], name)) continue;
        if (catalogue.RecordCount == MaxRecords) break;
        PrintProgressSpinner();
        if (!catalogue.AddRecord(static_cast<uint16_t>(k), name)) {
          cprintf(kAllocationFailed, name.c_str());
          break;
        }
        ++found;
      }
      cprintf(kFound, found);
    }
  }
}

// The data file: its host path, and its name as the log shows it.
struct DataFileName {
  std::string path;
  std::string shown;
};

void PrintDataFileLine(const char* text, const DataFileName& data) {
  cputs(text);
  cputs(utf8_to_cp437(data.shown).c_str());
  cputs(CC_LF);
}

// The DataFile line's file, else one beside the configuration file bearing
// its base name ("%s%s%s.DAT"), under the configuration's host name. The
// extension follows the letter case of the configuration's (of its name when
// it has none): "sonapick.cfg" keeps "sonapick.dat" beside it, "SONAPICK.CFG"
// "SONAPICK.DAT", ".sonapickrc" ".sonapickrc.dat". The log shows a derived
// name upper-cased.
DataFileName ChooseDataFile(const StartupState& state, FileSystem& fs) {
  if (state.config.DataFileGiven) return {state.config.DataFile, state.config.DataFile};
  const std::string config = fs.resolve(state.ConfigFileName).value_or(state.ConfigFileName);
  PathParts parts = SplitPath(config);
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
ProgramEnd RefuseConfigurationAsDataFile(const StartupState& state, FileSystem& fs,
                                         const DataFileName& data) {
  if (!DataFileExists(fs, data.path) || !fs.same_file(data.path, state.ConfigFileName)) return GoOn;
  cputs(kDataFileIsConfigurationBefore);
  cputs(utf8_to_cp437(dos_upper(data.shown)).c_str());
  cputs(kDataFileIsConfigurationAfter);
  return 255;
}

// The first reading of an existing data file, checked against the
// configuration and the disk. Gives the reading's status; sets ForcedRebuild
// when the file cannot be reused.
DataFileStatus CheckDataFile(StartupState& state, PreparedCatalogue& prepared, FileSystem& fs,
                             DataFileName& data) {
  if (!DataFileExists(fs, data.path)) return DataFileStatus::Refused;
  // The name is shown in upper case once the file was found, but the file is
  // read, deleted and written again under its own host name: on a
  // case-sensitive host a rebuild would otherwise rename it.
  if (std::optional<std::string> host = fs.resolve(data.path)) data.path = *host;
  data.shown = dos_upper(data.shown);
  PrintDataFileLine(kUsingDataFile, data);
  const DataFileStatus status =
      ReadAndReportDataFile(prepared.catalogue, prepared.Dirs, fs, data.path, true).status;
  if (status == DataFileStatus::Refused) {
    state.ForcedRebuild = true;
  } else if (!state.ForcedRebuild) {
    if (prepared.Dirs.size() != state.config.Dirs.size()) {
      cputs(kDirCountDiffers);
      cputs(kForcingRebuild);
      state.ForcedRebuild = true;
    } else {
      cputs(kCheckingFileCount);
      if (CountFiles(fs, prepared.Dirs, state.config.Masks, OwnFiles(state.config, data.path)) !=
          prepared.catalogue.RecordCount) {
        cputs(kFileCountDiffers);
        cputs(kForcingRebuild);
        state.ForcedRebuild = true;
      }
    }
  }
  return status;
}

// The identification pass, then sorting and saving, unless the user stopped
// the pass with Esc.
ProgramEnd IdentifySortAndSave(PreparedCatalogue& prepared, FileSystem& fs,
                               const DataFileName& data) {
  Catalogue& catalogue = prepared.catalogue;
  if (ReadFileInformationOnConsole(catalogue, prepared.Dirs, fs) == PassResult::Stopped) {
    cputs(kProgramAborted);
    return 0;
  }
  catalogue.SortMode = ExtensionOrder;
  catalogue.ResetViews();
  cputs(kSorting);
  SortCatalogue(catalogue);
  // A data file that cannot be written costs only the next start's time.
  WriteDataFile(catalogue, prepared.Dirs, fs, data.path);
  return GoOn;
}

// A new catalogue from the configured directories.
ProgramEnd Rebuild(const Configuration& config, PreparedCatalogue& prepared, FileSystem& fs,
                   const DataFileName& data) {
  PrintDataFileLine(kCreatingDataFile, data);
  prepared.Dirs = config.Dirs;
  prepared.catalogue.ReleaseRecords();
  prepared.catalogue.ResetViews();
  ScanDirectories(fs, config, prepared.catalogue, data.path);
  if (prepared.catalogue.RecordCount == 0) {
    cputs(kNoFilesFound);
    return 255;
  }
  cputs(kReadingInformation);
  return IdentifySortAndSave(prepared, fs, data);
}

// The catalogue from a second reading of the data file when it passed the
// checks; otherwise the data file is deleted and the catalogue rebuilt.
ProgramEnd ReuseOrRebuild(StartupState& state, PreparedCatalogue& prepared, FileSystem& fs,
                          const DataFileName& data) {
  for (;;) {
    if (state.ForcedRebuild && DataFileExists(fs, data.path)) {
      PrintDataFileLine(kDeletingDataFile, data);
      fs.remove(data.path);
    }
    // A data file that could not be deleted is not read again: it is rebuilt.
    if (state.ForcedRebuild || !DataFileExists(fs, data.path))
      return Rebuild(state.config, prepared, fs, data);
    if (ReadAndReportDataFile(prepared.catalogue, prepared.Dirs, fs, data.path, false).status !=
        DataFileStatus::Refused)
      return GoOn;
    state.ForcedRebuild = true;
  }
}

// The browser's video mode, and the list geometry of its screen.
void EnterBrowserVideoMode(StartupState& state) {
  if (state.config.VMode == VideoModeNotSet) return;
  textmode(static_cast<uint8_t>(state.config.VMode & 0xFF));
  state.geometry = ComputeListGeometry(ScreenInfo().cols, ScreenInfo().rows);
}

// PlayerDir, the default player's directory, and the launcher, which keeps
// nothing resident and may swap anywhere.
void PreparePlayerAndLauncher(StartupState& state, Launcher& launcher) {
  // The command keeps its letter case: on a case-sensitive host an
  // upper-cased command line would run something else.
  PathParts player = SplitPath(state.config.Player);
  state.PlayerDir = player.drive + player.dir;
  // The root keeps its "/"; only a player given without a directory has none.
  if (state.PlayerDir.size() > 1 && state.PlayerDir.back() == '/') state.PlayerDir.pop_back();
  launcher.SetResidentSize(0);
  launcher.Init(state.config.SwapDir, 0xFF);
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

ProgramEnd PrepareCatalogue(StartupState& state, PreparedCatalogue& prepared, FileSystem& fs,
                            Launcher& launcher) {
  DataFileName data = ChooseDataFile(state, fs);
  if (ProgramEnd end = RefuseConfigurationAsDataFile(state, fs, data)) return end;
  const DataFileStatus first_reading = CheckDataFile(state, prepared, fs, data);
  if (ProgramEnd end = ReuseOrRebuild(state, prepared, fs, data)) return end;
  // An older structure, or the user's wish, has the information read again.
  if (first_reading == DataFileStatus::Converted || state.ForcedRescan) {
    if (!state.ForcedRescan) cputs(kNewStructure);
    cputs(kRereadingInformation);
    if (ProgramEnd end = IdentifySortAndSave(prepared, fs, data)) return end;
  }
  prepared.DataFilePath = data.path;
  EnterBrowserVideoMode(state);
  PreparePlayerAndLauncher(state, launcher);
  return GoOn;
}

}  // namespace sonapick
