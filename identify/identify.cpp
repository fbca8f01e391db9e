#include "identify/identify.h"

#include <algorithm>
#include <string>
#include <vector>

#include "identify/readers.h"
#include "platform/files/paths.h"

namespace sonapick {

namespace {

// SizeKB: the length in KB, low 16 bits; 0 for an unknown length. The
// division is 64-bit so that a host file of 2 GiB or more is not negative.
uint16_t SizeInKB(int64_t length) {
  return length < 0 ? 0 : static_cast<uint16_t>(length / 1024);
}

// An open file whose reads first ask the caller whether to go on, all but
// the first (the header's, which follows the check before each file at
// once). Once told to stop it reads nothing more, so that the reader at work
// runs out of bytes and ends at once.
class StoppableFile : public File {
 public:
  StoppableFile(File& file, const PassCheck& keep_going) : file_(file), keep_going_(keep_going) {}

  bool stopped() const { return stopped_; }

  int64_t length() override { return file_.length(); }
  bool seek(int64_t offset) override { return go_on() && file_.seek(offset); }
  int64_t tell() override { return file_.tell(); }
  size_t read(void* buffer, size_t count) override {
    return go_on() ? file_.read(buffer, count) : 0;
  }
  size_t read_at(int64_t offset, void* buffer, size_t count) override {
    return go_on() ? file_.read_at(offset, buffer, count) : 0;
  }
  size_t write(const void*, size_t) override { return 0; }

 private:
  bool go_on() {
    if (first_) {
      first_ = false;
    } else if (!stopped_ && !keep_going_()) {
      stopped_ = true;
    }
    return !stopped_;
  }

  File& file_;
  const PassCheck& keep_going_;
  bool first_ = true;
  bool stopped_ = false;
};

// The records directory by directory, each directory's in record order: a
// pass then takes each folder's files one after another, as they lie,
// whatever order the list keeps them in. Nothing when they come so already.
std::vector<uint32_t> in_directory_order(const Catalogue& catalogue) {
  uint32_t dirs = 0;
  bool grouped = true;
  for (uint32_t i = 0; i < catalogue.RecordCount; ++i) {
    const uint32_t dir = catalogue.Record(i)->DirIndex;
    if (dir + 1 < dirs) grouped = false;
    dirs = std::max(dirs, dir + 1);
  }
  if (grouped) return {};
  std::vector<uint32_t> start(dirs + 1, 0);
  for (uint32_t i = 0; i < catalogue.RecordCount; ++i) ++start[catalogue.Record(i)->DirIndex + 1];
  for (uint32_t d = 0; d < dirs; ++d) start[d + 1] += start[d];
  std::vector<uint32_t> order(catalogue.RecordCount);
  for (uint32_t i = 0; i < catalogue.RecordCount; ++i)
    order[start[catalogue.Record(i)->DirIndex]++] = i;
  return order;
}

}  // namespace

PassResult ReadFileInformation(Catalogue& catalogue, const std::vector<std::string>& dirs,
                               FileSystem& fs, const PassProgress& before_each_file,
                               const PassCheck& while_reading) {
  PassScope pass(fs);
  const std::vector<uint32_t> order = in_directory_order(catalogue);
  std::string path;  // of the file at hand, its room kept from one to the next
  for (uint32_t place = 0; place < catalogue.RecordCount; ++place) {
    const uint32_t index = order.empty() ? place : order[place];
    if (before_each_file && !before_each_file()) return PassResult::Stopped;

    FileRecord& record = *catalogue.Record(index);
    // A record whose directory is not in the list names no file: it is
    // treated like a file that cannot be opened.
    std::unique_ptr<File> file;
    if (record.DirIndex < dirs.size()) {
      // By its name on disk where it is known: found at once, alias or not.
      assign_joined_path(path, dirs[record.DirIndex], catalogue.name_on_disk(index));
      file = fs.open_read(path);
    }
    int64_t length = file ? file->length() : -1;
    const FileRecord before = record;
    record.SizeKB = SizeInKB(length);
    if (!file) continue;
    if (!while_reading) {
      IdentifyOpenFile(record, *file, length);
      continue;
    }
    StoppableFile stoppable(*file, while_reading);
    IdentifyOpenFile(record, stoppable, length);
    if (stoppable.stopped()) {
      record = before;
      return PassResult::Stopped;
    }
  }
  return PassResult::Completed;
}

}  // namespace sonapick
