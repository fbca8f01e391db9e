/*
 * Gives the builder an in-memory environment with a chosen set of programs and compares the
 * resulting entries as text. One test follows the choice of player through three sets: all
 * players, one, and none. The other checks the mask list, which does not depend on the players
 * found.
 */
#include "app/builtin_settings.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "catalogue/formats.h"
#include "platform/files/memory_file_system.h"

namespace sonapick {
namespace {

// Each format's player and options, by the players PATH has: its own when
// found, else the first found, else its own by name.
TEST(BuiltinSettings, EachFormatPlaysThroughItsPlayerOrTheFirstFound) {
  struct Case {
    const char* what;
    std::map<std::string, std::string, std::less<>> programs;
    // Each expected text is the command, a blank and the options, so adplay, which has no options,
    // ends in a blank.
    std::string midi, voice, svx, rol, s3m, fallback;
  } const cases[] = {
      {"every player there",
       {{"openmpt123", "/usr/bin/openmpt123"},
        {"timidity", "/usr/bin/timidity"},
        {"adplay", "/usr/bin/adplay"},
        {"play", "/usr/bin/play"}},
       "/usr/bin/timidity -id",
       "/usr/bin/play -q",
       "/usr/bin/play -q -t 8svx",
       "/usr/bin/adplay ",
       "/usr/bin/openmpt123 --progress",
       "/usr/bin/openmpt123 --progress"},
      {"only sox",
       {{"play", "/usr/bin/play"}},
       "/usr/bin/play -q",
       "/usr/bin/play -q",
       "/usr/bin/play -q -t 8svx",
       "/usr/bin/play -q",
       "/usr/bin/play -q",
       "/usr/bin/play -q"},
      {"none",
       {},
       "timidity -id",
       "play -q",
       "play -q -t 8svx",
       "adplay ",
       "openmpt123 --progress",
       "openmpt123 --progress"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryEnvironment env;
    env.programs = c.programs;
    const BuiltinSettings settings = builtin_settings(env);
    // Joins player and options into one text, so that a single comparison catches a right player
    // paired with another's options.
    const auto of = [&](FormatId format) {
      const PlayerEntry& entry = settings.config.PlayerTable[FormatByte(format)];
      return entry.player + " " + entry.options;
    };
    EXPECT_EQ(of(FormatId::Midi), c.midi);
    EXPECT_EQ(of(FormatId::CreativeVoice), c.voice);
    EXPECT_EQ(of(FormatId::Amiga8svx), c.svx);
    EXPECT_EQ(of(FormatId::AdlibRol), c.rol);
    EXPECT_EQ(of(FormatId::S3m), c.s3m);
    EXPECT_EQ(settings.config.Player + " " + settings.config.Opts, c.fallback);
    // Each of the four players must land in exactly one of the two lists, whichever programs the
    // case has.
    EXPECT_EQ(settings.found.size() + settings.missing.size(), 4u);
  }
}

TEST(BuiltinSettings, TheMasksOfEveryFormatEachOnce) {
  MemoryEnvironment env;
  const std::vector<std::string> masks = builtin_settings(env).config.Masks;
  // A set drops repeats, so equal sizes mean that the list had none.
  const std::set<std::string> unique(masks.begin(), masks.end());
  EXPECT_EQ(unique.size(), masks.size());
  for (const char* mask :
       {"*.MOD", "*.S3M", "*.669", "*.8SV", "*.IFF", "*.WAV", "*.MID", "*.ROL", "*.XM", "*.IT"})
    EXPECT_EQ(unique.count(mask), 1u) << mask;
}

}  // namespace
}  // namespace sonapick
