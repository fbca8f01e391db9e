#include "platform/files/dos_fs_posix.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace sonapick {
namespace {

namespace fs = std::filesystem;

// Every regular file holds its own host name, so reading a file tells which one was opened.
const std::vector<std::string> kPlainFiles = {
    "Space Debris.mod",    "SONG.MOD", "song.mod",        "a.b.c.mod",    "bad\xff\xfe.mod",
    "weird \"$*?\\\n.mod", "README",   "noext long name", "!#$%&'().-@^", "_`{}~.XM",
    "sub/inner.s3m"};

std::string dos_lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return text;
}

class PosixFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char templ[] = "/tmp/dosfs_test_XXXXXX";
    ASSERT_NE(::mkdtemp(templ), nullptr);
    dir_ = templ;
    fs::create_directory(dir_ + "/sub");
    fs::create_directory(dir_ + "/subdir.mod");
    for (const std::string& name : kPlainFiles) write(name);
    write(".hidden.mod");
    write("readonly.mod");
    ::chmod((dir_ + "/readonly.mod").c_str(), 0444);
    ASSERT_EQ(::mkfifo((dir_ + "/fifo.mod").c_str(), 0644), 0);
    fs::create_symlink("nowhere", dir_ + "/dangling.mod");
    fs::create_symlink("README", dir_ + "/link.mod");
    make_socket(dir_ + "/sock.mod");
  }
  void TearDown() override {
    if (!saved_cwd_.empty()) {
      ASSERT_EQ(::chdir(saved_cwd_.c_str()), 0);
    }
    ::close(socket_);
    fs::remove_all(dir_);
  }

  void write(const std::string& name) { std::ofstream(dir_ + "/" + name) << name; }
  void make_socket(const std::string& path) {
    socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  }
  void enter_dir() {
    saved_cwd_ = fs::current_path();
    ASSERT_EQ(::chdir(dir_.c_str()), 0);
  }
  // Lets the directory's time stamps age past the window in which a listing is
  // not trusted, so that a second use can come from the cache.
  static void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(120)); }

  std::vector<std::string> list(std::string_view pattern, SearchKind kind) {
    std::vector<std::string> out;
    files_.search(pattern, kind, [&out](std::string_view name) {
      out.emplace_back(name);
      return true;
    });
    return out;
  }
  // What the file at a program path holds, or "<none>" when it cannot be
  // opened. The length it told at the open must be what it holds.
  std::string contents(std::string_view path) {
    std::unique_ptr<File> file = files_.open_read(path);
    if (!file) return "<none>";
    std::string out;
    char buffer[256];
    while (size_t n = file->read(buffer, sizeof buffer)) out.append(buffer, n);
    if (!out.empty()) {
      EXPECT_EQ(file->length(), static_cast<int64_t>(out.size())) << path;
    }
    return out;
  }
  // The host names behind the DOS names a search lists. Each listed name must
  // open the very file it stands for (a link opens its target).
  std::vector<std::string> listed_hosts(const std::string& sub, std::string_view mask,
                                        SearchKind kind) {
    std::string prefix = dir_ + (sub.empty() ? "" : "/" + sub);
    std::vector<std::string> out;
    for (const std::string& dos : list(prefix + "/" + std::string(mask), kind)) {
      EXPECT_LE(dos.size(), 12u) << dos;
      std::optional<std::string> host = files_.resolve(prefix + "/" + dos);
      if (!host) {
        ADD_FAILURE() << dos << " does not resolve";
        continue;
      }
      std::string name = fs::path(*host).filename();
      // The only subdirectory with files is sub/.
      std::string expected = (sub.empty() ? "" : "sub/") + (name == "link.mod" ? "README" : name);
      EXPECT_EQ(contents(prefix + "/" + dos), expected) << dos;
      out.push_back(name);
    }
    return out;
  }

  std::string dir_;
  std::string saved_cwd_;
  int socket_ = -1;
  PosixFileSystem files_;
};

TEST_F(PosixFileSystemTest, PatternsListTheRightFilesInHostByteOrder) {
  struct Case {
    const char* sub;
    const char* mask;
    SearchKind kind;
    std::vector<std::string> hosts;  // expected, in any order: sorted below
  };
  const std::string weird = "weird \"$*?\\\n.mod";
  // A file nobody may write (readonly.mod, 0444) is a plain file like any other.
  const std::vector<std::string> mods = {"Space Debris.mod", "SONG.MOD",        "song.mod",
                                         "a.b.c.mod",        "bad\xff\xfe.mod", weird,
                                         "link.mod",         "readonly.mod"};
  std::vector<std::string> named_mods = mods;
  named_mods.push_back(".hidden.mod");
  std::vector<std::string> everything = mods;
  for (const char* name : {"README", "noext long name", "!#$%&'().-@^", "_`{}~.XM"})
    everything.push_back(name);
  const Case cases[] = {
      {"", "*.MOD", SearchKind::kPlainFiles, mods},
      {"", "*.mod", SearchKind::kNamedFiles, named_mods},
      {"", "*", SearchKind::kPlainFiles, {"README", "noext long name"}},
      {"", "*.*", SearchKind::kPlainFiles, everything},
      {"", "S*.MOD", SearchKind::kPlainFiles, {"SONG.MOD", "Space Debris.mod", "song.mod"}},
      {"", "?.MOD", SearchKind::kPlainFiles, {}},
      {"", "*.XM", SearchKind::kPlainFiles, {"_`{}~.XM"}},
      {"", "!#$%&'().-@^", SearchKind::kPlainFiles, {"!#$%&'().-@^"}},
      {"", "SONG.MOD", SearchKind::kPlainFiles, {"SONG.MOD"}},
      {"", "song.mod", SearchKind::kPlainFiles, {"song.mod"}},
      {"", "Song.Mod", SearchKind::kPlainFiles, {"SONG.MOD"}},
      {"", "space debris.MOD", SearchKind::kPlainFiles, {"Space Debris.mod"}},
      {"", "readonly.mod", SearchKind::kPlainFiles, {"readonly.mod"}},
      {"", "READONLY.MOD", SearchKind::kNamedFiles, {"readonly.mod"}},
      {"", ".hidden.mod", SearchKind::kPlainFiles, {}},
      {"", "fifo.mod", SearchKind::kNamedFiles, {}},
      {"", "sock.mod", SearchKind::kNamedFiles, {}},
      {"", "dangling.mod", SearchKind::kNamedFiles, {}},
      {"", "subdir.mod", SearchKind::kNamedFiles, {}},
      {"", "sub", SearchKind::kNamedFiles, {}},
      {"sub", "*.S3M", SearchKind::kPlainFiles, {"inner.s3m"}},
      {"SUB", "*.s3m", SearchKind::kPlainFiles, {"inner.s3m"}},
      {"nosuch", "*.*", SearchKind::kNamedFiles, {}},
      {"README", "*.*", SearchKind::kNamedFiles, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sub) + "/" + c.mask);
    std::vector<std::string> expected = c.hosts;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed_hosts(c.sub, c.mask, c.kind), expected);
  }
}

// A scan reports plain files and folders as their entries' types tell (a
// link as what it reaches), the same in a pass and outside one; with DOS
// names in byte order and with the names a search gives; and which
// directory it listed, the same through a link.
TEST_F(PosixFileSystemTest, AScanListsPlainFilesAndFolders) {
  fs::create_directory_symlink("sub", dir_ + "/linkdir");
  fs::create_directory(dir_ + "/.hid");
  using Seen = std::map<std::string, bool>;  // host name -> folder
  const Seen expected = {{"Space Debris.mod", false},
                         {"SONG.MOD", false},
                         {"song.mod", false},
                         {"a.b.c.mod", false},
                         {"bad\xff\xfe.mod", false},
                         {"weird \"$*?\\\n.mod", false},
                         {"README", false},
                         {"noext long name", false},
                         {"!#$%&'().-@^", false},
                         {"_`{}~.XM", false},
                         {"readonly.mod", false},
                         {"link.mod", false},
                         {"sub", true},
                         {"subdir.mod", true},
                         {"linkdir", true}};
  auto scan = [this](const std::string& dir, unsigned flags, Seen* seen,
                     std::vector<std::string>* dos) {
    return files_.scan_directory(dir, flags, [&](const ScanEntry& entry) {
      seen->emplace(std::string(entry.host_name), entry.folder);
      if (dos && !entry.folder) {
        dos->emplace_back(entry.dos_name);
        EXPECT_EQ(*entry.dos_form, dos_eleven(entry.dos_name));
      }
    });
  };
  for (bool in_pass : {false, true}) {
    SCOPED_TRACE(in_pass ? "in a pass" : "outside a pass");
    std::optional<PassScope> pass;
    if (in_pass) pass.emplace(files_);
    Seen all, files_only;
    std::vector<std::string> dos;
    const std::optional<DirectoryId> top = scan(dir_, kScanFolders, &all, nullptr);
    ASSERT_TRUE(top);
    EXPECT_EQ(all, expected);
    EXPECT_EQ(scan(dir_ + "/", kScanDosNames, &files_only, &dos), top);
    for (const auto& [name, folder] : files_only) EXPECT_FALSE(folder) << name;
    EXPECT_EQ(files_only.size(), 12u);
    // As a search lists them, in the same order.
    EXPECT_EQ(dos, list(dir_ + "/*.*", SearchKind::kPlainFiles));

    Seen sub, link;
    const std::optional<DirectoryId> through_link =
        scan(dir_ + "/linkdir", kScanFolders, &link, nullptr);
    EXPECT_EQ(scan(dir_ + "/SUB", kScanFolders, &sub, nullptr), through_link);
    EXPECT_NE(through_link, top);
    EXPECT_EQ(sub, (Seen{{"inner.s3m", false}}));
    EXPECT_EQ(link, sub);
    for (const std::string& none : {dir_ + "/nosuch", dir_ + "/README", dir_ + "/dangling.mod"})
      EXPECT_EQ(scan(none, kScanFolders, &sub, nullptr), std::nullopt) << none;
  }
  fs::create_directory(dir_ + "/locked");
  ::chmod((dir_ + "/locked").c_str(), 0);
  Seen locked;
  if (::geteuid() != 0) {  // root lists every directory
    EXPECT_EQ(scan(dir_ + "/locked", kScanFolders, &locked, nullptr), std::nullopt);
  }
  ::chmod((dir_ + "/locked").c_str(), 0755);
}

// The name a directory lists for a program path's last component: the
// exact name, else the file of that DOS name, else any case; in a pass too.
TEST_F(PosixFileSystemTest, ListedNamesAreTheHostNames) {
  const std::string alias = list(dir_ + "/Space Debris.mod", SearchKind::kPlainFiles).at(0);
  for (bool in_pass : {false, true}) {
    std::optional<PassScope> pass;
    if (in_pass) pass.emplace(files_);
    EXPECT_EQ(files_.listed_name(dir_ + "/song.mod"), "song.mod");
    EXPECT_EQ(files_.listed_name(dir_ + "/Song.Mod"), "SONG.MOD");
    EXPECT_EQ(files_.listed_name(dir_ + "/" + alias), "Space Debris.mod");
    EXPECT_EQ(files_.listed_name(dir_ + "/SUB/INNER.S3M"), "inner.s3m");
    EXPECT_EQ(files_.listed_name(dir_ + "/nosuch.mod"), std::nullopt);
    EXPECT_EQ(files_.listed_name(dir_ + "/nosuch/x.mod"), std::nullopt);
  }
}

// Many names of one directory at once find what one name at a time finds,
// each reported by its place; names that no entry has, or that are no one
// name, are left out, and a directory that is not there reports nothing.
TEST_F(PosixFileSystemTest, ListedNamesOfADirectoryAtOnce) {
  const std::string alias = list(dir_ + "/Space Debris.mod", SearchKind::kPlainFiles).at(0);
  const std::vector<std::string_view> names = {"Song.Mod",      "nosuch.mod", alias, "song.mod",
                                               "SUB/INNER.S3M", "..",         ""};
  using Found = std::vector<std::pair<size_t, std::string>>;
  const auto listed = [&](const std::string& dir) {
    Found found;
    files_.listed_names(dir, names, [&](size_t k, std::string_view host) {
      found.emplace_back(k, std::string(host));
    });
    return found;
  };
  for (bool in_pass : {false, true}) {
    std::optional<PassScope> pass;
    if (in_pass) pass.emplace(files_);
    EXPECT_EQ(listed(dir_), (Found{{0, "SONG.MOD"}, {2, "Space Debris.mod"}, {3, "song.mod"}}));
    EXPECT_EQ(listed(dir_ + "/sub"), Found{});
    EXPECT_EQ(listed(dir_ + "/nosuch"), Found{});
  }
}
TEST_F(PosixFileSystemTest, ResolvesEachComponentExactlyThenByDosNameThenByCase) {
  enter_dir();
  std::string song_alias = list("song.mod", SearchKind::kPlainFiles).at(0);
  struct Case {
    std::string path;
    std::optional<std::string> host;
  };
  const Case cases[] = {
      {"SONG.MOD", "SONG.MOD"},
      {"song.mod", "song.mod"},
      {"Song.Mod", "SONG.MOD"},  // the owner of the DOS name, not the other twin
      {song_alias, "song.mod"},
      {dos_lower(song_alias), "song.mod"},
      {"SPACE DEBRIS.MOD", "Space Debris.mod"},
      {"SUB/INNER.S3M", "sub/inner.s3m"},
      {"./Sub/../song.mod", "./sub/../song.mod"},
      {"SUB/", "sub"},
      {"SUB//INNER.S3M", "sub/inner.s3m"},
      {"SUB/NEW.DAT", "sub/NEW.DAT"},  // a new file keeps its name as given
      {"dangling.mod", "dangling.mod"},
      {"NOSUCH/NEW.DAT", std::nullopt},
      {"README/NEW.DAT", std::nullopt},  // not a directory
      {"", std::nullopt},
      {std::string("song.mod\0x", 10), std::nullopt},
      {dir_ + "/SUB", dir_ + "/sub"},
      {"/", "/"},
  };
  for (const Case& c : cases) EXPECT_EQ(files_.resolve(c.path), c.host) << c.path;
}

TEST_F(PosixFileSystemTest, AliasesStayWhenOtherFilesComeAndGo) {
  auto aliases = [this] {
    std::map<std::string, std::string> out;  // host name -> DOS name
    for (const std::string& dos : list(dir_ + "/*.*", SearchKind::kNamedFiles))
      out[fs::path(*files_.resolve(dir_ + "/" + dos)).filename()] = dos;
    return out;
  };
  std::map<std::string, std::string> before = aliases();
  for (int i = 0; i < 40; ++i) write("Added file number " + std::to_string(i) + ".mod");
  fs::remove(dir_ + "/a.b.c.mod");
  fs::remove(dir_ + "/SONG.MOD");  // song.mod now owns SONG.MOD: the one change allowed
  std::map<std::string, std::string> after = aliases();
  for (const auto& [host, dos] : before) {
    if (host == "a.b.c.mod" || host == "SONG.MOD") {
      EXPECT_EQ(after.count(host), 0u);
    } else if (host == "song.mod") {
      EXPECT_EQ(after[host], "SONG.MOD");
    } else {
      EXPECT_EQ(after[host], dos) << host;
    }
  }
  // A name whose file went away names nothing, not some other file.
  EXPECT_EQ(contents(dir_ + "/" + before["a.b.c.mod"]), "<none>");
}

TEST_F(PosixFileSystemTest, OneDirectoryReadServesAListingAndEveryResolve) {
  settle();
  int64_t start = files_.directory_reads();
  std::vector<std::string> names = list(dir_ + "/*.*", SearchKind::kNamedFiles);
  ASSERT_FALSE(names.empty());
  for (const std::string& dos : names) ASSERT_TRUE(files_.open_read(dir_ + "/" + dos)) << dos;
  EXPECT_EQ(files_.directory_reads() - start, 1);

  // A change made behind the file system's back is seen at the next use.
  write("Fresh long name.mod");
  fs::remove(dir_ + "/Space Debris.mod");
  std::vector<std::string> again = list(dir_ + "/*.*", SearchKind::kNamedFiles);
  EXPECT_EQ(files_.directory_reads() - start, 2);
  EXPECT_EQ(again.size(), names.size());
  std::vector<std::string> hosts;
  for (const std::string& dos : again)
    hosts.push_back(fs::path(*files_.resolve(dir_ + "/" + dos)).filename());
  EXPECT_NE(std::find(hosts.begin(), hosts.end(), "Fresh long name.mod"), hosts.end());
  EXPECT_EQ(std::find(hosts.begin(), hosts.end(), "Space Debris.mod"), hosts.end());

  // A rename right after a read may leave the directory's times and size as
  // they were; the listing read moments ago must not be trusted.
  fs::rename(dir_ + "/README", dir_ + "/RENAMED");
  EXPECT_EQ(list(dir_ + "/RENAMED", SearchKind::kPlainFiles), std::vector<std::string>{"RENAMED"});
  EXPECT_TRUE(list(dir_ + "/README", SearchKind::kPlainFiles).empty());
  EXPECT_TRUE(list(dir_ + "/READ*", SearchKind::kPlainFiles).empty());
}

TEST_F(PosixFileSystemTest, OpensOnlyRegularFiles) {
  enter_dir();
  // A FIFO must be refused without waiting for a writer.
  for (const char* path : {"fifo.mod", "sock.mod", "dangling.mod", "sub", "subdir.mod", "nosuch"})
    EXPECT_EQ(files_.open_read(path), nullptr) << path;
  EXPECT_EQ(contents("LINK.MOD"), "README");
  EXPECT_EQ(contents("readonly.mod"), "readonly.mod");

  std::unique_ptr<File> file = files_.open_read("README");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->length(), 6);
  char buffer[8] = {};
  EXPECT_TRUE(file->seek(2));
  EXPECT_EQ(file->read(buffer, sizeof buffer), 4u);
  EXPECT_EQ(std::string(buffer, 4), "ADME");
  EXPECT_EQ(file->tell(), 6);
  EXPECT_TRUE(file->seek(100));
  EXPECT_EQ(file->read(buffer, sizeof buffer), 0u);
  EXPECT_FALSE(file->seek(-1));
}

// A pass trusts each directory's listing from its first use on, but each
// file is taken as it is when opened: one removed or replaced by a FIFO is
// refused (without waiting), one replaced by a directory gives no bytes,
// one truncated gives the bytes it has left, even while it is open; a directory renamed after its
// first use is still read through what the pass holds of it, one removed is listed as the pass
// first found it but none of its files opens.
TEST_F(PosixFileSystemTest, APassTakesEachFileAsItIsWhenOpened) {
  fs::create_directory(dir_ + "/gone");
  std::ofstream(dir_ + "/gone/x.mod") << "x";
  PassScope pass(files_);
  EXPECT_EQ(contents(dir_ + "/SONG.MOD"), "SONG.MOD");
  EXPECT_EQ(contents(dir_ + "/sub/INNER.S3M"), "sub/inner.s3m");
  EXPECT_EQ(list(dir_ + "/gone/*.MOD", SearchKind::kPlainFiles).size(), 1u);
  for (const char* name : {"fifo.mod", "sock.mod", "dangling.mod", "sub", "subdir.mod", "nosuch"})
    EXPECT_EQ(files_.open_read(dir_ + "/" + name), nullptr) << name;
  EXPECT_EQ(contents(dir_ + "/LINK.MOD"), "README");

  std::unique_ptr<File> open = files_.open_read(dir_ + "/noext long name");
  ASSERT_TRUE(open);
  fs::remove(dir_ + "/SONG.MOD");
  fs::remove(dir_ + "/song.mod");
  fs::create_directory(dir_ + "/song.mod");
  fs::remove(dir_ + "/a.b.c.mod");
  ASSERT_EQ(::mkfifo((dir_ + "/a.b.c.mod").c_str(), 0644), 0);
  fs::resize_file(dir_ + "/README", 2);
  fs::resize_file(dir_ + "/noext long name", 3);
  fs::rename(dir_ + "/sub", dir_ + "/moved");
  fs::remove_all(dir_ + "/gone");

  for (const char* name : {"SONG.MOD", "a.b.c.mod", "gone/X.MOD"})
    EXPECT_EQ(contents(dir_ + "/" + name), "<none>") << name;
  if (std::unique_ptr<File> directory = files_.open_read(dir_ + "/song.mod")) {
    char byte;
    EXPECT_EQ(directory->read(&byte, 1), 0u);
  }
  EXPECT_EQ(contents(dir_ + "/README"), "RE");
  EXPECT_EQ(contents(dir_ + "/sub/INNER.S3M"), "sub/inner.s3m");
  EXPECT_EQ(list(dir_ + "/gone/*.MOD", SearchKind::kPlainFiles), std::vector<std::string>{"X.MOD"});
  char buffer[32];
  EXPECT_EQ(open->read_at(0, buffer, sizeof buffer), 3u);
  EXPECT_EQ(std::string(buffer, 3), "noe");
  EXPECT_EQ(open->read_at(3, buffer, sizeof buffer), 0u);
}

// A directory that keeps changing while a pass goes through it (a file
// added before each open) is still read once for the pass, however many of
// its files are opened and searched for: outside a pass each use of it
// reads it again.
TEST_F(PosixFileSystemTest, APassReadsAChangingDirectoryOnce) {
  fs::create_directory(dir_ + "/busy");
  for (int i = 0; i < 20; ++i) std::ofstream(dir_ + "/busy/f" + std::to_string(i) + ".mod") << i;
  int added = 0;
  auto change = [&] { std::ofstream(dir_ + "/busy/new" + std::to_string(added++) + ".tmp"); };
  {
    PassScope pass(files_);
    const int64_t start = files_.directory_reads();
    EXPECT_EQ(list(dir_ + "/busy/*.MOD", SearchKind::kPlainFiles).size(), 20u);
    for (int i = 0; i < 20; ++i) {
      change();
      EXPECT_EQ(contents(dir_ + "/busy/F" + std::to_string(i) + ".MOD"), std::to_string(i));
      change();
      EXPECT_EQ(list(dir_ + "/busy/F" + std::to_string(i) + ".MOD", SearchKind::kPlainFiles),
                std::vector<std::string>{"F" + std::to_string(i) + ".MOD"});
    }
    EXPECT_EQ(files_.directory_reads() - start, 1);
  }
  const int64_t start = files_.directory_reads();
  for (int i = 0; i < 3; ++i) {
    change();
    EXPECT_EQ(contents(dir_ + "/busy/F" + std::to_string(i) + ".MOD"), std::to_string(i));
  }
  EXPECT_EQ(files_.directory_reads() - start, 3);
}

// A pass over more directories than it keeps descriptors for: each file
// still opens, a second round too, and the descriptors held stay bounded.
TEST_F(PosixFileSystemTest, APassOverManyDirectoriesKeepsFewDescriptors) {
  auto open_descriptors = [] {
    return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{});
  };
  const int kDirs = 200;
  for (int d = 0; d < kDirs; ++d) {
    fs::create_directory(dir_ + "/many" + std::to_string(d));
    std::ofstream(dir_ + "/many" + std::to_string(d) + "/f.mod") << d;
  }
  const auto before = open_descriptors();
  PassScope pass(files_);
  for (int round = 0; round < 2; ++round) {
    for (int d = 0; d < kDirs; ++d)
      ASSERT_EQ(contents(dir_ + "/many" + std::to_string(d) + "/F.MOD"), std::to_string(d));
  }
  EXPECT_LE(open_descriptors() - before, 70);
}

// A search whose visitor writes a file (which ends the pass's trust) goes
// on through the listing it started with.
TEST_F(PosixFileSystemTest, ASearchInAPassOutlivesTheTrustItsVisitorEnds) {
  PassScope pass(files_);
  std::vector<std::string> names;
  files_.search(dir_ + "/*.MOD", SearchKind::kPlainFiles, [&](std::string_view name) {
    names.emplace_back(name);
    files_.create_new(dir_ + "/sub/out" + std::to_string(names.size()) + ".dat",
                      NewFileAccess::kShared);
    return true;
  });
  EXPECT_EQ(names.size(), 8u);
  EXPECT_EQ(list(dir_ + "/sub/*.DAT", SearchKind::kPlainFiles).size(), 8u);
}

TEST_F(PosixFileSystemTest, RemovesAFileOrALinkUnderItsExactName) {
  enter_dir();
  write("sub/NEW.DAT");
  // Only a file or a link is removed (a link as itself), under its exact name.
  for (const char* path : {"fifo.mod", "sock.mod", "sub", "nosuch", "Sub/new.dat"})
    EXPECT_FALSE(files_.remove(path)) << path;
  EXPECT_TRUE(fs::exists("fifo.mod"));
  EXPECT_TRUE(files_.remove("SUB/NEW.DAT"));
  EXPECT_FALSE(fs::exists("sub/NEW.DAT"));
  EXPECT_TRUE(files_.remove("link.mod"));
  EXPECT_EQ(contents("README"), "README");
  EXPECT_TRUE(files_.remove("dangling.mod"));
  EXPECT_FALSE(fs::exists(fs::symlink_status("dangling.mod")));
}

// The program's own files (the data file, its new sibling, the play file)
// go by their exact names: the case twin CAT.DAT and the alias of another
// file are someone else's, and are neither found, opened, deleted, replaced
// nor written in their place. Their directories resolve as any path's.
TEST_F(PosixFileSystemTest, OwnFilesGoByTheirExactNamesOnly) {
  enter_dir();
  std::ofstream("CAT.DAT") << "notes";
  const std::string alias = list("Space Debris.mod", SearchKind::kPlainFiles).at(0);
  for (const std::string& twin : {std::string("cat.dat"), alias, dos_lower(alias)}) {
    SCOPED_TRACE(twin);
    EXPECT_EQ(files_.open_own(twin), nullptr);
    EXPECT_TRUE(list(twin, SearchKind::kOwnFile).empty());
    EXPECT_FALSE(files_.remove(twin));
  }
  EXPECT_EQ(contents("CAT.DAT"), "notes");
  EXPECT_EQ(contents("Space Debris.mod"), "Space Debris.mod");

  // Written beside the twin, never over it.
  {
    std::unique_ptr<File> made = files_.create_new(".cat.dat.new", NewFileAccess::kShared);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->write("catalogue", 9), 9u);
  }
  EXPECT_TRUE(files_.rename(".cat.dat.new", "cat.dat"));
  EXPECT_EQ(contents("CAT.DAT"), "notes");
  ASSERT_NE(files_.open_own("cat.dat"), nullptr);
  EXPECT_EQ(files_.open_own("cat.dat")->length(), 9);
  // Of the two twins, the own file's search gives its own DOS name.
  const std::vector<std::string> own = list("cat.dat", SearchKind::kOwnFile);
  ASSERT_EQ(own.size(), 1u);
  EXPECT_NE(own[0], "CAT.DAT");
  EXPECT_EQ(list("CAT.DAT", SearchKind::kOwnFile), std::vector<std::string>{"CAT.DAT"});
  // A hidden own file counts; wildcards find nothing.
  EXPECT_EQ(list(".hidden.mod", SearchKind::kOwnFile).size(), 1u);
  EXPECT_TRUE(list("*.DAT", SearchKind::kOwnFile).empty());
  // The directory is found without regard to case.
  std::ofstream("sub/own.dat") << "own";
  ASSERT_NE(files_.open_own("SUB/own.dat"), nullptr);
  EXPECT_EQ(files_.open_own("SUB/OWN.DAT"), nullptr);
  EXPECT_TRUE(files_.remove("Sub/own.dat"));
  EXPECT_FALSE(fs::exists("sub/own.dat"));
}

TEST_F(PosixFileSystemTest, AnExactFileIsNeverACaseOrAliasTwin) {
  enter_dir();
  std::ofstream("twin.mod") << "mine";
  const std::string alias = list("Space Debris.mod", SearchKind::kPlainFiles).at(0);
  struct Case {
    std::string path;
    std::optional<std::string> host;
  };
  const Case cases[] = {
      {"song.mod", "song.mod"},
      {"SONG.MOD", "SONG.MOD"},
      {"Song.Mod", std::nullopt},  // a case twin of both
      {"TWIN.MOD", std::nullopt},
      {alias, std::nullopt},
      {"Space Debris.mod", "Space Debris.mod"},
      {"SUB/inner.s3m", "sub/inner.s3m"},  // the directory as any path's
      {"sub/INNER.S3M", std::nullopt},
      {"dangling.mod", "dangling.mod"},  // the link itself is there
      {"subdir.mod", std::nullopt},      // a directory
      {"nosuch.mod", std::nullopt},
      {"NOSUCH/twin.mod", std::nullopt},
      {"", std::nullopt},
      {std::string("twin.mod\0x", 10), std::nullopt},
      {dir_ + "/Sub/inner.s3m", dir_ + "/sub/inner.s3m"},
  };
  for (const Case& c : cases) EXPECT_EQ(files_.exact_file(c.path), c.host) << c.path;
  // Gone, with a twin there now.
  fs::remove("twin.mod");
  std::ofstream("TWIN.MOD") << "someone else's";
  EXPECT_EQ(files_.exact_file("twin.mod"), std::nullopt);
}

TEST_F(PosixFileSystemTest, NamedFilesCountHiddenOnesAndNeedNoListing) {
  enter_dir();
  struct Case {
    const char* path;
    size_t named;
  } const cases[] = {
      {".hidden.mod", 1}, {"readonly.mod", 1}, {"LINK.MOD", 1},      {"README", 1},
      {"fifo.mod", 0},    {"sock.mod", 0},     {"sub", 0},           {"dangling.mod", 0},
      {"nosuch", 0},      {".HIDDEN.MOD", 1},  {"./.hidden.mod", 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(list(c.path, SearchKind::kNamedFiles).size(), c.named) << c.path;
  EXPECT_EQ(list("README", SearchKind::kNamedFiles), std::vector<std::string>{"README"});
  // With wildcards too, hidden files count.
  for (const char* pattern : {"readonly.*", "READ*.MOD"})
    EXPECT_EQ(list(pattern, SearchKind::kNamedFiles).size(), 1u) << pattern;
  EXPECT_EQ(list("*.MOD", SearchKind::kNamedFiles).size(),
            list("*.MOD", SearchKind::kPlainFiles).size() + 1)
      << "the hidden file";
  EXPECT_TRUE(list("fifo.*", SearchKind::kNamedFiles).empty());

  // A directory that may be entered but not listed: the exact name is found.
  fs::create_directory("locked");
  write("locked/x.cfg");
  write("locked/.y.dat");
  ::chmod("locked", 0711);
  if (::geteuid() != 0) {  // root lists every directory
    EXPECT_TRUE(list("locked/*.*", SearchKind::kNamedFiles).empty());
    EXPECT_TRUE(list("locked/X.CFG", SearchKind::kNamedFiles).empty());
  }
  EXPECT_EQ(list("locked/x.cfg", SearchKind::kNamedFiles).size(), 1u);
  EXPECT_EQ(list("locked/.y.dat", SearchKind::kNamedFiles).size(), 1u);
  EXPECT_EQ(contents("locked/.y.dat"), "locked/.y.dat");
  ::chmod("locked", 0755);
}

TEST_F(PosixFileSystemTest, NewFilesAndRenamesNeverFollowLinks) {
  enter_dir();
  auto make = [this](const char* path, const char* text) {
    std::unique_ptr<File> file = files_.create_new(path, NewFileAccess::kShared);
    if (!file) return false;
    return file->write(text, std::strlen(text)) == std::strlen(text);
  };
  ASSERT_TRUE(make("new.dat", "new"));
  EXPECT_EQ(contents("new.dat"), "new");
  // Every name that is taken is refused, and nothing behind a link is made.
  for (const char* taken : {"new.dat", "dangling.mod", "link.mod", "sub", "fifo.mod"})
    EXPECT_EQ(files_.create_new(taken, NewFileAccess::kShared), nullptr) << taken;
  EXPECT_FALSE(fs::exists("nowhere"));
  EXPECT_EQ(contents("README"), "README");

  // A link in the way is replaced, not followed; so is a dangling one.
  EXPECT_TRUE(files_.rename("new.dat", "dangling.mod"));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("dangling.mod")));
  EXPECT_FALSE(fs::exists("nowhere"));
  EXPECT_FALSE(fs::exists("new.dat"));
  EXPECT_EQ(contents("dangling.mod"), "new");
  ASSERT_TRUE(make("second", "second"));
  EXPECT_TRUE(files_.rename("second", "link.mod"));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("link.mod")));
  EXPECT_EQ(contents("README"), "README");
  // A case twin of the target is not the target: it stays as it was.
  ASSERT_TRUE(make("third", "third"));
  EXPECT_TRUE(files_.rename("third", "readme"));
  EXPECT_EQ(contents("README"), "README");
  EXPECT_EQ(files_.open_own("readme")->length(), 5);

  // Neither a FIFO, a socket nor a directory is replaced, and only a file moves.
  ASSERT_TRUE(make("fourth", "fourth"));
  for (const char* target : {"fifo.mod", "sock.mod", "sub", "NOSUCH/x"})
    EXPECT_FALSE(files_.rename("fourth", target)) << target;
  EXPECT_EQ(fs::status("fifo.mod").type(), fs::file_type::fifo);
  EXPECT_EQ(contents("fourth"), "fourth");
  for (const char* source : {"fifo.mod", "sub", "link.mod.none", "nosuch"})
    EXPECT_FALSE(files_.rename(source, "moved")) << source;
  EXPECT_FALSE(fs::exists("moved"));
}

TEST_F(PosixFileSystemTest, SameFileThroughOtherNamesLinksAndCase) {
  enter_dir();
  fs::create_hard_link("README", "hard");
  struct Case {
    std::string a, b;
    bool same;
  } const cases[] = {
      {"README", "readme", true},
      {"README", dir_ + "/README", true},
      {"README", "./sub/../README", true},
      {"README", "LINK.MOD", true},
      {"README", "hard", true},
      {"sub", dir_ + "/SUB/", true},
      {".", dir_, true},
      {"README", "SONG.MOD", false},
      {"SONG.MOD", "song.mod", false},  // case twins are two files
      {"nosuch", "nosuch", false},
      {"dangling.mod", "dangling.mod", false},
  };
  for (const Case& c : cases) EXPECT_EQ(files_.same_file(c.a, c.b), c.same) << c.a << " " << c.b;
}

TEST_F(PosixFileSystemTest, CurrentDirectoryFollowsChanges) {
  enter_dir();
  std::string here = files_.current_directory();
  EXPECT_EQ(fs::path(here), fs::current_path());
  EXPECT_TRUE(files_.change_directory("SUB"));
  EXPECT_EQ(files_.current_directory(), here + "/sub");
  EXPECT_FALSE(files_.change_directory("../README"));
  EXPECT_FALSE(files_.change_directory("../nosuch"));
  EXPECT_EQ(files_.current_directory(), here + "/sub");
  // Relative paths are taken from the new directory.
  EXPECT_EQ(contents("INNER.S3M"), "sub/inner.s3m");
}

TEST(PosixEnvironment, LooksNamesUpExactlyFirstThenWithoutCase) {
  ::setenv("SONAPICK_ENV_Test", "mixed", 1);
  ::setenv("SONAPICK_ENV_TEST", "upper", 1);
  ::setenv("SONAPICK_ENV_EMPTY", "", 1);
  PosixEnvironment env("x");
  EXPECT_EQ(env.get("SONAPICK_ENV_TEST"), "upper");
  EXPECT_EQ(env.get("SONAPICK_ENV_Test"), "mixed");
  std::optional<std::string> either = env.get("sonapick_env_test");
  ASSERT_TRUE(either);
  EXPECT_TRUE(*either == "mixed" || *either == "upper");
  EXPECT_EQ(env.get("SONAPICK_ENV_EMPTY"), "");
  EXPECT_EQ(env.get("SONAPICK_ENV_NOSUCH"), std::nullopt);
  EXPECT_EQ(env.get("SONAPICK_ENV_TEST=upper"), std::nullopt);
  ::unsetenv("SONAPICK_ENV_Test");
  ::unsetenv("SONAPICK_ENV_TEST");
  ::unsetenv("SONAPICK_ENV_EMPTY");
}

TEST(PosixEnvironment, ProgramPathIsTheRunningExecutable) {
  std::string path = PosixEnvironment(nullptr).program_path();
  EXPECT_EQ(path.front(), '/');
  EXPECT_EQ(fs::path(path).filename(), "platform_files_tests");
}

TEST(PosixEnvironment, LocatesArgumentZeroThroughTheDirectoryAndPath) {
  char templ[] = "/tmp/dosfs_prog_XXXXXX";
  ASSERT_NE(::mkdtemp(templ), nullptr);
  std::string dir = fs::canonical(templ);
  std::ofstream(dir + "/prog") << "#!/bin/sh\n";
  std::ofstream(dir + "/data") << "text\n";
  ::chmod((dir + "/prog").c_str(), 0755);
  fs::create_directory(dir + "/bin");
  struct Case {
    std::string argv0, cwd, path, expected;
  };
  const Case cases[] = {
      {"prog", "/", "/nonexistent:" + dir, dir + "/prog"},
      {"prog", dir, "/nonexistent::/usr/bin", dir + "/prog"},  // empty entry: current directory
      {"prog", "/", "bin/..:" + dir, dir + "/prog"},
      {"./prog", dir, "", dir + "/prog"},
      {"bin/../prog", dir, "", dir + "/prog"},
      {dir + "/prog", "/", "", dir + "/prog"},
      {"data", "/", dir, ""},
      {"bin", "/", dir, ""},
      {"missing", "/", dir, ""},
      {"", dir, dir, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PosixEnvironment::locate_program(c.argv0, c.cwd, c.path), c.expected)
        << c.argv0 << " in " << c.cwd << " with " << c.path;
  fs::remove_all(dir);
}

}  // namespace
}  // namespace sonapick
