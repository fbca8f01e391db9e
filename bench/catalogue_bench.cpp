// The catalogue's work per key of the browser at 1,000, 4,096 and 100,000
// entries, each timed in turns with a floor that does the same job without
// the project's code, over the same names and titles:
//
//   AltS            ResetViews, SortMode toggled, SortCatalogue (either order)
//                   floor: std::sort of pointers to the same keys with strncmp
//   FindByName      a typed prefix of a name, or a text no name begins with
//   FindByHostName  floor: one strncmp (strncasecmp) a listed name, in list order
//   First...        the same right after the records changed, when the names
//                   are sorted again; floor: one walk of the list
//   Space           untagging the first of 10,000 tags (fewer in a smaller
//                   catalogue), tagging it again, and a page's tag numbers
//                   floor: the same on a plain vector of tags, found with std::find
//   RemoveEntry     Del's removal of the first listed entry
//                   floor: taking the record out of a plain vector of records
//
// Counters: us (the catalogue's median in microseconds), floor_us, ratio
// (the median of the paired ratios, ours over the floor's), and for AltS
// per_entry_ns, which stays flat when the cost grows linearly. Memory: the
// heap per record of a catalogue whose searches have been used (records,
// host names, views and both search indexes).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/ordering.h"

namespace sonapick {
namespace {

const uint16_t kSortModes[] = {ExtensionOrder, DescriptionOrder};

uint32_t Next(uint32_t& seed) {
  seed = seed * 1103515245u + 12345u;
  return seed >> 4;
}

// count records in count / 20 directories, the same on every run: 8.3 names
// of a few extensions, titles of which a quarter are a format's name (as for
// files without a title) and the rest alike in their first word, and host
// names of an artist and a title.
std::unique_ptr<Catalogue> MakeCatalogue(int count) {
  static const char* const kExtensions[] = {"MOD", "S3M", "669", "MID", "VOC", "WAV", "MED", "XM"};
  static const char* const kFormats[] = {"Generic 31 Ins Fmt MOD", "MIDI File", "WAVE Format"};
  auto c = std::make_unique<Catalogue>();
  c->reserve(static_cast<size_t>(count), static_cast<size_t>(count) * 40);
  uint32_t seed = 12345;
  for (int i = 0; i < count; ++i) {
    const uint32_t a = Next(seed), b = Next(seed);
    char name[16], host[64];
    std::snprintf(name, sizeof name, "S%07X.%s", a & 0xFFFFFFF, kExtensions[b & 7]);
    std::snprintf(host, sizeof host, "Artist %04u - Song title %06X.%s", b % 2000, a & 0xFFFFFF,
                  kExtensions[b & 7]);
    FileRecord* r = c->AddRecord(static_cast<uint16_t>(i / 20), name, host);
    if (b % 4 == 0) {
      std::snprintf(r->Description, sizeof r->Description, "%s", kFormats[(b >> 3) % 3]);
    } else {
      std::snprintf(r->Description, sizeof r->Description, "Song title %08X", a * 2654435761u);
    }
  }
  SortCatalogue(*c);
  return c;
}

double Seconds(auto&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

// Runs ours and the floor in turns, once each an iteration, and reports
// both medians and the median of their ratios; the iteration's time is ours.
void Paired(benchmark::State& state, auto&& ours, auto&& floor, int per_iteration = 1) {
  std::vector<double> own, low, ratio;
  for (auto _ : state) {
    const double a = Seconds(ours);
    const double b = Seconds(floor);
    state.SetIterationTime(a);
    own.push_back(a / per_iteration);
    low.push_back(b / per_iteration);
    ratio.push_back(a / b);
  }
  state.counters["us"] = Median(own) * 1e6;
  state.counters["floor_us"] = Median(low) * 1e6;
  state.counters["ratio"] = Median(ratio);
}

// The keys of each order as plain texts: the extension's 3 bytes and the
// name's 8 for ExtensionOrder, the title for DescriptionOrder.
std::vector<std::string> SortKeys(const Catalogue& c, uint16_t mode) {
  std::vector<std::string> keys;
  for (uint32_t i = 0; i < c.RecordCount; ++i) {
    const FileRecord& r = *c.Record(i);
    if (mode == ExtensionOrder) {
      const char* dot = std::strchr(r.FileName, '.');
      std::string key(dot ? dot + 1 : "", 0, 3);
      key.resize(3, '\0');
      key.append(r.FileName, std::min<size_t>(8, std::strlen(r.FileName)));
      keys.push_back(key);
    } else {
      keys.emplace_back(r.Description);
    }
  }
  return keys;
}

void BM_AltS(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const uint16_t mode = kSortModes[state.range(1)];
  state.SetLabel(mode == ExtensionOrder ? "to extension order" : "to description order");
  auto c = MakeCatalogue(count);
  const std::vector<std::string> keys = SortKeys(*c, mode);
  const size_t width = mode == ExtensionOrder ? 11 : 41;
  std::vector<const char*> pointers(keys.size());
  Paired(
      state,
      [&] {
        c->ResetViews();
        c->SortMode = mode;
        SortCatalogue(*c);
        benchmark::DoNotOptimize(c->OrderIndex.begin());
      },
      [&] {
        for (size_t i = 0; i < keys.size(); ++i) pointers[i] = keys[i].data();
        std::sort(pointers.begin(), pointers.end(),
                  [width](const char* a, const char* b) { return std::strncmp(a, b, width) < 0; });
        benchmark::DoNotOptimize(pointers.data());
      });
  state.counters["per_entry_ns"] = state.counters["us"] * 1000 / count;
}

// Texts as a user types them: the first one to five characters of a name
// (of one kind, folded for host names), and texts that no name begins with.
std::vector<std::string> TypedTexts(const Catalogue& c, SearchName which) {
  std::vector<std::string> texts;
  uint32_t seed = 99;
  for (int i = 0; i < 256; ++i) {
    const uint32_t r = Next(seed) % c.RecordCount;
    std::string name(c.searched_name(r, which));
    for (char& ch : name) ch = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
    texts.push_back(i % 4 == 3 ? name.substr(0, 3) + "~Q" : name.substr(0, 1 + i % 5));
  }
  return texts;
}

void Search(benchmark::State& state, SearchName which) {
  const int count = static_cast<int>(state.range(0));
  auto c = MakeCatalogue(count);
  const std::vector<std::string> texts = TypedTexts(*c, which);
  // The names in list order, as a walk meets them.
  std::vector<std::string> listed;
  for (uint32_t p = 0; p < c->RecordCount; ++p)
    listed.emplace_back(c->searched_name(c->OrderIndex[p], which));
  const bool fold = which == SearchName::HostName;
  Paired(
      state,
      [&] {
        for (const std::string& t : texts) {
          benchmark::DoNotOptimize(fold ? FindByHostName(*c, t) : FindByName(*c, t.c_str()));
        }
      },
      [&] {
        for (const std::string& t : texts) {
          size_t p = 0;
          while (p < listed.size() && (fold ? strncasecmp(listed[p].c_str(), t.c_str(), t.size())
                                            : std::strncmp(listed[p].c_str(), t.c_str(), t.size())))
            ++p;
          benchmark::DoNotOptimize(p);
        }
      },
      static_cast<int>(texts.size()));
}

void BM_FindByName(benchmark::State& state) {
  Search(state, SearchName::FileName);
}
void BM_FindByHostName(benchmark::State& state) {
  Search(state, SearchName::HostName);
}

// The first search after the records changed (a start, a host name set),
// which sorts the names again; the floor walks the list once.
void FirstSearch(benchmark::State& state, SearchName which) {
  const int count = static_cast<int>(state.range(0));
  auto c = MakeCatalogue(count);
  const bool fold = which == SearchName::HostName;
  std::vector<std::string> listed;
  for (uint32_t p = 0; p < c->RecordCount; ++p)
    listed.emplace_back(c->searched_name(c->OrderIndex[p], which));
  Paired(
      state,
      [&] {
        // A name set again makes the host names' order stale; an added and
        // removed record, the DOS names'.
        if (fold) {
          c->set_host_name(0, std::string(c->host_name(0)));
          benchmark::DoNotOptimize(FindByHostName(*c, "~Q"));
        } else {
          c->AddRecord(0, "NEW.MOD", "");
          c->RemoveRecord(c->RecordCount - 1);
          benchmark::DoNotOptimize(FindByName(*c, "~Q"));
        }
      },
      [&] {
        size_t p = 0;
        while (p < listed.size() && (fold ? strncasecmp(listed[p].c_str(), "~Q", 2)
                                          : std::strncmp(listed[p].c_str(), "~Q", 2)))
          ++p;
        benchmark::DoNotOptimize(p);
      });
}

void BM_FirstFindByName(benchmark::State& state) {
  FirstSearch(state, SearchName::FileName);
}
void BM_FirstFindByHostName(benchmark::State& state) {
  FirstSearch(state, SearchName::HostName);
}

void BM_Space(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const int tags = std::min(count, 10000);
  state.SetLabel(std::to_string(tags) + " tags");
  auto c = MakeCatalogue(count);
  std::vector<uint32_t> plain;
  for (int i = 0; i < tags; ++i) {
    c->AddTag(c->OrderIndex[static_cast<size_t>(i)]);
    plain.push_back(c->OrderIndex[static_cast<size_t>(i)]);
  }
  constexpr uint32_t kRows = 40;
  Paired(
      state,
      [&] {
        const uint32_t first = c->TagList[0];
        c->RemoveTag(first);
        c->AddTag(first);
        for (uint32_t p = 0; p < kRows; ++p)
          benchmark::DoNotOptimize(c->TagNumber(c->OrderIndex[p]));
      },
      [&] {
        const uint32_t first = plain.front();
        plain.erase(plain.begin());
        plain.push_back(first);
        for (uint32_t p = 0; p < kRows; ++p) {
          benchmark::DoNotOptimize(std::find(plain.begin(), plain.end(), c->OrderIndex[p]));
        }
      });
}

void BM_RemoveEntry(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  auto c = MakeCatalogue(count);
  std::vector<FileRecord> plain;
  for (uint32_t i = 0; i < c->RecordCount; ++i) plain.push_back(*c->Record(i));
  // The searches are in use, as in a browser that has searched before.
  FindByName(*c, "S");
  FindByHostName(*c, "A");
  Paired(
      state,
      [&] {
        RemoveEntry(*c, 0);
        benchmark::DoNotOptimize(c->OrderIndex.begin());
      },
      [&] {
        plain.erase(plain.begin());
        benchmark::DoNotOptimize(plain.data());
      });
  state.counters["left"] = static_cast<double>(c->RecordCount);
}

void BM_HeapPerRecord(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  double per_record = 0;
  for (auto _ : state) {
    const size_t before = mallinfo2().uordblks + mallinfo2().hblkhd;
    auto c = MakeCatalogue(count);
    FindByName(*c, "S");
    FindByHostName(*c, "A");
    const size_t after = mallinfo2().uordblks + mallinfo2().hblkhd;
    per_record = static_cast<double>(after - before) / count;
    benchmark::DoNotOptimize(c.get());
  }
  state.counters["bytes_per_record"] = per_record;
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int count : {1000, 4096, 100000}) b->Arg(count);
}
void SizesAndOrders(benchmark::internal::Benchmark* b) {
  for (int count : {1000, 4096, 100000})
    for (int mode : {0, 1}) b->Args({count, mode});
}

BENCHMARK(BM_AltS)->Apply(SizesAndOrders)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindByName)->Apply(Sizes)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindByHostName)->Apply(Sizes)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstFindByName)->Apply(Sizes)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstFindByHostName)->Apply(Sizes)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Space)->Apply(Sizes)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RemoveEntry)
    ->Apply(Sizes)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(200);
BENCHMARK(BM_HeapPerRecord)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sonapick
