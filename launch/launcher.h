// The launcher: runs child programs for the browser, with the interface of a
// swapping launcher kit (resident size, initialisation, run). On this host a
// child is started and waited for; the swap settings have no effect.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/file_system.h"
#include "platform/terminal/process.h"

namespace sonapick {

class Launcher {
 public:
  explicit Launcher(ProcessRunner* runner) : runner_(runner) {}
  // environment (may be null) is where Init looks up SWAPDIR, TEMP and TMP.
  Launcher(ProcessRunner* runner, Environment* environment)
      : runner_(runner), environment_(environment) {}
  void SetResidentSize(uint16_t paragraphs);
  void Init(std::string_view swap_dir, uint8_t swap_types);
  // Exit code (low byte) and how it ended (high byte), or -1 with errno set.
  int Run(std::string_view swap_dir, const std::string& program,
          const std::vector<std::string>& args);

  // The settings as a swapping kit would use them; nothing on this host reads them.
  uint16_t resident_size() const { return resident_size_; }
  const std::string& swap_directory() const { return swap_dir_; }
  uint8_t swap_types() const { return swap_types_; }

 private:
  ProcessRunner* runner_;
  Environment* environment_ = nullptr;
  uint16_t resident_size_ = 0;
  std::string swap_dir_;
  uint8_t swap_types_ = 0;
};

}  // namespace sonapick
