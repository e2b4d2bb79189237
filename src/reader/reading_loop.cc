// The reading loop: showing frames, the link cursor, paging and the key dispatch.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "docstore/frame_map_texts.h"
#include "docstore/links.h"
#include "platform/keys.h"
#include "platform/program.h"
#include "reader/commands.h"
#include "reader/reader.h"
#include "strings/strings.h"
#include "toolkit/frame_map.h"
#include "toolkit/messages.h"

namespace fv::reader {

namespace {

using strings::NumberText;

constexpr int kWidth = docstore::kLineWidth;

using docstore::LineCount;

uint8_t At(const std::string& line, int pos) {
  return static_cast<uint8_t>(line[static_cast<size_t>(pos - 1)]);
}

// The link text at the cursor: from the cursor up to, not including, the next marker.
std::string TextAtCursor(const ReaderState& s) {
  const std::string& line = FrameLine(s, s.row);
  if (s.col < 1 || static_cast<size_t>(s.col) > line.size()) return "";
  std::string text;
  for (int p = s.col; p <= static_cast<int>(line.size()) && !docstore::IsLinkChar(At(line, p));
       ++p) {
    text.push_back(line[static_cast<size_t>(p - 1)]);
  }
  return text;
}

// Whether the candidate whose marker stands at `pos` is a link of the frame: its text (the
// marker and what follows up to the next marker, which must be on the line) occurs in one
// of the link lines 1 .. LinkCount - 1.
bool CandidateIsLink(const ReaderState& s, const std::string& line, int pos) {
  const int length = static_cast<int>(line.size());
  int close = pos + 1;
  while (close <= length && !docstore::IsLinkChar(At(line, close))) ++close;
  if (close > length || close > kWidth) return false;
  const std::string text =
      line.substr(static_cast<size_t>(pos - 1), static_cast<size_t>(close - pos));
  if (text.size() <= 1) return false;
  const size_t proper =
      std::min(static_cast<size_t>(std::max(s.link_count - 1, 0)), s.frame_link_lines.size());
  for (size_t i = 0; i < proper; ++i) {
    if (s.frame_link_lines[i].find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

int LinkMarkerAt(const ReaderState& s, int col, int row) {
  if (s.link_offset == 0) return 0;
  const std::string& line = FrameLine(s, row);
  const int length = static_cast<int>(line.size());
  for (int p = 1; p <= length && p <= col; ++p) {
    if (!docstore::IsStartMarker(At(line, p))) continue;
    int close = p + 1;
    while (close <= length && !docstore::IsLinkChar(At(line, close))) ++close;
    if (col <= close && CandidateIsLink(s, line, p)) return p;
  }
  return 0;
}

namespace {

// FindNextLink from (col, row) without wrapping; false when it ran past the last line.
bool SearchForward(ReaderState& s) {
  int col = std::max(s.col, 1);
  for (int row = std::max(s.row, 1); row <= LineCount(s.frame); ++row, col = 1) {
    const std::string& line = FrameLine(s, row);
    if (line.size() <= 1) continue;
    for (int p = col; p <= static_cast<int>(line.size()); ++p) {
      if (docstore::IsStartMarker(At(line, p))) {
        s.row = row;
        s.col = p + 1;
        s.link_found = CandidateIsLink(s, line, p);
        return true;
      }
    }
  }
  return false;
}

// Where the link offset of frame n cannot be used, the frame is read without links: a
// missing side file, or an offset at the very end of the link file (no lines there),
// silently; an offset past the end with a word to the user, except when paging, which just
// skips a frame's links when the link file holds nothing at its offset.
int32_t LinkOffsetOf(ReaderState& s, int32_t n, bool paging, bool* damaged) {
  *damaged = false;
  if (!s.locations.is_open() || !s.links.is_open()) return 0;
  const int32_t offset = s.locations.Read(n);
  if (offset == 0) return 0;
  const int64_t size = s.links.ByteSize();
  if (offset < 0 || offset >= size) {
    *damaged = !paging && (offset < 0 || offset > size);
    return 0;
  }
  return offset;
}

void ReportDamagedLinks(ReaderState& s, int32_t n) {
  Refuse(s, "Links For Frame " + NumberText(n) + " Not Found - Press A Key", true);
}

bool FrameExists(ReaderState& s, int32_t n) {
  return s.frames.is_open() && n >= 0 && n < s.frames.RecordCount();
}

// Reads frame n and its link offset (n must exist); true when the offset was damaged.
bool LoadFrame(ReaderState& s, int32_t n, bool paging = false) {
  s.current_frame = n;
  s.frame = s.frames.Read(n);
  bool damaged = false;
  s.link_offset = LinkOffsetOf(s, n, paging, &damaged);
  if (s.link_offset == 0) {
    // Nothing of the frame shown before may pass for a link of this one.
    s.frame_link_lines.clear();
    s.link_count = 1;
  }
  return damaged;
}

// Steps 2 of the loop and of GoToFrame: the frame drawn, its links loaded and the cursor on
// the first link, highlighted when it is one.
void PresentFrame(ReaderState& s, bool damaged) {
  s.col = 1;
  s.row = 1;
  s.ui.BodyWindow();
  s.ui.ClrScr();
  ShowFrame(s);
  if (damaged) ReportDamagedLinks(s, s.current_frame);
  if (s.link_offset != 0) {
    LoadFrameLinks(s);
    FindNextLink(s);
    s.ui.GotoXY(s.col, s.row);
    if (s.link_found) HighlightLink(s);
  }
}

// The cursor put where a link search left it, the link highlighted when one was found.
void ShowLinkCursor(ReaderState& s) {
  s.ui.BodyWindow();
  s.ui.GotoXY(s.col, s.row);
  if (s.link_found) {
    HighlightLink(s);
  } else {
    s.link_highlighted = false;
  }
}

void HistoryFullWarning(ReaderState& s) {
  s.ui.ShowMessage("History Array is Full - Press A Key");
  s.ui.WaitKey();
  s.ui.ShowMessage("Please Quit Reading and Start Over - Press A Key");
  s.ui.WaitKey();
  RestoreTitle(s);
}

}  // namespace

const std::string& FrameLine(const ReaderState& s, int row) {
  static const std::string kNone;
  if (row < 1 || row > LineCount(s.frame)) return kNone;
  return s.frame.lines[static_cast<size_t>(row - 1)];
}

void Refuse(ReaderState& s, std::string_view text, bool beep) {
  s.ui.TextMessageAndWait(text, beep);
  RestoreTitle(s);
}

void ShowFrame(ReaderState& s) {
  const int count = LineCount(s.frame);
  for (int k = 1; k <= count; ++k) s.ui.PutText(1, k, FrameLine(s, k));
}

void LoadFrameLinks(ReaderState& s) {
  bool ended_by_hash = false;
  s.frame_link_lines.clear();
  if (s.links.is_open()) {
    s.frame_link_lines =
        s.links.FrameLinesReader(s.link_offset, kMaxFrameLinkLines, &ended_by_hash);
  }
  // LinkCount is the entry that ended the list: the "#" line, else the one after the last
  // line read (also when a damaged group is cut at kMaxFrameLinkLines lines).
  s.link_count = static_cast<int>(s.frame_link_lines.size()) + (ended_by_hash ? 0 : 1);
}

void FindNextLink(ReaderState& s) {
  s.link_found = false;
  SearchForward(s);
}

void FindPrevLink(ReaderState& s) {
  s.link_found = false;
  const int count = LineCount(s.frame);
  if (count == 0) return;
  const int start_row = std::clamp(s.row, 1, count), start_col = s.col;
  int row = start_row;
  int col = start_col;
  // Every row once, and the starting row a second time for what lies right of the cursor.
  for (int visited = 0; visited <= count; ++visited) {
    const std::string& line = FrameLine(s, row);
    const int length = static_cast<int>(line.size());
    for (int p = std::min(col, length); p >= 1; --p) {
      if (!docstore::IsEndMarker(At(line, p))) continue;
      int m = p - 1;
      while (m >= 1 && !docstore::IsLinkChar(At(line, m))) --m;
      const int found_col = m < 1 ? 1 : m + 1;
      // A document link's opening marker in column 1 would send the cursor back to where
      // it stands on every Shift-Tab; the search goes on past it instead.
      if (visited == 0 && found_col == start_col) continue;
      s.row = row;
      s.col = found_col;
      if (m >= 1) s.link_found = CandidateIsLink(s, line, m);
      return;
    }
    row = row > 1 ? row - 1 : count;
    col = static_cast<int>(FrameLine(s, row).size());
  }
}

void NextLink(ReaderState& s) {
  if (s.link_offset == 0) return;
  if (s.link_highlighted) UnhighlightLink(s);
  const int col = s.col, row = s.row;
  s.link_found = false;
  if (!SearchForward(s)) {
    s.col = 1;
    s.row = 1;
    if (!SearchForward(s)) {
      s.col = col;
      s.row = row;
    }
  }
  ShowLinkCursor(s);
}

void PrevLink(ReaderState& s) {
  if (s.link_offset == 0) return;
  if (s.link_highlighted) UnhighlightLink(s);
  FindPrevLink(s);
  ShowLinkCursor(s);
}

void HighlightLink(ReaderState& s) {
  s.ui.BodyWindow();
  s.ui.SetReverse(true);
  s.ui.PutText(s.col, s.row, TextAtCursor(s));
  s.ui.SetReverse(false);
  s.link_highlighted = true;
  s.link_found = false;
  s.ui.GotoXY(s.col, s.row);
}

void UnhighlightLink(ReaderState& s) {
  s.ui.BodyWindow();
  s.ui.SetReverse(false);
  s.ui.PutText(s.col, s.row, TextAtCursor(s));
  s.link_highlighted = false;
  s.ui.GotoXY(s.col, s.row);
}

bool FrameAvailable(ReaderState& s, int32_t n) {
  if (FrameExists(s, n)) return true;
  Refuse(s, "Frame " + NumberText(n) + " Does Not Exist - Press A Key", true);
  return false;
}

bool ReadFrame(ReaderState& s, int32_t n) {
  if (!FrameAvailable(s, n)) return false;
  if (LoadFrame(s, n)) ReportDamagedLinks(s, n);
  return true;
}

namespace {

void GoToFrameImpl(ReaderState& s, int32_t n, bool paging) {
  // A ring or link pointing past the frame file leaves the reader where it was.
  if (!FrameAvailable(s, n)) return;
  s.link_highlighted = false;
  const bool damaged = LoadFrame(s, n, paging);
  PresentFrame(s, damaged);
}

}  // namespace

void GoToFrame(ReaderState& s, int32_t n) { GoToFrameImpl(s, n, false); }

void PageFrame(ReaderState& s, bool forward) {
  GoToFrameImpl(s, forward ? s.frame.next_frame : s.frame.prev_frame, true);
}

void GoToStartFrame(ReaderState& s) {
  GoToFrame(s, s.start_frame);
  // Only this jump brings the screen cursor home on a frame without links.
  s.ui.BodyWindow();
  s.ui.GotoXY(s.col, s.row);
}

void DosShell(ReaderState& s) {
  s.ui.FullWindow();
  s.ui.ClrScr();
  const int code = RunChild(s, "");
  if (code != 0) {
    s.ui.ShowMessage("DosError : " + NumberText(code));
    s.ui.WaitKey();
  }
  RedrawReader(s);
}

namespace {

void WriteTitle(ReaderState& s, const char* title) {
  s.ui.StatusWindow();
  s.ui.GotoXY(1, 1);
  s.ui.ClrEol();
  s.ui.Write(title);
  s.ui.BodyWindow();
  s.ui.GotoXY(s.col, s.row);
}

}  // namespace

void RestoreTitle(ReaderState& s) { WriteTitle(s, kTitle); }

void RestoreShortTitle(ReaderState& s) { WriteTitle(s, kShortTitle); }

void RedrawReader(ReaderState& s) {
  s.ui.FullWindow();
  s.ui.ClrScr();
  s.ui.GotoXY(1, 1);
  s.ui.Write(kTitle);
  s.ui.WriteSeparator();
  RedrawFrame(s);
}

void RedrawFrame(ReaderState& s) {
  s.ui.BodyWindow();
  s.ui.ClrScr();
  ShowFrame(s);
  s.ui.GotoXY(s.col, s.row);
  if (s.link_highlighted) HighlightLink(s);
}

int RunChild(ReaderState& s, const std::string& command_line, bool help_reader) {
  s.state_folder.ForChild(help_reader);
  const int code = s.ui.platform().children.Run(command_line);
  s.state_folder.AfterChild();
  return code;
}

const char kPauseText[] = "Press A Key To Return To The Document";

int RunProgram(ReaderState& s, const std::string& command) {
  s.state_folder.ForChild(false);
  const int code = s.ui.platform().children.RunAndPause("/C" + command, kPauseText);
  s.state_folder.AfterChild();
  return code;
}

namespace {

// A jump asked for by number: frames 1 to the last; anything else says how many there are.
void GoToAskedFrame(ReaderState& s, int32_t n) {
  const int32_t last = s.frames.is_open() ? s.frames.LastFrame() : 0;
  if (n < 1 || n > last) {
    Refuse(
        s,
        "Document Has " + NumberText(last) + (last == 1 ? " Frame" : " Frames") + " - Press A Key",
        true);
    return;
  }
  GoToFrame(s, n);
}

}  // namespace

void AskForFrame(ReaderState& s) {
  s.ui.ShowMessage("Go To Frame : ");
  std::string typed;
  s.ui.ReadField(typed, 9, toolkit::FieldMode::kShown);
  s.ui.ClearKey();
  const size_t first = typed.find_first_not_of(' ');
  if (first == std::string::npos) {
    RestoreTitle(s);
    return;
  }
  const std::string number = typed.substr(first, typed.find_last_not_of(' ') - first + 1);
  const bool digits = number.find_first_not_of("0123456789") == std::string::npos;
  RestoreTitle(s);
  GoToAskedFrame(s, digits ? strings::TextToNumber(number) : 0);
}

void GoToFirstFrame(ReaderState& s) { GoToAskedFrame(s, 1); }

void GoToLastFrame(ReaderState& s) {
  GoToAskedFrame(s, s.frames.is_open() ? s.frames.LastFrame() : 0);
}

void ShowFrameMap(ReaderState& s) {
  s.ui.ShowMessage("Frame Map - Enter Opens A Frame, Esc Returns");
  s.ui.SetCursorShape(toolkit::kCursorHidden);
  docstore::FrameFileTexts texts(s.frames);
  const int32_t chosen = toolkit::ChooseFrameFromMap(s.ui, texts);
  s.ui.SetCursorShape(toolkit::kCursorShown);
  RestoreTitle(s);
  if (chosen > 0) {
    GoToFrame(s, chosen);
  } else {
    RedrawFrame(s);
  }
  s.ui.BodyWindow();
  s.ui.GotoXY(s.col, s.row);
}

void ReadingLoop(ReaderState& s) {
  s.ui.BodyWindow();
  s.ui.ClrScr();
  if (!FrameExists(s, s.current_frame)) {
    s.ui.GotoXY(1, 1);
    s.ui.Write("Error Reading Document - Press A Key");
    // The reader ends after the key: the reason is on row 24 while the message waits.
    toolkit::ReasonAtEnd(
        s.ui, "frame " + NumberText(s.current_frame) + " of " + s.frame_path + " cannot be read");
    s.ui.WaitKey();
    CloseDocumentFiles(s);
    return;
  }
  s.link_highlighted = false;
  PresentFrame(s, LoadFrame(s, s.current_frame));

  s.quit = false;
  while (!s.quit) {
    uint8_t ch = 0, scan = 0;
    ShowWhereLine(s);
    // Only a press counts, as a key does: releases and drags are waited out.
    platform::Key input;
    do {
      input = s.ui.GetInput();
    } while (platform::IsMouse(input) && input.mouse.action != platform::MouseAction::kPress);
    // A text found goes back to normal first, so that a link clicked in it shows highlighted.
    UnmarkFoundText(s);
    if (platform::IsMouse(input)) {
      // What the mouse does not stand for a key of is no key at all: no warning follows it.
      if (!MouseCommandKey(s, input.mouse, &ch, &scan)) continue;
    } else {
      ch = input.ch;
      scan = ch == 0 ? input.scan : 0;
    }

    const ReaderKey* key = nullptr;
    const ReaderCommand* command = ReaderCommandForKey(ch, scan, &key);
    const bool late = command != nullptr && key->after_history_check;
    if (command != nullptr && !late) RunReaderCommand(s, *command);
    // The full-history warning follows every key, the Esc that ends the reader too; the
    // screen is cleared again afterwards so the reader still ends on a clear screen.
    if (s.history_count > kMaxHistory) {
      HistoryFullWarning(s);
      if (s.quit) {
        s.ui.FullWindow();
        s.ui.ClrScr();
      }
    }
    if (s.quit) break;
    if (late) RunReaderCommand(s, *command);
  }
  CloseDocumentFiles(s);
}

}  // namespace fv::reader
