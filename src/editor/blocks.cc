// Blocks of lines: Ctrl-K and its one key, marking a block, and the block ready for exactly one
// copy, move or write. A move cuts the lines at once and takes their links along to the frame
// it is inserted into.
#include <algorithm>
#include <string>
#include <vector>

#include "docstore/links.h"
#include "editor/commands.h"
#include "editor/editor.h"
#include "editor/mouse.h"
#include "platform/keys.h"
#include "strings/strings.h"

namespace fv::editor {

namespace {

namespace ch = platform::ch;
namespace scan = platform::scan;

using toolkit::kCursorHidden;
using toolkit::kCursorShown;

// The marking menu that Esc opens while a marking started from the Block menu runs.
constexpr int kMarkMenuCol = 14, kMarkMenuWidth = 10, kMarkMenuHeight = 2;
constexpr const char* kMarkMenuLabels[] = {" Mark End ", " Exit     "};

std::string& FrameLine(EditorState& s, int row) {
  return s.frame.lines[static_cast<size_t>(row - 1)];
}

// Row `row` of the body window as the frame holds it, in the current colours.
void WriteRow(EditorState& s, int row) {
  s.ui.BodyWindow();
  s.ui.PutText(1, row, row == s.row ? s.cursor_line : FrameLine(s, row));
}

void MoveToRow(EditorState& s, int row) {
  StoreCursorLine(s);
  s.row = row;
  LoadCursorLine(s);
}

// After a block command has put the cursor on another row: inside a link, as after Up and
// Down, when a start marker comes before any end marker going left from the cursor.
void ScanCursorLink(EditorState& s) {
  s.cursor_on_link = docstore::IsStartMarker(ScanCursorMarkers(s).nearest);
}

bool HoldsStartMarker(const std::string& line) {
  return std::any_of(line.begin(), line.end(),
                     [](char c) { return docstore::IsStartMarker(static_cast<uint8_t>(c)); });
}

// The frame's own definition lines are in the session: taken now or earlier, or there are
// none to take. When the session's list has no room for them the author is told, and the
// move must change nothing, or the frame's links would be lost when the session ends.
bool FrameLinksInSession(EditorState& s, int32_t frame) {
  if (!RoomForFrameLinks(s, frame, 0)) return false;
  TakeFrameLinks(s, frame);
  return !s.link_file_present || LinkOffset(s, frame) == 0;
}

// The frame's lines as far as they are text: the line count, or the cursor row when the
// author typed there below the last line (a row the frame gets when it is saved).
int TextLines(const EditorState& s) {
  if (s.row > s.line_count && !strings::TrimTrailingBlanks(s.cursor_line).empty()) return s.row;
  return s.line_count;
}

// The move room check: the block fits below the frame's lines, or it has 20 lines and the
// frame is a single empty line, which the block then replaces.
bool MoveFits(const EditorState& s) {
  const int lines = TextLines(s);
  if (lines + s.block.block_line_count <= kFrameRows) return true;
  const std::string& first = s.row == 1 ? s.cursor_line : s.frame.lines[0];
  return s.block.block_line_count == kFrameRows && lines == 1 && s.cursor_line.empty() &&
         strings::TrimTrailingBlanks(first).empty();
}

// The definition lines of the current frame whose links lie in the block: for each line of
// the frame in list order, the first occurrence of its marked text in the block's lines; an
// occurrence serves one line only.
std::vector<std::string> SelectMovedLinks(EditorState& s) {
  std::vector<std::string> work(s.block.block_buffer.begin() + 1,
                                s.block.block_buffer.begin() + 1 + s.block.block_line_count);
  std::vector<std::string> moved;
  for (int i = 1; i <= s.link_session.session_link_count; ++i) {
    const std::string& line = s.link_session.session_links[static_cast<size_t>(i)];
    if (docstore::SourceFrame(line) != s.current_frame) continue;
    // A line whose "@" is followed by no start marker is no definition line: no link of the
    // block is its link.
    const std::string key = docstore::DefinitionMarkedText(line);
    if (key.empty()) continue;
    for (std::string& w : work) {
      const size_t p = w.find(key);
      if (p == std::string::npos) continue;
      w.erase(p, 1);
      moved.push_back(line);
      break;
    }
  }
  return moved;
}

// The block's rows leave the frame; the lines below close up. A block holding links first
// hands their definition lines to DeletedLinks, which removes their old form from the link
// file when the session ends. Returns false, changing nothing, when that is not possible.
bool CutBlock(EditorState& s) {
  const int n = s.block.block_line_count;
  bool carries = false;
  for (int i = 1; i <= n; ++i)
    carries = carries || HoldsStartMarker(s.block.block_buffer[static_cast<size_t>(i)]);

  std::vector<std::string> moved;
  if (carries) {
    if (s.link_file_present) {
      if (!FrameLinksInSession(s, s.current_frame)) return false;
    } else {
      SortLinkRecords(s.link_session.session_links, s.link_session.session_link_count);
    }
    moved = SelectMovedLinks(s);
    if (s.link_session.deleted_link_count + static_cast<int>(moved.size()) > kDeletedLinkSlots) {
      // The same advice as for one deletion too many: the list empties when a session ends.
      s.ui.MessageAndWait("Maximum Deleted Links Entered - Press A Key", true);
      s.ui.MessageAndWait("Save Current Edit Session, Then Resume - Press A Key To Continue");
      return false;
    }
    s.link_session.links_changed = true;
    s.link_session.deletions_pending = true;
    for (const std::string& line : moved) {
      s.link_session.deleted_links[static_cast<size_t>(++s.link_session.deleted_link_count)] = line;
    }
    s.block.block_from_frame = s.current_frame;
  }
  s.block.block_carries_links = carries;
  s.block.moved_link_lines = std::move(moved);

  StoreCursorLine(s);
  const int start = s.block.block_start_row;
  const int last = s.line_count;
  const int within = std::clamp(last - start + 1, 0, n);
  for (int r = start + n; r <= last; ++r) FrameLine(s, r - n) = FrameLine(s, r);
  // What the block's rows and the closed-up rows held is no longer part of the frame.
  const int cleared_to = std::min(std::max(last, start + n - 1), kFrameRows);
  for (int r = last - within + 1; r <= cleared_to; ++r) FrameLine(s, r).clear();
  s.line_count = std::max(last - within, 1);
  s.frame.line_count = static_cast<int16_t>(s.line_count);
  s.row = start;
  LoadCursorLine(s);
  return true;
}

void ChooseBlockAction(EditorState& s) {
  s.block.pending_block_action = BlockAction::kNone;
  s.ui.SetCursorShape(kCursorHidden);
  s.ui.ShowMessage("Copy     Move     Write");
  // Only the three letters end the choice (Esc does not): the marking's hint would mislead.
  ShowBottomNote(s, "C Copy \xFA M Move \xFA W Write");
  for (;;) {
    uint8_t c = 0, sc = 0;
    s.ui.GetKey(c, sc);
    const uint8_t upper = c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - ('a' - 'A')) : c;
    if (upper == 'C' || upper == 'W') {
      s.block.pending_block_action = upper == 'C' ? BlockAction::kCopy : BlockAction::kWrite;
      // Copied and written lines lose their markers; the frame keeps its links.
      for (int i = 1; i <= s.block.block_line_count; ++i) {
        std::string& line = s.block.block_buffer[static_cast<size_t>(i)];
        std::erase_if(line, [](char k) { return docstore::IsLinkChar(static_cast<uint8_t>(k)); });
      }
      break;
    }
    if (upper == 'M') {
      if (CutBlock(s)) s.block.pending_block_action = BlockAction::kMove;
      break;
    }
  }
  s.ui.SetCursorShape(kCursorShown);
  s.ui.ShowMessage("");
  ShowStatus(s, Status::kMarkBlockOff);
}

enum class MarkingEnd { kNone, kFinish, kCancel };

// The keys of Ctrl-K K, the end of a marking as the bottom row names it: its prefix or its
// letter in either case, each of them twice.
bool MarkEndKey(uint8_t c) {
  const uint8_t letter = mode_key::kMarkEnd.ch;
  return c == mode_key::kMarkEnd.prefix || c == letter || c == letter + ('a' - 'A');
}

// The small menu of a marking started from the Block menu: Mark End or Exit.
MarkingEnd MarkingMenu(EditorState& s) {
  const bool reversed = s.ui.reversed();
  s.ui.ShowMessage("");
  s.ui.GotoXY(kMarkMenuCol, 1);
  s.ui.SetReverse(true);
  s.ui.Write("Block");
  s.ui.SetReverse(false);
  s.ui.BodyWindow();
  s.ui.GotoXY(kMarkMenuCol, 1);
  s.ui.DrawBox(kMarkMenuWidth, kMarkMenuHeight);
  auto show = [&](int entry, bool highlighted) {
    s.ui.BodyWindow();
    s.ui.GotoXY(kMarkMenuCol + 1, entry + 2);
    s.ui.SetReverse(highlighted);
    s.ui.Write(kMarkMenuLabels[entry]);
    s.ui.SetReverse(false);
  };
  show(0, true);
  show(1, false);
  s.ui.SetCursorShape(kCursorHidden);
  int entry = 0;
  MarkingEnd result = MarkingEnd::kNone;
  while (result == MarkingEnd::kNone) {
    uint8_t c = 0, sc = 0;
    s.ui.GetKey(c, sc);
    if (c == 0 && (sc == scan::kUp || sc == scan::kDown)) {
      show(entry, false);
      entry = 1 - entry;
      show(entry, true);
    } else if (c == ch::kEnter) {
      result = entry == 0 ? MarkingEnd::kFinish : MarkingEnd::kCancel;
    }
  }
  s.ui.SetReverse(reversed);
  return result;
}

// The block line of the cursor's row: the row's line as stored.
void TakeRowIntoBlock(EditorState& s) {
  StoreCursorLine(s);
  const int index = s.row - s.block.block_start_row + 1;
  s.block.block_buffer[static_cast<size_t>(index)] = FrameLine(s, s.row);
  s.block.block_line_count = index;
}

// The end of a marking, by keys or by a drag: finished, the block ends with the cursor's line
// when End put it there and the author chooses what it is for; given up, it is emptied. Either
// way no highlight remains.
void EndMarking(EditorState& s, MarkingEnd result, bool end_marked) {
  if (result == MarkingEnd::kFinish) {
    if (end_marked) {
      s.col = 1;
      if (s.row < kFrameRows) MoveToRow(s, s.row + 1);
    }
    ChooseBlockAction(s);
  } else {
    s.block.block_line_count = 0;
    s.block.pending_block_action = BlockAction::kNone;
  }

  s.ui.SetCursorShape(kCursorShown);
  ShowStatus(s, Status::kMarkBlockOff);
  RestoreStatus(s);
  ClearAndRedraw(s);
  ScanCursorLink(s);
  PlaceCursor(s);
}

}  // namespace

void BlockCommand(EditorState& s) {
  uint8_t c = 0, sc = 0;
  s.ui.GetKey(c, sc);
  if (const Command* command = CommandForKey(ch::kCtrlK, c, sc)) RunFromKey(s, *command);
  RestoreStatus(s);
}

void MarkBlockLines(EditorState& s) {
  bool end_marked = false;
  int col_before_end = s.col;
  ShowStatus(s, Status::kMarkBlockOn);
  s.block.block_start_row = s.row;
  s.block.block_line_count = 0;
  s.ui.SetReverse(true);

  MarkingEnd result = MarkingEnd::kNone;
  while (result == MarkingEnd::kNone) {
    PlaceCursor(s);
    uint8_t c = 0, sc = 0;
    s.ui.GetKey(c, sc);
    if (c == 0 && sc == scan::kDown) {
      if (s.row == kFrameRows) continue;
      end_marked = false;
      WriteRow(s, s.row);
      TakeRowIntoBlock(s);
      MoveToRow(s, s.row + 1);
    } else if (c == 0 && sc == scan::kUp) {
      if (end_marked) {
        // Up right after End takes back the End: the cursor's own line leaves the block and
        // the cursor stays, as before End, just below the block.
        end_marked = false;
        StoreCursorLine(s);
        s.block.block_line_count = s.row - s.block.block_start_row;
        s.col = col_before_end;
        s.ui.SetReverse(false);
        WriteRow(s, s.row);
        s.ui.SetReverse(true);
      } else if (s.row != s.block.block_start_row) {
        MoveToRow(s, s.row - 1);
        s.block.block_line_count = s.row - s.block.block_start_row;
        s.ui.SetReverse(false);
        WriteRow(s, s.row);
        s.ui.SetReverse(true);
      }
    } else if (c == 0 && sc == scan::kEnd) {
      if (!end_marked) col_before_end = s.col;
      TakeRowIntoBlock(s);
      WriteRow(s, s.row);
      s.col = std::min(static_cast<int>(s.cursor_line.size()) + 1, kStoredLine);
      end_marked = true;
    } else if (MarkEndKey(c)) {
      s.ui.SetReverse(false);
      while (result == MarkingEnd::kNone) {
        s.ui.GetKey(c, sc);
        if (c == mode_key::kMarkCancel.ch) {
          result = MarkingEnd::kCancel;
        } else if (MarkEndKey(c)) {
          result = MarkingEnd::kFinish;
        }
      }
    } else if (c == mode_key::kMarkCancel.ch) {
      result = s.menu_mode ? MarkingMenu(s) : MarkingEnd::kCancel;
    }
  }
  s.ui.SetReverse(false);
  EndMarking(s, result, end_marked);
}

void DragBlock(EditorState& s, int from_row, int to_row) {
  ShowStatus(s, Status::kMarkBlockOn);
  StoreCursorLine(s);
  s.block.block_line_count = 0;
  // Every row the drag has passed over is shown again as the frame holds it, the rows
  // between the press and the pointer in reverse.
  const auto show = [&s, from_row](int to) {
    const int top = std::min(from_row, to), bottom = std::max(from_row, to);
    for (int r = 1; r <= kFrameRows; ++r) {
      s.ui.SetReverse(r >= top && r <= bottom);
      WriteRow(s, r);
    }
    s.ui.SetReverse(false);
  };
  MarkingEnd result = MarkingEnd::kNone;
  while (result == MarkingEnd::kNone) {
    show(to_row);
    s.ui.BodyWindow();
    s.ui.GotoXY(1, to_row);
    const platform::Key key = s.ui.GetInput();
    if (!platform::IsMouse(key)) {
      if (key.ch == mode_key::kMarkCancel.ch) result = MarkingEnd::kCancel;
      continue;
    }
    const platform::MouseEvent& m = key.mouse;
    if (m.button != platform::MouseButton::kLeft) continue;
    to_row = std::clamp(static_cast<int>(m.row) - kBodyTopRow + 1, 1, kFrameRows);
    if (m.action == platform::MouseAction::kRelease) result = MarkingEnd::kFinish;
  }
  // The block as Ctrl-K B on its first row, Down to its last, End and Ctrl-K K would leave it.
  const int top = std::min(from_row, to_row), bottom = std::max(from_row, to_row);
  s.block.block_start_row = top;
  s.row = top;
  LoadCursorLine(s);
  for (int r = top; r <= bottom; ++r) {
    MoveToRow(s, r);
    TakeRowIntoBlock(s);
  }
  s.col = 1;
  EndMarking(s, result, true);
}

void PasteCopiedBlock(EditorState& s) {
  if (s.block.pending_block_action != BlockAction::kCopy) return;
  const int n = s.block.block_line_count;
  // The bound is 20, so a copy never reaches the last row.
  if (s.row + n > kFrameRows) {
    s.ui.MessageAndWait("Not Enough Room In Frame For Copy - Press A Key");
    RestoreStatus(s);
    ClearAndRedraw(s);
    return;
  }
  s.block.pending_block_action = BlockAction::kNone;
  if (n == 0) return;
  StoreCursorLine(s);
  for (int i = 1; i <= n; ++i)
    FrameLine(s, s.row + i - 1) = s.block.block_buffer[static_cast<size_t>(i)];
  s.row += n - 1;
  s.line_count = std::max(s.line_count, s.row);
  s.frame.line_count = static_cast<int16_t>(s.line_count);
  LoadCursorLine(s);
  ClearAndRedraw(s);
  ScanCursorLink(s);
}

void InsertMovedBlock(EditorState& s) {
  if (s.block.pending_block_action != BlockAction::kMove) return;
  if (!MoveFits(s)) {
    s.ui.MessageAndWait("Not Enough Room In Frame For Move - Press A Key");
    RestoreStatus(s);
    return;
  }
  if (s.block.block_carries_links && s.block.block_from_frame == s.current_frame) {
    s.ui.MessageAndWait("The FROM Frame Cannot Be Equal To The TO Frame - Press A Key", true);
    RestoreStatus(s);
    return;
  }
  // The frame's own links join the session before its lines move, so that the session end
  // writes them together with the links the block brings.
  if (s.block.block_carries_links && !FrameLinksInSession(s, s.current_frame)) return;

  s.block.pending_block_action = BlockAction::kNone;
  StoreCursorLine(s);
  const int n = s.block.block_line_count;
  int lines = TextLines(s);
  // Below the last line the block follows the frame's text at once; a full block replaces
  // the single empty line of an empty frame.
  int r = std::min(s.row, lines + 1);
  if (lines + n > kFrameRows) r = 1;
  for (int i = n; i >= 1; --i) {
    for (int k = std::min(lines, kFrameRows - 1); k >= r; --k)
      FrameLine(s, k + 1) = FrameLine(s, k);
    FrameLine(s, r) = s.block.block_buffer[static_cast<size_t>(i)];
    lines = std::min(lines + 1, kFrameRows);
  }
  s.line_count = std::max(lines, 1);
  s.frame.line_count = static_cast<int16_t>(s.line_count);
  s.block.block_line_count = 0;
  s.row = r;
  LoadCursorLine(s);

  if (s.block.block_carries_links) {
    s.block.block_carries_links = false;
    if (s.link_session.session_link_count > 1)
      SortLinkRecords(s.link_session.session_links, s.link_session.session_link_count);
    const std::string frame_text = strings::NumberText(s.current_frame);
    for (const std::string& moved : s.block.moved_link_lines) {
      for (int i = 1; i <= s.link_session.session_link_count; ++i) {
        std::string& line = s.link_session.session_links[static_cast<size_t>(i)];
        if (line != moved) continue;
        line = frame_text + line.substr(line.find('@'));
        // A link moved back into a frame it left earlier in the session: the deletion entry
        // of its old form would now remove the line this frame needs.
        for (int k = 1; k <= s.link_session.deleted_link_count; ++k) {
          if (s.link_session.deleted_links[static_cast<size_t>(k)] != line) continue;
          for (int j = k; j < s.link_session.deleted_link_count; ++j) {
            s.link_session.deleted_links[static_cast<size_t>(j)] =
                s.link_session.deleted_links[static_cast<size_t>(j + 1)];
          }
          s.link_session.deleted_links[static_cast<size_t>(s.link_session.deleted_link_count--)]
              .clear();
          --k;
        }
        break;
      }
    }
    s.block.moved_link_lines.clear();
  }
  ClearAndRedraw(s);
  ScanCursorLink(s);
}

}  // namespace fv::editor
