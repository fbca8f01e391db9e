#include "catalogue/data_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "catalogue/formats.h"
#include "platform/files/paths.h"

namespace sonapick {
namespace {

constexpr DataFileProblem kUnsupported = DataFileProblem::Unsupported;
constexpr DataFileProblem kInvalid = DataFileProblem::Invalid;

// How many bytes of a stored record each structure version carries; the
// rest of the 80-byte record starts zero.
struct Version {
  uint8_t major;
  uint8_t minor;
  size_t record_size;
  DataFileStatus result;
};
constexpr std::array<Version, 3> kVersions{{
    {1, 0, 60, DataFileStatus::Converted},
    {2, 0, 61, DataFileStatus::Converted},
    {2, 1, DataFileRecordSize, DataFileStatus::Current},
}};

const Version* FindVersion(uint8_t major, uint8_t minor) {
  for (const Version& v : kVersions) {
    if (v.major == major && v.minor == minor) return &v;
  }
  return nullptr;
}

// Reads exactly count bytes; false when the file ends first.
bool ReadExact(File& file, void* buffer, size_t count) {
  return file.read_full(buffer, count) == count;
}

bool ReadInt16(File& file, int16_t& value) {
  uint8_t bytes[2];
  if (!ReadExact(file, bytes, 2)) return false;
  value = static_cast<int16_t>(bytes[0] | (bytes[1] << 8));
  return true;
}

void PutInt16(uint8_t* out, int16_t value) {
  auto v = static_cast<uint16_t>(value);
  out[0] = static_cast<uint8_t>(v & 0xFF);
  out[1] = static_cast<uint8_t>(v >> 8);
}

bool WriteAll(File& file, const void* buffer, size_t count) {
  return file.write(buffer, count) == count;
}

// A record's FileName names a file inside its directory: one plain name. Any
// other text ("", ".", "..", a path) would let a re-reading, a player or a
// deletion reach another file.
bool IsPlainName(const char* name) {
  const std::string_view text(name);
  return !text.empty() && text != "." && text != ".." && text.find('/') == std::string_view::npos;
}

// Whether the file at path holds exactly these bytes.
bool HoldsExactly(FileSystem& fs, std::string_view path, const uint8_t* bytes, size_t size) {
  std::unique_ptr<File> file = fs.open_own(path);
  if (file == nullptr || file->length() != static_cast<int64_t>(size)) return false;
  std::unique_ptr<uint8_t[]> held(new (std::nothrow) uint8_t[size + 1]);
  // One byte more is asked for, so that a file grown since its length was
  // taken does not pass.
  return held != nullptr && file->read_full(held.get(), size + 1) == size &&
         std::memcmp(held.get(), bytes, size) == 0;
}

// The file a new data file is written to before it takes the data file's
// place: beside it, so that the move stays on one file system, and hidden,
// so that a scan of that directory never lists it.
std::string new_file_beside(std::string_view data_file) {
  const PathParts parts = split_path(data_file);
  return parts.drive + parts.dir + "." + parts.name + parts.ext + ".new";
}

// Everything past the header, read into temporaries so that a refused file
// leaves the caller's catalogue and directory list as they were.
struct Staged {
  std::vector<std::string> dirs;
  uint16_t count = 0;
  std::unique_ptr<FileRecord[]> records;  // the records as read, in file order
  // Records for the positions from have_records up, where the catalogue has
  // none to be overwritten.
  uint16_t have_records = 0;
  std::unique_ptr<std::unique_ptr<FileRecord>[]> more;
};

// None when the file was read into staged, else why it is refused.
DataFileProblem ReadBody(File& file, const Version& version, Staged& staged) {
  int16_t dir_count;
  if (!ReadInt16(file, dir_count)) return kInvalid;
  if (dir_count < 0 || dir_count > DataFileMaxDirs) return kUnsupported;
  std::array<char, DataFileDirSlot * DataFileMaxDirs> block{};
  if (!ReadExact(file, block.data(), DataFileDirSlot * dir_count)) return kInvalid;
  for (int k = 0; k < dir_count; ++k) {
    const char* path = block.data() + DataFilePathStride * k;
    const void* end = std::memchr(path, '\0', DataFilePathStride);
    // Writers end every path within its 144 bytes; a path that runs on is
    // damage, and cutting it would name some other directory.
    if (end == nullptr) return kInvalid;
    staged.dirs.emplace_back(path, static_cast<const char*>(end) - path);
  }

  int16_t record_count;
  if (!ReadInt16(file, record_count)) return kInvalid;
  if (record_count < 0 || record_count > MaxRecords) return kUnsupported;
  // Each record is filled below: its stored bytes, then zeros.
  staged.records.reset(new (std::nothrow) FileRecord[record_count]);
  if (staged.records == nullptr) return kUnsupported;

  // All records in one read: a full catalogue is a few hundred kilobytes.
  const size_t stored_size = static_cast<size_t>(record_count) * version.record_size;
  std::unique_ptr<uint8_t[]> stored(new (std::nothrow) uint8_t[stored_size + 1]);
  if (stored == nullptr) return kUnsupported;
  if (!ReadExact(file, stored.get(), stored_size)) return kInvalid;
  for (int i = 0; i < record_count; ++i) {
    FileRecord& record = staged.records[i];
    std::memcpy(&record, stored.get() + static_cast<size_t>(i) * version.record_size,
                version.record_size);
    std::memset(reinterpret_cast<uint8_t*>(&record) + version.record_size, 0,
                sizeof(FileRecord) - version.record_size);
    if (version.record_size <= offsetof(FileRecord, Format)) record.Format = FormatPending;
    // A record that names no directory of the file, or a format without an
    // entry in the format tables, cannot be used: the file is refused and
    // the caller rebuilds the catalogue.
    if (record.DirIndex >= dir_count) return kInvalid;
    if (!IsFormatId(record.Format) && record.Format != FormatPending) return kInvalid;
    // Texts are cut inside their fields so that they always end there.
    record.FileName[sizeof(record.FileName) - 1] = '\0';
    record.Description[sizeof(record.Description) - 1] = '\0';
    if (!IsPlainName(record.FileName)) return kInvalid;
  }
  // The catalogue's own records are overwritten; only positions it has no
  // record for need new ones, made now so that nothing can fail later.
  if (record_count > staged.have_records) {
    const int more = record_count - staged.have_records;
    staged.more.reset(new (std::nothrow) std::unique_ptr<FileRecord>[more]);
    if (staged.more == nullptr) return kUnsupported;
    for (int i = 0; i < more; ++i) {
      staged.more[i].reset(new (std::nothrow) FileRecord{});
      if (staged.more[i] == nullptr) return kUnsupported;
    }
  }
  staged.count = static_cast<uint16_t>(record_count);
  return DataFileProblem::None;
}

}  // namespace

DataFileRead ReadDataFile(Catalogue& catalogue, std::vector<std::string>& dirs, FileSystem& fs,
                          std::string_view data_file) {
  DataFileRead read;
  auto refuse = [&read](DataFileProblem problem) {
    read.problem = problem;
    return read;
  };
  std::unique_ptr<File> file = fs.open_own(data_file);
  if (file == nullptr) return refuse(kUnsupported);

  uint8_t header[DataFileHeaderSize] = {};
  const size_t got = file->read_full(header, sizeof(header));
  if (got < sizeof(DataFileMagic) || std::memcmp(header, DataFileMagic, sizeof(DataFileMagic)) != 0)
    return refuse(kInvalid);
  // The magic is there but the version bytes are not: the file ends early.
  if (got < sizeof(header)) return refuse(kInvalid);

  read.version_read = true;
  read.major = header[8];
  read.minor = header[9];
  const Version* version = FindVersion(read.major, read.minor);
  if (version == nullptr) return refuse(kUnsupported);

  Staged staged;
  staged.have_records = catalogue.RecordCount;
  if (DataFileProblem problem = ReadBody(*file, *version, staged); problem != DataFileProblem::None)
    return refuse(problem);

  for (uint16_t i = 0; i < staged.count; ++i) {
    std::unique_ptr<FileRecord>& slot = catalogue.RecordTable[i];
    if (i >= staged.have_records) slot = std::move(staged.more[i - staged.have_records]);
    *slot = staged.records[i];
    catalogue.OrderIndex[i] = i;
  }
  for (uint16_t i = staged.count; i < staged.have_records; ++i) catalogue.RecordTable[i].reset();
  catalogue.RecordCount = staged.count;
  // Positions past the new records would otherwise keep indexes of the old
  // catalogue.
  std::fill(catalogue.OrderIndex.begin() + staged.count, catalogue.OrderIndex.end(), NoEntry);
  dirs = std::move(staged.dirs);
  read.status = version->result;
  return read;
}

bool WriteDataFile(const Catalogue& catalogue, const std::vector<std::string>& dirs, FileSystem& fs,
                   std::string_view data_file) {
  const uint16_t count = catalogue.RecordCount;
  // The records go out in list order; an order that does not name every
  // record would lose some, so such a catalogue is not written at all.
  for (uint16_t i = 0; i < count; ++i) {
    if (catalogue.Record(catalogue.OrderIndex[i]) == nullptr) return false;
  }
  if (dirs.size() > DataFileMaxDirs) return false;

  // The whole file in memory: a full catalogue is a few hundred kilobytes.
  const size_t size = DataFileHeaderSize + 2 + DataFileDirSlot * dirs.size() + 2 +
                      static_cast<size_t>(DataFileRecordSize) * count;
  std::unique_ptr<uint8_t[]> image(new (std::nothrow) uint8_t[size]{});
  if (image == nullptr) return false;
  std::memcpy(image.get(), DataFileMagic, sizeof(DataFileMagic));
  image[8] = 2;
  image[9] = 1;
  PutInt16(image.get() + 10, static_cast<int16_t>(dirs.size()));
  uint8_t* block = image.get() + 12;
  for (size_t k = 0; k < dirs.size(); ++k) {
    size_t n = std::min(dirs[k].size(), DataFilePathStride - 1);
    n = std::find(dirs[k].begin(), dirs[k].begin() + n, '\0') - dirs[k].begin();
    std::memcpy(block + DataFilePathStride * k, dirs[k].data(), n);
  }
  uint8_t* records = block + DataFileDirSlot * dirs.size();
  PutInt16(records, static_cast<int16_t>(count));
  records += 2;
  for (uint16_t i = 0; i < count; ++i) {
    std::memcpy(records + static_cast<size_t>(DataFileRecordSize) * i,
                catalogue.Record(catalogue.OrderIndex[i]), DataFileRecordSize);
  }

  // A data file that holds these bytes already is left as it is: writing
  // it again would change nothing but cost the writes and the move (which
  // some file systems make wait for the new file's blocks).
  if (HoldsExactly(fs, data_file, image.get(), size)) return true;

  // Written in full to a new file first: an interrupted write (a kill, a
  // full disk) leaves the old data file as it was, and the move replaces a
  // link named as the data file instead of writing through it. A new file
  // left over by an interrupted run is taken away first.
  const std::string new_file = new_file_beside(data_file);
  std::unique_ptr<File> file = fs.create_new(new_file, NewFileAccess::kShared);
  if (file == nullptr && fs.remove(new_file))
    file = fs.create_new(new_file, NewFileAccess::kShared);
  if (file == nullptr) return false;
  const bool ok = WriteAll(*file, image.get(), size);
  file.reset();
  if (ok && fs.rename(new_file, data_file)) return true;
  fs.remove(new_file);
  return false;
}

}  // namespace sonapick
