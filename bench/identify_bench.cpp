// The identification pass over 4096 generated files in 15 directories six
// levels deep, next to the floor that any pass must pay: open, fstat, one
// read of 2048 bytes and close, straight through libc. BM_PassAgainstFloor
// runs the two in turn and reports the ratio of their times (pass_per_floor).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/progress.h"
#include "bench/generated_collection.h"
#include "catalogue/catalogue.h"
#include "console/console.h"
#include "identify/identify.h"
#include "platform/files/dos_fs_posix.h"
#include "platform/terminal/memory_screen_device.h"

namespace sonapick {
namespace {

constexpr int kFiles = 4096;
constexpr int kDirs = 15;

struct Collection {
  Collection() {
    root = std::filesystem::temp_directory_path() /
           ("sonapick_identify_bench_" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::vector<std::vector<std::string>> names = bench::WriteCollection(root, kFiles, kDirs);
    std::vector<std::filesystem::path> where = bench::CollectionDirectories(root, kDirs);
    for (size_t d = 0; d < where.size(); ++d) {
      dirs.push_back(where[d].string());
      for (const std::string& name : names[d]) {
        catalogue.AddRecord(static_cast<uint16_t>(d), name, "");
        paths.push_back(dirs.back() + "/" + name);
      }
    }
  }
  ~Collection() { std::filesystem::remove_all(root); }

  MemoryScreenDevice screen;
  Console console{&screen};
  ProgressSpinner spinner{console};
  PosixFileSystem fs;
  Catalogue catalogue;
  std::filesystem::path root;
  std::vector<std::string> dirs;
  std::vector<std::string> paths;  // every file's host path, in catalogue order
};

Collection& Files() {
  static Collection collection;
  return collection;
}

// As the program runs it: the spinner and Esc before each file, Esc at
// intervals while one is read.
PassResult Pass(Collection& c) {
  return read_file_information_on_console(c.console, c.spinner, c.catalogue, c.dirs, c.fs);
}

// Open, length, one 2048-byte read, close, by host path, through libc.
int64_t Floor(const std::vector<std::string>& paths) {
  uint8_t buffer[2048];
  int64_t total = 0;
  for (const std::string& path : paths) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st;
    if (::fstat(fd, &st) == 0) total += st.st_size;
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) total += buffer[0];
    ::close(fd);
  }
  return total;
}

void BM_IdentificationPass(benchmark::State& state) {
  Collection& c = Files();
  for (auto _ : state) benchmark::DoNotOptimize(Pass(c));
  state.SetItemsProcessed(state.iterations() * c.catalogue.RecordCount);
  state.counters["files"] = static_cast<double>(c.catalogue.RecordCount);
}
BENCHMARK(BM_IdentificationPass)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_FloorOpenLengthReadClose(benchmark::State& state) {
  Collection& c = Files();
  for (auto _ : state) benchmark::DoNotOptimize(Floor(c.paths));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(c.paths.size()));
}
BENCHMARK(BM_FloorOpenLengthReadClose)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The pass and the floor in turn, each round timed on its own; the median
// of the rounds' ratios, so that a drift of the machine's speed cancels.
void BM_PassAgainstFloor(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  Collection& c = Files();
  std::vector<double> ratios;
  for (auto _ : state) {
    Clock::time_point t0 = Clock::now();
    benchmark::DoNotOptimize(Floor(c.paths));
    Clock::time_point t1 = Clock::now();
    benchmark::DoNotOptimize(Pass(c));
    Clock::time_point t2 = Clock::now();
    ratios.push_back(std::chrono::duration<double>(t2 - t1).count() /
                     std::chrono::duration<double>(t1 - t0).count());
  }
  std::sort(ratios.begin(), ratios.end());
  if (!ratios.empty()) state.counters["pass_per_floor"] = ratios[ratios.size() / 2];
}
BENCHMARK(BM_PassAgainstFloor)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace sonapick
