// fvinfo: one catalogue operation per run, chosen from a menu: change an entry through the
// document information form, import a frame file as a new document, or mark an entry
// deleted.
#include <string>

#include "docinfo/docinfo.h"
#include "docstore/catalogue.h"
#include "docstore/config.h"
#include "docstore/frame_file.h"
#include "docstore/registration.h"
#include "platform/dos_file.h"
#include "platform/file_lock.h"
#include "platform/keys.h"
#include "platform/mouse_option.h"
#include "platform/orderly_end.h"
#include "strings/strings.h"
#include "toolkit/catalogue_list.h"
#include "toolkit/list_input.h"
#include "toolkit/messages.h"

namespace fv::docinfo {

namespace {

using platform::DosFileSystem;

constexpr int kMenuCol = 10;
constexpr int kMenuFirstRow = 2, kMenuEntries = 3;  // body rows of "1. ..." to "3. ..."
constexpr int kListPage = 16;
constexpr int kImportDescriptionMax = 65, kImportPathMax = 60;
constexpr int kImportPathCut = 79, kDirectoryField = 128, kFrameFileField = 12, kBaseNameField = 8;
constexpr int kDeleteQuestionText = 63;  // 79 columns less "Delete " and " (y/n) ? "
constexpr int kOpenRecordSize = 128;     // the open only proves the file is there
// Start frame 1 needs a header frame and a frame 1.
constexpr int64_t kSmallestFrameFile = 2 * docstore::kFrameRecordSize;
// A file named without a folder lies in the installation folder, which is every program's
// current folder; stored relative, the entry moves with the installation.
constexpr char kInstallationDir[] = ".\\";

// What to type, on row 24 below the body window, for every screen of the run.
constexpr char kMenuHint[] = "Type 1, 2 or 3 \xFA Esc: leave";
constexpr char kListHint[] =
    "Type the document's number, then Enter \xFA PgDn PgUp: more \xFA Esc: leave";
// The question takes y or n only: the list's hint (Esc among its keys) would be wrong here.
constexpr char kDeleteHint[] = "y: delete it \xFA n: keep it";

// The hint takes the row where a reason to end would stand, which it then gives way to.
void Hint(toolkit::Ui& ui, std::string_view text) {
  toolkit::ShowReason(ui, std::string(text));
  ui.BodyWindow();
}

void ClearWholeScreen(toolkit::Ui& ui) {
  ui.FullWindow();
  ui.ClrScr();
}

// The menu's key: a character (extended keys are ignored), a click on an entry's line its
// number, a right click Esc.
uint8_t MenuKey(toolkit::Ui& ui) {
  while (true) {
    const platform::Key key = ui.GetInput();
    if (!platform::IsMouse(key)) {
      if (key.ch != 0) return key.ch;
      continue;
    }
    const platform::MouseEvent& m = key.mouse;
    if (m.action != platform::MouseAction::kPress) continue;
    if (m.button == platform::MouseButton::kRight) return platform::ch::kEsc;
    if (m.button != platform::MouseButton::kLeft) continue;
    const int row = toolkit::BodyRowOf(m);
    if (row >= kMenuFirstRow && row < kMenuFirstRow + kMenuEntries) {
      return static_cast<uint8_t>('1' + row - kMenuFirstRow);
    }
  }
}

bool OpenCatalogue(InfoState& s) {
  docstore::WithdrawAbandonedDocuments(s.ui.platform().fs);
  const DosFileSystem& fs = s.ui.platform().fs;
  const int code = s.catalogue.Open(fs);
  if (code == 0) return true;
  // The program ends after the key: row 24 says why in place of the menu's keys.
  toolkit::ReasonAtEnd(
      s.ui, toolkit::FileReason(docstore::kCatalogueName, code) + " in " + fs.CurrentDir());
  s.ui.MessageAndWait("No Document Files In Use - Press A Key", true);
  return false;
}

// A message that ends the program: after the key it stays on the screen, which is left as
// it is.
void FinalMessage(InfoState& s, const std::string& text) {
  s.ui.ShowTextMessage(text, true);
  s.ui.WaitKey();
  s.clear_at_end = false;
}

}  // namespace

const char kMenuTitle[] = "Document Information Editor";

int RunInfo(platform::Platform& p, const platform::Args& all_args) {
  // The arguments are not used; --no-mouse is taken out of them.
  const platform::Args args = platform::TakeMouse(p, all_args);
  (void)args;
  InfoState s(p);
  // A signal or a lost terminal ends the run at its next key read: while the form is open
  // nothing has changed yet, and a change under way (its renames and record) is finished.
  struct OrderlyEnd {
    OrderlyEnd() { platform::AllowOrderlyEnd(true); }
    ~OrderlyEnd() { platform::AllowOrderlyEnd(false); }
  } orderly_end;
  InfoMain(s);
  return 0;
}

void InfoMain(InfoState& s) {
  toolkit::Ui& ui = s.ui;
  ui.InitScreen();
  const docstore::Colors colors = docstore::ReadConfig(ui.platform().fs);
  ui.SetColors(colors.text, colors.background);

  ui.FullWindow();
  ui.ClrScr();
  ui.GotoXY(1, 1);
  ui.Write(kMenuTitle);
  ui.GotoXY(1, 2);
  ui.WriteSeparator();
  ui.BodyWindow();
  ui.ClrScr();
  ui.GotoXY(kMenuCol, kMenuFirstRow);
  ui.Write("1. Change Document Information");
  ui.GotoXY(kMenuCol, kMenuFirstRow + 1);
  ui.Write("2. Import A Document");
  ui.GotoXY(kMenuCol, kMenuFirstRow + 2);
  ui.Write("3. Delete A Document");
  Hint(ui, kMenuHint);
  ui.GotoXY(1, 6);
  ui.Write("Select : ");

  const uint8_t c = MenuKey(ui);
  switch (c) {
    case '1':
      if (OpenCatalogue(s)) ChangeDocument(s);
      break;
    case '2':
      ImportDocument(s);
      break;
    case '3':
      if (OpenCatalogue(s)) DeleteDocument(s);
      break;
    default:  // Esc and every other key end the run
      break;
  }

  if (s.catalogue.is_open()) s.catalogue.Close();
  if (s.clear_at_end) ClearWholeScreen(ui);
}

std::optional<int32_t> ChooseCatalogueEntry(InfoState& s, std::string_view title) {
  toolkit::Ui& ui = s.ui;
  ui.ShowMessage(title);
  ui.BodyWindow();
  ui.ClrScr();
  const int32_t count = s.catalogue.Count();
  Hint(ui, kListHint);
  // Text that is no number would pick the header record 0; neither it, a number past the end
  // nor a deleted entry names a document to work on: it is asked for again.
  auto refusal = [&s, count](const std::string& typed) -> std::string {
    const int32_t record = strings::TextToNumber(typed);
    if (record < 1 || record >= count) return toolkit::kNoSuchDocument;
    if (docstore::IsDeleted(s.catalogue.Read(record))) return toolkit::kDeletedDocument;
    return {};
  };
  const toolkit::ListChoice choice = toolkit::ChooseFromCatalogue(
      ui, count,
      [&s](int32_t n) { return toolkit::CatalogueRowText(n, s.catalogue.Read(n).description); },
      toolkit::ListPageStyle{kListPage, "Select : ", /*echo_selection=*/true,
                             /*backspace_erases=*/true, refusal});
  if (choice.cancelled || choice.selection.empty()) return std::nullopt;
  return strings::TextToNumber(choice.selection);
}

void ChangeDocument(InfoState& s) {
  const std::optional<int32_t> record = ChooseCatalogueEntry(s, "Change Document Information");
  if (!record) return;
  const docstore::CatalogueEntry entry = s.catalogue.Read(*record);
  // An editor that has the document open would end its session on files renamed under it.
  platform::FileLock editing;
  if (docstore::LockDocument(s.ui.platform().fs, entry, &editing) == platform::LockResult::kHeld) {
    s.ui.MessageAndWait("Document Is Being Edited Elsewhere - Press A Key", true);
    return;
  }
  // The form says itself how to move and save.
  Hint(s.ui, "");
  s.ui.ClrScr();
  docstore::CatalogueEntry edited = entry;
  if (EditEntry(s.ui, edited, FormTarget{s.catalogue, *record}).changed) {
    s.ui.MessageAndWait("Document Information Saved - Press A Key");
  }
}

void DeleteDocument(InfoState& s) {
  const std::optional<int32_t> record = ChooseCatalogueEntry(s, "Delete Document");
  if (!record) return;
  // The question stays whole on its row: a long description is cut.
  const std::string description =
      strings::LeftText(s.catalogue.Read(*record).description, kDeleteQuestionText);
  Hint(s.ui, kDeleteHint);
  s.ui.ShowTextMessage("Delete " + description + " (y/n) ? ");
  if (const char answer = s.ui.ReadChoice(); answer != 'y' && answer != 'Y') return;
  // Only the description changes; the document's files stay where they are.
  s.catalogue.MarkDeleted(*record);
}

std::string ImportRefusal(const DosFileSystem& fs, std::string_view path) {
  const platform::PathParts parts =
      DosFileSystem::SplitPath(strings::LeftText(path, kImportPathCut));
  // A longer name would be cut in the entry and name a file that is not there.
  if (static_cast<int>(parts.name.size()) > kBaseNameField ||
      static_cast<int>(parts.name.size() + parts.ext.size()) > kFrameFileField) {
    return "File Name Is Longer Than 8.3 - Press A Key";
  }
  platform::DosFile file;
  if (file.Open(fs, path, platform::OpenMode::kRead, docstore::kFrameRecordSize) != 0) {
    return "File Not Found - Press A Key";
  }
  const int64_t size = file.ByteSize();
  if (size % docstore::kFrameRecordSize != 0 || size < kSmallestFrameFile) {
    return "Not A Document Frame File - Press A Key";
  }
  file.Close();
  // The same check as the reader's and the editor's: text whose size happens to be a
  // multiple of a frame record is no document either.
  docstore::FrameFile frames;
  if (frames.Open(fs, path, false) != 0 || !docstore::LooksLikeFrameFile(frames)) {
    return "Not A Document Frame File - Press A Key";
  }
  return {};
}

void ImportDocument(InfoState& s) {
  toolkit::Ui& ui = s.ui;
  const DosFileSystem& fs = ui.platform().fs;
  // The fields say themselves what they want; a message left at the end stays alone.
  Hint(ui, "");
  ui.ShowMessage("Import Document");
  ui.BodyWindow();
  ui.ClrScr();

  ui.Write("Enter Document Description: ");
  std::string description;
  ui.ReadField(description, kImportDescriptionMax, toolkit::FieldMode::kShown);
  if (description.empty()) return;
  ui.WriteLn();
  ui.Write("Enter Document Path\\Disk Name: ");
  std::string path;
  ui.ReadField(path, kImportPathMax, toolkit::FieldMode::kShown);
  if (path.empty()) return;

  {
    platform::DosFile file;
    const int rc = file.Open(fs, path, platform::OpenMode::kRead, kOpenRecordSize);
    file.Close();
    if (rc != 0) {
      FinalMessage(s, "File Not Found - Press A Key");
      return;
    }
  }
  // The reader could not open the document such an entry would name.
  if (const std::string refusal = ImportRefusal(fs, path); !refusal.empty()) {
    FinalMessage(s, refusal);
    return;
  }

  // Taken as typed: no change of case.
  const platform::PathParts parts =
      DosFileSystem::SplitPath(strings::LeftText(path, kImportPathCut));
  std::string directory = parts.dir.empty() ? kInstallationDir : parts.dir;
  if (directory.back() != '\\') directory += '\\';

  docstore::CatalogueEntry entry;
  entry.description = description;
  entry.directory = strings::LeftText(directory, kDirectoryField);
  entry.frame_file = strings::LeftText(parts.name + parts.ext, kFrameFileField);
  entry.base_name = strings::LeftText(parts.name, kBaseNameField);
  entry.start_frame = 1;
  {
    // From finding the free record until the entry is on disk, no other program registers;
    // the lock is given back before the key wait, which would stall them.
    const platform::FileLock registering = docstore::LockCatalogue(fs);
    docstore::WithdrawAbandonedDocuments(fs, /*locked=*/true);
    const int32_t record = docstore::RecordForNewDocument(s.catalogue, fs);
    s.catalogue.Write(record, entry);
    s.catalogue.Flush();
  }

  ui.MessageAndWait("Document Added To Folivane System - Press A Key");
}

}  // namespace fv::docinfo
