// The mouse in the reading loop: each thing it does stands for a key of the command table, so
// that the command, its guard and the full-history warning are the key's own.
#include <string>

#include "docstore/links.h"
#include "platform/keys.h"
#include "reader/commands.h"
#include "reader/reader.h"
#include "toolkit/list_input.h"

namespace fv::reader {

namespace {

using platform::MouseAction;
using platform::MouseButton;

// "F1 = HELP" on the title row.
constexpr int kHelpCol = 71;
constexpr std::string_view kHelpText = "F1 = HELP";

// Whether the title row shows "F1 = HELP" under column `col` (the short title has none).
bool OnHelpText(ReaderState& s, int col) {
  if (col < kHelpCol || col >= kHelpCol + static_cast<int>(kHelpText.size())) return false;
  const platform::TextScreen& screen = s.ui.platform().screen;
  for (size_t i = 0; i < kHelpText.size(); ++i) {
    if (screen.At(kHelpCol + static_cast<int>(i), 1).ch != static_cast<uint8_t>(kHelpText[i])) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool MouseCommandKey(ReaderState& s, const platform::MouseEvent& m, uint8_t* ch, uint8_t* scan) {
  *ch = 0;
  *scan = 0;
  if (m.action != MouseAction::kPress) return false;
  switch (m.button) {
    case MouseButton::kLeft: {
      if (m.row == 1 && OnHelpText(s, m.col)) {
        *scan = platform::scan::kF1;
        return true;
      }
      const int row = toolkit::BodyRowOf(m);
      const int marker = row == 0 ? 0 : LinkMarkerAt(s, m.col, row);
      if (marker == 0) return false;
      // The link clicked becomes the highlighted one, which Enter follows.
      PlaceLinkCursor(s, marker + 1, row);
      *ch = platform::ch::kEnter;
      return true;
    }
    case MouseButton::kRight:
      *ch = platform::ch::kEsc;
      return true;
    case MouseButton::kWheelDown:
      *scan = platform::scan::kPgDn;
      return true;
    case MouseButton::kWheelUp:
      *scan = platform::scan::kPgUp;
      return true;
    default:
      return false;
  }
}

void PlaceLinkCursor(ReaderState& s, int col, int row) {
  if (s.link_highlighted) UnhighlightLink(s);
  s.col = col;
  s.row = row;
  HighlightLink(s);
}

void RunKeyCommand(ReaderState& s, uint8_t ch, uint8_t scan) {
  if (const ReaderCommand* c = ReaderCommandForKey(ch, scan, nullptr)) RunReaderCommand(s, *c);
}

}  // namespace fv::reader
