#include "app/program.h"

#include "console/console.h"

namespace sonapick {

int RunProgram(int, char**, Host&) {
  showbanner("Sonapick", "Melodrift", "1.71\xE0", "1995", "Corvane");
  return 0;
}

}  // namespace sonapick
