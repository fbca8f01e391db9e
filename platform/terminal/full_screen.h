// The list screen's hold on the terminal. Entering takes the whole terminal
// (the full screen, raw keys, no echo) and leaving gives it back as it was,
// with what was printed before still on it. While the full screen is held, a
// change of the terminal's size arrives as the key word keys::kResize from
// the screen device's key wait, and the device's size() gives the new size.
#pragma once

namespace sonapick {

class FullScreen {
 public:
  virtual ~FullScreen() = default;
  virtual void enter_full_screen() = 0;
  virtual void leave_full_screen() = 0;
  virtual bool full_screen() const = 0;
  // Whether there is a terminal to take (not plain output to a pipe or file).
  virtual bool available() const { return true; }
};

}  // namespace sonapick
