// The frame's link listing and links to other documents.
#include <string>
#include <vector>

#include "docstore/catalogue.h"
#include "docstore/links.h"
#include "editor/editor.h"
#include "strings/strings.h"
#include "toolkit/catalogue_list.h"

namespace fv::editor {

namespace {

using strings::NumberText;

using toolkit::kCursorHidden;
using toolkit::kCursorShown;
constexpr int kLinkListPage = 18;
constexpr int kMaxDocumentLinkLine = 74;  // longest line that takes a document link
constexpr int kReplaceFrom = 78;          // from this length the link covers what follows
// A damaged link file may hold any number of lines in a group; the listing scrolls anyway.
constexpr size_t kMaxListedLines = 1000;

constexpr char kNoLinks[] = "No Links For This Frame - Press A Key To Continue";

// The definition lines one per row from the top of the body window, scrolling it when there
// are more than 20.
void ListLines(EditorState& s, const std::vector<std::string>& lines) {
  const size_t width = static_cast<size_t>(s.ui.screen().WindowWidth());
  for (size_t i = 0; i < lines.size(); ++i) {
    // A line that filled its last row has already moved the cursor to the next one.
    const std::string& before = i > 0 ? lines[i - 1] : std::string();
    if (i > 0 && (before.empty() || before.size() % width != 0)) s.ui.WriteLn();
    s.ui.WriteGlyphs(lines[i]);
  }
}

// The session's lines of the frame: the first run of them, as SessionLinks holds them.
std::vector<std::string> SessionLinesOf(const EditorState& s, int32_t frame) {
  std::vector<std::string> lines;
  int i = 1;
  while (i <= s.link_session.session_link_count &&
         docstore::SourceFrame(s.link_session.session_links[static_cast<size_t>(i)]) != frame) {
    ++i;
  }
  while (i <= s.link_session.session_link_count &&
         docstore::SourceFrame(s.link_session.session_links[static_cast<size_t>(i)]) == frame) {
    lines.push_back(s.link_session.session_links[static_cast<size_t>(i)]);
    ++i;
  }
  return lines;
}

// The numbered list of the catalogue; the author types a record number.
toolkit::ListChoice ChooseLinkDocument(EditorState& s) {
  s.ui.BodyWindow();
  return toolkit::ChooseFromCatalogue(
      s.ui, s.catalogue.Count(),
      [&](int32_t n) { return toolkit::CatalogueRowText(n, s.catalogue.Read(n).description); },
      toolkit::ListPageStyle{kLinkListPage, "Link To : ", false});
}

void Refuse(EditorState& s, std::string_view message) {
  ClearAndRedraw(s);
  s.ui.MessageAndWait(message, true);
  RestoreStatus(s);
}

}  // namespace

void ShowFrameLinks(EditorState& s) {
  s.ui.BodyWindow();
  s.ui.ClrScr();
  s.ui.SetCursorShape(kCursorHidden);
  std::vector<std::string> lines;
  bool listed = false;
  if (s.link_file_present) {
    // A frame taken into the session reads 0 here until the session end writes its group.
    // A record that names a place in the file is listed from there, even when no line
    // follows before the group's end.
    const int32_t offset = LinkOffset(s, s.current_frame);
    if (offset != 0) {
      lines = s.links.FrameLinesListing(offset, kMaxListedLines);
      listed = true;
    }
  } else {
    lines = SessionLinesOf(s, s.current_frame);
    listed = !lines.empty();
  }
  if (!listed) {
    s.ui.MessageAndWait(kNoLinks);
  } else {
    ListLines(s, lines);
    s.ui.ShowMessage("Links:Frame " + NumberText(s.current_frame));
    s.ui.WaitKey();
  }
  s.ui.BodyWindow();
  s.ui.ClrScr();
  s.ui.SetCursorShape(kCursorShown);
  RedrawFrame(s);
  RestoreStatus(s);
}

void LinkToDocument(EditorState& s) {
  const int c = s.col;
  s.ui.ShowMessage("Link To Another Document (y/n) ? ");
  if (const char a = s.ui.ReadChoice(); a != 'y' && a != 'Y') {
    RestoreStatus(s);
    return;
  }
  if (static_cast<int>(s.cursor_line.size()) > kMaxDocumentLinkLine) {
    RestoreStatus(s);
    return;
  }
  // The frame's own lines are taken with the new one: they must fit as well, as for a text
  // link, or the frame would keep a group that no later session can take.
  if (!RoomForNewLink(s) || !RoomForFrameLinks(s, s.current_frame, 1)) {
    RestoreStatus(s);
    return;
  }
  if (!s.catalogue.is_open()) {
    s.ui.MessageAndWait("Can't find DOCFILES.FV - Press A Key", true);
    RestoreStatus(s);
    return;
  }

  s.ui.ShowTextMessage("Current Document is : " + s.entry.description);
  const toolkit::ListChoice choice = ChooseLinkDocument(s);
  if (choice.cancelled) {
    ClearAndRedraw(s);
    RestoreStatus(s);
    return;
  }
  // Only record numbers 1 to the last record name a document: 0 (or text that is not a
  // number, nothing typed included) is the header record.
  const int32_t record = strings::TextToNumber(choice.selection);
  if (record < 1 || record >= s.catalogue.Count()) {
    Refuse(s, "No Such Document - Press A Key To Continue");
    return;
  }
  const std::string description = s.catalogue.Read(record).description;
  const std::string marker(1, static_cast<char>(docstore::kDocumentLinkMarker));
  const std::string link = marker + description + marker;

  std::string line = s.cursor_line;
  if (static_cast<int>(line.size()) < c - 1) line.resize(static_cast<size_t>(c - 1), ' ');
  const size_t at = static_cast<size_t>(c - 1);
  const bool replaces = line.size() + link.size() >= static_cast<size_t>(kReplaceFrom);
  // A stored line keeps 80 characters: a closing marker past them would leave a link
  // without its end, which no program could follow.
  if (at + link.size() > static_cast<size_t>(kStoredLine)) {
    Refuse(s, "Document Description Too Long For This Line - Press A Key");
    return;
  }
  if (replaces) {
    // The characters the link covers must not hold the marker of another link.
    const std::string covered = line.substr(at, link.size());
    for (const char ch : covered) {
      if (docstore::IsLinkChar(static_cast<uint8_t>(ch))) {
        Refuse(s, "The Link Would Cover Another Link - Press A Key");
        return;
      }
    }
  }

  s.link_session.links_changed = true;
  TakeFrameLinks(s, s.current_frame);
  AddNewSessionLink(s, docstore::DocumentLinkLine(s.current_frame, description));
  line.insert(at, link);
  if (replaces) line.erase(at + link.size(), link.size());
  s.cursor_line = line;
  StoreCursorLine(s);
  LoadCursorLine(s);
  s.cursor_on_link = true;

  s.ui.MessageAndWait("Document Link Added - Press A Key To Continue");
  ClearAndRedraw(s);
  RestoreStatus(s);
}

}  // namespace fv::editor
