#include "identify/byte_reader.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace sonapick {

ByteReader::ByteReader(File& file, int64_t length, Bytes head)
    : file_(file), length_(length), head_(head) {}

size_t ByteReader::read(std::span<uint8_t> out) {
  if (out.empty()) return 0;
  std::memset(out.data(), 0, out.size());
  size_t got = 0;
  if (position_ < head_.size()) {
    got = std::min(out.size(), static_cast<size_t>(head_.size() - position_));
    std::memcpy(out.data(), head_.data() + position_, got);
  }
  if (got < out.size()) {
    uint64_t at = position_ + got;
    bool past_end = length_ >= 0 && at >= static_cast<uint64_t>(length_);
    if (!past_end && at <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
      if (file_position_ != static_cast<int64_t>(at)) {
        file_position_ = file_.seek(static_cast<int64_t>(at)) ? static_cast<int64_t>(at) : -1;
      }
      // Up to a known end only, so that a read ending there costs one call.
      size_t count = out.size() - got;
      if (length_ >= 0)
        count = static_cast<size_t>(std::min<uint64_t>(count, static_cast<uint64_t>(length_) - at));
      if (file_position_ >= 0) got += read_file(out.data() + got, count);
    }
  }
  position_ += out.size();
  return got;
}

size_t ByteReader::read_file(uint8_t* out, size_t count) {
  const size_t got = file_.read_full(out, count);
  file_position_ += static_cast<int64_t>(got);
  return got;
}

}  // namespace sonapick
