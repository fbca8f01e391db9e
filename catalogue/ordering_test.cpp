#include "catalogue/ordering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace sonapick {
namespace {

struct Entry {
  const char* name;
  const char* description = "";
};

// A catalogue whose list order is the order of the entries.
void Fill(Catalogue& c, const std::vector<Entry>& entries) {
  for (const Entry& e : entries) {
    FileRecord* r = c.AddRecord(0, e.name, "");
    ASSERT_NE(r, nullptr);
    std::strncpy(r->Description, e.description, sizeof(r->Description) - 1);
  }
  c.list_in_table_order();
}

std::vector<std::string> ListedNames(const Catalogue& c) {
  std::vector<std::string> names;
  for (uint32_t p = 0; p < c.OrderIndex.size(); ++p)
    names.push_back(c.RecordAtPosition(p)->FileName);
  return names;
}

void ExpectOnlyNoEntryFrom(const Catalogue& c, uint32_t from) {
  EXPECT_EQ(c.OrderIndex.size(), from);
  EXPECT_EQ(c.OrderIndex[from], NoEntry);
}

// The list order that a sort by the comparison gives when equal entries
// keep record order.
std::vector<uint32_t> StableOrder(const Catalogue& c, bool by_extension) {
  std::vector<uint32_t> order(c.RecordCount);
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    return (by_extension ? CompareByExtension(c, a, b) : CompareByDescription(c, a, b)) < 0;
  });
  return order;
}

std::vector<uint32_t> Order(const Catalogue& c) {
  return std::vector<uint32_t>(c.OrderIndex.begin(), c.OrderIndex.end());
}

// Random texts over a few characters, so that names share beginnings, end
// inside one another, and tie, as names of a real collection do.
std::string RandomText(std::mt19937& random, const std::vector<std::string>& pieces,
                       size_t max_pieces) {
  std::string text;
  const size_t n = random() % (max_pieces + 1);
  for (size_t i = 0; i < n; ++i) text += pieces[random() % pieces.size()];
  return text;
}

// A catalogue of count random records: DOS names, descriptions (some of
// them alike in their first 16 bytes, some with bytes after their NUL) and
// host names (some unknown, some in UTF-8, some long and alike).
void FillRandomly(Catalogue& c, std::mt19937& random, int count) {
  const std::vector<std::string> name_pieces = {"A", "B", ".", "1", "AB", "\x90"};
  const std::vector<std::string> host_pieces = {
      "a", "B", " ", "\xC3\xA9", "b", "A", "Long common beginning of names "};
  for (int i = 0; i < count; ++i) {
    std::string name = RandomText(random, name_pieces, 8).substr(0, 12);
    if (name.empty() || name == "." || name == "..") name = "N";
    std::string host = random() % 5 == 0 ? "" : RandomText(random, host_pieces, 6);
    if (host == "." || host == "..") host = "x";
    FileRecord* r = c.AddRecord(static_cast<uint16_t>(i % 3), name, host);
    ASSERT_NE(r, nullptr);
    std::string description =
        (random() % 2 ? "Sixteen bytes ab" : "") + RandomText(random, {"a", "b", "ab", " "}, 5);
    std::strncpy(r->Description, description.c_str(), sizeof(r->Description) - 1);
    // What follows a description's NUL is no part of it.
    const size_t end = std::strlen(r->Description);
    for (size_t k = end + 1; k < sizeof(r->Description); ++k)
      r->Description[k] = static_cast<char>(random());
  }
}

int Sign(int v) {
  return (v > 0) - (v < 0);
}

TEST(CompareByExtension, ExtensionDecidesThenTheFirstEightCharacters) {
  struct Case {
    const char* a;
    const char* b;
    int16_t expected;
  } cases[] = {
      {"ZAP.MOD", "ABC.S3M", -999},  // extension first, the name only adds its sign
      {"ABC.S3M", "ZAP.MOD", 999},
      {"AB.MOD", "AB1.MOD", -1},       // the dot 0x2E sorts before the digit 0x31
      {"SONG.MO", "SONG.MOD", -1001},  // a proper prefix sorts first, in both parts
      {"SONG.MOD", "SONG.MOD", 0},
      {"ABCD.MODX", "ABCD.MODY", 0},  // only 3 extension and 8 name characters count
      {"ABCDEFGH.MOD", "ABCDEFGI.MOD", -1},
      {"README", "A.MOD", -999},  // no dot: the empty extension
      {"B", "A", 1},
      {"A.B.C", "A.B", 1000 + 1},  // the extension follows the first dot: "B.C" after "B"
      {"\x80.MOD", "A.MOD", 1},    // bytes compare unsigned
      {"A.\x81", "A.MOD", 1000 + 1},
  };
  for (const Case& k : cases) {
    Catalogue c;
    Fill(c, {{k.a}, {k.b}});
    EXPECT_EQ(CompareByExtension(c, 0, 1), k.expected) << k.a << " vs " << k.b;
  }
}

TEST(CompareByDescription, WholeTextsUnsigned) {
  struct Case {
    const char* a;
    const char* b;
    int expected_sign;
  } cases[] = {
      {"", "A", -1},  // an empty description lists first
      {"ABC", "ABD", -1},
      {"AB", "A", 1},
      {"Same title", "Same title", 0},
      {"\x80", "z", 1},
      {"0123456789012345678901234567890123456789", "0123456789012345678901234567890123456788", 1},
  };
  for (const Case& k : cases) {
    Catalogue c;
    Fill(c, {{"A.MOD", k.a}, {"B.MOD", k.b}});
    EXPECT_EQ(Sign(CompareByDescription(c, 0, 1)), k.expected_sign) << k.a << " vs " << k.b;
  }
}

class Sorting : public ::testing::Test {
 protected:
  void SetUp() override {
    Fill(c, {{"ZAP.MOD", "Beta"},
             {"ABC.S3M", "Alpha"},
             {"AB1.MOD", ""},
             {"README", "Gamma"},
             {"AB.MOD", "Delta"}});
    c.ResetViews();
    for (uint32_t i = 0; i < c.RecordCount; ++i) before.push_back(c.Record(i));
  }
  Catalogue c;
  std::vector<const FileRecord*> before;
};

TEST_F(Sorting, BothOrdersPermuteIndexesOnly) {
  SortCatalogue(c);
  EXPECT_EQ(ListedNames(c),
            (std::vector<std::string>{"README", "AB.MOD", "AB1.MOD", "ZAP.MOD", "ABC.S3M"}));
  ExpectOnlyNoEntryFrom(c, c.RecordCount);

  c.ResetViews();
  c.SortMode = DescriptionOrder;
  SortCatalogue(c);
  EXPECT_EQ(ListedNames(c),
            (std::vector<std::string>{"AB1.MOD", "ABC.S3M", "ZAP.MOD", "AB.MOD", "README"}));
  ExpectOnlyNoEntryFrom(c, c.RecordCount);

  // Any value other than ExtensionOrder is DescriptionOrder.
  c.ResetViews();
  c.SortMode = 7;
  SortCatalogue(c);
  EXPECT_EQ(ListedNames(c).front(), "AB1.MOD");

  for (uint32_t i = 0; i < c.RecordCount; ++i) EXPECT_EQ(c.Record(i), before[i]);
}

TEST(SortCatalogue, ExtensionOrderIsCompareByExtensionsOrder) {
  // Names where the first eight characters run into the dot or the
  // extension, extensions shorter or longer than three, none, bytes from
  // 80h up, and equal keys.
  const char* names[] = {"A.B",       "A",         "AB.MOD",   "AB.MO",       "ABCDEFGH.MOD",
                         "ABCDEFGHI", "ABCDEFG.M", "\x80.MOD", "A\xFF.MOD",   "ZZ.\x90X",
                         "X.MODULE",  "X.MOD",     "AB.MODX",  "ABCDEFGH.MO", "ABCDEFGHJ.MOD",
                         ".MOD",      "..",        "A.",       "B.A"};
  Catalogue c;
  for (const char* name : names) c.AddRecord(0, name, "");
  SortCatalogue(c);
  for (uint32_t i = 0; i + 1 < c.RecordCount; ++i) {
    EXPECT_LE(CompareByExtension(c, c.OrderIndex[i], c.OrderIndex[i + 1]), 0)
        << c.Record(c.OrderIndex[i])->FileName << " before "
        << c.Record(c.OrderIndex[i + 1])->FileName;
  }
}

// Whatever the sort does, equal entries list in record order: the same
// file name in several directories, the same title, and titles that agree up
// to their NUL (what follows it is no part of them).
TEST(SortCatalogue, EqualEntriesListInRecordOrder) {
  Catalogue c;
  for (uint16_t dir : {2, 0, 1, 0}) {
    FileRecord* r = c.AddRecord(dir, "SAME.MOD", "");
    std::memcpy(r->Description, "Title\0", 6);
    r->Description[6 + dir] = 'x';
  }
  for (uint16_t mode : {ExtensionOrder, DescriptionOrder}) {
    c.ResetViews();
    c.SortMode = mode;
    SortCatalogue(c);
    EXPECT_EQ(Order(c), (std::vector<uint32_t>{0, 1, 2, 3})) << mode;
  }
}

TEST(SortCatalogue, DescriptionsThatAgreeOnSixteenBytesAreComparedWhole) {
  Catalogue c;
  Fill(c, {{"A.MOD", "0123456789abcdefZ"},
           {"B.MOD", "0123456789abcdef"},
           {"C.MOD", "0123456789abcdefA"},
           {"D.MOD", "0123456789abcdeg"}});
  c.ResetViews();
  c.SortMode = DescriptionOrder;
  SortCatalogue(c);
  EXPECT_EQ(ListedNames(c), (std::vector<std::string>{"B.MOD", "C.MOD", "A.MOD", "D.MOD"}));
}

// Both orders as the comparisons have them, equal entries in record order,
// over many names and titles alike in many ways.
TEST(SortCatalogue, BothOrdersAreTheComparisonsOrders) {
  std::mt19937 random(7);
  Catalogue c;
  FillRandomly(c, random, 3000);
  for (uint16_t mode : {ExtensionOrder, DescriptionOrder}) {
    c.ResetViews();
    c.SortMode = mode;
    SortCatalogue(c);
    EXPECT_EQ(Order(c), StableOrder(c, mode == ExtensionOrder)) << mode;
  }
}

TEST_F(Sorting, BackToExtensionOrderAfterToggling) {
  SortCatalogue(c);
  std::vector<std::string> first = ListedNames(c);
  for (uint16_t mode : {DescriptionOrder, ExtensionOrder}) {
    c.ResetViews();
    c.SortMode = mode;
    SortCatalogue(c);
  }
  EXPECT_EQ(ListedNames(c), first);
}

TEST_F(Sorting, RemoveEntryTakesTheListedRecordAndReturnsToExtensionOrder) {
  c.SortMode = DescriptionOrder;
  SortCatalogue(c);
  ASSERT_TRUE(c.AddTag(3));
  ASSERT_TRUE(c.AddTag(1));

  // Position 1 in description order is ABC.S3M, record 1 of the table.
  RemoveEntry(c, 1);
  EXPECT_EQ(c.RecordCount, 4u);
  EXPECT_EQ(c.SortMode, ExtensionOrder);
  EXPECT_EQ(c.TagCount, 0u);
  EXPECT_TRUE(c.TagList.empty());
  for (uint32_t r = 0; r < c.RecordCount; ++r) EXPECT_EQ(c.TagNumber(r), 0u);
  EXPECT_EQ(ListedNames(c), (std::vector<std::string>{"README", "AB.MOD", "AB1.MOD", "ZAP.MOD"}));
  ExpectOnlyNoEntryFrom(c, c.RecordCount);
}

// A list in extension order loses the entry and stays as a sort would make
// it; a list in another order is sorted into it.
TEST(RemoveEntry, LeavesTheListThatASortWouldMake) {
  for (uint16_t mode : {ExtensionOrder, DescriptionOrder}) {
    SCOPED_TRACE(mode);
    std::mt19937 random(11);
    Catalogue c;
    FillRandomly(c, random, 400);
    c.ResetViews();
    c.SortMode = mode;
    SortCatalogue(c);
    for (int k = 0; k < 40; ++k) {
      RemoveEntry(c, static_cast<uint32_t>(random() % c.RecordCount));
      ASSERT_EQ(Order(c), StableOrder(c, true)) << k;
      ASSERT_TRUE(c.AddTag(c.OrderIndex[0]));  // dropped by the next removal
    }
    EXPECT_EQ(c.RecordCount, 360u);
    EXPECT_EQ(c.SortMode, ExtensionOrder);
  }
}

TEST(RemoveEntry, TheOnlyEntryLeavesAnEmptyList) {
  Catalogue c;
  Fill(c, {{"ONLY.MOD"}});
  RemoveEntry(c, 0);
  EXPECT_EQ(c.RecordCount, 0u);
  ExpectOnlyNoEntryFrom(c, 0);
  EXPECT_EQ(FindByName(c, "ONLY"), 0);
}

TEST(RemoveEntry, APositionWithoutAnEntryChangesNothing) {
  Catalogue c;
  Fill(c, {{"A.MOD"}, {"B.MOD"}});
  c.SortMode = DescriptionOrder;
  RemoveEntry(c, 2);
  EXPECT_EQ(c.RecordCount, 2u);
  EXPECT_EQ(c.SortMode, DescriptionOrder);
}

TEST(PrefixMatch, LengthAndDifferenceOfTheFirstMismatch) {
  struct Case {
    const char* name;
    const char* text;
    int32_t length;
    uint8_t difference;  // only meaningful when length is not -1
  } cases[] = {
      {"ALPHA.MOD", "BX", 0, 1},
      {"BETA.S3M", "BX", 1, 'X' - 'E'},
      {"BRAVO.MOD", "BX", 1, 'X' - 'R'},
      {"BRAVO.MOD", "BR", -1, 0},
      {"BRAVO.MOD", "BRAVO.MOD", -1, 0},
      {"BRAVO.MOD", "", -1, 0},
      {"AB", "ABC", 2, 'C'},  // the name's NUL is the byte that differs
      {"\xFF", "\x01", 0, 254},
  };
  for (const Case& k : cases) {
    PrefixResult r = PrefixMatch(k.name, k.text);
    EXPECT_EQ(r.length, k.length) << k.name << " / " << k.text;
    if (k.length != -1) {
      EXPECT_EQ(r.difference, k.difference) << k.name << " / " << k.text;
    }
  }
}

TEST(FindByName, FirstFullMatchElseLongestThenClosest) {
  struct Case {
    std::vector<Entry> list;
    const char* text;
    uint32_t expected;
  } cases[] = {
      {{{"ALPHA.MOD"}, {"BETA.S3M"}, {"BRAVO.MOD"}}, "BR", 2},
      {{{"ALPHA.MOD"}, {"BETA.S3M"}, {"BRAVO.MOD"}}, "BX", 2},  // R is closer to X than E
      {{{"ALPHA.MOD"}, {"BETA.S3M"}, {"BRAVO.MOD"}}, "BF", 1},
      {{{"ALPHA.MOD"}, {"BETA.S3M"}, {"BRAVO.MOD"}}, "0", 0},
      {{{"ALPHA.MOD"}, {"BETA.S3M"}, {"BRAVO.MOD"}}, "B", 1},
      {{{"ALPHA.MOD"}, {"BETA.S3M"}, {"BRAVO.MOD"}}, "", 0},
      {{{"ALPHA.MOD"}, {"BETA.S3M"}, {"BRAVO.MOD"}}, "ZZ", 1},  // the earliest of the closest
      // A text longer than a name meets the name's NUL: partial, so a later
      // full match still wins.
      {{{"SONG"}, {"SONG1.MOD"}}, "SONG1", 1},
      {{{"SONG"}, {"OTHER.MOD"}}, "SONG1", 0},
      // Equal length and difference: the earliest in list order.
      {{{"AC.X"}, {"AE.X"}}, "AD", 0},
  };
  for (const Case& k : cases) {
    Catalogue c;
    Fill(c, k.list);
    EXPECT_EQ(FindByName(c, k.text), k.expected) << k.text;
  }
}

TEST(FindByName, FollowsTheListOrderNotTheTable) {
  Catalogue c;
  Fill(c, {{"SONG1.MOD", "B"}, {"SONG2.MOD", "A"}});
  c.ResetViews();
  c.SortMode = DescriptionOrder;
  SortCatalogue(c);
  EXPECT_EQ(FindByName(c, "SONG"), 0);  // SONG2.MOD, listed first
  EXPECT_STREQ(c.RecordAtPosition(0)->FileName, "SONG2.MOD");
}

TEST(FindByName, EmptyCatalogueGivesZero) {
  Catalogue c;
  EXPECT_EQ(FindByName(c, "A"), 0u);
  c.AddRecord(0, "A.MOD", "");
  EXPECT_EQ(FindByName(c, "A"), 0u);  // nothing listed
  EXPECT_EQ(FindByHostName(c, "A"), 0u);
}

TEST(FindByHostName, MatchesTheNamesOnDiskInEitherCase) {
  struct Case {
    const char* text;
    uint32_t expected;
  } cases[] = {
      {"space", 1},  // "Space Debris.mod"
      {"SPACE D", 1},
      {"space~", 2},  // the DOS name of a record whose host name is not known
      {"SPACE~TB.MOD", 2},
      {"song of the sea.MOD", 0},  // all of a long name
      {"\xC3\xBC", 3},             // UTF-8 bytes compare as they are
      {"\xC3\x9C", 3},             // ... and only ASCII letters fold: the closest byte
      {"SPACEZ", 2},               // longest beginning SPACE: ~ (7Eh) is closer to Z than the space
      {"1", 0},                    // no first character matches: the closest is "S" (53h)
  };
  Catalogue c;
  c.AddRecord(0, "SONGOF~1.MOD", "Song of the Sea.mod");
  c.AddRecord(0, "SPACED~1.MOD", "Space Debris.mod");
  c.AddRecord(0, "SPACE~TB.MOD", "");
  c.AddRecord(0, "BER.XM",
              "\xC3\xBC"
              "ber.xm");
  c.list_in_table_order();
  for (const Case& k : cases) EXPECT_EQ(FindByHostName(c, k.text), k.expected) << k.text;
}

// The search through the sorted names gives what the walk over the list
// gives, for either kind of name, in either order, and after the list and
// the names change.
TEST(FindByName, TheIndexAgreesWithTheWalk) {
  std::mt19937 random(3);
  Catalogue c;
  FillRandomly(c, random, 1500);
  const std::vector<std::string> file_pieces = {"A", "B", ".", "1", "AB", "\x90", "Z", "0"};
  const std::vector<std::string> host_pieces = {"a", "B", " ", "\xC3\xA9",
                                                "b", "A", "c", "Long common beginning of names "};
  auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    for (int k = 0; k < 300; ++k) {
      const std::string file_text = RandomText(random, file_pieces, 6);
      ASSERT_EQ(FindByName(c, file_text.c_str()),
                best_match_by_walk(c, SearchName::FileName, file_text))
          << file_text;
      const std::string host_text = RandomText(random, host_pieces, 5);
      ASSERT_EQ(FindByHostName(c, host_text),
                best_match_by_walk(c, SearchName::HostName, host_text))
          << host_text;
    }
  };
  SortCatalogue(c);
  check("extension order");
  c.ResetViews();
  c.SortMode = DescriptionOrder;
  SortCatalogue(c);
  check("description order");
  for (int k = 0; k < 20; ++k) RemoveEntry(c, static_cast<uint32_t>(random() % c.RecordCount));
  check("after removals");
  for (uint32_t r = 0; r < c.RecordCount; r += 7) ASSERT_TRUE(c.set_host_name(r, "Set again"));
  c.AddRecord(0, "AAAA.MOD", "aaaa");
  check("after new names");
}

}  // namespace
}  // namespace sonapick
