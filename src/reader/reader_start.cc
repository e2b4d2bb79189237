// The reader's start: screen and colours, the reading state, the command-line document or
// the catalogue list, and the opening of the chosen document's files.
#include <algorithm>
#include <string>

#include "docstore/catalogue.h"
#include "docstore/config.h"
#include "docstore/link_writer.h"
#include "reader/help_documents.h"
#include "reader/reader.h"
#include "strings/strings.h"
#include "toolkit/catalogue_list.h"
#include "toolkit/messages.h"

namespace fv::reader {

const char kTitle[] =
    "Folivane Reader                                                       F1 = HELP";
const char kShortTitle[] = "Folivane Reader ";

static_assert(sizeof(kTitle) - 1 == 79, "the title fills 79 columns");

namespace {

using strings::NumberText;

constexpr int kPageLines = 18;
constexpr size_t kMaxPathArgument = 79;
// Record numbers are 16-bit.
constexpr int32_t kMaxRecords = 32767;

platform::DosFileSystem& Fs(ReaderState& s) { return s.ui.platform().fs; }

// Every failed start ends on an empty screen.
void EndOnClearScreen(ReaderState& s) {
  s.ui.FullWindow();
  s.ui.ClrScr();
}

// A message on the line below the separator, after a beep.
void BodyMessage(ReaderState& s, const std::string& text) {
  s.ui.Beep();
  s.ui.BodyWindow();
  s.ui.GotoXY(1, 1);
  s.ui.ClrEol();
  s.ui.Write(text);
  s.ui.WaitKey();
  EndOnClearScreen(s);
}

void StatusMessage(ReaderState& s, const std::string& text) {
  s.ui.ShowMessage(text, true);
  s.ui.WaitKey();
  EndOnClearScreen(s);
}

}  // namespace

int RunReader(platform::Platform& p, const platform::Args& args) {
  ReaderState s(p);
  return ReaderMain(s, args);
}

int ReaderMain(ReaderState& s, const platform::Args& args) {
  s.ui.InitScreen();
  const docstore::Colors colors = docstore::ReadConfig(Fs(s));
  s.ui.SetColors(colors.text, colors.background);
  ResetReading(s);
  for (std::string& entry : s.document_links) entry.clear();
  s.document_link_next = 1;
  s.state_level = 1;

  const bool opened = args.empty() ? OpenByCatalogue(s) : OpenByPath(s, args);
  if (opened) ReadingLoop(s);
  CloseDocumentFiles(s);
  s.catalogue.Close();
  return 0;
}

void ResetReading(ReaderState& s) {
  s.link_found = false;
  s.link_highlighted = false;
  s.index_term.clear();
  s.search_term.clear();
  s.search_frame = 0;
  s.history_count = 1;
  for (std::string& t : s.history_text) t.clear();
  for (std::string& l : s.history_links) l.clear();
  s.ui.BodyWindow();
  s.ui.ClrScr();
}

int OpenDocumentFiles(ReaderState& s) {
  platform::DosFileSystem& fs = Fs(s);
  const int code = s.frames.Open(fs, s.frame_path, false);
  if (code != 0) return code;
  // A document without its link or location file is read without links.
  if (s.links.Open(fs, s.link_path) != 0) s.links.Close();
  // An editor that died between putting its new link file and its new location file in
  // place left the new location file beside them (the next editor completes the change);
  // read that one, or the offsets would point into the wrong groups. Nothing is written
  // here, so an editor ending its session meanwhile is never disturbed.
  docstore::CatalogueEntry names;
  names.base_name = s.link_path.substr(0, s.link_path.size() - 4);  // directory and base name
  const std::string new_locations = docstore::NewLocationFilePath(names);
  if (platform::FileExists(fs, new_locations) &&
      !platform::FileExists(fs, docstore::MergeFilePath(names)) &&
      s.locations.Open(fs, new_locations, false) == 0) {
    return 0;
  }
  if (s.locations.Open(fs, s.location_path, false) != 0) s.locations.Close();
  return 0;
}

void SetDocumentPaths(ReaderState& s, const std::string& frame_path, const std::string& base_path) {
  s.frame_path = frame_path;
  s.link_path = base_path + ".LNK";
  s.location_path = base_path + ".LOC";
  s.index_path = base_path + ".NDX";
}

void CloseDocumentFiles(ReaderState& s) {
  s.frames.Close();
  s.links.Close();
  s.locations.Close();
}

bool OpenByPath(ReaderState& s, const platform::Args& args) {
  s.catalogue_mode = false;
  // A bare "fvread.doc" or "fvhelp.doc" that this folder lacks is the built or installed one.
  const std::string given = HelpDocumentPath(
      Fs(s), s.ui.platform().env, args[0].substr(0, std::min(args[0].size(), kMaxPathArgument)));
  const platform::PathParts parts = platform::DosFileSystem::SplitPath(Fs(s).ExpandPath(given));
  const int32_t frame = args.size() == 2 ? strings::TextToNumber(args[1]) : 1;
  s.start_frame = frame;
  s.current_frame = frame;
  SetDocumentPaths(s, parts.dir + parts.name + parts.ext, parts.dir + parts.name);

  if (OpenDocumentFiles(s) != 0) {
    s.ui.FullWindow();
    s.ui.ClrScr();
    s.ui.Write("Error Opening Document - Press A Key");
    s.ui.WaitKey();
    EndOnClearScreen(s);
    return false;
  }
  s.ui.FullWindow();
  s.ui.ClrScr();
  s.ui.Write(kTitle);
  s.ui.WriteSeparator();
  return true;
}

bool ChooseDocument(ReaderState& s, int32_t count, std::string& selection) {
  const toolkit::ListPageStyle style{kPageLines, "Select : ", /*echo_selection=*/true};
  const toolkit::ListChoice choice = toolkit::ChooseFromCatalogue(
      s.ui, count,
      [&s](int32_t n) { return toolkit::CatalogueRowText(n, s.catalogue.Read(n).description); },
      style);
  selection = choice.selection;
  return !choice.cancelled;
}

bool OpenByCatalogue(ReaderState& s) {
  s.catalogue_mode = true;
  s.ui.StatusWindow();
  s.ui.GotoXY(1, 1);
  s.ui.ClrEol();
  s.ui.Write("Documents Entered So Far");
  // Every reader screen has the full 80-character separator.
  s.ui.FullWindow();
  s.ui.WriteSeparator();
  s.ui.StatusWindow();

  // The reader never writes the catalogue.
  if (s.catalogue.OpenReadOnly(Fs(s)) != 0) {
    BodyMessage(s, "Can't Find DOCFILES.FV - Press A Key");
    return false;
  }
  const int32_t count = std::min(s.catalogue.Count(), kMaxRecords);
  if (count <= 1) {
    BodyMessage(s, "No Documents In DOCFILES.FV - Press A Key");
    return false;
  }

  std::string selection;
  if (!ChooseDocument(s, count, selection) || selection.empty()) {
    EndOnClearScreen(s);
    return false;
  }
  const int32_t record = strings::TextToNumber(selection);
  if (record < 0 || record >= count) {
    StatusMessage(s, "Document " + NumberText(record) + " Does Not Exist - Press A Key");
    return false;
  }
  const docstore::CatalogueEntry entry = s.catalogue.Read(record);
  if (docstore::IsDeleted(entry)) {
    StatusMessage(s, "Document is DELETED, cannot read - Press A Key");
    return false;
  }

  SetDocumentPaths(s, docstore::FrameFilePath(entry), entry.directory + entry.base_name);
  s.current_frame = entry.start_frame;
  s.start_frame = entry.start_frame;
  s.document_record = static_cast<int16_t>(record);

  const int code = OpenDocumentFiles(s);
  if (code != 0) {
    s.ui.Beep();
    const std::string_view message =
        toolkit::MessageForCode(toolkit::kReaderFrameOpenMessages, code);
    if (!message.empty()) s.ui.ShowMessage(message);
    s.ui.WaitKey();
    EndOnClearScreen(s);
    return false;
  }
  s.ui.StatusWindow();
  s.ui.GotoXY(1, 1);
  s.ui.ClrEol();
  s.ui.Write(kTitle);
  return true;
}

}  // namespace fv::reader
