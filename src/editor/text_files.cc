// Reading a text file into the frame at the cursor, and writing the marked block to one.
// Text files on the host are UTF-8: they are converted to and from the code page as fvconv
// converts its sources, and a file read in never brings a link marker with it.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "docstore/links.h"
#include "editor/editor.h"
#include "platform/cp437.h"
#include "platform/dos_error.h"
#include "platform/dos_file.h"
#include "strings/strings.h"

namespace fv::editor {

namespace {

namespace dos = platform::dos;

constexpr int kFileNameLength = 60;
constexpr size_t kTextLineMax = 255;
// A UTF-8 character takes at most four bytes, so that much is read of a line to keep its
// first kTextLineMax characters.
constexpr size_t kRawLineMax = 4 * kTextLineMax;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr uint8_t kEndOfTextMark = 26;  // Ctrl-Z, which old DOS editors put after the text
// The block is written here first and then takes the file's name in one step, so a file
// written over is never left half old, half new.
constexpr char kWriteName[] = "FVBLOCK.$$$";
constexpr char kOtherWriteName[] = "FVBLOCK2.$$$";

// What a link character in a file read in becomes: a character that looks like it and is no
// marker, so the frame never shows a link without a definition line.
struct LookAlike {
  uint8_t marker;
  char shown;
};
constexpr LookAlike kLookAlikes[] = {
    {docstore::kTextLinkStart, '<'},      {docstore::kTextLinkEnd, '>'},
    {docstore::kProgramLinkStart, '"'},   {docstore::kProgramLinkEnd, '"'},
    {docstore::kDocumentLinkMarker, '='},
};

// Replaces the link characters of `line` by their look-alikes; returns how many there were.
int ReplaceLinkChars(std::string& line) {
  int replaced = 0;
  for (char& c : line) {
    for (const LookAlike& l : kLookAlikes) {
      if (static_cast<uint8_t>(c) == l.marker) {
        c = l.shown;
        ++replaced;
        break;
      }
    }
  }
  return replaced;
}

// fvconv's rule: a text is UTF-8 when all of it is well formed and not all of it is ASCII;
// any other text is the code page already. A character cut off where a line was too long to
// be read whole lies past the characters kept and does not count.
bool IsUtf8Text(const std::vector<std::string>& lines) {
  bool non_ascii = false;
  for (const std::string& line : lines) {
    std::string_view rest = line;
    while (!rest.empty()) {
      if (static_cast<uint8_t>(rest[0]) < 0x80) {
        rest.remove_prefix(1);
        continue;
      }
      const platform::Utf8Char c = platform::DecodeUtf8(rest);
      if (c.kind == platform::Utf8Char::Kind::kIncomplete && line.size() == kRawLineMax) break;
      if (c.kind != platform::Utf8Char::Kind::kChar) return false;
      non_ascii = true;
      rest.remove_prefix(c.length);
    }
  }
  return non_ascii;
}

// The file's lines as frame lines: in the code page, cut to a frame line's width, without
// link characters; `*replaced` counts the look-alikes put in.
std::vector<std::string> FrameLines(std::vector<std::string> lines, int* replaced) {
  const bool utf8 = IsUtf8Text(lines);
  if (utf8 && !lines.empty() && lines.front().starts_with(kByteOrderMark)) {
    lines.front().erase(0, kByteOrderMark.size());
  }
  *replaced = 0;
  for (std::string& line : lines) {
    line = strings::LeftText(utf8 ? platform::Utf8ToCp437(line) : line, kStoredLine);
    *replaced += ReplaceLinkChars(line);
  }
  return lines;
}

std::string ReplacedMessage(int replaced) {
  return std::to_string(replaced) + (replaced == 1 ? " Link Character" : " Link Characters") +
         " Replaced - Press A Key";
}

// Status row 1 holds `prompt`; the answer is a file name, empty when given up.
std::string AskFileName(EditorState& s, std::string_view prompt) {
  s.ui.ShowMessage(prompt);
  std::string name;
  s.ui.ReadField(name, kFileNameLength, toolkit::FieldMode::kShown);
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
  if (out.Create(s.fs, temp) != 0) return false;
  try {
    // The block lost its markers when Write was chosen, byte by byte in the code page; only
    // then does each byte become its character's UTF-8 form.
    for (int i = 1; i <= s.block.block_line_count; ++i) {
      out.WriteLine(platform::Cp437ToUtf8(s.block.block_buffer[static_cast<size_t>(i)]));
    }
    out.Close();
  } catch (const platform::IoError&) {
    // The file written over keeps its old contents; the failure itself ends the program
    // as any failed write does.
    try {
      out.Close();
    } catch (const platform::IoError&) {
    }
    platform::EraseFile(s.fs, temp);
    throw;
  }
  if (platform::ReplaceFile(s.fs, temp, path) != dos::kOk) {
    platform::EraseFile(s.fs, temp);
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
  if (const int rc = file.Open(s.fs, name, platform::OpenMode::kRead); rc != dos::kOk) {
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
  while (static_cast<int>(lines.size()) <= room + 1 && file.ReadLine(&line, kRawLineMax)) {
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
  int replaced = 0;
  lines = FrameLines(std::move(lines), &replaced);
  StoreCursorLine(s);
  if (n > 0) {
    auto& rows = s.frame.lines;
    // The rows between the text and the cursor become the empty lines they showed; an older
    // text the record still holds there must not come back.
    for (int k = s.line_count + 1; k < s.row; ++k) rows[static_cast<size_t>(k - 1)].clear();
    for (int k = base; k >= s.row; --k) {
      rows[static_cast<size_t>(k - 1 + n)] = rows[static_cast<size_t>(k - 1)];
    }
    // Control characters are taken as they are; link characters came in as look-alikes.
    for (int i = 0; i < n; ++i) {
      rows[static_cast<size_t>(s.row - 1 + i)] = lines[static_cast<size_t>(i)];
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
  // The author sees the text read in while told that some of it was changed.
  if (replaced > 0) {
    s.ui.MessageAndWait(ReplacedMessage(replaced));
    RestoreStatus(s);
  }
  PlaceCursor(s);
}

void WriteBlockFile(EditorState& s) {
  // One write per marked block, whatever comes of it.
  s.block.pending_block_action = BlockAction::kNone;
  while (true) {
    const std::string name = AskFileName(s, "File Name : ");
    if (name.empty()) break;
    platform::DosFile probe;
    const int rc = probe.Open(s.fs, name, platform::OpenMode::kRead);
    if (rc == dos::kPathNotFound) {
      s.ui.MessageAndWait("Path Not Found - Press A Key");
      continue;
    }
    if (rc == dos::kOk) {
      probe.Close();
      // A file that may not be written stays as it is, as creating it over would fail.
      if (probe.Open(s.fs, name, platform::OpenMode::kWrite) != dos::kOk) break;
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
