// The menu bar and its pull-downs: Esc in the editor opens the bar on the status line; each
// bar item but Quit has a pull-down drawn over the frame text, and the Other pull-down leads
// to the colour pull-down and to saving the colours in FV.CFG.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "docstore/config.h"
#include "editor/commands.h"
#include "editor/editor.h"
#include "editor/mouse.h"
#include "platform/keys.h"

namespace fv::editor {

namespace {

constexpr std::string_view kBarText =
    " File  Mode  Block  Links  Index  Search  Delete  Other  Quit";

using menu::kDelete, menu::kFile, menu::kItems, menu::kOther, menu::kQuit;
namespace entry = menu::entry;

struct PullDown {
  std::string_view name;                    // as on the bar
  int col;                                  // of the name on the bar
  std::array<std::string_view, 8> entries;  // in their order, up to the first empty one
};

constexpr std::array<PullDown, kItems> kPullDowns = {{
    {"File", 2, {"Shell", "Edit Document Info"}},
    {"Mode", 8, {"Draw Box", "Repeat Char"}},
    {"Block",
     14,
     {"Mark Begin", "Copy", "Move", "Write", "Read", "Mark Frame", "Insert Frame", "Move Frame"}},
    {"Links", 21, {"Text", "Program", "Document", "Show", "Delete", "Cancel Link"}},
    {"Index", 28, {"Add To", "View"}},
    {"Search", 35, {"Index", "Document", "Frame Map", "All Documents"}},
    {"Delete", 43, {"Absolute", "Line", "Frames"}},
    {"Other", 51, {"Colors", "Config"}},
    {"Quit", 58, {}},
}};

constexpr int kScreenColumns = 80;

// A pull-down as drawn: every label as wide as the box's inside, the entry's name from its
// second column and its command's key right-aligned before a last blank, two blanks at least
// between them. A box that would pass the screen's edge with its keys is drawn without them.
struct Box {
  int width = 0;
  std::vector<std::string> labels;
};

Box Layout(int item) {
  const PullDown& p = kPullDowns[static_cast<size_t>(item)];
  std::vector<std::pair<std::string, std::string>> rows;
  for (size_t e = 0; e < p.entries.size() && !p.entries[e].empty(); ++e) {
    rows.emplace_back(std::string(p.entries[e]), EntryKeyText(item, static_cast<int>(e)));
  }
  const auto width_of = [&rows](bool keys) {
    size_t w = 0;
    for (const auto& [name, key] : rows)
      w = std::max(w, name.size() + 2 + (keys && !key.empty() ? key.size() + 2 : 0));
    return static_cast<int>(w);
  };
  // The box's borders stand at col - 1 and col + width.
  const bool keys = p.col + width_of(true) <= kScreenColumns;
  Box box;
  box.width = width_of(keys);
  for (const auto& [name, key] : rows) {
    const std::string shown = keys ? key : std::string();
    std::string label = " " + name;
    label.append(static_cast<size_t>(box.width) - label.size() - shown.size() - 1, ' ');
    box.labels.push_back(label + shown + " ");
  }
  return box;
}

const Box& BoxOf(int item) {
  static const std::array<Box, kItems> boxes = [] {
    std::array<Box, kItems> all;
    for (int i = 0; i < kItems; ++i) all[static_cast<size_t>(i)] = Layout(i);
    return all;
  }();
  return boxes[static_cast<size_t>(item)];
}

// The colour pull-down lies over the Other pull-down, one row lower than its entries.
constexpr int kColorBoxCol = 51, kColorBoxRow = 3, kColorWidth = 12, kColorHeight = 2;
constexpr std::array<std::string_view, 2> kColorLabels = {" Foreground ", " Background "};
constexpr int kForeground = 0, kBackground = 1;

using toolkit::kCursorHidden;
using toolkit::kCursorShown;
constexpr int kLastColor = 15;

int EntryCount(int item) { return static_cast<int>(BoxOf(item).labels.size()); }

uint8_t NextColor(uint8_t color) {
  // A colour read from a foreign FV.CFG may lie above 15; stepping brings it back in range.
  return color >= kLastColor ? 0 : static_cast<uint8_t>(color + 1);
}

void WriteReversed(EditorState& s, std::string_view text, bool highlighted) {
  s.ui.SetReverse(highlighted);
  s.ui.Write(text);
  s.ui.SetReverse(false);
}

void WriteBar(EditorState& s) {
  s.ui.StatusWindow();
  s.ui.GotoXY(1, 1);
  s.ui.ClrEol();
  s.ui.Write(kBarText);
}

void MarkBarItem(EditorState& s, int item, bool highlighted) {
  const PullDown& p = kPullDowns[static_cast<size_t>(item)];
  s.ui.StatusWindow();
  s.ui.GotoXY(p.col, 1);
  WriteReversed(s, p.name, highlighted);
}

// The bar written again with one item highlighted.
void ShowBar(EditorState& s, int item) {
  WriteBar(s);
  MarkBarItem(s, item, true);
}

void MarkEntry(EditorState& s, int item, int entry, bool highlighted) {
  const PullDown& p = kPullDowns[static_cast<size_t>(item)];
  s.ui.BodyWindow();
  s.ui.GotoXY(p.col, entry + 2);
  WriteReversed(s, BoxOf(item).labels[static_cast<size_t>(entry)], highlighted);
}

void DrawPullDown(EditorState& s, int item, int highlighted_entry) {
  const PullDown& p = kPullDowns[static_cast<size_t>(item)];
  s.ui.BodyWindow();
  s.ui.GotoXY(p.col - 1, 1);
  s.ui.DrawBox(BoxOf(item).width, EntryCount(item));
  for (int i = 0; i < EntryCount(item); ++i) MarkEntry(s, item, i, i == highlighted_entry);
}

void MarkColorEntry(EditorState& s, int entry, bool highlighted) {
  s.ui.BodyWindow();
  s.ui.GotoXY(kColorBoxCol + 1, kColorBoxRow + 1 + entry);
  WriteReversed(s, kColorLabels[static_cast<size_t>(entry)], highlighted);
}

void DrawColorPullDown(EditorState& s, int highlighted_entry) {
  s.ui.BodyWindow();
  s.ui.GotoXY(kColorBoxCol, kColorBoxRow);
  s.ui.DrawBox(kColorWidth, kColorHeight);
  for (int i = 0; i < kColorHeight; ++i) MarkColorEntry(s, i, i == highlighted_entry);
}

// Closing a pull-down uncovers the frame text under it.
void ClosePullDown(EditorState& s) {
  ClearAndRedraw(s);
  WriteBar(s);
}

void CloseMenu(EditorState& s) {
  s.menu_mode = false;
  s.ui.SetCursorShape(kCursorShown);
  ClearStatusRow(s);
  ShowStatus(s, Status::kEditMode);
}

// The bar item whose name, with a blank either side, holds column `col`; -1 for none.
int BarItemAt(int col) {
  for (int i = 0; i < kItems; ++i) {
    const PullDown& p = kPullDowns[static_cast<size_t>(i)];
    if (col >= p.col - 1 && col <= p.col + static_cast<int>(p.name.size())) return i;
  }
  return -1;
}

class Menu {
 public:
  explicit Menu(EditorState& s) : s_(s) {}

  // `click`: the press on the bar that opened the menu, carried out first.
  void Run(const platform::MouseEvent* click = nullptr) {
    s_.menu_mode = true;
    s_.ui.SetCursorShape(kCursorHidden);
    ShowBar(s_, kFile);
    if (click != nullptr) Click(*click);
    while (!done_) {
      const platform::Key key = s_.ui.GetInput();
      if (platform::IsMouse(key)) {
        Click(key.mouse);
        continue;
      }
      Key(key.ch, key.ch == 0 ? key.scan : uint8_t{0});
    }
  }

 private:
  // The mouse: a left press on a bar item opens its pull-down (on Quit asks), on an entry
  // carries it out, on a box's border does nothing; off the bar and the boxes, and a right
  // press anywhere, it is Esc. Releases, drags and the wheel are nothing.
  void Click(const platform::MouseEvent& m) {
    if (m.action != platform::MouseAction::kPress) return;
    constexpr uint8_t kEsc = platform::ch::kEsc;
    if (m.button == platform::MouseButton::kRight) {
      Key(kEsc, 0);
      return;
    }
    if (m.button != platform::MouseButton::kLeft) return;
    const int col = m.col, body_row = static_cast<int>(m.row) - kBodyTopRow + 1;
    if (m.row == 1) {
      const int item = BarItemAt(col);
      if (item >= 0) ClickBar(item);
      return;
    }
    if (colors_open_) {
      const int entry = body_row - kColorBoxRow - 1;
      if (entry >= 0 && entry < kColorHeight && col > kColorBoxCol &&
          col <= kColorBoxCol + kColorWidth) {
        MarkColorEntry(s_, color_entry_, false);
        color_entry_ = entry;
        MarkColorEntry(s_, color_entry_, true);
        StepColor();
        return;
      }
      const bool on_colors = col >= kColorBoxCol && col <= kColorBoxCol + kColorWidth + 1 &&
                             body_row >= kColorBoxRow &&
                             body_row <= kColorBoxRow + kColorHeight + 1;
      if (on_colors || InBox(item_, col, body_row)) return;
    } else if (open_) {
      const int entry = body_row - 2;
      const int left = kPullDowns[static_cast<size_t>(item_)].col;
      if (entry >= 0 && entry < EntryCount(item_) && col >= left &&
          col < left + BoxOf(item_).width) {
        MoveEntry(entry);
        CarryOut();
        return;
      }
      if (InBox(item_, col, body_row)) return;  // its border
    }
    Key(kEsc, 0);
  }

  // Whether body cell (col, row) lies on the pull-down of `item`, its border included.
  static bool InBox(int item, int col, int row) {
    const int left = kPullDowns[static_cast<size_t>(item)].col - 1;
    return col >= left && col <= left + BoxOf(item).width + 1 && row >= 1 &&
           row <= EntryCount(item) + 2;
  }

  // A click on a bar item: its pull-down opens in place of any open one; a click on the item
  // whose pull-down is open closes it.
  void ClickBar(int item) {
    const bool was_open = (open_ || colors_open_) && item == item_;
    if (open_ || colors_open_) {
      ClosePullDown(s_);
      open_ = colors_open_ = false;
    }
    MarkBarItem(s_, item_, false);
    item_ = item;
    MarkBarItem(s_, item_, true);
    if (item_ == kQuit) {
      Quit();
    } else if (!was_open) {
      Open(item_);
    }
  }

  void Key(uint8_t ch, uint8_t scan) {
    if (colors_open_) {
      ColorKey(ch, scan);
    } else if (open_) {
      PullDownKey(ch, scan);
    } else {
      BarKey(ch, scan);
    }
  }

  void Highlight(int item) {
    MarkBarItem(s_, item_, false);
    item_ = item;
    MarkBarItem(s_, item_, true);
  }

  void Open(int item) {
    item_ = item;
    open_ = true;
    entry_ = 0;
    DrawPullDown(s_, item_, entry_);
  }

  // Right or Left with a pull-down open: the neighbour's pull-down, or only Quit highlighted.
  void OpenNeighbour(int item) {
    ClosePullDown(s_);
    open_ = false;
    colors_open_ = false;
    item_ = item;
    MarkBarItem(s_, item_, true);
    if (item_ != kQuit) Open(item_);
  }

  void Finish() {
    CloseMenu(s_);
    done_ = true;
  }

  void BarKey(uint8_t ch, uint8_t scan) {
    using platform::ch::kEnter;
    using platform::ch::kEsc;
    if (ch == 0) {
      if (scan == platform::scan::kRight) Highlight((item_ + 1) % kItems);
      if (scan == platform::scan::kLeft) Highlight((item_ + kItems - 1) % kItems);
      return;
    }
    if (ch == kEsc) {
      Finish();
    } else if (ch == kEnter) {
      if (item_ == kQuit) {
        Quit();
      } else {
        Open(item_);
      }
    } else {
      const char upper = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch);
      for (int i = 0; i < kItems; ++i) {
        if (kPullDowns[static_cast<size_t>(i)].name[0] == upper) {
          item_ = i;
          ShowBar(s_, item_);
          break;
        }
      }
    }
  }

  void Quit() {
    s_.ui.SetCursorShape(kCursorShown);
    QuitEditing(s_);
    if (s_.quit) {
      Finish();
      return;
    }
    s_.ui.SetCursorShape(kCursorHidden);
    ShowBar(s_, kQuit);
  }

  void PullDownKey(uint8_t ch, uint8_t scan) {
    const int count = EntryCount(item_);
    if (ch == 0) {
      switch (scan) {
        case platform::scan::kRight:
          OpenNeighbour((item_ + 1) % kItems);
          break;
        case platform::scan::kLeft:
          OpenNeighbour((item_ + kItems - 1) % kItems);
          break;
        case platform::scan::kDown:
          MoveEntry((entry_ + 1) % count);
          break;
        case platform::scan::kUp:
          MoveEntry((entry_ + count - 1) % count);
          break;
        default:
          break;
      }
    } else if (ch == platform::ch::kEsc) {
      ClosePullDown(s_);
      open_ = false;
      MarkBarItem(s_, item_, true);
    } else if (ch == platform::ch::kEnter) {
      CarryOut();
    }
  }

  void MoveEntry(int entry) {
    MarkEntry(s_, item_, entry_, false);
    entry_ = entry;
    MarkEntry(s_, item_, entry_, true);
  }

  // Enter on an open pull-down: the entry's command from the command table. Other leaves the
  // menu open. Every entry but those the table runs hidden shows the cursor, Colors too
  // (Config hides it again when it is done).
  void CarryOut() {
    const Command* command = CommandForMenu(item_, entry_);
    if (command == nullptr || !command->menu_cursor_hidden) s_.ui.SetCursorShape(kCursorShown);
    if (item_ == kOther) {
      if (entry_ == entry::kColors) {
        OpenColors();
      } else {
        Config();
      }
      return;
    }
    if (command != nullptr) RunFromMenu(s_, *command);
    Finish();
  }

  void Config() {
    ClearStatusRow(s_);
    s_.ui.Write("Save configuration? (Y/N)");
    const char answer = s_.ui.ReadChoice();
    if (answer == 'Y' || answer == 'y') {
      const docstore::Colors colors{s_.ui.text_color(), s_.ui.background()};
      if (docstore::WriteConfig(s_.fs, colors) == 0) {
        s_.ui.MessageAndWait("Configuration Saved - Press A Key...");
      } else {
        s_.ui.MessageAndWait("Error Creating Configuration File - Press A Key...", true);
      }
    } else {
      ClearStatusRow(s_);
    }
    ShowBar(s_, kOther);
    s_.ui.SetCursorShape(kCursorHidden);
    MarkEntry(s_, kOther, entry::kConfig, true);
  }

  void OpenColors() {
    colors_open_ = true;
    color_entry_ = kForeground;
    DrawColorPullDown(s_, color_entry_);
  }

  void ColorKey(uint8_t ch, uint8_t scan) {
    if (ch == 0) {
      switch (scan) {
        case platform::scan::kDown:
        case platform::scan::kUp:
          MarkColorEntry(s_, color_entry_, false);
          color_entry_ = 1 - color_entry_;
          MarkColorEntry(s_, color_entry_, true);
          break;
        case platform::scan::kRight:
          OpenNeighbour(kQuit);
          break;
        case platform::scan::kLeft:
          OpenNeighbour(kDelete);
          break;
        default:
          break;
      }
    } else if (ch == platform::ch::kEsc) {
      RedrawInNewColors();
    } else if (ch == platform::ch::kEnter) {
      StepColor();
    }
  }

  void StepColor() {
    toolkit::Ui& ui = s_.ui;
    if (color_entry_ == kForeground) {
      ui.SetColors(NextColor(ui.text_color()), ui.background());
      MarkColorEntry(s_, kForeground, true);
      return;
    }
    ui.SetColors(ui.text_color(), NextColor(ui.background()));
    ClearAndRedraw(s_);
    DrawPullDown(s_, kOther, entry::kColors);
    DrawColorPullDown(s_, kBackground);
  }

  // The whole screen in the colours now chosen, back in the Other pull-down.
  void RedrawInNewColors() {
    toolkit::Ui& ui = s_.ui;
    ui.FullWindow();
    ui.ClrScr();
    ui.WriteSeparator();
    ShowStatus(s_, Status::kEditMode);
    ShowBar(s_, kOther);
    ui.BodyWindow();
    RedrawFrame(s_);
    colors_open_ = false;
    item_ = kOther;
    entry_ = entry::kColors;
    DrawPullDown(s_, kOther, entry_);
  }

  EditorState& s_;
  int item_ = kFile;   // the highlighted bar item
  bool open_ = false;  // its pull-down is open
  int entry_ = 0;      // the highlighted entry of the open pull-down
  bool colors_open_ = false;
  int color_entry_ = kForeground;
  bool done_ = false;
};

}  // namespace

void ClearStatusRow(EditorState& s) {
  s.ui.StatusWindow();
  s.ui.GotoXY(1, 1);
  s.ui.ClrEol();
}

void EditorMenu(EditorState& s) { Menu(s).Run(); }

void EditorMenuFromClick(EditorState& s, const platform::MouseEvent& m) {
  // The status line beside the bar's items is no menu.
  if (BarItemAt(m.col) < 0) return;
  // As Esc opens it.
  StoreCursorLine(s);
  Menu(s).Run(&m);
}

}  // namespace fv::editor
