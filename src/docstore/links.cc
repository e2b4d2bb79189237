/*
 * Builds and takes apart the definition lines of the link file, and ties the frames of a document
 * to their groups of lines. The location file holds one 4-byte record per frame, the byte offset
 * of the first line of its group, and such an offset is what the three group readers of LinkFile
 * take. These readers and RebuildLocationFile split the file with the same LinkLineReader, so they
 * agree on where a line ends. The marker functions lead from a column of a frame's text to the
 * marked text and on to its definition line. Rewriting the link file moves its groups, so the
 * offsets must be rebuilt afterwards.
 */
#include "docstore/links.h"

#include <array>

#include "docstore/records.h"
#include "strings/strings.h"

namespace fv::docstore {

namespace {

constexpr char kHash = '#';
constexpr int kCr = 13, kLf = 10;

}  // namespace

// Only CR LF ends a line; a lone LF stays in it as an ordinary byte. Bytes beyond kMaxLinkLine are
// dropped from the text but still counted in pos_, so the starts of later lines stay right after
// an overlong one. A last line without CR LF still counts as a line; false means that no byte was
// left, and then `start` is not set.
bool LinkLineReader::Next(std::string* line, int64_t* start) {
  line->clear();
  int c = file_.ReadByte();
  if (c < 0) return false;
  if (start) *start = pos_;
  while (c >= 0) {
    ++pos_;
    if (c == kCr) {
      const int next = file_.ReadByte();
      if (next == kLf) {
        ++pos_;
        return true;
      }
      // A lone carriage return belongs to the line; the byte after it is looked at next.
      if (line->size() < kMaxLinkLine) line->push_back(static_cast<char>(c));
      c = next;
      continue;
    }
    if (line->size() < kMaxLinkLine) line->push_back(static_cast<char>(c));
    c = file_.ReadByte();
  }
  return true;
}

bool IsStartMarker(uint8_t c) {
  return c == kTextLinkStart || c == kProgramLinkStart || c == kDocumentLinkMarker;
}
bool IsEndMarker(uint8_t c) {
  return c == kTextLinkEnd || c == kProgramLinkEnd || c == kDocumentLinkMarker;
}
bool IsLinkChar(uint8_t c) { return IsStartMarker(c) || IsEndMarker(c); }

// Columns count from 1. Two separate states run along the line: open_before lets any end marker
// close any start marker, while inside_closed needs the end marker of the same kind. With a text
// link from column 3 to its end marker at column 8, inside_closed is true for col 4 to 8 and false
// for 3, the start marker itself.
MarkerScan ScanMarkers(std::string_view line, int col) {
  MarkerScan scan;
  int start = 0;    // the column of the start marker of the link read, by kind
  uint8_t end = 0;  // the end marker that closes it
  for (int i = 1; i <= static_cast<int>(line.size()); ++i) {
    const auto c = static_cast<uint8_t>(line[static_cast<size_t>(i - 1)]);
    if (!IsLinkChar(c)) continue;
    if (i <= col) scan.nearest = c;
    if (i < col) {
      // The document marker is both start and end, so the state decides which it is; the else
      // keeps one marker from opening and closing at once.
      if (!scan.open_before && IsStartMarker(c)) {
        scan.open_before = true;
      } else if (scan.open_before && IsEndMarker(c)) {
        scan.open_before = false;
      }
    }
    // While a link is open, markers of other kinds are passed over, so a start marker without its
    // end hides links of other kinds after it.
    if (start == 0) {
      if (IsStartMarker(c)) {
        start = i;
        end = c == kTextLinkStart      ? kTextLinkEnd
              : c == kProgramLinkStart ? kProgramLinkEnd
                                       : kDocumentLinkMarker;
      }
    } else if (c == end) {
      if (start < col && col <= i) scan.inside_closed = true;
      start = 0;
    }
  }
  return scan;
}

std::string TextLinkLine(int32_t source, std::string_view text, int32_t target) {
  return strings::NumberText(source) + "@" + static_cast<char>(kTextLinkStart) + std::string(text) +
         "|" + strings::NumberText(target);
}

std::string ProgramLinkLine(int32_t source, std::string_view text, std::string_view command) {
  return strings::NumberText(source) + "@" + static_cast<char>(kProgramLinkStart) +
         std::string(text) + "|" + std::string(command);
}

std::string DocumentLinkLine(int32_t source, std::string_view description) {
  return strings::NumberText(source) + "@" + static_cast<char>(kDocumentLinkMarker) +
         std::string(description);
}

// A line without "@" gives 0, the same as a line that names frame 0.
int32_t SourceFrame(std::string_view line) {
  const size_t at = line.find('@');
  if (at == std::string_view::npos) return 0;
  return strings::TextToNumber(line.substr(0, at));
}

std::string LinkTarget(std::string_view line) {
  const size_t bar = line.find('|');
  if (bar == std::string_view::npos) return "";
  return std::string(line.substr(bar + 1));
}

std::string DocumentDescription(std::string_view line) {
  const size_t m = line.find(static_cast<char>(kDocumentLinkMarker));
  if (m == std::string_view::npos) return "";
  return std::string(line.substr(m + 1));
}

// Gives the start marker and the text, without the bar and target, which is the form MarkedText
// cuts out of a frame. A document link has no target, so a bar in its description is kept.
std::string DefinitionMarkedText(std::string_view line) {
  const size_t at = line.find('@');
  if (at == std::string_view::npos || at + 1 >= line.size()) return "";
  const auto marker = static_cast<uint8_t>(line[at + 1]);
  if (!IsStartMarker(marker)) return "";
  std::string_view marked = line.substr(at + 1);
  if (marker != kDocumentLinkMarker) marked = marked.substr(0, marked.find('|'));
  return std::string(marked);
}

std::string MarkedText(std::string_view frame_line, int pos) {
  if (pos < 1 || static_cast<size_t>(pos) > frame_line.size()) return "";
  const auto start = static_cast<uint8_t>(frame_line[static_cast<size_t>(pos - 1)]);
  char end;
  switch (start) {
    case kTextLinkStart:
      end = static_cast<char>(kTextLinkEnd);
      break;
    case kProgramLinkStart:
      end = static_cast<char>(kProgramLinkEnd);
      break;
    case kDocumentLinkMarker:
      end = static_cast<char>(kDocumentLinkMarker);
      break;
    default:
      return "";
  }
  const std::string_view from = frame_line.substr(static_cast<size_t>(pos - 1));
  // The search begins behind the start marker, because a document link ends with the same byte.
  // Without an end marker `stop` is npos and the rest of the line is taken.
  const size_t stop = from.find(end, 1);
  return std::string(from.substr(0, stop));
}

int FindDefinitionLine(const std::vector<std::string>& lines, std::string_view marked) {
  // An empty text would be found in the first line, whatever it holds.
  if (marked.empty()) return -1;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find(marked) != std::string::npos) return static_cast<int>(i);
  }
  return -1;
}

// ---------------------------------------------------------------------------------------
// LinkFile

int LinkFile::Open(const platform::DosFileSystem& fs, std::string_view path) {
  file_.Close();
  const int rc = file_.Open(fs, path, platform::OpenMode::kRead, 1);
  // A link file is replaced whole, never added to: one that grows is no link file, and its
  // lines are read as far as it went at the open.
  if (rc == 0) file_.LimitReadsToSize();
  return rc;
}

int64_t LinkFile::ByteSize() { return file_.ByteSize(); }

// Here any line that begins with "#" ends the group, except the first one read, which is kept
// whatever it is. An offset outside the file gives no lines.
std::vector<std::string> LinkFile::FrameLinesEditor(int64_t offset) {
  std::vector<std::string> lines;
  if (offset < 0 || offset >= file_.ByteSize()) return lines;
  file_.Seek(offset);
  LinkLineReader reader(file_);
  std::string line;
  while (reader.Next(&line)) {
    if (!lines.empty() && !line.empty() && line[0] == kHash) break;
    lines.push_back(line);
  }
  return lines;
}

// Here a "#" at the end of a line ends the group, and what stands before it is kept as a last
// line: "ab#" gives "ab", and a plain "#" gives an empty line. ended_by_hash stays false when
// max_lines or the end of the file stops the reading first.
std::vector<std::string> LinkFile::FrameLinesReader(int64_t offset, size_t max_lines,
                                                    bool* ended_by_hash) {
  std::vector<std::string> lines;
  if (ended_by_hash) *ended_by_hash = false;
  if (offset < 0 || offset >= file_.ByteSize()) return lines;
  file_.Seek(offset);
  // The same line rule as the editor's: a link whose text holds a lone CR (typed with Alt
  // and the keypad) is one line here too, so the reader finds what the editor wrote.
  LinkLineReader reader(file_);
  std::string line;
  while (lines.size() < max_lines && reader.Next(&line)) {
    if (!line.empty() && line.back() == kHash) {
      line.pop_back();
      lines.push_back(line);
      if (ended_by_hash) *ended_by_hash = true;
      break;
    }
    lines.push_back(line);
  }
  return lines;
}

// Here only a line that is exactly "#" ends the group, and it is not returned; "#x" or "ab#" is an
// ordinary line.
std::vector<std::string> LinkFile::FrameLinesListing(int64_t offset, size_t max_lines) {
  std::vector<std::string> lines;
  if (offset < 0 || offset >= file_.ByteSize()) return lines;
  file_.Seek(offset);
  LinkLineReader reader(file_);
  std::string line;
  while (lines.size() < max_lines && reader.Next(&line)) {
    if (line == "#") break;
    lines.push_back(line);
  }
  return lines;
}

// ---------------------------------------------------------------------------------------
// LocationFile

int LocationFile::Open(const platform::DosFileSystem& fs, std::string_view path, bool writable) {
  file_.Close();
  writable_ = writable;
  // -1 means the count is not known, so the next RecordCount asks the file.
  count_ = -1;
  return file_.Open(fs, path, writable ? platform::OpenMode::kReadWrite : platform::OpenMode::kRead,
                    4);
}

int LocationFile::Create(const platform::DosFileSystem& fs, std::string_view path) {
  file_.Close();
  const int rc = file_.Create(fs, path, 4);
  writable_ = rc == 0;
  count_ = rc == 0 ? 0 : -1;
  return rc;
}

// The count is remembered only for a writable file, where Write keeps it up to date; a file opened
// for reading is asked at every call.
int32_t LocationFile::RecordCount() {
  if (count_ < 0 || !writable_) {
    const int64_t count = file_.RecordCount();
    if (writable_) count_ = count;
    return static_cast<int32_t>(count);
  }
  return static_cast<int32_t>(count_);
}

int32_t LocationFile::Read(int32_t frame) {
  // A frame without a record reads as 0, the value that a cleared record holds too.
  if (frame < 0 || frame >= RecordCount()) return 0;
  uint8_t r[4];
  try {
    file_.Seek(frame);
    file_.ReadRecord(r);
  } catch (const platform::IoError&) {
    // The read may have put waiting records on the disk and failed: ask the file again.
    count_ = -1;
    throw;
  }
  return DecodeInt32(r);
}

void LocationFile::Write(int32_t frame, int32_t offset) {
  uint8_t r[4];
  EncodeInt32(r, offset);
  try {
    file_.Seek(frame);
    file_.WriteRecord(r);
  } catch (const platform::IoError&) {
    // A failed write cuts the file back to its whole records: ask it again.
    count_ = -1;
    throw;
  }
  // Writing past the end makes the count one more than the frame: with 5 records, a write to frame
  // 7 gives 8. An unknown count stays unknown.
  if (count_ >= 0 && frame >= count_) count_ = static_cast<int64_t>(frame) + 1;
}

// Records count from 0, so the count is the number of the next free one.
void LocationFile::Append(int32_t offset) { Write(RecordCount(), offset); }

// ---------------------------------------------------------------------------------------

void RebuildLocationFile(const platform::DosFileSystem& fs, std::string_view link_path,
                         std::string_view location_path) {
  // Records of frames that have no group in the link file keep their old offset, so a caller must
  // clear those whose lines are gone, as WriteRebuiltLocations does. If a frame has several
  // groups, the last one counts.
  platform::DosFile links;
  int rc = links.Open(fs, link_path, platform::OpenMode::kRead, 1);
  if (rc != 0) throw platform::IoError(rc, std::string(link_path));
  platform::DosFile locations;
  rc = locations.Open(fs, location_path, platform::OpenMode::kReadWrite, 1);
  if (rc != 0) throw platform::IoError(rc, std::string(location_path));

  // The records are changed in memory and written back in one piece: a document of many
  // frames would otherwise cost one write per group.
  const int64_t records = locations.ByteSize() / 4;
  // Only whole records are loaded and written back: of 10 bytes, the first 8 are handled and the
  // last 2 stay as they are.
  std::string bytes(static_cast<size_t>(records * 4), '\0');
  if (locations.ReadBytes(bytes.data(), bytes.size()) != bytes.size()) {
    throw platform::IoError(platform::dos::kDiskReadError, std::string(location_path));
  }
  LinkLineReader reader(links);
  std::string line;
  int64_t start = 0;
  while (reader.Next(&line)) {
    if (line != "#") continue;
    // The offset is that of the line after "#", not of the "#" itself. If the file starts with "#"
    // and then a line of frame 5, `start` is 3 and goes into bytes 20 to 23.
    if (!reader.Next(&line, &start)) break;
    const int32_t f = SourceFrame(line);
    // A source frame outside the document (a damaged line) would grow the file without
    // bound; only the frames the location file already has are set.
    if (f >= 0 && f < records && start <= INT32_MAX) {
      EncodeInt32(reinterpret_cast<uint8_t*>(bytes.data()) + 4 * static_cast<size_t>(f),
                  static_cast<int32_t>(start));
    }
  }
  links.Close();
  // Reading left the position behind the records, so without this seek they would be written after
  // the old ones. Nothing is written before this point, so an error while reading leaves the
  // location file unchanged.
  locations.Seek(0);
  locations.WriteBytes(bytes.data(), bytes.size());
  locations.Close();
}

}  // namespace fv::docstore
