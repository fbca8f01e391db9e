/*
 * Steps from header to header through a chunked file. The walk seeks to its own position before
 * each header, so other reads may come between steps. FindFirstChunks runs a walk to its end, so
 * each search needs a new one.
 */
#include "identify/chunk_walk.h"

#include <algorithm>
#include <cstring>

namespace sonapick {

bool Chunk::is(const char* name) const {
  return std::memcmp(id, name, id_length) == 0;
}

bool ChunkWalk::next(Chunk& chunk) {
  if (left_ <= 0) return false;
  --left_;
  file_.seek(next_);
  if (file_.at_end()) return false;
  uint8_t header[8];
  const size_t header_size = id_length_ + 4;
  if (file_.read(std::span<uint8_t>(header, header_size)) < header_size) return false;
  chunk = Chunk{};
  chunk.id_length = id_length_;
  std::memcpy(chunk.id, header, id_length_);
  chunk.size =
      order_ == SizeOrder::kBigEndian ? u32be(header, id_length_) : u32le(header, id_length_);
  chunk.body = next_ + header_size;
  // With a 4-byte identifier, a header at 8 and a size of 44 put the body at 16 and the next
  // header at 60.
  next_ = chunk.end();
  return true;
}

void FindFirstChunks(ChunkWalk& walk, std::initializer_list<FirstOf> wanted) {
  for (Chunk chunk; walk.next(chunk);)
    for (const FirstOf& w : wanted)
      if (!*w.chunk && chunk.is(w.id)) *w.chunk = chunk;
}

uint64_t HeldEnd(const Chunk& chunk, const ByteReader& file) {
  if (file.length() < 0) return chunk.end();
  const auto file_end = static_cast<uint64_t>(file.length());
  // A body that starts past the file's end gives an empty span, not a negative one.
  return std::max(chunk.body, std::min(chunk.end(), file_end));
}

size_t ReadChunkStart(ByteReader& file, const Chunk& chunk, std::span<uint8_t> out) {
  const size_t inside = std::min<size_t>(out.size(), chunk.size);
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(inside), out.end(), uint8_t{0});
  file.seek(chunk.body);
  return file.read(out.first(inside));
}

}  // namespace sonapick
