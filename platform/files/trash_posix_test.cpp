#include "platform/files/trash_posix.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/files/test_scratch.h"

namespace sonapick {
namespace {

namespace fs = std::filesystem;
using testing::ReadText;
using testing::WriteText;

class Trash : public ::testing::Test {
 protected:
  testing::ScratchFolder scratch_{"trash"};
  const fs::path dir = scratch_.path();

  // The mounts go before the scratch folder (a member, taken away after).
  void TearDown() override {
    for (auto it = mounts_.rbegin(); it != mounts_.rend(); ++it) ::umount2(it->c_str(), MNT_DETACH);
  }
  // The names in a directory, in no particular order; none when it is missing.
  std::vector<std::string> Names(const fs::path& path) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(path, error))
      names.push_back(entry.path().filename());
    return names;
  }
  // A small tmpfs at path, unmounted after the test; false where this
  // process may not mount.
  bool MountTmpfs(const fs::path& path) {
    fs::create_directories(path);
    if (::mount("sonapick-test", path.c_str(), "tmpfs", 0, "size=1m,mode=0755") != 0) return false;
    mounts_.push_back(path);
    return true;
  }
  bool BindMount(const fs::path& from, const fs::path& to) {
    fs::create_directories(from);
    fs::create_directories(to);
    if (::mount(from.c_str(), to.c_str(), nullptr, MS_BIND, nullptr) != 0) return false;
    mounts_.push_back(to);
    return true;
  }
  bool RemountReadOnly(const fs::path& path) {
    return ::mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }
  static std::string Uid() { return std::to_string(::geteuid()); }

 private:
  std::vector<fs::path> mounts_;
};

#define SKIP_WITHOUT_MOUNTS(mounted) \
  if (!(mounted)) GTEST_SKIP() << "mount is not permitted here: " << std::strerror(errno)

TEST_F(Trash, TakesTheFileWithItsInfoAndNumbersTwins) {
  const fs::path music = dir / "my music";
  fs::create_directories(music);
  const fs::path trash = dir / "share" / "Trash";
  WriteText(music / "Song ä.mod", "one");
  ASSERT_EQ(ThrowAway((music / "Song ä.mod").string(), trash.string()).outcome,
            TrashOutcome::kTrashed);
  EXPECT_FALSE(fs::exists(music / "Song ä.mod"));
  EXPECT_EQ(ReadText(trash / "files" / "Song ä.mod"), "one");
  const std::string info = ReadText(trash / "info" / "Song ä.mod.trashinfo");
  EXPECT_EQ(info.rfind("[Trash Info]\nPath=" + fs::canonical(dir).string() +
                           "/my%20music/Song%20%C3%A4.mod\nDeletionDate=",
                       0),
            0u)
      << info;

  WriteText(music / "Song ä.mod", "two");
  ASSERT_EQ(ThrowAway((music / "Song ä.mod").string(), trash.string()).outcome,
            TrashOutcome::kTrashed);
  EXPECT_EQ(ReadText(trash / "files" / "Song ä.mod.2"), "two");
  EXPECT_TRUE(fs::exists(trash / "info" / "Song ä.mod.2.trashinfo"));
}

// A file of the name in files/ without its record (left by another
// program): the new file takes another name, and the old one stays.
TEST_F(Trash, ANameTakenWithoutItsRecordGetsAnother) {
  const fs::path trash = dir / "Trash";
  fs::create_directories(trash / "files");
  fs::create_directories(trash / "info");
  WriteText(trash / "files" / "a.mod", "old");
  WriteText(dir / "a.mod", "new");
  ASSERT_EQ(ThrowAway((dir / "a.mod").string(), trash.string()).outcome, TrashOutcome::kTrashed);
  EXPECT_EQ(ReadText(trash / "files" / "a.mod"), "old");
  EXPECT_EQ(ReadText(trash / "files" / "a.mod.2"), "new");
  EXPECT_EQ(Names(trash / "info"), std::vector<std::string>{"a.mod.2.trashinfo"});
}

// A name of 255 bytes leaves no room for ".trashinfo": it goes in under a
// shorter name of its own, and its record keeps the whole original path.
TEST_F(Trash, ALongNameGoesInUnderAShorterOne) {
  const std::string name = std::string(251, 'x') + ".mod";
  const fs::path trash = dir / "Trash";
  for (const char* text : {"first", "second"}) {
    WriteText(dir / name, text);
    ASSERT_EQ(ThrowAway((dir / name).string(), trash.string()).outcome, TrashOutcome::kTrashed);
    EXPECT_FALSE(fs::exists(dir / name));
  }
  std::vector<std::string> infos = Names(trash / "info");
  ASSERT_EQ(infos.size(), 2u);
  for (const std::string& info : infos) {
    EXPECT_LE(info.size(), 255u);
    const std::string taken = info.substr(0, info.size() - std::string(".trashinfo").size());
    EXPECT_TRUE(fs::exists(trash / "files" / taken)) << taken;
    EXPECT_NE(ReadText(trash / "info" / info).find("/" + name + "\n"), std::string::npos);
  }
  EXPECT_NE(infos[0], infos[1]);
}

TEST(TrashName, FitsTheRoomAndKeepsTheExtension) {
  const std::string umlauts = "\xC3\xA4\xC3\xA4\xC3\xA4";  // three two-byte characters
  struct Case {
    std::string name;
    int attempt;
    size_t room;
    std::string want;
  } const cases[] = {
      {"song.mod", 1, 245, "song.mod"},
      {"song.mod", 3, 245, "song.mod.3"},
      {"abcdefgh.mod", 1, 10, "abcdef.mod"},
      {"abcdefgh.mod", 12, 10, "abc.mod.12"},
      {"no extension here", 1, 8, "no exten"},
      {".hidden", 1, 4, ".hid"},
      {"a." + std::string(20, 'e'), 1, 10, "a.eeeeeeee"},  // too long an extension to keep
      {umlauts + ".mod", 1, 9, "\xC3\xA4\xC3\xA4.mod"},    // not inside a character
      {umlauts + ".mod", 1, 7, "\xC3\xA4.mod"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TrashName(c.name, c.attempt, c.room), c.want) << c.name << " " << c.attempt;
    EXPECT_LE(TrashName(c.name, c.attempt, c.room).size(), c.room);
  }
}

TEST_F(Trash, WhatIsNoFileIsRefusedAndNothingIsMade) {
  const fs::path trash = dir / "Trash";
  const TrashResult missing = ThrowAway((dir / "missing.mod").string(), trash.string());
  EXPECT_EQ(missing.outcome, TrashOutcome::kGone);
  fs::create_directory(dir / "sub");
  const TrashResult directory = ThrowAway((dir / "sub").string(), trash.string());
  EXPECT_EQ(directory.outcome, TrashOutcome::kKept);
  EXPECT_EQ(directory.error, EISDIR);
  EXPECT_TRUE(fs::exists(dir / "sub"));
  EXPECT_FALSE(fs::exists(trash));
}

// A file on another mount than the home trash, or with no home trash at
// all (neither XDG_DATA_HOME nor HOME set): the trash at the top of its own
// mount, and nothing made where the home trash would be.
TEST_F(Trash, AFileOnAnotherMountGoesToTheTopOfItsMount) {
  const fs::path top = dir / "mnt";
  SKIP_WITHOUT_MOUNTS(MountTmpfs(top));
  for (const fs::path& home : {fs::path(), dir / "home" / ".local" / "share" / "Trash"}) {
    SCOPED_TRACE(home);
    fs::create_directories(top / "music");
    WriteText(top / "music" / "a.mod", "a");
    ASSERT_EQ(ThrowAway((top / "music" / "a.mod").string(), home.string()).outcome,
              TrashOutcome::kTrashed);
    const fs::path trash = top / (".Trash-" + Uid());
    EXPECT_EQ(ReadText(trash / "files" / "a.mod"), "a");
    EXPECT_NE(ReadText(trash / "info" / "a.mod.trashinfo")
                  .find("Path=" + top.string() + "/music/a.mod\n"),
              std::string::npos);
    EXPECT_EQ(fs::status(trash).permissions(), fs::perms::owner_all);
    EXPECT_FALSE(fs::exists(dir / "home"));
    fs::remove_all(trash);
  }
}

// The administrator's trash $topdir/.Trash serves only as a sticky
// directory that is no link; otherwise the user's own .Trash-UID.
TEST_F(Trash, TheSharedTrashAtTheTopOnlyWhenStickyAndNoLink) {
  const fs::path top = dir / "mnt";
  SKIP_WITHOUT_MOUNTS(MountTmpfs(top));
  struct Case {
    const char* what;
    fs::perms mode;
    bool link;
    std::string want;  // the trash the file goes to, below top
  } const cases[] = {
      {"sticky", fs::perms::all | fs::perms::sticky_bit, false, ".Trash/" + Uid()},
      {"not sticky", fs::perms::all, false, ".Trash-" + Uid()},
      {"a link to a sticky one", fs::perms::all | fs::perms::sticky_bit, true, ".Trash-" + Uid()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path shared = c.link ? top / "elsewhere" : top / ".Trash";
    fs::create_directory(shared);
    fs::permissions(shared, c.mode);
    if (c.link) fs::create_directory_symlink(shared, top / ".Trash");
    WriteText(top / "a.mod", c.what);
    ASSERT_EQ(ThrowAway((top / "a.mod").string(), "").outcome, TrashOutcome::kTrashed);
    EXPECT_EQ(ReadText(top / c.want / "files" / "a.mod"), c.what);
    if (c.link) {
      EXPECT_TRUE(Names(shared).empty());
    }
    for (const char* made : {".Trash", ".Trash-0", "elsewhere"}) fs::remove_all(top / made);
    fs::remove_all(top / (".Trash-" + Uid()));
  }
}

// A bind mount shares its device number with the home trash, but a rename
// between the two fails: the file goes to the top of the bind mount, and
// the home trash is not made.
TEST_F(Trash, ABindMountIsAMountOfItsOwn) {
  const fs::path bound = dir / "bound";
  SKIP_WITHOUT_MOUNTS(BindMount(dir / "source", bound));
  const fs::path home = dir / "home" / "Trash";
  struct stat a;
  struct stat b;
  ASSERT_EQ(::stat(bound.c_str(), &a), 0);
  ASSERT_EQ(::stat(dir.c_str(), &b), 0);
  EXPECT_EQ(a.st_dev, b.st_dev);
  WriteText(bound / "a.mod", "a");
  ASSERT_EQ(ThrowAway((bound / "a.mod").string(), home.string()).outcome, TrashOutcome::kTrashed);
  EXPECT_EQ(ReadText(bound / (".Trash-" + Uid()) / "files" / "a.mod"), "a");
  EXPECT_FALSE(fs::exists(dir / "home"));
}

// Where no trash takes the file it stays, and the reason is told: a
// read-only mount, or a top trash that is not the user's own.
TEST_F(Trash, AFileThatNoTrashTakesStays) {
  const fs::path top = dir / "mnt";
  SKIP_WITHOUT_MOUNTS(MountTmpfs(top));
  const fs::path home = dir / "home" / "Trash";
  WriteText(top / "a.mod", "a");

  // The top trash a link to a directory of the user's, or someone else's.
  fs::create_directory(dir / "target");
  fs::create_directory_symlink(dir / "target", top / (".Trash-" + Uid()));
  TrashResult result = ThrowAway((top / "a.mod").string(), home.string());
  EXPECT_EQ(result.outcome, TrashOutcome::kKept);
  EXPECT_EQ(result.error, EACCES);
  EXPECT_TRUE(Names(dir / "target").empty());
  fs::remove(top / (".Trash-" + Uid()));
  if (::geteuid() == 0) {
    fs::create_directory(top / ".Trash-0");
    ASSERT_EQ(::chown((top / ".Trash-0").c_str(), 65534, 65534), 0);
    EXPECT_EQ(ThrowAway((top / "a.mod").string(), "").outcome, TrashOutcome::kKept);
    EXPECT_TRUE(Names(top / ".Trash-0").empty());
    fs::remove(top / ".Trash-0");
  }

  ASSERT_TRUE(RemountReadOnly(top));
  result = ThrowAway((top / "a.mod").string(), home.string());
  EXPECT_EQ(result.outcome, TrashOutcome::kKept);
  EXPECT_EQ(result.error, EROFS);
  EXPECT_EQ(ReadText(top / "a.mod"), "a");
  EXPECT_FALSE(fs::exists(dir / "home"));
}

}  // namespace
}  // namespace sonapick
