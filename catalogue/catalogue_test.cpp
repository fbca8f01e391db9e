/*
 * Exercises the store on small catalogues, plus one filled to MaxRecords: the starting state,
 * adding, name cutting, removal and resetting the views. Each test builds its own Catalogue, so no
 * state passes between them.
 */
#include "catalogue/catalogue.h"

#include <gtest/gtest.h>

#include <string>

namespace sonapick {
namespace {

TEST(Catalogue, StartsEmptyWithNoEntryOrderAndZeroTags) {
  Catalogue c;
  EXPECT_EQ(c.RecordCount, 0);
  EXPECT_EQ(c.TagCount, 0);
  EXPECT_EQ(c.SortMode, ExtensionOrder);
  // ASSERT stops at the first wrong slot instead of reporting up to 4096 failures.
  for (uint16_t p : c.OrderIndex) ASSERT_EQ(p, NoEntry);
  for (uint16_t t : c.TagList) ASSERT_EQ(t, 0);
  EXPECT_EQ(c.RecordAtPosition(0), nullptr);
}

TEST(Catalogue, AddedRecordIsZeroFilledBesideDirectoryAndName) {
  Catalogue c;
  FileRecord* r = c.AddRecord(3, "SONG.MOD");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->DirIndex, 3);
  EXPECT_STREQ(r->FileName, "SONG.MOD");
  const auto* bytes = reinterpret_cast<const uint8_t*>(r);
  // The 2-byte DirIndex and the 13-byte name field take up bytes 0 to 14, so the zero check starts
  // at 15.
  for (size_t i = 15; i < sizeof(FileRecord); ++i) ASSERT_EQ(bytes[i], 0) << i;
  EXPECT_EQ(c.Record(0), r);
  EXPECT_EQ(c.Record(1), nullptr);
}

TEST(Catalogue, NameLongerThanTwelveIsCutInsideTheField) {
  Catalogue c;
  FileRecord* r = c.AddRecord(0, "ABCDEFGHIJKLMNOP");
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(r->FileName, "ABCDEFGHIJKL");
}

TEST(Catalogue, RefusesTheRecordAfterMaxRecords) {
  Catalogue c;
  for (int i = 0; i < MaxRecords; ++i) ASSERT_NE(c.AddRecord(0, "A.MOD"), nullptr);
  EXPECT_EQ(c.AddRecord(0, "B.MOD"), nullptr);
  EXPECT_EQ(c.RecordCount, MaxRecords);
}

TEST(Catalogue, RemoveKeepsTheTableDense) {
  // Index 3 equals RecordCount, so that case must remove nothing.
  struct Case {
    uint16_t remove;
    std::string expected;  // names left, in table order
  } cases[] = {{0, "BC"}, {1, "AC"}, {2, "AB"}, {3, "ABC"}};
  for (const Case& k : cases) {
    Catalogue c;
    c.AddRecord(0, "A");
    c.AddRecord(0, "B");
    c.AddRecord(0, "C");
    c.RemoveRecord(k.remove);
    std::string left;
    for (uint16_t i = 0; i < c.RecordCount; ++i) left += c.Record(i)->FileName;
    EXPECT_EQ(left, k.expected) << "removing " << k.remove;
    EXPECT_EQ(c.RecordTable[c.RecordCount], nullptr);
  }
}

TEST(Catalogue, ResetViewsDropsTagsAndOrder) {
  Catalogue c;
  c.AddRecord(0, "A");
  c.OrderIndex[0] = 0;
  // Zero is also a valid record index, so TagCount alone tells that record 0 is tagged.
  c.TagList[0] = 0;
  c.TagCount = 1;
  c.ResetViews();
  EXPECT_EQ(c.TagCount, 0);
  EXPECT_EQ(c.OrderIndex[0], NoEntry);
  // Record 0 still exists after the reset; the position gives nothing because its OrderIndex entry
  // is NoEntry.
  EXPECT_EQ(c.RecordAtPosition(0), nullptr);
}

}  // namespace
}  // namespace sonapick
