#include "catalogue/ordering.h"

#include <gtest/gtest.h>

#include <cstring>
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
    FileRecord* r = c.AddRecord(0, e.name);
    ASSERT_NE(r, nullptr);
    std::strncpy(r->Description, e.description, sizeof(r->Description) - 1);
  }
  for (uint16_t i = 0; i < c.RecordCount; ++i) c.OrderIndex[i] = i;
}

std::vector<std::string> ListedNames(const Catalogue& c) {
  std::vector<std::string> names;
  for (uint16_t p = 0; p < c.RecordCount; ++p) names.push_back(c.RecordAtPosition(p)->FileName);
  return names;
}

void ExpectOnlyNoEntryFrom(const Catalogue& c, uint16_t from) {
  for (size_t p = from; p < MaxRecords; ++p) ASSERT_EQ(c.OrderIndex[p], NoEntry) << p;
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
    for (uint16_t i = 0; i < c.RecordCount; ++i) before.push_back(c.RecordTable[i].get());
  }
  Catalogue c;
  std::vector<FileRecord*> before;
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

  for (uint16_t i = 0; i < c.RecordCount; ++i) EXPECT_EQ(c.RecordTable[i].get(), before[i]);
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
  for (const char* name : names) c.AddRecord(0, name);
  SortCatalogue(c);
  for (uint16_t i = 0; i + 1 < c.RecordCount; ++i) {
    EXPECT_LE(CompareByExtension(c, c.OrderIndex[i], c.OrderIndex[i + 1]), 0)
        << c.Record(c.OrderIndex[i])->FileName << " before "
        << c.Record(c.OrderIndex[i + 1])->FileName;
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
  c.TagList[0] = 3;
  c.TagList[1] = 1;
  c.TagCount = 2;

  // Position 1 in description order is ABC.S3M, record 1 of the table.
  RemoveEntry(c, 1);
  EXPECT_EQ(c.RecordCount, 4);
  EXPECT_EQ(c.SortMode, ExtensionOrder);
  EXPECT_EQ(c.TagCount, 0);
  for (uint16_t t : c.TagList) ASSERT_EQ(t, 0);
  EXPECT_EQ(ListedNames(c), (std::vector<std::string>{"README", "AB.MOD", "AB1.MOD", "ZAP.MOD"}));
  ExpectOnlyNoEntryFrom(c, c.RecordCount);
}

TEST(RemoveEntry, TheOnlyEntryLeavesAnEmptyList) {
  Catalogue c;
  Fill(c, {{"ONLY.MOD"}});
  RemoveEntry(c, 0);
  EXPECT_EQ(c.RecordCount, 0);
  ExpectOnlyNoEntryFrom(c, 0);
  EXPECT_EQ(FindByName(c, "ONLY"), 0);
}

TEST(RemoveEntry, APositionWithoutAnEntryChangesNothing) {
  Catalogue c;
  Fill(c, {{"A.MOD"}, {"B.MOD"}});
  c.SortMode = DescriptionOrder;
  RemoveEntry(c, 2);
  EXPECT_EQ(c.RecordCount, 2);
  EXPECT_EQ(c.SortMode, DescriptionOrder);
}

TEST(PrefixMatch, LengthAndDifferenceOfTheFirstMismatch) {
  struct Case {
    const char* name;
    const char* text;
    int16_t length;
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
    uint16_t expected;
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
  EXPECT_EQ(FindByName(c, "A"), 0);
}

}  // namespace
}  // namespace sonapick
