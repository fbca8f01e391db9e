/*
 * Runs PosixFileSystem over a real temporary directory full of awkward names, and checks which
 * files a search lists and which host file each listed name opens. SetUp builds the directory and
 * TearDown removes it. The helper list gathers the names a search reports, and listed_hosts
 * resolves each one and reads it back through contents. Because the files hold their own names, a
 * short name that leads to the wrong file is caught by its text.
 */
#include "platform/dos_fs_posix.h"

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

// GoogleTest builds a new fixture object for each test, so every test gets its own directory and
// its own PosixFileSystem.
class PosixFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so the template has to be a writable array and
    // not a string literal.
    char templ[] = "/tmp/dosfs_test_XXXXXX";
    ASSERT_NE(::mkdtemp(templ), nullptr);
    dir_ = templ;
    // The directory must exist before the loop below writes "sub/inner.s3m", as an ofstream
    // creates no directories.
    fs::create_directory(dir_ + "/sub");
    fs::create_directory(dir_ + "/subdir.mod");
    for (const std::string& name : kPlainFiles) write(name);
    write(".hidden.mod");
    // The file is written first, because mode 0444 would stop an ordinary user from opening it for
    // writing afterwards.
    write("readonly.mod");
    ::chmod((dir_ + "/readonly.mod").c_str(), 0444);
    // The pipe, the dangling link and the socket carry the .mod extension, so a search that leaves
    // them out must do so by their kind and not by their name.
    ASSERT_EQ(::mkfifo((dir_ + "/fifo.mod").c_str(), 0644), 0);
    fs::create_symlink("nowhere", dir_ + "/dangling.mod");
    fs::create_symlink("README", dir_ + "/link.mod");
    make_socket(dir_ + "/sock.mod");
  }
  void TearDown() override {
    // The working directory belongs to the whole process, so it is restored before the directory
    // under it is removed. An empty saved_cwd_ means that enter_dir was not called.
    if (!saved_cwd_.empty()) ASSERT_EQ(::chdir(saved_cwd_.c_str()), 0);
    ::close(socket_);
    fs::remove_all(dir_);
  }

  void write(const std::string& name) { std::ofstream(dir_ + "/" + name) << name; }
  void make_socket(const std::string& path) {
    socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // The zeroed address and the copy of at most size - 1 bytes keep sun_path NUL-ended. It is
    // bind that creates the entry in the directory.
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

  // Names are kept in the order the search reports them, which the test relies on to check the
  // ordering.
  std::vector<std::string> list(std::string_view pattern, SearchKind kind) {
    std::vector<std::string> out;
    files_.search(pattern, kind, [&out](std::string_view name) {
      out.emplace_back(name);
      return true;
    });
    return out;
  }
  // What the file at a program path holds, or "<none>" when it cannot be opened.
  std::string contents(std::string_view path) {
    std::unique_ptr<File> file = files_.open_read(path);
    if (!file) return "<none>";
    std::string out(static_cast<size_t>(file->length()), '\0');
    // Cuts the string to the bytes actually read, so a short read does not leave trailing NULs.
    out.resize(file->read(out.data(), out.size()));
    return out;
  }
  // The host names behind the DOS names a search lists. Each listed name must
  // open the very file it stands for (a link opens its target).
  std::vector<std::string> listed_hosts(const std::string& sub, std::string_view mask,
                                        SearchKind kind) {
    std::string prefix = dir_ + (sub.empty() ? "" : "/" + sub);
    std::vector<std::string> out;
    for (const std::string& dos : list(prefix + "/" + std::string(mask), kind)) {
      // A DOS name has at most 8 + 1 + 3 = 12 characters, counting the dot.
      EXPECT_LE(dos.size(), 12u) << dos;
      std::optional<std::string> host = files_.resolve(prefix + "/" + dos);
      if (!host) {
        // The failure is not fatal: the loop goes on with the other names, and the missing one
        // also makes the caller's comparison fail.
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
  // link.mod counts as a plain file because its target, README, is a regular file. readonly.mod is
  // absent here and joins only the kExistingFiles list below.
  const std::vector<std::string> mods = {"Space Debris.mod", "SONG.MOD", "song.mod", "a.b.c.mod",
                                         "bad\xff\xfe.mod",  weird,      "link.mod"};
  std::vector<std::string> existing_mods = mods;
  existing_mods.push_back("readonly.mod");
  std::vector<std::string> everything = mods;
  for (const char* name : {"README", "noext long name", "!#$%&'().-@^", "_`{}~.XM"})
    everything.push_back(name);
  // A mask is matched without regard to case, but an exact host name is preferred: "song.mod"
  // finds that file, while "Song.Mod" equals neither spelling and gives SONG.MOD. "*" lists only
  // names without an extension, and "*.*" lists those too. A directory that does not exist, or is
  // really a file, gives an empty list.
  const Case cases[] = {
      {"", "*.MOD", SearchKind::kPlainFiles, mods},
      {"", "*.mod", SearchKind::kExistingFiles, existing_mods},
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
      {"", "readonly.mod", SearchKind::kPlainFiles, {}},
      {"", "READONLY.MOD", SearchKind::kExistingFiles, {"readonly.mod"}},
      {"", ".hidden.mod", SearchKind::kExistingFiles, {}},
      {"", "fifo.mod", SearchKind::kExistingFiles, {}},
      {"", "sock.mod", SearchKind::kExistingFiles, {}},
      {"", "dangling.mod", SearchKind::kExistingFiles, {}},
      {"", "subdir.mod", SearchKind::kExistingFiles, {}},
      {"", "sub", SearchKind::kExistingFiles, {}},
      {"sub", "*.S3M", SearchKind::kPlainFiles, {"inner.s3m"}},
      {"SUB", "*.s3m", SearchKind::kPlainFiles, {"inner.s3m"}},
      {"nosuch", "*.*", SearchKind::kExistingFiles, {}},
      {"README", "*.*", SearchKind::kExistingFiles, {}},
  };
  for (const Case& c : cases) {
    // Names the directory and mask in failures raised inside listed_hosts, whose own messages do
    // not show them.
    SCOPED_TRACE(std::string(c.sub) + "/" + c.mask);
    std::vector<std::string> expected = c.hosts;
    // Strings sort by unsigned byte value, so "SONG.MOD" comes before "Space Debris.mod" ('O'
    // before 'p') and both come before "song.mod". The search result is not sorted, so its own
    // order is tested.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed_hosts(c.sub, c.mask, c.kind), expected);
  }
}

}  // namespace
}  // namespace sonapick
