// The mouse in the lists of the body window. A list reads its keys through ListInput, which
// hands it the keys it knows for what the mouse did, so that a click and a key run the same
// code.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>

#include "platform/keys.h"
#include "toolkit/ui.h"

namespace fv::toolkit {

// Rows of a wheel notch in a list of lines.
inline constexpr int kWheelRows = 3;

// A body row (1..20) under a mouse event, 0 when the event is not on the body window.
int BodyRowOf(const platform::MouseEvent& mouse);

// What a list does with the mouse: a left press on a row in use moves the selection there
// (`select`) and is Enter; a press past the last row in use, or off the list, is nothing; a
// right press is Esc; a wheel notch is `wheel_steps` of `wheel_up` (towards the top) or of
// `wheel_down`. Releases, drags and the middle button are nothing.
class ListInput {
 public:
  struct Step {
    uint8_t ch = 0;
    uint8_t scan = 0;
    bool wheel = false;  // the key stands for a notch of the wheel
  };

  ListInput(Ui& ui, uint8_t wheel_up, uint8_t wheel_down, int wheel_steps = kWheelRows)
      : ui_(ui), wheel_up_(wheel_up), wheel_down_(wheel_down), wheel_steps_(wheel_steps) {}

  // The next key for a list whose rows 1 .. `rows` are in use.
  Step Next(int rows, const std::function<void(int row)>& select);
  // Forgets the rest of a notch's steps (a step that could not be taken).
  void Drop() { pending_.clear(); }

 private:
  Ui& ui_;
  uint8_t wheel_up_, wheel_down_;
  int wheel_steps_;
  std::deque<Step> pending_;
};

}  // namespace fv::toolkit
