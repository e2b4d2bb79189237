#include "toolkit/offered_field.h"

#include "platform/console.h"
#include "platform/keys.h"

namespace fv::toolkit {

namespace {

// The terminal with one key given back in front of what it reads next, so that the line
// input editor sees the key that ended the selection as its first.
class KeyAheadConsole final : public platform::Console {
 public:
  KeyAheadConsole(platform::Console& inner, platform::Key first) : inner_(inner), first_(first) {}
  void Present(const platform::TextScreen& screen) override { inner_.Present(screen); }
  platform::Key ReadKey() override {
    if (pending_) {
      pending_ = false;
      return first_;
    }
    return inner_.ReadKey();
  }
  bool KeyAvailable() override { return pending_ || inner_.KeyAvailable(); }
  void Bell() override { inner_.Bell(); }
  void Suspend() override { inner_.Suspend(); }
  void Resume() override { inner_.Resume(); }
  void EnableMouse(bool on) override { inner_.EnableMouse(on); }
  bool MouseEnabled() const override { return inner_.MouseEnabled(); }

 private:
  platform::Console& inner_;
  platform::Key first_;
  bool pending_ = true;
};

}  // namespace

bool ReadOfferedField(Ui& ui, std::string& text, int max_length) {
  platform::TextScreen& screen = ui.screen();
  const int col = screen.WhereX(), row = screen.WhereY();
  if (text.empty()) {
    ui.ReadField(text, max_length, FieldMode::kShown);
    return true;
  }
  ui.SetReverse(true);
  screen.WriteGlyphs(text);
  ui.SetReverse(false);
  uint8_t ch = 0, scan = 0;
  ui.GetKey(ch, scan);
  // Back to the plain text, where the line input editor takes over.
  screen.GotoXY(col, row);
  screen.WriteGlyphs(text);
  screen.GotoXY(col, row);
  if (ch == platform::ch::kEnter) return true;
  if (ch == platform::ch::kEsc) return false;
  platform::Platform& p = ui.platform();
  KeyAheadConsole console(p.console,
                          platform::Key{ch, scan, static_cast<uint8_t>(ui.shift_flags())});
  platform::Platform ahead{p.screen, console, p.env, p.fs, p.children, p.clock, p.out};
  Ui field(ahead);
  std::string edited = text;
  field.ReadField(edited, max_length, FieldMode::kShown);
  text = edited;
  return true;
}

}  // namespace fv::toolkit
