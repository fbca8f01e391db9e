/*
 * Exercises the catalogue store through its public operations, each test on a catalogue of its
 * own. Three helpers flatten the table, the list and the tags into strings, so that one comparison
 * checks both which records are there and their order. The list and the tags hold record indexes,
 * not records, so the removal and replacement tests compare names: an index left unadjusted would
 * show another record's name. Refused calls are checked as well, for the result they give and for
 * leaving the records or names as they were.
 */
#include "catalogue/catalogue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "catalogue/ordering.h"

namespace sonapick {
namespace {

// The table's names in record order, and the listed names in list order.
std::string TableNames(const Catalogue& c) {
  std::string names;
  // Names are joined with nothing between them, so the result reads clearly as an order only for
  // one-letter names, which the callers use.
  for (uint32_t i = 0; i < c.RecordCount; ++i) names += c.Record(i)->FileName;
  return names;
}
std::string ListedNames(const Catalogue& c) {
  std::string names;
  // Runs to the list's own size, not RecordCount, as the list may be empty while records exist.
  // The record is used without a null check: that relies on every listed index naming a record.
  for (uint32_t p = 0; p < c.OrderIndex.size(); ++p) names += c.RecordAtPosition(p)->FileName;
  return names;
}
// The tagged names in tagging order, each with its tag number.
std::string TaggedNames(const Catalogue& c) {
  std::string names;
  for (uint32_t record : c.TagList) {
    // The number comes from TagNumber, not from counting here, so a string such as "C1D2" also
    // shows that the per-record numbers agree with the places in the TagList.
    names += c.Record(record)->FileName + std::to_string(c.TagNumber(record));
  }
  return names;
}

TEST(Catalogue, StartsEmptyWithNoOrderAndNoTags) {
  Catalogue c;
  EXPECT_EQ(c.RecordCount, 0u);
  EXPECT_EQ(c.TagCount, 0u);
  EXPECT_EQ(c.SortMode, ExtensionOrder);
  EXPECT_TRUE(c.OrderIndex.empty());
  EXPECT_EQ(c.OrderIndex[0], NoEntry);
  EXPECT_EQ(c.TagList[0], NoEntry);
  // An empty list gives NoEntry for position 0, and Record finds that index beyond the table,
  // hence the null.
  EXPECT_EQ(c.RecordAtPosition(0), nullptr);
  EXPECT_EQ(c.host_name(0), "");
}

TEST(Catalogue, AddedRecordIsZeroFilledBesideDirectoryAndNames) {
  Catalogue c;
  FileRecord* r = c.AddRecord(3, "SONG.MOD", "Song of the Sea.mod");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->DirIndex, 3);
  EXPECT_STREQ(r->FileName, "SONG.MOD");
  const auto* bytes = reinterpret_cast<const uint8_t*>(r);
  // The check starts after the 2 bytes of DirIndex and the 9 of "SONG.MOD" with its NUL. It counts
  // on these two fields coming first in the record, without padding.
  for (size_t i = 2 + 9; i < sizeof(FileRecord); ++i) ASSERT_EQ(bytes[i], 0) << i;
  EXPECT_EQ(c.Record(0), r);
  EXPECT_EQ(c.Record(1), nullptr);
  EXPECT_EQ(c.host_name(0), "Song of the Sea.mod");
  EXPECT_EQ(c.name_on_disk(0), "Song of the Sea.mod");
}

TEST(Catalogue, NameLongerThanTwelveIsCutInsideTheField) {
  Catalogue c;
  FileRecord* r = c.AddRecord(0, "ABCDEFGHIJKLMNOP", "");
  ASSERT_NE(r, nullptr);
  // Of the 16 letters the first 12 stay, A to L. The comparison also needs a NUL right after the
  // L.
  EXPECT_STREQ(r->FileName, "ABCDEFGHIJKL");
}

TEST(Catalogue, HasNoFixedLimit) {
  Catalogue c;
  // The byte figure is room, not a limit: a name such as "file F99999.MOD" takes 15 bytes, more
  // than the 12 reserved for each, and must still be kept whole.
  ASSERT_TRUE(c.reserve(100000, 100000 * 12));
  for (int i = 0; i < 100000; ++i) {
    const std::string name = "F" + std::to_string(i) + ".MOD";
    // The remainder keeps the directory index within its 16 bits while the record count goes well
    // past what 16 bits hold.
    ASSERT_NE(c.AddRecord(static_cast<uint16_t>(i % 5000), name, "file " + name), nullptr) << i;
  }
  EXPECT_EQ(c.RecordCount, 100000u);
  SortCatalogue(c);
  EXPECT_EQ(c.OrderIndex.size(), 100000u);
  EXPECT_EQ(c.OrderIndex[100000], NoEntry);
  EXPECT_STREQ(c.Record(99999)->FileName, "F99999.MOD");
  EXPECT_EQ(c.host_name(99999), "file F99999.MOD");
  EXPECT_EQ(c.Record(99999)->DirIndex, 99999 % 5000);
}

TEST(Catalogue, KeepsOnlyPlainHostNames) {
  struct Case {
    // A std::string, so that the name with a NUL inside keeps its 3 bytes; read as a C string it
    // would end at "a" and be plain.
    std::string name;
    bool kept;
  } cases[] = {
      {"", true},  // not known yet
      {"Space Debris.mod", true},
      {"\xC3\xBC"
       "ber.xm",
       true},  // UTF-8
      {std::string(1000, 'n'), true},
      {".x", true},
      {".", false},
      {"..", false},
      {"a/b.mod", false},
      {"/", false},
      {std::string("a\0b", 3), false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Catalogue c;
    EXPECT_EQ(c.AddRecord(0, "A.MOD", k.name) != nullptr, k.kept);
    EXPECT_EQ(c.RecordCount, k.kept ? 1u : 0u);

    ASSERT_NE(c.AddRecord(0, "B.MOD", "before"), nullptr);
    // Record 1 when the first add was kept, record 0 when it was refused and left no record
    // behind.
    const uint32_t b = c.RecordCount - 1;
    EXPECT_EQ(c.set_host_name(b, k.name), k.kept);
    EXPECT_EQ(c.host_name(b), k.kept ? k.name : "before");
  }
  Catalogue c;
  EXPECT_FALSE(c.set_host_name(0, "X.MOD"));  // no such record
}

// A block of names sets them all, or, when it is not one plain name per
// record, none of them.
TEST(Catalogue, HostNamesSetAllAtOnceOrNotAtAll) {
  struct Case {
    // Blocks are built with an explicit length, as they contain NULs. The first is 24 bytes: 6 for
    // "a.mod" with its NUL, 1 for the empty name, 17 for "Space Debris.mod" with its NUL.
    std::string block;
    bool taken;
  } cases[] = {
      {std::string("a.mod\0\0Space Debris.mod\0", 24), true},
      {std::string("a.mod\0b\0c\0d\0", 12), false},  // a name too many
      {std::string("a.mod\0b\0", 8), false},         // one too few
      {std::string("a.mod\0b/c\0d\0", 12), false},   // not one plain name
      {std::string("a.mod\0..\0d\0", 11), false},
      {std::string("a.mod\0b\0d", 9), false},  // no NUL after the last
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.block);
    Catalogue c;
    // All three start with the same host name, so that a refused block which had set even its
    // first name would show.
    for (const char* name : {"A.MOD", "B.MOD", "SPACE~TB.MOD"}) c.AddRecord(0, name, "kept");
    EXPECT_EQ(c.set_host_names(std::string(k.block)), k.taken);
    const std::vector<std::string_view> names = {c.host_name(0), c.host_name(1), c.host_name(2)};
    if (k.taken) {
      EXPECT_EQ(names, (std::vector<std::string_view>{"a.mod", "", "Space Debris.mod"}));
      EXPECT_EQ(c.name_on_disk(1), "B.MOD");
    } else {
      EXPECT_EQ(names, (std::vector<std::string_view>{"kept", "kept", "kept"}));
    }
  }
}

TEST(Catalogue, NameOnDiskIsTheDosNameUntilTheHostNameIsKnown) {
  Catalogue c;
  c.AddRecord(0, "SPACE~TB.MOD", "");
  EXPECT_EQ(c.name_on_disk(0), "SPACE~TB.MOD");
  ASSERT_TRUE(c.set_host_name(0, "Space Debris.mod"));
  EXPECT_EQ(c.name_on_disk(0), "Space Debris.mod");
  EXPECT_EQ(c.name_on_disk(1), "");
}

// Names set again and again leave unused bytes behind, which are given back
// from time to time: every other name must survive that.
TEST(Catalogue, HostNamesSurviveBeingSetAgainAndAgain) {
  Catalogue c;
  for (int i = 0; i < 50; ++i) c.AddRecord(0, "R.MOD", "name " + std::to_string(i));
  for (int round = 0; round < 2000; ++round) {
    const auto i = static_cast<uint32_t>(round % 50);
    // Each record is set 40 times, its name 50 bytes longer each time until the length wraps at
    // 300. The number after "#" tells whose name it is.
    ASSERT_TRUE(c.set_host_name(
        i, std::string(static_cast<size_t>(round % 300), 'x') + "#" + std::to_string(i)));
  }
  for (uint32_t i = 0; i < 50; ++i) {
    const std::string_view name = c.host_name(i);
    // The first names hold no "#", but each has been replaced by now. Record 0, last set in round
    // 1950, ends as 150 times "x" and "#0".
    EXPECT_EQ(name.substr(name.find('#')), "#" + std::to_string(i)) << i;
  }
}

TEST(Catalogue, RemoveKeepsTheTableDenseAndTheViewsValid) {
  struct Case {
    uint32_t remove;
    std::string table;   // names left, in table order
    std::string listed;  // in list order (description order: D C B A)
    std::string tagged;  // tags were C, A, D
  } cases[] = {
      {0, "BCD", "DCB", "C1D2"}, {1, "ACD", "DCA", "C1A2D3"},   {2, "ABD", "DBA", "A1D2"},
      {3, "ABC", "CBA", "C1A2"}, {4, "ABCD", "DCBA", "C1A2D3"},  // no such record
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.remove);
    Catalogue c;
    // Descriptions fall as record indexes rise, so the list runs opposite to the table and a
    // position taken for a record index gives a wrong name.
    const char* descriptions[] = {"4", "3", "2", "1"};
    for (int i = 0; i < 4; ++i) {
      const std::string name(1, static_cast<char>('A' + i));
      // The returned record is filled in at once, because the next AddRecord may move it.
      std::strcpy(c.AddRecord(0, name, "host " + name)->Description, descriptions[i]);
    }
    c.SortMode = DescriptionOrder;
    SortCatalogue(c);
    for (uint32_t r : {2u, 0u, 3u}) ASSERT_TRUE(c.AddTag(r));

    // Removing record 1, for example, turns the list 3 2 1 0 into 2 1 0 and the tags 2 0 3 into 1
    // 0 2: the entry goes, and higher indexes drop by one.
    c.RemoveRecord(k.remove);
    EXPECT_EQ(TableNames(c), k.table);
    EXPECT_EQ(ListedNames(c), k.listed);
    EXPECT_EQ(TaggedNames(c), k.tagged);
    EXPECT_EQ(c.TagCount, c.TagList.size());
    for (uint32_t i = 0; i < c.RecordCount; ++i)
      EXPECT_EQ(c.host_name(i), std::string("host ") + c.Record(i)->FileName);
    EXPECT_EQ(c.host_name(c.RecordCount), "");
    EXPECT_EQ(c.Record(c.RecordCount), nullptr);
  }
}

TEST(Catalogue, ResetViewsDropsTagsAndOrder) {
  Catalogue c;
  c.AddRecord(0, "A", "");
  c.list_in_table_order();
  ASSERT_TRUE(c.AddTag(0));
  c.ResetViews();
  EXPECT_EQ(c.TagCount, 0u);
  EXPECT_EQ(c.TagNumber(0), 0u);
  EXPECT_EQ(c.OrderIndex[0], NoEntry);
  EXPECT_EQ(c.RecordAtPosition(0), nullptr);
  // A record added now is not listed until the list is made again.
  c.AddRecord(0, "B", "");
  // The empty list did not show A, so B is not appended: a list of B alone would break the rule
  // that every record is listed or none.
  EXPECT_TRUE(c.OrderIndex.empty());
}

TEST(Catalogue, ARecordAddedToAListIsListedLast) {
  Catalogue c;
  c.AddRecord(0, "B", "");
  c.AddRecord(0, "A", "");
  SortCatalogue(c);
  c.AddRecord(0, "0", "");
  // "0" has a lower character code than "A", so finding it at the end shows that adding appends
  // and does not sort.
  EXPECT_EQ(ListedNames(c), "AB0");
}

TEST(Catalogue, TagsKeepTheirOrderAndNumbers) {
  Catalogue c;
  for (const char* name : {"A", "B", "C", "D", "E"}) c.AddRecord(0, name, "");
  for (uint32_t r : {3u, 0u, 4u, 1u}) ASSERT_TRUE(c.AddTag(r));
  EXPECT_EQ(TaggedNames(c), "D1A2E3B4");
  EXPECT_FALSE(c.AddTag(0));  // tagged already
  EXPECT_FALSE(c.AddTag(5));  // no such record
  EXPECT_EQ(c.TagNumber(2), 0u);

  c.RemoveTag(3);  // the first: the rest keep their order, numbered 1 to 3
  EXPECT_EQ(TaggedNames(c), "A1E2B3");
  EXPECT_EQ(c.TagNumber(3), 0u);
  c.RemoveTag(3);  // untagged: nothing
  c.RemoveTag(1);  // the last
  EXPECT_EQ(TaggedNames(c), "A1E2");
  ASSERT_TRUE(c.AddTag(3));
  // D was first before, but a record tagged again goes to the end with a new number.
  EXPECT_EQ(TaggedNames(c), "A1E2D3");
  EXPECT_EQ(c.TagCount, 3u);

  c.ClearTags();
  EXPECT_EQ(c.TagCount, 0u);
  // The numbers are kept per record apart from the TagList, so emptying the list alone would leave
  // old ones here.
  for (uint32_t r = 0; r < c.RecordCount; ++r) EXPECT_EQ(c.TagNumber(r), 0u);
}

TEST(Catalogue, ReplacedRecordsKeepTheTagsThatStillNameOne) {
  Catalogue c;
  for (const char* name : {"A", "B", "C", "D"}) c.AddRecord(0, name, "");
  for (uint32_t r : {3u, 1u}) ASSERT_TRUE(c.AddTag(r));
  CatalogueRecords staged;
  staged.records.resize(2);
  std::strcpy(staged.records[0].FileName, "X");
  std::strcpy(staged.records[1].FileName, "Y");
  staged.host_names.append("x");
  // An unknown name still takes its place, since the staged host names must number one per record.
  staged.host_names.append("");
  ASSERT_TRUE(c.replace_records(std::move(staged)));
  EXPECT_EQ(TableNames(c), "XY");
  EXPECT_EQ(ListedNames(c), "XY");
  // Tag 3 names nothing in a table of two and is dropped. Tag 1 stays and now means Y, its number
  // moving from 2 to 1.
  EXPECT_EQ(TaggedNames(c), "Y1");
  EXPECT_EQ(c.host_name(0), "x");
  EXPECT_EQ(c.name_on_disk(1), "Y");
}

}  // namespace
}  // namespace sonapick
