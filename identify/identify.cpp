#include "identify/identify.h"

#include <string>

#include "console/console.h"
#include "identify/readers.h"

namespace sonapick {

namespace {

constexpr uint16_t kEscKey = 0x011B;

// SizeKB: the length in KB, low 16 bits; 0 for an unknown length. The
// division is 64-bit so that a host file of 2 GiB or more is not negative.
uint16_t SizeInKB(int64_t length) {
  return length < 0 ? 0 : static_cast<uint16_t>(length / 1024);
}

}  // namespace

char ProgressSpinner[3] = {'/', '\b', '\0'};

void PrintProgressSpinner() {
  cputs(ProgressSpinner);
  switch (ProgressSpinner[0]) {
    case '/':
      ProgressSpinner[0] = '-';
      break;
    case '-':
      ProgressSpinner[0] = '\\';
      break;
    case '\\':
      ProgressSpinner[0] = '|';
      break;
    default:
      ProgressSpinner[0] = '/';
      break;
  }
}

int ReadFileInformation(Catalogue& catalogue, const std::vector<std::string>& dirs,
                        FileSystem& fs) {
  std::string path;
  for (uint16_t index = 0; index < catalogue.RecordCount; ++index) {
    if (pollkey() == kEscKey) return 1;
    PrintProgressSpinner();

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
  return 0;
}

}  // namespace sonapick
