// The pass over the real files of the shared corpus, checked two ways: a few
// records against values read off the files' bytes by hand, and every record
// against a second, deliberately plain reading of the format rules that
// shares no code with the readers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "console/console.h"
#include "identify/identify.h"
#include "identify/test_support.h"
#include "platform/memory_file_system.h"
#include "platform/memory_screen_device.h"

namespace sonapick {
namespace {

using testing::Description;

const std::string kCorpus = SONAPICK_SHARED_DIR "/corpus/real";

// What the rules give for a file, computed over the whole file's bytes.
struct Expected {
  int format = 0;
  std::string description;
  int instruments = 0;
  int patterns = 0;
  int channels = 0;
};

class Plain {
 public:
  explicit Plain(std::vector<uint8_t> bytes) : f_(std::move(bytes)) {}
  uint64_t size() const { return f_.size(); }
  uint8_t b(uint64_t i) const { return i < f_.size() ? f_[i] : 0; }
  // Bytes from the first 2048 only, as detection sees them.
  uint8_t head(uint64_t i) const { return i < 2048 ? b(i) : 0; }
  unsigned le16(uint64_t i) const { return b(i) + 256u * b(i + 1); }
  unsigned be16(uint64_t i) const { return 256u * b(i) + b(i + 1); }
  uint32_t le32(uint64_t i) const { return le16(i) + 65536u * le16(i + 2); }
  uint32_t be32(uint64_t i) const { return 65536u * be16(i) + be16(i + 2); }
  std::string text(uint64_t at, size_t n) const {
    std::string s;
    for (size_t i = 0; i < n && b(at + i) != 0; ++i) s += static_cast<char>(b(at + i));
    return s;
  }
  bool has(uint64_t at, const std::string& s) const {
    for (size_t i = 0; i < s.size(); ++i)
      if (head(at + i) != static_cast<uint8_t>(s[i])) return false;
    return true;
  }

 private:
  std::vector<uint8_t> f_;
};

Expected ReadByTheRules(const Plain& f, int channels_before) {
  struct Sig {
    uint32_t at;
    std::string bytes;
    int format, channels;
  };
  const std::vector<Sig> sigs = {
      {0, "if", 9, 0},
      {0, std::string("AMF\x0E"), 10, 0},
      {0, std::string("FAR\xFE"), 11, 0},
      {0, "MMD0", 12, 0},
      {0, "MMD1", 12, 0},
      {0, std::string("MTM\x10"), 13, 0},
      {0, std::string("PSM\xFE"), 14, 0},
      {0, "Creative Voice File", 17, 0},
      {0, "CTMF", 20, 0},
      {0, "MThd", 21, 0},
      {8, "8SVXVHDR", 18, 0},
      {8, "WAVEfmt ", 19, 0},
      {20, "!Scream!", 16, 4},
      {44, "SCRM", 15, 0},
      {182, "Tempo", 22, 0},
  };
  Expected e;
  e.channels = channels_before;
  bool found = false;
  for (const Sig& s : sigs) {
    if (f.has(s.at, s.bytes)) {
      e.format = s.format;
      e.channels = s.channels;
      found = true;
      break;
    }
  }
  if (!found) {
    const std::map<std::string, std::pair<int, int>> tags = {
        {"M.K.", {1, 4}},  {"M!K!", {1, 4}},  {"M&K!", {1, 4}},  {"FLT4", {2, 4}},
        {"FLT8", {3, 8}},  {"2CHN", {1, 2}},  {"4CHN", {4, 4}},  {"6CHN", {5, 6}},
        {"8CHN", {6, 8}},  {"10CH", {1, 10}}, {"12CH", {1, 12}}, {"14CH", {1, 14}},
        {"16HN", {7, 16}}, {"18CH", {1, 18}}, {"20CH", {1, 20}}, {"22CH", {1, 22}},
        {"24CH", {1, 24}}, {"26CH", {1, 26}}, {"28CH", {1, 28}}, {"30CH", {1, 30}},
        {"32HN", {8, 32}},
    };
    std::string tag;
    for (int i = 0; i < 4; ++i) tag += static_cast<char>(f.head(1080 + i));
    auto it = tags.find(tag);
    if (it != tags.end()) {
      e.format = it->second.first;
      e.channels = it->second.second;
    }
  }

  if (e.format == 0) {
    e.description = f.text(0, 20);
    e.patterns = f.b(470);
    int largest = 0;
    for (int i = 0; i < f.b(470); ++i) largest = std::max<int>(largest, f.b(472 + i));
    uint64_t expected = 600 + 1024ull * (largest + 1);
    for (int k = 0; k < 15; ++k) {
      unsigned words = f.be16(42 + 30 * k);
      if (words) {
        expected += 2ull * words;
        ++e.instruments;
      }
    }
    if (f.size() < expected) e.description += CorruptMarker;
  } else if (e.format <= 8) {
    e.description = f.text(0, 20);
    e.patterns = f.b(950);
    for (int k = 0; k < 31; ++k)
      if (f.be16(42 + 30 * k)) ++e.instruments;
  } else if (e.format == 9) {
    e.description = f.text(2, 40);
    for (int k = 0; k < f.b(110); ++k)
      if (f.le32(497 + 25 * k + 13)) ++e.instruments;
    for (int i = 0; i < 128; ++i)
      if (f.b(113 + i) != 0xFF) ++e.patterns;
    e.channels = 8;
  } else if (e.format <= 14) {
    e.description = f.text(4, 20);
    e.channels = 0;
  } else if (e.format == 15) {
    unsigned n = std::min(f.le16(0x20), 2048u - 96u);
    int m = static_cast<int16_t>(f.le16(0x22));
    e.description = f.text(0, 28);
    for (int k = 0; k < m && k < 64; ++k) {
      uint64_t at = 16ull * f.le16(96 + n + 2 * k);
      std::string tag;
      for (int i = 0; i < 4; ++i) tag += static_cast<char>(f.b(at + 76 + i));
      if (tag == "SCRS" || tag == "SCRI") ++e.instruments;
    }
    e.channels = 0;
    for (int i = 0; i < 32; ++i)
      if (!(f.b(0x40 + i) & 0x80)) ++e.channels;
    for (unsigned i = 0; i < n; ++i)
      if (f.b(0x60 + i) < 0xFE) ++e.patterns;
  } else if (e.format == 16) {
    e.description = f.text(0, 20);
    e.patterns = f.b(33);
    for (int k = 0; k < 31; ++k)
      if (f.le16(48 + 32 * k + 16)) ++e.instruments;
    e.channels = 4;
  } else if (e.format == 18 || e.format == 19) {
    bool iff = e.format == 18;
    e.channels = 0;
    e.description = FormatNameTable[e.format];
    if (!iff) {
      e.channels = f.b(22);
      char text[64];
      std::snprintf(text, sizeof text, "WAVE Audio - %2d-Bit %ukHz",
                    static_cast<int16_t>(f.le16(34)), f.le32(24));
      e.description = text;
    }
    for (uint64_t at = 12; at < f.size() && at + 8 <= f.size();) {
      std::string id;
      for (int i = 0; i < 4; ++i) id += static_cast<char>(std::toupper(f.b(at + i)));
      uint32_t size = iff ? f.be32(at + 4) : f.le32(at + 4);
      if (id == "NAME") {
        e.description = f.text(at + 8, std::min<uint32_t>(size, 40));
        break;
      }
      at += 8ull + size;
    }
  } else {
    e.description = FormatNameTable[e.format];
    e.channels = 0;
  }
  e.instruments &= 0xFF;
  e.patterns &= 0xFF;
  e.channels &= 0xFF;
  return e;
}

class RealCorpus : public ::testing::Test {
 protected:
  // The corpus is loaded into a memory file system under short names
  // (R000.BIN, ...), remembering each file's host name for messages.
  void SetUp() override {
    if (!std::filesystem::is_directory(kCorpus)) GTEST_SKIP() << "no real corpus at " << kCorpus;
    console_attach(&screen);
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(kCorpus))
      if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_GT(files.size(), 0u);
    for (const auto& path : files) {
      std::ifstream in(path, std::ios::binary);
      std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                 std::istreambuf_iterator<char>());
      char name[13];
      std::snprintf(name, sizeof name, "R%03zu.BIN", host_names.size());
      fs.add_file(std::string("REAL/") + name, bytes);
      host_names.push_back(path.filename().string());
      contents.push_back(std::move(bytes));
      catalogue.AddRecord(0, name);
    }
    ASSERT_EQ(ReadFileInformation(catalogue, {"REAL"}, fs), 0);
  }

  // The record of a corpus file by its host name.
  const FileRecord& Record(const std::string& host_name) {
    for (size_t i = 0; i < host_names.size(); ++i)
      if (host_names[i] == host_name) return *catalogue.Record(static_cast<uint16_t>(i));
    ADD_FAILURE() << host_name << " is not in the corpus";
    static FileRecord none{};
    return none;
  }

  MemoryScreenDevice screen;
  MemoryFileSystem fs;
  Catalogue catalogue;
  std::vector<std::string> host_names;
  std::vector<std::vector<uint8_t>> contents;
};

TEST_F(RealCorpus, EveryFileMatchesAPlainReadingOfTheRules) {
  ASSERT_EQ(catalogue.RecordCount, host_names.size());
  for (uint16_t i = 0; i < catalogue.RecordCount; ++i) {
    const FileRecord& r = *catalogue.Record(i);
    const std::string& name = host_names[i];
    EXPECT_EQ(r.SizeKB, contents[i].size() / 1024) << name;
    Expected e = ReadByTheRules(Plain(contents[i]), 0);
    EXPECT_EQ(r.Format, e.format) << name;
    EXPECT_EQ(Description(r), e.description) << name;
    EXPECT_EQ(r.Instruments, e.instruments) << name;
    EXPECT_EQ(r.Patterns, e.patterns) << name;
    EXPECT_EQ(r.Channels, e.channels) << name;
    EXPECT_TRUE(std::memchr(r.Description, 0, sizeof r.Description)) << name;
  }
}

// Values read off the files with xxd; each comment says where they come from.
struct HandChecked {
  const char* host_name;
  int format;
  std::string description;
  int size_kb, instruments, patterns, channels;
};

TEST_F(RealCorpus, HandCheckedRecords) {
  const HandChecked cases[] = {
      // "!Scream!" at 20. Title bytes 0-19; byte 33 = 0x29; all 31 lengths at
      // 48 + 32k + 16 are non-zero (0x0FFF ... 0x0001); 188193 bytes.
      {"m_fracture.stm", 16, "Fracture in space-PM", 183, 31, 41, 4},
      // "SCRM" at 44; byte 0 is NUL, so no title. n = 0x0010, m = 0x001D;
      // orders 00 01 01 02 03 04 05 06 then eight FF; channel bytes 0x40-0x4F
      // are 00-0F, 0x50-0x5F FF; the 29 parapointers (0x000E ...) all lead to
      // "SCRS" (0xE0 + 76 = 0x12C holds it); 57072 bytes.
      {"m_mm2flash.s3m", 15, "", 55, 29, 8, 16},
      // RIFF WAVEfmt; at 22: 01 00, at 24: 80 3E 00 00 (16000), at 34: 10 00;
      // chunks fmt (16), data (7600), no NAME; 7644 bytes.
      {"blip.wav", 19, "WAVE Audio - 16-Bit 16000kHz", 7, 0, 0, 1},
      // FORM 8SVXVHDR; chunks VHDR 20, ANNO 32, CHAN 4, BODY 0x0CEB (odd, no
      // pad): the next header would start at 3407 of 3408 bytes, cut short.
      {"beep.8svx", 18, "Amiga Audio IFF        ", 3, 0, 0, 0},
      // Tag "TDZ3" at 1080 has no row: 15-instrument reading. Sample words
      // 0x0008, 0x0020; song length 0; 600 + 1024 + 80 <= 1968 bytes.
      {"TDZ3.MOD", 0, "taketracker 3ch", 1, 2, 0, 0},
      // "if"; the 40 bytes at 2 end in six blanks and "Comp"; 0x6E = 0x15;
      // order bytes 0x71-0x8B (27) and 0x9C (0x95) are not FF; all 21 sample
      // lengths (the last at 1010) are non-zero; 1016 bytes.
      {"f_load_669_truncated.669", 9, "Song Name -> Sonic BoOoOoM!         Comp", 0, 21, 28, 8},
      // "MTM" 0x10; the 20 bytes at 4.
      {"m_fall1.mtm", 13, "- One Must Fall! 1 -", 72, 0, 0, 0},
      {"scale.mid", 21, "MIDI File              ", 0, 0, 0, 0},
      // "FLT8" at 1080; 950 = 0x03; only the first sample word (0x0B4B) is set.
      {"m_Gidion_Graveland.mod", 3, "Gidion Graveland", 28, 1, 3, 8},
      // No tag. Song length 2, orders 00 01: 2 patterns; six sample words
      // 0CB2 06A4 0D7A 076C 0ABE 1356 = 18000; 600 + 2048 + 36000 <= 39672.
      {"m_pennylane.mod", 0, "pennylane", 38, 6, 2, 0},
      // 00 00 04 00: empty title, far too short.
      {"fuzzing_i-96_1.rol", 0, CorruptMarker, 0, 0, 0, 0},
      // "MED" 0x02 0x80 is no MMD0/MMD1 row; its bytes are the title, raw.
      {"f_load_med2_truncated.med", 0, std::string("MED\x02\x80") + CorruptMarker, 0, 0, 0, 0},
  };
  for (const HandChecked& c : cases) {
    const FileRecord& r = Record(c.host_name);
    EXPECT_EQ(r.Format, c.format) << c.host_name;
    EXPECT_EQ(Description(r), c.description) << c.host_name;
    EXPECT_EQ(r.SizeKB, c.size_kb) << c.host_name;
    EXPECT_EQ(r.Instruments, c.instruments) << c.host_name;
    EXPECT_EQ(r.Patterns, c.patterns) << c.host_name;
    EXPECT_EQ(r.Channels, c.channels) << c.host_name;
  }
}

// The corpus reaches every reader; it holds no 6CHN module and no ROL file
// with "Tempo" at 182 (its .rol files are fuzzed ones), so those two formats
// are covered by the byte fixtures only.
TEST_F(RealCorpus, CoversTheFormats) {
  std::map<int, int> seen;
  for (uint16_t i = 0; i < catalogue.RecordCount; ++i) ++seen[catalogue.Record(i)->Format];
  for (int format : {0, 1, 2, 3, 4, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21})
    EXPECT_GT(seen[format], 0) << "format " << format;
}

}  // namespace
}  // namespace sonapick
