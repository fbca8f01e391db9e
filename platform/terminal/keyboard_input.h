// The keyboard side of the terminal: bytes read from a descriptor, through
// the key decoder, with the escape wait timed here (the decoder owns no
// clock). Waits can be cut short through the signal wake-up pipe.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>

#include "platform/terminal/key_decoder.h"
#include "platform/terminal/screen_device.h"

namespace sonapick {

// The character set of the user's locale (LC_ALL, LC_CTYPE, LANG), read
// without changing the process's own locale.
struct LocaleCharset {
  bool utf8 = true;
  // Single-byte sets: the character of each byte 80h-FFh, 0 for none.
  std::array<char32_t, 128> high{};
};
LocaleCharset user_locale_charset();

class KeyboardInput {
 public:
  KeyboardInput();

  // Reads from fd (-1: no keyboard); wake_fd, when not -1, ends waits.
  void attach(int fd, int wake_fd);
  // No more input will come (end of file, a closed descriptor, or none).
  bool ended() const { return fd_ < 0 || ended_; }

  // A key already typed, or 0; never blocks.
  uint16_t poll();
  // Waits for a key; gives 0 when woken or when the input ends.
  uint16_t wait();
  // Keys typed so far are dropped.
  void discard();
  // How bytes become keys: the terminal's own sequences, the character set.
  KeyDecoder& decoder() { return decoder_; }

  // Reads input for up to timeout_ms until the terminal reports its cursor
  // position (0-based); keys typed meanwhile stay queued.
  bool read_cursor_report(int timeout_ms, CellPos& at);

 private:
  enum class Read { bytes, nothing, woken };
  Read read(int timeout_ms);
  void expire_escape();

  int fd_ = -1;
  int wake_fd_ = -1;
  bool ended_ = false;
  KeyDecoder decoder_;
  std::chrono::steady_clock::time_point last_byte_{};
};

}  // namespace sonapick
