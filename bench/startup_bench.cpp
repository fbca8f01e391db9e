// Start-up cost for a collection of 4096 files in 15 directories: the
// first run (scan, identification, sorting, saving) and a run that reuses the
// data file, each beside a floor measured in the same run over the same files.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/prepare_catalogue.h"
#include "app/progress.h"
#include "bench/floor_calls.h"
#include "catalogue/catalogue.h"
#include "catalogue/formats.h"
#include "console/console.h"
#include "demo/demo_files.h"
#include "identify/identify.h"
#include "platform/files/dos_fs_posix.h"
#include "platform/terminal/memory_screen_device.h"

namespace sonapick {
namespace {

namespace fs = std::filesystem;

// 4096 files over 15 directories is 273 each and one left over, so dir0 holds 274. The
// constructor's arrays and its modulo both depend on this count.
constexpr int kDirs = 15;
// Prepare compares the catalogue's record count with this number, so a file that is missed or
// catalogued twice fails the benchmark.
constexpr int kFiles = 4096;

struct Collection {
  fs::path root;
  std::vector<std::string> dirs;
  std::vector<std::string> masks{"*.MOD", "*.S3M", "*.WAV"};

  Collection() {
    // The clock's tick count in the name keeps runs apart in the shared temporary directory.
    root = fs::temp_directory_path() /
           ("sonapick-startup-bench-" +
            std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::remove_all(root);
    for (int d = 0; d < kDirs; ++d) {
      fs::path dir = root / ("dir" + std::to_string(d));
      fs::create_directories(dir);
      dirs.push_back(dir.string());
    }
    // A module, an S3M and a WAVE file of the demo collection, in turn.
    const std::vector<demo::DemoFile> demo_files = demo::DemoCollection();
    // Returns the bytes of the first demo file in the given format. If there is none it returns an
    // empty image, and the files of that kind are then written empty.
    auto first = [&demo_files](FormatId format) {
      for (const demo::DemoFile& f : demo_files)
        if (f.format == FormatByte(format)) return f.bytes;
      return ByteImage();
    };
    // The order must match the extensions chosen by i % 3 below, or contents and names disagree.
    const ByteImage kinds[3] = {first(FormatId::Mod31), first(FormatId::S3m),
                                first(FormatId::Wave)};
    // File 16 becomes F00016.S3M in dir1, since 16 % 3 and 16 % 15 are both 1. As 3 divides 15,
    // each directory holds a single kind, and two of its three masks find nothing.
    for (int i = 0; i < kFiles; ++i) {
      const char* ext = i % 3 == 0 ? "MOD" : i % 3 == 1 ? "S3M" : "WAV";
      const std::vector<uint8_t>& bytes = kinds[i % 3].bytes();
      char name[32];
      std::snprintf(name, sizeof name, "F%05d.%s", i, ext);
      std::ofstream(fs::path(dirs[i % kDirs]) / name, std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size()));
    }
  }
  ~Collection() { fs::remove_all(root); }

  // Lies beside the dirN directories, not in them, so the scans don't list it, and the destructor
  // removes it with the tree.
  std::string data_file() const { return (root / "BENCH.DAT").string(); }

  std::string config_file() const { return (root / "BENCH.CFG").string(); }
  Configuration Config() const {
    Configuration config;
    config.Player = "/bin/true";
    config.Masks = masks;
    config.Dirs = dirs;
    config.DataFile = data_file();
    config.data_file_given = true;
    return config;
  }
};

// Built on the first call and shared by the benchmarks. Each of them calls this before its timed
// loop, which keeps the writing of the files out of the figures.
Collection& TheCollection() {
  static Collection collection;
  return collection;
}

bool Prepare(Console& console, PosixFileSystem& files) {
  Collection& c = TheCollection();
  Catalogue catalogue;
  const CataloguePreparation ready =
      prepare_catalogue(console, c.Config(), c.config_file(), Switches(), catalogue, files);
  return !ready.end && catalogue.RecordCount == kFiles;
}

// (a) The first run: no data file yet.
void BM_FirstRun(benchmark::State& state) {
  MemoryScreenDevice device(80, 25);
  Console console(&device);
  Collection& c = TheCollection();
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(c.data_file());
    state.ResumeTiming();
    // A new file system each time, as each start has: no listing is known.
    PosixFileSystem files;
    if (!Prepare(console, files)) state.SkipWithError("the catalogue was not built");
  }
}
BENCHMARK(BM_FirstRun)->Unit(benchmark::kMillisecond)->UseRealTime();

// What dominates (a): the identification pass alone over the same records.
void BM_FirstRunPassAlone(benchmark::State& state) {
  MemoryScreenDevice device(80, 25);
  Console console(&device);
  Collection& c = TheCollection();
  PosixFileSystem files;
  Catalogue catalogue;
  MatchingFiles matching(files);
  std::string name;
  for (size_t k = 0; k < c.dirs.size(); ++k)
    for (const std::string& mask : c.masks)
      for (bool first = true; matching.NextMatchingFile(c.dirs[k] + "/" + mask, name, first);
           first = false)
        catalogue.AddRecord(static_cast<uint16_t>(k), name, "");
  ProgressSpinner spinner(console);
  for (auto _ : state)
    benchmark::DoNotOptimize(
        read_file_information_on_console(console, spinner, catalogue, c.dirs, files));
}
BENCHMARK(BM_FirstRunPassAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

// (b) A start that reuses the data file.
void BM_Reuse(benchmark::State& state) {
  MemoryScreenDevice device(80, 25);
  Console console(&device);
  Collection& c = TheCollection();
  fs::remove(c.data_file());
  {
    PosixFileSystem files;
    Prepare(console, files);
  }
  for (auto _ : state) {
    PosixFileSystem files;
    if (!Prepare(console, files)) state.SkipWithError("the catalogue was not reused");
  }
}
BENCHMARK(BM_Reuse)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor of (b), in bare system calls: list every directory once and read
// the data file once.
void BM_ReuseFloor(benchmark::State& state) {
  Collection& c = TheCollection();
  {
    PosixFileSystem files;
    fs::remove(c.data_file());
    MemoryScreenDevice device(80, 25);
    Console console(&device);
    Prepare(console, files);
  }
  for (auto _ : state) {
    bench::FloorTotals totals;
    for (const std::string& dir : c.dirs) bench::FloorListPath(dir, false, false, totals);
    bench::FloorReadWhole(c.data_file(), totals);
    benchmark::DoNotOptimize(totals.sum);
  }
}
BENCHMARK(BM_ReuseFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor of (a), in bare system calls: list every directory and open,
// measure, read the head of and close every file.
void BM_FirstRunFloor(benchmark::State& state) {
  Collection& c = TheCollection();
  for (auto _ : state) {
    bench::FloorTotals totals;
    for (const std::string& dir : c.dirs) bench::FloorListPath(dir, true, false, totals);
    if (totals.files != kFiles) state.SkipWithError("the floor did not find every file");
    benchmark::DoNotOptimize(totals.sum);
  }
}
BENCHMARK(BM_FirstRunFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace sonapick
