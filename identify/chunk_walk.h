// Walking a chunked file: from a first position on, chunk after chunk, each
// a header (an identifier of 2 or 4 bytes, then a 32-bit size) followed by
// that many bytes of body, with no pad byte after an odd size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>

#include "identify/byte_reader.h"

namespace sonapick {

enum class SizeOrder { kBigEndian, kLittleEndian };

struct Chunk {
  uint8_t id[4] = {};
  uint32_t size = 0;
  uint64_t body = 0;  // the file position just after the header
  uint64_t end() const { return body + size; }
  // Whether the identifier is `id` (as many bytes as the walk's identifiers).
  bool is(const char* name) const;
  size_t id_length = 4;
};

class ChunkWalk {
 public:
  // At most max_chunks headers are read: real files hold a few dozen chunks,
  // while a crafted one of empty chunks would hold one per header's length.
  ChunkWalk(ByteReader& file, uint64_t first, size_t id_length, SizeOrder order, int max_chunks)
      : file_(file), next_(first), id_length_(id_length), order_(order), left_(max_chunks) {}

  // The next chunk, or false once the file ends before a whole header, or
  // the walk has read max_chunks of them. Positions are 64-bit, so any size
  // ends the walk at the file's end.
  bool next(Chunk& chunk);

 private:
  ByteReader& file_;
  uint64_t next_;
  size_t id_length_;
  SizeOrder order_;
  int left_;
};

// Walks every chunk and keeps, for each identifier wanted, the first chunk
// that has it (none where no chunk has).
struct FirstOf {
  const char* id;
  std::optional<Chunk>* chunk;
};
void FindFirstChunks(ChunkWalk& walk, std::initializer_list<FirstOf> wanted);

// Where the chunk's bytes end in the file: at its size, or at the file's
// end where that comes first (never before the body).
uint64_t HeldEnd(const Chunk& chunk, const ByteReader& file);

// The first out.size() bytes of a chunk's body; zero past the chunk's size
// and past the file's end. Returns how many of them the file supplied.
size_t ReadChunkStart(ByteReader& file, const Chunk& chunk, std::span<uint8_t> out);

}  // namespace sonapick
