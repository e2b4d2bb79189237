/*
 * Runs a loop that reads keys and mouse events and prints their codes, one line per event, until
 * Esc comes twice in a row. The heading stays in the top rows while a smaller window below takes
 * the list.
 */
#include "keys/keycheck.h"

#include <cstdio>
#include <string>

#include "platform/keys.h"
#include "platform/mouse_option.h"

namespace fv::keys {
namespace {

using platform::Key;
using platform::TextScreen;

// Rows 1 to 3 hold the heading, so the list window starts under it.
constexpr int kListTop = 4;

// "ch  16   scan   0   shift   8   \x10   Ctrl-P": the codes, the character's glyph as the
// screen shows it, and the key's name.
std::string KeyLine(const Key& key) {
  char codes[64];
  std::snprintf(codes, sizeof codes, "ch %3d   scan %3d   shift %3d   ", key.ch, key.scan,
                key.shift);
  std::string line = codes;
  // A key without a character (ch 0) gets a blank, which keeps the name in the same column.
  line += key.ch != 0 ? static_cast<char>(key.ch) : ' ';
  return line + "   " + platform::KeyName(key);
}

// "mouse left   press     column  10   row   5   shift   0": the event on the screen model.
std::string MouseLine(const Key& key) {
  char line[96];
  std::snprintf(line, sizeof line, "mouse %-6s %-7s   column %3d   row %3d   shift %3d",
                platform::MouseButtonName(key.mouse.button),
                platform::MouseActionName(key.mouse.action), key.mouse.col, key.mouse.row,
                key.shift);
  return line;
}

}  // namespace

int RunKeyCheck(platform::Platform& platform, const platform::Args& all_args) {
  const platform::Args args = platform::TakeMouse(platform, all_args);
  (void)args;
  TextScreen& screen = platform.screen;
  screen.Window(1, 1, TextScreen::kCols, TextScreen::kRows);
  screen.SetTextAttr(0x07);
  screen.ClrScr();
  screen.Write("fvkeys: press keys to see their codes. Esc twice in a row ends.");
  screen.GotoXY(1, 2);
  screen.Write(std::string(TextScreen::kCols, '\xC4'));
  screen.GotoXY(1, 3);
  screen.Write("Hold Alt and type digits to enter a character by its code.");
  if (platform.console.MouseEnabled()) screen.Write(" Mouse shown too.");
  screen.Window(1, kListTop, TextScreen::kCols, TextScreen::kRows);

  bool first = true;
  bool last_was_esc = false;
  while (true) {
    // Presenting before the wait puts the heading, and then each event's line, on view while the
    // next key is awaited.
    platform.console.Present(screen);
    Key key = platform.console.ReadKey();
    // The break goes before every line but the first, so no empty row trails the newest one.
    if (!first) screen.Write("\r\n");
    first = false;
    screen.WriteGlyphs(platform::IsMouse(key) ? MouseLine(key) : KeyLine(key));
    // Any other event in between resets the count: Esc, A, Esc, Esc ends at the fourth.
    bool esc = key.ch == 27 && key.scan == 0;
    if (esc && last_was_esc) break;
    last_was_esc = esc;
  }

  // Back to the full window first, so that the heading is cleared along with the list.
  screen.Window(1, 1, TextScreen::kCols, TextScreen::kRows);
  screen.ClrScr();
  return 0;
}

}  // namespace fv::keys
