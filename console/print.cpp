// cprintf and the start-up banner.
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <new>

#include "console/console.h"
#include "console/control_codes.h"

namespace sonapick {
namespace {

// Counts the terminating NUL, so at most 511 characters of formatted text reach cputs.
constexpr int kPrintBuffer = 512;

}  // namespace

int Console::vcprintf(const char* fmt, va_list args) {
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[kPrintBuffer]);
  // A failed allocation or a null format ends here, before vsnprintf runs and with nothing
  // printed.
  if (!buffer || !fmt) return -1;
  int length = std::vsnprintf(buffer.get(), kPrintBuffer, fmt, args);
  if (length < 0) return -1;
  // Longer text is cut at what the buffer holds.
  cputs(buffer.get());
  // vsnprintf returns the length the whole text would have had, so a 700-character result is
  // reported as the 511 that were passed on. Bytes of control codes count too.
  return length < kPrintBuffer ? length : kPrintBuffer - 1;
}

int Console::cprintf(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  int length = vcprintf(fmt, args);
  va_end(args);
  return length;
}

void Console::showbanner(const char* shortName, const char* longTitle, const char* version,
                         const char* year, const char* author) {
  cprintf(ATTR_88 "\xC2" ATTR_9F "\xAE%s\xAF" ATTR_88 " - " ATTR_8F "%s v%s" CC_LF, shortName,
          longTitle, version);
  cprintf(ATTR_88 "\xB3" ATTR_83 "Console library " ATTR_8B "(c) %s Corvane" CC_LF, year);
  cprintf(ATTR_88 "\xC1" ATTR_88 "Written by %s." CC_LF CC_LF, author);
}

}  // namespace sonapick
