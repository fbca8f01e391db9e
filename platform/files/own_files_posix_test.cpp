#include "platform/files/own_files_posix.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/files/dos_fs_posix.h"
#include "platform/files/test_scratch.h"

namespace sonapick {
namespace {

namespace fs = std::filesystem;
using testing::ReadText;
using testing::WriteText;

class OwnFiles : public ::testing::Test {
 protected:
  testing::ScratchFolder scratch_{"own"};
  const fs::path dir = scratch_.path();
};

TEST_F(OwnFiles, CreateNewNeverWritesThroughALink) {
  PosixFileSystem files;
  const fs::path target = dir / "target";
  fs::create_symlink(target, dir / "dangling");
  WriteText(dir / "real", "keep");
  fs::create_symlink(dir / "real", dir / "link");
  EXPECT_EQ(files.create_new((dir / "dangling").string(), NewFileAccess::kShared), nullptr);
  EXPECT_FALSE(fs::exists(target));
  EXPECT_EQ(files.create_new((dir / "link").string(), NewFileAccess::kShared), nullptr);
  EXPECT_EQ(ReadText(dir / "real"), "keep");
  EXPECT_EQ(files.create_new((dir / "real").string(), NewFileAccess::kShared), nullptr);
  auto made = files.create_new((dir / "fresh").string(), NewFileAccess::kShared);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->write("ok", 2), 2u);
}

// Under a umask that lets everyone write, a file shared is made so, and a
// file for the owner alone still opens for no one else.
TEST_F(OwnFiles, CreateNewGivesAnOwnerOnlyFileToTheOwnerAlone) {
  PosixFileSystem files;
  const mode_t old_mask = ::umask(0);
  auto shared = files.create_new((dir / "shared").string(), NewFileAccess::kShared);
  auto own = files.create_new((dir / "own").string(), NewFileAccess::kOwnerOnly);
  ::umask(old_mask);
  ASSERT_NE(shared, nullptr);
  ASSERT_NE(own, nullptr);
  const auto mode = [](const fs::path& p) { return fs::status(p).permissions() & fs::perms::all; };
  EXPECT_EQ(mode(dir / "shared"), fs::perms::owner_read | fs::perms::owner_write |
                                      fs::perms::group_read | fs::perms::group_write |
                                      fs::perms::others_read | fs::perms::others_write);
  EXPECT_EQ(mode(dir / "own"), fs::perms::owner_read | fs::perms::owner_write);
}

// A file to be thrown away is named exactly: when it is gone, its case
// twin is not taken in its place.
TEST_F(OwnFiles, TheTrashTakesTheFileByItsExactNameOnly) {
  PosixFileSystem files;
  WriteText(dir / "TWIN.MOD", "someone else's");
  fs::create_directories(dir / "trash");
  const TrashResult result =
      files.move_to_trash((dir / "twin.mod").string(), (dir / "trash").string());
  EXPECT_EQ(result.outcome, TrashOutcome::kGone);
  EXPECT_EQ(ReadText(dir / "TWIN.MOD"), "someone else's");
  EXPECT_EQ(files.move_to_trash((dir / "TWIN.MOD").string(), (dir / "trash").string()).outcome,
            TrashOutcome::kTrashed);
  EXPECT_FALSE(fs::exists(dir / "TWIN.MOD"));
}

// A directory may hold the play file when it is this user's, no one else
// may write into it (or its sticky bit keeps others from replacing the
// file), and it is no system directory, whoever owns it.
TEST_F(OwnFiles, OwnDirectoriesForAFileThatIsRun) {
  struct Case {
    const char* what;
    std::string path;
    ::mode_t mode;  // 0: as it is
    bool own;
  } const cases[] = {
      {"private", "mine", 0700, true},
      {"others may read", "readable", 0755, true},
      {"the group may write", "group", 0775, false},
      {"everyone may write", "everyone", 0777, false},
      {"everyone may write, sticky", "sticky", 01777, true},
      {"a link to a system directory", "usr-link", 0, false},
      {"missing", "missing", 0, false},
      {"the root", "/", 0, false},
      {"a system directory", "/usr/bin", 0, false},
      {"below one", "/usr/local/bin", 0, false},
      {"another", "/etc", 0, false},
      {"a lib* one", "/lib", 0, false},
  };
  fs::create_directory_symlink("/usr/bin", dir / "usr-link");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = c.path.front() == '/' ? c.path : (dir / c.path).string();
    if (c.mode != 0) {
      fs::create_directory(path);
      ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
    }
    EXPECT_EQ(IsUsersOwnDirectory(path), c.own);
  }
  // Someone else's, closed to everyone else: not this user's.
  if (::geteuid() == 0) {
    const std::string theirs = (dir / "theirs").string();
    fs::create_directory(theirs);
    ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
    EXPECT_FALSE(IsUsersOwnDirectory(theirs));
    EXPECT_TRUE(IsUsersOwnDirectory(dir.string()));
  }
}

TEST_F(OwnFiles, PrivateDirectoryIsTheUsersAlone) {
  const char* old_runtime = ::getenv("XDG_RUNTIME_DIR");
  const std::string saved_runtime = old_runtime ? old_runtime : "";
  const char* old_tmp = ::getenv("TMPDIR");
  const std::string saved_tmp = old_tmp ? old_tmp : "";
  ::unsetenv("XDG_RUNTIME_DIR");
  ::setenv("TMPDIR", dir.c_str(), 1);
  const std::string want = dir.string() + "/sonapick-" + std::to_string(::geteuid());
  EXPECT_EQ(PrivateDirectory(), want);
  struct stat st;
  ASSERT_EQ(::stat(want.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // Opened to others, or a link in its place: refused.
  ::chmod(want.c_str(), 0755);
  EXPECT_EQ(PrivateDirectory(), std::nullopt);
  fs::remove(want);
  fs::create_directory(dir / "elsewhere");
  fs::create_directory_symlink(dir / "elsewhere", want);
  EXPECT_EQ(PrivateDirectory(), std::nullopt);
  if (old_runtime) ::setenv("XDG_RUNTIME_DIR", saved_runtime.c_str(), 1);
  if (old_tmp) {
    ::setenv("TMPDIR", saved_tmp.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
}

}  // namespace
}  // namespace sonapick
