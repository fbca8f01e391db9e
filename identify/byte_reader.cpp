#include "identify/byte_reader.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace sonapick {

ByteReader::ByteReader(File& file, int64_t length, Bytes head)
    : file_(file), length_(length), head_(head) {}

size_t ByteReader::read(std::span<uint8_t> out) {
  if (out.empty()) return 0;
  size_t got = 0;
  if (position_ < head_.size()) {
    got = std::min(out.size(), static_cast<size_t>(head_.size() - position_));
    std::memcpy(out.data(), head_.data() + position_, got);
  }
  if (got < out.size()) {
    uint64_t at = position_ + got;
    bool past_end = length_ >= 0 && at >= static_cast<uint64_t>(length_);
    if (!past_end && at <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
      // Up to a known end only, so that nothing is asked for that cannot come.
      size_t count = out.size() - got;
      if (length_ >= 0)
        count = static_cast<size_t>(std::min<uint64_t>(count, static_cast<uint64_t>(length_) - at));
      got += read_file(at, out.data() + got, count);
    }
  }
  // Zeros where the file supplied nothing.
  std::memset(out.data() + got, 0, out.size() - got);
  position_ += out.size();
  return got;
}

size_t ByteReader::read_file(uint64_t at, uint8_t* out, size_t count) {
  size_t got = 0;
  while (got < count) {
    const uint64_t here = at + got;
    // From the block already read, where it holds the position.
    if (here >= block_at_ && here - block_at_ < block_size_) {
      size_t n = std::min(count - got, static_cast<size_t>(block_at_ + block_size_ - here));
      std::memcpy(out + got, block_ + (here - block_at_), n);
      got += n;
      continue;
    }
    if (here > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) break;
    // A read of a block or more goes straight into out.
    if (count - got >= kBlockSize) {
      size_t n = file_.read_at(static_cast<int64_t>(here), out + got, count - got);
      if (n == 0) break;
      got += n;
      continue;
    }
    size_t want = kBlockSize;
    if (length_ >= 0 && static_cast<uint64_t>(length_) > here)
      want = static_cast<size_t>(std::min<uint64_t>(want, static_cast<uint64_t>(length_) - here));
    block_at_ = here;
    block_size_ = file_.read_at(static_cast<int64_t>(here), block_, want);
    // An empty block matches no position, so nothing stale is served after this.
    if (block_size_ == 0) break;
  }
  return got;
}

}  // namespace sonapick
