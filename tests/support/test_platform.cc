/*
 * Gives a program under test a whole platform without a terminal, real children or real waiting.
 * Keys come from a queue filled beforehand, child commands and delays are recorded in the
 * TestPlatform, and the clock moves only by delays. Files are real, in a temporary folder that is
 * the current one while the object lives, so two platforms should not overlap in time.
 */
#include "support/test_platform.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>

#include "platform/cp437.h"
#include "platform/keys.h"
#include "platform/orderly_end.h"

namespace fv::testing {

namespace fs = std::filesystem;

class TestPlatform::ScriptConsole : public platform::Console {
 public:
  explicit ScriptConsole(TestPlatform& owner) : owner_(owner) {}

  // Bells are collected before the callback, so on_present already sees the beeps of the screen
  // being shown.
  void Present(const platform::TextScreen& screen) override {
    (void)screen;
    CollectBells();
    if (owner_.on_present) owner_.on_present();
  }
  // Mouse reports are dropped before the queue is tested, so a script left with nothing but
  // unwanted clicks counts as run out.
  platform::Key ReadKey() override {
    CollectBells();
    DropMouseWhenOff();
    if (keys.empty() && owner_.hang_up_when_done) {
      // As a terminal closing under the program would, once its orderly end is allowed.
      throw platform::EndRequested();
    }
    if (keys.empty()) {
      // Throwing with the screen in the message ends a test that would otherwise wait for ever,
      // and shows where the program stood.
      throw ScriptExhausted("the program waits for a key but the key script has run out\n" +
                            owner_.Screen());
    }
    const platform::Key key = keys.front().key;
    keys.pop_front();
    return key;
  }
  // Only keys marked as typeahead count as waiting. A program that polls between steps thus does
  // not see keys meant for a later prompt.
  bool KeyAvailable() override {
    DropMouseWhenOff();
    return !keys.empty() && keys.front().typeahead;
  }
  void Bell() override { ++owner_.beeps_; }
  void Suspend() override { ++owner_.suspends_; }
  void Resume() override { ++owner_.resumes_; }
  void EnableMouse(bool on) override { mouse = on; }
  bool MouseEnabled() const override { return mouse; }

  std::deque<platform::ScriptedKey> keys;
  bool mouse = false;

 private:
  // With the mouse off the terminal sends no reports: scripted ones never reach the program.
  void DropMouseWhenOff() {
    while (!mouse && !keys.empty() && platform::IsMouse(keys.front().key)) keys.pop_front();
  }
  // Bell characters written to the screen sound like any other beep.
  void CollectBells() { owner_.beeps_ += owner_.screen_.TakeBells(); }
  TestPlatform& owner_;
};

class TestPlatform::RecordingChildren : public platform::ChildRunner {
 public:
  explicit RecordingChildren(TestPlatform& owner) : owner_(owner) {}
  int Run(std::string_view command_line) override {
    const std::string command(command_line);
    // Recorded before the result is looked at, so commands that are made to fail are listed too.
    owner_.child_commands_.push_back(command);
    // A child that could not start never ran.
    if (owner_.child_result != 0) return owner_.child_result;
    // Suspend and Resume enclose on_child as they would a real child, which lets tests count both.
    owner_.console_->Suspend();
    if (owner_.on_child) owner_.on_child(command);
    owner_.console_->Resume();
    return 0;
  }
  int RunAndPause(std::string_view command_line, std::string_view prompt) override {
    const int code = Run(command_line);
    // The pause belongs to a child that ran; after a failed start no prompt is recorded.
    if (code == 0) owner_.child_pauses_.emplace_back(prompt);
    return code;
  }

 private:
  TestPlatform& owner_;
};

class TestPlatform::VirtualClock : public platform::Clock {
 public:
  explicit VirtualClock(TestPlatform& owner) : owner_(owner) {}
  // Returns at once. Delay(250) takes the clock from 1000 to 1250; zero and negative delays are
  // recorded but do not move it.
  void Delay(int ms) override {
    owner_.delays_.push_back(ms);
    if (ms > 0) now_ += ms;
  }
  int64_t NowMs() override { return now_; }

 private:
  TestPlatform& owner_;
  int64_t now_ = 1000;
};

TestPlatform::TestPlatform() {
  std::error_code ec;
  const fs::path base = fs::temp_directory_path(ec);
  // mkdtemp writes the final name over the X's, so the pattern must be a string of our own that
  // can be changed.
  std::string pattern = (ec ? fs::path("/tmp") : base).string() + "/fvtest.XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot make a temporary folder: " + std::string(strerror(errno)));
  }
  dir_ = pattern;
  // Taken before the change of folder, for the destructor to go back to.
  old_cwd_ = fs::current_path().string();
  fs::current_path(dir_);
  // The program sees just these two variables and nothing of the host's environment; drive C is
  // the temporary folder.
  env_ = platform::Environment({"COMSPEC=/bin/sh", "FV_DRIVE_C=" + dir_});
  fs_ = std::make_unique<platform::DosFileSystem>(env_);
  console_ = std::make_unique<ScriptConsole>(*this);
  children_ = std::make_unique<RecordingChildren>(*this);
  clock_ = std::make_unique<VirtualClock>(*this);
  // Built last, since it dereferences the console, file system, children and clock made above.
  platform_ = std::make_unique<platform::Platform>(
      platform::Platform{screen_, *console_, env_, *fs_, *children_, *clock_, out_});
}

TestPlatform::~TestPlatform() {
  std::error_code ec;
  // Leaves the folder before removing it. The error_code forms keep a failed cleanup from throwing
  // out of the destructor.
  fs::current_path(old_cwd_, ec);
  fs::remove_all(dir_, ec);
}

// Adds to the queue, so several calls make one script. A script that does not parse queues
// nothing, while one with a mouse event off the screen keeps the keys before it.
void TestPlatform::Keys(std::string_view script) {
  std::string error;
  auto keys = platform::ParseKeyScript(script, &error);
  if (!keys)
    throw std::invalid_argument("bad key script \"" + std::string(script) + "\": " + error);
  for (const auto& k : *keys) {
    // The console gives the program only cells of the screen.
    if (platform::IsMouse(k.key) && (k.key.mouse.col > platform::TextScreen::kCols ||
                                     k.key.mouse.row > platform::TextScreen::kRows)) {
      throw std::invalid_argument("a mouse event off the screen in \"" + std::string(script) +
                                  "\"");
    }
    console_->keys.push_back(k);
  }
}

// Takes keys as they are, without the check on mouse positions that Keys makes.
void TestPlatform::RawKeys(const std::vector<platform::ScriptedKey>& keys) {
  for (const auto& k : keys) console_->keys.push_back(k);
}

size_t TestPlatform::KeysLeft() const { return console_->keys.size(); }

namespace {
// Writes the arguments of a mouse event in key script form: {3, 7} gives "(3,7)".
std::string Cells(std::initializer_list<int> numbers) {
  std::string out;
  for (int n : numbers) out += (out.empty() ? "(" : ",") + std::to_string(n);
  return out + ")";
}
}  // namespace

void TestPlatform::Click(int col, int row) { Keys("Click" + Cells({col, row})); }
void TestPlatform::RightClick(int col, int row) { Keys("RightClick" + Cells({col, row})); }
void TestPlatform::Drag(int from_col, int from_row, int to_col, int to_row) {
  Keys("Drag" + Cells({from_col, from_row, to_col, to_row}));
}
void TestPlatform::Wheel(bool up, int col, int row) {
  Keys((up ? "WheelUp" : "WheelDown") + Cells({col, row}));
}
bool TestPlatform::mouse_enabled() const { return console_->mouse; }

// Trailing blanks are cut, so a test can compare with the bare text; a blank row gives "".
std::string TestPlatform::Row(int row) const {
  std::string text = RowRaw(row);
  const size_t last = text.find_last_not_of(' ');
  return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

std::string TestPlatform::RowRaw(int row) const { return screen_.RowText(row); }

std::string TestPlatform::Text(int col, int row, int length) const {
  // Columns count from 1. Column 0 would turn into a huge offset after the subtraction, so it
  // gives "" here.
  if (col < 1 || length <= 0) return {};
  return RowRaw(row).substr(static_cast<size_t>(col - 1), static_cast<size_t>(length));
}

// Looks at one row at a time in code page bytes, so text that runs over a row's end is not found.
bool TestPlatform::ScreenHas(std::string_view text) const {
  for (int row = 1; row <= platform::TextScreen::kRows; ++row) {
    if (RowRaw(row).find(text) != std::string::npos) return true;
  }
  return false;
}

uint8_t TestPlatform::Attr(int col, int row) const { return screen_.At(col, row).attr; }

// Draws the screen for failure messages: code page bytes become UTF-8, and row numbers are padded
// to three places to keep the frame straight.
std::string TestPlatform::Screen() const {
  std::string out = "    +" + std::string(platform::TextScreen::kCols, '-') + "+\n";
  for (int row = 1; row <= platform::TextScreen::kRows; ++row) {
    std::string num = std::to_string(row);
    out +=
        std::string(3 - num.size(), ' ') + num + " |" + platform::Cp437ToUtf8(RowRaw(row)) + "|\n";
  }
  out += "    +" + std::string(platform::TextScreen::kCols, '-') + "+\n";
  out += "cursor at column " + std::to_string(CursorCol()) + ", row " +
         std::to_string(CursorRow()) + "\n";
  return out;
}

int TestPlatform::CursorCol() const { return screen_.CursorCol(); }
int TestPlatform::CursorRow() const { return screen_.CursorRow(); }

std::string TestPlatform::Path(std::string_view relative) const {
  return dir_ + "/" + std::string(relative);
}

void TestPlatform::WriteFile(std::string_view relative, std::string_view bytes) const {
  const fs::path path = Path(relative);
  // Missing folders are made on the way, so tests can write "DOCS/X.DOC" straight off.
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!f) throw std::runtime_error("cannot write " + path.string());
}

std::string TestPlatform::ReadFile(std::string_view relative) const {
  const std::string path = Path(relative);
  std::ifstream f(path, std::ios::binary);
  // Throws rather than giving "", so that a missing file is not mistaken for an empty one.
  if (!f) throw std::runtime_error("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

bool TestPlatform::Exists(std::string_view relative) const {
  std::error_code ec;
  // With the error_code form a path that cannot be examined counts as absent.
  return fs::exists(Path(relative), ec);
}

}  // namespace fv::testing
