// fvnew registers a new document and opens it in the editor; fvedit lets the author choose a
// catalogued document and opens it.
#include <string>
#include <string_view>

#include "docstore/catalogue.h"
#include "docstore/config.h"
#include "docstore/folders.h"
#include "docstore/journal.h"
#include "docstore/link_writer.h"
#include "docstore/links.h"
#include "docstore/registration.h"
#include "editor/editor.h"
#include "platform/dos_error.h"
#include "platform/keys.h"
#include "platform/mouse_option.h"
#include "platform/orderly_end.h"
#include "platform/program.h"
#include "strings/strings.h"
#include "toolkit/catalogue_list.h"
#include "toolkit/messages.h"

namespace fv::editor {

namespace {

namespace dos = platform::dos;
using strings::NumberText;

constexpr int kDescriptionLength = 65;
constexpr int kDirectoryLength = 60;
constexpr int kDirectoryFieldLength = 128;
constexpr int kEditListPage = 18;

void EndOnClearScreen(EditorState& s) {
  s.ui.FullWindow();
  s.ui.ClrScr();
}

void Title(EditorState& s, const char* title) {
  s.ui.FullWindow();
  s.ui.ClrScr();
  s.ui.Write(title);
  s.ui.WriteSeparator();
}

// Runs the session with SIGHUP and SIGTERM ending it in order, then closes the frame file.
void RunSession(EditorState& s) {
  s.ui.FullWindow();
  s.ui.ClrScr();
  platform::AllowOrderlyEnd(true);
  try {
    EditorSession(s);
  } catch (...) {
    platform::AllowOrderlyEnd(false);
    throw;
  }
  platform::AllowOrderlyEnd(false);
  s.frames.Close();
}

// Messages written where a field or a selection ended.
void MessageAt(EditorState& s, int col, int row, const std::string& text) {
  s.ui.GotoXY(col, row);
  s.ui.ClrEol();
  s.ui.Beep();
  s.ui.Write(text);
  s.ui.WaitKey();
  s.ui.GotoXY(col, row);
  s.ui.ClrEol();
}

constexpr char kNotADocument[] = "Not A Folivane Document - Press A Key";
constexpr char kEditedElsewhere[] = "Document Is Being Edited Elsewhere - Press A Key";

// Whether the session may start on the opened frame file: it must be a frame file, and no
// other editor may have the document. Otherwise the message for it.
std::string RefusalToEdit(EditorState& s) {
  if (!docstore::LooksLikeFrameFile(s.frames)) return kNotADocument;
  if (docstore::LockDocument(s.fs, s.entry, &s.document_lock) == platform::LockResult::kHeld) {
    return kEditedElsewhere;
  }
  return {};
}

constexpr char kSessionFinished[] = "Interrupted Session Completed - Press A Key";

// Carries out the journal of a session that did not end in order, with the document locked
// and its frame file open again afterwards. True when there was one.
bool FinishInterruptedSession(EditorState& s) {
  const platform::DosFileSystem& fs = s.fs;
  if (!docstore::JournalExists(fs, s.entry)) return false;
  s.frames.Close();
  const bool finished = docstore::CompleteInterruptedSession(fs, s.entry);
  const std::string frame_path = docstore::FrameFilePath(s.entry);
  if (const int code = s.frames.Open(fs, frame_path, true); code != 0) {
    throw platform::IoError(code, frame_path);
  }
  return finished;
}

// Why a catalogue or frame file that cannot be used ends fvnew, by DOS code.
std::string NewDocumentFailure(int code) {
  return "Can't Create The Document (" + platform::DosErrorText(code) + ") - Press A Key";
}

}  // namespace

void StartEditorProgram(EditorState& s) {
  s.ui.InitScreen();
  s.link_file_present = false;
  s.ui.SetColors(s.ui.text_color(), s.ui.background());
  s.ui.ClrScr();
  const docstore::Colors colors = docstore::ReadConfig(s.fs);
  s.ui.SetColors(colors.text, colors.background);
}

int RunNew(platform::Platform& p, const platform::Args& args) {
  // The editor takes no arguments; --no-mouse is the one it knows.
  platform::TakeMouse(p, args);
  EditorState s(p);
  StartEditorProgram(s);
  platform::DosFileSystem& fs = p.fs;
  // The installation's own folder, in the form that moves with it.
  std::string directory = ".\\";

  Title(s, "Create New Document");
  s.ui.GotoXY(1, 3);
  s.ui.Write("Enter a NON-DOS Name or Description of the Document");
  s.ui.GotoXY(1, 4);
  s.ui.Write(": ");
  std::string description;
  s.ui.ReadField(description, kDescriptionLength, toolkit::FieldMode::kShown);
  if (description.empty()) {
    EndOnClearScreen(s);
    return 0;
  }

  s.ui.WriteLn();
  s.ui.WriteLn();
  s.ui.WriteLn("Enter the PATH (Directory) of where you want the Document to be");
  s.ui.Write(": ");
  const int field_col = s.ui.WhereX(), field_row = s.ui.WhereY();

  bool opened = false;
  int code = dos::kPathNotFound;
  while (code == dos::kPathNotFound) {
    s.ui.GotoXY(field_col, field_row);
    s.ui.ReadField(directory, kDirectoryLength, toolkit::FieldMode::kShown);
    if (directory.empty()) break;
    // A folder inside the installation is kept relative to it, so that it can be moved.
    directory = docstore::StoredFolder(fs, directory);

    int32_t record = 0;
    // From finding the free record until the entry is on disk, no other program registers.
    platform::FileLock registering = docstore::LockCatalogue(fs);
    docstore::WithdrawAbandonedDocuments(fs, /*locked=*/true);
    code = s.catalogue.Open(fs);
    if (code == dos::kFileNotFound) {
      if (const int created = s.catalogue.Create(fs); created != 0) {
        toolkit::ReasonAtEnd(s.ui, toolkit::FileReason(docstore::kCatalogueName, created));
        MessageAt(s, field_col, field_row, "Can't Write DOCFILES.FV - Press A Key");
        break;
      }
      record = 1;
    } else if (code == dos::kPathNotFound) {
      continue;
    } else if (code != 0) {
      toolkit::ReasonAtEnd(s.ui, toolkit::FileReason(docstore::kCatalogueName, code));
      MessageAt(s, field_col, field_row, NewDocumentFailure(code));
      break;
    } else {
      // An empty file has lost its header; record 0 must never become a document.
      if (s.catalogue.Count() == 0) s.catalogue.Write(0, docstore::CatalogueHeader());
      record = s.catalogue.FindFree(true);
    }

    s.entry_record = record;
    s.entry.description = description;
    s.entry.directory = strings::LeftText(directory, kDirectoryFieldLength);
    s.entry.base_name = NumberText(record);
    s.entry.frame_file = s.entry.base_name + ".DOC";
    s.entry.start_frame = 1;
    try {
      s.catalogue.Write(record, s.entry);
      s.catalogue.Flush();
    } catch (const platform::IoError& e) {
      // A catalogue on a read-only medium opens for reading only.
      s.catalogue.Close();
      toolkit::ReasonAtEnd(s.ui, toolkit::FileReason(docstore::kCatalogueName, e.code()));
      MessageAt(s, field_col, field_row, "Can't Write DOCFILES.FV - Press A Key");
      break;
    }

    registering.Release();

    const std::string frame_path = docstore::FrameFilePath(s.entry);
    code = s.frames.Open(fs, frame_path, true);
    if (code == dos::kFileNotFound) code = s.frames.Create(fs, frame_path);
    if (code == 0) {
      // A file of that name that is already there is edited as it stands, if it is one.
      const std::string refusal = RefusalToEdit(s);
      if (refusal.empty()) {
        opened = true;
        // A file of the name left by a session that did not end is finished first.
        if (FinishInterruptedSession(s)) MessageAt(s, field_col, field_row, kSessionFinished);
      } else {
        s.frames.Close();
        s.catalogue.Close();
        toolkit::ReasonAtEnd(
            s.ui, frame_path + (refusal == kNotADocument ? " is not a Folivane document"
                                                         : " is being edited elsewhere"));
        MessageAt(s, field_col, field_row, refusal);
      }
    } else if (code == dos::kPathNotFound) {
      s.catalogue.Close();
      MessageAt(s, field_col, field_row, "Path Not Found - Press A Key");
      directory.clear();
    } else {
      s.catalogue.Close();
      toolkit::ReasonAtEnd(s.ui, toolkit::FileReason(frame_path, code));
      MessageAt(s, field_col, field_row, NewDocumentFailure(code));
    }
  }

  if (opened) {
    const std::string location_path = docstore::LocationFilePath(s.entry);
    const int loc = s.locations.Create(fs, location_path);
    if (loc != 0) throw platform::IoError(loc, location_path);
    s.locations.Write(0, 0);
    s.locations.Write(1, 0);
    s.new_document = true;
    RunSession(s);
  }
  if (s.catalogue.is_open()) s.catalogue.Close();
  EndOnClearScreen(s);
  return 0;
}

int RunEdit(platform::Platform& p, const platform::Args& args) {
  // The editor takes no arguments; --no-mouse is the one it knows.
  platform::TakeMouse(p, args);
  EditorState s(p);
  StartEditorProgram(s);
  s.link_file_present = true;
  platform::DosFileSystem& fs = p.fs;

  Title(s, "Choose a Document to Edit");
  docstore::WithdrawAbandonedDocuments(fs);
  if (const int code = s.catalogue.Open(fs); code != 0) {
    s.ui.Beep();
    s.ui.GotoXY(1, 3);
    s.ui.WriteLn("Can't find DOCFILES.FV");
    // The message stays on the screen with its reason below it, and the shell's prompt
    // comes after them (a reason on row 24 would scroll the title away).
    const std::string reason =
        toolkit::FileReason(docstore::kCatalogueName, code) + " in " + fs.CurrentDir();
    s.ui.WriteLn(reason);
    platform::ReportAtEnd(reason);
    return 0;
  }
  const int32_t count = s.catalogue.Count();
  if (count <= 1) {
    s.ui.ShowMessage("No Documents In DOCFILES.FV - Press A Key", true);
    toolkit::ReasonAtEnd(
        s.ui, std::string(docstore::kCatalogueName) + ": no documents in " + fs.CurrentDir());
    s.ui.WaitKey();
    EndOnClearScreen(s);
    return 0;
  }

  s.ui.BodyWindow();
  // A choice that names no live document is asked for again.
  auto refusal_of_choice = [&s, count](const std::string& typed) -> std::string {
    const int32_t record = strings::TextToNumber(typed);
    if (record < 1 || record >= count) return toolkit::kNoSuchDocument;
    if (docstore::IsDeleted(s.catalogue.Read(record))) return toolkit::kDeletedDocument;
    return {};
  };
  const toolkit::ListChoice choice = toolkit::ChooseFromCatalogue(
      s.ui, count,
      [&](int32_t n) { return toolkit::CatalogueRowText(n, s.catalogue.Read(n).description); },
      toolkit::ListPageStyle{kEditListPage, "Select: ", false, false, refusal_of_choice});
  if (choice.cancelled || choice.selection.empty()) {
    EndOnClearScreen(s);
    return 0;
  }

  const int32_t record = strings::TextToNumber(choice.selection);
  s.entry = s.catalogue.Read(record);
  s.entry_record = record;

  const std::string frame_path = docstore::FrameFilePath(s.entry);
  const int code = s.frames.Open(fs, frame_path, true);
  std::string refusal, reason;
  if (code != 0) {
    refusal = toolkit::MessageForCode(toolkit::kEditorFrameOpenMessages, code);
    reason = toolkit::FileReason(frame_path, code);
  } else {
    refusal = RefusalToEdit(s);
    reason = frame_path + ": " +
             (refusal == kNotADocument ? "not a Folivane document" : "being edited elsewhere");
  }
  if (code != 0 || !refusal.empty()) {
    s.frames.Close();
    toolkit::ReasonAtEnd(s.ui, reason);
    s.ui.BodyWindow();
    s.ui.GotoXY(choice.end_col, choice.end_row);
    s.ui.Beep();
    s.ui.Write(refusal);
    s.ui.WaitKey();
    s.ui.GotoXY(choice.end_col, choice.end_row);
    s.ui.ClrEol();
    EndOnClearScreen(s);
    return 0;
  }
  // A session that a kill or a full disk interrupted is finished before anything is read.
  if (FinishInterruptedSession(s)) {
    s.ui.BodyWindow();
    s.ui.GotoXY(choice.end_col, choice.end_row);
    s.ui.Write(kSessionFinished);
    s.ui.WaitKey();
    s.ui.GotoXY(choice.end_col, choice.end_row);
    s.ui.ClrEol();
  }
  // A session end stopped between its two file replaces is finished before a link is read.
  docstore::RecoverLinkFiles(fs, s.entry);
  // The catalogue stays open for the session: document links list it.
  RunSession(s);
  s.catalogue.Close();
  EndOnClearScreen(s);
  return 0;
}

}  // namespace fv::editor
