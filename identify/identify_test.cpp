// The identification pass: progress, paths, sizes, and what it costs.
#include "identify/identify.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "identify/test_support.h"
#include "platform/files/memory_file_system.h"

namespace sonapick {
namespace {

using testing::Description;
using testing::Image;

class IdentifyPass : public ::testing::Test {
 protected:
  FileRecord* Add(uint16_t dir, const char* name) { return catalogue.AddRecord(dir, name, ""); }
  PassResult Pass(FileSystem& files) {
    return ReadFileInformation(catalogue, dirs, files, nullptr);
  }
  PassResult Pass() { return Pass(fs); }

  Catalogue catalogue;
  MemoryFileSystem fs;
  std::vector<std::string> dirs{"MODS"};
};

TEST_F(IdentifyPass, EmptyCatalogueDoesNothing) {
  int calls = 0;
  EXPECT_EQ(ReadFileInformation(catalogue, dirs, fs, [&] { return ++calls, true; }),
            PassResult::Completed);
  EXPECT_EQ(calls, 0);  // no progress at all
}

TEST_F(IdentifyPass, StopBeforeTheFirstFileTouchesNothing) {
  fs.add_file("MODS/A.MOD", Image().text(1080, "M.K.").bytes());
  Add(0, "A.MOD");
  EXPECT_EQ(ReadFileInformation(catalogue, dirs, fs, [] { return false; }), PassResult::Stopped);
  FileRecord zero{};
  std::memcpy(zero.FileName, "A.MOD", 5);
  EXPECT_EQ(std::memcmp(catalogue.Record(0), &zero, sizeof(FileRecord)), 0);
  EXPECT_EQ(fs.opens, 0);
}

// The callback runs once before each file; a stop leaves that file and the
// later ones alone, and the next pass starts from the first record again.
TEST_F(IdentifyPass, ProgressRunsBeforeEachFileAndStopsBetweenFiles) {
  for (const char* name : {"A.MOD", "B.MOD", "C.MOD"}) {
    fs.add_file(std::string("MODS/") + name, Image().text(1080, "M.K.").bytes());
    Add(0, name);
  }
  int calls = 0;
  EXPECT_EQ(ReadFileInformation(catalogue, dirs, fs, [&] { return ++calls < 2; }),
            PassResult::Stopped);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(fs.opens, 1);
  EXPECT_EQ(catalogue.Record(0)->Format, 1);
  EXPECT_EQ(catalogue.Record(1)->Format, 0);
  EXPECT_EQ(catalogue.Record(1)->Channels, 0);
  EXPECT_EQ(catalogue.Record(2)->Description[0], 0);

  calls = 0;
  EXPECT_EQ(ReadFileInformation(catalogue, dirs, fs, [&] { return ++calls, true; }),
            PassResult::Completed);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(catalogue.Record(2)->Format, 1);
}

TEST_F(IdentifyPass, PathsJoinDirectoryAndName) {
  dirs = {"", "MODS", "A/B"};
  fs.add_file("/ROOT.MOD", Image().text(0, "root").text(1080, "M.K.").bytes());
  fs.add_file("MODS/IN.MOD", Image().text(0, "in mods").text(1080, "M.K.").bytes());
  fs.add_file("A/B/DEEP.MID", Image().text(0, "MThd").bytes());
  Add(0, "ROOT.MOD");
  Add(1, "IN.MOD");
  Add(2, "DEEP.MID");
  EXPECT_EQ(Pass(), PassResult::Completed);
  EXPECT_EQ(Description(*catalogue.Record(0)), "root");
  EXPECT_EQ(Description(*catalogue.Record(1)), "in mods");
  EXPECT_EQ(catalogue.Record(2)->Format, 21);
}

// Records listed in another order than their directories (a catalogue
// sorted by name, read again) are read directory by directory, each
// directory's in record order; and by their names on disk where known.
TEST_F(IdentifyPass, FilesAreReadDirectoryByDirectory) {
  struct Logged : MemoryFileSystem {
    std::unique_ptr<File> open_read(std::string_view path) override {
      opened.emplace_back(path);
      return MemoryFileSystem::open_read(path);
    }
    std::vector<std::string> opened;
  } files;
  dirs = {"A", "B"};
  for (const char* path : {"A/ONE.MOD", "B/TWO.MOD", "A/Long Three.mod", "B/FOUR.MOD"})
    files.add_file(path, Image().text(1080, "M.K.").bytes());
  Add(1, "TWO.MOD");
  Add(0, "ONE.MOD");
  catalogue.AddRecord(0, "LONGT~1.MOD", "Long Three.mod");
  Add(1, "FOUR.MOD");
  EXPECT_EQ(Pass(files), PassResult::Completed);
  EXPECT_EQ(files.opened,
            (std::vector<std::string>{"A/ONE.MOD", "A/Long Three.mod", "B/TWO.MOD", "B/FOUR.MOD"}));
  for (uint32_t i = 0; i < catalogue.RecordCount; ++i)
    EXPECT_EQ(catalogue.Record(i)->Format, 1) << i;
}

// A file that cannot be opened (gone since the scan, a directory now, or a
// directory index beyond the list) keeps everything but SizeKB, which is 0.
TEST_F(IdentifyPass, UnopenableFilesKeepTheirRecord) {
  fs.add_file("MODS/DIR.MOD", MemoryFileSystem::Bytes{}, MemoryFileAttributes{.directory = true});
  Add(0, "GONE.MOD");
  Add(0, "DIR.MOD");
  Add(7, "STRAY.MOD");
  for (uint32_t i = 0; i < 3; ++i) {
    FileRecord* r = catalogue.Record(i);
    r->SizeKB = 321;
    r->Format = FormatPending;
    r->Channels = 4;
    std::strcpy(r->Description, "old");
  }
  EXPECT_EQ(Pass(), PassResult::Completed);
  for (uint32_t i = 0; i < 3; ++i) {
    const FileRecord* r = catalogue.Record(i);
    EXPECT_EQ(r->SizeKB, 0) << r->FileName;
    EXPECT_EQ(r->Format, FormatPending) << r->FileName;
    EXPECT_EQ(r->Channels, 4) << r->FileName;
    EXPECT_EQ(Description(*r), "old") << r->FileName;
  }
  EXPECT_EQ(fs.opens, 0);
}

// A file system whose one file claims any length, for sizes no test should
// allocate: its header bytes, then zeros. It counts reads.
class ZerosFile : public File {
 public:
  ZerosFile(std::vector<uint8_t> head, int64_t length, int* reads)
      : head_(std::move(head)), length_(length), reads_(reads) {}
  int64_t length() override { return length_; }
  bool seek(int64_t offset) override {
    position_ = offset;
    return true;
  }
  int64_t tell() override { return position_; }
  size_t read(void* buffer, size_t count) override {
    ++*reads_;
    int64_t n =
        std::max<int64_t>(0, std::min<int64_t>(static_cast<int64_t>(count), length_ - position_));
    auto* out = static_cast<uint8_t*>(buffer);
    for (int64_t i = 0; i < n; ++i) {
      uint64_t at = static_cast<uint64_t>(position_ + i);
      out[i] = at < head_.size() ? head_[at] : 0;
    }
    position_ += n;
    return static_cast<size_t>(n);
  }
  size_t write(const void*, size_t) override { return 0; }

 private:
  std::vector<uint8_t> head_;
  int64_t length_;
  int* reads_;
  int64_t position_ = 0;
};

class ZerosFileSystem : public MemoryFileSystem {
 public:
  std::unique_ptr<File> open_read(std::string_view) override {
    return std::make_unique<ZerosFile>(head, length, &reads);
  }
  std::vector<uint8_t> head;
  int64_t length = 0;
};

TEST_F(IdentifyPass, SizeIsKilobytesKeptInSixteenBits) {
  struct {
    int64_t length;
    uint16_t size_kb;
  } const cases[] = {
      {0, 0},
      {1023, 0},
      {1024, 1},
      {9999 * 1024 + 1023, 9999},
      {(int64_t{64} << 20) + 5 * 1024, 5},  // 64 MiB and up: the low 16 bits
      {(int64_t{2} << 30) + 7 * 1024, 7},   // not negative past 2 GiB
      {-1, 0},                              // a length that cannot be told
  };
  ZerosFileSystem sized;
  Add(0, "X.MOD");
  for (const auto& c : cases) {
    sized.length = c.length;
    Pass(sized);
    EXPECT_EQ(catalogue.Record(0)->SizeKB, c.size_kb) << c.length;
  }
}

// Per file: one open and one read of the header; readers add reads only for
// structures beyond it, never sample or pattern data, and structures that
// lie together beyond it come with one read.
TEST_F(IdentifyPass, WorkPerFileIsOneHeaderReadPlusTheReadersOwn) {
  Image big_mod = Image().text(0, "big").text(1080, "M.K.").u16be(42, 30000).resize(200000);
  Image stm = Image().text(20, "!Scream!").u16le(48 + 16, 5).resize(50000);
  Image wave = Image().text(0, "RIFF").text(8, "WAVEfmt ").u32le(16, 16);
  wave.text(36, "data").u32le(40, 100000).resize(44 + 100000);
  wave.text(44 + 100000, "NAME").u32le(44 + 100004, 4).text(44 + 100008, "wave");
  // Three instruments past the header: one parapointer read comes from it.
  Image s3m = Image().text(44, "SCRM").u16le(0x22, 3);
  for (int k = 0; k < 3; ++k) {
    uint32_t at = 0x1000 + 0x100 * static_cast<uint32_t>(k);
    s3m.u16le(0x60 + 2 * static_cast<size_t>(k), static_cast<uint16_t>(at / 16));
    s3m.text(at + 76, "SCRS");
  }
  struct {
    const char* name;
    Image image;
    int reads;
    int64_t bytes;
  } const cases[] = {
      {"BIG.MOD", big_mod, 1, 2048},
      {"SONG.STM", stm, 1, 2048},
      // The header, then one block from the first instrument to the end.
      {"SONG.S3M", s3m, 1 + 1, 2048 + 2 * 0x100 + 80},
      {"SOUND.WAV", wave, 1 + 1, 2048 + 8 + 4},
      {"TINY.MOD", Image().text(0, "x"), 1, 1},
      {"EMPTY.MOD", Image(), 1, 0},
  };
  for (const auto& c : cases) {
    MemoryFileSystem counted;
    counted.add_file(std::string("MODS/") + c.name, c.image.bytes());
    Catalogue one;
    one.AddRecord(0, c.name, "");
    EXPECT_EQ(ReadFileInformation(one, dirs, counted, nullptr), PassResult::Completed);
    EXPECT_EQ(counted.opens, 1) << c.name;
    EXPECT_EQ(counted.reads, c.reads) << c.name;
    EXPECT_EQ(counted.bytes_read, c.bytes) << c.name;
  }
}

// A stop asked for while a file is read (before a reader's own read past
// the header) ends the pass at once and leaves that record, and the later
// ones, as they were before the pass came to it.
TEST_F(IdentifyPass, StopWithinAFileLeavesItsRecordAsItWas) {
  Image wave = Image().text(0, "RIFF").text(8, "WAVEfmt ").u32le(16, 16).u16le(22, 2);
  wave.text(36, "data").u32le(40, 10000).resize(44 + 10000);
  wave.text(44 + 10000, "NAME").u32le(44 + 10004, 4).text(44 + 10008, "wave");
  fs.add_file("MODS/A.MOD", Image().text(0, "first").text(1080, "M.K.").bytes());
  fs.add_file("MODS/B.WAV", wave.bytes());
  fs.add_file("MODS/C.MOD", Image().text(1080, "M.K.").bytes());
  for (const char* name : {"A.MOD", "B.WAV", "C.MOD"}) Add(0, name)->SizeKB = 77;
  const FileRecord b_before = *catalogue.Record(1);
  const FileRecord c_before = *catalogue.Record(2);

  // The header's read is not checked: it follows the check before each
  // file. So only B.WAV's read past its data is, and a stop there leaves B
  // and C as they were.
  PassResult result = ReadFileInformation(catalogue, dirs, fs, nullptr, [] { return false; });
  EXPECT_EQ(result, PassResult::Stopped);
  EXPECT_EQ(Description(*catalogue.Record(0)), "first");
  EXPECT_EQ(std::memcmp(catalogue.Record(1), &b_before, sizeof(FileRecord)), 0);
  EXPECT_EQ(std::memcmp(catalogue.Record(2), &c_before, sizeof(FileRecord)), 0);

  int checks = 0;
  EXPECT_EQ(ReadFileInformation(catalogue, dirs, fs, nullptr, [&] { return ++checks, true; }),
            PassResult::Completed);
  EXPECT_EQ(checks, 1);
  EXPECT_EQ(Description(*catalogue.Record(1)), "wave");
}

// A chunk list of nothing but empty chunks costs a few block reads, however
// long the file: the walk gives up after a bound that no real file reaches.
TEST_F(IdentifyPass, EmptyChunksCostAFewReadsWhateverTheLength) {
  ZerosFileSystem zeros;
  zeros.head = Image().text(0, "RIFF").text(8, "WAVEfmt ").u32le(16, 0).u16le(22, 1).bytes();
  Add(0, "HUGE.WAV");
  for (int64_t length : {int64_t{3000}, int64_t{512} << 20, int64_t{8} << 30}) {
    zeros.length = length;
    zeros.reads = 0;
    EXPECT_EQ(Pass(zeros), PassResult::Completed);
    EXPECT_EQ(catalogue.Record(0)->Format, 19);
    EXPECT_LE(zeros.reads, 4) << length;
  }
}

}  // namespace
}  // namespace sonapick
