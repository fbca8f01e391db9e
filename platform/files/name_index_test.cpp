#include "platform/files/name_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sonapick {
namespace {

TEST(NameIndex, FindsEveryPositionByItsTextAndTheFirstOfRepeats) {
  const std::vector<std::string> names = {"SONG.MOD", "song.mod", "", "SONG.MOD", "A"};
  NameIndex index;
  index.build(names);
  EXPECT_EQ(index.find(names, "SONG.MOD"), 0u);
  EXPECT_EQ(index.find(names, "song.mod"), 1u);
  EXPECT_EQ(index.find(names, ""), 2u);
  EXPECT_EQ(index.find(names, "A"), 4u);
  EXPECT_EQ(index.find(names, "B"), std::nullopt);
  EXPECT_EQ(NameIndex().find(names, "A"), std::nullopt);
}

// Added one by one past any room reserved: every text stays found, and a
// text that is in already is refused.
TEST(NameIndex, GrowsAsPositionsAreAdded) {
  std::vector<std::string> names;
  NameIndex index;
  for (int i = 0; i < 1000; ++i) {
    names.push_back("F" + std::to_string(i) + ".MOD");
    ASSERT_TRUE(index.add(names, names.size() - 1));
  }
  names.push_back("F500.MOD");
  EXPECT_FALSE(index.add(names, names.size() - 1));
  for (int i = 0; i < 1000; ++i)
    ASSERT_EQ(index.find(names, "F" + std::to_string(i) + ".MOD"), static_cast<size_t>(i));
}

// A table of names gives each back as added, empty ones and bytes of any
// value included, each also ended by a NUL; an index finds them in it.
TEST(NameTable, KeepsNamesOneAfterTheOther) {
  const std::vector<std::string> names = {"Space Debris.mod", "", std::string("a\xff\x01", 3), "B"};
  NameTable table;
  for (const std::string& name : names) table.add(name);
  ASSERT_EQ(table.size(), names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(table[i], names[i]);
    EXPECT_EQ(std::string(table.c_str(i)), names[i]);
  }
  NameIndex index;
  index.build(table);
  EXPECT_EQ(index.find(table, "B"), 3u);
  EXPECT_EQ(index.find(table, ""), 1u);
  EXPECT_EQ(NameTable().size(), 0u);
}

}  // namespace
}  // namespace sonapick
