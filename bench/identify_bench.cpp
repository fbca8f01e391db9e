// The identification pass over 4096 files on disk, next to the floor that
// any pass must pay (open, length, read 2048 bytes, close), both through the
// POSIX file system. Compare the two files-per-second figures of one run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/progress.h"
#include "catalogue/catalogue.h"
#include "console/console.h"
#include "identify/byte_image.h"
#include "identify/identify.h"
#include "platform/dos_fs_posix.h"
#include "platform/memory_screen_device.h"

namespace sonapick {
namespace {

using Image = ByteImage;

// One file of each kind, sized like the small end of real collections.
Image MakeFile(int kind, int n) {
  Image f;
  std::string title = "generated song " + std::to_string(n);
  switch (kind % 8) {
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
        f.u16le(0x70 + 2 * k, at / 16);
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

struct Collection {
  Collection() {
    root = std::filesystem::temp_directory_path() / "sonapick_identify_bench";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    dirs.push_back(root.string());

    std::string corpus = SONAPICK_SHARED_DIR "/corpus/real";
    if (std::filesystem::is_directory(corpus)) {
      dirs.push_back(corpus);
      fs.search(corpus + "/*.*", SearchKind::kExistingFiles, [&](std::string_view name) {
        catalogue.AddRecord(1, name);
        return true;
      });
    }
    for (int n = 0; catalogue.RecordCount < MaxRecords; ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "F%05d.BIN", n);
      Image bytes = MakeFile(n, n);
      auto file = fs.create(dirs[0] + "/" + name);
      file->write(bytes.bytes().data(), bytes.size());
      catalogue.AddRecord(0, name);
    }
  }
  ~Collection() { std::filesystem::remove_all(root); }

  MemoryScreenDevice screen;
  Console console{&screen};
  ConsoleScope current{console};
  PosixFileSystem fs;
  Catalogue catalogue;
  std::filesystem::path root;
  std::vector<std::string> dirs;
};

Collection& Files() {
  static Collection collection;
  return collection;
}

void BM_IdentificationPass(benchmark::State& state) {
  Collection& c = Files();
  for (auto _ : state) {
    PassResult result = ReadFileInformation(c.catalogue, c.dirs, c.fs, PassProgressOnConsole);
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations() * c.catalogue.RecordCount);
  state.counters["files"] = c.catalogue.RecordCount;
}
BENCHMARK(BM_IdentificationPass)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Open, length, one 2048-byte read, close: the least a pass can do per file.
void BM_FloorOpenLengthReadClose(benchmark::State& state) {
  Collection& c = Files();
  uint8_t buffer[2048];
  for (auto _ : state) {
    for (uint16_t i = 0; i < c.catalogue.RecordCount; ++i) {
      const FileRecord& r = *c.catalogue.Record(i);
      std::string path = c.dirs[r.DirIndex];
      path.push_back('/');
      path.append(r.FileName);
      auto file = c.fs.open_read(path);
      if (!file) continue;
      benchmark::DoNotOptimize(file->length());
      benchmark::DoNotOptimize(file->read(buffer, sizeof buffer));
    }
  }
  state.SetItemsProcessed(state.iterations() * c.catalogue.RecordCount);
}
BENCHMARK(BM_FloorOpenLengthReadClose)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace sonapick
