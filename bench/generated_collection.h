// Generated music files for the benchmarks: one of each kind the readers
// handle, sized like the small end of real collections, and a collection of
// them spread over directories that lie several levels deep, as a user's
// music tends to.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "identify/byte_image.h"

namespace sonapick::bench {

// How many kinds GeneratedFile() knows; kind k has extension KindExtension(k).
constexpr int kKinds = 8;

inline const char* KindExtension(int kind) {
  static const char* const extensions[kKinds] = {"MOD", "MOD", "S3M", "STM",
                                                 "669", "WAV", "MED", "MID"};
  return extensions[kind % kKinds];
}

inline ByteImage GeneratedFile(int kind, int n) {
  ByteImage f;
  std::string title = "generated song " + std::to_string(n);
  switch (kind % kKinds) {
    case 0:  // 31-instrument module
      f.text(0, title);
      for (int k = 0; k < 31; ++k) f.u16be(42 + 30 * k, k % 3 ? 500 : 0);
      f.resize(1080);
      f.text(1080, "M.K.");
      f.resize(1084 + 4 * 1024 + 31 * 400);
      break;
    case 1:  // 15-instrument module
      f.text(0, title);
      f.u16be(42, 1000);
      f.resize(600 + 1024 + 2000);
      break;
    case 2: {  // S3M with instrument headers after the header buffer
      f.resize(0x60);
      f.text(0, title);
      f.text(44, "SCRM");
      f.u16le(0x20, 16);
      f.u16le(0x22, 8);
      for (int i = 0; i < 32; ++i) f.u8(0x40 + i, i < 8 ? static_cast<uint8_t>(i) : 0xFF);
      for (int k = 0; k < 8; ++k) {
        uint32_t at = 0x800 + 0x50 * static_cast<uint32_t>(k);
        f.u16le(0x70 + 2 * k, static_cast<uint16_t>(at / 16));
        f.resize(at + 80);
        f.text(at + 76, "SCRS");
      }
      f.resize(16384);
      break;
    }
    case 3:  // STM
      f.text(0, title.substr(0, 20));
      f.text(20, "!Scream!");
      for (int k = 0; k < 31; ++k) f.u16le(48 + 32 * k + 16, k < 10 ? 300 : 0);
      f.resize(12000);
      break;
    case 4:  // 669 with 20 samples
      f.text(0, "if");
      f.text(2, title);
      f.resize(0x71 + 128, 0xFF);
      f.u8(0x6E, 20);
      for (int k = 0; k < 20; ++k) f.u32le(497 + 25 * k + 13, 1000);
      f.resize(8000);
      break;
    case 5: {  // WAVE with a NAME chunk after the data
      f.text(0, "RIFF");
      f.text(8, "WAVEfmt ");
      f.u32le(16, 16);
      f.u16le(22, 2);
      f.u32le(24, 44100);
      f.u16le(34, 16);
      f.text(36, "data");
      f.u32le(40, 6000);
      f.resize(44 + 6000);
      f.text(f.size(), "NAME");
      f.u32le(f.size(), static_cast<uint32_t>(title.size()));
      f.text(f.size(), title);
      break;
    }
    case 6:  // MED: title at offset 4
      f.text(0, "MMD0");
      f.resize(6000);
      break;
    default:  // MIDI
      f.text(0, "MThd");
      f.resize(3000);
      break;
  }
  return f;
}

// The directories of a collection: root/music/by/kind/and/year/dNN, six
// levels below root.
inline std::vector<std::filesystem::path> CollectionDirectories(const std::filesystem::path& root,
                                                                int dirs) {
  std::vector<std::filesystem::path> out;
  for (int d = 0; d < dirs; ++d) {
    char name[16];
    std::snprintf(name, sizeof name, "d%02d", d);
    out.push_back(root / "music" / "by" / "kind" / "and" / "year" / name);
  }
  return out;
}

// Writes files files over dirs directories below root, kinds in turn, named
// F00000.MOD and so on; the file names, directory by directory.
inline std::vector<std::vector<std::string>> WriteCollection(const std::filesystem::path& root,
                                                             int files, int dirs) {
  std::vector<std::filesystem::path> where = CollectionDirectories(root, dirs);
  std::vector<std::vector<std::string>> names(where.size());
  for (const auto& dir : where) std::filesystem::create_directories(dir);
  for (int n = 0; n < files; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "F%05d.%s", n, KindExtension(n));
    ByteImage bytes = GeneratedFile(n, n);
    const size_t d = static_cast<size_t>(n) % where.size();
    std::ofstream out(where[d] / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.bytes().data()),
              static_cast<std::streamsize>(bytes.size()));
    names[d].push_back(name);
  }
  return names;
}

}  // namespace sonapick::bench
