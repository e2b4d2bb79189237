/*
 * Turns mouse events into the key steps a list already handles; steps wait in pending_ and are
 * handed out one per call before more input is read.
 */
#include "toolkit/list_input.h"

namespace fv::toolkit {

namespace {

using platform::MouseAction;
using platform::MouseButton;

// The body window's rows on the screen.
constexpr int kBodyTop = 3, kBodyRows = 20;

}  // namespace

int BodyRowOf(const platform::MouseEvent& mouse) {
  // Screen row 3 gives 1 and row 22 gives 20; the column is not looked at.
  const int row = static_cast<int>(mouse.row) - kBodyTop + 1;
  return row >= 1 && row <= kBodyRows ? row : 0;
}

ListInput::Step ListInput::Next(int rows, const std::function<void(int row)>& select) {
  while (pending_.empty()) {
    const platform::Key key = ui_.GetInput();
    if (!platform::IsMouse(key)) return Step{key.ch, key.ch == 0 ? key.scan : uint8_t{0}, false};
    const platform::MouseEvent& m = key.mouse;
    if (m.action != MouseAction::kPress) continue;
    switch (m.button) {
      case MouseButton::kLeft: {
        const int row = BodyRowOf(m);
        // Leaves only the switch: nothing was queued, so the loop waits for the next event.
        if (row < 1 || row > rows) break;
        select(row);
        // Queued after select has run, so the Enter acts on the row clicked.
        pending_.push_back(Step{platform::ch::kEnter, 0, false});
        break;
      }
      case MouseButton::kRight:
        pending_.push_back(Step{platform::ch::kEsc, 0, false});
        break;
      case MouseButton::kWheelUp:
      case MouseButton::kWheelDown:
        for (int k = 0; k < wheel_steps_; ++k) {
          pending_.push_back(
              Step{0, m.button == MouseButton::kWheelUp ? wheel_up_ : wheel_down_, true});
        }
        break;
      default:
        break;
    }
  }
  // A notch's later steps stay queued for the next calls, unless Drop() clears them.
  const Step step = pending_.front();
  pending_.pop_front();
  return step;
}

}  // namespace fv::toolkit
