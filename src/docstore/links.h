// Link markers, link definition lines, the link file and the location file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_file.h"

namespace fv::docstore {

constexpr uint8_t kTextLinkStart = 17, kTextLinkEnd = 16, kProgramLinkStart = 174,
                  kProgramLinkEnd = 175, kDocumentLinkMarker = 240;

bool IsStartMarker(uint8_t c);  // 17, 174, 240
bool IsEndMarker(uint8_t c);    // 16, 175, 240
bool IsLinkChar(uint8_t c);     // any of the five

// Where 1-based column `col` of a frame line stands among its link markers, from one pass over
// the line. The editor's rules read different parts of it: links never span lines, but a line
// may hold a marker without its partner, and the rules differ in how they count one.
struct MarkerScan {
  // The nearest marker at or before `col`, 0 when there is none.
  uint8_t nearest = 0;
  // A start marker before `col` that no end marker (of any kind) closed yet.
  bool open_before = false;
  // `col` lies after a link's start marker and not after the end marker of its kind that
  // closes it on the line: a break or an insertion in front of `col` would cut the link apart.
  bool inside_closed = false;
};
MarkerScan ScanMarkers(std::string_view line, int col);

// Definition lines.
std::string TextLinkLine(int32_t source, std::string_view text, int32_t target);
std::string ProgramLinkLine(int32_t source, std::string_view text, std::string_view command);
std::string DocumentLinkLine(int32_t source, std::string_view description);
// The number before the first "@"; 0 without "@" or a number there.
int32_t SourceFrame(std::string_view line);
// Everything after the first "|" (empty when there is none).
std::string LinkTarget(std::string_view line);
// The text after the 240 marker of a document link line (empty when there is none).
std::string DocumentDescription(std::string_view line);
// The marked text a definition line is for, as MarkedText gives it from the frame: the start
// marker after the first "@" and the text up to the first "|" (a document link: all the rest).
// Empty when no start marker follows the "@", so the line is no definition line.
std::string DefinitionMarkedText(std::string_view line);

// The marked text of the link whose start marker stands at 1-based `pos` of a frame line:
// the marker and the text up to (not including) the matching end marker on that line (16
// for 17, 175 for 174, the next 240 for 240), or to the end of the line without one.
std::string MarkedText(std::string_view frame_line, int pos);
// The first line that contains `marked` as a substring, or -1.
int FindDefinitionLine(const std::vector<std::string>& lines, std::string_view marked);

// Lines longer than this in a damaged link file are cut.
constexpr size_t kMaxLinkLine = 255;

// The one line rule of the link file for the editor, the rewrite passes and the location
// rebuild: a line ends only at carriage return followed by line feed (or at the file's end).
// A lone CR or LF is a byte of the line, so the offset of every line is exactly where the
// reader finds it, whatever a damaged file holds. Bytes after kMaxLinkLine are dropped from
// the line but still counted in the offsets.
class LinkLineReader {
 public:
  // Reads `file` (record size 1) from its current position.
  explicit LinkLineReader(platform::DosFile& file) : file_(file), pos_(file.Position()) {}
  // The next line; `*start` gets the byte offset of its first byte. False at the end.
  bool Next(std::string* line, int64_t* start = nullptr);
  // The offset of the byte after the last line read.
  int64_t position() const { return pos_; }

 private:
  platform::DosFile& file_;
  int64_t pos_;
};

// The link file, read by byte offset (record size 1).
class LinkFile {
 public:
  [[nodiscard]] int Open(const platform::DosFileSystem& fs, std::string_view path);
  void Close() { file_.Close(); }
  bool is_open() const { return file_.is_open(); }
  int64_t ByteSize();

  // A frame's definition lines by the editor rule: from `offset`, until a line that begins
  // with "#" or the end of the file. An offset at or past the end gives no lines.
  std::vector<std::string> FrameLinesEditor(int64_t offset);
  // By the reader rule: lines (ended by CR LF, as LinkLineReader reads them) until one whose
  // last character is "#" or the end of the file; that last line is kept without its "#". At most
  // `max_lines` lines are returned (the rest are dropped). `*ended_by_hash` tells whether a "#"
  // line ended the list.
  std::vector<std::string> FrameLinesReader(int64_t offset, size_t max_lines,
                                            bool* ended_by_hash = nullptr);
  // Lines from `offset` until a line that is exactly "#" or the end (the listing rule).
  std::vector<std::string> FrameLinesListing(int64_t offset, size_t max_lines);

 private:
  platform::DosFile file_;
};

// The location file: one signed 32-bit record per frame.
class LocationFile {
 public:
  [[nodiscard]] int Open(const platform::DosFileSystem& fs, std::string_view path, bool writable);
  [[nodiscard]] int Create(const platform::DosFileSystem& fs, std::string_view path);
  void Close() {
    count_ = -1;
    file_.Close();
  }
  bool is_open() const { return file_.is_open(); }
  void Flush() { file_.Flush(); }
  int32_t RecordCount();
  // A record beyond the end reads as 0 (no links) rather than failing.
  int32_t Read(int32_t frame);
  void Write(int32_t frame, int32_t offset);
  void Append(int32_t offset);

 private:
  platform::DosFile file_;
  bool writable_ = false;
  // The number of records, kept while this handle writes the file (its only writer), so an
  // append costs no question to the file system; -1 when not known. A reader asks the file
  // every time, as an editor may be appending frames meanwhile.
  int64_t count_ = -1;
};

// Rewrites the location records from the link file's groups (records of frames without a
// group keep their value): each group's first line gets its true byte offset. Only records
// the location file already has are set. Throws IoError when a file cannot be opened.
void RebuildLocationFile(const platform::DosFileSystem& fs, std::string_view link_path,
                         std::string_view location_path);

}  // namespace fv::docstore
