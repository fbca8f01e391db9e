#include "app/program.h"

#include <memory>
#include <new>

#include "app/prepare_catalogue.h"
#include "app/startup.h"
#include "catalogue/catalogue.h"
#include "catalogue/prepared_catalogue.h"
#include "console/control_codes.h"
#include "launch/launcher.h"
#include "launch/player_settings.h"

namespace sonapick {

int RunProgram(int argc, char** argv, Console& console, Host& host) {
  // The store comes first; without it nothing else can run.
  std::unique_ptr<Catalogue> catalogue(new (std::nothrow) Catalogue());
  if (!catalogue) {
    console.cputs(ATTR_84 CC_BEL "Error!  Not enough memory for the catalogue!" ATTR_87 CC_LF);
    return 255;
  }
  StartupState state;
  if (ProgramEnd end = StartUp(state, argc, argv, *host.files, *host.environment)) return *end;

  Launcher launcher(host.processes, host.environment);
  PreparedCatalogue prepared(*catalogue);
  if (ProgramEnd end = PrepareCatalogue(state, prepared, *host.files, launcher)) return *end;

  // The catalogue is ready; the browser starts here.
  const PlayerSettings settings = MakePlayerSettings(state, *host.environment);
  (void)settings;
  return 0;
}

}  // namespace sonapick
