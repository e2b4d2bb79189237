// Reading a text file into the frame at the cursor, and writing the marked block to one.
#include <algorithm>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "platform/dos_error.h"
#include "platform/dos_file.h"
#include "strings/strings.h"

namespace fv::editor {

namespace {

namespace dos = platform::dos;

constexpr int kFileNameLength = 60;
constexpr size_t kTextLineMax = 255;
constexpr uint8_t kEndOfTextMark = 26;  // Ctrl-Z, which old DOS editors put after the text
// The block is written here first and then takes the file's name in one step, so a file
// written over is never left half old, half new.
constexpr char kWriteName[] = "FVBLOCK.$$$";
constexpr char kOtherWriteName[] = "FVBLOCK2.$$$";

platform::DosFileSystem& Fs(EditorState& s) { return s.ui.platform().fs; }

// Status row 1 holds `prompt`; the answer is a file name, empty when given up.
std::string AskFileName(EditorState& s, std::string_view prompt) {
  s.ui.ShowMessage(prompt);
  std::string name;
  s.ui.ReadField(name, kFileNameLength, 1);
  return name;
}

// The last line read was the end-of-text mark that closes the file, not a line of the text.
bool EndsWithTextMark(platform::DosFile& file, const std::string& last_line) {
  if (last_line.empty() || !file.AtEof()) return false;
  if (last_line.find_first_not_of(static_cast<char>(kEndOfTextMark)) != std::string::npos) {
    return false;
  }
  // Marks followed by a line end are a line of their own.
  const int64_t size = file.ByteSize();
  file.Seek(size - 1);
  return file.ReadByte() == kEndOfTextMark;
}

// Writes the block's lines through the temporary file; false when the file could not be made.
bool WriteBlockLines(EditorState& s, const std::string& path) {
  const platform::PathParts parts = platform::DosFileSystem::SplitPath(path);
  const std::string own = strings::UpperCase(parts.name + parts.ext);
  const std::string temp = parts.dir + (own == kWriteName ? kOtherWriteName : kWriteName);

  platform::DosFile out;
  if (out.Create(Fs(s), temp) != 0) return false;
  try {
    for (int i = 1; i <= s.block_line_count; ++i) {
      out.WriteLine(s.block_buffer[static_cast<size_t>(i)]);
    }
    out.Close();
  } catch (const platform::IoError&) {
    // The file written over keeps its old contents; the failure itself ends the program
    // as any failed write does.
    try {
      out.Close();
    } catch (const platform::IoError&) {
    }
    platform::EraseFile(Fs(s), temp);
    throw;
  }
  if (platform::ReplaceFile(Fs(s), temp, path) != dos::kOk) {
    platform::EraseFile(Fs(s), temp);
    return false;
  }
  return true;
}

}  // namespace

void ImportTextFile(EditorState& s) {
  const std::string name = AskFileName(s, "Name of File to Import : ");
  if (name.empty()) {
    RestoreStatus(s);
    return;
  }
  platform::DosFile file;
  if (const int rc = file.Open(Fs(s), name, platform::OpenMode::kRead); rc != dos::kOk) {
    if (rc == dos::kFileNotFound) s.ui.MessageAndWait("File Not Found - Press A Key");
    if (rc == dos::kPathNotFound) s.ui.MessageAndWait("Path Not Found - Press A Key");
    RestoreStatus(s);
    return;
  }

  // The lines go in at the cursor row; rows between the text and a cursor below it count as
  // the empty lines they are, or lines inserted there would fall outside the frame.
  const int base = std::max(s.line_count, s.row - 1);
  const int room = kFrameRows - base;
  std::vector<std::string> lines;
  std::string line;
  // Reading stops once the file is too large for certain (one line more than the room, plus
  // the end-of-text mark it may end with).
  while (static_cast<int>(lines.size()) <= room + 1 && file.ReadLine(&line, kTextLineMax)) {
    lines.push_back(line);
  }
  if (!lines.empty() && EndsWithTextMark(file, lines.back())) lines.pop_back();
  file.Close();

  const int n = static_cast<int>(lines.size());
  if (n > room) {
    s.ui.MessageAndWait("Text File Too Large - Press A Key To Continue", true);
    RestoreStatus(s);
    return;
  }
  StoreCursorLine(s);
  if (n > 0) {
    auto& rows = s.frame.lines;
    // The rows between the text and the cursor become the empty lines they showed; an older
    // text the record still holds there must not come back.
    for (int k = s.line_count + 1; k < s.row; ++k) rows[static_cast<size_t>(k - 1)].clear();
    for (int k = base; k >= s.row; --k) {
      rows[static_cast<size_t>(k - 1 + n)] = rows[static_cast<size_t>(k - 1)];
    }
    // Taken as they are, control characters and marker-like bytes included.
    for (int i = 0; i < n; ++i) {
      rows[static_cast<size_t>(s.row - 1 + i)] =
          strings::LeftText(lines[static_cast<size_t>(i)], kStoredLine);
    }
    s.line_count = base + n;
    s.frame.line_count = static_cast<int16_t>(s.line_count);
  }
  LoadCursorLine(s);
  if (n > 0) s.cursor_on_link = CursorWithinLink(s);
  RestoreStatus(s);
  ClearAndRedraw(s);
  // An empty file leaves a line typed below the text where it was, outside the line count.
  if (s.row > s.line_count) s.ui.PutText(1, s.row, s.cursor_line);
  PlaceCursor(s);
}

void WriteBlockFile(EditorState& s) {
  // One write per marked block, whatever comes of it.
  s.pending_block_action = BlockAction::kNone;
  while (true) {
    const std::string name = AskFileName(s, "File Name : ");
    if (name.empty()) break;
    platform::DosFile probe;
    const int rc = probe.Open(Fs(s), name, platform::OpenMode::kRead);
    if (rc == dos::kPathNotFound) {
      s.ui.MessageAndWait("Path Not Found - Press A Key");
      continue;
    }
    if (rc == dos::kOk) {
      probe.Close();
      // A file that may not be written stays as it is, as creating it over would fail.
      if (probe.Open(Fs(s), name, platform::OpenMode::kWrite) != dos::kOk) break;
      probe.Close();
    } else if (rc != dos::kFileNotFound) {
      break;
    }
    WriteBlockLines(s, name);
    break;
  }
  RestoreStatus(s);
}

}  // namespace fv::editor
