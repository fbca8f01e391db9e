// How each step of the start-up ends: nothing when the program goes on, or
// the exit code the program ends with (0 after the help line or Esc during
// the pass, 255 after an error message).
#pragma once

#include <optional>

namespace sonapick {

using ProgramEnd = std::optional<int>;
inline constexpr ProgramEnd GoOn = std::nullopt;

// What a step made, and whether the program ends after it. What it made is
// there in either case, as far as the step came.
template <typename T>
struct Step {
  ProgramEnd end;
  T made;
};

}  // namespace sonapick
