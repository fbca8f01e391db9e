/*
 * Turns bytes from a descriptor into key words and reads the character set of the user's locale.
 * Both key calls and the cursor query pull input through one read step, which feeds the decoder
 * and stamps the time of the last bytes. That stamp decides when an unfinished sequence is given
 * up. A descriptor must be attached first, or input counts as ended.
 */
#include "platform/terminal/keyboard_input.h"

#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cwchar>

#include "console/cp437.h"
#include "platform/terminal/signals.h"

namespace sonapick {
namespace {

using Clock = std::chrono::steady_clock;
// How long a lone ESC waits for the rest of a sequence.
constexpr auto kEscapeWait = std::chrono::milliseconds(50);
// How many reads one key poll may make.
constexpr int kMaxPollReads = 4;

// Never negative, since a negative timeout would make ::poll block without limit: a deadline 5 ms
// past gives 0.
int milliseconds_until(Clock::time_point when) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(when - Clock::now());
  return static_cast<int>(std::max<long long>(0, left.count()));
}

}  // namespace

LocaleCharset user_locale_charset() {
  LocaleCharset charset;
  locale_t user = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  if (user == static_cast<locale_t>(nullptr)) {
    user = newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(nullptr));
  }
  if (user == static_cast<locale_t>(nullptr)) return charset;
  const char* codeset = nl_langinfo_l(CODESET, user);
  charset.utf8 = codeset && (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0);
  if (!charset.utf8) {
    // btowc follows the calling thread's locale, so it is switched for the loop and put back
    // before the locale is freed.
    const locale_t previous = uselocale(user);
    for (int b = 0x80; b <= 0xFF; ++b) {
      const wint_t c = btowc(b);
      // C1 controls are no characters that a key types.
      if (c != WEOF && c >= 0xA0) charset.high[b - 0x80] = static_cast<char32_t>(c);
    }
    uselocale(previous);
  }
  freelocale(user);
  return charset;
}

KeyboardInput::KeyboardInput() : decoder_(unicode_to_cp437) {}

void KeyboardInput::attach(int fd, int wake_fd) {
  fd_ = fd;
  wake_fd_ = wake_fd;
  ended_ = false;
}

KeyboardInput::Read KeyboardInput::read(int timeout_ms) {
  if (ended()) return Read::nothing;
  pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
  const int count = wake_fd_ >= 0 ? 2 : 1;
  if (::poll(fds, count, timeout_ms) <= 0) return Read::nothing;
  const bool woken = count == 2 && (fds[1].revents & POLLIN);
  if (woken) terminal_signals::drain_wake();
  if (fds[0].revents & POLLNVAL) {  // the descriptor was closed
    ended_ = true;
    return Read::nothing;
  }
  // A hang-up or error also goes on to ::read, which hands over bytes still buffered and only then
  // reports the end.
  if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) return woken ? Read::woken : Read::nothing;
  unsigned char buffer[256];
  const ssize_t got = ::read(fd_, buffer, sizeof buffer);
  // Nothing to read just now is not the end of input.
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return woken ? Read::woken : Read::nothing;
  if (got <= 0) {
    ended_ = true;
    return Read::nothing;
  }
  for (ssize_t i = 0; i < got; ++i) decoder_.feed(buffer[i]);
  last_byte_ = Clock::now();
  return Read::bytes;
}

void KeyboardInput::expire_escape() {
  if (decoder_.pending() && Clock::now() - last_byte_ >= kEscapeWait) decoder_.timeout();
}

uint16_t KeyboardInput::poll() {
  if (!decoder_.has_key()) {
    // A few reads at most: input that never ends (a pasted flood, a file of
    // zeros) must not hold the poll.
    for (int reads = 0; reads < kMaxPollReads && !decoder_.has_key(); ++reads) {
      if (read(0) != Read::bytes) break;
    }
    // Comes after the reads, so that the rest of a sequence that has already arrived is decoded
    // before the ESC is judged alone.
    expire_escape();
  }
  return decoder_.has_key() ? decoder_.take_key() : 0;
}

uint16_t KeyboardInput::wait() {
  for (;;) {
    if (decoder_.has_key()) return decoder_.take_key();
    if (ended()) return 0;
    // With a sequence pending 20 ms after its last byte, this waits up to 30 ms more; otherwise
    // until input or a wake-up.
    const int timeout = decoder_.pending() ? milliseconds_until(last_byte_ + kEscapeWait) : -1;
    const Read got = read(timeout);
    if (got == Read::woken) return 0;
    if (got == Read::nothing) expire_escape();
  }
}

void KeyboardInput::discard() {
  decoder_.clear();
}

bool KeyboardInput::read_cursor_report(int timeout_ms, CellPos& at) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  decoder_.expect_cursor_report(true);
  while (!decoder_.has_cursor_report() && !ended() && Clock::now() < deadline) {
    // The result is ignored: a wake-up or a stray key only leads to another round with the time
    // that is left.
    read(milliseconds_until(deadline));
  }
  decoder_.expect_cursor_report(false);
  if (!decoder_.has_cursor_report()) return false;
  // The terminal counts from 1 and gives the row first: a report of 3;7 becomes x 6, y 2.
  at = {decoder_.report_col() - 1, decoder_.report_row() - 1};
  decoder_.forget_cursor_report();
  return true;
}

}  // namespace sonapick
