#include "app/collection_walk.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files/dos_fs_posix.h"
#include "platform/files/memory_file_system.h"

namespace sonapick {
namespace {

namespace fs = std::filesystem;

// What a walk of one line gives: each directory as "PATH: NAME NAME | NAME"
// (a "|" between the masks' files), and the folders it could not read.
struct Walked {
  std::vector<std::string> dirs;
  std::vector<std::string> unreadable;
};

Walked Walk(FileSystem& files, const std::vector<std::string>& masks, const std::string& dir,
            bool tree, const std::string& strip = "", std::vector<OwnFile> own = {}) {
  const MaskSet set(masks);
  PassScope pass(files);
  CollectionWalk walk(files, set, std::move(own), CollectionWalk::kKeepFiles);
  Walked out;
  walk.walk_line(
      dir, tree,
      [&](const WalkedDirectory& found) {
        std::string text = found.path.substr(strip.size()) + ":";
        for (size_t m = 0; m < found.by_mask.size(); ++m) {
          if (m > 0) text += " |";
          for (const WalkedFile& file : found.by_mask[m]) text += " " + std::string(file.host_name);
        }
        out.dirs.push_back(text);
      },
      [&](const std::string& folder) { out.unreadable.push_back(folder.substr(strip.size())); });
  return out;
}

// A real tree: links to folders are followed once, never round in a
// circle; hidden folders are not entered; the files of each folder come in
// byte order, mask by mask, with names as on disk.
TEST(CollectionWalk, ATreeOnTheHostIsWalkedOnceThroughItsLinks) {
  char templ[] = "/tmp/walk_test_XXXXXX";
  ASSERT_NE(::mkdtemp(templ), nullptr);
  const std::string root = templ;
  auto write = [&](const std::string& path) {
    fs::create_directories(fs::path(root + "/" + path).parent_path());
    std::ofstream(root + "/" + path) << path;
  };
  write("music/Space Debris.mod");
  write("music/b/Second Tune.s3m");
  write("music/b/a.mod");
  write("music/b/c/deep.mod");
  write("music/.git/hidden.mod");
  write("elsewhere/linked.mod");
  fs::create_directory_symlink("..", root + "/music/b/c/up");            // a circle
  fs::create_directory_symlink("../elsewhere", root + "/music/x");       // followed once
  fs::create_directory_symlink("../elsewhere", root + "/music/y");       // the same folder
  fs::create_directory_symlink("../nowhere", root + "/music/dangling");  // nothing
  PosixFileSystem files;
  const Walked walked = Walk(files, {"*.MOD", "*.S3M"}, root + "/music", true, root);
  EXPECT_EQ(walked.dirs, (std::vector<std::string>{
                             "/music: Space Debris.mod |",
                             "/music/b: a.mod | Second Tune.s3m",
                             "/music/b/c: deep.mod |",
                             "/music/x: linked.mod |",
                         }));
  EXPECT_TRUE(walked.unreadable.empty());
  if (::geteuid() != 0) {  // root reads every folder
    ::chmod((root + "/music/b").c_str(), 0);
    const Walked locked = Walk(files, {"*.MOD"}, root + "/music", true, root);
    EXPECT_EQ(locked.unreadable, std::vector<std::string>{"/music/b"});
    ::chmod((root + "/music/b").c_str(), 0755);
  }
  fs::remove_all(root);
}

// Masks without wildcards name one file each as a path does; the program's
// own files are passed over; a Dir line gives its directory whatever it
// holds, and no folder below it.
TEST(CollectionWalk, MasksOwnFilesAndDirLines) {
  MemoryFileSystem files;
  files.add_file("/M/SONG.MOD", "x");
  files.add_file("/M/Tune.S3M", "x");
  files.add_file("/M/SONAPICK.DAT", "x");
  files.add_file("/M/SUB/deep.mod", "x");
  const std::vector<OwnFile> own = {OwnFileAt("/M/SONAPICK.DAT")};
  EXPECT_EQ(Walk(files, {"tune.s3m", "*.*", "SONG.MOD"}, "/M", false, "", own).dirs,
            std::vector<std::string>{"/M: Tune.S3M | SONG.MOD Tune.S3M | SONG.MOD"});
  EXPECT_EQ(Walk(files, {"*.MOD"}, "/EMPTY", false).dirs, std::vector<std::string>{"/EMPTY:"});
  EXPECT_EQ(Walk(files, {"*.DAT"}, "/M", true, "", own).dirs, std::vector<std::string>{});
}

}  // namespace
}  // namespace sonapick
