#include "app/progress.h"

#include "console/console.h"
#include "platform/key_words.h"

namespace sonapick {

char ProgressSpinner[3] = {'/', '\b', '\0'};

void PrintProgressSpinner() {
  cputs(ProgressSpinner);
  switch (ProgressSpinner[0]) {
    case '/':
      ProgressSpinner[0] = '-';
      break;
    case '-':
      ProgressSpinner[0] = '\\';
      break;
    case '\\':
      ProgressSpinner[0] = '|';
      break;
    default:
      ProgressSpinner[0] = '/';
      break;
  }
}

bool PassProgressOnConsole() {
  if (pollkey() == keys::kEsc) return false;
  PrintProgressSpinner();
  return true;
}

bool EscCheck::operator()(Clock::time_point now) {
  if (asked_ && now - *asked_ < kEvery) return true;
  asked_ = now;
  return pollkey() != keys::kEsc;
}

}  // namespace sonapick
