// Following links: text links, program links, document links and the way back, the history
// list, the help document and the listing of a frame's link lines.
#include <algorithm>
#include <string>
#include <vector>

#include "docstore/catalogue.h"
#include "docstore/frame_file.h"
#include "docstore/links.h"
#include "docstore/state_files.h"
#include "platform/dos_file.h"
#include "platform/keys.h"
#include "reader/help_documents.h"
#include "reader/reader.h"
#include "strings/strings.h"
#include "toolkit/list_input.h"
#include "toolkit/messages.h"

namespace fv::reader {

namespace {

using strings::LeftText;
using strings::NumberText;
using strings::TextToNumber;

using platform::ch::kEnter;
using platform::ch::kEsc;

constexpr size_t kHistoryWidth = 80;
// A damaged link file without its closing "#" is listed only this far.
constexpr size_t kMaxListedLines = 1000;
constexpr char kHistoryTitle[] = "Links followed in this document";
constexpr char kArrow[] = " \x1A ";  // the arrow of code page 437

// Where the current frame's link lines start in the link file; 0, once that is said, for a
// frame without links. Without its link file a document has no links to list either.
int32_t FrameLinksOffset(ReaderState& s) {
  const int32_t offset =
      s.locations.is_open() && s.links.is_open() ? s.locations.Read(s.current_frame) : 0;
  if (offset == 0) {
    s.ui.ShowMessage("No Links For This Frame");
    s.ui.WaitKey();
  }
  return offset;
}

// The history keeps at most kMaxHistory entries; when it is full the link is still followed
// but not recorded (the reading loop keeps telling the user to start over).
void AddHistory(ReaderState& s, const std::string& marked, const std::string& line) {
  const size_t k = static_cast<size_t>(s.history_count);
  if (s.history_count < 1 || s.history_count > kMaxHistory || k >= s.history_text.size() ||
      k >= s.history_links.size()) {
    return;
  }
  s.history_text[k] = LeftText(marked, kHistoryWidth);
  // Kept whole in memory: a long definition line cut to 80 characters would lose its target.
  s.history_links[k] = line;
  ++s.history_count;
}

// The terminal keeps no stale keys across a child, so only what is already waiting is
// dropped; nothing blocks here.
void DiscardTypeAhead(ReaderState& s) {
  // One event each, mouse reports too: a key wait would stay for a key behind them.
  while (s.ui.KeyPressed()) s.ui.GetInput();
}

// Checks that a document can be shown at frame `frame` before the current one is left, so
// that a broken target never strands the reader. Returns false after saying why.
bool CanOpen(ReaderState& s, const std::string& frame_path, int32_t frame) {
  docstore::FrameFile probe;
  int code = probe.Open(s.fs, frame_path, false);
  if (code == 0 && !docstore::LooksLikeFrameFile(probe)) code = kNotADocument;
  if (code != 0) {
    const std::string message = OpenFailureMessage(code);
    Refuse(s, message.empty() ? "Error Opening Document - Press A Key" : message);
    return false;
  }
  const int32_t last = probe.LastFrame();
  probe.Close();
  if (frame < 0 || frame > last) {
    Refuse(s, "Frame " + NumberText(frame) + " Does Not Exist - Press A Key", true);
    return false;
  }
  return true;
}

// In command-line mode the catalogue is not open; one is looked for and opened for reading
// so that document links still work.
bool EnsureCatalogue(ReaderState& s) {
  if (s.catalogue.is_open()) return true;
  if (FindCatalogue(s)) return true;
  Refuse(s, "Can't Find DOCFILES.FV - Press A Key");
  return false;
}

int32_t FindByDescription(ReaderState& s, const std::string& description,
                          docstore::CatalogueEntry* found) {
  const int32_t count = s.catalogue.Count();
  for (int32_t n = 1; n < count; ++n) {
    docstore::CatalogueEntry e = s.catalogue.Read(n);
    if (e.description == description) {
      *found = std::move(e);
      return n;
    }
  }
  return 0;
}

// The record of a return point: the one whose directory and base name make the path, else
// (a document moved meanwhile) the first with that base name.
int32_t FindByPath(ReaderState& s, const std::string& path, docstore::CatalogueEntry* found) {
  if (!s.catalogue.is_open()) return 0;
  const platform::PathParts parts = platform::DosFileSystem::SplitPath(path);
  const std::string name = parts.name + parts.ext;
  const int32_t count = s.catalogue.Count();
  int32_t by_name = 0;
  docstore::CatalogueEntry by_name_entry;
  for (int32_t n = 1; n < count; ++n) {
    docstore::CatalogueEntry e = s.catalogue.Read(n);
    if (EntryBasePath(s, e) == path) {
      *found = std::move(e);
      return n;
    }
    if (by_name == 0 && e.base_name == name) {
      by_name = n;
      by_name_entry = std::move(e);
    }
  }
  if (by_name != 0) *found = std::move(by_name_entry);
  return by_name;
}

const platform::DosFileSystem& StateFs(ReaderState& s) { return s.state_folder.Fs(s.fs); }

void EraseStatePair(ReaderState& s, int level) {
  docstore::EraseHistory(StateFs(s), s.state_folder.Folder(), level);
}

// The current document was reached through a document link or chosen from the catalogue,
// rather than named on the command line.
bool CurrentIsCatalogued(const ReaderState& s) {
  return s.catalogue_mode || s.document_link_next > 1;
}

// The frame shown afresh from the cursor, with the first link after it highlighted.
void ShowFrameAndLink(ReaderState& s) {
  s.ui.BodyWindow();
  s.ui.ClrScr();
  ShowFrame(s);
  if (s.link_offset != 0) {
    FindNextLink(s);
    s.ui.GotoXY(s.col, s.row);
    if (s.link_found) HighlightLink(s);
  }
  s.ui.GotoXY(s.col, s.row);
}

// The link `marked` (its text with its markers) of the definition line found for it, by the
// kind its first marker names.
void FollowDefinition(ReaderState& s, const std::string& marked, const std::string& definition) {
  if (marked.empty()) return;
  switch (static_cast<uint8_t>(marked[0])) {
    case docstore::kTextLinkStart:
      FollowTextLink(s, marked, definition);
      break;
    case docstore::kProgramLinkStart:
      RunProgramLink(s, marked, definition);
      break;
    case docstore::kDocumentLinkMarker:
      FollowDocumentLink(s, marked);
      break;
    default:
      break;
  }
}

}  // namespace

void FollowLink(ReaderState& s) {
  const std::string line = FrameLine(s, s.row);
  const bool has_left = s.col >= 2 && static_cast<size_t>(s.col - 1) <= line.size();
  const uint8_t c = has_left ? static_cast<uint8_t>(line[static_cast<size_t>(s.col - 2)]) : 0;
  if (!has_left || !docstore::IsLinkChar(c)) {
    // Written over the start of the title, which comes back afterwards.
    s.ui.StatusWindow();
    s.ui.GotoXY(1, 1);
    s.ui.Write("Not A Link - Press A Key");
    s.ui.WaitKey();
    RestoreTitle(s);
    return;
  }
  if (c == docstore::kTextLinkEnd || c == docstore::kProgramLinkEnd) return;

  const std::string marked = docstore::MarkedText(line, s.col - 1);
  // Without a link offset the frame has no link lines of its own; the list may still hold
  // those of an earlier frame.
  const int i = s.link_offset != 0 ? docstore::FindDefinitionLine(s.frame_link_lines, marked) : -1;
  if (i < 0) return;
  const std::string definition = s.frame_link_lines[static_cast<size_t>(i)];
  FollowDefinition(s, marked, definition);
}

void FollowTextLink(ReaderState& s, const std::string& marked, const std::string& line) {
  const int32_t target = TextToNumber(docstore::LinkTarget(line));
  if (!FrameAvailable(s, target)) return;
  AddHistory(s, marked, line);
  GoToFrame(s, target);
}

void RunProgramLink(ReaderState& s, const std::string& marked, const std::string& line) {
  AddHistory(s, marked, line);
  const std::string command = docstore::LinkTarget(line);
  s.ui.FullWindow();
  // The program's output stays until a key (the pause on its own screen); the frame then
  // comes back with the link still highlighted.
  const int code = RunProgram(s, command);
  if (code == 0) {
    RedrawReader(s);
    DiscardTypeAhead(s);
  } else {
    s.ui.ShowMessage("Dos Error: " + NumberText(code));
    s.ui.WaitKey();
    // The child's start may have touched the screen; the frame comes back as it was.
    RedrawReader(s);
  }
}

void FollowDocumentLink(ReaderState& s, const std::string& marked) {
  if (marked.empty()) return;
  if (!EnsureCatalogue(s)) return;
  const std::string description = marked.substr(1);
  docstore::CatalogueEntry target;
  const int32_t record = FindByDescription(s, description, &target);
  if (record == 0) {
    Refuse(s, marked + " Not Found - Press A Key");
    HighlightLink(s);
    return;
  }
  OpenCatalogueDocument(s, record, target, target.start_frame);
}

bool OpenCatalogueDocument(ReaderState& s, int32_t record, const docstore::CatalogueEntry& target,
                           int32_t frame) {
  // Where to come back to: the current document's directory and base name.
  std::string here;
  if (CurrentIsCatalogued(s) && s.document_record > 0 && s.document_record < s.catalogue.Count()) {
    const docstore::CatalogueEntry e = s.catalogue.Read(s.document_record);
    here = EntryBasePath(s, e);
  } else {
    const platform::PathParts parts = platform::DosFileSystem::SplitPath(s.frame_path);
    here = parts.dir + parts.name;
  }

  if (s.document_link_next > kMaxDocumentLinks) {
    Refuse(s, "Document Link Buffer is Full - Press A Key");
    return false;
  }
  if (!CanOpen(s, EntryFramePath(s, target), frame)) return false;

  // Level N belongs to the document being left: either its history is parked there or any
  // pair of that number is a leftover of an earlier run and must not be restored later.
  if (!s.history_text[1].empty()) {
    try {
      docstore::SaveHistory(StateFs(s), s.state_folder.Folder(), s.state_level, s.history_text,
                            s.history_links, s.history_count);
    } catch (const platform::IoError&) {
      EraseStatePair(s, s.state_level);
      Refuse(s, "Unable To Save The History - Press A Key");
      return false;
    }
  } else {
    EraseStatePair(s, s.state_level);
  }
  ++s.state_level;

  if (!CurrentIsCatalogued(s)) s.origin_frame_path = s.frame_path;
  // Not cut: a long directory must not lose the frame number behind it.
  s.document_links[static_cast<size_t>(s.document_link_next)] =
      here + "|" + NumberText(s.current_frame);
  ++s.document_link_next;

  ResetReading(s);
  CloseDocumentFiles(s);
  s.document_record = static_cast<int16_t>(record);
  s.current_frame = frame;
  s.description = target.description;
  SetDocumentPaths(s, EntryFramePath(s, target), EntryBasePath(s, target));
  OpenDocumentFiles(s);
  GoToFrame(s, s.current_frame);
  return true;
}

void ReturnFromDocument(ReaderState& s) {
  if (s.document_link_next <= 1) return;
  --s.document_link_next;
  const size_t slot = static_cast<size_t>(s.document_link_next);
  const std::string entry = s.document_links[slot];
  s.document_links[slot].clear();

  const size_t bar = entry.rfind('|');
  const std::string path = entry.substr(0, bar);
  int32_t frame = bar == std::string::npos ? 1 : TextToNumber(entry.substr(bar + 1));

  std::string frame_path;
  std::string description;
  int32_t record = 0;
  if (!s.catalogue_mode && s.document_link_next == 1) {
    frame_path = s.origin_frame_path;  // the document named on the command line
    const platform::PathParts parts = platform::DosFileSystem::SplitPath(frame_path);
    description = parts.name + parts.ext;
  } else {
    docstore::CatalogueEntry e;
    record = FindByPath(s, path, &e);
    if (record != 0) frame_path = EntryFramePath(s, e);
    description = e.description;
  }

  bool usable = false;
  if (!frame_path.empty()) {
    docstore::FrameFile probe;
    if (probe.Open(s.fs, frame_path, false) == 0 && docstore::LooksLikeFrameFile(probe)) {
      usable = true;
      // The file may have lost frames meanwhile.
      if (frame < 0 || frame > probe.LastFrame()) frame = probe.LastFrame() >= 1 ? 1 : 0;
    }
  }
  --s.state_level;
  if (!usable) {
    // That document is gone: its return point and parked history are dropped and reading
    // goes on here, so that Esc still leads back and out.
    EraseStatePair(s, s.state_level);
    Refuse(s, "Cannot Return To " + path + " - Press A Key");
    return;
  }

  ResetReading(s);
  CloseDocumentFiles(s);
  s.document_record = static_cast<int16_t>(record);
  s.current_frame = frame;
  s.description = description;
  SetDocumentPaths(s, frame_path, path);
  OpenDocumentFiles(s);
  s.history_count = docstore::RestoreHistory(StateFs(s), s.state_folder.Folder(), s.state_level,
                                             s.history_text, s.history_links, kMaxHistory);
  // A full history was parked as 101 lines of which only 100 fit; its last entry is not the
  // empty next free one, so the history is full again.
  if (s.history_count == kMaxHistory && !s.history_text[kMaxHistory].empty()) {
    s.history_count = kMaxHistory + 1;
  }
  GoToFrame(s, frame);
}

void ShowHistoryInWords(ReaderState& s) { ShowHistory(s, true); }

void ShowHistory(ReaderState& s, bool in_words) {
  if (s.history_text[1].empty()) return;
  const int n = s.history_count - 1;
  // The rows as shown: the entries themselves, or each with where it leads.
  std::vector<std::string> words;
  if (in_words) {
    words.resize(static_cast<size_t>(n) + 1);
    for (int k = 1; k <= n; ++k) {
      words[static_cast<size_t>(k)] = LeftText(LinkInWords(s.history_text[static_cast<size_t>(k)],
                                                           s.history_links[static_cast<size_t>(k)]),
                                               kHistoryWidth);
    }
    s.ui.ShowMessage(kHistoryTitle);
  }
  const std::vector<std::string>& shown = in_words ? words : s.history_text;
  s.ui.BodyWindow();
  s.ui.ClrScr();
  const int first = n >= docstore::kFrameLines ? n - docstore::kFrameLines + 1 : 1;
  for (int k = first; k <= n; ++k) {
    s.ui.ShowListRow(k - first + 1, shown[static_cast<size_t>(k)], false);
  }
  int sel = n;
  int row = n - first + 1;
  s.ui.ShowListRow(row, shown[static_cast<size_t>(sel)], true);

  bool entered = false;
  toolkit::ListInput input(s.ui, platform::scan::kUp, platform::scan::kDown);
  // A click on an entry selects it there (the list does not scroll) and is Enter.
  auto select = [&](int r) {
    s.ui.ShowListRow(row, shown[static_cast<size_t>(sel)], false);
    sel += r - row;
    row = r;
    s.ui.ShowListRow(row, shown[static_cast<size_t>(sel)], true);
  };
  while (true) {
    const toolkit::ListInput::Step key = input.Next(std::min(n, docstore::kFrameLines), select);
    const uint8_t ch = key.ch, scan = key.scan;
    if (ch == kEsc) break;
    if (ch == 0 && scan == platform::scan::kUp && sel > 1) {
      --sel;
      s.ui.MoveListSelection(row, -1, shown[static_cast<size_t>(sel + 1)],
                             shown[static_cast<size_t>(sel)]);
    } else if (ch == 0 && scan == platform::scan::kDown && sel < n) {
      ++sel;
      s.ui.MoveListSelection(row, 1, shown[static_cast<size_t>(sel - 1)],
                             shown[static_cast<size_t>(sel)]);
    } else if (ch == kEnter) {
      s.link_highlighted = false;
      const std::string& line = s.history_links[static_cast<size_t>(sel)];
      if (line.find(static_cast<char>(docstore::kTextLinkStart)) != std::string::npos) {
        const int32_t target = TextToNumber(docstore::LinkTarget(line));
        if (!FrameAvailable(s, target)) {
          s.ui.BodyWindow();
          s.ui.GotoXY(1, row);
          continue;
        }
        s.ui.BodyWindow();
        s.ui.ClrScr();
        ReadFrame(s, target);
        if (s.link_offset != 0) LoadFrameLinks(s);
        s.col = 1;
        s.row = 1;
        entered = true;
        break;
      }
      if (line.find(static_cast<char>(docstore::kProgramLinkStart)) != std::string::npos) {
        s.ui.FullWindow();
        const int code = RunProgram(s, docstore::LinkTarget(line));
        if (code == 0) {
          RedrawReader(s);
          DiscardTypeAhead(s);
          s.col = 1;
          s.row = 1;
          entered = true;
          break;
        }
        s.ui.ShowMessage("Dos Error: " + NumberText(code));
        s.ui.WaitKey();
        if (in_words) {
          s.ui.ShowMessage(kHistoryTitle);
        } else {
          RestoreTitle(s);
        }
        s.ui.BodyWindow();
        s.ui.GotoXY(1, row);
      }
    }
  }

  if (in_words) RestoreTitle(s);
  if (entered) {
    ShowFrameAndLink(s);
  } else {
    RedrawFrame(s);
  }
}

void ShowHelp(ReaderState& s) {
  platform::DosFile help;
  const bool present = help.Open(s.fs, HelpDocumentPath(s.fs, s.ui.platform().env, "fvread.doc"),
                                 platform::OpenMode::kRead) == 0;
  help.Close();
  if (present) {
    s.ui.FullWindow();
    RunChild(s, "/Cfvread fvread.doc 1", /*help_reader=*/true);
    RedrawReader(s);
    return;
  }
  s.ui.FullWindow();
  s.ui.ClrScr();
  s.ui.GotoXY(1, 1);
  s.ui.Write("Unable to access help file FVREAD.DOC - Press A Key To Continue");
  s.ui.WaitKey();
  s.link_highlighted = false;
  RedrawReader(s);
}

void ListFrameLinks(ReaderState& s) {
  s.ui.SetCursorShape(toolkit::kCursorHidden);
  if (const int32_t offset = FrameLinksOffset(s); offset != 0) {
    s.ui.BodyWindow();
    s.ui.ClrScr();
    const std::vector<std::string> lines = s.links.FrameLinesListing(offset, kMaxListedLines);
    for (size_t i = 0; i < lines.size(); ++i) {
      if (i > 0) s.ui.WriteLn();
      s.ui.WriteGlyphs(lines[i]);
    }
    s.ui.ShowMessage("Links:Frame " + NumberText(s.current_frame));
    s.ui.WaitKey();
    s.ui.BodyWindow();
    s.ui.ClrScr();
    s.link_highlighted = false;
    ShowFrame(s);
  }
  RestoreShortTitle(s);
  s.ui.SetCursorShape(toolkit::kCursorShown);
  s.ui.BodyWindow();
  s.ui.GotoXY(s.col, s.row);
}

std::string LinkInWords(std::string_view marked, std::string_view definition) {
  std::string text(marked);
  uint8_t marker = text.empty() ? 0 : static_cast<uint8_t>(text[0]);
  if (docstore::IsStartMarker(marker)) text.erase(0, 1);
  if (!docstore::IsStartMarker(marker)) {
    // A line that is no definition line of a frame link is shown as it stands.
    const std::string of_line = docstore::DefinitionMarkedText(definition);
    if (of_line.empty()) return std::string(definition);
    marker = static_cast<uint8_t>(of_line[0]);
    text = of_line.substr(1);
  }
  switch (marker) {
    case docstore::kTextLinkStart:
      return text + kArrow + "frame " + NumberText(TextToNumber(docstore::LinkTarget(definition)));
    case docstore::kProgramLinkStart:
      return text + kArrow + "runs: " + docstore::LinkTarget(definition);
    default:
      return text + kArrow + "opens document";
  }
}

namespace {

// A link chosen from the list of the frame's links: highlighted where the frame shows it and
// followed as Enter follows it; a link line whose text the frame does not show is followed
// from the line itself.
void FollowListedLink(ReaderState& s, const std::string& definition) {
  const std::string marked = docstore::DefinitionMarkedText(definition);
  if (marked.size() < 2) return;
  for (int row = 1; row <= docstore::LineCount(s.frame); ++row) {
    const std::string& line = FrameLine(s, row);
    for (size_t at = line.find(marked); at != std::string::npos; at = line.find(marked, at + 1)) {
      const int col = static_cast<int>(at) + 2;
      if (LinkMarkerAt(s, col, row) != col - 1) continue;
      PlaceLinkCursor(s, col, row);
      RunKeyCommand(s, kEnter, 0);
      return;
    }
  }
  FollowDefinition(s, marked, definition);
}

}  // namespace

void ListLinksInWords(ReaderState& s) {
  std::string chosen_line;
  s.ui.SetCursorShape(toolkit::kCursorHidden);
  if (const int32_t offset = FrameLinksOffset(s); offset != 0) {
    s.ui.BodyWindow();
    const std::vector<std::string> lines = s.links.FrameLinesListing(offset, kMaxListedLines);
    const int total = static_cast<int>(lines.size());
    // One row each, a page of them at a time; a link line cut short still shows its start.
    int first = 0;
    while (true) {
      s.ui.ClrScr();
      const int rows = std::min(total - first, docstore::kFrameLines);
      for (int i = 0; i < rows; ++i) {
        const std::string& line = lines[static_cast<size_t>(first + i)];
        s.ui.ShowListRow(
            i + 1,
            LeftText(LinkInWords(docstore::DefinitionMarkedText(line), line), docstore::kLineWidth),
            false);
      }
      std::string title = "Links Of Frame " + NumberText(s.current_frame);
      if (total > docstore::kFrameLines) {
        // More links than rows: the page says which it shows and how to reach the others.
        title += " (" + NumberText(first + 1) + "-" + NumberText(first + rows) + " Of " +
                 NumberText(total) + ") - PgDn PgUp, Or Press A Key";
      } else {
        title += " - Press A Key";
      }
      s.ui.ShowMessage(title);
      // Shown until a key: a click on a row chooses it, a right click closes the list, the
      // wheel does nothing.
      int chosen = 0;
      toolkit::ListInput input(s.ui, 0, 0, /*wheel_steps=*/0);
      const toolkit::ListInput::Step key = input.Next(rows, [&chosen](int row) { chosen = row; });
      if (chosen > 0) {
        chosen_line = lines[static_cast<size_t>(first + chosen - 1)];
      } else if (total > docstore::kFrameLines && key.ch == 0 &&
                 (key.scan == platform::scan::kPgDn || key.scan == platform::scan::kPgUp)) {
        // The pages turn without leaving the list, which stays on its first or last page.
        if (key.scan == platform::scan::kPgDn && first + docstore::kFrameLines < total) {
          first += docstore::kFrameLines;
        } else if (key.scan == platform::scan::kPgUp && first > 0) {
          first -= docstore::kFrameLines;
        }
        s.ui.BodyWindow();
        continue;
      }
      break;
    }
    RedrawFrame(s);  // the highlight too: the cursor has not moved
  }
  RestoreTitle(s);
  s.ui.SetCursorShape(toolkit::kCursorShown);
  s.ui.BodyWindow();
  s.ui.GotoXY(s.col, s.row);
  if (!chosen_line.empty()) FollowListedLink(s, chosen_line);
}

}  // namespace fv::reader
