/*
 * Tests squeezespaces, fileexists and read_atoi, each through a table of inputs and expected
 * results. The squeezer works on a copy of each input, the existence test queries files set up in
 * memory, and the number reader is checked for both its wrapped and its clamped result.
 */
#include "console/file_utils.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/files/memory_file_system.h"

namespace sonapick {
namespace {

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
    // The squeezing overwrites its argument, so each case gets a writable copy and c.input stays
    // intact for the failure message.
    std::string buffer = c.input;
    char* s = buffer.data();
    EXPECT_EQ(squeezespaces(s), s);
    // Reading s up to its terminating zero gives the squeezed text; buffer itself keeps its old
    // size.
    EXPECT_EQ(std::string(s), c.expected) << '"' << c.input << '"';
  }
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
    int expected;
  };
  // Letter case must not matter, and a pattern must find hidden and read-only files just as an
  // exact name does.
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
  EXPECT_EQ(fileexists(fs, nullptr), 0);
}

TEST(ReadAtoi, SignDigitsAndBothOverflows) {
  // For 99999999999 the remainder modulo 65536 is 59391, which as a signed 16-bit value is 59391 -
  // 65536 = -6145, while the other result stops at INT32_MAX.
  struct {
    const char* text;
    int16_t wrapped;
    int64_t saturated;
  } const cases[] = {
      {"12", 12, 12},
      {" \t-5", -5, -5},
      {"+7x9", 7, 7},
      {"", 0, 0},
      {"x1", 0, 0},
      {"- 3", 0, 0},
      {"32768", -32768, 32768},
      {"70000", 4464, 70000},
      {"-65537", -1, -65537},
      {"99999999999", -6145, INT32_MAX},
  };
  for (const auto& c : cases) {
    AtoiNumber n = read_atoi(c.text);
    EXPECT_EQ(n.wrapped, c.wrapped) << c.text;
    EXPECT_EQ(n.saturated, c.saturated) << c.text;
  }
}

}  // namespace
}  // namespace sonapick
