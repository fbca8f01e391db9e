/*
 * Plays whole start-ups through Prepare and checks what they leave behind: the log, the way they
 * end, the number of records, the files opened or created and the bytes of the saved data file. In
 * the fixture tests the file system outlives a start while the catalogue does not, so one start
 * saves a data file and the next finds it, reuses it or throws it out. The order of the starts is
 * therefore part of such a test. The tests named OnTheHost use real files in a temporary
 * directory, where letter case and symbolic links matter.
 */
#include "app/prepare_catalogue.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "app/test_preparation.h"
#include "catalogue/data_file.h"
#include "console/console.h"
#include "console/control_codes.h"
#include "platform/files/dos_fs_posix.h"
#include "platform/files/dos_names.h"
#include "platform/files/memory_file_system.h"
#include "platform/terminal/memory_screen_device.h"

namespace sonapick {
namespace {

// Holds the disk, the screen and the results of the last start. Whatever a start saves stays in
// fs_ for the next one, but gtest builds a new fixture for each test, so nothing passes between
// tests.
class PrepareCatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // With the masks of State, /MODS gives two *.MOD and one *.S3M, and /MORE one *.MOD: the
    // expected counts rest on these four files. Some tests call SetUp again to put back a file
    // they removed; it does not take away files added since.
    fs_.add_file("/MODS/ONE.MOD", Module("one"));
    fs_.add_file("/MODS/TWO.MOD", Module("two"));
    fs_.add_file("/MODS/SONG.S3M", MemoryFileSystem::Bytes(100, 0));
    fs_.add_file("/MORE/THREE.MOD", Module("three"));
  }

  // SetUp creates no configuration file: the settings go straight into the request, and the name
  // serves to derive the data file, /CFG/SONAPICK.CFG giving /CFG/SONAPICK.DAT. The order of Dirs
  // and Masks is the order of the "Scanning" lines. rebuild is switch r, rescan switch u.
  Request State(bool rebuild = false, bool rescan = false) {
    Request state;
    state.ConfigFileName = "/CFG/SONAPICK.CFG";
    state.config.Player = "/usr/bin/player";
    state.config.Masks = {"*.MOD", "*.S3M"};
    state.config.Dirs = {"/MODS", "/MORE"};
    state.switches.ForcedRebuild = rebuild;
    state.switches.ForcedRescan = rescan;
    return state;
  }

  // One start: the log it prints and how it ends.
  std::string Run(const Request& state, std::optional<int>* end = nullptr) {
    // A new catalogue for each start, so its records can come only from the data file or a scan,
    // not from the start before.
    Catalogue catalogue;
    std::string tap;
    console_.set_tap(&tap);
    const CataloguePreparation result = Prepare(console_, state, catalogue, fs_);
    // The tap is a local string and the console a member that outlives it, so it is taken off
    // before Run returns.
    console_.set_tap(nullptr);
    if (end) *end = result.end;
    last_count_ = catalogue.RecordCount;
    last_rebuilt_ = result.rebuilt;
    raw_ = WithoutSpinner(tap);
    return Plain(tap);
  }

  // Declared before console_, which is built with its address; members are made in this order and
  // destroyed in reverse.
  MemoryScreenDevice device_{80, 25};
  Console console_{&device_};
  MemoryFileSystem fs_;
  int last_count_ = 0;
  bool last_rebuilt_ = false;
  std::string raw_;  // the last run's log, colour codes and bells included
};

// The blank and line end after "Reading File Information..." belong to the sorting message, which
// begins with them; that message itself ends without a line end.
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
  EXPECT_TRUE(last_rebuilt_);
  // 14 bytes of header, 260 for each of the two directories and 80 for each of the four records:
  // 14 + 520 + 320 = 854.
  EXPECT_EQ(fs_.contents(kDataFile).size(), 14u + 260 * 2 + 80 * 4);
}

TEST_F(PrepareCatalogueTest, UnchangedFilesReuseTheDataFileAndOpenNoMusicFile) {
  Run(State());
  // Cleared after the first start, so that the counts below are the second start's alone. That
  // start compares file counts from directory listings, which open no file.
  fs_.opens = 0;
  fs_.creates = 0;
  EXPECT_EQ(Run(State()), kReuseLog);
  EXPECT_EQ(last_count_, 4);
  EXPECT_FALSE(last_rebuilt_);
  EXPECT_EQ(fs_.opens, 1) << "the data file is read once, and nothing else is opened";
  EXPECT_EQ(fs_.creates, 0);
}

// The data file of the first run, rewritten in an older structure.
MemoryFileSystem::Bytes Downgrade(const MemoryFileSystem::Bytes& current, int major, int minor) {
  // Keeps the header and the two directory entries as they are, so this works only for a file
  // saved with two directories. Each 80-byte record is then cut to its first 60 bytes for major
  // version 1, or 61 otherwise: four records make 534 + 4 * 60 = 774 bytes, or 778.
  const size_t header = 14 + 260 * 2;
  const size_t stored = major == 1 ? 60 : 61;
  MemoryFileSystem::Bytes old(current.begin(), current.begin() + header);
  // The version lies in bytes 8 and 9, major first; the rest of the header is the same in the old
  // and the current file.
  old[8] = static_cast<uint8_t>(major);
  old[9] = static_cast<uint8_t>(minor);
  // Takes whole records only: the bound stops before a tail shorter than 80 bytes, which would be
  // read past its end.
  for (size_t at = header; at + 80 <= current.size(); at += 80)
    old.insert(old.end(), current.begin() + at, current.begin() + at + stored);
  return old;
}

TEST_F(PrepareCatalogueTest, OlderStructuresAreReusedReadAgainAndSavedAsCurrent) {
  for (auto [major, minor] : {std::pair{1, 0}, std::pair{2, 0}}) {
    // In the second round this start reuses the file that the first round saved as current, so
    // both rounds downgrade the same bytes.
    Run(State());
    MemoryFileSystem::Bytes current = fs_.contents(kDataFile);
    fs_.add_file(kDataFile, Downgrade(current, major, minor));
    std::string version = "Data File Version: " + std::to_string(major) + ".00\n";
    EXPECT_EQ(Run(State()), "Using Data File: /CFG/SONAPICK.DAT\n" + version +
                                "Checking File Count...\n"
                                "New Data File Structure...Re-reading File Information... \n"
                                "Sorting File Information...");
    // The bytes cut off by Downgrade must all come back: host names from the directory listings
    // (fill_host_names), the rest from reading the music files again.
    EXPECT_EQ(fs_.contents(kDataFile), current) << "version " << major << "." << minor;
  }
}

TEST_F(PrepareCatalogueTest, SwitchesForceARebuildOrARescan) {
  Run(State());
  // The 23 characters dropped are the line "Checking File Count...\n". With switch r the data file
  // is still read, so its version is logged, but check_data_file returns before any count.
  EXPECT_EQ(Run(State(/*rebuild=*/true)), std::string(kReuseLog, strlen(kReuseLog) - 23) +
                                              "Deleting Data File: /CFG/SONAPICK.DAT\n" +
                                              kFirstRunLog);
  // The file is of the current structure and switch u asked for the reading, so "New Data File
  // Structure..." does not appear.
  EXPECT_EQ(
      Run(State(false, /*rescan=*/true)),
      std::string(kReuseLog) + "Re-reading File Information... \nSorting File Information...");
  // The data file is opened once, and its reading tells that the rescan
  // changed nothing: nothing is written.
  fs_.opens = 0;
  // The data file's reading is handed on to WriteDataFile as check.seen, which lets it tell that
  // the bytes would be the same.
  fs_.creates = 0;
  Run(State(false, /*rescan=*/true));
  EXPECT_EQ(fs_.opens, 1 + 4) << "the data file and each of the four music files";
  EXPECT_EQ(fs_.creates, 0);
}

TEST_F(PrepareCatalogueTest, ChangedCollectionsAreRebuilt) {
  struct Case {
    const char* what;
    std::function<void(MemoryFileSystem&)> change;
    const char* scans;
    int count;
  } const cases[] = {
      {"a file added", [](MemoryFileSystem& fs) { fs.add_file("/MORE/FOUR.MOD", Module("four")); },
       "Scanning /MODS/*.MOD...Found: 2\n"
       "Scanning /MODS/*.S3M...Found: 1\n"
       "Scanning /MORE/*.MOD...Found: 2\n"
       "Scanning /MORE/*.S3M...Found: 0\n",
       5},
      {"a file removed", [](MemoryFileSystem& fs) { fs.remove("/MODS/TWO.MOD"); },
       "Scanning /MODS/*.MOD...Found: 1\n"
       "Scanning /MODS/*.S3M...Found: 1\n"
       "Scanning /MORE/*.MOD...Found: 1\n"
       "Scanning /MORE/*.S3M...Found: 0\n",
       3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Each round must begin from the same four files. SetUp brings back what a round removed, and
    // the next two lines take away the old data file and the added FOUR.MOD, which SetUp would
    // leave.
    SetUp();
    fs_.remove(kDataFile);
    fs_.remove("/MORE/FOUR.MOD");
    Run(State());
    k.change(fs_);
    EXPECT_EQ(Run(State()),
              std::string(kReuseLog) +
                  "Number of files in data file is different than actual files found.\n"
                  "Forcing Data File Reconstruction...\n"
                  "Deleting Data File: /CFG/SONAPICK.DAT\n"
                  "Creating Data File: /CFG/SONAPICK.DAT\n" +
                  k.scans +
                  "Reading File Information... \n"
                  "Sorting File Information...");
    EXPECT_EQ(last_count_, k.count);
  }

  // The last round left /MODS without TWO.MOD and a data file for two directories. TWO.MOD is put
  // back and the data file stays: the request for one directory must disagree with it.
  SetUp();
  Request one_dir = State();
  one_dir.config.Dirs = {"/MODS"};
  std::string log = Run(one_dir);
  // The number of directories, 2 against 1, is compared before any file is counted, so there is no
  // "Checking File Count..." line. The log is cut at "Creating" because the rebuild after it is
  // not the point here.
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
  // The length is given because the text holds a zero byte, at which a view made from the bare
  // literal would end. No version line is expected: read_and_report_data_file prints one only when
  // the reading gave a version.
  fs_.add_file(kDataFile, std::string_view("SNPKcaX\0\2\1", 10));
  EXPECT_EQ(Run(State()), std::string("Using Data File: /CFG/SONAPICK.DAT\n"
                                      "Invalid Data File Format!\n"
                                      "Deleting Data File: /CFG/SONAPICK.DAT\n") +
                              kFirstRunLog);
}

// Permissions are no attribute here: a collection on a read-only medium is
// catalogued whole, and its count matches at the next start.
TEST_F(PrepareCatalogueTest, FilesThatCannotBeWrittenAreCataloguedAndCounted) {
  fs_.add_file("/MODS/LOCKED.MOD", Module("locked"), {.read_only = true});
  Run(State());
  EXPECT_EQ(last_count_, 5);
  EXPECT_EQ(Run(State()), kReuseLog);
}

// Past the 4096 files of the old data file: every file is catalogued, and
// the data file, of the structure that holds them, is reused.
TEST_F(PrepareCatalogueTest, MoreThan4096FilesAreCataloguedWholeAndReused) {
  // The new names join the two *.MOD files of SetUp, hence 40002 for that mask; SONG.S3M and
  // THREE.MOD make the total 40004.
  for (int i = 0; i < 40000; ++i) fs_.add_file("/MODS/F" + std::to_string(i) + ".MOD", "x");
  std::string log = Run(State());
  EXPECT_EQ(last_count_, 40000 + 4);
  EXPECT_NE(log.find("Scanning /MODS/*.MOD...Found: 40002\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("Files Left Out"), std::string::npos) << log;
  std::string reuse = kReuseLog;
  // Only the version in the log differs from a small collection's: this many records are saved as
  // structure 3.00.
  reuse.replace(reuse.find("2.01"), 4, "3.00");
  EXPECT_EQ(Run(State()), reuse);
  EXPECT_EQ(last_count_, 40000 + 4);
}

TEST_F(PrepareCatalogueTest, EscDuringThePassEndsTheProgramWithoutSaving) {
  Run(State());
  // The code of Esc, queued before the start so that the identification pass finds it waiting.
  device_.keys.push_back(0x011B);
  std::optional<int> end;
  std::string log = Run(State(/*rebuild=*/true), &end);
  // An end of 0 is not the same as going on: the optional holds a value, so prepare_catalogue
  // returns at once and sort_and_save is not reached.
  EXPECT_EQ(end, std::optional<int>(0));
  EXPECT_NE(log.find("Reading File Information... \nProgram Aborted!\n"), std::string::npos) << log;
  EXPECT_FALSE(fs_.exists(kDataFile)) << "the old data file was deleted by the rebuild";
}

TEST_F(PrepareCatalogueTest, NoFilesFoundEndsWith255) {
  Request state = State();
  // No file matches, so the catalogue is still empty after the scan and rebuild returns 255 before
  // anything is identified or saved.
  state.config.Masks = {"*.XM"};
  std::optional<int> end;
  std::string log = Run(state, &end);
  EXPECT_EQ(end, std::optional<int>(255));
  EXPECT_NE(log.find("No Files Found!\n"), std::string::npos) << log;
}

TEST_F(PrepareCatalogueTest, AnUnwritableDataFileLeavesTheCatalogueInMemory) {
  // sort_and_save does not look at whether the write succeeded, so the log and the end are those
  // of a normal first start.
  fs_.fail_create = true;
  std::optional<int> end;
  EXPECT_EQ(Run(State(), &end), kFirstRunLog);
  EXPECT_FALSE(end.has_value());
  EXPECT_EQ(last_count_, 4);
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

  // The starts below form a chain, each using the data file the one before left: saved new,
  // downgraded and saved as current, rebuilt with a fifth file, rebuilt for one directory, then
  // deleted by the start that Esc stops.
  Run(State());
  EXPECT_EQ(raw_, creating + scanning("/MODS/*.MOD", "2") + scanning("/MODS/*.S3M", "1") +
                      scanning("/MORE/*.MOD", "1") + scanning("/MORE/*.S3M", "0") + reading +
                      sorting);

  fs_.add_file(kDataFile, Downgrade(fs_.contents(kDataFile), 2, 0));
  Run(State());
  // Compared from "Checking" on, since the version line before it says 2.00 here and not the 2.01
  // of using_file.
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

  Request one_dir = State();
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

  // The stopped start deleted the data file and saved none, so this log begins with "Creating" and
  // has no "Using" or "Deleting" line.
  Request nothing = State();
  nothing.config.Masks = {"*.XM"};
  Run(nothing);
  EXPECT_EQ(raw_, creating + scanning("/MODS/*.XM", "0") + scanning("/MORE/*.XM", "0") +
                      ATTR_84 CC_BEL "No Files Found" ATTR_8F "!" CC_LF);
}

// A data file that would be the configuration file itself is never read as
// a catalogue, deleted or written: the start ends before any of that.
TEST_F(PrepareCatalogueTest, ADataFileThatIsTheConfigurationIsRefused) {
  struct Case {
    const char* what;
    const char* config_file;
    const char* data_file;  // a DataFile line, or nullptr
    const char* shown;
  } const cases[] = {
      {"a configuration named .DAT, no DataFile line", "/CFG/SETTINGS.DAT", nullptr,
       "/CFG/SETTINGS.DAT"},
      {"DataFile names the configuration in other letters", "/CFG/SONAPICK.CFG",
       "/cfg/sonapick.cfg", "/CFG/SONAPICK.CFG"},
      {"DataFile names it through another path", "SETTINGS.CFG", "./settings.cfg",
       "./SETTINGS.CFG"},
      {"a relative configuration named .DAT", "settings.dat", nullptr, "SETTINGS.DAT"},
  };
  const std::string text = "Player /usr/bin/player\nMask *.MOD\n";
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The file must exist: refuse_configuration_as_data_file acts only when something is found at
    // the data file's path.
    fs_.add_file(k.config_file, text);
    Request state = State();
    state.ConfigFileName = k.config_file;
    if (k.data_file) {
      state.config.DataFile = k.data_file;
      state.config.data_file_given = true;
    }
    fs_.creates = 0;
    fs_.opens = 0;
    std::optional<int> end;
    EXPECT_EQ(Run(state, &end),
              std::string("Error!  Data File ") + k.shown + " is the configuration file!\n");
    EXPECT_EQ(raw_, std::string(ATTR_84 CC_BEL "Error!  Data File ") + k.shown +
                        " is the configuration file!" ATTR_87 CC_LF);
    EXPECT_EQ(end, std::optional<int>(255));
    EXPECT_EQ(fs_.contents(k.config_file), MemoryFileSystem::Bytes(text.begin(), text.end()));
    EXPECT_EQ(fs_.opens + fs_.creates, 0);
    // Needed by the last part of the test: a /CFG/SETTINGS.DAT left over from the first case would
    // be found as the data file of SETTINGS.CFG, and the log would begin with "Using".
    fs_.remove(k.config_file);
  }

  // Another data file beside it is used as always.
  fs_.add_file("/CFG/SETTINGS.CFG", text);
  Request state = State();
  state.ConfigFileName = "/CFG/SETTINGS.CFG";
  // 38 characters are the whole first line: 20 for "Creating Data File: ", 17 for the path and the
  // line end.
  EXPECT_EQ(Run(state).substr(0, 38), "Creating Data File: /CFG/SETTINGS.DAT\n");
}

// The data file beside the music is not music: the scan does not catalogue
// it and the count does not count it, so the next start reuses it.
TEST_F(PrepareCatalogueTest, ADataFileInAScannedDirectoryIsNeitherScannedNorCounted) {
  struct Case {
    const char* what;
    std::vector<std::string> dirs;
    const char* config_file;
    const char* data_file;  // a DataFile line, or nullptr
    const char* scans;
    int count;
  } const cases[] = {
      {"DataFile in a scanned directory",
       {"/MODS", "/MORE"},
       "/CFG/SONAPICK.CFG",
       "/MODS/CAT.DAT",
       "Scanning /MODS/*.*...Found: 3\n"
       "Scanning /MORE/*.*...Found: 1\n",
       4},
      {"the same directory written otherwise",
       {"/mods"},
       "/CFG/SONAPICK.CFG",
       "/MODS/CAT.DAT",
       "Scanning /mods/*.*...Found: 3\n",
       3},
      {"beside its configuration in the current directory",
       {"."},
       "SONAPICK.CFG",
       nullptr,
       "Scanning ./*.*...Found: 2\n",
       2},
      {"beside its configuration at the root",
       {""},
       "/SONAPICK.CFG",
       nullptr,
       "Scanning /*.*...Found: 2\n",
       2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    MemoryFileSystem fresh;
    // A whole new disk for each case, since the data files lie in different directories and would
    // be caught by the *.* mask of a later case.
    fs_ = std::move(fresh);
    SetUp();
    // One module in the current directory and one at the root, for the last two cases. There the
    // configuration file matches *.* as well and is catalogued, which makes 2 files; only the data
    // file is kept out.
    fs_.add_file("ONE.MOD", Module("one"));
    fs_.add_file("/ONE.MOD", Module("one"));
    fs_.add_file(k.config_file, "configuration");
    Request state = State();
    state.ConfigFileName = k.config_file;
    state.config.Dirs = k.dirs;
    state.config.Masks = {"*.*"};
    if (k.data_file) {
      state.config.DataFile = k.data_file;
      state.config.data_file_given = true;
    }
    const std::string first = Run(state);
    EXPECT_NE(first.find(k.scans), std::string::npos) << first;
    EXPECT_EQ(last_count_, k.count);
    fs_.opens = 0;
    // The second start is the one that matters: the first found no data file to leave out. Were it
    // counted now, the first case would find 5 files against 4 records and rebuild.
    const std::string second = Run(state);
    EXPECT_EQ(second.find("Creating"), std::string::npos) << second;
    EXPECT_NE(second.find("Checking File Count...\n"), std::string::npos) << second;
    EXPECT_EQ(last_count_, k.count);
    EXPECT_EQ(fs_.opens, 1) << "the data file once, and no music file";
  }
}

// Nor is the play file beside the default player: a player kept among the
// music does not have its play file catalogued, nor a rebuild forced by it.
TEST_F(PrepareCatalogueTest, ThePlayFileBesideThePlayerIsNeitherScannedNorCounted) {
  Request state = State();
  // The player's directory decides where the play file is looked for, here /MODS. The scan finds 3
  // files there, ONE.MOD, TWO.MOD and SONG.S3M, though four match *.*.
  state.config.Player = "/MODS/mp";
  state.config.Masks = {"*.*"};
  fs_.add_file("/MODS/SNPKPLAY.BAT", "@echo off\nexit\n");
  EXPECT_NE(Run(state).find("Scanning /MODS/*.*...Found: 3\n"), std::string::npos);
  // Other text in the play file, as after playing something, must not upset the count either.
  fs_.add_file("/MODS/SNPKPLAY.BAT", "@echo off\nmp 'x'\nexit\n");
  EXPECT_EQ(Run(state), kReuseLog);
  EXPECT_EQ(last_count_, 4);
}

// A data file name longer than the 512-byte print buffer keeps its lines
// whole, line ends included.
TEST_F(PrepareCatalogueTest, ALongDataFileNameKeepsItsLineEnds) {
  // 520 letters make the directory alone longer than the buffer, so a name sent through cprintf
  // would lose its end and the line end with it.
  const std::string dir = "/" + std::string(520, 'D');
  Request state = State();
  state.ConfigFileName = dir + "/SONAPICK.CFG";
  const std::string creating = "Creating Data File: " + dir + "/SONAPICK.DAT\n";
  EXPECT_EQ(Run(state).substr(0, creating.size()), creating);
  // Seven bytes that cannot be a data file, so that the second start prints all three lines that
  // carry the name: Using, Deleting and Creating.
  fs_.add_file(dir + "/SONAPICK.DAT", "damaged");
  const std::string refused =
      "Using Data File: " + dir +
      "/SONAPICK.DAT\nInvalid Data File Format!\nDeleting Data File: " + dir + "/SONAPICK.DAT\n" +
      creating;
  EXPECT_EQ(Run(state).substr(0, refused.size()), refused);
}

// A hidden data file (~/.cache/.sonapick.dat) is found and reused.
TEST_F(PrepareCatalogueTest, AHiddenDataFileIsReused) {
  Request state = State();
  state.config.DataFile = "/CACHE/.SONAPICK.DAT";
  state.config.data_file_given = true;
  Run(state);
  // Puts the same bytes back with the hidden flag, which the first start did not set. The kOwnFile
  // search finds hidden files too; if it did not, the log would begin with "Creating".
  fs_.add_file("/CACHE/.SONAPICK.DAT", fs_.contents("/CACHE/.SONAPICK.DAT"), {.hidden = true});
  EXPECT_EQ(Run(state),
            "Using Data File: /CACHE/.SONAPICK.DAT\n"
            "Data File Version: 2.01\n"
            "Checking File Count...\n");
}

// One start on the host's file system: the log it prints.
std::string StartOnTheHost(const std::string& config_file, const std::string& data_file,
                           const std::vector<std::string>& dirs) {
  MemoryScreenDevice device{80, 25};
  Console console{&device};
  PosixFileSystem fs;
  Request state;
  state.ConfigFileName = config_file;
  state.config.Player = "/bin/true";
  state.config.Masks = {"*.MOD"};
  state.config.Dirs = dirs;
  // An empty data_file stands for a configuration without a DataFile line, so that
  // choose_data_file derives the name.
  if (!data_file.empty()) {
    state.config.DataFile = data_file;
    state.config.data_file_given = true;
  }
  Catalogue catalogue;
  std::string tap;
  console.set_tap(&tap);
  EXPECT_FALSE(Prepare(console, state, catalogue, fs).end.has_value()) << tap;
  console.set_tap(nullptr);
  return Plain(tap);
}

void WriteModule(const std::string& path) {
  MemoryFileSystem::Bytes module = Module("one");
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(module.data()), module.size());
}

std::string HostFileText(const std::string& path) {
  // A file that cannot be opened reads as an empty string, so a comparison with its expected text
  // fails and does not crash.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// On the host: the data file takes the host name of the configuration it is
// derived from, so of two case twins the one the program came from is used;
// and a link where the data file goes is replaced, not written through.
TEST(PrepareCatalogueOnTheHost, TheDataFileIsTheProgramsOwn) {
  namespace stdfs = std::filesystem;
  // A writable array, because mkdtemp puts the directory's real name in place of the X's.
  char templ[] = "/tmp/prepare_test_XXXXXX";
  ASSERT_NE(::mkdtemp(templ), nullptr);
  const std::string root = templ;
  // bin and BIN are two directories only where the file system tells letter case apart, which this
  // test needs.
  stdfs::create_directories(root + "/bin");
  stdfs::create_directories(root + "/BIN");
  stdfs::create_directories(root + "/music");
  std::ofstream(root + "/bin/sonapick.cfg") << "config\n";
  std::ofstream(root + "/BIN/SONAPICK.CFG") << "twin\n";
  WriteModule(root + "/music/one.mod");
  auto start = [&root](const std::string& config_file, const std::string& data_file) {
    return StartOnTheHost(config_file, data_file, {root + "/music"});
  };

  // The name the start-up derives from bin/sonapick: bin/sonapick.CFG.
  std::string log = start(root + "/bin/sonapick.CFG", "");
  // No file is called sonapick.CFG: resolve finds sonapick.cfg in bin, and its lower-case
  // extension gives ".dat". Without that step the name would be sonapick.DAT.
  EXPECT_TRUE(stdfs::is_regular_file(root + "/bin/sonapick.dat")) << log;
  EXPECT_FALSE(stdfs::exists(root + "/BIN/SONAPICK.DAT"));
  EXPECT_FALSE(stdfs::exists(root + "/bin/.sonapick.dat.new"));
  log = start(root + "/bin/sonapick.CFG", "");
  EXPECT_NE(log.find("Checking File Count"), std::string::npos) << log;
  EXPECT_EQ(log.find("Creating"), std::string::npos) << log;

  // A dot file's data file keeps the whole name.
  std::ofstream(root + "/.sonapickrc") << "config\n";
  // Splitting at the last dot leaves an empty name and ".sonapickrc" as extension;
  // choose_data_file swaps the two and adds ".dat". The log shows the derived path in upper case,
  // directory included, hence dos_upper(root).
  log = start(root + "/.sonapickrc", "");
  EXPECT_NE(log.find("Creating Data File: " + dos_upper(root) + "/.SONAPICKRC.DAT\n"),
            std::string::npos)
      << log;
  EXPECT_TRUE(stdfs::is_regular_file(root + "/.sonapickrc.dat"));

  // A dangling link as the data file: replaced by the file, its target never made.
  stdfs::create_symlink(root + "/elsewhere.dat", root + "/link.dat");
  log = start(root + "/bin/sonapick.CFG", root + "/link.dat");
  EXPECT_NE(log.find("Creating Data File"), std::string::npos) << log;
  EXPECT_FALSE(stdfs::exists(root + "/elsewhere.dat"));
  // symlink_status looks at the entry itself without following it, so this proves that the link is
  // gone and not merely that it leads to a file.
  EXPECT_TRUE(stdfs::is_regular_file(stdfs::symlink_status(root + "/link.dat")));
  // After mkdtemp only EXPECT checks are used, so a failed one still reaches this clean-up.
  stdfs::remove_all(root);
}

// A user's own file that differs from the data file or its new sibling
// only in case is someone else's: it is neither read as the data file nor
// found invalid, deleted or replaced; the data file is written beside it.
TEST(PrepareCatalogueOnTheHost, CaseTwinsOfTheDataFileAreLeftAlone) {
  namespace stdfs = std::filesystem;
  char templ[] = "/tmp/prepare_test_XXXXXX";
  ASSERT_NE(::mkdtemp(templ), nullptr);
  const std::string root = templ;
  std::ofstream(root + "/CAT.DAT") << "my notes\n";
  std::ofstream(root + "/.CAT.DAT.NEW") << "a draft\n";
  WriteModule(root + "/one.mod");

  // The data file is looked for under its exact name, so CAT.DAT does not count as found.
  // Otherwise it would be read, called invalid and deleted, which the next two checks rule out.
  std::string log = StartOnTheHost(root + "/sonapick.cfg", root + "/cat.dat", {root});
  EXPECT_EQ(log.find("Invalid"), std::string::npos) << log;
  EXPECT_EQ(log.find("Deleting"), std::string::npos) << log;
  EXPECT_NE(log.find("Creating Data File"), std::string::npos) << log;
  EXPECT_TRUE(stdfs::is_regular_file(root + "/cat.dat"));
  // Now cat.dat and CAT.DAT lie side by side, and the start must pick cat.dat and reuse it.
  log = StartOnTheHost(root + "/sonapick.cfg", root + "/cat.dat", {root});
  EXPECT_NE(log.find("Checking File Count"), std::string::npos) << log;
  EXPECT_EQ(log.find("Creating"), std::string::npos) << log;
  EXPECT_EQ(HostFileText(root + "/CAT.DAT"), "my notes\n");
  EXPECT_EQ(HostFileText(root + "/.CAT.DAT.NEW"), "a draft\n");
  stdfs::remove_all(root);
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
    // Back to the four files and no data file, so that the next start saves a current one whatever
    // the round before left.
    fs_.remove(kDataFile);
    fs_.remove("/MORE/FOUR.MOD");
    Run(State());
    if (k.older_and_changed) {
      // The fifth file makes the count differ, 5 against 4, which forces the rebuild. The check
      // still carries the status Converted from the first reading, and prepare_catalogue tests
      // that status after the rebuild, so the information is read a second time.
      fs_.add_file(kDataFile, Downgrade(fs_.contents(kDataFile), 1, 0));
      fs_.add_file("/MORE/FOUR.MOD", Module("four"));
    }
    std::string log = Run(State(k.rebuild, k.rescan));
    // Stops the test on a log shorter than the ending: the subtraction below is unsigned and would
    // wrap to a huge position.
    ASSERT_GE(log.size(), strlen(k.ending)) << log;
    EXPECT_EQ(log.substr(log.size() - strlen(k.ending)), k.ending) << log;
    MemoryFileSystem::Bytes saved = fs_.contents(kDataFile);
    ASSERT_GE(saved.size(), 10u);
    // Major times 256 plus minor: version 2.01 gives 2 * 256 + 1 = 513, which is 0x0201.
    EXPECT_EQ(saved[8] * 256 + saved[9], 0x0201) << "saved in the current structure";
  }
}

// Switch r skips the checks, yet the rebuild scans the configured directories
// and saves their number, not the data file's.
TEST_F(PrepareCatalogueTest, SwitchRRebuildsFromTheConfiguredDirectories) {
  Run(State());
  // The data file on disk lists two directories, the request one. With switch r check_data_file
  // returns before comparing them, and rebuild clears the list it read before scanning.
  Request one_dir = State(/*rebuild=*/true);
  one_dir.config.Dirs = {"/MODS"};
  std::string log = Run(one_dir);
  EXPECT_EQ(log.find("Number of directories"), std::string::npos) << log;
  EXPECT_EQ(log.find("/MORE"), std::string::npos) << log;
  EXPECT_EQ(last_count_, 3);
  MemoryFileSystem::Bytes saved = fs_.contents(kDataFile);
  // One directory and its three files: 14 + 260 + 240 = 514 bytes.
  ASSERT_EQ(saved.size(), 14u + 260 + 80 * 3);
  // The number of directories is stored low byte first in bytes 10 and 11; the shift binds tighter
  // than the |.
  EXPECT_EQ(saved[10] | saved[11] << 8, 1) << "one directory saved";
}

}  // namespace
}  // namespace sonapick
