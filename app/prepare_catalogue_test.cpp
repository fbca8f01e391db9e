#include "app/prepare_catalogue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "catalogue/data_file.h"
#include "console/console.h"
#include "console/control_codes.h"
#include "console/test_screen.h"
#include "platform/memory_file_system.h"
#include "platform/memory_screen_device.h"

namespace sonapick {
namespace {

class NullRunner : public ProcessRunner {
 public:
  int run(const std::string&, const std::vector<std::string>&) override { return 0; }
};

// The printed log without its colour codes, bells and spinner steps (a
// character and a backspace; the spinner's state outlives each test).
std::string Plain(const std::string& tap) {
  std::string out;
  for (size_t i = 0; i < tap.size(); ++i) {
    if (tap[i] == '\x16' && i + 3 < tap.size() && tap[i + 1] == '\x01' && tap[i + 2] == '\x10') {
      i += 3;
      continue;
    }
    if (i + 1 < tap.size() && tap[i + 1] == '\b') {
      ++i;
      continue;
    }
    if (tap[i] == '\x07') continue;
    out += tap[i];
  }
  return out;
}

// The printed log with its colour codes, bells and line ends, without the
// spinner steps.
std::string WithoutSpinner(const std::string& tap) {
  std::string out;
  for (size_t i = 0; i < tap.size(); ++i) {
    if (i + 1 < tap.size() && tap[i + 1] == '\b') {
      ++i;
      continue;
    }
    out += tap[i];
  }
  return out;
}

// A small module: "M.K." at 1080 makes it a 31-instrument module.
MemoryFileSystem::Bytes Module(const char* title) {
  MemoryFileSystem::Bytes bytes(2048, 0);
  for (size_t i = 0; title[i] && i < 20; ++i) bytes[i] = static_cast<uint8_t>(title[i]);
  bytes[1080] = 'M';
  bytes[1081] = '.';
  bytes[1082] = 'K';
  bytes[1083] = '.';
  return bytes;
}

class PrepareCatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs_.add_file("/MODS/ONE.MOD", Module("one"));
    fs_.add_file("/MODS/TWO.MOD", Module("two"));
    fs_.add_file("/MODS/SONG.S3M", MemoryFileSystem::Bytes(100, 0));
    fs_.add_file("/MORE/THREE.MOD", Module("three"));
  }

  StartupState State(bool rebuild = false, bool rescan = false) {
    StartupState state;
    state.ConfigFileName = "/CFG/SONAPICK.CFG";
    state.config.Player = "/usr/bin/player";
    state.config.Masks = {"*.MOD", "*.S3M"};
    state.config.Dirs = {"/MODS", "/MORE"};
    state.ForcedRebuild = rebuild;
    state.ForcedRescan = rescan;
    return state;
  }

  // One start: the log it prints and how it ends.
  std::string Run(StartupState state, std::optional<int>* end = nullptr) {
    Catalogue catalogue;
    NullRunner runner;
    Launcher launcher(&runner);
    std::string tap;
    console_.console.set_tap(&tap);
    PreparedCatalogue prepared(catalogue);
    auto result = PrepareCatalogue(state, prepared, fs_, launcher);
    console_.console.set_tap(nullptr);
    if (end) *end = result;
    last_count_ = catalogue.RecordCount;
    raw_ = WithoutSpinner(tap);
    return Plain(tap);
  }

  MemoryScreenDevice device_{80, 25};
  testing::CurrentConsole console_{&device_};
  MemoryFileSystem fs_;
  int last_count_ = 0;
  std::string raw_;  // the last run's log, colour codes and bells included
};

constexpr char kFirstRunLog[] =
    "Creating Data File: /CFG/SONAPICK.DAT\n"
    "Scanning /MODS/*.MOD...Found: 2\n"
    "Scanning /MODS/*.S3M...Found: 1\n"
    "Scanning /MORE/*.MOD...Found: 1\n"
    "Scanning /MORE/*.S3M...Found: 0\n"
    "Reading File Information... \n"
    "Sorting File Information...";
constexpr char kReuseLog[] =
    "Using Data File: /CFG/SONAPICK.DAT\n"
    "Data File Version: 2.01\n"
    "Checking File Count...\n";
constexpr char kDataFile[] = "/CFG/SONAPICK.DAT";

TEST_F(PrepareCatalogueTest, FirstRunScansIdentifiesSortsAndSaves) {
  std::optional<int> end;
  EXPECT_EQ(Run(State(), &end), kFirstRunLog);
  EXPECT_FALSE(end.has_value());
  EXPECT_EQ(last_count_, 4);
  EXPECT_EQ(fs_.contents(kDataFile).size(), 14u + 260 * 2 + 80 * 4);
}

TEST_F(PrepareCatalogueTest, UnchangedFilesReuseTheDataFileAndOpenNoMusicFile) {
  Run(State());
  fs_.opens = 0;
  fs_.creates = 0;
  EXPECT_EQ(Run(State()), kReuseLog);
  EXPECT_EQ(last_count_, 4);
  EXPECT_EQ(fs_.opens, 2) << "the data file is read twice, and nothing else is opened";
  EXPECT_EQ(fs_.creates, 0);
}

// The data file of the first run, rewritten in an older structure.
MemoryFileSystem::Bytes Downgrade(const MemoryFileSystem::Bytes& current, int major, int minor) {
  const size_t header = 14 + 260 * 2;
  const size_t stored = major == 1 ? 60 : 61;
  MemoryFileSystem::Bytes old(current.begin(), current.begin() + header);
  old[8] = static_cast<uint8_t>(major);
  old[9] = static_cast<uint8_t>(minor);
  for (size_t at = header; at + 80 <= current.size(); at += 80)
    old.insert(old.end(), current.begin() + at, current.begin() + at + stored);
  return old;
}

TEST_F(PrepareCatalogueTest, OlderStructuresAreReusedReadAgainAndSavedAsCurrent) {
  for (auto [major, minor] : {std::pair{1, 0}, std::pair{2, 0}}) {
    Run(State());
    MemoryFileSystem::Bytes current = fs_.contents(kDataFile);
    fs_.add_file(kDataFile, Downgrade(current, major, minor));
    std::string version = "Data File Version: " + std::to_string(major) + ".00\n";
    EXPECT_EQ(Run(State()), "Using Data File: /CFG/SONAPICK.DAT\n" + version +
                                "Checking File Count...\n"
                                "New Data File Structure...Re-reading File Information... \n"
                                "Sorting File Information...");
    EXPECT_EQ(fs_.contents(kDataFile), current) << "version " << major << "." << minor;
  }
}

TEST_F(PrepareCatalogueTest, SwitchesForceARebuildOrARescan) {
  Run(State());
  EXPECT_EQ(Run(State(/*rebuild=*/true)), std::string(kReuseLog, strlen(kReuseLog) - 23) +
                                              "Deleting Data File: /CFG/SONAPICK.DAT\n" +
                                              kFirstRunLog);
  EXPECT_EQ(
      Run(State(false, /*rescan=*/true)),
      std::string(kReuseLog) + "Re-reading File Information... \nSorting File Information...");
}

TEST_F(PrepareCatalogueTest, ChangedCollectionsAreRebuilt) {
  Run(State());
  fs_.add_file("/MORE/FOUR.MOD", Module("four"));
  EXPECT_EQ(Run(State()), std::string(kReuseLog) +
                              "Number of files in data file is different than actual files found.\n"
                              "Forcing Data File Reconstruction...\n"
                              "Deleting Data File: /CFG/SONAPICK.DAT\n"
                              "Creating Data File: /CFG/SONAPICK.DAT\n"
                              "Scanning /MODS/*.MOD...Found: 2\n"
                              "Scanning /MODS/*.S3M...Found: 1\n"
                              "Scanning /MORE/*.MOD...Found: 2\n"
                              "Scanning /MORE/*.S3M...Found: 0\n"
                              "Reading File Information... \n"
                              "Sorting File Information...");
  EXPECT_EQ(last_count_, 5);

  StartupState one_dir = State();
  one_dir.config.Dirs = {"/MODS"};
  std::string log = Run(one_dir);
  EXPECT_EQ(log.substr(0, log.find("Creating")),
            "Using Data File: /CFG/SONAPICK.DAT\n"
            "Data File Version: 2.01\n"
            "Number of directories in data file is different than actual specified\n"
            "in config file.\n"
            "Forcing Data File Reconstruction...\n"
            "Deleting Data File: /CFG/SONAPICK.DAT\n");
  EXPECT_EQ(last_count_, 3);
}

TEST_F(PrepareCatalogueTest, ACorruptDataFileIsDeletedAndRebuilt) {
  fs_.add_file(kDataFile, std::string_view("SNPKcaX\0\2\1", 10));
  EXPECT_EQ(Run(State()), std::string("Using Data File: /CFG/SONAPICK.DAT\n"
                                      "Invalid Data File Format!\n"
                                      "Deleting Data File: /CFG/SONAPICK.DAT\n") +
                              kFirstRunLog);
}

TEST_F(PrepareCatalogueTest, ReadOnlyFilesAreNeitherCatalogedNorCounted) {
  fs_.add_file("/MODS/LOCKED.MOD", Module("locked"), {.read_only = true});
  Run(State());
  EXPECT_EQ(last_count_, 4);
  EXPECT_EQ(Run(State()), kReuseLog);
}

TEST_F(PrepareCatalogueTest, AFullCatalogueTakesTheFirst4096FilesAndIsReused) {
  for (int i = 0; i < 4100; ++i) fs_.add_file("/MODS/F" + std::to_string(i) + ".MOD", "x");
  std::string log = Run(State());
  EXPECT_EQ(last_count_, MaxRecords);
  EXPECT_NE(log.find("Scanning /MODS/*.MOD...Found: 4096\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("Scanning /MODS/*.S3M"), std::string::npos) << "nothing after the 4096th";
  EXPECT_EQ(Run(State()), kReuseLog);
  EXPECT_EQ(last_count_, MaxRecords);
}

TEST_F(PrepareCatalogueTest, EscDuringThePassEndsTheProgramWithoutSaving) {
  Run(State());
  device_.keys.push_back(0x011B);
  std::optional<int> end;
  std::string log = Run(State(/*rebuild=*/true), &end);
  EXPECT_EQ(end, std::optional<int>(0));
  EXPECT_NE(log.find("Reading File Information... \nProgram Aborted!\n"), std::string::npos) << log;
  EXPECT_FALSE(fs_.exists(kDataFile)) << "the old data file was deleted by the rebuild";
}

TEST_F(PrepareCatalogueTest, NoFilesFoundEndsWith255) {
  StartupState state = State();
  state.config.Masks = {"*.XM"};
  std::optional<int> end;
  std::string log = Run(state, &end);
  EXPECT_EQ(end, std::optional<int>(255));
  EXPECT_NE(log.find("No Files Found!\n"), std::string::npos) << log;
}

TEST_F(PrepareCatalogueTest, AnUnwritableDataFileLeavesTheCatalogueInMemory) {
  fs_.fail_create = true;
  std::optional<int> end;
  EXPECT_EQ(Run(State(), &end), kFirstRunLog);
  EXPECT_FALSE(end.has_value());
  EXPECT_EQ(last_count_, 4);
}

TEST_F(PrepareCatalogueTest, FinalPreparations) {
  StartupState state = State();
  state.config.VMode = 0x0155;  // only the low byte counts: 132x25
  state.config.Player = "/opt/Players/mp -x";
  state.config.SwapDir = "/var/swap";
  Catalogue catalogue;
  NullRunner runner;
  Launcher launcher(&runner);
  launcher.SetResidentSize(100);  // so that the reset to 0 shows
  PreparedCatalogue prepared(catalogue);
  ASSERT_FALSE(PrepareCatalogue(state, prepared, fs_, launcher).has_value());
  ASSERT_FALSE(device_.modes.empty());
  EXPECT_EQ(device_.modes.back(), 0x55);
  EXPECT_EQ(state.geometry.Width, 93);
  EXPECT_EQ(state.geometry.Bottom, 21);
  EXPECT_EQ(state.PlayerDir, "/opt/Players");
  EXPECT_EQ(state.config.Player, "/opt/Players/mp -x") << "the command keeps its case";
  EXPECT_EQ(launcher.resident_size(), 0);
  EXPECT_EQ(launcher.swap_directory(), "/var/swap");
  EXPECT_EQ(launcher.swap_types(), 0xFF) << "every swap type allowed";
}

// Every message of the log, byte for byte: its colours, where the bell rings
// and which lines end.
TEST_F(PrepareCatalogueTest, TheLogCarriesItsColoursBellsAndLineEnds) {
  const std::string creating =
      ATTR_83 "Creating Data File" ATTR_8F ": " ATTR_8E "/CFG/SONAPICK.DAT" CC_LF;
  const std::string using_file =
      ATTR_83 "Using Data File" ATTR_8F ": " ATTR_8E "/CFG/SONAPICK.DAT" CC_LF ATTR_83
              "Data File Version" ATTR_8F ": " ATTR_8E "2.01" CC_LF;
  const std::string deleting =
      ATTR_83 "Deleting Data File" ATTR_8F ": " ATTR_8E "/CFG/SONAPICK.DAT" CC_LF;
  const std::string forcing = ATTR_83 "Forcing Data File Reconstruction" ATTR_8F "..." CC_LF;
  const std::string reading = ATTR_83 "Reading File Information" ATTR_8F "...";
  const std::string sorting = ATTR_83 " " CC_LF "Sorting File Information" ATTR_8F "...";
  auto scanning = [](const char* pattern, const char* found) {
    return std::string(ATTR_83 "Scanning " ATTR_8E) + pattern +
           ATTR_8F "..." ATTR_83 "Found" ATTR_8F ": " ATTR_8E + found + CC_LF;
  };

  Run(State());
  EXPECT_EQ(raw_, creating + scanning("/MODS/*.MOD", "2") + scanning("/MODS/*.S3M", "1") +
                      scanning("/MORE/*.MOD", "1") + scanning("/MORE/*.S3M", "0") + reading +
                      sorting);

  fs_.add_file(kDataFile, Downgrade(fs_.contents(kDataFile), 2, 0));
  Run(State());
  EXPECT_EQ(raw_.substr(raw_.find(ATTR_83 "Checking")),
            ATTR_83 "Checking File Count" ATTR_8F "..." CC_LF ATTR_8B
                    "New Data File Structure" ATTR_8F "..." ATTR_83
                    "Re-reading File Information" ATTR_8F "..." +
                sorting);

  fs_.add_file("/MORE/FOUR.MOD", Module("four"));
  Run(State());
  EXPECT_EQ(raw_.substr(0, raw_.find(creating)),
            using_file +
                ATTR_83 "Checking File Count" ATTR_8F "..." CC_LF ATTR_84
                        "Number of files in data file is different than actual files "
                        "found" ATTR_8F "." CC_LF +
                forcing + deleting);

  StartupState one_dir = State();
  one_dir.config.Dirs = {"/MODS"};
  Run(one_dir);
  EXPECT_EQ(raw_.substr(0, raw_.find(creating)),
            using_file +
                ATTR_84
                "Number of directories in data file is different than actual specified" CC_LF
                "in config file" ATTR_8F "." CC_LF +
                forcing + deleting);

  device_.keys.push_back(0x011B);
  Run(State(/*rebuild=*/true));
  EXPECT_EQ(raw_.substr(raw_.find(reading)),
            reading + ATTR_84 " " CC_LF "Program Aborted" ATTR_8F "!" CC_BEL CC_LF);

  StartupState nothing = State();
  nothing.config.Masks = {"*.XM"};
  Run(nothing);
  EXPECT_EQ(raw_, creating + scanning("/MODS/*.XM", "0") + scanning("/MORE/*.XM", "0") +
                      ATTR_84 CC_BEL "No Files Found" ATTR_8F "!" CC_LF);
}

// The re-reading of an older structure or of switch u also follows a
// rebuild: the information is then read twice.
TEST_F(PrepareCatalogueTest, ARebuildIsReadAgainAfterAnOlderStructureOrSwitchU) {
  struct Case {
    const char* what;
    bool older_and_changed;  // a 1.0 data file, and a file added since
    bool rebuild, rescan;
    const char* ending;
  } cases[] = {
      {"1.0 data file, one file more", true, false, false,
       "Reading File Information... \nSorting File Information..."
       "New Data File Structure...Re-reading File Information... \nSorting File Information..."},
      {"switches r and u", false, true, true,
       "Reading File Information... \nSorting File Information..."
       "Re-reading File Information... \nSorting File Information..."},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    fs_.remove(kDataFile);
    fs_.remove("/MORE/FOUR.MOD");
    Run(State());
    if (k.older_and_changed) {
      fs_.add_file(kDataFile, Downgrade(fs_.contents(kDataFile), 1, 0));
      fs_.add_file("/MORE/FOUR.MOD", Module("four"));
    }
    std::string log = Run(State(k.rebuild, k.rescan));
    ASSERT_GE(log.size(), strlen(k.ending)) << log;
    EXPECT_EQ(log.substr(log.size() - strlen(k.ending)), k.ending) << log;
    MemoryFileSystem::Bytes saved = fs_.contents(kDataFile);
    ASSERT_GE(saved.size(), 10u);
    EXPECT_EQ(saved[8] * 256 + saved[9], 0x0201) << "saved in the current structure";
  }
}

// Switch r skips the checks, yet the rebuild scans the configured directories
// and saves their number, not the data file's.
TEST_F(PrepareCatalogueTest, SwitchRRebuildsFromTheConfiguredDirectories) {
  Run(State());
  StartupState one_dir = State(/*rebuild=*/true);
  one_dir.config.Dirs = {"/MODS"};
  std::string log = Run(one_dir);
  EXPECT_EQ(log.find("Number of directories"), std::string::npos) << log;
  EXPECT_EQ(log.find("/MORE"), std::string::npos) << log;
  EXPECT_EQ(last_count_, 3);
  MemoryFileSystem::Bytes saved = fs_.contents(kDataFile);
  ASSERT_EQ(saved.size(), 14u + 260 + 80 * 3);
  EXPECT_EQ(saved[10] | saved[11] << 8, 1) << "one directory saved";
}

}  // namespace
}  // namespace sonapick
