// The pass over the real files of the shared corpus, checked two ways: a few
// records against values read off the files' bytes by hand, and every record
// against a second, deliberately plain reading of the format rules that
// shares no code with the readers. The plain reading tries the later
// formats' signatures only where the first table leaves a file to format 0,
// so every file of the first table's formats keeps its record byte for byte.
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

#include "identify/identify.h"
#include "identify/plain_reading.h"
#include "identify/test_support.h"
#include "platform/files/memory_file_system.h"

namespace sonapick {
namespace {

using testing::Description;
using testing::Expected;
using testing::Plain;
using testing::ReadByTheRules;

const std::string kCorpus = SONAPICK_SHARED_DIR "/corpus/real";

class RealCorpus : public ::testing::Test {
 protected:
  // The corpus is loaded into a memory file system under short names
  // (R000.BIN, ...), remembering each file's host name for messages.
  void SetUp() override {
    if (!std::filesystem::is_directory(kCorpus))
      GTEST_SKIP() << "no real corpus at " << kCorpus << testing::kNoSharedFolder;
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
      catalogue.AddRecord(0, name, "");
    }
    ASSERT_EQ(ReadFileInformation(catalogue, {"REAL"}, fs, nullptr), PassResult::Completed);
  }

  // The record of a corpus file by its host name.
  const FileRecord& Record(const std::string& host_name) {
    for (size_t i = 0; i < host_names.size(); ++i)
      if (host_names[i] == host_name) return *catalogue.Record(static_cast<uint16_t>(i));
    ADD_FAILURE() << host_name << " is not in the corpus";
    static FileRecord none{};
    return none;
  }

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
    if (e.later) continue;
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
      // "IMPM"; the 26 bytes at 4 end in NULs after "persists". Counts at 32:
      // orders 2, instruments 3, samples 1, patterns 1; flags 0x4D (0x04:
      // instruments), the three instrument offsets 0x2F7 0x521 0x74B hold
      // 554 bytes each below 2832. The one pattern at 0x9C5: 0x00AD bytes,
      // 0x28 rows, cells 81 03 3C 01, 81 01 FF, ...: channel 0 only.
      {"it_channel_filter.it", 24, "Channel cutoff persists", 2, 3, 1, 1},
      // "Extended Module: " and the name "EDx, sustain env.   " (blanks
      // dropped); at 68: 2 channels, 3 patterns, 11 (0x0B) instruments.
      {"ft2_delay_envelope_sustain.xm", 23, "EDx, sustain env.", 2, 11, 3, 2},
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

// The corpus reaches every reader of the first table; it holds no 6CHN
// module and no ROL file with "Tempo" at 182 (its .rol files are fuzzed
// ones), so those two formats are covered by the byte fixtures only. Of the
// later formats it holds XM, IT and ULT files.
TEST_F(RealCorpus, CoversTheFormats) {
  std::map<int, int> seen;
  for (uint16_t i = 0; i < catalogue.RecordCount; ++i) ++seen[catalogue.Record(i)->Format];
  for (int format : {0, 1, 2, 3, 4, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 23, 24, 27})
    EXPECT_GT(seen[format], 0) << "format " << format;
}

}  // namespace
}  // namespace sonapick
