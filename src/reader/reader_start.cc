// The reader's start: screen and colours, the reading state, the command-line document or
// the catalogue list, and the opening of the chosen document's files.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "docstore/catalogue.h"
#include "docstore/config.h"
#include "docstore/journal.h"
#include "docstore/link_writer.h"
#include "docstore/registration.h"
#include "platform/dos_error.h"
#include "platform/file_lock.h"
#include "platform/mouse_option.h"
#include "platform/orderly_end.h"
#include "platform/program.h"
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

constexpr int kPageLines = 18;
constexpr size_t kMaxPathArgument = 79;
// Record numbers are 16-bit.
constexpr int32_t kMaxRecords = 32767;

// Every failed start ends on an empty screen.
void EndOnClearScreen(ReaderState& s) {
  s.ui.FullWindow();
  s.ui.ClrScr();
}

// A message on the line below the separator, after a beep, and its reason on row 24.
void BodyMessage(ReaderState& s, const std::string& text, const std::string& reason) {
  s.ui.Beep();
  s.ui.BodyWindow();
  s.ui.GotoXY(1, 1);
  s.ui.ClrEol();
  s.ui.Write(text);
  toolkit::ShowReason(s.ui, reason);
  s.ui.WaitKey();
  EndOnClearScreen(s);
  platform::ReportAtEnd(reason);
}

}  // namespace

namespace {

// While the reader runs, SIGHUP and SIGTERM end it at its next key read, so that its state
// folder goes with it (a closed terminal would otherwise leave the parked histories).
class OrderlyEndWhileReading {
 public:
  OrderlyEndWhileReading() : before_(platform::OrderlyEndAllowed()) {
    platform::AllowOrderlyEnd(true);
  }
  ~OrderlyEndWhileReading() { platform::AllowOrderlyEnd(before_); }
  OrderlyEndWhileReading(const OrderlyEndWhileReading&) = delete;
  OrderlyEndWhileReading& operator=(const OrderlyEndWhileReading&) = delete;

 private:
  bool before_;
};

}  // namespace

int RunReader(platform::Platform& p, const platform::Args& all_args) {
  const platform::Args args = platform::TakeMouse(p, all_args);
  OrderlyEndWhileReading orderly_end;
  ReaderState s(p);
  return ReaderMain(s, args);
}

int ReaderMain(ReaderState& s, const platform::Args& args) {
  s.ui.InitScreen();
  const docstore::Colors colors = docstore::ReadConfig(s.fs);
  s.ui.SetColors(colors.text, colors.background);
  ResetReading(s);
  for (std::string& entry : s.document_links) entry.clear();
  s.document_link_next = 1;
  s.state_level = 1;

  const bool opened = args.empty() ? OpenByCatalogue(s) : OpenByPath(s, args);
  if (opened) ReadingLoop(s);
  CloseDocumentFiles(s);
  s.catalogue.Close();
  s.state_folder.Remove();
  return 0;
}

std::string EntryDirectory(const ReaderState& s, const docstore::CatalogueEntry& e) {
  const std::string& dir = e.directory;
  const bool absolute =
      (!dir.empty() && (dir[0] == '\\' || dir[0] == '/')) || (dir.size() >= 2 && dir[1] == ':');
  return absolute ? dir : s.catalogue_dir + dir;
}

std::string EntryFramePath(const ReaderState& s, const docstore::CatalogueEntry& e) {
  return EntryDirectory(s, e) + e.frame_file;
}

std::string EntryBasePath(const ReaderState& s, const docstore::CatalogueEntry& e) {
  return EntryDirectory(s, e) + e.base_name;
}

bool FindCatalogue(ReaderState& s) {
  platform::DosFileSystem& fs = s.fs;
  s.catalogue_dir.clear();
  if (s.catalogue.OpenReadOnly(fs) == 0) return true;
  std::vector<std::string> folders;
  // The document's own folder and the folders above it.
  std::string dir = platform::DosFileSystem::SplitPath(fs.ExpandPath(s.frame_path)).dir;
  while (!dir.empty()) {
    folders.push_back(dir);
    const size_t up = dir.find_last_of("\\/", dir.size() - 2);
    if (dir.size() < 2 || up == std::string::npos) break;
    dir.resize(up + 1);
  }
  if (const std::optional<std::string> folv = s.ui.platform().env.Get("FOLV");
      folv && !folv->empty()) {
    std::string f = *folv;
    if (f.back() != '\\' && f.back() != '/') f += '\\';
    folders.push_back(f);
  }
  for (const std::string& folder : folders) {
    if (s.catalogue.OpenReadOnly(fs, folder + docstore::kCatalogueName) == 0) {
      s.catalogue_dir = folder;
      return true;
    }
  }
  return false;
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

std::string OpenFailureMessage(int code) {
  if (code == kNotADocument) return "Not A Folivane Document - Press A Key";
  // A document without read permission says so too.
  if (code == platform::dos::kAccessDenied) return "Access Denied - Press A Key";
  return std::string(toolkit::MessageForCode(toolkit::kReaderFrameOpenMessages, code));
}

namespace {

std::string OpenFailureReport(const std::string& path, int code) {
  if (code == kNotADocument) return path + " is not a Folivane document";
  return toolkit::FileReason(path, code);
}

}  // namespace

namespace {

// An editing session that a kill or a crash interrupted left its journal beside the document;
// with no editor on the document and the files writable, the reader finishes it before it
// reads, so that the links of that session work. Otherwise it reads the files as they are.
void FinishInterruptedSession(ReaderState& s) {
  platform::DosFileSystem& fs = s.fs;
  const platform::PathParts frame = platform::DosFileSystem::SplitPath(s.frame_path);
  docstore::CatalogueEntry entry;
  entry.directory = frame.dir;
  entry.frame_file = frame.name + frame.ext;
  entry.base_name = platform::DosFileSystem::SplitPath(s.link_path).name;
  if (!docstore::JournalExists(fs, entry)) return;
  // Editors hold their documents through this folder's catalogue; without one here, an editor
  // elsewhere may live on the document.
  platform::FileLock lock;
  if (docstore::LockDocument(fs, entry, &lock) != platform::LockResult::kLocked) return;
  try {
    docstore::CompleteInterruptedSession(fs, entry);
  } catch (const platform::IoError& e) {
    // Read-only files or a full disk: the journal stays for a program that can write.
  }
}

}  // namespace

int OpenDocumentFiles(ReaderState& s) {
  platform::DosFileSystem& fs = s.fs;
  FinishInterruptedSession(s);
  const int code = s.frames.Open(fs, s.frame_path, false);
  if (code != 0) return code;
  // Anything else opened by mistake (a text file) would be shown as garbage frames.
  if (!docstore::LooksLikeFrameFile(s.frames)) {
    s.frames.Close();
    return kNotADocument;
  }
  s.last_frame = s.frames.LastFrame();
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
      s.fs, s.ui.platform().env, args[0].substr(0, std::min(args[0].size(), kMaxPathArgument)));
  const platform::PathParts parts = platform::DosFileSystem::SplitPath(s.fs.ExpandPath(given));
  const int32_t frame = args.size() == 2 ? strings::TextToNumber(args[1]) : 1;
  s.start_frame = frame;
  s.current_frame = frame;
  SetDocumentPaths(s, parts.dir + parts.name + parts.ext, parts.dir + parts.name);
  s.description = parts.name + parts.ext;

  if (const int code = OpenDocumentFiles(s); code != 0) {
    s.ui.FullWindow();
    s.ui.ClrScr();
    s.ui.Write(code == kNotADocument ? "Not A Folivane Document - Press A Key"
                                     : "Error Opening Document - Press A Key");
    toolkit::ShowReason(s.ui, OpenFailureReport(s.frame_path, code));
    s.ui.WaitKey();
    EndOnClearScreen(s);
    platform::ReportAtEnd(OpenFailureReport(s.frame_path, code));
    return false;
  }
  s.ui.FullWindow();
  s.ui.ClrScr();
  s.ui.Write(kTitle);
  s.ui.WriteSeparator();
  return true;
}

bool ChooseDocument(ReaderState& s, int32_t count, std::string& selection) {
  // A choice that names no live document is asked for again.
  auto refusal = [&s, count](const std::string& typed) -> std::string {
    const int32_t record = strings::TextToNumber(typed);
    if (record < 1 || record >= count) return toolkit::kNoSuchDocument;
    if (docstore::IsDeleted(s.catalogue.Read(record))) return toolkit::kDeletedDocument;
    return {};
  };
  const toolkit::ListPageStyle style{kPageLines, "Select : ", /*echo_selection=*/true,
                                     /*backspace_erases=*/true, refusal};
  const toolkit::ListChoice choice = toolkit::ChooseFromCatalogue(
      s.ui, count,
      [&s](int32_t n) { return toolkit::CatalogueRowText(n, s.catalogue.Read(n).description); },
      style);
  selection = choice.selection;
  return !choice.cancelled;
}

namespace {

void ListTitle(ReaderState& s) {
  s.ui.StatusWindow();
  s.ui.GotoXY(1, 1);
  s.ui.ClrEol();
  s.ui.Write("Documents Entered So Far");
}

}  // namespace

bool OpenByCatalogue(ReaderState& s) {
  s.catalogue_mode = true;
  ListTitle(s);
  // Every reader screen has the full 80-character separator.
  s.ui.FullWindow();
  s.ui.WriteSeparator();
  s.ui.StatusWindow();

  // The reader writes the catalogue only to take back a document whose converter was killed,
  // so it never lists one that is not there.
  docstore::WithdrawAbandonedDocuments(s.fs);
  if (const int code = s.catalogue.OpenReadOnly(s.fs); code != 0) {
    BodyMessage(s, "Can't Find DOCFILES.FV - Press A Key",
                toolkit::FileReason(docstore::kCatalogueName, code) + " in " + s.fs.CurrentDir());
    return false;
  }
  const int32_t count = std::min(s.catalogue.Count(), kMaxRecords);
  if (count <= 1) {
    BodyMessage(s, "No Documents In DOCFILES.FV - Press A Key",
                std::string(docstore::kCatalogueName) + ": no documents in " + s.fs.CurrentDir());
    return false;
  }

  std::string selection;
  if (!ChooseDocument(s, count, selection) || selection.empty()) {
    EndOnClearScreen(s);
    return false;
  }
  const int32_t record = strings::TextToNumber(selection);
  const docstore::CatalogueEntry entry = s.catalogue.Read(record);

  SetDocumentPaths(s, EntryFramePath(s, entry), EntryBasePath(s, entry));
  s.current_frame = entry.start_frame;
  s.start_frame = entry.start_frame;
  s.document_record = static_cast<int16_t>(record);
  s.description = entry.description;

  const int code = OpenDocumentFiles(s);
  if (code != 0) {
    s.ui.Beep();
    const std::string message = OpenFailureMessage(code);
    if (!message.empty()) s.ui.ShowMessage(message);
    toolkit::ShowReason(s.ui, OpenFailureReport(s.frame_path, code));
    s.ui.WaitKey();
    EndOnClearScreen(s);
    platform::ReportAtEnd(OpenFailureReport(s.frame_path, code));
    return false;
  }
  s.ui.StatusWindow();
  s.ui.GotoXY(1, 1);
  s.ui.ClrEol();
  s.ui.Write(kTitle);
  return true;
}

}  // namespace fv::reader
