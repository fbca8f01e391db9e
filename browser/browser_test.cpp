#include "browser/browser.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "browser/play_file.h"
#include "browser/test_browser.h"
#include "catalogue/data_file.h"
#include "console/test_screen.h"
#include "platform/files/dos_fs_posix.h"
#include "platform/files/memory_file_system.h"
#include "platform/terminal/key_words.h"
#include "platform/terminal/memory_error_output.h"

namespace sonapick {
namespace {

using testing::Entry;
using testing::Fill;

// Records every child it is asked to run; what it does meanwhile and gives
// back is the test's.
class RecordingRunner : public ProcessRunner {
 public:
  struct Run {
    ChildCommand command;
    std::string directory;  // the current directory while it ran
    std::string script;     // what the child read from its script descriptor
  };
  ChildResult run(const ChildCommand& command) override {
    const MemoryFileSystem::Bytes script = files->descriptor_contents(command.script_descriptor);
    runs.push_back(
        {command, files->current_directory(), std::string(script.begin(), script.end())});
    if (during) during();
    return result;
  }
  MemoryFileSystem* files = nullptr;
  std::vector<Run> runs;
  std::function<void()> during;
  ChildResult result;
};

// Keeps the screen as it was shown at every key wait, and how many times it
// was shown by then; lets a test act at a wait. Once the queued keys have run
// out, each wait takes the next of typed_later: keys that the user types when
// the list asks for one, after a child has ended.
class WatchedDevice : public MemoryScreenDevice {
 public:
  using MemoryScreenDevice::MemoryScreenDevice;
  uint16_t wait_key() override {
    waits.push_back(shown);
    shows_at_wait.push_back(show_count);
    if (at_wait) at_wait(static_cast<int>(waits.size()));
    if (keys.empty() && !typed_later.empty()) {
      keys.push_back(typed_later.front());
      typed_later.pop_front();
    }
    return MemoryScreenDevice::wait_key();
  }
  std::vector<std::vector<Cell>> waits;
  std::vector<int> shows_at_wait;
  std::function<void(int)> at_wait;  // given the number of this wait, from 1
  std::deque<uint16_t> typed_later;
};

class BrowserTest : public ::testing::Test {
 protected:
  BrowserTest() : device(80, 25), console(&device), prepared(catalogue) {
    runner.files = &files;
    prepared.Dirs = {"/music/mods", ""};
    prepared.DataFilePath = "/data/SONAPICK.DAT";
    Fill(catalogue, {{.name = "ALPHA.MOD", .description = "first"},
                     {.name = "BETA.MOD", .description = "second", .dir = 1},
                     {.name = "GAMMA.S3M", .description = "third", .format = FormatId::S3m},
                     {.name = "DELTA.WAV", .description = "fourth", .format = FormatId::Wave}});
    for (const char* path :
         {"/music/mods/ALPHA.MOD", "/BETA.MOD", "/music/mods/GAMMA.S3M", "/music/mods/DELTA.WAV"})
      files.add_file(path, "bytes");
    settings.Player = "/players/mp";
    settings.Opts = "-q";
    settings.PlayerDir = "/players";
    settings.StartupDir = "/home";
    settings.Shell = "/bin/bash";
    settings.PlayerTable[FormatByte(FormatId::S3m)] = {"s3mplay", ""};
    host.console = &console;
    host.full_screen = &device;
    host.files = &files;
    host.processes = &runner;
    host.errors = &errors;
    host.trash_dir = "/home/.local/share/Trash";
  }

  // Runs the browser on the keys; Esc ends it when they run out.
  int Browse(std::vector<uint16_t> keys) {
    device.keys.assign(keys.begin(), keys.end());
    return RunBrowser(host, prepared, settings);
  }
  std::string Row(int y) const {  // 1-based
    return ::sonapick::testing::row_text(console.cells(), console.info().cols, y - 1);
  }
  std::string PlayFile(const std::string& path) const {
    const auto bytes = files.contents(path);
    return std::string(bytes.begin(), bytes.end());
  }

  WatchedDevice device;
  Console console;
  Catalogue catalogue;
  PreparedCatalogue prepared;
  MemoryFileSystem files;
  RecordingRunner runner;
  MemoryErrorOutput errors;
  PlayerSettings settings;
  BrowserHost host;
};

// Extension order: ALPHA.MOD, BETA.MOD, GAMMA.S3M, DELTA.WAV.

TEST_F(BrowserTest, StartsInTheFullScreenAndLeavesItOnEsc) {
  EXPECT_EQ(Browse({}), 0);
  EXPECT_EQ(device.full_screen_entries, 1);
  EXPECT_FALSE(device.full);
  // The help line is gone; the list is still there.
  EXPECT_EQ(Row(25), std::string(80, ' '));
  EXPECT_NE(Row(5).find("ALPHA    MOD"), std::string::npos);
  EXPECT_TRUE(runner.runs.empty());
}

TEST_F(BrowserTest, EnterPlaysTheTaggedFilesThroughThePlayFile) {
  Browse({keys::kSpace, keys::kSpace, keys::kSpace, keys::kEnter});
  ASSERT_EQ(runner.runs.size(), 1u);
  const RecordingRunner::Run& run = runner.runs[0];
  EXPECT_EQ(run.command.program, "/bin/sh");
  // The play file named as the shell's $0; each player line one line long.
  EXPECT_EQ(run.command.args, (std::vector<std::string>{"sh", "-c", RunPlayFileScript,
                                                        "/PLAYERS/SNPKPLAY.BAT", "0", "0", "0"}));
  EXPECT_TRUE(run.command.report);
  // Tag order; the S3M player with its own (empty) options; the root
  // directory as "/". The shell reads the file that was written, held open.
  const std::string text =
      "@echo off\n"
      "/players/mp -q '/MUSIC/MODS/ALPHA.MOD'\n"
      "/players/mp -q '/BETA.MOD'\n"
      "s3mplay  '/MUSIC/MODS/GAMMA.S3M'\n"
      "exit\n";
  EXPECT_EQ(PlayFile("/players/SNPKPLAY.BAT"), text);
  EXPECT_EQ(run.script, text);
  // The user's alone: no one else may open it for writing before it runs.
  EXPECT_EQ(files.last_access, NewFileAccess::kOwnerOnly);
  EXPECT_EQ(catalogue.TagCount, 0);
  // Drawn anew afterwards.
  EXPECT_NE(Row(3).find("Tag    FileName"), std::string::npos);
  // Without SpawnDir the directory stays.
  EXPECT_EQ(run.directory, files.current_directory());
}

TEST_F(BrowserTest, AltEnterKeepsTheTagsAndSpawnDirRunsInThePlayersDirectory) {
  settings.SpawnDir = true;
  files.change_directory("/home");
  Browse({keys::kDown, keys::kSpace, keys::kAltEnter});
  ASSERT_EQ(runner.runs.size(), 1u);
  EXPECT_EQ(runner.runs[0].directory, "/players");
  EXPECT_EQ(files.current_directory(), "/home");
  EXPECT_EQ(catalogue.TagCount, 1);
}

TEST_F(BrowserTest, KeysTypedDuringThePlayAreDiscarded) {
  // Each of these would act on the list: tag, play again, delete, shell.
  runner.during = [this] {
    for (uint16_t key : {keys::kSpace, keys::kEnter, keys::kDel, keys::kF10})
      device.keys.push_back(key);
  };
  Browse({keys::kEnter});
  // The Esc queued after Enter went with the others; the wait gave Esc.
  EXPECT_EQ(runner.runs.size(), 1u);
  EXPECT_EQ(catalogue.TagCount, 0);
  EXPECT_EQ(catalogue.RecordCount, 4);
  EXPECT_TRUE(files.trashed.empty());
}

// The play file goes beside the player only where that directory is the
// user's own and takes it; a bare player name names no directory.
TEST_F(BrowserTest, ThePlayFileGoesToThePrivateDirectoryWhereThePlayersWillNotDo) {
  struct Case {
    const char* what;
    std::string player_dir;
    bool foreign = false;
    bool taken = false;  // a directory stands where the play file would go
  } const cases[] = {
      {.what = "someone else's directory", .player_dir = "/players", .foreign = true},
      {.what = "a bare player name", .player_dir = ""},
      {.what = "a directory in the way", .player_dir = "/players", .taken = true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fresh;
    files = std::move(fresh);
    files.add_file("/music/mods/ALPHA.MOD", "bytes");
    if (c.foreign) files.foreign_directories.insert("/PLAYERS");
    if (c.taken) files.add_file("/players/SNPKPLAY.BAT", "", {.directory = true});
    settings.PlayerDir = c.player_dir;
    runner.runs.clear();
    Browse({keys::kEnter});
    ASSERT_EQ(runner.runs.size(), 1u);
    EXPECT_EQ(runner.runs[0].command.args[3], "/PRIVATE/SNPKPLAY.BAT");
    EXPECT_NE(runner.runs[0].script.find("'/MUSIC/MODS/ALPHA.MOD'"), std::string::npos);
    EXPECT_EQ(files.exists("/players/SNPKPLAY.BAT"), c.taken);
  }
}

TEST_F(BrowserTest, EveryPlayWritesThePlayFileAnewInTheSamePlace) {
  device.typed_later = {keys::kDown, keys::kEnter};
  Browse({keys::kEnter});
  ASSERT_EQ(runner.runs.size(), 2u);
  EXPECT_EQ(runner.runs[0].command.args[3], "/PLAYERS/SNPKPLAY.BAT");
  EXPECT_EQ(runner.runs[1].command.args[3], "/PLAYERS/SNPKPLAY.BAT");
  EXPECT_EQ(PlayFile("/players/SNPKPLAY.BAT"), "@echo off\n/players/mp -q '/BETA.MOD'\nexit\n");
  EXPECT_FALSE(files.exists("/PRIVATE/SNPKPLAY.BAT"));
}

TEST_F(BrowserTest, NoPlaceForThePlayFileIsToldAndDropsTheTags) {
  files.fail_create = true;
  Browse({keys::kSpace, keys::kEnter, keys::kEnter});  // the second Enter answers the message
  EXPECT_TRUE(runner.runs.empty());
  EXPECT_EQ(catalogue.TagCount, 0);
}

TEST_F(BrowserTest, SpawnErrorOnTheTerminalIsShownAndWaitsForAKey) {
  runner.result = {.error = ENOENT};
  errors.terminal = true;
  Browse({keys::kF10});
  ASSERT_EQ(runner.runs.size(), 1u);
  EXPECT_EQ(runner.runs[0].command.program, "/bin/bash");
  EXPECT_EQ(runner.runs[0].command.args, std::vector<std::string>{"/bin/bash"});
  EXPECT_EQ(runner.runs[0].command.script_descriptor, -1);
  EXPECT_TRUE(errors.written.empty());
  // A key wait with the message on row 24, then the list again.
  ASSERT_GE(device.waits.size(), 3u);
  const std::vector<Cell>& message = device.waits[device.waits.size() - 2];
  EXPECT_EQ(::sonapick::testing::row_text(message.data(), 80, 23).substr(0, 48),
            "Spawn Error: 0xFFFF - No such file or directory ");
  EXPECT_NE(Row(3).find("Tag    FileName"), std::string::npos);
}

TEST_F(BrowserTest, SpawnErrorElsewhereGoesToTheErrorStream) {
  runner.result = {.error = ENOENT};
  Browse({keys::kF10});
  EXPECT_EQ(errors.written, "Spawn Error: 0xFFFF - No such file or directory");
}

// A player that the play file's shell could not run is told the way a
// Spawn Error is; other ends of a child are not.
TEST_F(BrowserTest, APlayerThatCannotRunIsTold) {
  const struct {
    uint16_t key;
    ChildResult result;
    bool terminal;
    const char* told;
  } cases[] = {
      {keys::kEnter,
       {.exit_code = 127, .report = "1 127\n"},
       true,
       "Player not found (exit code 127): /players/mp"},
      {keys::kEnter,
       {.exit_code = 126, .report = "1 126\n"},
       false,
       "Player not executable (exit code 126): /players/mp\n"},
      {keys::kEnter, {.exit_code = 1}, true, ""},
      // The shell's own exit code says nothing about a player.
      {keys::kF10, {.exit_code = 127}, true, ""},
  };
  for (const auto& c : cases) {
    runner.result = c.result;
    errors.terminal = c.terminal;
    errors.written.clear();
    device.waits.clear();
    Browse({c.key});
    std::string shown;
    // Each key wait: the list's, then the message's, if any.
    for (const std::vector<Cell>& wait : device.waits) {
      const std::string row = ::sonapick::testing::row_text(wait.data(), 80, 23);
      if (row.find("Player") != std::string::npos)
        shown = row.substr(0, row.find_last_not_of(' ') + 1);
    }
    EXPECT_EQ(c.terminal ? shown : errors.written, c.told) << c.told;
    if (!c.terminal) {
      EXPECT_EQ(shown, "");
    }
  }
}

TEST_F(BrowserTest, DelMovesTheFileToTheTrashAndWritesTheDataFile) {
  Browse({keys::kDown, keys::kDel});
  EXPECT_EQ(files.trashed, std::vector<std::string>{"/BETA.MOD"});
  EXPECT_FALSE(files.exists("/BETA.MOD"));
  EXPECT_TRUE(files.exists("/home/.local/share/Trash/files/BETA.MOD"));
  Catalogue reread;
  std::vector<std::string> dirs;
  ASSERT_EQ(ReadDataFile(reread, dirs, files, "/data/SONAPICK.DAT").status,
            DataFileStatus::Current);
  EXPECT_EQ(reread.RecordCount, 3);
  EXPECT_EQ(dirs, prepared.Dirs);
  EXPECT_NE(Row(23).find("Files:    3"), std::string::npos);
}

TEST_F(BrowserTest, DelWithoutAHomeTrashUsesTheTopTrash) {
  host.trash_dir.clear();
  Browse({keys::kDel});
  EXPECT_TRUE(files.exists("/.TRASH-0/FILES/ALPHA.MOD"));
  EXPECT_FALSE(files.exists("/music/mods/ALPHA.MOD"));
  EXPECT_EQ(catalogue.RecordCount, 3);
}

// Where no trash takes the file (a read-only mount; no home trash and a top
// trash that is not the user's), the file stays on the disk, its entry in
// the list and in the data file, and the screen says why until a key.
TEST_F(BrowserTest, DelKeepsTheFileAndItsEntryWhereNoTrashTakesIt) {
  struct Case {
    std::string home_trash;
    int error;
    std::string message;
  } const cases[] = {
      {.home_trash = "/home/.local/share/Trash",
       .error = EROFS,
       .message = "BETA.MOD stays: no trash could take it (Read-only file system)."},
      {.home_trash = "",
       .error = EACCES,
       .message = "BETA.MOD stays: no trash could take it (Permission denied)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    host.trash_dir = c.home_trash;
    files.trash_result = {TrashOutcome::kKept, c.error};
    device.waits.clear();
    Browse({keys::kDown, keys::kDel, keys::kEsc});  // the first Esc answers the message
    EXPECT_EQ(PlayFile("/BETA.MOD"), "bytes");
    EXPECT_EQ(catalogue.RecordCount, 4);
    EXPECT_FALSE(files.exists("/data/SONAPICK.DAT"));
    // The wait after Del shows the message on row 24.
    ASSERT_GE(device.waits.size(), 2u);
    EXPECT_EQ(
        ::sonapick::testing::row_text(device.waits[1].data(), 80, 23).substr(0, c.message.size()),
        c.message);
    EXPECT_NE(Row(6).find("BETA     MOD"), std::string::npos);
  }
}

// A file gone from the disk meanwhile: nothing is lost by dropping its
// entry, and the data file follows.
TEST_F(BrowserTest, DelOfAFileAlreadyGoneDropsItsEntry) {
  files.remove("/BETA.MOD");
  Browse({keys::kDown, keys::kDel});
  EXPECT_EQ(catalogue.RecordCount, 3);
  EXPECT_TRUE(files.exists("/data/SONAPICK.DAT"));
  EXPECT_TRUE(files.trashed.empty());
}

// The entries act on the files they were catalogued from, found by the
// host names that the catalogue keeps: a case twin made since is someone
// else's file. (The in-memory file system holds one of two case twins, so
// here the twin takes the catalogued file's place; the real directory's
// test has both.)
TEST_F(BrowserTest, EntriesActOnTheirOwnHostFilesAndNeverOnATwin) {
  struct Case {
    const char* what;
    std::vector<uint16_t> keys;
    bool twin_took_over = false;
    std::string played = "";  // the play file's lines between its first and last
    std::vector<std::string> trashed = {};
    uint32_t entries_left = 2;
    std::string message = "";  // shown on row 24 until a key; empty: none
    std::string name = "";     // the file name row at the end
  };
  const Case cases[] = {
      {.what = "enter plays the entry's own file",
       .keys = {keys::kDown, keys::kEnter},
       .played = "/players/mp -q '/MUSIC/MODS/twin.mod'\n",
       .name = "twin.mod"},
      {.what = "enter finds the twin instead",
       .keys = {keys::kDown, keys::kEnter},
       .twin_took_over = true,
       .message = "twin.mod is not on disk any more: not played.",
       .name = "twin.mod"},
      {.what = "a play list plays the files still there",
       .keys = {keys::kSpace, keys::kSpace, keys::kEnter},
       .twin_took_over = true,
       .played = "/players/mp -q '/MUSIC/MODS/Space Debris.mod'\n",
       .message = "twin.mod is not on disk any more: the others were played.",
       .name = "twin.mod"},
      {.what = "del puts the entry's own file into the trash",
       .keys = {keys::kDown, keys::kDel},
       .trashed = {"/MUSIC/MODS/twin.mod"},
       .entries_left = 1,
       .name = "Space Debris.mod"},
      {.what = "del finds the twin instead",
       .keys = {keys::kDown, keys::kDel},
       .twin_took_over = true,
       .entries_left = 1,
       .message = "twin.mod is not on disk any more: its entry is taken off the list.",
       .name = "Space Debris.mod"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    files = MemoryFileSystem();
    catalogue.ReleaseRecords();
    // Extension order: SPACE~TB.MOD, TWIN.MOD.
    Fill(catalogue, {{.name = "TWIN.MOD", .host_name = "twin.mod", .description = "mine"},
                     {.name = "SPACE~TB.MOD", .host_name = "Space Debris.mod"}});
    files.add_file("/music/mods/twin.mod", "mine");
    files.add_file("/music/mods/Space Debris.mod", "space");
    if (c.twin_took_over) files.add_file("/music/mods/TWIN.MOD", "someone else's");
    runner.runs.clear();
    device.waits.clear();
    Browse(c.keys);

    ASSERT_EQ(runner.runs.size(), c.played.empty() ? 0u : 1u);
    if (!c.played.empty()) {
      EXPECT_EQ(PlayFile("/players/SNPKPLAY.BAT"), "@echo off\n" + c.played + "exit\n");
    }
    EXPECT_EQ(files.trashed, c.trashed);
    if (c.twin_took_over) {
      EXPECT_EQ(PlayFile("/music/mods/TWIN.MOD"), "someone else's");
    }
    EXPECT_EQ(catalogue.RecordCount, c.entries_left);
    std::vector<std::string> messages;
    for (const std::vector<Cell>& shown : device.waits) {
      const std::string row = ::sonapick::testing::row_text(shown.data(), 80, 23);
      if (row.compare(0, 15, "    File Name: ") != 0) messages.push_back(row);
    }
    EXPECT_EQ(messages.size(), c.message.empty() ? 0u : 1u);
    if (!messages.empty()) {
      EXPECT_EQ(messages[0].substr(0, c.message.size()), c.message);
    }
    EXPECT_EQ(Row(24), "    File Name: " + c.name + std::string(65 - c.name.size(), ' '));
  }
}

// A message names a file by its name on disk.
TEST_F(BrowserTest, DelNamesTheFileThatStaysByItsHostName) {
  catalogue.ReleaseRecords();
  Fill(catalogue, {{.name = "SPACE~TB.MOD", .host_name = "Space Debris.mod"}});
  files.add_file("/music/mods/Space Debris.mod", "space");
  files.trash_result = {TrashOutcome::kKept, EROFS};
  Browse({keys::kDel});
  ASSERT_GE(device.waits.size(), 2u);
  EXPECT_EQ(::sonapick::testing::row_text(device.waits[1].data(), 80, 23).substr(0, 66),
            "Space Debris.mod stays: no trash could take it (Read-only file sys");
}

// The same on a real directory, where both twins stand side by side: the
// catalogue is made while only twin.mod is there, TWIN.MOD comes after.
TEST(BrowserOnDisk, ACaseTwinMadeWhileTheListIsUpIsLeftAlone) {
  namespace fs = std::filesystem;
  char pattern[] = "/tmp/sonapick_twins_XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string root = pattern;
  fs::create_directories(root + "/mods");
  fs::create_directories(root + "/players");
  fs::permissions(root + "/players", fs::perms::owner_all);
  auto write = [](const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  };
  auto read = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  write(root + "/mods/twin.mod", "mine");

  PosixFileSystem files;
  Catalogue catalogue;
  PreparedCatalogue prepared(catalogue);
  prepared.Dirs = {root + "/mods"};
  prepared.DataFilePath = root + "/sonapick.dat";
  // The entry as the scan makes it: the listing's DOS name and host name.
  std::vector<std::string> listed;
  files.search(root + "/mods/*.*", SearchKind::kPlainFiles, [&](std::string_view name) {
    listed.emplace_back(name);
    return true;
  });
  ASSERT_EQ(listed, std::vector<std::string>{"TWIN.MOD"});
  Fill(catalogue, {{.name = listed[0], .host_name = "twin.mod"}});
  write(root + "/mods/TWIN.MOD", "someone else's");

  struct Runner : ProcessRunner {
    ChildResult run(const ChildCommand&) override {
      ++runs;
      return {};
    }
    int runs = 0;
  } runner;
  MemoryScreenDevice device(80, 25);
  Console console(&device);
  MemoryErrorOutput errors;
  PlayerSettings settings;
  settings.Player = "/players/mp";
  settings.PlayerDir = root + "/players";
  BrowserHost host{.console = &console,
                   .full_screen = &device,
                   .files = &files,
                   .processes = &runner,
                   .errors = &errors,
                   .trash_dir = root + "/Trash"};
  auto browse = [&](std::vector<uint16_t> keys) {
    device.keys.assign(keys.begin(), keys.end());
    RunBrowser(host, prepared, settings);
  };

  browse({keys::kEnter});
  EXPECT_EQ(runner.runs, 1);
  EXPECT_EQ(read(root + "/players/SNPKPLAY.BAT"),
            "@echo off\n/players/mp  '" + root + "/mods/twin.mod'\nexit\n");
  browse({keys::kDel});
  EXPECT_EQ(read(root + "/Trash/files/twin.mod"), "mine");
  EXPECT_EQ(read(root + "/mods/TWIN.MOD"), "someone else's");
  EXPECT_EQ(catalogue.RecordCount, 0u);

  // The entry again, its file gone (into the trash), its twin still there.
  Fill(catalogue, {{.name = "TWIN.MOD", .host_name = "twin.mod"}});
  browse({keys::kEnter, keys::kEsc, keys::kDel});  // Esc answers the message
  EXPECT_EQ(runner.runs, 1);
  EXPECT_EQ(read(root + "/mods/TWIN.MOD"), "someone else's");
  EXPECT_FALSE(fs::exists(root + "/Trash/files/TWIN.MOD"));
  EXPECT_EQ(catalogue.RecordCount, 0u);
  fs::remove_all(root);
}

// The searches are made ready before each key wait; a new order makes them
// ready anew. Description order: ALPHA, DELTA, BETA, GAMMA.
TEST_F(BrowserTest, TheSearchFollowsTheOrderThatTheListHasNow) {
  Browse({'d', keys::kAltS, 'd', keys::kAltN, 'g'});
  EXPECT_NE(Row(3).find("Name on Disk"), std::string::npos);
  EXPECT_EQ(Row(24).substr(0, 24), "    File Name: GAMMA.S3M");
  Browse({keys::kAltS, 'd', keys::kDel, 'g'});  // BETA goes: ALPHA, DELTA, GAMMA
  EXPECT_EQ(Row(24).substr(0, 24), "    File Name: GAMMA.S3M");
  EXPECT_EQ(Row(23).substr(0, 18), "    Search Spec: G");
}

TEST_F(BrowserTest, DeletingEverythingLeavesAnEmptyList) {
  Browse({keys::kDel, keys::kDel, keys::kDel, keys::kDel, keys::kDel, keys::kEnter, keys::kSpace});
  EXPECT_EQ(catalogue.RecordCount, 0);
  EXPECT_TRUE(runner.runs.empty());
  EXPECT_NE(Row(23).find("Files:    0"), std::string::npos);
  EXPECT_NE(Row(23).find("Page   0 of   0"), std::string::npos);
  EXPECT_EQ(Row(22).substr(4, 11), "File Path: ");
}

TEST_F(BrowserTest, ResizeRedrawsForTheNewSizeOnTheSameEntry) {
  Fill(catalogue, testing::Songs(60));  // 64 entries
  device.keys = {keys::kCtrlEnd, keys::kUp};
  device.full = true;
  // The resize comes as a key after the cursor moved to the second last.
  device.keys.push_back(keys::kResize);
  device.resize(132, 43);
  device.keys.pop_back();
  RunBrowser(host, prepared, settings);
  EXPECT_EQ(console.info().cols, 132);
  EXPECT_EQ(console.info().rows, 43);
  // 34 rows per page: entry 62 of 64 is row 28 of page 2; the wide frame.
  EXPECT_NE(Row(41).find("Page   2 of   2"), std::string::npos);
  EXPECT_NE(Row(3).find("Size    Ins   Pat   Chn"), std::string::npos);
}

TEST_F(BrowserTest, AResizeWhileTheListIsUpLaysItOutAnewOnTheSameEntry) {
  Fill(catalogue, testing::Songs(60));  // 64 entries
  // To the second last entry; then the resize, with PgDn and Space right
  // behind it: they act on the new layout's pages.
  device.at_wait = [this](int wait) {
    if (wait != 2) return;
    device.resize(132, 43);
    device.keys.push_back(keys::kPgUp);
    device.keys.push_back(keys::kSpace);
  };
  Browse({keys::kCtrlEnd, keys::kUp});
  ASSERT_EQ(console.info().cols, 132);
  ASSERT_EQ(console.info().rows, 43);
  EXPECT_NE(Row(3).find("Size    Ins   Pat   Chn"), std::string::npos);
  // 34 rows per page: entry 62 is on page 2; PgUp goes to the first row of
  // page 1 (with 16 rows, to that of page 3: entry 32).
  ASSERT_EQ(catalogue.TagCount, 1);
  EXPECT_EQ(catalogue.TagList[0], catalogue.OrderIndex[0]);
  EXPECT_NE(Row(41).find("Page   1 of   2"), std::string::npos);
}

TEST_F(BrowserTest, AMessageDoesNotTakeAResize) {
  runner.result = {.error = ENOENT};
  errors.terminal = true;
  // The second wait is the message's.
  device.at_wait = [this](int wait) {
    if (wait == 2) device.resize(132, 43);
  };
  Browse({keys::kF10});
  // The message again, over the list laid out for the new size; Esc takes
  // it away, the next Esc leaves.
  ASSERT_EQ(device.waits.size(), 4u);
  const std::vector<Cell>& shown = device.waits[2];
  ASSERT_EQ(shown.size(), 132u * 43u);
  EXPECT_EQ(::sonapick::testing::row_text(shown.data(), 132, 41).substr(0, 12), "Spawn Error:");
  EXPECT_NE(::sonapick::testing::row_text(shown.data(), 132, 2).find("Size    Ins"),
            std::string::npos);
}

TEST_F(BrowserTest, AResizeDuringTheShellIsFollowedAfterIt) {
  // The resize's key comes while the shell runs, and goes with the keys
  // typed meanwhile.
  runner.during = [this] { device.resize(132, 43); };
  Browse({keys::kF10});
  // The wait after the shell shows the wide list.
  ASSERT_EQ(device.waits.size(), 2u);
  const std::vector<Cell>& shown = device.waits[1];
  ASSERT_EQ(shown.size(), 132u * 43u);
  EXPECT_NE(::sonapick::testing::row_text(shown.data(), 132, 2).find("Size    Ins   Pat   Chn"),
            std::string::npos);
}

TEST_F(BrowserTest, APasteIsHandledKeyByKeyAndShownOnce) {
  Fill(catalogue, testing::Songs(60));  // 64 entries
  std::vector<uint16_t> keys(20, keys::kDown);
  keys.push_back(keys::kSpace);
  keys.insert(keys.end(), 5, keys::kDown);
  keys.push_back(keys::kSpace);
  Browse(keys);
  // Every key in order: the tags on entries 20 and 26, the cursor on 27.
  ASSERT_EQ(catalogue.TagCount, 2);
  EXPECT_EQ(catalogue.TagList[0], catalogue.OrderIndex[20]);
  EXPECT_EQ(catalogue.TagList[1], catalogue.OrderIndex[26]);
  EXPECT_NE(Row(23).find("Page   2 of   4"), std::string::npos);
  // The first wait took the first key; the screen was shown once more, at
  // the next wait, after the last.
  ASSERT_EQ(device.shows_at_wait.size(), 2u);
  EXPECT_EQ(device.shows_at_wait[1] - device.shows_at_wait[0], 1);
}

TEST_F(BrowserTest, TooSmallAScreenShowsANoticeUntilItGrows) {
  MemoryScreenDevice small(60, 8);
  Console small_console(&small);
  host.console = &small_console;
  host.full_screen = &small;
  small.keys = {'x'};
  small.full = true;
  small.resize(80, 25);  // queues the resize after 'x'
  RunBrowser(host, prepared, settings);
  EXPECT_EQ(small_console.info().cols, 80);
  EXPECT_NE(::sonapick::testing::row_text(small_console.cells(), 80, 2).find("Tag"),
            std::string::npos);
}

TEST_F(BrowserTest, ThroughATooSmallScreenTheCursorKeepsItsEntry) {
  Fill(catalogue, testing::Songs(60));  // 64 entries
  device.full = true;
  // To the last entry; then 72x9 (no room for a single row), 60x8, back.
  device.keys = {keys::kCtrlEnd};
  for (auto [cols, rows] : {std::pair{72, 9}, std::pair{60, 8}, std::pair{80, 25}}) {
    device.resize(cols, rows);
  }
  device.keys.push_back(keys::kSpace);  // tags the entry under the cursor
  RunBrowser(host, prepared, settings);
  ASSERT_EQ(catalogue.TagCount, 1);
  EXPECT_EQ(catalogue.TagList[0], catalogue.OrderIndex[63]);
}

TEST_F(BrowserTest, VideoModesAroundChildrenAndAtTheEnd) {
  settings.DOSVMode = 0x03;
  settings.ShellVMode = 0x55;
  settings.VMode = 0x54;
  // Keys typed while a child runs are dropped, so one child a run.
  Browse({keys::kF10});
  // The shell in DOSVMode, then VMode again; at the end VMode, DOSVMode.
  EXPECT_EQ(device.modes, (std::vector<uint8_t>{0x03, 0x54, 0x54, 0x03}));
  device.modes.clear();
  Browse({keys::kEnter});
  EXPECT_EQ(device.modes, (std::vector<uint8_t>{0x55, 0x54, 0x54, 0x03}));
}

}  // namespace
}  // namespace sonapick
