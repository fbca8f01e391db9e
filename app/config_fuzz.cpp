// Feeds arbitrary bytes to the configuration reader as a configuration file.
#include <cstddef>
#include <cstdint>

#include "app/config.h"
#include "console/console.h"
#include "platform/files/memory_file_system.h"
#include "platform/terminal/memory_screen_device.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace sonapick;
  // Device and console are built once and reused, while the file system and environment are new
  // for each input, so no file carries over.
  static MemoryScreenDevice device;
  static Console console(&device);
  MemoryFileSystem fs;
  fs.add_file("/F.CFG", MemoryFileSystem::Bytes(data, data + size));
  MemoryEnvironment env;
  // LONG has 200 characters, so a value of %LONG exceeds the 143 allowed for a path.
  env.variables = {{"PLAYER", "/usr/bin/mp"}, {"TMP", "/tmp/"}, {"LONG", std::string(200, 'x')}};
  const Step<Configuration> read = read_configuration(console, fs, env, "/F.CFG");
  const Configuration& config = read.made;
  int rc = read.end.value_or(0);
  if (rc != 0 && rc != 255) __builtin_trap();
  // Dirs is never empty on success: without a directory line it holds ".".
  if (rc == 0 && (config.Player.empty() || config.Masks.empty() || config.Dirs.empty() ||
                  config.Masks.size() > MaxMasks || config.Dirs.size() > MaxDirs))
    __builtin_trap();
  return 0;
}
