#include "app/program.h"

#include <memory>
#include <new>

#include "app/prepare_catalogue.h"
#include "app/startup.h"
#include "catalogue/catalogue.h"
#include "console/console.h"
#include "console/control_codes.h"
#include "launch/launcher.h"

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

  Launcher launcher(host.processes, host.environment);
  if (auto end = PrepareCatalogue(state, *catalogue, *host.files, launcher)) return *end;

  // The catalogue is ready; the browser starts here.
  return 0;
}

}  // namespace sonapick
