// The menu bar and its pull-downs: Esc in the editor opens the bar on the status line; each
// bar item but Quit has a pull-down drawn over the frame text, and the Other pull-down leads
// to the colour pull-down and to saving the colours in FV.CFG.
#include <array>
#include <string_view>

#include "docstore/config.h"
#include "editor/editor.h"
#include "platform/keys.h"

namespace fv::editor {

namespace {

constexpr std::string_view kBarText =
    " File  Mode  Block  Links  Index  Search  Delete  Other  Quit";

enum Item { kFile, kMode, kBlock, kLinks, kIndex, kSearch, kDelete, kOther, kQuit, kItems };

struct PullDown {
  std::string_view name;  // as on the bar
  int col;                // of the name on the bar
  int width, height;      // of the box's inside
  std::array<std::string_view, 6> labels;
};

constexpr std::array<PullDown, kItems> kPullDowns = {{
    {"File", 2, 20, 2, {" Shell              ", " Edit Document Info "}},
    {"Mode", 8, 13, 2, {" Draw Box    ", " Repeat Char "}},
    {"Block",
     14,
     12,
     6,
     {" Mark Begin ", " Copy       ", " Move       ", " Write      ", " Read       ",
      " Mark Frame "}},
    {"Links", 21, 10, 5, {" Text     ", " Program  ", " Document ", " Show     ", " Delete   "}},
    {"Index", 28, 8, 2, {" Add To ", " View   "}},
    {"Search", 35, 10, 2, {" Index    ", " Document "}},
    {"Delete", 43, 10, 3, {" Absolute ", " Line     ", " Frames   "}},
    {"Other", 51, 8, 2, {" Colors ", " Config "}},
    {"Quit", 58, 0, 0, {}},
}};

// Entry numbers (0-based rows of the pull-downs) that the actions name; a two-entry
// pull-down tests for its first entry, so its second is named for the reader only.
namespace entry {
[[maybe_unused]] constexpr int kShell = 0, kDocumentInfo = 1;
[[maybe_unused]] constexpr int kDrawBox = 0, kRepeatChar = 1;
constexpr int kMarkBegin = 0, kCopy = 1, kMove = 2, kWrite = 3, kRead = 4, kMarkFrame = 5;
constexpr int kText = 0, kProgram = 1, kDocument = 2, kShow = 3, kDeleteLink = 4;
[[maybe_unused]] constexpr int kAddTo = 0, kView = 1;
[[maybe_unused]] constexpr int kSearchIndex = 0, kSearchDocument = 1;
constexpr int kAbsolute = 0, kLine = 1, kFrames = 2;
constexpr int kColors = 0, kConfig = 1;
}  // namespace entry

// The colour pull-down lies over the Other pull-down, one row lower than its entries.
constexpr int kColorBoxCol = 51, kColorBoxRow = 3, kColorWidth = 12, kColorHeight = 2;
constexpr std::array<std::string_view, 2> kColorLabels = {" Foreground ", " Background "};
constexpr int kForeground = 0, kBackground = 1;

constexpr int kCursorHidden = 0, kCursorShown = 1;
constexpr int kLastColor = 15;

int EntryCount(int item) { return kPullDowns[static_cast<size_t>(item)].height; }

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
  WriteReversed(s, p.labels[static_cast<size_t>(entry)], highlighted);
}

void DrawPullDown(EditorState& s, int item, int highlighted_entry) {
  const PullDown& p = kPullDowns[static_cast<size_t>(item)];
  s.ui.BodyWindow();
  s.ui.GotoXY(p.col - 1, 1);
  s.ui.DrawBox(p.width, p.height);
  for (int i = 0; i < p.height; ++i) MarkEntry(s, item, i, i == highlighted_entry);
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

void ClearStatusRow(EditorState& s) {
  s.ui.StatusWindow();
  s.ui.GotoXY(1, 1);
  s.ui.ClrEol();
}

void CloseMenu(EditorState& s) {
  s.menu_mode = false;
  s.ui.SetCursorShape(kCursorShown);
  ClearStatusRow(s);
  ShowStatus(s, status::kEditMode);
}

class Menu {
 public:
  explicit Menu(EditorState& s) : s_(s) {}

  void Run() {
    s_.menu_mode = true;
    s_.ui.SetCursorShape(kCursorHidden);
    ShowBar(s_, kFile);
    while (!done_) {
      uint8_t ch = 0, scan = 0;
      s_.ui.GetKey(ch, scan);
      if (colors_open_) {
        ColorKey(ch, scan);
      } else if (open_) {
        PullDownKey(ch, scan);
      } else {
        BarKey(ch, scan);
      }
    }
  }

 private:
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

  // Enter on an open pull-down. Copy, Move, Show and Line work with the cursor hidden; every
  // other entry shows it, Colors too (Config hides it again when it is done).
  void CarryOut() {
    const bool cursor_hidden =
        (item_ == kBlock && (entry_ == entry::kCopy || entry_ == entry::kMove)) ||
        (item_ == kLinks && entry_ == entry::kShow) || (item_ == kDelete && entry_ == entry::kLine);
    if (!cursor_hidden) s_.ui.SetCursorShape(kCursorShown);
    switch (item_) {
      case kFile:
        FileEntry();
        break;
      case kMode:
        ModeEntry();
        break;
      case kBlock:
        BlockEntry();
        break;
      case kLinks:
        LinksEntry();
        break;
      case kIndex:
        if (entry_ == entry::kAddTo) {
          AddIndexTerm(s_);
        } else {
          ShowIndexList(s_);
        }
        ClearAndRedraw(s_);
        break;
      case kSearch:
        SearchEntry();
        break;
      case kDelete:
        DeleteEntry();
        break;
      case kOther:
        // Both entries leave the menu open.
        if (entry_ == entry::kColors) {
          OpenColors();
        } else {
          Config();
        }
        return;
      default:
        break;
    }
    Finish();
  }

  void FileEntry() {
    if (entry_ == entry::kShell) {
      DosShell(s_);
    } else {
      DocumentInfoForm(s_);
      ClearAndRedraw(s_);
    }
  }

  void ModeEntry() {
    ClearAndRedraw(s_);
    if (entry_ == entry::kDrawBox) {
      ClearStatusRow(s_);
      ShowStatus(s_, status::kEditMode);
      ChooseBoxStyle(s_);
      BoxMode(s_);
      return;
    }
    ClearStatusRow(s_);
    s_.ui.Write("Enter a character: ");
    uint8_t ch = 0, scan = 0;
    s_.ui.GetKey(ch, scan);
    s_.repeat_char = scan != 0 ? scan : ch;
    if (ch == platform::ch::kEsc) return;
    ClearStatusRow(s_);
    ShowStatus(s_, status::kEditMode);
    RepeatMode(s_);
  }

  void BlockEntry() {
    // Copy, Move, Write and Read may do nothing or leave the body alone (no block, a
    // pending link, a refusal, a file name not given): the box must not stay over the text.
    if (entry_ != entry::kMarkBegin && entry_ != entry::kMarkFrame) ClearAndRedraw(s_);
    switch (entry_) {
      case entry::kMarkBegin:
        ClearStatusRow(s_);
        ShowStatus(s_, status::kEditMode);
        ClearAndRedraw(s_);
        MarkBlockLines(s_);
        break;
      case entry::kCopy:
        PasteCopiedBlock(s_);
        break;
      case entry::kMove:
        // The insertion makes the room check and says when the block does not fit.
        if (s_.pending_block_action == BlockAction::kMove) InsertMovedBlock(s_);
        break;
      case entry::kWrite:
        if (s_.pending_block_action == BlockAction::kWrite) WriteBlockFile(s_);
        break;
      case entry::kRead:
        if (!s_.link_pending) ImportTextFile(s_);
        break;
      case entry::kMarkFrame:
        MarkFrameForDeletion(s_);
        ClearAndRedraw(s_);
        break;
      default:
        break;
    }
  }

  void LinksEntry() {
    switch (entry_) {
      case entry::kText:
        ClearAndRedraw(s_);
        MakeTextLink(s_);
        break;
      case entry::kProgram:
        ClearAndRedraw(s_);
        MakeProgramLink(s_);
        break;
      case entry::kDocument:
        ClearAndRedraw(s_);
        LinkToDocument(s_);
        break;
      case entry::kShow:
        s_.ui.BodyWindow();
        s_.ui.ClrScr();
        ShowFrameLinks(s_);
        break;
      case entry::kDeleteLink:
        // Refused while a link is pending; the box goes all the same.
        ClearAndRedraw(s_);
        if (!s_.link_pending) DeleteLink(s_);
        break;
      default:
        break;
    }
  }

  void SearchEntry() {
    if (entry_ == entry::kSearchIndex) {
      if (s_.index_changed) {
        s_.ui.MessageAndWait("Index Is Being Updated, Cannot Search - Press A Key");
        ShowStatus(s_, status::kEditMode);
      } else {
        FindInIndex(s_);
      }
    } else {
      FindText(s_);
    }
    ClearAndRedraw(s_);
  }

  void DeleteEntry() {
    switch (entry_) {
      case entry::kAbsolute:
        DeleteCharacterAsked(s_);
        StoreCursorLine(s_);
        ClearStatusRow(s_);
        ShowStatus(s_, status::kEditMode);
        break;
      case entry::kLine:
        DeleteLine(s_);
        break;
      case entry::kFrames:
        DeleteMarkedFrames(s_);
        break;
      default:
        break;
    }
    ClearAndRedraw(s_);
  }

  void Config() {
    ClearStatusRow(s_);
    s_.ui.Write("Save configuration? (Y/N)");
    const char answer = s_.ui.ReadChoice();
    if (answer == 'Y' || answer == 'y') {
      const docstore::Colors colors{s_.ui.text_color, s_.ui.background};
      if (docstore::WriteConfig(s_.ui.platform().fs, colors) == 0) {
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
      ui.SetColors(NextColor(ui.text_color), ui.background);
      MarkColorEntry(s_, kForeground, true);
      return;
    }
    ui.SetColors(ui.text_color, NextColor(ui.background));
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
    ShowStatus(s_, status::kEditMode);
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

void EditorMenu(EditorState& s) { Menu(s).Run(); }

}  // namespace fv::editor
