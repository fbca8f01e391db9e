#include "app/prepare_catalogue.h"

#include <cstring>

#include "app/path_parts.h"
#include "app/progress.h"
#include "catalogue/data_file.h"
#include "catalogue/ordering.h"
#include "console/console.h"
#include "console/control_codes.h"
#include "console/file_utils.h"
#include "identify/identify.h"
#include "platform/cp437.h"
#include "platform/dos_names.h"

namespace sonapick {

namespace {

// The start-up log.
constexpr char kUsingDataFile[] = ATTR_83 "Using Data File" ATTR_8F ": " ATTR_8E "%s" CC_LF;
constexpr char kDirCountDiffers[] =
    ATTR_84 "Number of directories in data file is different than actual specified" CC_LF
            "in config file" ATTR_8F "." CC_LF;
constexpr char kForcingRebuild[] = ATTR_83 "Forcing Data File Reconstruction" ATTR_8F "..." CC_LF;
constexpr char kCheckingFileCount[] = ATTR_83 "Checking File Count" ATTR_8F "..." CC_LF;
constexpr char kFileCountDiffers[] =
    ATTR_84 "Number of files in data file is different than actual files found" ATTR_8F "." CC_LF;
constexpr char kDeletingDataFile[] = ATTR_83 "Deleting Data File" ATTR_8F ": " ATTR_8E "%s" CC_LF;
constexpr char kCreatingDataFile[] = ATTR_83 "Creating Data File" ATTR_8F ": " ATTR_8E "%s" CC_LF;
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

// Counts the files that a rebuild would catalogue, opening none of them.
int CountFiles(FileSystem& fs, const Configuration& config) {
  int count = 0;
  MatchingFiles files(fs);
  std::string name;
  for (size_t k = 0; k < config.Dirs.size() && count < MaxRecords; ++k) {
    for (size_t m = 0; m < config.Masks.size() && count < MaxRecords; ++m) {
      const std::string pattern = Pattern(config.Dirs[k], config.Masks[m]);
      for (bool first = true; count < MaxRecords && files.NextMatchingFile(pattern, name, first);
           first = false)
        ++count;
    }
  }
  return count;
}

// Adds a zero-filled record for every matching file, directory by directory
// and mask by mask, while the catalogue has room.
void ScanDirectories(FileSystem& fs, const Configuration& config, Catalogue& catalogue) {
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

// After a pass over the file information: sort and save, unless the user
// stopped the pass.
std::optional<int> Finish(PassResult pass_result, StartupState& state, Catalogue& catalogue,
                          FileSystem& fs, const std::string& data_path) {
  if (pass_result == PassResult::Stopped) {
    cputs(kProgramAborted);
    return 0;
  }
  catalogue.SortMode = ExtensionOrder;
  catalogue.ResetViews();
  cputs(kSorting);
  SortCatalogue(catalogue);
  // A data file that cannot be written costs only the next start's time.
  WriteDataFile(catalogue, state.config.Dirs, fs, data_path);
  return std::nullopt;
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

std::optional<int> PrepareCatalogue(StartupState& state, Catalogue& catalogue, FileSystem& fs,
                                    Launcher& launcher) {
  Configuration& config = state.config;

  // 1. The data file sits beside the configuration file by default.
  if (!config.DataFileGiven) {
    PathParts parts = SplitPath(state.ConfigFileName);
    config.DataFile = parts.drive + parts.dir + parts.name + ".DAT";
  }
  // 2.
  const size_t configured_dirs = config.ConfiguredDirs.size();

  // 3. Check the data file against the configuration and the disk.
  DataFileStatus first_reading = DataFileStatus::Refused;
  // The name is shown in upper case once the file was found, but the file is
  // read, deleted and written again under its own host name: on a
  // case-sensitive host a rebuild would otherwise rename it.
  std::string data_path = config.DataFile;
  if (fileexists(fs, config.DataFile.c_str())) {
    if (std::optional<std::string> host = fs.resolve(config.DataFile)) data_path = *host;
    config.DataFile = dos_upper(config.DataFile);
    cprintf(kUsingDataFile, utf8_to_cp437(config.DataFile).c_str());
    first_reading = ReadAndReportDataFile(catalogue, config.Dirs, fs, data_path, true).status;
    if (first_reading == DataFileStatus::Refused) {
      state.ForcedRebuild = true;
    } else if (!state.ForcedRebuild) {
      if (config.Dirs.size() != configured_dirs) {
        cputs(kDirCountDiffers);
        config.Dirs = config.ConfiguredDirs;
        cputs(kForcingRebuild);
        state.ForcedRebuild = true;
      } else {
        cputs(kCheckingFileCount);
        if (CountFiles(fs, config) != catalogue.RecordCount) {
          cputs(kFileCountDiffers);
          cputs(kForcingRebuild);
          state.ForcedRebuild = true;
        }
      }
    }
  }

  for (;;) {
    // 4. A rebuild starts from no data file at all.
    if (state.ForcedRebuild && fileexists(fs, data_path.c_str())) {
      cprintf(kDeletingDataFile, utf8_to_cp437(config.DataFile).c_str());
      fs.remove(data_path);
    }
    // 5. The data file passed every check: its second reading is the catalogue.
    // (A data file that could not be deleted is not read again: it is rebuilt.)
    if (!state.ForcedRebuild && fileexists(fs, data_path.c_str())) {
      if (ReadAndReportDataFile(catalogue, config.Dirs, fs, data_path, false).status ==
          DataFileStatus::Refused) {
        state.ForcedRebuild = true;
        continue;
      }
      break;
    }
    // 6. Rebuild from the configured directories.
    cprintf(kCreatingDataFile, utf8_to_cp437(config.DataFile).c_str());
    config.Dirs = config.ConfiguredDirs;
    catalogue.ReleaseRecords();
    catalogue.ResetViews();
    ScanDirectories(fs, config, catalogue);
    if (catalogue.RecordCount == 0) {
      cputs(kNoFilesFound);
      return 255;
    }
    // 7.
    cputs(kReadingInformation);
    if (auto end = Finish(ReadFileInformation(catalogue, config.Dirs, fs, PassProgressOnConsole),
                          state, catalogue, fs, data_path))
      return end;
    break;
  }

  // 8. An older structure, or the user's wish, has the information read again.
  if (first_reading == DataFileStatus::Converted || state.ForcedRescan) {
    if (!state.ForcedRescan) cputs(kNewStructure);
    cputs(kRereadingInformation);
    if (auto end = Finish(ReadFileInformation(catalogue, config.Dirs, fs, PassProgressOnConsole),
                          state, catalogue, fs, data_path))
      return end;
  }

  // 9. The browser's video mode.
  if (config.VMode != VideoModeNotSet) {
    textmode(static_cast<uint8_t>(config.VMode & 0xFF));
    state.geometry = ComputeListGeometry(ScreenInfo().cols, ScreenInfo().rows);
  }

  // 10. The player's directory. The command keeps its letter case: on a
  // case-sensitive host an upper-cased command line would run something else.
  PathParts player = SplitPath(config.Player);
  state.PlayerDir = player.drive + player.dir;
  if (!state.PlayerDir.empty() && state.PlayerDir.back() == '/') state.PlayerDir.pop_back();

  // 11. The launcher keeps nothing resident and may swap anywhere.
  launcher.SetResidentSize(0);
  launcher.Init(config.SwapDir, 0xFF);
  return std::nullopt;
}

}  // namespace sonapick
