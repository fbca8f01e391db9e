#include "launch/launcher.h"

#include <cerrno>
#include <optional>

namespace sonapick {

void Launcher::SetResidentSize(uint16_t paragraphs) {
  resident_size_ = paragraphs;
}

// The swap directory is chosen as the kit chooses it: SWAPDIR, else the
// configured text, else TEMP, else TMP. A variable set to nothing names no
// directory and counts as unset.
void Launcher::Init(std::string_view swap_dir, uint8_t swap_types) {
  swap_types_ = swap_types;
  auto variable = [this](std::string_view name) -> std::optional<std::string> {
    if (environment_ == nullptr) return std::nullopt;
    std::optional<std::string> value = environment_->get(name);
    if (value && value->empty()) return std::nullopt;
    return value;
  };
  if (auto value = variable("SWAPDIR")) {
    swap_dir_ = *value;
  } else if (!swap_dir.empty()) {
    swap_dir_ = std::string(swap_dir);
  } else if (auto temp = variable("TEMP")) {
    swap_dir_ = *temp;
  } else if (auto tmp = variable("TMP")) {
    swap_dir_ = *tmp;
  } else {
    swap_dir_.clear();
  }
}

int Launcher::Run(std::string_view /*swap_dir: nothing is swapped here*/,
                  const std::string& program, const std::vector<std::string>& args) {
  // Without COMSPEC the caller has no program to give: report it the way a
  // missing program is reported, so the "Spawn Error" line names the cause.
  if (program.empty() || runner_ == nullptr) {
    errno = ENOENT;
    return -1;
  }
  return runner_->run(program, args);
}

}  // namespace sonapick
