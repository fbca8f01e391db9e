/*
 * Runs the start-up against a file system, environment and screen held in memory, and compares the
 * messages and settings it leaves. A console tap gathers the printed text in one string, which
 * tests clear between runs to look at a single run's output. Some tests call one stage directly,
 * such as the switches or the choice of the configuration file, so no banner is in the way; others
 * go through start_up and see the stages joined. The last tests cover file lookup and the list's
 * geometry without the shared fixture.
 */
#include "app/startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "browser/list_geometry.h"
#include "console/console.h"
#include "console/control_codes.h"
#include "platform/files/memory_file_system.h"
#include "platform/terminal/memory_screen_device.h"

namespace sonapick {
namespace {

// These are whole messages with their colour and control codes, since the tap is compared byte for
// byte. A change of wording or colour in handle_switches has to be made here too.
const std::string kUnknown = ATTR_84 CC_BEL "Unknown switch!  RTFM!" CC_LF;
const std::string kHelp = ATTR_83 "Help?!  Hmm...  Well, RTFM.  :)" CC_LF;
const std::string kRebuild = ATTR_83 "User Forced DAT File Regeneration" ATTR_8F "..." CC_LF;
const std::string kRescan = ATTR_83 "User Forced File Information Re-Scan" ATTR_8F "..." CC_LF;
// The name is expected as the console prints it: upper-cased and in code page 437, so a u-umlaut
// arrives here as the single byte 0x81.
std::string Using(const std::string& name) {
  return ATTR_83 "Using " ATTR_8E + name + ATTR_8F "..." CC_LF;
}

class StartupTest : public ::testing::Test {
 protected:
  // The program's directory and the current directory differ on purpose: the first gives the
  // default configuration names, the second is where relative folders start.
  void SetUp() override {
    console_.set_tap(&tap_);
    env_.program = "/opt/Sound/sonapick";
    fs_.change_directory("/home/user/mods");
  }
  // Puts the program name in front because handle_switches begins at argument 1. The tap is not
  // cleared here, so a test that wants one run's output clears it first. state_ is replaced even
  // when the start-up ends early, so nothing of an earlier run's configuration remains in it.
  ProgramEnd Start(std::vector<const char*> args) {
    args.insert(args.begin(), "sonapick");
    const Step<Startup> start =
        start_up(console_, static_cast<int>(args.size()), args.data(), fs_, env_);
    state_ = start.made;
    return start.end;
  }

  // Declared before console_, which takes its address when it is built.
  MemoryScreenDevice device_;
  Console console_{&device_};
  std::string tap_;
  MemoryFileSystem fs_;
  MemoryEnvironment env_;
  Startup state_;  // what the last Start made
};

TEST_F(StartupTest, Switches) {
  // The limit counts the name after "-c", not the whole argument: 143 characters pass and 144 end
  // the run with 255.
  const std::string longest = "-c" + std::string(143, 'n');
  const std::string too_long = "-c" + std::string(144, 'n');
  // Names keep their letter case; only the messages upper-case them.
  const std::string own = "/opt/Sound/sonapick.CFG";
  // config_file is the name in effect after the switches, so it is the program's own file when no
  // -c was accepted. The two flags come last and default to false, so a row names them only when a
  // switch should have set one.
  struct Case {
    std::vector<const char*> args;
    ProgramEnd result;
    std::string output;
    std::string config_file;
    bool rebuild = false;
    bool rescan = false;
  } cases[] = {
      {{}, GoOn, "", own},
      {{"-cmy.cfg"}, GoOn, Using("MY.CFG"), "my.cfg"},
      {{"-c/x/Cfg/x.cfg"}, GoOn, Using("/X/CFG/X.CFG"), "/x/Cfg/x.cfg"},
      {{"-c/home/me/.sonapickrc"}, GoOn, Using("/HOME/ME/.SONAPICKRC"), "/home/me/.sonapickrc"},
      {{"-c/m\xC3\xBCsic/a.cfg"}, GoOn, Using("/M\x81SIC/A.CFG"), "/m\xC3\xBCsic/a.cfg"},
      {{"-c"}, GoOn, Using(""), ""},
      {{"-ca.cfg", "/Cdir/b.cfg"}, GoOn, Using("A.CFG") + Using("DIR/B.CFG"), "dir/b.cfg"},
      {{"/?", "-r"}, 0, kHelp, own},
      {{"-u", "-H", "-x"}, 0, kRescan + kHelp, own, false, true},
      {{"-x", "-", "/x"}, GoOn, kUnknown + kUnknown + kUnknown, own},
      {{"song.mod", "", "r"}, GoOn, "", own},
      {{"-R", "-r"}, GoOn, kRebuild + kRebuild, own, true},
      {{"-rx", "/Ufoo"}, GoOn, kRebuild + kRescan, own, true, true},
      {{longest.c_str()}, GoOn, Using(std::string(143, 'N')), std::string(143, 'n')},
      {{"-r", too_long.c_str(), "-u"},
       255,
       kRebuild + ATTR_84 CC_BEL
           "Error!  Configuration file name longer than 143 characters!" ATTR_87 CC_LF,
       own,
       true},
  };
  // Only the character after the first one selects a switch: "-rx" acts as -r, and "/Cdir/b.cfg"
  // is -c with the name "dir/b.cfg". A lone "-" has no letter and counts as unknown, while
  // "song.mod" and "r" are passed over in silence. In the too long row -r has already acted, but
  // -u is never reached and no name is stored.
  for (const Case& test : cases) {
    std::string trace;
    for (const char* arg : test.args) trace += std::string(arg) + " ";
    SCOPED_TRACE(trace);
    const HostState host = record_host_state(fs_, env_);
    tap_.clear();
    std::vector<const char*> args = test.args;
    args.insert(args.begin(), "sonapick");
    const Step<Switches> got =
        handle_switches(console_, static_cast<int>(args.size()), args.data(), fs_, "/home/user");
    EXPECT_EQ(got.end, test.result);
    EXPECT_TRUE(got.made.Folders.empty());
    EXPECT_EQ(tap_, test.output);
    // The same fallback as in start_up. A bare "-c" stores an empty name, which is still a value,
    // so the program's own file does not replace it.
    EXPECT_EQ(got.made.ConfigFileName.value_or(host.program_config_file), test.config_file);
    EXPECT_EQ(got.made.ForcedRebuild, test.rebuild);
    EXPECT_EQ(got.made.ForcedRescan, test.rescan);
  }
}

// An argument that names a directory is a folder to browse, "/" at its
// start or not; every other keeps its meaning, and one that starts with "-"
// is always a switch.
TEST_F(StartupTest, FoldersOnTheCommandLine) {
  // Adding a file makes its folders exist, which is what the switch handling asks about. The third
  // folder is named like a switch, to show that a plain "-r" still rebuilds.
  fs_.add_file("/home/user/chip/a.mod", "x");
  fs_.add_file("/music/b.mod", "x");
  fs_.add_file("/home/user/-r/c.mod", "x");
  // Paths are normalised before they are compared: "/music/" and "/music" become one entry, and
  // "./chip/." becomes "/home/user/chip". "/mus" is no directory, so it is read as a switch with
  // the unknown letter m. The root is stored as the empty text and therefore sorts before
  // "/home/user".
  struct Case {
    std::vector<const char*> args;
    std::vector<std::string> folders;
    std::string output;
  } cases[] = {
      {{"chip", "/music/", "song.mod", "/music", "./chip/."}, {"/home/user/chip", "/music"}, ""},
      {{"-r", "/mus", "/music"}, {"/music"}, kRebuild + kUnknown},
      {{"-r", "./-r"}, {"/home/user/-r"}, kRebuild},
      {{".", "/"}, {"", "/home/user"}, ""},
      {{"/music", "/?"}, {"/music"}, kHelp},
  };
  for (const Case& test : cases) {
    std::vector<const char*> args = test.args;
    args.insert(args.begin(), "sonapick");
    tap_.clear();
    const Step<Switches> got =
        handle_switches(console_, static_cast<int>(args.size()), args.data(), fs_, "/home/user");
    // Vectors compare in order, so this also checks the sorting. args[0] is the program name, so
    // args[1] is the first argument that tells the cases apart.
    EXPECT_EQ(got.made.Folders, test.folders) << args[1];
    EXPECT_EQ(tap_, test.output) << args[1];
  }
}

TEST_F(StartupTest, HostState) {
  // The dot is in the directory, so a split that looked for an extension in the whole path would
  // cut the name in the wrong place.
  env_.program = "/opt/Sound.d/mp-Player";
  // record_host_state asks for COMSPEC in capitals, so finding this one also depends on a lookup
  // that ignores case.
  env_.variables = {{"comspec", "/bin/bash"}};
  HostState host = record_host_state(fs_, env_);
  EXPECT_EQ(host.program.dir, "/opt/Sound.d/");
  EXPECT_EQ(host.program.name, "mp-Player");
  EXPECT_EQ(host.program_config_file, "/opt/Sound.d/mp-Player.CFG");
  EXPECT_EQ(host.StartupDir, "/home/user/mods");
  EXPECT_EQ(host.comspec, "/bin/bash");

  env_.variables.clear();
  host = record_host_state(fs_, env_);
  // An unset variable stays distinct from one set to an empty text.
  EXPECT_EQ(host.comspec, std::nullopt);
}

TEST_F(StartupTest, ConfigurationFileFallsBackSilently) {
  fs_.add_file("/OPT/SOUND/HIDDEN.CFG", "", {.hidden = true});
  fs_.add_file("/OPT/SOUND/READONLY.CFG", "", {.read_only = true});
  fs_.add_file("/OPT/SOUND/DIR.CFG", "", {.directory = true});
  // No SONAPICK.CFG exists here, so the fallback rows get the name that stands for all the places
  // tried. A pattern that matches is returned as it was given, not as the file it matched, and an
  // empty name is skipped without a search.
  struct {
    std::string name;
    std::string chosen;
  } cases[] = {
      {"/OPT/SOUND/READONLY.CFG", "/OPT/SOUND/READONLY.CFG"},
      {"/OPT/SOUND/R*.CFG", "/OPT/SOUND/R*.CFG"},
      // A file the user names counts even when hidden.
      {"/OPT/SOUND/HIDDEN.CFG", "/OPT/SOUND/HIDDEN.CFG"},
      {"/OPT/SOUND/DIR.CFG", "/opt/Sound/SONAPICK.CFG"},
      {"MISSING.CFG", "/opt/Sound/SONAPICK.CFG"},
      {"", "/opt/Sound/SONAPICK.CFG"},
  };
  const HostState host = record_host_state(fs_, env_);
  for (const auto& test : cases) {
    EXPECT_EQ(choose_existing_config_file(test.name, host.program, fs_, env_).ConfigFileName,
              test.chosen)
        << test.name;
  }
  // The choice itself prints nothing; start_up writes the error, and only when no place had a file
  // and no folders were given.
  EXPECT_EQ(tap_, "");
}

TEST_F(StartupTest, ConfigurationHomeAfterTheTwoBesideTheProgram) {
  struct {
    std::vector<std::pair<std::string, std::string>> variables;
    std::vector<std::string> files;
    std::string chosen;
    std::vector<std::string> tried;
    // With this default the program's own file and SONAPICK.CFG differ only in case, so the second
    // is dropped and tried holds one name for both. A program called melody has two distinct names
    // there, which makes three places with the configuration home.
    std::string program = "/opt/Sound/sonapick";
  } cases[] = {
      {{{"HOME", "/home/u"}},
       {"/home/u/.config/sonapick/sonapick.cfg"},
       "/home/u/.config/sonapick/sonapick.cfg",
       {}},
      {{{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "/xdg"}},
       {"/xdg/sonapick/sonapick.cfg", "/home/u/.config/sonapick/sonapick.cfg"},
       "/xdg/sonapick/sonapick.cfg",
       {}},
      // Beside the program comes first.
      {{{"HOME", "/home/u"}},
       {"/OPT/SOUND/SONAPICK.CFG", "/home/u/.config/sonapick/sonapick.cfg"},
       "/opt/Sound/sonapick.CFG",
       {}},
      // A relative XDG_CONFIG_HOME is not a place; HOME is.
      {{{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "cfg"}},
       {},
       "/opt/Sound/SONAPICK.CFG",
       {"/opt/Sound/sonapick.CFG", "/home/u/.config/sonapick/sonapick.cfg"}},
      {{}, {}, "/opt/Sound/SONAPICK.CFG", {"/opt/Sound/sonapick.CFG"}},
      // A program not named sonapick: its own name's file, then
      // SONAPICK.CFG beside it, and only then the configuration home.
      {{{"XDG_CONFIG_HOME", "/xdg"}},
       {"/opt/Sound/SONAPICK.CFG", "/xdg/sonapick/sonapick.cfg"},
       "/opt/Sound/SONAPICK.CFG",
       {},
       "/opt/Sound/melody"},
      {{{"XDG_CONFIG_HOME", "/xdg"}},
       {},
       "/opt/Sound/SONAPICK.CFG",
       {"/opt/Sound/melody.CFG", "/opt/Sound/SONAPICK.CFG", "/xdg/sonapick/sonapick.cfg"},
       "/opt/Sound/melody"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.chosen);
    // A new file system for each case, so a file from one row cannot satisfy the next. The
    // contents do not matter, as the choice looks only at whether a file exists.
    MemoryFileSystem fs;
    for (const std::string& file : test.files) fs.add_file(file, "Player x\n");
    env_.variables = test.variables;
    env_.program = test.program;
    const HostState host = record_host_state(fs, env_);
    const ConfigFileChoice choice =
        choose_existing_config_file(host.program_config_file, host.program, fs, env_);
    EXPECT_EQ(choice.tried, test.tried);
    EXPECT_EQ(choice.ConfigFileName, test.chosen);
  }
}

TEST(TrashDirectory, FromXdgDataHomeElseHome) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> variables;
    std::string trash;
  } const cases[] = {
      {.variables = {{"XDG_DATA_HOME", "/data"}, {"HOME", "/home/u"}}, .trash = "/data/Trash"},
      {.variables = {{"HOME", "/home/u"}}, .trash = "/home/u/.local/share/Trash"},
      {.variables = {{"XDG_DATA_HOME", "data"}, {"HOME", "/home/u"}},
       .trash = "/home/u/.local/share/Trash"},
      // Neither: no home trash (Del then uses the trash at the top of the
      // file's mount).
      {.variables = {}, .trash = ""},
  };
  // A relative XDG_DATA_HOME is treated as unset, so "data" gives way to HOME instead of being
  // joined to the current directory.
  for (const Case& c : cases) {
    MemoryEnvironment env;
    env.variables = c.variables;
    EXPECT_EQ(trash_directory(env), c.trash);
  }
}

TEST_F(StartupTest, HelpAndVersionInTheHostsWay) {
  for (const char* arg : {"--help", "--version"}) {
    tap_.clear();
    // The -x after the option would print "Unknown switch" if handling went on, so its absence
    // below shows that the run ended at once. The long options must be matched before the letter
    // is looked at, since their second character is "-", itself an unknown switch.
    EXPECT_EQ(Start({"-r", arg, "-x"}), 0) << arg;
    EXPECT_EQ(tap_.find("Unknown switch"), std::string::npos);
    // The version is spelled out here, so this text has to follow SONAPICK_VERSION.
    EXPECT_NE(tap_.find(std::string(arg) == "--help" ? "Usage: sonapick" : "sonapick 1.71"),
              std::string::npos);
  }
}

TEST_F(StartupTest, WholeStartUp) {
  fs_.add_file("/OPT/SOUND/SONAPICK.CFG", "Player /usr/bin/mp\nMask *.MOD\n");
  // This file exists so that the help case below proves something: its -c comes after "/?" and
  // must not be reached.
  fs_.add_file("/home/user/mods/MY.CFG", "Player /usr/bin/other\nMask *.S3M\n");

  // No arguments: the banner, then the file named after the program.
  EXPECT_EQ(Start({}), GoOn);
  EXPECT_EQ(state_.config.Player, "/usr/bin/mp");
  EXPECT_EQ(state_.config.Dirs, std::vector<std::string>{"."});
  // Reading this configuration adds no text of its own, so the tap now holds just the banner and
  // can serve as the start of the later expectations.
  const std::string banner = tap_;
  EXPECT_NE(banner.find("Sonapick"), std::string::npos);

  // A missing -c file: its "Using" line, then SONAPICK.CFG without a word.
  tap_.clear();
  EXPECT_EQ(Start({"-cnothere.cfg"}), GoOn);
  EXPECT_EQ(tap_, banner + Using("NOTHERE.CFG"));
  // The spelling shows which place was chosen: the fallback is written in capitals, while the name
  // taken from the program would end in "sonapick.CFG".
  EXPECT_EQ(state_.ConfigFileName, "/opt/Sound/SONAPICK.CFG");

  // Help after the banner, and nothing read.
  tap_.clear();
  EXPECT_EQ(Start({"-u", "/?", "-cmy.cfg"}), 0);
  EXPECT_EQ(tap_, banner + kRescan + kHelp);
  // start_up returned before any configuration was read, so the player is empty and not the one
  // from the run before.
  EXPECT_EQ(state_.config.Player, "");

  // No file there: the error names every place tried.
  fs_.remove("/OPT/SOUND/SONAPICK.CFG");
  // Gives the search its second distinct place; without HOME the message would hold a single name
  // and no "or".
  env_.variables = {{"HOME", "/home/me"}};
  tap_.clear();
  EXPECT_EQ(Start({}), 255);
  EXPECT_EQ(tap_, banner + ATTR_84 CC_BEL
                      "Error!  Unable to open /OPT/SOUND/SONAPICK.CFG or "
                      "/HOME/ME/.CONFIG/SONAPICK/SONAPICK.CFG!" ATTR_87 CC_LF);
}

// Folders on the command line: without a configuration the built-in
// settings, with one its players and masks; either way the folders are the
// directories, each a tree, and the data file their own in the cache.
TEST_F(StartupTest, FoldersWithAndWithoutAConfiguration) {
  fs_.add_file("/home/me/music/mods/a.mod", "x");
  env_.variables = {{"HOME", "/home/me"}};
  // Two players are present, so the log must have both a found list and a not found list.
  env_.programs = {{"openmpt123", "/usr/bin/openmpt123"}, {"play", "/usr/bin/play"}};
  EXPECT_EQ(Start({"/home/me/music/mods"}), GoOn);
  const std::string kept = "/home/me/music/mods";
  EXPECT_EQ(state_.config.Dirs, std::vector<std::string>{kept});
  EXPECT_TRUE(IsTreeDir(state_.config, 0));
  // The name depends only on the environment and the folders, so computing it again gives the
  // expected hash without writing it out.
  const std::string data_file = folders_data_file(env_, {kept});
  // rfind with position 0 can match only at the start, so a result of 0 means that the path begins
  // with this text.
  EXPECT_EQ(data_file.rfind("/home/me/.cache/sonapick/mods-", 0), 0u) << data_file;
  EXPECT_EQ(state_.config.DataFile, data_file);
  // start_up creates the folder for the data file itself, since nothing in this test made it.
  EXPECT_TRUE(fs_.is_directory("/home/me/.cache/sonapick"));
  EXPECT_EQ(state_.config.Player, "/usr/bin/openmpt123");
  EXPECT_NE(std::find(state_.config.Masks.begin(), state_.config.Masks.end(), "*.S3M"),
            state_.config.Masks.end());
  EXPECT_NE(tap_.find(ATTR_83 "No Configuration File: Using Built-in Settings"), std::string::npos);
  EXPECT_NE(tap_.find("Players Found" ATTR_8F ": " ATTR_8E "/usr/bin/openmpt123, /usr/bin/play"),
            std::string::npos)
      << tap_;
  EXPECT_NE(tap_.find("Players Not Found" ATTR_8F ": " ATTR_8C "timidity, adplay"),
            std::string::npos);

  // With a configuration: its players and masks, the folders for its Dir
  // lines, and a data file of the folders' own.
  fs_.add_file("/home/me/.config/sonapick/sonapick.cfg",
               "Player /usr/bin/mp\nMask *.MOD\nDir /elsewhere\nDataFile /home/me/mine.dat\n");
  // Without this the first run's "Built-in" line would still be in the tap and fail the last
  // check.
  tap_.clear();
  EXPECT_EQ(Start({"-r", "/home/me/music/mods"}), GoOn);
  EXPECT_EQ(state_.config.Player, "/usr/bin/mp");
  EXPECT_EQ(state_.config.Masks, std::vector<std::string>{"*.MOD"});
  EXPECT_EQ(state_.config.Dirs, std::vector<std::string>{kept});
  // The same folder gives the same data file as the run without a configuration, and the DataFile
  // line in the configuration is set aside.
  EXPECT_EQ(state_.config.DataFile, data_file);
  EXPECT_TRUE(state_.switches.ForcedRebuild);
  EXPECT_EQ(tap_.find("Built-in"), std::string::npos);
}

// Every set of folders has a data file of its own, the same for the same
// set given in another order; in the cache directory of the freedesktop.org
// layout.
TEST(FoldersDataFile, OneForEachSetOfFolders) {
  MemoryEnvironment env;
  env.variables = {{"XDG_CACHE_HOME", "/var/cache/me"}, {"HOME", "/home/me"}};
  // folders_data_file hashes the folders in the order given and does not sort them. Sets given in
  // another order share a file because handle_switches has already sorted them, so a new caller
  // must pass a sorted list.
  const std::string ab = folders_data_file(env, {"/a", "/b"});
  EXPECT_EQ(ab.rfind("/var/cache/me/sonapick/a-", 0), 0u) << ab;
  EXPECT_NE(ab, folders_data_file(env, {"/a"}));
  EXPECT_NE(ab, folders_data_file(env, {"/a", "/c"}));
  // The root is kept as the empty text and has no name of its own, so "root" takes its place.
  EXPECT_EQ(folders_data_file(env, {""}).rfind("/var/cache/me/sonapick/root-", 0), 0u);
  // Replacement works on bytes: the two UTF-8 bytes of the u-umlaut become two underscores, and
  // space, ampersand, space become three.
  const std::string odd = folders_data_file(env, {"/m/M\xC3\xBCsic & more"});
  EXPECT_EQ(odd.rfind("/var/cache/me/sonapick/M__sic___more-", 0), 0u) << odd;
  env.variables = {{"XDG_CACHE_HOME", "relative"}, {"HOME", "/home/me"}};
  EXPECT_EQ(folders_data_file(env, {"/a"}).rfind("/home/me/.cache/sonapick/a-", 0), 0u);
  env.variables.clear();
  EXPECT_EQ(folders_data_file(env, {"/a"}), "");
}

TEST(Fileexists, CountsOrdinaryReadOnlyAndHiddenFilesOnly) {
  MemoryFileSystem fs;
  fs.add_file("MODS/SONG.MOD", "x");
  fs.add_file("MODS/LOCKED.S3M", "x", {.read_only = true});
  fs.add_file("MODS/SECRET.XM", "x", {.hidden = true});
  fs.add_file("MODS/DEVICE.IT", "x", {.system = true});
  fs.add_file("MODS/SUB", "", {.directory = true});
  struct Case {
    const char* path;
    // An int to compare with the bool result: 1 for found, 0 for not. Letter case does not matter
    // in a match, and a system file or a directory gives 0 even when its name fits exactly.
    int expected;
  };
  const Case cases[] = {
      {"MODS/SONG.MOD", 1},
      {"mods/song.mod", 1},
      {"MODS/*.MOD", 1},
      {"MODS/S?NG.*", 1},
      {"MODS/LOCKED.S3M", 1},
      {"MODS/*.S3M", 1},
      // A name the user gives may well begin with a dot.
      {"MODS/SECRET.XM", 1},
      {"MODS/*.XM", 1},
      {"MODS/DEVICE.IT", 0},
      {"MODS/SUB", 0},
      {"MODS", 0},
      {"/", 0},
      {"MODS/NONE.MOD", 0},
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(fileexists(fs, c.path), c.expected) << c.path;
}

TEST(ListGeometry, FollowsTheScreenSize) {
  struct {
    int cols, rows;
    // In the order Width, Left, Right, Top, Bottom, RowsPerPage. In these rows Right is Left +
    // Width - 1 (7 + 66 - 1 = 72), Bottom is four less than the screen's rows (25 gives 21) and a
    // page has five rows fewer than Bottom (16). The list is still 66 wide at 131 columns and 93
    // wide at 132.
    ListGeometry want;
  } cases[] = {
      {80, 25, {66, 7, 72, 4, 21, 16}},    {132, 43, {93, 20, 112, 4, 39, 34}},
      {132, 25, {93, 20, 112, 4, 21, 16}}, {81, 24, {66, 7, 72, 4, 20, 15}},
      {131, 50, {66, 32, 97, 4, 46, 41}},
  };
  for (const auto& test : cases) {
    ListGeometry got = ComputeListGeometry(test.cols, test.rows);
    // Comparing the six numbers as one vector makes a failure print all of them together.
    EXPECT_EQ(
        std::vector<int>({got.Width, got.Left, got.Right, got.Top, got.Bottom, got.RowsPerPage}),
        std::vector<int>({test.want.Width, test.want.Left, test.want.Right, test.want.Top,
                          test.want.Bottom, test.want.RowsPerPage}))
        << test.cols << "x" << test.rows;
  }
}

}  // namespace
}  // namespace sonapick
