// The document information form: one catalogue entry edited field by field, and the
// document's files renamed with its record when its frame file name changes.
#include <filesystem>
#include <string>
#include <system_error>

#include "docinfo/docinfo.h"
#include "docstore/link_writer.h"
#include "docstore/renaming.h"
#include "platform/dos_error.h"
#include "platform/dos_file.h"
#include "platform/keys.h"
#include "strings/strings.h"

namespace fv::docinfo {

namespace {

using docstore::CatalogueEntry;
using platform::DosFileSystem;

constexpr int kBoxCol = 6, kBoxRow = 5, kBoxWidth = 14, kBoxHeight = 7;
constexpr int kLabelCol = 7, kFieldCol = 21;
constexpr int kDescriptionRow = 7, kPathRow = 8, kDiskNameRow = 9, kNameOnlyRow = 10,
              kFirstFrameRow = 11;
constexpr int kDescriptionMax = 60, kPathMax = 60, kDiskNameMax = 12, kNameOnlyMax = 8,
              kFirstFrameMax = 10;
constexpr int kDirectoryField = 128, kBaseNameField = 8, kFramePathCut = 79;
constexpr char kFrameExtension[] = ".DOC";
// How to move and save, below the box.
constexpr int kHintRow = 15;
constexpr char kHint[] = "Enter: next field \xFA Esc: leave without saving";

constexpr const char* kLabels[] = {
    "Description : ", "Path        : ", "Disk Name   : ", "Name Only   : ", "First Frame : "};

std::string HostPath(const DosFileSystem& fs, const std::string& dos_path) {
  std::string host;
  if (fs.ToHost(dos_path, &host) != 0) return {};
  return host;
}

// Whether two DOS names lead to one existing file (the names may differ in case, or the
// folders be links to one another).
bool SameFile(const DosFileSystem& fs, const std::string& a, const std::string& b) {
  const std::string ha = HostPath(fs, a), hb = HostPath(fs, b);
  if (ha.empty() || hb.empty()) return false;
  std::error_code ec;
  if (!std::filesystem::exists(ha, ec)) return false;
  if (ha == hb) return true;
  return std::filesystem::equivalent(ha, hb, ec) && !ec;
}

bool NameTaken(const DosFileSystem& fs, const std::string& path) {
  return platform::FileExists(fs, path) || platform::DirectoryExists(fs, path);
}

std::string FileName(const std::string& path) {
  const platform::PathParts parts = DosFileSystem::SplitPath(path);
  return parts.name + parts.ext;
}

void ClearField(toolkit::Ui& ui, int row) {
  ui.GotoXY(kFieldCol, row);
  ui.ClrEol();
}

// A message in place of a field's value, until a key is pressed.
void FieldMessage(toolkit::Ui& ui, int row, const std::string& text) {
  ui.Beep();
  ClearField(ui, row);
  ui.PutText(kFieldCol, row, text);
  ui.WaitKey();
  ClearField(ui, row);
}

// ReadField at the field's place. A field left with Esc, or emptied, leaves the form without
// saving (`*left`), as an empty description always did; Esc as the first key counts too
// (ReadField then hands back the value it was given). A field that was empty (a document in
// the installation's own folder has an empty path) may stay so.
std::string EditField(toolkit::Ui& ui, int row, std::string value, int max_length, bool* left) {
  const bool was_empty = value.empty();
  ui.GotoXY(kFieldCol, row);
  ui.ReadField(value, max_length, toolkit::FieldMode::kShown);
  if (ui.key_ch() == platform::ch::kEsc) {
    value.clear();
    *left = true;
  }
  if (value.empty() && !was_empty) *left = true;
  ui.ClearKey();
  return value;
}

void DrawForm(toolkit::Ui& ui, const CatalogueEntry& e) {
  ui.BodyWindow();
  ui.ClrScr();
  ui.GotoXY(kBoxCol, kBoxRow);
  ui.DrawBox(kBoxWidth, kBoxHeight);
  const std::string values[] = {e.description, e.directory, e.frame_file, e.base_name,
                                strings::NumberText(e.start_frame)};
  ui.PutText(kLabelCol, kDescriptionRow - 1, strings::Spaces(15));
  for (int i = 0; i < 5; ++i) {
    ui.PutText(kLabelCol, kDescriptionRow + i, std::string(kLabels[i]) + values[i]);
  }
  ui.PutText(kLabelCol, kFirstFrameRow + 1, strings::Spaces(15));
  ui.PutText(kBoxCol, kHintRow, kHint);
}

}  // namespace

std::string PlanDocumentRenames(const DosFileSystem& fs, const CatalogueEntry& from,
                                const CatalogueEntry& to, std::vector<docstore::FileMove>* moves) {
  // The frame file goes by its own name: an imported document's need not be base + ".DOC".
  const std::vector<docstore::FileMove> all = docstore::DocumentFileMoves(from, to);

  // Everything is checked first, so a refusal leaves no file half way.
  std::vector<docstore::FileMove> changes, present;
  for (const docstore::FileMove& m : all) {
    if (SameFile(fs, m.from, m.to)) continue;
    changes.push_back(m);
    if (platform::FileExists(fs, m.from)) present.push_back(m);
  }
  // With none of the files under the old names the entry is only pointed at the new ones
  // (files renamed or moved by hand). Otherwise a new name in use belongs to another
  // document: a file of this one would replace it, and a missing one would adopt it (a link
  // file or index written later would land in it).
  if (!present.empty()) {
    for (const docstore::FileMove& m : changes) {
      if (NameTaken(fs, m.to)) return FileName(m.to) + " Exists - Files Not Renamed - Press A Key";
    }
  }
  *moves = std::move(present);
  return {};
}

FormResult EditEntry(toolkit::Ui& ui, CatalogueEntry& entry, const FormTarget& target,
                     const FormOptions& options) {
  const DosFileSystem& fs = ui.platform().fs;
  FormResult result;
  DrawForm(ui, entry);

  bool left = false;
  const std::string description =
      EditField(ui, kDescriptionRow, entry.description, kDescriptionMax, &left);
  if (description.empty() || left) return result;

  std::string directory = entry.directory;
  const std::string path = EditField(ui, kPathRow, entry.directory, kPathMax, &left);
  if (left) return result;
  if (!path.empty()) {
    std::string typed = strings::UpperCase(path);
    if (typed.back() != '\\') typed += '\\';
    directory = strings::LeftText(typed, kDirectoryField);
  }
  // An open session cannot follow its files to another folder: they stay where they are.
  if (options.files_open && directory != entry.directory &&
      !SameFile(fs, entry.directory + entry.frame_file, directory + entry.frame_file)) {
    FieldMessage(ui, kPathRow, "Document Is Open - Path Not Changed - Press A Key");
    ui.PutText(kFieldCol, kPathRow, entry.directory);
    directory = entry.directory;
  }

  std::string disk_name = entry.frame_file;
  platform::PathParts parts;
  while (true) {
    disk_name = EditField(ui, kDiskNameRow, disk_name, kDiskNameMax, &left);
    if (left) return result;
    parts =
        DosFileSystem::SplitPath(strings::LeftText(strings::UpperCase(disk_name), kFramePathCut));
    if (parts.ext == kFrameExtension && !parts.name.empty()) break;
    FieldMessage(ui, kDiskNameRow,
                 std::string("Extension Must Be '") + kFrameExtension + "' - Press A Key");
  }

  CatalogueEntry renamed_entry = entry;
  renamed_entry.directory = directory;
  renamed_entry.frame_file = parts.name + parts.ext;
  renamed_entry.base_name = strings::LeftText(parts.name, kBaseNameField);
  // The files are looked for under the folder as edited.
  CatalogueEntry old_names = entry;
  old_names.directory = directory;
  // A link-file rewrite that an editor left half done is finished under the old names first:
  // its temporary files would not follow the rename.
  if (docstore::LinkFilePath(old_names) != docstore::LinkFilePath(renamed_entry)) {
    docstore::RecoverLinkFiles(fs, old_names);
  }
  // Only checked here: the files are renamed once the form is done, with the record, so that
  // a program ended while the form is open has changed nothing.
  std::vector<docstore::FileMove> moves;
  const std::string refusal = PlanDocumentRenames(fs, entry, renamed_entry, &moves);
  auto keep_old_names = [&](const std::string& message) {
    // The entry keeps the names its files still have.
    FieldMessage(ui, kDiskNameRow, message);
    ui.PutText(kFieldCol, kDiskNameRow, entry.frame_file);
    renamed_entry.frame_file = entry.frame_file;
    renamed_entry.base_name = entry.base_name;
  };
  if (!refusal.empty()) keep_old_names(refusal);

  // Name Only is edited on the base name the entry held, like every field, but the entry
  // always takes the frame file's name; what is typed here is not kept.
  EditField(ui, kNameOnlyRow, entry.base_name, kNameOnlyMax, &left);
  if (left) return result;

  const std::string first_frame =
      EditField(ui, kFirstFrameRow, strings::NumberText(entry.start_frame), kFirstFrameMax, &left);
  if (left) return result;
  if (!first_frame.empty()) renamed_entry.start_frame = strings::TextToNumber(first_frame);
  renamed_entry.description = description;

  // Files and record change together: a kill in between is finished by the next program.
  const int failed = docstore::ChangeDocumentEntry(fs, target.catalogue, target.record, entry,
                                                   renamed_entry, moves);
  if (failed >= 0) {
    keep_old_names("Can't Rename " + FileName(moves[static_cast<size_t>(failed)].from) +
                   " - Files Not Renamed - Press A Key");
    docstore::ChangeDocumentEntry(fs, target.catalogue, target.record, entry, renamed_entry, {});
  } else {
    result.renamed = std::move(moves);
  }
  entry = renamed_entry;
  result.changed = true;
  return result;
}

void DocumentInfoForm(toolkit::Ui& ui, docstore::Catalogue& catalogue, int32_t record,
                      const FormOptions& options) {
  docstore::CatalogueEntry entry = catalogue.Read(record);
  EditEntry(ui, entry, FormTarget{catalogue, record}, options);
}

}  // namespace fv::docinfo
