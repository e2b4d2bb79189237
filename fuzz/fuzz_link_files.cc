// The link file and the location file on any bytes: the line rule, the three ways a
// frame's lines are read, the location rebuild, and an editing session's rewrite of both
// files with fuzzed session lines. Sections: link file, location file, session lines (one
// a line; the first byte chooses merge or fresh write), deleted lines, taken frames (one a
// byte), a frame line for the marked-text rules.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "docstore/link_writer.h"
#include "docstore/links.h"
#include "docstore/records.h"
#include "fuzz/fuzz_support.h"
#include "platform/dos_error.h"

namespace {

using fv::fuzz::Check;
using fv::testing::TestPlatform;

// Splits at line feeds only and drops every carriage return. Empty lines in the middle are kept,
// but a final line feed adds none: "a\r\n\nb" gives "a", "" and "b", while "a\n" gives just "a".
std::vector<std::string> LinesOf(std::string_view text, size_t max_lines) {
  std::vector<std::string> lines;
  while (!text.empty() && lines.size() < max_lines) {
    const size_t end = text.find('\n');
    std::string line(text.substr(0, end));
    line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
    lines.push_back(line.substr(0, fv::docstore::kMaxLinkLine));
    // Without this break, npos + 1 would wrap to 0 and the same last line would be pushed until
    // max_lines is reached.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The index in the result is the frame number. One to three bytes left over at the end make no
// record, so 10 bytes give 2.
std::vector<int32_t> Records(const std::string& bytes) {
  std::vector<int32_t> out;
  for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
    out.push_back(fv::docstore::DecodeInt32(reinterpret_cast<const uint8_t*>(bytes.data() + i)));
  }
  return out;
}

// Every line of the link file by the line rule: where each starts and what precedes it.
struct LineAt {
  std::string text;
  // True when the line directly before is exactly "#"; CheckRewrite takes that as the mark of a
  // group's first line.
  bool after_hash = false;
};

// Keys the lines by byte offset, so a location value can be looked up directly. The size must be
// the file's length, as the reader has to stop exactly there; a file that does not open gives an
// empty map.
std::map<int64_t, LineAt> ReadAllLines(TestPlatform& tp, std::string_view path, int64_t size) {
  std::map<int64_t, LineAt> lines;
  fv::platform::DosFile file;
  if (file.Open(tp.platform().fs, path, fv::platform::OpenMode::kRead, 1) != 0) return lines;
  fv::docstore::LinkLineReader reader(file);
  std::string line;
  int64_t start = -1, last_start = -1;
  bool previous_hash = false;
  while (reader.Next(&line, &start)) {
    Check(start > last_start, "link lines do not advance");
    Check(line.size() <= fv::docstore::kMaxLinkLine, "a link line over the limit");
    lines[start] = {line, previous_hash};
    previous_hash = line == "#";
    last_start = start;
  }
  Check(reader.position() == size, "the link lines do not end at the file's end");
  return lines;
}

// The offsets are raw signed records, so they may be negative, inside a line or far past the end.
// The start, the exact end and a point 7 bytes beyond it are added for every input.
void ReadFrameLines(TestPlatform& tp, const std::vector<int32_t>& offsets, int64_t size) {
  fv::docstore::LinkFile links;
  if (links.Open(tp.platform().fs, "L.LNK") != 0) return;
  Check(links.ByteSize() == size, "the link file's size");
  std::vector<int64_t> at(offsets.begin(), offsets.end());
  at.push_back(0);
  at.push_back(size);
  at.push_back(size + 7);
  for (const int64_t offset : at) {
    for (const auto& l : links.FrameLinesEditor(offset)) Check(l.size() <= 255, "editor line");
    bool ended = false;
    Check(links.FrameLinesReader(offset, 50, &ended).size() <= 50, "reader lines");
    Check(links.FrameLinesListing(offset, 50).size() <= 50, "listing lines");
  }
}

// A 3-byte line is tried at positions 0 to 4, so the end is passed too. The search may answer -1,
// and with no lines nothing else passes.
void CheckMarkedText(std::string_view frame_line, const std::vector<std::string>& lines) {
  const std::string line(frame_line.substr(0, 80));
  (void)fv::docstore::SourceFrame(line);
  (void)fv::docstore::LinkTarget(line);
  (void)fv::docstore::DocumentDescription(line);
  for (int pos = 0; pos <= static_cast<int>(line.size()) + 1; ++pos) {
    const std::string marked = fv::docstore::MarkedText(line, pos);
    const int found = fv::docstore::FindDefinitionLine(lines, marked);
    Check(found >= -1 && found < static_cast<int>(lines.size()), "definition line outside");
  }
}

// The session end: afterwards no temporary file is left, the location file keeps its size,
// and every record the rewrite set points at the first line of its frame's group.
void CheckRewrite(TestPlatform& tp, const fv::docstore::LinkSessionEnd& session) {
  const fv::docstore::CatalogueEntry e{
      .description = "L", .directory = "", .frame_file = "L.DOC", .base_name = "L"};
  const bool had_locations = tp.Exists("L.LOC");
  std::vector<int32_t> before =
      had_locations ? Records(tp.ReadFile("L.LOC")) : std::vector<int32_t>{};
  const size_t location_size = had_locations ? tp.ReadFile("L.LOC").size() : 0;
  bool failed = false;
  try {
    (void)fv::docstore::RewriteLinkFiles(tp.platform().fs, e, session);
  } catch (const fv::platform::IoError&) {
    failed = true;
  }
  // Stands ahead of the failure branch because it must hold for a rewrite that threw as well.
  Check(!tp.Exists("L.MRG") && !tp.Exists("d.lnk"), "a temporary link file was left");
  if (failed) {
    Check(!tp.Exists("L.NLO"), "a failed rewrite left a new location file");
    return;
  }
  Check(!tp.Exists("L.NLO"), "the new location file was not put in place");
  const std::string locations = tp.ReadFile("L.LOC");
  // Equal sizes also mean equal record counts, which keeps before[f] in range in the last loop.
  Check(locations.size() == location_size, "the rewrite changed the location file's size");
  // A taken frame's record is expected to be cleared unless the rewrite set it. If frame 3 held
  // 120, before[3] becomes 0: a new value of 0 is skipped below, while 120 must be the start of
  // frame 3's group.
  for (const int32_t f : session.taken_frames) {
    if (f >= 0 && static_cast<size_t>(f) < before.size()) before[static_cast<size_t>(f)] = 0;
  }
  const std::string link_bytes = tp.ReadFile("L.LNK");
  const auto lines = ReadAllLines(tp, "L.LNK", static_cast<int64_t>(link_bytes.size()));
  const std::vector<int32_t> after = Records(locations);
  for (size_t f = 0; f < after.size(); ++f) {
    // An unchanged record may still hold any fuzzed number, so only changed ones are held to the
    // rule.
    if (after[f] == before[f]) continue;
    const auto it = lines.find(after[f]);
    Check(it != lines.end() && it->second.after_hash, "a location is not the start of a group");
    Check(fv::docstore::SourceFrame(it->second.text) == static_cast<int32_t>(f),
          "a location points at another frame's group");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fv::fuzz::PrepareProcess();
  return 0;
}

// The reading checks run first, while the files still hold the input's bytes that their expected
// sizes come from. CheckRewrite then changes both files.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 32 * 1024) return 0;
  const auto sections =
      fv::fuzz::Sections(std::string_view(reinterpret_cast<const char*>(data), size), 6);
  const std::string_view link_bytes = fv::fuzz::SectionAt(sections, 0);
  // 1024 bytes make at most 256 records, which bounds the offsets ReadFrameLines has to try.
  const std::string location_bytes(fv::fuzz::SectionAt(sections, 1).substr(0, 4 * 256));
  const std::string_view session_text = fv::fuzz::SectionAt(sections, 2);

  TestPlatform tp;
  tp.WriteFile("L.LNK", link_bytes);
  fv::fuzz::WriteIfGiven(tp, "L.LOC", location_bytes);
  const auto offsets = Records(location_bytes);
  (void)ReadAllLines(tp, "L.LNK", static_cast<int64_t>(link_bytes.size()));
  ReadFrameLines(tp, offsets, static_cast<int64_t>(link_bytes.size()));
  {
    fv::docstore::LocationFile locations;
    if (locations.Open(tp.platform().fs, "L.LOC", false) == 0) {
      const int32_t count = locations.RecordCount();
      Check(count == static_cast<int32_t>(location_bytes.size() / 4), "location count");
      // Both -1 and count lie just outside the file and must read as 0.
      for (int32_t f = -1; f <= count; ++f) {
        const int32_t v = locations.Read(f);
        if (f < 0 || f >= count) Check(v == 0, "a location beyond the file is not 0");
      }
    }
  }

  fv::docstore::LinkSessionEnd session;
  session.merge = !session_text.empty() && (session_text[0] & 1);
  // The first byte only carries the merge bit, so the lines start after it; substr(1) on an empty
  // section would throw.
  session.lines = LinesOf(session_text.substr(session_text.empty() ? 0 : 1), 64);
  std::sort(session.lines.begin(), session.lines.end());
  session.deleted = LinesOf(fv::fuzz::SectionAt(sections, 3), 16);
  for (const char c : fv::fuzz::SectionAt(sections, 4).substr(0, 16)) {
    // The signed cast yields frames from -128 to 127, so byte 0xFF asks for frame -1.
    session.taken_frames.push_back(static_cast<int8_t>(c));
  }
  CheckMarkedText(fv::fuzz::SectionAt(sections, 5), session.lines);
  CheckRewrite(tp, session);

  // The rebuild on its own, over what the rewrite left: never grows the location file.
  if (tp.Exists("L.LOC")) {
    const size_t before = tp.ReadFile("L.LOC").size();
    fv::docstore::RebuildLocationFile(tp.platform().fs, "L.LNK", "L.LOC");
    Check(tp.ReadFile("L.LOC").size() == before, "the rebuild changed the location file's size");
  }
  fv::fuzz::ForgetRunReports();
  return 0;
}
