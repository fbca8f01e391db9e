// Ordering and name search over a full catalogue of 4096 records.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>

#include "catalogue/catalogue.h"
#include "catalogue/ordering.h"

namespace sonapick {
namespace {

// 4096 records with names and descriptions in no particular order, the same
// on every run.
std::unique_ptr<Catalogue> FullCatalogue() {
  static const char* const kExtensions[] = {"MOD", "S3M", "669", "MID", "VOC", "WAV", "MED", "STM"};
  auto c = std::make_unique<Catalogue>();
  uint32_t seed = 12345;
  for (int i = 0; i < MaxRecords; ++i) {
    seed = seed * 1103515245u + 12345u;
    char name[32];
    std::snprintf(name, sizeof name, "S%07X.%s", static_cast<unsigned>(seed >> 4) & 0xFFFFFFF,
                  kExtensions[(seed >> 28) & 7]);
    FileRecord* r = c->AddRecord(0, name);
    std::snprintf(r->Description, sizeof r->Description, "Song title %08X",
                  static_cast<unsigned>(seed * 2654435761u));
  }
  return c;
}

void SortInOrder(benchmark::State& state, uint16_t mode) {
  auto c = FullCatalogue();
  c->SortMode = mode;
  for (auto _ : state) {
    SortCatalogue(*c);
    benchmark::DoNotOptimize(c->OrderIndex.data());
  }
  state.SetItemsProcessed(state.iterations() * c->RecordCount);
}

void BM_SortByExtension(benchmark::State& state) {
  SortInOrder(state, ExtensionOrder);
}
void BM_SortByDescription(benchmark::State& state) {
  SortInOrder(state, DescriptionOrder);
}

// A text that no name begins with, so the search walks every entry.
void BM_FindByName(benchmark::State& state) {
  auto c = FullCatalogue();
  SortCatalogue(*c);
  for (auto _ : state) benchmark::DoNotOptimize(FindByName(*c, "S8ZZ"));
  state.SetItemsProcessed(state.iterations() * c->RecordCount);
}

BENCHMARK(BM_SortByExtension)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SortByDescription)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindByName)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sonapick
