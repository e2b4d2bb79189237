// A platform for tests: scripted keys, a screen to inspect, a temporary installation folder
// as the current directory, recorded child processes, a virtual clock and a beep count.
#pragma once

#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keys.h"
#include "platform/platform.h"

namespace fv::testing {

// Thrown when a program waits for a key after the script has run out; the message holds
// the screen as it stood.
class ScriptExhausted : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TestPlatform {
 public:
  // Makes a fresh temporary folder and makes it current; the environment holds
  // COMSPEC=/bin/sh and FV_DRIVE_C=<that folder>, so C:\ is the installation folder.
  TestPlatform();
  ~TestPlatform();  // returns to the previous directory and removes the folder
  TestPlatform(const TestPlatform&) = delete;
  TestPlatform& operator=(const TestPlatform&) = delete;

  platform::Platform& platform() { return *platform_; }

  // Appends keys in the key-script syntax of platform/keys.h; an unknown token, or a mouse
  // event off the 80 x 25 screen, fails the test at once.
  void Keys(std::string_view script);
  // Appends keys as given, codes unchecked (fuzzed key scripts).
  void RawKeys(const std::vector<platform::ScriptedKey>& keys);
  size_t KeysLeft() const;
  // Mouse events, on cells of the screen (the key-script tokens Click, Drag, WheelUp ... of
  // platform/keys.h say the same in a script). Events are read only while the program has
  // the mouse on (TakeMouse, Console::EnableMouse); while it is off they are skipped, as a
  // terminal would not send them.
  void Click(int col, int row);
  void RightClick(int col, int row);
  void Drag(int from_col, int from_row, int to_col, int to_row);
  void Wheel(bool up, int col = 40, int row = 12);
  bool mouse_enabled() const;
  // When the script has run out, the next key read throws platform::EndRequested, as a
  // hang-up of the terminal does for a program that ends in order.
  bool hang_up_when_done = false;

  // Screen inspection (rows and columns 1-based, absolute).
  std::string Row(int row) const;     // the row's bytes without trailing blanks
  std::string RowRaw(int row) const;  // all 80 bytes
  uint8_t Attr(int col, int row) const;
  // `length` bytes of a row from `col` on; whether any row holds `text`.
  std::string Text(int col, int row, int length) const;
  bool ScreenHas(std::string_view text) const;
  std::string Screen() const;  // all rows, UTF-8, for failure messages
  int CursorCol() const;
  int CursorRow() const;
  platform::TextScreen& screen() { return screen_; }
  // Runs whenever the program shows its screen (before key reads and where it shows
  // progress on its own).
  std::function<void()> on_present;

  int beeps() const { return beeps_; }
  const std::vector<int>& delays() const { return delays_; }
  // Hand-overs of the terminal to child processes.
  int suspends() const { return suspends_; }
  int resumes() const { return resumes_; }

  // Child processes: every command line run is recorded; the result code is `child_result`
  // and `on_child` (when set) runs in place of the child, in the current directory.
  const std::vector<std::string>& child_commands() const { return child_commands_; }
  int child_result = 0;
  std::function<void(const std::string&)> on_child;
  // The prompts of the pauses after children run with RunAndPause, one per child that ran.
  const std::vector<std::string>& child_pauses() const { return child_pauses_; }

  platform::Environment& env() { return env_; }
  std::string out() const { return out_.str(); }

  // The installation folder (host path) and files in it (paths relative to it).
  const std::string& dir() const { return dir_; }
  std::string Path(std::string_view relative) const;
  void WriteFile(std::string_view relative, std::string_view bytes) const;
  std::string ReadFile(std::string_view relative) const;  // throws when missing
  bool Exists(std::string_view relative) const;

 private:
  class ScriptConsole;
  class RecordingChildren;
  class VirtualClock;
  friend class ScriptConsole;
  friend class RecordingChildren;
  friend class VirtualClock;

  std::string dir_;
  std::string old_cwd_;
  platform::TextScreen screen_;
  platform::Environment env_;
  std::unique_ptr<platform::DosFileSystem> fs_;
  std::unique_ptr<ScriptConsole> console_;
  std::unique_ptr<RecordingChildren> children_;
  std::unique_ptr<VirtualClock> clock_;
  std::ostringstream out_;
  std::unique_ptr<platform::Platform> platform_;
  int beeps_ = 0;
  int suspends_ = 0;
  int resumes_ = 0;
  std::vector<int> delays_;
  std::vector<std::string> child_commands_;
  std::vector<std::string> child_pauses_;
};

}  // namespace fv::testing
