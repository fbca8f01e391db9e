/*
 * Tests the data file's reader and writer against bytes built here by hand, so a mistake shared by
 * both of them still shows. The Build functions turn a plain description of a file into its bytes;
 * reader tests store these in a memory file system and read them into a catalogue that is already
 * in use, while writer tests fill a catalogue, write it and compare the bytes or read them back.
 * Refusal tests take a snapshot of that catalogue before the reading and compare it afterwards.
 * The memory file system's counters and failure switches show whether a file was created, opened
 * or read, and what a failed write leaves behind.
 */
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
  // Eight bytes hold the longest result: both parts are at most 255, and "255.255" takes seven
  // characters and the NUL.
  char text[8];
  std::snprintf(text, sizeof text, "%d.%02d", read.major, read.minor);
  return text;
}

// An independent writer of the format: every byte placed by hand from the
// layout, without the constants or the code under test.
void PutLe16(Bytes& out, int value) {
  // Low byte first, whatever the machine's own order: 4097 (0x1001) goes out as 01 10. Bits above
  // the sixteenth are dropped.
  out.push_back(static_cast<uint8_t>(value & 0xFF));
  out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}
void PutText(Bytes& out, const std::string& text, size_t width) {
  // The text is padded with zeros to width, or cut there. A text of exactly width bytes gets no
  // NUL, which is how the tests make unterminated fields.
  for (size_t i = 0; i < width; ++i) out.push_back(i < text.size() ? text[i] : 0);
}

// One record as the tests spell it out. The members stand in the order the brace lists below fill
// them, which is not quite the stored order of a reader's concern: RecordImage alone decides where
// each byte goes.
struct StoredRecord {
  int dir = 0;
  std::string name;
  std::string description;
  int size_kb = 0;
  uint8_t instruments = 0, patterns = 0, format = 0, channels = 0;
  uint8_t reserved = 0;  // value of all 18 reserved bytes
};

// The full 80-byte image: DirIndex at 0, name at 2, description at 15, size at 56, instruments at
// 58, patterns at 59, format at 60, channels at 61 and the reserved bytes from 62. The first 60
// bytes therefore stop just before the format, and the first 61 just after it, which gives the
// records of structures 1.0 and 2.0.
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

// Describes a file of structure 1.0, 2.0 or 2.1. The version and record_size are set separately,
// so a test for an older structure must give both: 1.0 with 60, 2.0 with 61.
struct FileImage {
  uint8_t major = 2, minor = 1;
  std::vector<std::string> dirs;
  std::vector<StoredRecord> records;
  size_t record_size = 80;
  uint8_t filler = 0;  // the DirectoryBlock bytes that no path occupies
};

// Structures 1.0 to 2.1.
Bytes Build(const FileImage& f) {
  Bytes out = {'S', 'N', 'P', 'K', 'c', 'a', 't', 0, f.major, f.minor};
  PutLe16(out, static_cast<int>(f.dirs.size()));
  // The filler goes in first and the paths are laid over it, so it survives in the bytes between
  // and after them.
  Bytes block(260 * f.dirs.size(), f.filler);
  for (size_t k = 0; k < f.dirs.size(); ++k) {
    // The copy takes the NUL too. A path of 144 bytes is possible here and puts its NUL one byte
    // past its own stretch, which the refusal test uses; a following path would overwrite that
    // NUL.
    std::memcpy(block.data() + 144 * k, f.dirs[k].c_str(), f.dirs[k].size() + 1);
  }
  out.insert(out.end(), block.begin(), block.end());
  PutLe16(out, static_cast<int>(f.records.size()));
  for (const StoredRecord& r : f.records) {
    Bytes image = RecordImage(r);
    // Older structures store a prefix of the same image, so cutting it is enough. record_size must
    // not exceed 80.
    out.insert(out.end(), image.begin(), image.begin() + f.record_size);
  }
  return out;
}

void PutLe32(Bytes& out, size_t value) {
  // Lowest byte first again: 65537 goes out as 01 00 01 00.
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(value >> (8 * k)));
}

// Structure 3.0: the counts, the paths and the host names each ended by a
// NUL, the records between them.
struct OpenImage {
  // The three lists are independent: Build takes the counts from dirs and records and does not ask
  // for as many host names as records, so a test can describe a file whose host name block does
  // not match.
  std::vector<std::string> dirs;
  std::vector<StoredRecord> records;
  std::vector<std::string> host_names;  // one per record
};

Bytes Build(const OpenImage& f) {
  // The two text blocks are built before the header because their lengths, NULs included, are
  // stored ahead of them. "/A" and "/B" make a path block of 6 bytes.
  Bytes paths, names;
  for (const std::string& d : f.dirs) {
    paths.insert(paths.end(), d.begin(), d.end());
    paths.push_back(0);
  }
  for (const std::string& n : f.host_names) {
    names.insert(names.end(), n.begin(), n.end());
    names.push_back(0);
  }
  Bytes out = {'S', 'N', 'P', 'K', 'c', 'a', 't', 0, 3, 0};
  PutLe32(out, f.dirs.size());
  PutLe32(out, paths.size());
  PutLe32(out, f.records.size());
  PutLe32(out, names.size());
  out.insert(out.end(), paths.begin(), paths.end());
  for (const StoredRecord& r : f.records) {
    Bytes image = RecordImage(r);
    out.insert(out.end(), image.begin(), image.end());
  }
  out.insert(out.end(), names.begin(), names.end());
  return out;
}

// The second record lies in directory 1, so a file with all three needs at least two directories;
// the first and third manage with one.
const std::vector<StoredRecord> kThree = {
    {0, "SONG.MOD", "Space title", 300, 31, 40, 1, 4},
    {1, "TUNE.S3M", "Another one", 12, 20, 18, 15, 16},
    {0, "VOICE.VOC", "Creative Voice", 0, 0, 0, 17, 0},
};

// Text instead of raw bytes, so that a failed comparison prints where the two sides differ. buf
// holds two digits, the space and the NUL.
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
  uint32_t count;
  // The addresses of the records, so equality asks for the same record objects in the same places
  // and not merely for an equal number of them.
  std::vector<const FileRecord*> table;
  std::vector<std::string> host_names;
  std::vector<uint32_t> order;
  std::vector<uint32_t> tags;
  uint32_t tag_count;
  uint16_t sort_mode;
  bool operator==(const Snapshot&) const = default;
};
Snapshot Take(const Catalogue& c, const std::vector<std::string>& dirs) {
  // The braces follow the order of Snapshot's members; a member added there needs its value at the
  // same place here. The lists are copies, so a later reading cannot alter a snapshot already
  // taken.
  Snapshot s{dirs,
             c.RecordCount,
             {},
             {},
             {c.OrderIndex.begin(), c.OrderIndex.end()},
             {c.TagList.begin(), c.TagList.end()},
             c.TagCount,
             c.SortMode};
  for (uint32_t i = 0; i < c.RecordCount; ++i) {
    s.table.push_back(c.Record(i));
    s.host_names.emplace_back(c.host_name(i));
  }
  return s;
}

// A catalogue to be written: the records, without host names, listed in
// table order or in the order of the record indexes in list (which the
// description order is made to give).
void Fill(Catalogue& w, const std::vector<StoredRecord>& records,
          const std::vector<uint32_t>& list = {}) {
  for (const StoredRecord& r : records) {
    FileRecord* rec = w.AddRecord(static_cast<uint16_t>(r.dir), r.name, "");
    // In a helper this ends Fill but not the test that called it; the test goes on with a shorter
    // catalogue and fails at its own checks.
    ASSERT_NE(rec, nullptr);
    Bytes image = RecordImage(r);
    // The stored image is laid over the whole record, replacing what AddRecord put there. This
    // works because FileRecord in memory has the stored layout, little-endian integers included.
    std::memcpy(rec, image.data(), sizeof(FileRecord));
  }
  if (list.empty()) {
    w.list_in_table_order();
    return;
  }
  // Descriptions that sort as the list says; the records' own are kept aside.
  std::vector<std::string> kept;
  // Kept by record index, not by list position, so that each text finds its own record again after
  // the sort.
  for (uint32_t i = 0; i < w.RecordCount; ++i) kept.emplace_back(w.Record(i)->Description);
  // For the list {2, 0, 1}, record 2 gets "00000000", record 0 "00000001" and record 1 "00000002".
  // The leading zeros make text order the same as number order. The list should name each record
  // once.
  for (uint32_t p = 0; p < list.size(); ++p)
    std::snprintf(w.Record(list[p])->Description, 41, "%08u", p);
  w.SortMode = DescriptionOrder;
  SortCatalogue(w);
  for (uint32_t i = 0; i < w.RecordCount; ++i) {
    // Clearing the whole field first matters: a description shorter than eight characters would
    // leave digits behind its NUL, and the writer tests compare those bytes. The list keeps its
    // order because nothing sorts again.
    std::memset(w.Record(i)->Description, 0, 41);
    std::memcpy(w.Record(i)->Description, kept[i].c_str(), kept[i].size());
  }
}

class DataFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // A catalogue that is already in use: a reader must replace or keep it whole.
    dirs = {"/OLD/A", "/OLD/B", "/OLD/C"};
    // All four lie in directory 2 and have a host name, so a reading that leaves anything of the
    // old catalogue behind shows in the directory index or the name.
    for (const char* name : {"X.MOD", "Y.MOD", "Z.MOD", "W.MOD"}) c.AddRecord(2, name, "old");
    // The descriptions run "3", "2", "1", "0", so the sorted list is the table reversed. A refused
    // reading that reset the list to table order would then differ from the snapshot.
    for (uint32_t i = 0; i < 4; ++i) std::snprintf(c.Record(i)->Description, 41, "%u", 3 - i);
    c.SortMode = DescriptionOrder;
    SortCatalogue(c);
    c.AddTag(2);
  }
  // Each call stores the bytes under the same path and reads into the fixture's catalogue. Later
  // calls within one test therefore start from what the earlier ones left, while each test starts
  // from SetUp.
  DataFileRead Read(const Bytes& bytes) {
    fs.add_file("/CFG/SONAPICK.DAT", bytes);
    return ReadDataFile(c, dirs, fs, "/CFG/SONAPICK.DAT");
  }

  MemoryFileSystem fs;
  Catalogue c;
  std::vector<std::string> dirs;
};

// The size is 12 + 2 x 260 for the header and directories, 2 for the record count and 3 x 80 for
// the records: 774 bytes.
TEST_F(DataFile, WriterLaysOutEveryByte) {
  Catalogue w;
  // List order differs from table order: the file follows the list.
  Fill(w, kThree, {2, 0, 1});
  std::vector<std::string> w_dirs = {"/MUSIC/MODS", "/MUSIC/S3M"};
  ASSERT_TRUE(WriteDataFile(w, w_dirs, fs, "/CFG/SONAPICK.DAT"));

  Bytes written = fs.contents("/CFG/SONAPICK.DAT");
  Bytes expected = Build(FileImage{2, 1, w_dirs, {kThree[2], kThree[0], kThree[1]}});
  ASSERT_EQ(written.size(), 774u);
  EXPECT_EQ(Hex(written.data(), written.size()), Hex(expected.data(), expected.size()));
}

TEST_F(DataFile, OpenWriterLaysOutEveryByte) {
  Catalogue w;
  Fill(w, kThree, {2, 0, 1});
  // Record 1 gets no host name, so the file must hold a lone NUL for it. The names are expected in
  // list order 2, 0, 1, like the records.
  ASSERT_TRUE(w.set_host_name(0, "Song of the Sea.mod"));
  ASSERT_TRUE(w.set_host_name(2, "voice.voc"));
  // A path too long for structure 2.1 makes a file of structure 3.0.
  std::vector<std::string> w_dirs = {"/MUSIC/" + std::string(200, 'm'), "/MUSIC/S3M"};
  ASSERT_TRUE(WriteDataFile(w, w_dirs, fs, "/CFG/SONAPICK.DAT"));

  Bytes written = fs.contents("/CFG/SONAPICK.DAT");
  Bytes expected = Build(OpenImage{
      w_dirs, {kThree[2], kThree[0], kThree[1]}, {"voice.voc", "Song of the Sea.mod", ""}});
  // In order: the header, "/MUSIC/" with 200 letters and a NUL (208), "/MUSIC/S3M" and a NUL (11),
  // three records, then the host names of 9, 19 and 0 bytes, each with its NUL.
  ASSERT_EQ(written.size(), 26u + 208 + 11 + 3 * 80 + 10 + 20 + 1);
  EXPECT_EQ(Hex(written.data(), written.size()), Hex(expected.data(), expected.size()));
}

// Structure 2.1 while the catalogue fits it, else 3.0.
TEST_F(DataFile, TheStructureFollowsTheCatalogue) {
  // The first case stands on all three limits of structure 2.1 at once; the last three each pass
  // one limit by one and stay within the others, so each limit is shown to matter by itself.
  struct Case {
    const char* what;
    size_t dirs;
    size_t path_length;
    uint32_t records;
    DataFileVersion version;
  } cases[] = {
      {"the largest 2.1 holds", 15, 143, 4096, {2, 1}},
      {"an empty catalogue", 1, 2, 0, {2, 1}},
      {"16 directories", 16, 10, 10, {3, 0}},
      {"a path of 144 bytes", 2, 144, 10, {3, 0}},
      {"4097 records", 1, 10, 4097, {3, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Catalogue w;
    for (uint32_t i = 0; i < k.records; ++i)
      w.AddRecord(static_cast<uint16_t>(i % k.dirs), "F" + std::to_string(i) + ".MOD", "");
    // The writer refuses a catalogue whose list does not cover its records, so a list is made even
    // where the order does not matter.
    SortCatalogue(w);
    std::vector<std::string> w_dirs;
    for (size_t d = 0; d < k.dirs; ++d) {
      std::string path = "/" + std::to_string(d);
      // The path is filled up to exactly path_length, which must not be less than the slash and
      // number need: "/15" takes three bytes, and a smaller length would wrap the unsigned
      // subtraction.
      w_dirs.push_back(path + std::string(k.path_length - path.size(), 'p'));
    }
    EXPECT_EQ(data_file_version_for(w, w_dirs), k.version);
    ASSERT_TRUE(WriteDataFile(w, w_dirs, fs, "/CFG/SONAPICK.DAT"));
    const Bytes written = fs.contents("/CFG/SONAPICK.DAT");
    EXPECT_EQ(written[8], k.version.major);
    EXPECT_EQ(written[9], k.version.minor);
    // The same catalogue takes each file in turn, so 4096 records are followed by none and then by
    // ten.
    const DataFileRead read = ReadDataFile(c, dirs, fs, "/CFG/SONAPICK.DAT");
    ASSERT_EQ(read.status, kCurrent);
    EXPECT_EQ(dirs, w_dirs);
    EXPECT_EQ(c.RecordCount, k.records);
  }
}

TEST_F(DataFile, RoundTripKeepsDirectoriesRecordsAndListOrder) {
  for (bool open : {false, true}) {
    SCOPED_TRACE(open ? "3.0" : "2.1");
    Catalogue w;
    const char* names[] = {"C.MOD", "A.S3M", "B.669", "D.MID"};
    for (int i = 0; i < 4; ++i) {
      FileRecord* r = w.AddRecord(static_cast<uint16_t>(i % 2), names[i], "");
      // Records 0 to 3 get the titles 2, 3, 0 and 1. Sorted by description, the list is therefore
      // 2, 3, 0, 1, the order spelled out below.
      std::snprintf(r->Description, sizeof r->Description, "Title %d", (i + 2) % 4);
      r->SizeKB = static_cast<uint16_t>(1000 * i + 7);
      r->Instruments = static_cast<uint8_t>(i + 1);
      r->Patterns = static_cast<uint8_t>(2 * i);
      r->Format = static_cast<uint8_t>(i * 5);
      r->Channels = static_cast<uint8_t>(4 + i);
    }
    w.SortMode = DescriptionOrder;
    SortCatalogue(w);
    const uint32_t order[] = {2, 3, 0, 1};
    // Set in both rounds, so that the 2.1 round shows the names being dropped and the 3.0 round
    // shows them kept, the non-ASCII one byte for byte.
    ASSERT_TRUE(w.set_host_name(1, "a.s3m"));
    ASSERT_TRUE(w.set_host_name(3, "Dee \xC3\xA9.mid"));
    std::vector<std::string> w_dirs = {"/HOME/ME/MODS", ""};  // "" is the root
    // Sixteen directories, one more than 2.1 holds, are all it takes to turn the second round into
    // 3.0.
    if (open) w_dirs.resize(16, "/MORE");
    ASSERT_TRUE(WriteDataFile(w, w_dirs, fs, "/CFG/SONAPICK.DAT"));

    DataFileRead read = ReadDataFile(c, dirs, fs, "/CFG/SONAPICK.DAT");
    ASSERT_EQ(read.status, kCurrent);
    EXPECT_EQ(read.problem, DataFileProblem::None);
    EXPECT_EQ(read.major, open ? 3 : 2);
    EXPECT_EQ(dirs, w_dirs);
    ASSERT_EQ(c.RecordCount, 4u);
    for (uint32_t i = 0; i < 4; ++i) {
      // The file holds the records in list order, so after reading, table and list agree: what was
      // record 2 is now record 0.
      EXPECT_EQ(c.OrderIndex[i], i);
      EXPECT_EQ(std::memcmp(c.Record(i), w.Record(order[i]), sizeof(FileRecord)), 0) << i;
      // Structure 2.1 keeps no host names.
      EXPECT_EQ(c.host_name(i), open ? w.host_name(order[i]) : "") << i;
    }
    EXPECT_EQ(c.OrderIndex.size(), 4u);
    // The views and the sort mode belong to the caller.
    EXPECT_EQ(c.TagCount, 1u);
    EXPECT_EQ(c.SortMode, DescriptionOrder);
  }
}

TEST_F(DataFile, LargeCataloguesRoundTrip) {
  // 4096 records are the most that 2.1 takes. In the second case both the records and the
  // directories are past its limits.
  struct Case {
    uint32_t records;
    size_t dirs;
    uint8_t major;
  } cases[] = {{4096, 1, 2}, {100000, 5000, 3}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.records);
    Catalogue w;
    for (uint32_t i = 0; i < k.records; ++i) {
      const std::string name = "F" + std::to_string(i) + ".MOD";
      w.AddRecord(static_cast<uint16_t>(i % k.dirs), name, "File number " + std::to_string(i));
      // Counts down, so that record 0 has the largest text: "00004095" in the first case.
      std::snprintf(w.Record(i)->Description, 41, "%08u", k.records - 1 - i);
    }
    w.SortMode = DescriptionOrder;
    SortCatalogue(w);  // the table's order reversed
    std::vector<std::string> w_dirs;
    for (size_t d = 0; d < k.dirs; ++d) w_dirs.push_back("/music/artist " + std::to_string(d));
    ASSERT_TRUE(WriteDataFile(w, w_dirs, fs, "/CFG/SONAPICK.DAT"));
    if (k.major == 2) {
      EXPECT_EQ(fs.contents("/CFG/SONAPICK.DAT").size(), 14u + 260 + 80 * 4096);
    }
    const DataFileRead read = ReadDataFile(c, dirs, fs, "/CFG/SONAPICK.DAT");
    ASSERT_EQ(read.status, kCurrent);
    EXPECT_EQ(read.major, k.major);
    ASSERT_EQ(c.RecordCount, k.records);
    EXPECT_EQ(dirs.size(), k.dirs);
    // The last record written to the table comes first in the file. In the second case it is
    // F99999.MOD, whose directory is 99999 % 5000 = 4999, the highest index in use.
    const uint32_t last = k.records - 1;
    EXPECT_EQ(std::string(c.Record(0)->FileName), "F" + std::to_string(last) + ".MOD");
    EXPECT_STREQ(c.Record(last)->FileName, "F0.MOD");
    EXPECT_EQ(c.Record(0)->DirIndex, last % k.dirs);
    if (k.major == 3) {
      EXPECT_EQ(c.host_name(last), "File number 0");
    }
  }
}

// The catalogue's records are taken over for the file's: fewer leave no old
// record behind, more are added, and each holds its record whole.
TEST_F(DataFile, ReadingReplacesACatalogueOfAnySize) {
  // Three records replace the four from SetUp; the host names "old" must go as well, since this
  // structure has none to put in their place.
  ASSERT_EQ(Read(Build(FileImage{2, 1, {"/A", "/B"}, kThree})).status, kCurrent);
  ASSERT_EQ(c.RecordCount, 3u);
  EXPECT_EQ(c.Record(3), nullptr);
  for (uint32_t i = 0; i < 3; ++i) {
    Bytes image = RecordImage(kThree[i]);
    EXPECT_EQ(Hex(c.Record(i), 80), Hex(image.data(), 80)) << i;
    EXPECT_EQ(c.host_name(i), "");
  }
  std::vector<StoredRecord> five = kThree;
  five.push_back({1, "MORE.MOD", "", 1, 2, 3, 1, 4});
  five.push_back({0, "LAST.MID", "Last", 2, 0, 0, 13, 0});
  // Two directories and five records would fit 2.1, yet this is a 3.0 file: the reader goes by the
  // version in the file and not by what the writer would have chosen.
  ASSERT_EQ(Read(Build(OpenImage{{"/A", "/B"}, five, {"a", "b", "c", "d", "e"}})).status, kCurrent);
  ASSERT_EQ(c.RecordCount, 5u);
  for (uint32_t i = 0; i < 5; ++i) {
    Bytes image = RecordImage(five[i]);
    EXPECT_EQ(Hex(c.Record(i), 80), Hex(image.data(), 80)) << i;
    EXPECT_EQ(c.host_name(i), std::string(1, static_cast<char>('a' + i)));
  }
  // A file with no records is a good file and empties the catalogue; it is not a refusal.
  ASSERT_EQ(Read(Build(FileImage{2, 1, {"/A"}, {}})).status, kCurrent);
  EXPECT_EQ(c.RecordCount, 0u);
  EXPECT_EQ(c.Record(0), nullptr);
  EXPECT_EQ(c.TagCount, 0u);  // the tag named a record that is gone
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
      {3, 0, 80, kCurrent, "3.00", false, true},
      {2, 1, 80, kCurrent, "2.01", false, true},
      {2, 0, 61, kConverted, "2.00", false, false},
      {1, 0, 60, kConverted, "1.00", true, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.version);
    std::vector<StoredRecord> records = kThree;
    for (StoredRecord& r : records) r.reserved = 0x5A;  // carried only by 2.1 and 3.0
    DataFileRead read = Read(
        k.major == 3 ? Build(OpenImage{{"/A", "/B"}, records, {"", "", ""}})
                     : Build(FileImage{k.major, k.minor, {"/A", "/B"}, records, k.record_size}));
    ASSERT_EQ(read.status, k.result);
    EXPECT_EQ(VersionOf(read), k.version);
    EXPECT_EQ(dirs, (std::vector<std::string>{"/A", "/B"}));
    ASSERT_EQ(c.RecordCount, 3u);
    for (uint32_t i = 0; i < 3; ++i) {
      const FileRecord& r = *c.Record(i);
      Bytes stored = RecordImage(records[i]);
      // The first 60 bytes are common to all the structures, so this holds in each case.
      EXPECT_EQ(std::memcmp(&r, stored.data(), 60), 0) << i;
      EXPECT_EQ(r.Format, k.format_pending ? FormatPending : records[i].format);
      // The channels byte and the 18 reserved bytes after it, offsets 61 to 79. A 2.0 record ends
      // at 61 and a 1.0 record at 60, so for both of them these bytes must have been zeroed and
      // not left from the record held before.
      Bytes tail(19, 0);
      if (k.channels_and_reserved_kept) tail.assign(stored.begin() + 61, stored.end());
      EXPECT_EQ(Hex(&r.Channels, 19), Hex(tail.data(), 19)) << i;
    }
  }
}

TEST_F(DataFile, NinePathsAreTakenEvery144BytesOfThe260ByteSlots) {
  std::vector<std::string> nine;
  for (int k = 0; k < 9; ++k) nine.push_back("/DIR" + std::to_string(k) + std::string(k * 10, 'x'));
  // Path 8 starts at byte 8 x 144 = 1152 of the block. A reader that stepped by 260 would look at
  // byte 2080 and find filler.
  nine[8] = std::string(143, 'L');  // the longest path
  // The record lies in the last directory, the highest index a file with nine may use.
  FileImage f{2, 1, nine, {{8, "LAST.MOD", ""}}};
  f.filler = 0xAA;  // whatever a writer left there is ignored
  Bytes bytes = Build(f);
  ASSERT_EQ(bytes.size(), 14u + 9 * 260 + 80);
  ASSERT_EQ(Read(bytes).status, kCurrent);
  EXPECT_EQ(dirs, nine);
  EXPECT_EQ(c.Record(0)->DirIndex, 8);
}

TEST_F(DataFile, TrailingBytesAfterTheDataAreIgnored) {
  for (Bytes bytes : {Build(FileImage{2, 1, {"/A"}, {{0, "A.MOD", ""}}}),
                      Build(OpenImage{{"/A"}, {{0, "A.MOD", ""}}, {"a.mod"}})}) {
    // The counts stay as they were, so the three bytes lie beyond the announced data.
    bytes.insert(bytes.end(), {1, 2, 3});
    EXPECT_EQ(Read(bytes).status, kCurrent);
    EXPECT_EQ(c.RecordCount, 1u);
  }
}

TEST_F(DataFile, TextsWithoutNulAreCutInsideTheirFields) {
  // Both texts fill their fields to the last byte, leaving no room for a NUL. The reader gives up
  // that last byte for one, hence 12 and 40 characters below.
  const StoredRecord full{0, std::string(13, 'N'), std::string(41, 'D')};
  for (const Bytes& bytes :
       {Build(FileImage{2, 1, {"/A"}, {full}}), Build(OpenImage{{"/A"}, {full}, {""}})}) {
    ASSERT_EQ(Read(bytes).status, kCurrent);
    EXPECT_EQ(std::string(c.Record(0)->FileName), std::string(12, 'N'));
    EXPECT_EQ(std::string(c.Record(0)->Description), std::string(40, 'D'));
  }
}

TEST_F(DataFile, PendingFormatIsAcceptedInTheCurrentVersion) {
  // A 1.0 record whose file could not be read again is saved with it.
  ASSERT_EQ(
      Read(Build(FileImage{2, 1, {"/A"}, {{0, "GONE.MOD", "", 0, 0, 0, FormatPending}}})).status,
      kCurrent);
  EXPECT_EQ(c.Record(0)->Format, FormatPending);
}

// The format numbers run to 31, the later tracker formats from 23 on: a
// record of each is read as it was stored.
TEST_F(DataFile, ReadsTheLaterFormatNumbers) {
  std::vector<StoredRecord> records;
  // Starts at 22, the number just before the later formats, so that both sides of that border are
  // read.
  for (uint8_t format = 22; format <= 31; ++format)
    records.push_back({0, "F" + std::to_string(format) + ".MOD", "later", 1, 2, 3, format, 4});
  DataFileRead read = Read(Build(FileImage{2, 1, {"/A"}, records}));
  ASSERT_EQ(read.status, kCurrent);
  ASSERT_EQ(c.RecordCount, records.size());
  for (uint32_t i = 0; i < c.RecordCount; ++i) EXPECT_EQ(c.Record(i)->Format, records[i].format);
}

// Works on a copy, so one good image serves many cases. The patch overwrites bytes and does not
// lengthen the file: at plus the patch's length must stay within it.
Bytes With(Bytes bytes, size_t at, std::initializer_list<uint8_t> patch) {
  std::copy(patch.begin(), patch.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
  return bytes;
}

struct RefusalCase {
  std::string what;
  Bytes bytes;
  // As VersionOf gives it: empty where the file is refused before its version is known.
  const char* version;
  DataFileProblem problem;
};

TEST_F(DataFile, RefusedFilesChangeNothing) {
  const Bytes good = Build(FileImage{2, 1, {"/A", "/B"}, kThree});
  // The record count's offset, 532. The records start two bytes later, so n_at + 2 + 80 is the
  // second record's DirIndex and n_at + 2 + 60 the first record's Format.
  const size_t n_at = 12 + 2 * 260;
  // Each case spoils one thing in a good file. The counts past a limit also announce more data
  // than the file holds, yet Unsupported is expected: the limits have to be checked before the
  // length. 4097 is stored as 01 10, and 00 80 is -32768 as a signed number. DirIndex 2 is the
  // first that two directories do not have, and 32 the first format number past 31.
  std::vector<RefusalCase> cases = {
      {"version 2.2", With(good, 9, {2}), "2.02", kUnsupported},
      {"version 1.1", With(good, 8, {1}), "1.01", kUnsupported},
      {"version 3.1", With(good, 8, {3}), "3.01", kUnsupported},
      {"version 4.0", With(good, 8, {4, 0}), "4.00", kUnsupported},
      {"magic with a non-zero eighth byte", With(good, 7, {'!'}), "", kInvalid},
      {"magic in lower case", With(good, 0, {'s', 'n', 'p', 'k'}), "", kInvalid},
      {"empty file", {}, "", kInvalid},
      {"16 directories", With(good, 10, {16, 0}), "2.01", kUnsupported},
      {"negative directory count", With(good, 10, {0xFF, 0xFF}), "2.01", kUnsupported},
      {"4097 records", With(good, n_at, {0x01, 0x10}), "2.01", kUnsupported},
      {"negative record count", With(good, n_at, {0x00, 0x80}), "2.01", kUnsupported},
      {"DirIndex past the directories", With(good, n_at + 2 + 80, {2, 0}), "2.01", kInvalid},
      {"format past the format ids", With(good, n_at + 2 + 60, {32}), "2.01", kInvalid},
      {"path without NUL in its 144 bytes",
       Build(FileImage{2, 1, {"/A", std::string(144, 'P')}, {}}), "2.01", kInvalid},
  };
  // A FileName that is not one plain name could reach outside its directory.
  for (const char* name : {"", ".", "..", "../X.MOD", "SUB/X.MOD", "/ETC", "A/", "/"}) {
    // The bad name goes into the middle record, so a reader that had already taken over the first
    // one would be caught by the snapshot.
    std::vector<StoredRecord> records = kThree;
    records[1].name = name;
    cases.push_back({std::string("2.1 name ") + name, Build(FileImage{2, 1, {"/A", "/B"}, records}),
                     "2.01", kInvalid});
    cases.push_back({std::string("3.0 name ") + name,
                     Build(OpenImage{{"/A", "/B"}, records, {"", "", ""}}), "3.00", kInvalid});
  }
  // So could a host name.
  for (std::string name : {".", "..", "../x.mod", "sub/x.mod", "/"}) {
    // The empty text is not among these names, because an empty host name is accepted and means
    // that it is not known.
    cases.push_back({"host name " + name, Build(OpenImage{{"/A", "/B"}, kThree, {"a", name, "c"}}),
                     "3.00", kInvalid});
  }
  const OpenImage open{{"/A", "/B"}, kThree, {"a", "b", "c"}};
  const Bytes open_good = Build(open);
  // Changes the description and builds the file anew, so the counts and lengths agree with the
  // changed lists. With does the opposite: it alters a number and leaves the data as it was.
  auto open_with = [&open](auto change) {
    OpenImage f = open;
    change(f);
    return Build(f);
  };
  // The header's 26 bytes and the 6 of "/A" and "/B" with their NULs.
  const size_t records_at = 26 + 6;
  // The directory count is at byte 10 and the record count at byte 18. One patched byte is enough
  // for a small count, since the higher ones are zero. Structure 3.0 has a limit for directories
  // but none for records, so a record count that is too large is Invalid and not Unsupported.
  cases.insert(
      cases.end(),
      {
          {"3.0 with 65537 directories", With(open_good, 10, {0x01, 0x00, 0x01, 0x00}), "3.00",
           kUnsupported},
          {"3.0 with more directories than paths", With(open_good, 10, {3}), "3.00", kInvalid},
          {"3.0 with fewer directories than paths", With(open_good, 10, {1}), "3.00", kInvalid},
          {"3.0 with more records than the file holds", With(open_good, 18, {4}), "3.00", kInvalid},
          {"3.0 with a record count of 2^32 - 1", With(open_good, 18, {0xFF, 0xFF, 0xFF, 0xFF}),
           "3.00", kInvalid},
          {"3.0 with a host name too few", open_with([](OpenImage& f) { f.host_names.pop_back(); }),
           "3.00", kInvalid},
          {"3.0 with a host name too many",
           open_with([](OpenImage& f) { f.host_names.push_back("d"); }), "3.00", kInvalid},
          {"3.0 DirIndex past the directories", With(open_good, records_at + 80, {2, 0}), "3.00",
           kInvalid},
          {"3.0 format past the format ids", With(open_good, records_at + 60, {32}), "3.00",
           kInvalid},
      });
  // The path block's length covers only two of the three paths' bytes: the
  // last path has lost its NUL to the records.
  Bytes short_paths = open_with([](OpenImage& f) { f.dirs.push_back("/C"); });
  short_paths[10] = 3;
  // PathBytes drops from 9 to 8 while the directory count stays at three, so the block ends right
  // after "/C".
  short_paths[14] -= 1;
  cases.push_back({"3.0 path block cut before a NUL", short_paths, "3.00", kInvalid});

  for (const RefusalCase& k : cases) {
    SCOPED_TRACE(k.what);
    // Taken anew for each case, so a failure is laid to the file that caused it and not to the
    // ones after it.
    const Snapshot before = Take(c, dirs);
    DataFileRead read = Read(k.bytes);
    EXPECT_EQ(read.status, kRefused);
    EXPECT_EQ(read.problem, k.problem);
    EXPECT_EQ(VersionOf(read), k.version);
    EXPECT_TRUE(Take(c, dirs) == before);
  }
}

TEST_F(DataFile, EveryTruncationIsRefusedAndChangesNothing) {
  std::vector<StoredRecord> records = kThree;
  // Puts the third directory of the 3.0 image to use. The 1.0 image has one directory and so takes
  // only the two records of kThree that lie in directory 0.
  records[2].dir = 2;
  for (const Bytes& whole : {Build(FileImage{2, 1, {"/A", "/B"}, kThree}),
                             Build(FileImage{1, 0, {"/A"}, {kThree[0], kThree[2]}, 60}),
                             Build(OpenImage{{"/A", "", "/long " + std::string(150, 'p')},
                                             records,
                                             {"Song of the Sea.mod", "", "voice \xC3\xA9.voc"}})}) {
    // Covers each length from the empty file to one byte short. The images carry nothing beyond
    // their data, so each cut loses something that was announced.
    for (size_t n = 0; n < whole.size(); ++n) {
      SCOPED_TRACE(n);
      const Snapshot before = Take(c, dirs);
      DataFileRead read = Read(Bytes(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(n)));
      ASSERT_EQ(read.status, kRefused);
      // Invalid throughout: the counts are within the limits, so what is wrong is that the data
      // ends too early.
      EXPECT_EQ(read.problem, kInvalid);
      ASSERT_TRUE(Take(c, dirs) == before);
    }
    // The uncut image must be accepted, or the refusals above would prove nothing. It also
    // replaces the catalogue, so the next image is tried against this one's contents.
    EXPECT_NE(Read(whole).status, kRefused);
  }
}

TEST_F(DataFile, MissingFileIsUnsupported) {
  const Snapshot before = Take(c, dirs);
  DataFileRead read = ReadDataFile(c, dirs, fs, "/NOWHERE.DAT");
  EXPECT_EQ(read.status, kRefused);
  EXPECT_EQ(read.problem, kUnsupported);
  // No file means no version to report, which sets this apart from a file with an unknown version,
  // though both are Unsupported.
  EXPECT_FALSE(read.version_read);
  EXPECT_TRUE(Take(c, dirs) == before);
}

TEST_F(DataFile, WriterRefusals) {
  Catalogue w;
  w.AddRecord(0, "A.MOD", "");
  w.list_in_table_order();
  fs.fail_create = true;
  EXPECT_FALSE(WriteDataFile(w, {"/A"}, fs, "/CFG/SONAPICK.DAT"));
  fs.fail_create = false;

  // Nothing is created for a catalogue that cannot be stored faithfully.
  const int creates = fs.creates;
  // One directory too many; the writer has to notice this before it touches the file system.
  EXPECT_FALSE(WriteDataFile(w, std::vector<std::string>(MaxCatalogueDirs + 1, "/D"), fs,
                             "/CFG/SONAPICK.DAT"));
  // The record is still in the table but no longer in the list, and a file written from the list
  // would lose it.
  w.ResetViews();  // nothing listed
  EXPECT_FALSE(WriteDataFile(w, {"/A"}, fs, "/CFG/SONAPICK.DAT"));
  EXPECT_EQ(fs.creates, creates);
  EXPECT_FALSE(fs.exists("/CFG/SONAPICK.DAT"));
}

TEST_F(DataFile, AFailedWriteLeavesTheOldDataFileAndNoNewFile) {
  Catalogue w;
  for (const char* name : {"A.MOD", "B.MOD", "C.MOD"}) w.AddRecord(0, name, "");
  w.list_in_table_order();
  fs.add_file("/CFG/SONAPICK.DAT", "old");
  // A full disk: the records do not fit.
  fs.write_capacity = 300;
  EXPECT_FALSE(WriteDataFile(w, {"/A"}, fs, "/CFG/SONAPICK.DAT"));
  EXPECT_EQ(fs.contents("/CFG/SONAPICK.DAT"), MemoryFileSystem::Bytes({'o', 'l', 'd'}));
  // The half-written sibling must be deleted as well, not just kept from replacing the old file.
  EXPECT_FALSE(fs.exists("/CFG/.SONAPICK.DAT.new"));
  // Lifts the limit again, as the writes below need the full 514 bytes.
  fs.write_capacity = -1;

  // A new file left over by an interrupted run does not stand in the way.
  fs.add_file("/CFG/.SONAPICK.DAT.new", "half");
  ASSERT_TRUE(WriteDataFile(w, {"/A"}, fs, "/CFG/SONAPICK.DAT"));
  EXPECT_EQ(fs.contents("/CFG/SONAPICK.DAT").size(), 14u + 260 + 80 * 3);
  EXPECT_FALSE(fs.exists("/CFG/.SONAPICK.DAT.new"));
  ASSERT_EQ(ReadDataFile(c, dirs, fs, "/CFG/SONAPICK.DAT").status, kCurrent);
  EXPECT_EQ(c.RecordCount, 3u);

  // A relative name gets its new file beside it too.
  ASSERT_TRUE(WriteDataFile(w, {"/A"}, fs, "CAT.DAT"));
  EXPECT_TRUE(fs.exists("CAT.DAT"));
  // A name without a slash has no directory part, so the sibling is the bare name with its dot and
  // ending.
  EXPECT_FALSE(fs.exists(".CAT.DAT.new"));
}

// More records than one piece of the comparison holds, and the directory
// lists of the two structures: 2.1 (one directory) and 3.0 (sixteen).
void AddManyRecords(Catalogue& c) {
  // 2000 records are 160000 bytes, and all lie in directory 0, so the same catalogue goes with
  // either directory list.
  for (int i = 0; i < 2000; ++i) c.AddRecord(0, "F" + std::to_string(i) + ".MOD", "f");
  c.list_in_table_order();
}
// The number of directories alone decides the structure here; that the sixteen paths are equal
// does not matter to the writer.
const std::vector<std::string> kDirsOfEachStructure[] = {std::vector<std::string>{"/A"},
                                                         std::vector<std::string>(16, "/A")};

// A data file that holds the catalogue's bytes already is not written again;
// any difference, in a byte or in the length, is.
TEST_F(DataFile, OnlyADifferentCatalogueIsWrittenAgain) {
  for (const std::vector<std::string>& w_dirs : kDirsOfEachStructure) {
    SCOPED_TRACE(w_dirs.size());
    Catalogue w;
    AddManyRecords(w);
    ASSERT_TRUE(WriteDataFile(w, w_dirs, fs, "/CFG/SONAPICK.DAT"));
    const MemoryFileSystem::Bytes written = fs.contents("/CFG/SONAPICK.DAT");
    // A real write creates the new sibling file, so this counter tells a write from one that was
    // found unnecessary. From here on creates holds the number expected.
    int creates = fs.creates;
    EXPECT_TRUE(WriteDataFile(w, w_dirs, fs, "/CFG/SONAPICK.DAT"));
    EXPECT_EQ(fs.creates, creates);

    // The last record in the list, with the file's length unchanged: a comparison that stopped
    // early or looked at lengths alone would miss it.
    w.Record(1999)->SizeKB = 7;  // in the last piece
    ASSERT_TRUE(WriteDataFile(w, w_dirs, fs, "/CFG/SONAPICK.DAT"));
    EXPECT_EQ(fs.creates, ++creates);
    EXPECT_EQ(fs.contents("/CFG/SONAPICK.DAT").size(), written.size());
    EXPECT_NE(fs.contents("/CFG/SONAPICK.DAT"), written);

    MemoryFileSystem::Bytes longer = fs.contents("/CFG/SONAPICK.DAT");
    // The catalogue's bytes all match and one more follows, so the length is the only difference.
    // The write must bring the file back to its proper size.
    longer.push_back(0);
    fs.add_file("/CFG/SONAPICK.DAT", longer);
    ASSERT_TRUE(WriteDataFile(w, w_dirs, fs, "/CFG/SONAPICK.DAT"));
    EXPECT_EQ(fs.creates, ++creates);
    EXPECT_EQ(fs.contents("/CFG/SONAPICK.DAT").size(), written.size());

    ASSERT_TRUE(w.set_host_name(5, "another name"));
    ASSERT_TRUE(WriteDataFile(w, w_dirs, fs, "/CFG/SONAPICK.DAT"));
    // Host names are kept by 3.0 only.
    EXPECT_EQ(fs.creates, w_dirs.size() > 1 ? ++creates : creates);
  }
}

// After a reading, a write of the catalogue is told from what the reading
// saw: unchanged, the file is left alone without being read again; changed,
// it is written, also without a reading. A file read only in part (bytes
// past its end) gives nothing to tell from.
TEST_F(DataFile, AWriteAfterAReadingTellsFromWhatItSaw) {
  for (const std::vector<std::string>& w_dirs : kDirsOfEachStructure) {
    SCOPED_TRACE(w_dirs.size());
    Catalogue w;
    AddManyRecords(w);
    ASSERT_TRUE(WriteDataFile(w, w_dirs, fs, "/CFG/SONAPICK.DAT"));

    // These hide the fixture's members of the same names, so each round reads into an empty
    // catalogue.
    Catalogue c;
    std::vector<std::string> dirs;
    const DataFileRead read = ReadDataFile(c, dirs, fs, "/CFG/SONAPICK.DAT");
    ASSERT_EQ(read.status, kCurrent);
    EXPECT_EQ(read.seen.length, static_cast<int64_t>(fs.contents("/CFG/SONAPICK.DAT").size()));
    // Taken after the reading, so the checks below cover the two writes alone: neither may open
    // the data file or read a byte of it, also not the one that replaces it.
    const int opens = fs.opens;
    const int64_t bytes_read = fs.bytes_read;
    int creates = fs.creates;
    EXPECT_TRUE(WriteDataFile(c, dirs, fs, "/CFG/SONAPICK.DAT", read.seen));
    EXPECT_EQ(fs.creates, creates);
    c.Record(1999)->SizeKB = 7;
    // The same seen is passed although the catalogue has changed. The length still agrees, so it
    // is the digest that tells the difference.
    EXPECT_TRUE(WriteDataFile(c, dirs, fs, "/CFG/SONAPICK.DAT", read.seen));
    EXPECT_EQ(fs.creates, ++creates);
    EXPECT_EQ(fs.opens, opens);
    EXPECT_EQ(fs.bytes_read, bytes_read);

    MemoryFileSystem::Bytes longer = fs.contents("/CFG/SONAPICK.DAT");
    longer.push_back(0);
    fs.add_file("/CFG/SONAPICK.DAT", longer);
    const DataFileRead in_part = ReadDataFile(c, dirs, fs, "/CFG/SONAPICK.DAT");
    if (in_part.status != DataFileStatus::Refused) {
      // Nothing is claimed about a file with bytes past its data. The write that follows then has
      // to look at the file itself, finds it one byte too long and replaces it.
      EXPECT_EQ(in_part.seen.length, -1);
      EXPECT_TRUE(WriteDataFile(c, dirs, fs, "/CFG/SONAPICK.DAT", in_part.seen));
      EXPECT_EQ(fs.creates, ++creates);
    }
  }
}

}  // namespace
}  // namespace sonapick
