/*
 * Checks the DOS naming functions on literal names, without touching a file system: which texts
 * count as 8.3 names, which patterns match, and what assign_dos_names() makes of small and crowded
 * directories. Alias tails come from a hash, so the expectations are regular expressions,
 * comparisons between names or a second assignment, not fixed aliases. Tests that ask for a name
 * by its host name go through names_by_host(), the others use the positions of the result.
 */
#include "platform/files/dos_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace sonapick {
namespace {

TEST(DosNames, ValidEightThree) {
  // Covers the bounds, one character alone and a full 8 plus 3, and each allowed punctuation
  // character at least once.
  const std::vector<std::string> valid = {"A",        "SONG.MOD",     "song.mod", "12345678.123",
                                          "!#$%&'()", "-@^_`{}~.!#$", "A.-@^",    "x~1.{}"};
  for (const std::string& name : valid) EXPECT_TRUE(is_valid_83(name)) << name;
  // The last entry gives its length: taken as a plain literal it would end at the zero byte and
  // become "a", which is valid.
  const std::vector<std::string> invalid = {
      "",      ".",   "..",  ".MOD",   "SONG.",        "123456789", "A.1234",
      "A.B.C", "A B", "A*",  "A?.MOD", "\xC3\x84.MOD", "a\\b",      "a\"b",
      "a+b",   "a,b", "a;b", "a=b",    "a[b]",         "a\nb",      std::string("a\0b", 3)};
  for (const std::string& name : invalid) EXPECT_FALSE(is_valid_83(name)) << name;
}

TEST(DosNames, WildcardsMatchTheElevenCharacterForm) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  const Case cases[] = {
      {"*.MOD", "song.mod", true},
      {"*.MOD", "SONG.S3M", false},
      {"*.*", "README", true},
      {"*.*", "A.B", true},
      {"*", "README", true},
      {"*", "SONG.MOD", false},
      {"*.", "README", true},
      {"*.", "A.B", false},
      {"SONG?.MOD", "SONG.MOD", true},
      {"S*.M?D", "SPACE~4K.MOD", true},
      {"*.MO", "X.MOD", false},
      {"?.MOD", "AB.MOD", false},
      {"SONG.MOD", "Song.Mod", true},
      {"SONG.MOD", "SONG1.MOD", false},
      {"", "A", false},
      // every place of both words, the bytes 3-7 they share included
      {"SO?G*.MOD", "SOXGY.MOD", true},
      {"???????Z.MOD", "ABCDEFGZ.MOD", true},
      {"???????Z.MOD", "ABCDEFGY.MOD", false},
      {"A???????.MOD", "B.MOD", false},
      {"SONG.M?D", "SONG.MXE", false},
      {"SONG.??D", "SONG.D", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(dos_match(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
}

// A mask that looks at extensions only matches a host name by its DOS
// extension, without the DOS name: the extension must be the one the name
// gets, alias or not, and such a mask must tell the same as on the name.
TEST(DosNames, ExtensionOnlyMasksMatchHostNamesWithoutTheirDosNames) {
  const struct {
    const char* pattern;
    bool needs_name;
  } masks[] = {{"*.*", false},   {"*.MOD", false},   {"*", false},
               {"*.M?D", false}, {"*.", false},      {"S*.MOD", true},
               {"?.MOD", true},  {"SONG.MOD", true}, {"????????.MOD", false}};
  for (const auto& m : masks)
    EXPECT_EQ(DosPattern(dos_eleven(m.pattern)).needs_name(), m.needs_name) << m.pattern;
  // Mixes names that keep their form with names that get an alias. Characters DOS does not allow
  // are dropped before three are taken, so "mo d" counts as MOD and must match "*.MOD".
  const std::vector<std::string> hosts = {"song.mod",
                                          "SONG.MOD",
                                          "Space Debris.mod",
                                          "archive.tar.gz",
                                          "README",
                                          "noext long name",
                                          "name.",
                                          "x.with space",
                                          "a.\xC3\xA9xt",
                                          "track.Mod",
                                          "long extension.mo d",
                                          "A.B"};
  const std::vector<std::string> dos = assign_dos_names(hosts);
  for (size_t i = 0; i < hosts.size(); ++i) {
    const DosEleven form = dos_extension_form(hosts[i]);
    const DosEleven full = dos_eleven(dos[i]);
    // Only bytes 8 to 10 are compared, since dos_extension_form() leaves the name part blank.
    EXPECT_TRUE(std::equal(form.begin() + 8, form.end(), full.begin() + 8)) << hosts[i];
    for (const auto& m : masks) {
      const DosPattern pattern(dos_eleven(m.pattern));
      // Masks that need the name are left out: against the blank name part "S*.MOD" would refuse
      // song.mod, though it matches SONG.MOD.
      if (!pattern.needs_name()) {
        EXPECT_EQ(pattern.matches(form), pattern.matches(full)) << m.pattern << " " << hosts[i];
      }
    }
  }
}

// Relies on the result being in the order of hosts. The host names must differ, and asking the map
// for one that was not given yields an empty string.
std::map<std::string, std::string> names_by_host(const std::vector<std::string>& hosts) {
  std::vector<std::string> dos = assign_dos_names(hosts);
  std::map<std::string, std::string> out;
  for (size_t i = 0; i < hosts.size(); ++i) out[hosts[i]] = dos[i];
  return out;
}

TEST(DosNames, AliasesAreReadable) {
  struct Case {
    const char* host;
    const char* form;  // regular expression for the DOS name
  };
  // Invalid characters are skipped, not replaced: "a b" gives AB. A name with no valid character
  // before its dot leaves the prefix empty, so its alias starts with "~".
  const Case cases[] = {
      {"Space Debris.mod", "SPACE~[0-9A-Z]{2}\\.MOD"},
      {"archive.tar.gz", "ARCHI~[0-9A-Z]{2}\\.GZ"},
      {".bashrc", "BASHR~[0-9A-Z]{2}"},
      {"\xC3\x84\xC3\x96.wav", "~[0-9A-Z]{2}\\.WAV"},
      {"a b", "AB~[0-9A-Z]{2}"},
      {"x.with space", "X~[0-9A-Z]{2}\\.WIT"},
      {"long extension.\xC3\xA9xtended", "LONGE~[0-9A-Z]{2}\\.XTE"},
      {"weird \"$*?\\\n.mod", "WEIRD~[0-9A-Z]{2}\\.MOD"},
      {"name.", "NAME~[0-9A-Z]{2}"},
      {"README", "README"},
      {"song.mod", "SONG\\.MOD"},
  };
  for (const Case& c : cases) {
    // Each host is assigned alone, so no other name can push it to a longer tail. The vector type
    // is spelled out because a bare braced list would fit both overloads.
    std::string dos = assign_dos_names(std::vector<std::string>{c.host})[0];
    EXPECT_TRUE(std::regex_match(dos, std::regex(c.form))) << c.host << " -> " << dos;
    EXPECT_TRUE(is_valid_83(dos)) << dos;
  }
}

TEST(DosNames, CaseTwinsTheFirstInByteOrderKeepsTheName) {
  // Given in reverse order: the assignment must not depend on it.
  auto names = names_by_host({"song.mod", "Song.mod", "SONG.MOD"});
  // Capitals sort before small letters in ASCII, so the byte order is SONG.MOD, Song.mod,
  // song.mod.
  EXPECT_EQ(names["SONG.MOD"], "SONG.MOD");
  for (const char* twin : {"song.mod", "Song.mod"}) {
    EXPECT_TRUE(std::regex_match(names[twin], std::regex("SONG~[0-9A-Z]{2}\\.MOD"))) << names[twin];
  }
  EXPECT_NE(names["song.mod"], names["Song.mod"]);
}

TEST(DosNames, AnAliasNeverTakesTheNameOfAValidFile) {
  std::string alias = assign_dos_names(std::vector<std::string>{"Space Debris.mod"})[0];
  // The alias in lower case is itself a valid 8.3 host name that claims the same DOS name. It
  // sorts after "Space Debris.mod" ('S' before 's'), so valid names must win whatever their place
  // in byte order.
  std::string owner = alias;
  std::transform(owner.begin(), owner.end(), owner.begin(), ::tolower);
  auto names = names_by_host({"Space Debris.mod", owner});
  EXPECT_EQ(names[owner], alias);
  EXPECT_NE(names["Space Debris.mod"], alias);
  EXPECT_EQ(names["Space Debris.mod"].substr(0, 6), "SPACE~");
}

TEST(DosNames, ManyNamesWithOnePrefixStayUniqueAndValid) {
  // More names than two-character tails: longer tails take over.
  std::vector<std::string> hosts;
  // Two characters of 36 kinds give 1296 tails, so with the prefix TRACK at least 3704 of these
  // names need another form.
  for (int i = 0; i < 5000; ++i) hosts.push_back("Track number " + std::to_string(i) + ".mod");
  hosts.push_back("track.mod");
  hosts.push_back("TRACK.MOD");
  std::vector<DosEleven> forms;
  std::vector<std::string> dos = assign_dos_names(hosts, &forms);
  ASSERT_EQ(forms.size(), dos.size());
  std::set<std::string> seen;
  for (size_t i = 0; i < dos.size(); ++i) {
    const std::string& name = dos[i];
    EXPECT_TRUE(is_valid_83(name)) << name;
    EXPECT_EQ(name, dos_upper(name));
    // The names were just checked to be upper case, so a plain set also finds duplicates that
    // differ only in case.
    EXPECT_TRUE(seen.insert(name).second) << "duplicate " << name;
    EXPECT_EQ(forms[i], dos_eleven(name)) << name;
  }
  // Deterministic, whatever the input order.
  std::vector<std::string> reversed(hosts.rbegin(), hosts.rend());
  std::vector<std::string> again = assign_dos_names(reversed);
  // Host i stands at size - 1 - i in the reversed list.
  for (size_t i = 0; i < hosts.size(); ++i) EXPECT_EQ(again[hosts.size() - 1 - i], dos[i]);
}

TEST(DosNames, AliasesStayWhenOtherFilesComeAndGo) {
  struct Case {
    const char* what;
    // "Space Agent.mod" sorts before its siblings, so tails numbered in byte order would shift
    // here, while hashed ones stay.
    std::vector<std::string> before, after;
  } const cases[] = {
      {"names of other stems",
       {"Alpha song.mod", "Bravo tune.s3m", "Charlie tune.xm", "Delta track.mod", "echo.mod",
        "ECHO.MOD"},
       {"Alpha song.mod", "Charlie tune.xm", "echo.mod", "ECHO.MOD", "Foxtrot new.mod",
        "Golf other.it", "hotel.mod"}},
      // Siblings whose aliases share their leading characters.
      {"a sibling with the same leading characters added",
       {"Space Debris.mod", "Space Oddity.mod"},
       {"Space Agent.mod", "Space Debris.mod", "Space Oddity.mod"}},
      {"a sibling with the same leading characters removed",
       {"Space Agent.mod", "Space Debris.mod", "Space Oddity.mod"},
       {"Space Debris.mod", "Space Oddity.mod"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto before = names_by_host(c.before);
    auto after = names_by_host(c.after);
    for (const auto& [host, dos] : after) {
      // Only hosts present in both lists are compared; a newly added one has no earlier alias to
      // keep.
      if (before.count(host)) {
        EXPECT_EQ(dos, before[host]) << host;
      }
    }
  }
}

}  // namespace
}  // namespace sonapick
