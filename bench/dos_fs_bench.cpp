// Listing and resolving every file of one large directory through the DOS
// view of the host file system. Counters: directory_reads per iteration
// (expected 1 for a cold cache, 0 for a warm one) and the time per file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/dos_fs_posix.h"

namespace sonapick {
namespace {

constexpr int kFiles = 4096;

// 4096 files: half with long names that need aliases, half valid 8.3 names in
// lower case. Built once, removed at exit.
struct Fixture {
  Fixture() {
    char templ[] = "/tmp/dosfs_bench_XXXXXX";
    if (::mkdtemp(templ) == nullptr) std::abort();
    dir = templ;
    for (int i = 0; i < kFiles; ++i) {
      char name[64];
      if (i % 2 == 0)
        std::snprintf(name, sizeof name, "Track %04d - a rather long title.mod", i);
      else
        std::snprintf(name, sizeof name, "t%07d.mod", i);
      std::ofstream(dir + "/" + name) << "x";
    }
    // Listings of a directory changed moments ago are not cached; let it age.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  ~Fixture() { std::filesystem::remove_all(dir); }
  std::string dir;
};

const std::string& fixture_dir() {
  static const Fixture fixture;
  return fixture.dir;
}

std::vector<std::string> list_all(PosixFileSystem& fs, const std::string& dir) {
  std::vector<std::string> names;
  fs.search(dir + "/*.MOD", SearchKind::kPlainFiles, [&names](std::string_view name) {
    names.emplace_back(name);
    return true;
  });
  return names;
}

void report(benchmark::State& state, size_t files, int64_t reads) {
  state.counters["files"] = static_cast<double>(files);
  state.counters["directory_reads"] =
      benchmark::Counter(static_cast<double>(reads), benchmark::Counter::kAvgIterations);
  state.counters["time_per_file"] =
      benchmark::Counter(static_cast<double>(files), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

// A fresh file system per iteration: list the directory, then resolve and
// open every listed DOS name.
void BM_ListResolveOpenColdCache(benchmark::State& state) {
  const std::string& dir = fixture_dir();
  size_t files = 0;
  int64_t reads = 0;
  for (auto _ : state) {
    PosixFileSystem fs;
    std::vector<std::string> names = list_all(fs, dir);
    for (const std::string& name : names) {
      std::unique_ptr<File> file = fs.open_read(dir + "/" + name);
      benchmark::DoNotOptimize(file);
    }
    files = names.size();
    reads += fs.directory_reads();
  }
  if (files != kFiles) state.SkipWithError("not every file was listed");
  report(state, files, reads);
}
BENCHMARK(BM_ListResolveOpenColdCache)->Unit(benchmark::kMillisecond);

// One file system for all iterations: resolving comes from the cached listing.
void BM_ResolveWarmCache(benchmark::State& state) {
  const std::string& dir = fixture_dir();
  PosixFileSystem fs;
  std::vector<std::string> names = list_all(fs, dir);
  int64_t before = fs.directory_reads();
  for (auto _ : state) {
    for (const std::string& name : names) benchmark::DoNotOptimize(fs.resolve(dir + "/" + name));
  }
  report(state, names.size(), fs.directory_reads() - before);
}
BENCHMARK(BM_ResolveWarmCache)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sonapick
