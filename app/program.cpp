#include "app/program.h"

#include <memory>
#include <new>

#include "app/startup.h"
#include "catalogue/catalogue.h"
#include "console/console.h"
#include "console/control_codes.h"

namespace sonapick {

int RunProgram(int argc, char** argv, Host& host) {
  // The store comes first; without it nothing else can run.
  std::unique_ptr<Catalogue> catalogue(new (std::nothrow) Catalogue());
  if (!catalogue) {
    cputs(ATTR_84 CC_BEL "Error!  Not enough memory for the catalogue!" ATTR_87 CC_LF);
    return 255;
  }
  StartupState state;
  if (int rc = StartUp(state, argc, argv, *host.files, *host.environment); rc != ContinueStartup)
    return rc;

  // Next the catalogue: PrepareCatalogue(state, *catalogue, host).
  // Then the browser, until the user leaves it.
  // Until both are wired in, the run ends here.
  return 0;
}

}  // namespace sonapick
