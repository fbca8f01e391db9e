#include "catalogue/data_file.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files/memory_file_system.h"

namespace sonapick {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr DataFileProblem kUnsupported = DataFileProblem::Unsupported;
constexpr DataFileProblem kInvalid = DataFileProblem::Invalid;
constexpr DataFileStatus kRefused = DataFileStatus::Refused;
constexpr DataFileStatus kCurrent = DataFileStatus::Current;
constexpr DataFileStatus kConverted = DataFileStatus::Converted;

// The version a reading found, as "2.01", or "" when it found none.
std::string VersionOf(const DataFileRead& read) {
  if (!read.version_read) return "";
  char text[8];
  std::snprintf(text, sizeof text, "%d.%02d", read.major, read.minor);
  return text;
}

// An independent writer of the format: every byte placed by hand from the
// layout, without the constants or the code under test.
void PutLe16(Bytes& out, int value) {
  out.push_back(static_cast<uint8_t>(value & 0xFF));
  out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}
void PutText(Bytes& out, const std::string& text, size_t width) {
  for (size_t i = 0; i < width; ++i) out.push_back(i < text.size() ? text[i] : 0);
}

struct StoredRecord {
  int dir = 0;
  std::string name;
  std::string description;
  int size_kb = 0;
  uint8_t instruments = 0, patterns = 0, format = 0, channels = 0;
  uint8_t reserved = 0;  // value of all 18 reserved bytes
};

Bytes RecordImage(const StoredRecord& r) {
  Bytes out;
  PutLe16(out, r.dir);
  PutText(out, r.name, 13);
  PutText(out, r.description, 41);
  PutLe16(out, r.size_kb);
  out.insert(out.end(), {r.instruments, r.patterns, r.format, r.channels});
  out.insert(out.end(), 18, r.reserved);
  return out;
}

struct FileImage {
  uint8_t major = 2, minor = 1;
  std::vector<std::string> dirs;
  std::vector<StoredRecord> records;
  size_t record_size = 80;
  uint8_t filler = 0;  // the DirectoryBlock bytes that no path occupies
};

Bytes Build(const FileImage& f) {
  Bytes out = {'S', 'N', 'P', 'K', 'c', 'a', 't', 0, f.major, f.minor};
  PutLe16(out, static_cast<int>(f.dirs.size()));
  Bytes block(260 * f.dirs.size(), f.filler);
  for (size_t k = 0; k < f.dirs.size(); ++k) {
    std::memcpy(block.data() + 144 * k, f.dirs[k].c_str(), f.dirs[k].size() + 1);
  }
  out.insert(out.end(), block.begin(), block.end());
  PutLe16(out, static_cast<int>(f.records.size()));
  for (const StoredRecord& r : f.records) {
    Bytes image = RecordImage(r);
    out.insert(out.end(), image.begin(), image.begin() + f.record_size);
  }
  return out;
}

const std::vector<StoredRecord> kThree = {
    {0, "SONG.MOD", "Space title", 300, 31, 40, 1, 4},
    {1, "TUNE.S3M", "Another one", 12, 20, 18, 15, 16},
    {0, "VOICE.VOC", "Creative Voice", 0, 0, 0, 17, 0},
};

std::string Hex(const void* data, size_t n) {
  std::string s;
  char buf[4];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, "%02X ", static_cast<const uint8_t*>(data)[i]);
    s += buf;
  }
  return s;
}

// What a refused file must leave untouched.
struct Snapshot {
  std::vector<std::string> dirs;
  uint16_t count;
  std::vector<const FileRecord*> table;
  std::array<uint16_t, MaxRecords> order;
  std::array<uint16_t, MaxRecords> tags;
  uint16_t tag_count, sort_mode;
  bool operator==(const Snapshot&) const = default;
};
Snapshot Take(const Catalogue& c, const std::vector<std::string>& dirs) {
  Snapshot s{dirs, c.RecordCount, {}, c.OrderIndex, c.TagList, c.TagCount, c.SortMode};
  for (uint16_t i = 0; i < c.RecordCount; ++i) s.table.push_back(c.RecordTable[i].get());
  return s;
}

class DataFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // A catalogue that is already in use: a reader must replace or keep it whole.
    dirs = {"/OLD/A", "/OLD/B", "/OLD/C"};
    for (const char* name : {"X.MOD", "Y.MOD", "Z.MOD", "W.MOD"}) c.AddRecord(2, name);
    c.OrderIndex.fill(NoEntry);
    for (uint16_t i = 0; i < 4; ++i) c.OrderIndex[i] = 3 - i;
    c.TagList[0] = 2;
    c.TagCount = 1;
    c.SortMode = DescriptionOrder;
  }
  DataFileRead Read(const Bytes& bytes) {
    fs.add_file("/CFG/SONAPICK.DAT", bytes);
    return ReadDataFile(c, dirs, fs, "/CFG/SONAPICK.DAT");
  }

  MemoryFileSystem fs;
  Catalogue c;
  std::vector<std::string> dirs;
};

TEST_F(DataFile, WriterLaysOutEveryByte) {
  Catalogue w;
  for (const StoredRecord& r : kThree) {
    FileRecord* rec = w.AddRecord(static_cast<uint16_t>(r.dir), r.name);
    Bytes image = RecordImage(r);
    std::memcpy(rec, image.data(), sizeof(FileRecord));
  }
  // List order differs from table order: the file follows the list.
  w.OrderIndex[0] = 2;
  w.OrderIndex[1] = 0;
  w.OrderIndex[2] = 1;
  std::vector<std::string> w_dirs = {"/MUSIC/MODS", "/MUSIC/S3M"};
  ASSERT_TRUE(WriteDataFile(w, w_dirs, fs, "/CFG/SONAPICK.DAT"));

  Bytes written = fs.contents("/CFG/SONAPICK.DAT");
  Bytes expected = Build({2, 1, w_dirs, {kThree[2], kThree[0], kThree[1]}});
  ASSERT_EQ(written.size(), 774u);
  EXPECT_EQ(Hex(written.data(), written.size()), Hex(expected.data(), expected.size()));
}

TEST_F(DataFile, RoundTripKeepsDirectoriesRecordsAndListOrder) {
  Catalogue w;
  const char* names[] = {"C.MOD", "A.S3M", "B.669", "D.MID"};
  for (int i = 0; i < 4; ++i) {
    FileRecord* r = w.AddRecord(static_cast<uint16_t>(i % 2), names[i]);
    std::snprintf(r->Description, sizeof r->Description, "Title %d", i);
    r->SizeKB = static_cast<uint16_t>(1000 * i + 7);
    r->Instruments = static_cast<uint8_t>(i + 1);
    r->Patterns = static_cast<uint8_t>(2 * i);
    r->Format = static_cast<uint8_t>(i * 5);
    r->Channels = static_cast<uint8_t>(4 + i);
  }
  const uint16_t order[] = {1, 2, 0, 3};
  for (int i = 0; i < 4; ++i) w.OrderIndex[i] = order[i];
  std::vector<std::string> w_dirs = {"/HOME/ME/MODS", ""};  // "" is the root
  ASSERT_TRUE(WriteDataFile(w, w_dirs, fs, "/CFG/SONAPICK.DAT"));

  DataFileRead read = ReadDataFile(c, dirs, fs, "/CFG/SONAPICK.DAT");
  ASSERT_EQ(read.status, kCurrent);
  EXPECT_EQ(read.problem, DataFileProblem::None);
  EXPECT_EQ(dirs, w_dirs);
  ASSERT_EQ(c.RecordCount, 4);
  for (uint16_t i = 0; i < 4; ++i) {
    EXPECT_EQ(c.OrderIndex[i], i);
    EXPECT_EQ(std::memcmp(c.Record(i), w.Record(order[i]), sizeof(FileRecord)), 0) << i;
  }
  for (size_t p = 4; p < MaxRecords; ++p) ASSERT_EQ(c.OrderIndex[p], NoEntry);
  // The views and the sort mode belong to the caller.
  EXPECT_EQ(c.TagCount, 1);
  EXPECT_EQ(c.SortMode, DescriptionOrder);
}

TEST_F(DataFile, FullCatalogueRoundTrips) {
  Catalogue w;
  for (int i = 0; i < MaxRecords; ++i) {
    w.AddRecord(0, "F" + std::to_string(i) + ".MOD");
    w.OrderIndex[i] = static_cast<uint16_t>(MaxRecords - 1 - i);
  }
  ASSERT_TRUE(WriteDataFile(w, {"/M"}, fs, "/CFG/SONAPICK.DAT"));
  EXPECT_EQ(fs.contents("/CFG/SONAPICK.DAT").size(), 14u + 260 + 80 * MaxRecords);
  ASSERT_EQ(ReadDataFile(c, dirs, fs, "/CFG/SONAPICK.DAT").status, kCurrent);
  ASSERT_EQ(c.RecordCount, MaxRecords);
  EXPECT_STREQ(c.Record(0)->FileName, "F4095.MOD");
  EXPECT_STREQ(c.Record(4095)->FileName, "F0.MOD");
}

// The catalogue's records are taken over for the file's: fewer leave no old
// record behind, more are added, and each holds its record whole.
TEST_F(DataFile, ReadingReplacesACatalogueOfAnySize) {
  ASSERT_EQ(Read(Build({2, 1, {"/A", "/B"}, kThree})).status, kCurrent);
  ASSERT_EQ(c.RecordCount, 3);
  EXPECT_EQ(c.RecordTable[3], nullptr);
  for (uint16_t i = 0; i < 3; ++i) {
    Bytes image = RecordImage(kThree[i]);
    EXPECT_EQ(Hex(c.Record(i), 80), Hex(image.data(), 80)) << i;
  }
  std::vector<StoredRecord> five = kThree;
  five.push_back({1, "MORE.MOD", "", 1, 2, 3, 1, 4});
  five.push_back({0, "LAST.MID", "Last", 2, 0, 0, 13, 0});
  ASSERT_EQ(Read(Build({2, 1, {"/A", "/B"}, five})).status, kCurrent);
  ASSERT_EQ(c.RecordCount, 5);
  for (uint16_t i = 0; i < 5; ++i) {
    Bytes image = RecordImage(five[i]);
    EXPECT_EQ(Hex(c.Record(i), 80), Hex(image.data(), 80)) << i;
  }
  ASSERT_EQ(Read(Build({2, 1, {"/A"}, {}})).status, kCurrent);
  EXPECT_EQ(c.RecordCount, 0);
  EXPECT_EQ(c.RecordTable[0], nullptr);
}

TEST_F(DataFile, ReadsEveryVersionAsTheRecordTableSays) {
  struct Case {
    uint8_t major, minor;
    size_t record_size;
    DataFileStatus result;
    const char* version;
    bool format_pending;
    bool channels_and_reserved_kept;
  } cases[] = {
      {2, 1, 80, kCurrent, "2.01", false, true},
      {2, 0, 61, kConverted, "2.00", false, false},
      {1, 0, 60, kConverted, "1.00", true, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.version);
    std::vector<StoredRecord> records = kThree;
    for (StoredRecord& r : records) r.reserved = 0x5A;  // carried only by 2.1
    DataFileRead read = Read(Build({k.major, k.minor, {"/A", "/B"}, records, k.record_size}));
    ASSERT_EQ(read.status, k.result);
    EXPECT_EQ(VersionOf(read), k.version);
    EXPECT_EQ(dirs, (std::vector<std::string>{"/A", "/B"}));
    ASSERT_EQ(c.RecordCount, 3);
    for (uint16_t i = 0; i < 3; ++i) {
      const FileRecord& r = *c.Record(i);
      Bytes stored = RecordImage(records[i]);
      EXPECT_EQ(std::memcmp(&r, stored.data(), 60), 0) << i;
      EXPECT_EQ(r.Format, k.format_pending ? FormatPending : records[i].format);
      Bytes tail(19, 0);
      if (k.channels_and_reserved_kept) tail.assign(stored.begin() + 61, stored.end());
      EXPECT_EQ(Hex(&r.Channels, 19), Hex(tail.data(), 19)) << i;
    }
  }
}

TEST_F(DataFile, NinePathsAreTakenEvery144BytesOfThe260ByteSlots) {
  std::vector<std::string> nine;
  for (int k = 0; k < 9; ++k) nine.push_back("/DIR" + std::to_string(k) + std::string(k * 10, 'x'));
  nine[8] = std::string(143, 'L');  // the longest path
  FileImage f{2, 1, nine, {{8, "LAST.MOD", ""}}};
  f.filler = 0xAA;  // whatever a writer left there is ignored
  Bytes bytes = Build(f);
  ASSERT_EQ(bytes.size(), 14u + 9 * 260 + 80);
  ASSERT_EQ(Read(bytes).status, kCurrent);
  EXPECT_EQ(dirs, nine);
  EXPECT_EQ(c.Record(0)->DirIndex, 8);
}

TEST_F(DataFile, TrailingBytesAfterTheRecordsAreIgnored) {
  Bytes bytes = Build({2, 1, {"/A"}, {{0, "A.MOD", ""}}});
  bytes.insert(bytes.end(), {1, 2, 3});
  EXPECT_EQ(Read(bytes).status, kCurrent);
  EXPECT_EQ(c.RecordCount, 1);
}

TEST_F(DataFile, TextsWithoutNulAreCutInsideTheirFields) {
  Bytes bytes = Build({2, 1, {"/A"}, {{0, std::string(13, 'N'), std::string(41, 'D')}}});
  ASSERT_EQ(Read(bytes).status, kCurrent);
  EXPECT_EQ(std::string(c.Record(0)->FileName), std::string(12, 'N'));
  EXPECT_EQ(std::string(c.Record(0)->Description), std::string(40, 'D'));
}

TEST_F(DataFile, PendingFormatIsAcceptedInTheCurrentVersion) {
  // A 1.0 record whose file could not be read again is saved with it.
  ASSERT_EQ(Read(Build({2, 1, {"/A"}, {{0, "GONE.MOD", "", 0, 0, 0, FormatPending}}})).status,
            kCurrent);
  EXPECT_EQ(c.Record(0)->Format, FormatPending);
}

// The format numbers run to 31, the later tracker formats from 23 on: a
// record of each is read as it was stored.
TEST_F(DataFile, ReadsTheLaterFormatNumbers) {
  std::vector<StoredRecord> records;
  for (uint8_t format = 22; format <= 31; ++format)
    records.push_back({0, "F" + std::to_string(format) + ".MOD", "later", 1, 2, 3, format, 4});
  DataFileRead read = Read(Build({2, 1, {"/A"}, records}));
  ASSERT_EQ(read.status, kCurrent);
  ASSERT_EQ(c.RecordCount, records.size());
  for (uint16_t i = 0; i < c.RecordCount; ++i) EXPECT_EQ(c.Record(i)->Format, records[i].format);
}

TEST_F(DataFile, RefusedFilesChangeNothing) {
  auto with = [](Bytes bytes, size_t at, std::initializer_list<uint8_t> patch) {
    std::copy(patch.begin(), patch.end(), bytes.begin() + at);
    return bytes;
  };
  const Bytes good = Build({2, 1, {"/A", "/B"}, kThree});
  const size_t n_at = 12 + 2 * 260;
  struct Case {
    const char* what;
    Bytes bytes;
    const char* version;
    DataFileProblem problem;
  } cases[] = {
      {"version 2.2", with(good, 9, {2}), "2.02", kUnsupported},
      {"version 1.1", with(good, 8, {1}), "1.01", kUnsupported},
      {"version 3.1", with(good, 8, {3}), "3.01", kUnsupported},
      {"magic with a non-zero eighth byte", with(good, 7, {'!'}), "", kInvalid},
      {"magic in lower case", with(good, 0, {'s', 'n', 'p', 'k'}), "", kInvalid},
      {"empty file", {}, "", kInvalid},
      {"16 directories", with(good, 10, {16, 0}), "2.01", kUnsupported},
      {"negative directory count", with(good, 10, {0xFF, 0xFF}), "2.01", kUnsupported},
      {"4097 records", with(good, n_at, {0x01, 0x10}), "2.01", kUnsupported},
      {"negative record count", with(good, n_at, {0x00, 0x80}), "2.01", kUnsupported},
      {"DirIndex past the directories", with(good, n_at + 2 + 80, {2, 0}), "2.01", kInvalid},
      {"format past the format ids", with(good, n_at + 2 + 60, {32}), "2.01", kInvalid},
      {"path without NUL in its 144 bytes", Build({2, 1, {"/A", std::string(144, 'P')}, {}}),
       "2.01", kInvalid},
  };
  std::vector<Case> all(std::begin(cases), std::end(cases));
  // A FileName that is not one plain name could reach outside its directory.
  for (const char* name : {"", ".", "..", "../X.MOD", "SUB/X.MOD", "/ETC", "A/", "/"}) {
    std::vector<StoredRecord> records = kThree;
    records[1].name = name;
    all.push_back({name, Build({2, 1, {"/A", "/B"}, records}), "2.01", kInvalid});
  }
  for (const Case& k : all) {
    SCOPED_TRACE(k.what);
    const Snapshot before = Take(c, dirs);
    DataFileRead read = Read(k.bytes);
    EXPECT_EQ(read.status, kRefused);
    EXPECT_EQ(read.problem, k.problem);
    EXPECT_EQ(VersionOf(read), k.version);
    EXPECT_TRUE(Take(c, dirs) == before);
  }
}

TEST_F(DataFile, EveryTruncationIsRefusedAndChangesNothing) {
  for (const FileImage& f : {FileImage{2, 1, {"/A", "/B"}, kThree},
                             FileImage{1, 0, {"/A"}, {kThree[0], kThree[2]}, 60}}) {
    const Bytes whole = Build(f);
    for (size_t n = 0; n < whole.size(); ++n) {
      SCOPED_TRACE(n);
      const Snapshot before = Take(c, dirs);
      DataFileRead read = Read(Bytes(whole.begin(), whole.begin() + n));
      ASSERT_EQ(read.status, kRefused);
      EXPECT_EQ(read.problem, kInvalid);
      ASSERT_TRUE(Take(c, dirs) == before);
    }
  }
}

TEST_F(DataFile, MissingFileIsUnsupported) {
  const Snapshot before = Take(c, dirs);
  DataFileRead read = ReadDataFile(c, dirs, fs, "/NOWHERE.DAT");
  EXPECT_EQ(read.status, kRefused);
  EXPECT_EQ(read.problem, kUnsupported);
  EXPECT_FALSE(read.version_read);
  EXPECT_TRUE(Take(c, dirs) == before);
}

TEST_F(DataFile, WriterRefusals) {
  Catalogue w;
  w.AddRecord(0, "A.MOD");
  w.OrderIndex[0] = 0;
  fs.fail_create = true;
  EXPECT_FALSE(WriteDataFile(w, {"/A"}, fs, "/CFG/SONAPICK.DAT"));
  fs.fail_create = false;

  // Nothing is created for a catalogue that cannot be stored faithfully.
  const int creates = fs.creates;
  EXPECT_FALSE(WriteDataFile(w, std::vector<std::string>(16, "/D"), fs, "/CFG/SONAPICK.DAT"));
  w.OrderIndex[0] = NoEntry;
  EXPECT_FALSE(WriteDataFile(w, {"/A"}, fs, "/CFG/SONAPICK.DAT"));
  EXPECT_EQ(fs.creates, creates);
  EXPECT_FALSE(fs.exists("/CFG/SONAPICK.DAT"));
}

TEST_F(DataFile, AFailedWriteLeavesTheOldDataFileAndNoNewFile) {
  Catalogue w;
  for (const char* name : {"A.MOD", "B.MOD", "C.MOD"}) w.AddRecord(0, name);
  for (uint16_t i = 0; i < 3; ++i) w.OrderIndex[i] = i;
  fs.add_file("/CFG/SONAPICK.DAT", "old");
  // A full disk: the records do not fit.
  fs.write_capacity = 300;
  EXPECT_FALSE(WriteDataFile(w, {"/A"}, fs, "/CFG/SONAPICK.DAT"));
  EXPECT_EQ(fs.contents("/CFG/SONAPICK.DAT"), MemoryFileSystem::Bytes({'o', 'l', 'd'}));
  EXPECT_FALSE(fs.exists("/CFG/.SONAPICK.DAT.new"));
  fs.write_capacity = -1;

  // A new file left over by an interrupted run does not stand in the way.
  fs.add_file("/CFG/.SONAPICK.DAT.new", "half");
  ASSERT_TRUE(WriteDataFile(w, {"/A"}, fs, "/CFG/SONAPICK.DAT"));
  EXPECT_EQ(fs.contents("/CFG/SONAPICK.DAT").size(), 14u + 260 + 80 * 3);
  EXPECT_FALSE(fs.exists("/CFG/.SONAPICK.DAT.new"));
  ASSERT_EQ(ReadDataFile(c, dirs, fs, "/CFG/SONAPICK.DAT").status, kCurrent);
  EXPECT_EQ(c.RecordCount, 3);

  // A relative name gets its new file beside it too.
  ASSERT_TRUE(WriteDataFile(w, {"/A"}, fs, "CAT.DAT"));
  EXPECT_TRUE(fs.exists("CAT.DAT"));
  EXPECT_FALSE(fs.exists(".CAT.DAT.new"));
}

// A data file that holds the catalogue's bytes already is not written again;
// any difference, in a byte or in the length, is.
TEST_F(DataFile, OnlyADifferentCatalogueIsWrittenAgain) {
  Catalogue w;
  for (const char* name : {"A.MOD", "B.MOD"}) w.AddRecord(0, name);
  for (uint16_t i = 0; i < 2; ++i) w.OrderIndex[i] = i;
  ASSERT_TRUE(WriteDataFile(w, {"/A"}, fs, "/CFG/SONAPICK.DAT"));
  const MemoryFileSystem::Bytes written = fs.contents("/CFG/SONAPICK.DAT");
  int creates = fs.creates;
  EXPECT_TRUE(WriteDataFile(w, {"/A"}, fs, "/CFG/SONAPICK.DAT"));
  EXPECT_EQ(fs.creates, creates);

  w.Record(1)->SizeKB = 7;
  ASSERT_TRUE(WriteDataFile(w, {"/A"}, fs, "/CFG/SONAPICK.DAT"));
  EXPECT_EQ(fs.creates, ++creates);
  EXPECT_EQ(fs.contents("/CFG/SONAPICK.DAT").size(), written.size());
  EXPECT_NE(fs.contents("/CFG/SONAPICK.DAT"), written);

  MemoryFileSystem::Bytes longer = fs.contents("/CFG/SONAPICK.DAT");
  longer.push_back(0);
  fs.add_file("/CFG/SONAPICK.DAT", longer);
  ASSERT_TRUE(WriteDataFile(w, {"/A"}, fs, "/CFG/SONAPICK.DAT"));
  EXPECT_EQ(fs.creates, ++creates);
  EXPECT_EQ(fs.contents("/CFG/SONAPICK.DAT").size(), written.size());
}

TEST_F(DataFile, OverlongPathIsCutToFitItsSlot) {
  Catalogue w;
  ASSERT_TRUE(WriteDataFile(w, {std::string(200, 'P'), "/B"}, fs, "/CFG/SONAPICK.DAT"));
  ASSERT_EQ(ReadDataFile(c, dirs, fs, "/CFG/SONAPICK.DAT").status, kCurrent);
  EXPECT_EQ(dirs, (std::vector<std::string>{std::string(143, 'P'), "/B"}));
}

}  // namespace
}  // namespace sonapick
