#include "app/program.h"

#include <memory>
#include <new>

#include "app/browser_setup.h"
#include "app/prepare_catalogue.h"
#include "app/startup.h"
#include "browser/browser.h"
#include "catalogue/catalogue.h"
#include "console/control_codes.h"
#include "launch/player_settings.h"

namespace sonapick {

int run_program(int argc, char** argv, Console& console, Host& host) {
  // The store comes first; without it nothing else can run.
  std::unique_ptr<Catalogue> catalogue(new (std::nothrow) Catalogue());
  if (!catalogue) {
    console.cputs(ATTR_84 CC_BEL "Error!  Not enough memory for the catalogue!" ATTR_87 CC_LF);
    return 255;
  }
  const Step<Startup> start = start_up(console, argc, argv, *host.files, *host.environment);
  if (start.end) return *start.end;
  const Startup& startup = start.made;

  CataloguePreparation ready = prepare_catalogue(console, startup.config, startup.ConfigFileName,
                                                 startup.switches, *catalogue, *host.files);
  if (ready.end) return *ready.end;
  enter_browser_video_mode(console.screen(), startup.config);

  // Without a terminal to take (output to a pipe or a file) the program ends
  // with the catalogue ready.
  if (host.full_screen == nullptr || !host.full_screen->available()) return 0;
  const PlayerSettings settings =
      make_player_settings(startup.config, startup.host, *host.environment);
  BrowserHost browser;
  browser.console = &console;
  browser.full_screen = host.full_screen;
  browser.files = host.files;
  browser.processes = host.processes;
  browser.errors = host.errors;
  browser.trash_dir = trash_directory(*host.environment);
  return RunBrowser(browser, ready.prepared, settings);
}

}  // namespace sonapick
