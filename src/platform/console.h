// The terminal as the programs see it: a screen to present, keys to read, a bell, and a
// hand-over to child processes.
#pragma once

#include "platform/keys.h"
#include "platform/text_screen.h"

namespace fv::platform {

class Console {
 public:
  virtual ~Console() = default;
  // Shows the screen model (cells, cursor, cursor shape) on the terminal.
  virtual void Present(const TextScreen& screen) = 0;
  // Blocks until a key arrives. Callers present the screen first.
  virtual Key ReadKey() = 0;
  // True when a key is waiting; never blocks and is cheap enough to call once per line of
  // a long search.
  virtual bool KeyAvailable() = 0;
  virtual void Bell() = 0;
  // Hands the terminal to a child process in its normal mode, and takes it back; the next
  // Present redraws everything.
  virtual void Suspend() = 0;
  virtual void Resume() = 0;
  // Mouse reports (IsMouse keys, with cells of the screen model) while on; off at start, and
  // while off the terminal keeps its own selection. A console without a mouse ignores it.
  virtual void EnableMouse(bool on) { (void)on; }
  virtual bool MouseEnabled() const { return false; }
};

}  // namespace fv::platform
