#include "identify/identify.h"

#include <string>

#include "identify/readers.h"

namespace sonapick {

namespace {

// SizeKB: the length in KB, low 16 bits; 0 for an unknown length. The
// division is 64-bit so that a host file of 2 GiB or more is not negative.
uint16_t SizeInKB(int64_t length) {
  return length < 0 ? 0 : static_cast<uint16_t>(length / 1024);
}

}  // namespace

PassResult ReadFileInformation(Catalogue& catalogue, const std::vector<std::string>& dirs,
                               FileSystem& fs, const PassProgress& before_each_file) {
  std::string path;
  for (uint16_t index = 0; index < catalogue.RecordCount; ++index) {
    if (before_each_file && !before_each_file()) return PassResult::Stopped;

    FileRecord& record = *catalogue.Record(index);
    // A record whose directory is not in the list names no file: it is
    // treated like a file that cannot be opened.
    std::unique_ptr<File> file;
    if (record.DirIndex < dirs.size()) {
      path.assign(dirs[record.DirIndex]);
      path.push_back('/');
      path.append(record.FileName);
      file = fs.open_read(path);
    }
    int64_t length = file ? file->length() : -1;
    record.SizeKB = SizeInKB(length);
    if (!file) continue;
    IdentifyOpenFile(record, *file, length);
  }
  return PassResult::Completed;
}

}  // namespace sonapick
