/*
 * Reads an open file's header, detects the format from it and hands the record to that format's
 * entry in ReaderTable. The description setters clear the field first, so no old text stays behind
 * a shorter one, and they keep its last byte zero.
 */
#include <algorithm>
#include <cstring>

#include "identify/readers.h"

namespace sonapick {

void SetDescription(FileRecord& record, const uint8_t* text, size_t max_bytes) {
  std::memset(record.Description, 0, sizeof(record.Description));
  size_t n = std::min(max_bytes, sizeof(record.Description) - 1);
  const uint8_t* end = static_cast<const uint8_t*>(std::memchr(text, 0, n));
  if (end) n = static_cast<size_t>(end - text);
  std::memcpy(record.Description, text, n);
}

void SetDescription(FileRecord& record, const char* text) {
  SetDescription(record, reinterpret_cast<const uint8_t*>(text), std::strlen(text));
}

// Trailing blanks and NULs are dropped, while a NUL inside the text becomes a space: A, NUL, B,
// space gives "A B".
void SetPaddedDescription(FileRecord& record, const uint8_t* field, size_t bytes) {
  size_t end = bytes;
  while (end > 0 && (field[end - 1] == ' ' || field[end - 1] == '\0')) --end;
  std::memset(record.Description, 0, sizeof(record.Description));
  const size_t n = std::min(end, sizeof(record.Description) - 1);
  for (size_t i = 0; i < n; ++i)
    record.Description[i] = field[i] == '\0' ? ' ' : static_cast<char>(field[i]);
}

void IdentifyOpenFile(FileRecord& record, File& file, int64_t length) {
  HeaderBuffer header;  // past the bytes read, zeros
  // One read fills the header; the loop only covers a host that hands out a
  // regular file's bytes in pieces, and stops at a known length.
  size_t wanted = header.size();
  // A 1-byte file wants 1 byte, so a full first read is enough; an unknown length wants the whole
  // header.
  if (length >= 0) wanted = static_cast<size_t>(std::min<int64_t>(length, wanted));
  size_t got = file.read(header.data(), header.size());
  if (got < wanted) got += file.read_full(header.data() + got, wanted - got);
  std::fill(header.begin() + got, header.end(), uint8_t{0});
  Detection detection = DetectFormat(header);
  // Without a match Channels keeps its old value, though Format is set either way.
  if (detection.matched) record.Channels = detection.channels;
  record.Format = detection.format;

  // Only the bytes really read are passed as file content, not the zeros after them.
  ByteReader reader(file, length, Bytes(header.data(), got));
  ReaderInput in{record, header, reader};
  ReaderTable[record.Format].read(in);
}

}  // namespace sonapick
