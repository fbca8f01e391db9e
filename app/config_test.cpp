/*
 * Runs the configuration reader on texts held in a memory file system and compares the settings,
 * the exit code and the exact console output with what each case expects. The fixture's Read
 * stores a text and hands over to ReadFile, which keeps the resulting Configuration in config_,
 * while whatever the console prints collects in tap_. Table-driven tests clear tap_ before each
 * case because fixture members live through the whole loop. Settings are compared as text through
 * Describe, so a failure shows both versions in full. The line squeezer and the keyword lookup are
 * tested directly, without the fixture.
 */
#include "app/config.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "console/console.h"
#include "console/control_codes.h"
#include "platform/files/memory_file_system.h"
#include "platform/terminal/memory_screen_device.h"

namespace sonapick {
namespace {

// Every field, one per line, bytes outside printable ASCII as \xNN, so that a
// failed comparison shows which setting differs.
std::string Describe(const Configuration& c) {
  // The quotes make an empty value and blanks at the ends visible. The loop variable is unsigned
  // so that a byte such as E9h prints as \xE9; as a negative char it would be widened to FFFFFFE9.
  auto text = [](const std::string& s) {
    std::string out = "\"";
    for (unsigned char ch : s) {
      if (ch >= 0x20 && ch < 0x7F) {
        out += static_cast<char>(ch);
      } else {
        char hex[8];
        snprintf(hex, sizeof hex, "\\x%02X", ch);
        out += hex;
      }
    }
    return out + "\"";
  };
  auto list = [&](const std::vector<std::string>& v) {
    std::string out = "[";
    for (const auto& s : v) out += text(s) + " ";
    return out + "]";
  };
  std::string out = "Player " + text(c.Player) + "\nOpts " + text(c.Opts) + "\n";
  // Entries without player and options are left out. The index is printed with the others, so a
  // value stored in the wrong entry makes the comparison fail.
  for (size_t i = 0; i < c.PlayerTable.size(); ++i)
    if (!c.PlayerTable[i].player.empty() || !c.PlayerTable[i].options.empty())
      out += "PlayerTable[" + std::to_string(i) + "] " + text(c.PlayerTable[i].player) + " " +
             text(c.PlayerTable[i].options) + "\n";
  std::string trees;
  // Going through IsTreeDir gives one letter per directory, whatever the length of TreeDirs. A
  // short TreeDirs and one filled up with false therefore compare equal.
  for (size_t k = 0; k < c.Dirs.size(); ++k) trees += IsTreeDir(c, k) ? "T" : "-";
  out += "Masks " + list(c.Masks) + "\nDirs " + list(c.Dirs) + " " + trees + "\nSwapDir " +
         text(c.SwapDir) + "\nSpawnDir " + std::to_string(c.SpawnDir) + "\nVMode " +
         std::to_string(c.VMode) + "\nShellVMode " + std::to_string(c.ShellVMode) + "\nDOSVMode " +
         std::to_string(c.DOSVMode) + "\nDataFile " + text(c.DataFile) + " given " +
         std::to_string(c.data_file_given) + "\n";
  return out;
}

// Holds one console with its device, file system and environment for a test. Members are built in
// the order of declaration, so device_ stands before console_, which receives its address.
class ConfigTest : public ::testing::Test {
 protected:
  // The tap is connected here because tap_ is declared after console_ and does not exist yet when
  // the console is built.
  void SetUp() override { console_.set_tap(&tap_); }

  // 0 when the configuration is complete, else the exit code.
  int Read(std::string_view text) {
    // The name is stored in upper case and read back in lower case, so these tests also depend on
    // MemoryFileSystem ignoring case. Repeated calls within a test use the same name, and each has
    // to replace the earlier text.
    fs_.add_file("/CFG/TEST.CFG", text);
    return ReadFile("/cfg/test.cfg").value_or(0);
  }
  ProgramEnd ReadFile(const std::string& file_name) {
    Step<Configuration> read = read_configuration(console_, fs_, env_, file_name);
    // The configuration is taken over before the end is returned, so config_ holds what was made
    // even when the reading ended with 255.
    config_ = std::move(read.made);
    return read.end;
  }

  MemoryScreenDevice device_;
  Console console_{&device_};
  std::string tap_;
  MemoryFileSystem fs_;
  MemoryEnvironment env_;
  Configuration config_;
};

// The minimum that reads without an error, and what it gives.
constexpr std::string_view kMinimum = "Player P\nMask *.MOD\n";
// Dirs is "." although kMinimum has no directory line: that is the reader's default. The first
// directory line replaces it, which is why the cases below assign Dirs but append to Masks.
Configuration MinimumConfiguration() {
  Configuration c;
  c.Player = "P";
  c.Masks = {"*.MOD"};
  c.Dirs = {"."};
  return c;
}

// One text that must be read without error. expect changes only the settings the text is meant to
// touch, so the comparison also proves that the others kept their values.
struct GoodCase {
  const char* what;
  std::string text;                            // read after kMinimum
  std::function<void(Configuration&)> expect;  // applied to MinimumConfiguration()
};

TEST_F(ConfigTest, AppliesEachLine) {
  // "Mask " takes 5 of the 239 bytes of a piece, which leaves 234 for the value.
  const std::string long_mask = "Mask " + std::string(234, 'A');  // 239 characters
  const std::vector<GoodCase> cases = {
      {"keyword case is ignored, value case kept", "player C:/Play/MP.EXE\n",
       [](Configuration& c) { c.Player = "C:/Play/MP.EXE"; }},
      {"a keyword glued to its '=' is unknown", "Player=3 X.EXE\n", [](Configuration&) {}},
      {"index form of Player", "Player =15 /p/s3m play\n",
       [](Configuration& c) { c.PlayerTable[15].player = "/p/s3m play"; }},
      {"blank after '=' is skipped by the index, text starts after it", "Player = 3 MP.EXE\n",
       [](Configuration& c) { c.PlayerTable[3].player = "3 MP.EXE"; }},
      {"index without digits is 0", "Player =x Z\n",
       [](Configuration& c) { c.PlayerTable[0].player = "Z"; }},
      {"index form of Opts", "Opts =15 -q\nOpts =31 -r\n",
       [](Configuration& c) {
         c.PlayerTable[15].options = "-q";
         c.PlayerTable[31].options = "-r";
       }},
      {"later lines override", "Player A\nPlayer B\nOpts 1\nOpts 2\nDataFile x\nDataFile y\n",
       [](Configuration& c) {
         c.Player = "B";
         c.Opts = "2";
         c.DataFile = "y";
         c.data_file_given = true;
       }},
      {"Dir and DefDir fill one list in file order, losing one trailing /",
       "Dir /mods/\nDefDir /s3m//\nDir /\nDir\nDir rel\n",
       [](Configuration& c) {
         // One "/" goes from each value: "/s3m//" keeps its first, and "/" becomes empty, just
         // like a Dir line without a value.
         c.Dirs = {"/mods", "/s3m/", "", "", "rel"};
       }},
      {"Tree lines read the folders below; Dir, DefDir and Tree fill one list",
       "Tree /music/\nDir /mods\ntree /more//\nDefDir /x\n",
       [](Configuration& c) {
         c.Dirs = {"/music", "/mods", "/more/", "/x"};
         // Three places for four directories: the DefDir line comes last and needs none, since a
         // missing place counts as false. Describe prints "T-T-".
         c.TreeDirs = {true, false, true};
       }},
      {"video modes: hex, octal, decimal", "VMode 0x13\nShellVMode 010\nDOSVMode 3\n",
       [](Configuration& c) {
         c.VMode = 0x13;
         // The leading 0 makes 010 octal, which is 8.
         c.ShellVMode = 8;
         c.DOSVMode = 3;
       }},
      {"hex and octal without a digit keep the value",
       "VMode 5\nVMode 0x\nDOSVMode 7\nDOSVMode 0xg\n",
       [](Configuration& c) {
         // "0x" and "0xg" have a prefix but no digit after it, so the value of the line before
         // stays: 5 and 7.
         c.VMode = 5;
         c.DOSVMode = 7;
       }},
      {"decimal without digits is 0, -1 is 0xFFFF, wraps at 16 bits",
       "VMode abc\nShellVMode -1\nDOSVMode 65539\n",
       [](Configuration& c) {
         c.VMode = 0;
         // The value is cut to 16 bits: -1 becomes 65535, and 65539 - 65536 leaves 3.
         c.ShellVMode = 0xFFFF;
         c.DOSVMode = 3;
       }},
      {"octal stops at 8, hex takes X and letters", "VMode 08\nShellVMode 0X1f\nDOSVMode 0\n",
       [](Configuration& c) {
         // In 08 the leading 0 selects octal, and 8 is no octal digit, so only the 0 counts.
         c.VMode = 0;
         c.ShellVMode = 0x1F;
         c.DOSVMode = 0;
       }},
      {"tabs and runs of blanks become one blank; DEL vanishes, bytes from 80h up stay",
       "Opts\t-a \t  -b\t\nPlayer  P\x7F\xE9Q  x\n",
       [](Configuration& c) {
         // Tabs have become blanks before the squeezing here. squeezespaces alone would drop them
         // and join the words around them, as its own test shows.
         c.Opts = "-a -b";
         c.Player = "P\xE9Q x";
       }},
      {"UTF-8 names keep every byte", "Dir /music/M\xC3\xBCsic/\nDataFile /c/\xE2\x99\xAB.dat\n",
       [](Configuration& c) {
         c.Dirs = {"/music/M\xC3\xBCsic"};
         c.DataFile = "/c/\xE2\x99\xAB.dat";
         c.data_file_given = true;
       }},
      {"comments start a line; ';' elsewhere is text", "   ; Player X\n;Mask *.XM\nDir /x ; note\n",
       [](Configuration& c) { c.Dirs = {"/x ; note"}; }},
      {"SpawnDir with anything, ListFile with anything, unknown keywords",
       "SpawnDir off\nListFile X\nColour blue\n\n   \n",
       [](Configuration& c) { c.SpawnDir = true; }},
      {"DataFile is recorded as given", "DataFile /var/cat.dat\n",
       [](Configuration& c) {
         c.DataFile = "/var/cat.dat";
         c.data_file_given = true;
       }},
      {"'%' is literal for Opts, Mask, Dir and DataFile", "Opts %X\nMask %Y\nDir %Z\nDataFile %W\n",
       [](Configuration& c) {
         c.Opts = "%X";
         c.Masks.push_back("%Y");
         c.Dirs = {"%Z"};
         c.DataFile = "%W";
         c.data_file_given = true;
       }},
      {"a line of 239 characters is one line", long_mask + "\nDir /next\n",
       [&](Configuration& c) {
         c.Masks.push_back(std::string(234, 'A'));
         c.Dirs = {"/next"};
       }},
      {"a longer line is read in pieces of 239", long_mask + "Dir /second piece\n",
       [&](Configuration& c) {
         // The first piece ends right after the last A, so "Dir" starts the next one and is
         // recognized as a keyword.
         c.Masks.push_back(std::string(234, 'A'));
         c.Dirs = {"/second piece"};
       }},
      {"CR LF line ends", "Opts -x\r\nDir /y/\r\n",
       [](Configuration& c) {
         c.Opts = "-x";
         c.Dirs = {"/y"};
       }},
      {"no line end at the end", "Opts -last", [](Configuration& c) { c.Opts = "-last"; }},
      {"a NUL ends the line's text", std::string("Opts -a\0-b\nDir /d\n", 18),
       [](Configuration& c) {
         // The text is built with its length of 18, since a string made from the bare literal
         // would stop at the NUL. "-b" is lost with the rest of its line, and the next line is
         // read as usual.
         c.Opts = "-a";
         c.Dirs = {"/d"};
       }},
      {"values at their capacity",
       "Opts " + std::string(79, 'o') + "\nDir /" + std::string(142, 'd') + "/\nPlayer =2 " +
           std::string(143, 'p') + "\n",
       [](Configuration& c) {
         c.Opts = std::string(79, 'o');
         // The value in the file has 144 characters with its closing "/". It is accepted because
         // the limit of 143 applies after that "/" has been removed.
         c.Dirs = {"/" + std::string(142, 'd')};
         c.PlayerTable[2].player = std::string(143, 'p');
       }},
  };
  for (const GoodCase& test : cases) {
    SCOPED_TRACE(test.what);
    config_ = Configuration{};
    tap_.clear();
    EXPECT_EQ(Read(std::string(kMinimum) + test.text), 0);
    // Each case starts from a new expected value, so the changes of one case cannot reach the
    // next.
    Configuration want = MinimumConfiguration();
    test.expect(want);
    EXPECT_EQ(Describe(config_), Describe(want));
    // A successful reading prints nothing, not even for unknown keywords.
    EXPECT_EQ(tap_, "");
  }
}

// Fifteen masks and fifteen directory lines are kept; each line beyond is
// named, and the reading goes on.
TEST_F(ConfigTest, LinesBeyondTheLimitsAreNamedAndIgnored) {
  std::string text(kMinimum);
  // kMinimum already holds one mask, so counting from 2 to 16 gives sixteen in all and "*.16" is
  // the one too many.
  for (int i = 2; i <= 16; ++i) text += "Mask *." + std::to_string(i) + "\n";
  // Multiples of 3 become Tree lines, other odd numbers Dir and other even numbers DefDir. The
  // surplus lines are DefDir /d16 and Dir /d17, so the limit is shown to count the three keywords
  // together.
  for (int i = 1; i <= 17; ++i)
    text += (i % 3 == 0 ? "Tree /d" : i % 2 ? "Dir /d" : "DefDir /d") + std::to_string(i) + "\n";
  ASSERT_EQ(Read(text), 0);
  Configuration want = MinimumConfiguration();
  for (int i = 2; i <= 15; ++i) want.Masks.push_back("*." + std::to_string(i));
  want.Dirs.clear();
  for (int i = 1; i <= 15; ++i) {
    want.Dirs.push_back("/d" + std::to_string(i));
    want.TreeDirs.push_back(i % 3 == 0);
  }
  EXPECT_EQ(Describe(config_), Describe(want));
  // Builds the expected notice for one surplus line. The first piece is made a std::string because
  // two plain character pointers cannot be joined with +.
  const auto ignored = [](const char* what, const char* value) {
    return std::string(ATTR_84) + what + ATTR_8F ": " ATTR_8C + value +
           ATTR_8F " (15 are read, this one is not)" CC_LF;
  };
  // One notice per surplus line, in file order: the mask lines come first in the text.
  EXPECT_EQ(tap_, ignored("Too Many Masks", "*.16") + ignored("Too Many Directories", "/d16") +
                      ignored("Too Many Directories", "/d17"));
}

TEST_F(ConfigTest, EnvironmentForm) {
  // The names differ in case from those in the file, so each lookup must ignore case: %mplayer
  // finds MPLAYER and %TMP finds Tmp.
  env_.variables = {{"MPLAYER", "/usr/bin/mp  -v\t"}, {"Tmp", "/tmp/"}, {"S3M PLAY", "s3m"}};
  EXPECT_EQ(Read("Mask *\nPlayer %mplayer\nPlayer =4 %S3M play\nSwapDir %TMP\n"), 0);
  Configuration want;
  want.Player = "/usr/bin/mp  -v\t";   // the variable's text, unchanged
  want.PlayerTable[4].player = "s3m";  // the name runs to the end, blanks included
  // The closing "/" is removed from the variable's text, not only from a path written in the file.
  want.SwapDir = "/tmp";
  want.Masks = {"*"};
  want.Dirs = {"."};
  EXPECT_EQ(Describe(config_), Describe(want));
}

// The two-line message for a bad line. echo is the keyword as written or, for a variable that is
// not set, its name without the "%". The seven blanks put the echo below the reason, as "Error: "
// has seven characters.
std::string line_error(const std::string& reason, const std::string& echo) {
  return ATTR_84 CC_BEL "Error" ATTR_8F ": " ATTR_84 + reason +
         ATTR_8F "." CC_LF "       " ATTR_8F "'" ATTR_84 + echo + ATTR_8F "'" CC_LF;
}

// Each text must end the reading with 255 and print exactly one message. Texts with a bad line
// mostly lack a player or masks as well, and still only the line's error is expected: it stops the
// reading before the final check for missing settings. That check names the player first and stops
// there.
TEST_F(ConfigTest, StopsWithMessage) {
  const std::string no_player = ATTR_84 CC_BEL "No Default Player Defined!" CC_LF;
  const std::string no_masks = ATTR_84 CC_BEL "No File Masks Defined!" CC_LF;
  // One character more than MaxPathLength allows.
  const std::string long_path = std::string(144, 'p');
  struct Case {
    const char* what;
    std::string text;
    std::string message;
  } cases[] = {
      {"comments and blank lines only", "; nothing\n\n  \n", no_player},
      {"an environment player that is empty", "Player %EMPTY\nMask *\n", no_player},
      {"no masks", "Player P\n", no_masks},
      {"neither: only the player is named", "Dir /x\n", no_player},
      {"index form without its text", "Player P\nMask *\nPlayer =15\n",
       line_error("Wrong number of parameters", "Player")},
      {"the keyword is echoed as written", "pLAYER =15\n",
       line_error("Wrong number of parameters", "pLAYER")},
      {"Opts index form without its text", "OPTS =1\n",
       line_error("Wrong number of parameters", "OPTS")},
      {"index above the table", "Player =32 X\n",
       line_error("Player table index not between 0 and 31", "Player")},
      {"negative index", "Opts =-1 -q\n",
       line_error("Player table index not between 0 and 31", "Opts")},
      {"huge index", "Opts =99999999999999 -q\n",
       line_error("Player table index not between 0 and 31", "Opts")},
      {"player longer than 143", "Player " + long_path + "\n",
       line_error("Value longer than 143 characters", "Player")},
      {"table player longer than 143", "Player =1 " + long_path + "\n",
       line_error("Value longer than 143 characters", "Player")},
      {"options longer than 79", "Opts " + std::string(80, 'o') + "\n",
       line_error("Value longer than 79 characters", "Opts")},
      {"table options longer than 79", "Opts =9 " + std::string(80, 'o') + "\n",
       line_error("Value longer than 79 characters", "Opts")},
      {"directory longer than 143", "DefDir /" + long_path + "\n",
       line_error("Value longer than 143 characters", "DefDir")},
      {"data file longer than 143", "DataFile " + long_path + "\n",
       line_error("Value longer than 143 characters", "DataFile")},
      {"environment value longer than 143", "SwapDir %LONG\n",
       line_error("Value longer than 143 characters", "SwapDir")},
      {"unset environment variable", "Player %NOSUCH var\n",
       line_error("Environment variable not set", "NOSUCH var")},
      {"a name in UTF-8 is shown in CP437", "Player %M\xC3\xBCSIC\n",
       line_error("Environment variable not set", "M\x81SIC")},
  };
  // "SwapDir %LONG" is a short line, but the variable has 145 characters, so the length must be
  // checked after the variable is replaced by its text.
  env_.variables = {{"EMPTY", ""}, {"LONG", "/" + long_path}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    config_ = Configuration{};
    tap_.clear();
    EXPECT_EQ(Read(test.text), 255);
    EXPECT_EQ(tap_, test.message);
  }
}

TEST_F(ConfigTest, UnopenableFileIsNamedInUpperCase) {
  // No test file has this name, so the opening fails. The message shows the path in upper case
  // although it was passed in lower case.
  EXPECT_EQ(ReadFile("/etc/my.cfg"), 255);
  EXPECT_EQ(tap_, ATTR_84 CC_BEL "Error!  Unable to open /ETC/MY.CFG!" ATTR_87 CC_LF);

  // The fallback beside the program has no length limit: a long one is
  // still named whole, with the message's end.
  const std::string deep = "/" + std::string(600, 'D') + "/SONAPICK.CFG";
  // The first message must go, or the comparison below would see both. The path is upper case
  // already, so it is expected unchanged, all 614 characters of it.
  tap_.clear();
  EXPECT_EQ(ReadFile(deep), 255);
  EXPECT_EQ(tap_, ATTR_84 CC_BEL "Error!  Unable to open " + deep + "!" ATTR_87 CC_LF);
}

TEST_F(ConfigTest, LargeAndBinaryFiles) {
  // Thousands of lines, some of 10,000 characters, binary bytes and NULs:
  // every piece is a line of its own and the last one wins.
  std::string text;
  // The blocks of 10,000 equal bytes fall apart into 42 pieces each (41 of 239 and one of 201),
  // none of which starts with a keyword.
  for (int i = 0; i < 3000; ++i) {
    text += "Opts " + std::to_string(i) + "\n";
    if (i % 500 == 0) text += std::string(10000, static_cast<char>(i % 256)) + "\n";
    // These five bytes have no line end, so the next Opts line is glued to them and lost behind
    // the leading NUL. That hits numbers such as 1 and 2801, but not 2999, which the test expects
    // to win.
    if (i % 700 == 0) text += std::string("\0\x01\xFF\x1A\r", 5);
  }
  // The last line has no line end and must still count, or the reading would end with no masks.
  text += std::string(10000, 'x') + "\nPlayer P\nMask *";
  EXPECT_EQ(Read(text), 0);
  EXPECT_EQ(config_.Opts, "2999");
  EXPECT_EQ(config_.Player, "P");
  EXPECT_EQ(config_.Masks, std::vector<std::string>{"*"});
}

// Calls the squeezer on its own, with inputs that still contain tabs and line ends.
TEST(Squeezespaces, SqueezesInPlace) {
  struct Case {
    std::string input;
    std::string expected;
  };
  const Case cases[] = {
      {"  ab   c  \n", "ab c"},
      {"   ", ""},
      {"\x01", ""},
      {"", ""},
      {"a \t b", "a  b"},  // the tab goes after the spaces around it were copied
      {"a\tb", "ab"},
      {"Player = C:\\X.EXE\r\n", "Player = C:\\X.EXE"},
      // Bytes from 80h up are kept (UTF-8 host texts); DEL is a control byte.
      {"caf\x82 \xB0x\x7F", "caf\x82 \xB0x"},
      {"Dir /music/M\xC3\xBCsic\x7F\x1B ", "Dir /music/M\xC3\xBCsic"},
      {"\xFF\xFE  \x80", "\xFF\xFE \x80"},
      {"word", "word"},
      {"  lead", "lead"},
      {"trail    ", "trail"},
      {"a \x01 b", "a  b"},
  };
  for (const Case& c : cases) {
    // The function writes into its argument, so it gets a copy and c.input stays whole for the
    // failure message.
    std::string buffer = c.input;
    char* s = buffer.data();
    EXPECT_EQ(squeezespaces(s), s);
    // The result is read up to its new terminator, because buffer itself keeps its old length.
    EXPECT_EQ(std::string(s), c.expected) << '"' << c.input << '"';
  }
}

// Near misses must give 0: "Di" is shorter and "Dirs" longer than a keyword, and the empty word
// must not match the empty entry that ends the table.
TEST(LookupKeyword, WholeWordsWithoutRegardToCase) {
  struct {
    const char* word;
    int position;
  } cases[] = {{"Player", kPlayer},
               {"PLAYER", kPlayer},
               {"opts", kOpts},
               {"Mask", kMask},
               {"defdir", kDefDir},
               {"ListFile", kListFile},
               {"SWAPDIR", kSwapDir},
               {"Dir", kDir},
               {"spawndir", kSpawnDir},
               {"VMode", kVMode},
               {"shellvmode", kShellVMode},
               {"DOSVMODE", kDOSVMode},
               {"DataFile", kDataFile},
               {"tree", kTree},
               {"Dirs", 0},
               {"Di", 0},
               {"", 0},
               {"Player=3", 0},
               {"Mask\xE9", 0}};
  for (const auto& test : cases) EXPECT_EQ(LookupKeyword(test.word), test.position) << test.word;
}

}  // namespace
}  // namespace sonapick
