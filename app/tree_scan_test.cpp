// Tree lines in the catalogue preparation: a directory with every folder
// below it, each folder that holds matching files one directory of the
// catalogue, and a reuse that sees folders come and go.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/prepare_catalogue.h"
#include "app/test_preparation.h"
#include "catalogue/data_file.h"
#include "console/console.h"
#include "platform/files/memory_file_system.h"
#include "platform/terminal/memory_screen_device.h"

namespace sonapick {
namespace {

constexpr char kDataFile[] = "/CFG/SONAPICK.DAT";

class TreeScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs_.add_file("/MUSIC/A.MOD", Module("a"));
    fs_.add_file("/MUSIC/ARTIST1/B.MOD", Module("b"));
    fs_.add_file("/MUSIC/ARTIST1/C.S3M", MemoryFileSystem::Bytes(100, 0));
    fs_.add_file("/MUSIC/ARTIST1/ALBUM/D.MOD", Module("d"));
    fs_.add_file("/MUSIC/ARTIST2/E.MOD", Module("e"));
    fs_.add_file("/MUSIC/EMPTY/README.TXT", "no music");
    fs_.add_file("/MUSIC/.HIDDEN/F.MOD", Module("f"));
    fs_.add_file("/MUSIC/LOCKED", "", {.directory = true, .unreadable = true});
    fs_.add_file("/MUSIC/LOCKED/G.MOD", Module("g"));
  }

  Request State(std::vector<std::string> dirs = {"/MUSIC"}, std::vector<bool> trees = {true}) {
    Request state;
    state.ConfigFileName = "/CFG/SONAPICK.CFG";
    state.config.Player = "/usr/bin/player";
    state.config.Masks = {"*.MOD", "*.S3M"};
    state.config.Dirs = std::move(dirs);
    state.config.TreeDirs = std::move(trees);
    return state;
  }

  std::string Run(const Request& state) {
    Catalogue catalogue;
    std::string tap;
    console_.set_tap(&tap);
    const CataloguePreparation result = Prepare(console_, state, catalogue, fs_);
    console_.set_tap(nullptr);
    count_ = catalogue.RecordCount;
    dirs_ = result.prepared.Dirs;
    hosts_.clear();
    for (uint32_t i = 0; i < catalogue.RecordCount; ++i)
      hosts_.insert(std::string(catalogue.host_name(i)));
    return Plain(tap);
  }

  MemoryScreenDevice device_{80, 25};
  Console console_{&device_};
  MemoryFileSystem fs_;
  int count_ = 0;
  std::vector<std::string> dirs_;
  std::set<std::string> hosts_;  // the records' names on disk, "" where not known
};

constexpr char kReuseLog[] =
    "Using Data File: /CFG/SONAPICK.DAT\n"
    "Data File Version: 2.01\n"
    "Checking File Count...\n";

TEST_F(TreeScanTest, ATreeLineCataloguesEveryFolderThatHoldsMatchingFiles) {
  EXPECT_EQ(Run(State()),
            "Creating Data File: /CFG/SONAPICK.DAT\n"
            "Scanning /MUSIC/**/*.MOD...Found: 4\n"
            "Scanning /MUSIC/**/*.S3M...Found: 1\n"
            "Folder Not Readable: /MUSIC/LOCKED\n"
            "Reading File Information... \n"
            "Sorting File Information...");
  EXPECT_EQ(count_, 5);
  // Each folder before the ones below it, in the byte order of the names;
  // neither the hidden folder, nor the one without music, nor the locked one.
  const std::vector<std::string> folders = {"/MUSIC", "/MUSIC/ARTIST1", "/MUSIC/ARTIST1/ALBUM",
                                            "/MUSIC/ARTIST2"};
  EXPECT_EQ(dirs_, folders);
  Catalogue stored;
  std::vector<std::string> stored_dirs;
  ASSERT_EQ(ReadDataFile(stored, stored_dirs, fs_, kDataFile).status, DataFileStatus::Current);
  EXPECT_EQ(stored_dirs, folders);
  EXPECT_EQ(Run(State()), kReuseLog);
  EXPECT_EQ(count_, 5);
}

// A data file of the old structure holds no names on disk: the start that
// reuses it takes them from the listings it counts, and a scan from the
// listings it reads.
TEST_F(TreeScanTest, RecordsKeepTheirNamesOnDisk) {
  fs_.add_file("/MUSIC/ARTIST2/lower.mod", Module("lower"));
  const std::set<std::string> names = {"A.MOD", "B.MOD", "C.S3M", "D.MOD", "E.MOD", "lower.mod"};
  Run(State());
  EXPECT_EQ(hosts_, names);
  EXPECT_EQ(Run(State()), kReuseLog);
  EXPECT_EQ(hosts_, names);
}

TEST_F(TreeScanTest, DirAndTreeLinesKeepTheirOrder) {
  fs_.add_file("/FLAT/H.MOD", Module("h"));
  fs_.add_file("/FLAT/SUB/I.MOD", Module("i"));
  const Request state =
      State({"/FLAT", "/MUSIC/ARTIST1", "/NOWHERE", "/FLAT"}, {false, true, false, true});
  EXPECT_EQ(Run(state),
            "Creating Data File: /CFG/SONAPICK.DAT\n"
            "Scanning /FLAT/*.MOD...Found: 1\n"
            "Scanning /FLAT/*.S3M...Found: 0\n"
            "Scanning /MUSIC/ARTIST1/**/*.MOD...Found: 2\n"
            "Scanning /MUSIC/ARTIST1/**/*.S3M...Found: 1\n"
            "Scanning /NOWHERE/*.MOD...Found: 0\n"
            "Scanning /NOWHERE/*.S3M...Found: 0\n"
            "Scanning /FLAT/**/*.MOD...Found: 2\n"
            "Scanning /FLAT/**/*.S3M...Found: 0\n"
            "Reading File Information... \n"
            "Sorting File Information...");
  // A Dir line's directory is one of the catalogue whatever it holds.
  EXPECT_EQ(dirs_, (std::vector<std::string>{"/FLAT", "/MUSIC/ARTIST1", "/MUSIC/ARTIST1/ALBUM",
                                             "/NOWHERE", "/FLAT", "/FLAT/SUB"}));
  EXPECT_EQ(count_, 6);
  EXPECT_EQ(Run(state), kReuseLog);
}

// The reuse check walks the folders again: files and folders added, removed
// or renamed below a Tree line have the catalogue rebuilt; what the scan
// would not catalogue either leaves it in use.
TEST_F(TreeScanTest, ChangedFoldersAreSeenAtTheNextStart) {
  constexpr char kFiles[] = "Number of files in data file is different than actual files found.\n";
  constexpr char kDirs[] =
      "Number of directories in data file is different than actual specified\n"
      "in config file.\n";
  constexpr char kFolders[] = "Folders in data file are different than actual folders found.\n";
  const struct {
    const char* what;
    std::function<void(MemoryFileSystem&)> change;
    const char* why;  // nothing: reused
  } cases[] = {
      {"a file added in a folder",
       [](MemoryFileSystem& fs) { fs.add_file("/MUSIC/ARTIST2/X.MOD", Module("x")); }, kFiles},
      {"a folder added",
       [](MemoryFileSystem& fs) { fs.add_file("/MUSIC/ARTIST3/Y.MOD", Module("y")); }, kDirs},
      {"a folder renamed",
       [](MemoryFileSystem& fs) { fs.rename("/MUSIC/ARTIST2/E.MOD", "/MUSIC/ARTIST9/E.MOD"); },
       kFolders},
      {"a folder emptied, as many files added elsewhere",
       [](MemoryFileSystem& fs) {
         fs.remove("/MUSIC/ARTIST2/E.MOD");
         fs.add_file("/MUSIC/ARTIST1/ALBUM/Z.MOD", Module("z"));
       },
       kDirs},
      {"a file in a hidden folder",
       [](MemoryFileSystem& fs) { fs.add_file("/MUSIC/.HIDDEN/Q.MOD", Module("q")); }, nullptr},
      {"a folder without music",
       [](MemoryFileSystem& fs) { fs.add_file("/MUSIC/ARTIST2/NOTES/A.TXT", "text"); }, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs_ = MemoryFileSystem();
    SetUp();
    Run(State());
    c.change(fs_);
    const std::string log = Run(State());
    if (c.why == nullptr) {
      EXPECT_EQ(log, kReuseLog);
      continue;
    }
    EXPECT_EQ(log.substr(0, std::string(kReuseLog).size()), kReuseLog) << log;
    EXPECT_NE(log.find(std::string(c.why) + "Forcing Data File Reconstruction...\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Creating Data File"), std::string::npos) << log;
  }
}

// A record names its directory in 16 bits: the files of the folders past
// the 65536th are left out, and the log says how many.
TEST_F(TreeScanTest, FilesOfFoldersNoRecordCanNameAreLeftOutAndSaid) {
  MemoryFileSystem many;
  for (int d = 0; d < 65536 + 3; ++d)
    many.add_file("/M/D" + std::to_string(100000 + d) + "/A.MOD", "x");
  fs_ = std::move(many);
  Request state = State({"/M"});
  state.config.Masks = {"*.MOD"};
  const std::string log = Run(state);
  EXPECT_EQ(count_, 65536);
  EXPECT_NE(log.find("Scanning /M/**/*.MOD...Found: 65536\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Files Left Out: 3"), std::string::npos) << log;
}

}  // namespace
}  // namespace sonapick
