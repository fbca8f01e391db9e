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

}  // namespace
}  // namespace sonapick
