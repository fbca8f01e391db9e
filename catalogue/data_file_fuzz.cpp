// Any bytes as a data file: the reader either refuses them and leaves the
// catalogue as it was, or yields a catalogue that keeps every invariant (no
// file name reaches outside its directory) and survives a write and a second
// read unchanged.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/data_file.h"
#include "catalogue/formats.h"
#include "platform/files/memory_file_system.h"

namespace sonapick {
namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckInvariants(const Catalogue& c, const std::vector<std::string>& dirs) {
  Check(dirs.size() <= MaxCatalogueDirs);
  Check(c.OrderIndex.size() == c.RecordCount);
  for (uint32_t p = 0; p <= c.RecordCount; ++p) {
    Check(c.OrderIndex[p] == (p < c.RecordCount ? p : NoEntry));
  }
  for (uint32_t i = 0; i <= c.RecordCount; ++i) {
    const FileRecord* r = c.Record(i);
    Check((r != nullptr) == (i < c.RecordCount));
    if (r == nullptr) continue;
    Check(r->DirIndex < dirs.size());
    Check(is_plain_host_name(c.host_name(i)));
    Check(std::memchr(r->FileName, 0, sizeof(r->FileName)) != nullptr);
    // A name that could leave its directory is never accepted.
    const std::string_view name(r->FileName);
    Check(!name.empty() && name != "." && name != ".." && name.find('/') == name.npos);
    Check(std::memchr(r->Description, 0, sizeof(r->Description)) != nullptr);
    Check(IsFormatId(r->Format) || r->Format == FormatPending);
  }
}

}  // namespace
}  // namespace sonapick

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace sonapick;
  MemoryFileSystem fs;
  fs.add_file("/CFG/SONAPICK.DAT", MemoryFileSystem::Bytes(data, data + size));
  auto catalogue = std::make_unique<Catalogue>();
  const FileRecord* old = catalogue->AddRecord(0, "OLD.MOD", "old.mod");
  catalogue->list_in_table_order();
  std::vector<std::string> dirs = {"/OLD"};

  const DataFileRead read = ReadDataFile(*catalogue, dirs, fs, "/CFG/SONAPICK.DAT");
  if (read.status == DataFileStatus::Refused) {
    Check(read.problem != DataFileProblem::None);
    Check(catalogue->RecordCount == 1 && catalogue->Record(0) == old);
    Check(catalogue->host_name(0) == "old.mod");
    Check(dirs == std::vector<std::string>{"/OLD"});
    return 0;
  }
  Check(read.problem == DataFileProblem::None);
  CheckInvariants(*catalogue, dirs);

  // What was accepted can be stored and comes back byte for byte.
  Check(WriteDataFile(*catalogue, dirs, fs, "/CFG/AGAIN.DAT"));
  auto again = std::make_unique<Catalogue>();
  std::vector<std::string> again_dirs;
  Check(ReadDataFile(*again, again_dirs, fs, "/CFG/AGAIN.DAT").status == DataFileStatus::Current);
  Check(again_dirs == dirs);
  Check(again->RecordCount == catalogue->RecordCount);
  const bool open = data_file_version_for(*catalogue, dirs).major == 3;
  for (uint32_t i = 0; i < again->RecordCount; ++i) {
    Check(std::memcmp(again->Record(i), catalogue->Record(i), sizeof(FileRecord)) == 0);
    // Only structure 3.0 keeps host names.
    Check(again->host_name(i) == (open ? catalogue->host_name(i) : ""));
  }
  return 0;
}
