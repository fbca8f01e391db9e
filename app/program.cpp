#include "app/program.h"

#include <memory>
#include <new>

#include "app/config.h"
#include "app/startup.h"
#include "catalogue/catalogue.h"
#include "console/console.h"
#include "console/control_codes.h"

namespace sonapick {

int RunProgram(int argc, char** argv, Host& host) {
  // The store is created before anything is printed; without it the program
  // cannot run at all.
  std::unique_ptr<Catalogue> catalogue(new (std::nothrow) Catalogue());
  if (!catalogue) {
    cputs(ATTR_84 CC_BEL "Error!  Not enough memory for the catalogue!" ATTR_87 CC_LF);
    return 255;
  }
  StartupState state;

  showbanner("Sonapick", "Melodrift", "1.71\xE0", "1995", "Corvane");
  state.geometry = ComputeListGeometry(ScreenInfo.cols, ScreenInfo.rows);
  RecordHostState(state, *host.files, *host.environment);
  if (int rc = HandleSwitches(state, argc, argv); rc != ContinueStartup) return rc;
  ChooseExistingConfigFile(state, *host.files);
  if (int rc =
          ReadConfiguration(state.config, *host.files, *host.environment, state.ConfigFileName))
    return rc;

  // Next: the catalogue, PrepareCatalogue(state, *catalogue, host), then the
  // browser. Until they are wired in, the run ends here.
  return 0;
}

}  // namespace sonapick
