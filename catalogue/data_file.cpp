#include "catalogue/data_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <utility>

#include "catalogue/formats.h"
#include "platform/files/paths.h"

namespace sonapick {
namespace {

constexpr DataFileProblem kNone = DataFileProblem::None;
constexpr DataFileProblem kUnsupported = DataFileProblem::Unsupported;
constexpr DataFileProblem kInvalid = DataFileProblem::Invalid;

// The two ways the structures lay out what follows the header.
enum class Layout {
  Fixed,  // 1.0 to 2.1: 16-bit counts, paths in 144-byte places
  Open,   // 3.0: 32-bit counts and lengths, texts of any length
};

// Each structure version: its layout, how many bytes of a record it
// carries (the rest of the 80-byte record starts zero), and what a reading
// of it gives.
struct Version {
  uint8_t major;
  uint8_t minor;
  Layout layout;
  size_t record_size;
  DataFileStatus result;
};
constexpr std::array<Version, 4> kVersions{{
    {1, 0, Layout::Fixed, 60, DataFileStatus::Converted},
    {2, 0, Layout::Fixed, 61, DataFileStatus::Converted},
    {2, 1, Layout::Fixed, DataFileRecordSize, DataFileStatus::Current},
    {3, 0, Layout::Open, DataFileRecordSize, DataFileStatus::Current},
}};
constexpr DataFileVersion kFixedVersion{2, 1};
constexpr DataFileVersion kOpenVersion{3, 0};

const Version* find_version(uint8_t major, uint8_t minor) {
  for (const Version& v : kVersions) {
    if (v.major == major && v.minor == minor) return &v;
  }
  return nullptr;
}

// Records are read and checked this many at a time.
constexpr size_t kRecordsAtOnce = 1024;
// Blocks of text are read in pieces of at most this size, so that memory
// follows the bytes that are really there, not a count a damaged file names.
constexpr size_t kBlockPiece = size_t{1} << 20;
// The writer hands out and compares the file in pieces of this size.
constexpr size_t kWritePiece = size_t{64} << 10;

// Reads exactly count bytes; false when the file ends first.
bool read_exact(File& file, void* buffer, size_t count) {
  return file.read_full(buffer, count) == count;
}

// A 64-bit digest of a run of bytes, the same however the run is handed
// over in pieces: eight bytes at a time, each word mixed in by a bijection
// of the state, so that runs that differ in one word never agree.
class Digest {
 public:
  void add(const uint8_t* bytes, size_t count) {
    length_ += count;
    while (count > 0) {
      const size_t n = std::min(count, sizeof word_ - used_);
      std::memcpy(word_ + used_, bytes, n);
      used_ += n;
      bytes += n;
      count -= n;
      if (used_ == sizeof word_) mix_word();
    }
  }
  DataFileSeen seen() {
    if (used_ > 0) {
      std::memset(word_ + used_, 0, sizeof word_ - used_);
      mix_word();
    }
    return {static_cast<int64_t>(length_), state_ ^ length_};
  }

 private:
  void mix_word() {
    uint64_t w;
    std::memcpy(&w, word_, sizeof w);
    state_ = (state_ ^ w) * 0x9E3779B97F4A7C15u;
    state_ ^= state_ >> 29;
    used_ = 0;
  }

  uint64_t state_ = 0x243F6A8885A308D3u;
  uint64_t length_ = 0;
  uint8_t word_[8] = {};
  size_t used_ = 0;
};

// A file read through, every byte read going into a digest in order.
class DigestedFile final : public File {
 public:
  explicit DigestedFile(File& file) : file_(file) {}
  int64_t length() override { return file_.length(); }
  bool seek(int64_t) override { return false; }  // the digest is of a run in order
  int64_t tell() override { return file_.tell(); }
  size_t read(void* buffer, size_t count) override {
    const size_t got = file_.read(buffer, count);
    digest_.add(static_cast<const uint8_t*>(buffer), got);
    return got;
  }
  size_t write(const void*, size_t) override { return 0; }
  // What was read, as long as it was the whole file; else nothing.
  DataFileSeen seen() {
    const DataFileSeen seen = digest_.seen();
    return seen.length == file_.length() ? seen : DataFileSeen{};
  }

 private:
  File& file_;
  Digest digest_;
};

uint32_t little_endian(const uint8_t* bytes, size_t width) {
  uint32_t value = 0;
  for (size_t k = width; k-- > 0;) value = value << 8 | bytes[k];
  return value;
}

bool read_int16(File& file, int16_t& value) {
  uint8_t bytes[2];
  if (!read_exact(file, bytes, 2)) return false;
  value = static_cast<int16_t>(little_endian(bytes, 2));
  return true;
}

// How many more bytes the file holds, when it can tell.
std::optional<uint64_t> bytes_left(File& file) {
  const int64_t length = file.length();
  const int64_t at = file.tell();
  if (length < 0 || at < 0 || at > length) return std::nullopt;
  return static_cast<uint64_t>(length - at);
}

// A record's FileName names a file inside its directory: one plain name. Any
// other text ("", ".", "..", a path) would let a re-reading, a player or a
// deletion reach another file.
bool is_plain_name(const char* name) {
  const std::string_view text(name);
  return !text.empty() && text != "." && text != ".." && text.find('/') == std::string_view::npos;
}

// A directory path as the file keeps it: up to its first NUL.
std::string_view stored_path(const std::string& path) {
  return std::string_view(path.c_str());
}

// Everything past the header, read into temporaries so that a refused file
// leaves the caller's catalogue and directory list as they were.
struct Staged {
  std::vector<std::string> dirs;
  CatalogueRecords records;
};

// Checks a record as read (its bytes past the version's size zero) and
// makes its texts end inside their fields; false when it cannot be used.
bool check_record(FileRecord& record, size_t size, size_t dir_count) {
  if (size <= offsetof(FileRecord, Format)) record.Format = FormatPending;
  // A record that names no directory of the file, or a format without an
  // entry in the format tables, cannot be used: the file is refused and
  // the caller rebuilds the catalogue.
  if (record.DirIndex >= dir_count) return false;
  if (!IsFormatId(record.Format) && record.Format != FormatPending) return false;
  // Texts are cut inside their fields so that they always end there.
  record.FileName[sizeof(record.FileName) - 1] = '\0';
  record.Description[sizeof(record.Description) - 1] = '\0';
  return is_plain_name(record.FileName);
}

// Reads count stored records of the version's size into records, checking
// each; None, or why the file is refused.
DataFileProblem read_records(File& file, const Version& version, uint32_t count, size_t dir_count,
                             std::vector<FileRecord>& records) {
  const size_t size = version.record_size;
  // Room for what the file can hold, at most the count: a count larger than
  // the file costs no memory.
  const std::optional<uint64_t> left = bytes_left(file);
  records.reserve(left ? std::min<uint64_t>(count, *left / size) : std::min<size_t>(count, 65536));
  if (size == sizeof(FileRecord)) {
    // Stored as they are kept: read straight into their places, a piece at
    // a time, so that the table grows only with what the file holds.
    for (uint32_t done = 0; done < count;) {
      const size_t n = std::min<size_t>(kRecordsAtOnce, count - done);
      records.resize(done + n);
      if (!read_exact(file, records.data() + done, n * size)) return kInvalid;
      for (size_t i = done; i < done + n; ++i)
        if (!check_record(records[i], size, dir_count)) return kInvalid;
      done += static_cast<uint32_t>(n);
    }
    return kNone;
  }
  std::vector<uint8_t> stored(kRecordsAtOnce * size);
  for (uint32_t done = 0; done < count;) {
    const size_t n = std::min<size_t>(kRecordsAtOnce, count - done);
    if (!read_exact(file, stored.data(), n * size)) return kInvalid;
    for (size_t i = 0; i < n; ++i) {
      FileRecord record{};
      std::memcpy(&record, stored.data() + i * size, size);
      if (!check_record(record, size, dir_count)) return kInvalid;
      records.push_back(record);
    }
    done += static_cast<uint32_t>(n);
  }
  return kNone;
}

// Reads a block of size bytes; false when the file ends first.
bool read_block(File& file, uint32_t size, std::string& block) {
  const std::optional<uint64_t> left = bytes_left(file);
  if (left && *left < size) return false;
  if (left) block.reserve(size);
  while (block.size() < size) {
    const size_t have = block.size();
    const size_t n = std::min<size_t>(kBlockPiece, size - have);
    block.resize(have + n);
    if (!read_exact(file, block.data() + have, n)) return false;
  }
  return true;
}

// Structures 1.0 to 2.1.
DataFileProblem read_fixed_body(File& file, const Version& version, Staged& staged) {
  int16_t dir_count;
  if (!read_int16(file, dir_count)) return kInvalid;
  if (dir_count < 0 || dir_count > DataFileMaxDirs) return kUnsupported;
  std::array<char, DataFileDirSlot * DataFileMaxDirs> block{};
  if (!read_exact(file, block.data(), DataFileDirSlot * static_cast<size_t>(dir_count)))
    return kInvalid;
  for (int k = 0; k < dir_count; ++k) {
    const char* path = block.data() + DataFilePathStride * k;
    const void* end = std::memchr(path, '\0', DataFilePathStride);
    // Writers end every path within its 144 bytes; a path that runs on is
    // damage, and cutting it would name some other directory.
    if (end == nullptr) return kInvalid;
    staged.dirs.emplace_back(path, static_cast<const char*>(end) - path);
  }

  int16_t record_count;
  if (!read_int16(file, record_count)) return kInvalid;
  if (record_count < 0 || static_cast<uint32_t>(record_count) > DataFileMaxRecords)
    return kUnsupported;
  const auto count = static_cast<uint32_t>(record_count);
  if (DataFileProblem problem =
          read_records(file, version, count, staged.dirs.size(), staged.records.records);
      problem != kNone)
    return problem;
  // No host names: the records have them empty until they are learnt.
  staged.records.host_names.reserve(count, 0);
  for (uint32_t i = 0; i < count; ++i) staged.records.host_names.append({});
  return kNone;
}

// Structure 3.0.
DataFileProblem read_open_body(File& file, const Version& version, Staged& staged) {
  uint8_t counts[DataFileOpenHeaderSize - DataFileHeaderSize];
  if (!read_exact(file, counts, sizeof counts)) return kInvalid;
  const uint32_t dir_count = little_endian(counts, 4);
  const uint32_t path_bytes = little_endian(counts + 4, 4);
  const uint32_t record_count = little_endian(counts + 8, 4);
  const uint32_t name_bytes = little_endian(counts + 12, 4);
  if (dir_count > MaxCatalogueDirs) return kUnsupported;

  std::string paths;
  if (!read_block(file, path_bytes, paths)) return kInvalid;
  // D paths, each ending at its NUL, and nothing after the last.
  if (!paths.empty() && paths.back() != '\0') return kInvalid;
  if (static_cast<size_t>(std::count(paths.begin(), paths.end(), '\0')) != dir_count)
    return kInvalid;
  staged.dirs.reserve(dir_count);
  for (size_t at = 0; at < paths.size();) {
    const size_t end = paths.find('\0', at);
    staged.dirs.emplace_back(paths, at, end - at);
    at = end + 1;
  }

  if (DataFileProblem problem =
          read_records(file, version, record_count, staged.dirs.size(), staged.records.records);
      problem != kNone)
    return problem;

  std::string names;
  if (!read_block(file, name_bytes, names)) return kInvalid;
  HostNames& host_names = staged.records.host_names;
  if (!host_names.take_block(std::move(names), record_count)) return kInvalid;
  for (uint32_t i = 0; i < record_count; ++i) {
    if (!is_plain_host_name(host_names[i])) return kInvalid;
  }
  return kNone;
}

// Hands bytes on in pieces of kWritePiece to a sink, which may refuse a
// piece; after a refusal nothing more is handed on.
class PieceWriter {
 public:
  using Sink = std::function<bool(const uint8_t* bytes, size_t count)>;
  explicit PieceWriter(Sink sink) : sink_(std::move(sink)), buffer_(kWritePiece) {}

  void put(const void* bytes, size_t count) {
    const auto* in = static_cast<const uint8_t*>(bytes);
    while (count > 0 && ok_) {
      const size_t n = std::min(count, buffer_.size() - used_);
      std::memcpy(buffer_.data() + used_, in, n);
      used_ += n;
      in += n;
      count -= n;
      if (used_ == buffer_.size()) flush();
    }
  }
  void put_le(uint32_t value, size_t width) {
    uint8_t bytes[4];
    for (size_t k = 0; k < width; ++k) bytes[k] = static_cast<uint8_t>(value >> (8 * k));
    put(bytes, width);
  }
  // Hands on what is left; whether the sink took every piece.
  bool finish() {
    if (used_ > 0) flush();
    return ok_;
  }

 private:
  void flush() {
    ok_ = ok_ && sink_(buffer_.data(), used_);
    used_ = 0;
  }

  Sink sink_;
  std::vector<uint8_t> buffer_;
  size_t used_ = 0;
  bool ok_ = true;
};

// What a data file of one structure holds, laid out as bytes through a
// PieceWriter.
struct Image {
  const Catalogue& catalogue;
  const std::vector<std::string>& dirs;
  DataFileVersion version;
  uint32_t path_bytes = 0;  // 3.0
  uint32_t name_bytes = 0;  // 3.0
  uint64_t size = 0;

  // False when the texts outgrow 32-bit lengths.
  bool measure() {
    const uint64_t records = uint64_t{DataFileRecordSize} * catalogue.RecordCount;
    if (version == kFixedVersion) {
      size = 14 + DataFileDirSlot * dirs.size() + records;
      return true;
    }
    uint64_t paths = 0, names = 0;
    for (const std::string& dir : dirs) paths += stored_path(dir).size() + 1;
    for (uint32_t record : catalogue.OrderIndex) names += catalogue.host_name(record).size() + 1;
    constexpr uint64_t kMax = std::numeric_limits<uint32_t>::max();
    if (paths > kMax || names > kMax) return false;
    path_bytes = static_cast<uint32_t>(paths);
    name_bytes = static_cast<uint32_t>(names);
    size = DataFileOpenHeaderSize + paths + records + names;
    return true;
  }

  void write(PieceWriter& out) const {
    out.put(DataFileMagic, sizeof(DataFileMagic));
    out.put(&version.major, 1);
    out.put(&version.minor, 1);
    if (version == kFixedVersion) {
      out.put_le(static_cast<uint32_t>(dirs.size()), 2);
      std::array<char, DataFileDirSlot * DataFileMaxDirs> block{};
      for (size_t k = 0; k < dirs.size(); ++k) {
        const std::string_view path = stored_path(dirs[k]);
        std::memcpy(block.data() + DataFilePathStride * k, path.data(), path.size());
      }
      out.put(block.data(), DataFileDirSlot * dirs.size());
      out.put_le(catalogue.RecordCount, 2);
    } else {
      out.put_le(static_cast<uint32_t>(dirs.size()), 4);
      out.put_le(path_bytes, 4);
      out.put_le(catalogue.RecordCount, 4);
      out.put_le(name_bytes, 4);
      for (const std::string& dir : dirs) {
        const std::string_view path = stored_path(dir);
        out.put(path.data(), path.size() + 1);  // with its NUL
      }
    }
    for (uint32_t record : catalogue.OrderIndex)
      out.put(catalogue.Record(record), DataFileRecordSize);
    if (version == kOpenVersion) {
      static constexpr char kNul = '\0';
      for (uint32_t record : catalogue.OrderIndex) {
        const std::string_view name = catalogue.host_name(record);
        out.put(name.data(), name.size());
        out.put(&kNul, 1);
      }
    }
  }
};

// Whether the file at path holds exactly the image's bytes: compared piece
// by piece as the image is laid out, without a copy of either.
bool holds_exactly(FileSystem& fs, std::string_view path, const Image& image) {
  std::unique_ptr<File> file = fs.open_own(path);
  if (file == nullptr || file->length() != static_cast<int64_t>(image.size)) return false;
  std::vector<uint8_t> held(kWritePiece);
  PieceWriter compare([&](const uint8_t* bytes, size_t count) {
    return file->read_full(held.data(), count) == count &&
           std::memcmp(held.data(), bytes, count) == 0;
  });
  image.write(compare);
  if (!compare.finish()) return false;
  // A file grown since its length was taken does not pass.
  uint8_t more;
  return file->read_full(&more, 1) == 0;
}

// The file a new data file is written to before it takes the data file's
// place: beside it, so that the move stays on one file system, and hidden,
// so that a scan of that directory never lists it.
std::string new_file_beside(std::string_view data_file) {
  const PathParts parts = split_path(data_file);
  return parts.drive + parts.dir + "." + parts.name + parts.ext + ".new";
}

// Whether the image's bytes are those a reading saw.
bool seen_before(const DataFileSeen& seen, const Image& image) {
  if (seen.length != static_cast<int64_t>(image.size)) return false;
  Digest digest;
  PieceWriter out([&digest](const uint8_t* bytes, size_t count) {
    digest.add(bytes, count);
    return true;
  });
  image.write(out);
  return out.finish() && digest.seen().digest == seen.digest;
}

bool write_image(FileSystem& fs, std::string_view data_file, const Image& image,
                 const DataFileSeen& seen) {
  // A data file that holds these bytes already is left as it is: writing
  // it again would change nothing but cost the writes and the move (which
  // some file systems make wait for the new file's blocks). Where this
  // start read it, what it read tells, and the file is not read again.
  if (seen.length >= 0 ? seen_before(seen, image) : holds_exactly(fs, data_file, image))
    return true;

  // Written in full to a new file first: an interrupted write (a kill, a
  // full disk) leaves the old data file as it was, and the move replaces a
  // link named as the data file instead of writing through it. A new file
  // left over by an interrupted run is taken away first.
  const std::string new_file = new_file_beside(data_file);
  std::unique_ptr<File> file = fs.create_new(new_file, NewFileAccess::kShared);
  if (file == nullptr && fs.remove(new_file))
    file = fs.create_new(new_file, NewFileAccess::kShared);
  if (file == nullptr) return false;
  PieceWriter out(
      [&file](const uint8_t* bytes, size_t count) { return file->write(bytes, count) == count; });
  image.write(out);
  const bool ok = out.finish();
  file.reset();
  if (ok && fs.rename(new_file, data_file)) return true;
  fs.remove(new_file);
  return false;
}

}  // namespace

DataFileRead ReadDataFile(Catalogue& catalogue, std::vector<std::string>& dirs, FileSystem& fs,
                          std::string_view data_file) {
  DataFileRead read;
  auto refuse = [&read](DataFileProblem problem) {
    read.problem = problem;
    return read;
  };
  std::unique_ptr<File> opened = fs.open_own(data_file);
  if (opened == nullptr) return refuse(kUnsupported);
  DigestedFile digested(*opened);
  File* const file = &digested;

  uint8_t header[DataFileHeaderSize] = {};
  const size_t got = file->read_full(header, sizeof(header));
  if (got < sizeof(DataFileMagic) || std::memcmp(header, DataFileMagic, sizeof(DataFileMagic)) != 0)
    return refuse(kInvalid);
  // The magic is there but the version bytes are not: the file ends early.
  if (got < sizeof(header)) return refuse(kInvalid);

  read.version_read = true;
  read.major = header[8];
  read.minor = header[9];
  const Version* version = find_version(read.major, read.minor);
  if (version == nullptr) return refuse(kUnsupported);

  Staged staged;
  try {
    const DataFileProblem problem = version->layout == Layout::Fixed
                                        ? read_fixed_body(*file, *version, staged)
                                        : read_open_body(*file, *version, staged);
    if (problem != kNone) return refuse(problem);
  } catch (const std::bad_alloc&) {
    return refuse(kUnsupported);
  }
  if (!catalogue.replace_records(std::move(staged.records))) return refuse(kUnsupported);
  dirs = std::move(staged.dirs);
  read.status = version->result;
  read.seen = digested.seen();
  return read;
}

DataFileVersion data_file_version_for(const Catalogue& catalogue,
                                      const std::vector<std::string>& dirs) {
  const bool fits = dirs.size() <= DataFileMaxDirs && catalogue.RecordCount <= DataFileMaxRecords &&
                    std::all_of(dirs.begin(), dirs.end(), [](const std::string& dir) {
                      return stored_path(dir).size() < DataFilePathStride;
                    });
  return fits ? kFixedVersion : kOpenVersion;
}

bool WriteDataFile(const Catalogue& catalogue, const std::vector<std::string>& dirs, FileSystem& fs,
                   std::string_view data_file, const DataFileSeen& seen) {
  // The records go out in list order; an order that does not list every
  // record would lose some, so such a catalogue is not written at all.
  if (catalogue.OrderIndex.size() != catalogue.RecordCount) return false;
  if (dirs.size() > MaxCatalogueDirs) return false;
  Image image{catalogue, dirs, data_file_version_for(catalogue, dirs)};
  if (!image.measure()) return false;
  try {
    return write_image(fs, data_file, image, seen);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace sonapick
