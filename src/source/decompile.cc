// The source of a document: its frames with their links written inline where the link file
// holds exactly what those links give, the definition lines themselves where it does not,
// and whole files where a damaged file follows no rule. The result is compiled back and
// compared before it is handed out, so what it cannot give back is said.
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <new>
#include <optional>
#include <ostream>

#include "docstore/frame_file.h"
#include "docstore/links.h"
#include "platform/dos_error.h"
#include "platform/dos_file.h"
#include "source/source.h"
#include "source/text.h"
#include "strings/strings.h"

namespace fv::source {

namespace {

using text::Context;
using text::Render;

constexpr int32_t kChunk = 512;  // frame records read at a time

// Returns false when the file cannot be opened, and then leaves *bytes as it was.
bool ReadWhole(const platform::DosFileSystem& fs, const std::string& path, std::string* bytes) {
  platform::DosFile f;
  if (f.Open(fs, path, platform::OpenMode::kRead) != 0) return false;
  bytes->clear();
  char buf[1 << 16];
  while (const size_t n = f.ReadBytes(buf, sizeof buf)) bytes->append(buf, n);
  f.Close();
  return true;
}

// A side file of the document, or false when there is none; one longer than `longest` bytes
// is read only for its first `cut_to` bytes. *size is its size at the open. One that is there
// but cannot be read (not a regular file, not readable) is an error: taken for a missing file,
// it would give the source of a document other than the one on the disk.
bool ReadSideFile(const platform::DosFileSystem& fs, const std::string& path, int64_t longest,
                  int64_t cut_to, std::string* bytes, int64_t* size) {
  platform::DosFile f;
  const int rc = f.Open(fs, path, platform::OpenMode::kRead);
  if (rc == platform::dos::kFileNotFound || rc == platform::dos::kPathNotFound) return false;
  if (rc != 0) throw platform::IoError(rc, path);
  *size = f.ByteSize();
  if (*size > longest) f.LimitReads(cut_to);
  bytes->clear();
  bytes->reserve(static_cast<size_t>(std::min(*size, *size > longest ? cut_to : *size)));
  char buf[1 << 16];
  while (const size_t n = f.ReadBytes(buf, sizeof buf)) bytes->append(buf, n);
  f.Close();
  return true;
}

// Lines ended by CR LF; false when the bytes do not end with one.
bool SplitCrLf(const std::string& bytes, std::vector<std::string>* lines) {
  lines->clear();
  size_t start = 0;
  while (start < bytes.size()) {
    const size_t end = bytes.find("\r\n", start);
    // Lines split off before this point stay in the list, so a caller must not use it after false.
    // Empty input gives true and no lines, which the callers test for.
    if (end == std::string::npos) return false;
    lines->push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return true;
}

// Accepts the one spelling that writing the number again gives back: "7" and "0" pass, "07", "+7"
// and " 7" do not. Ten digits at most keep std::stoll within 64 bits; callers still compare the
// value with their range.
bool IsCanonicalNumber(std::string_view s) {
  return !s.empty() && s.size() <= 10 && (s[0] != '0' || s.size() == 1) &&
         std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

template <typename Pred>
bool HasAny(std::string_view s, Pred pred) {
  return std::any_of(s.begin(), s.end(), [pred](char c) { return pred(static_cast<uint8_t>(c)); });
}
bool IsLineEndByte(uint8_t b) { return b == '\r' || b == '\n'; }

enum class Kind { kText, kProgram, kDocument };

// A frame record's fields as views into its bytes (or into a FrameRecord's strings): a frame
// is rendered without copying its lines.
struct FrameView {
  std::array<std::string_view, docstore::kFrameLines> lines;
  int16_t line_count = 1;
  int32_t prev_frame = 0, next_frame = 0;
};

FrameView ViewOf(const docstore::FrameRecord& r) {
  FrameView v;
  for (size_t k = 0; k < v.lines.size(); ++k) v.lines[k] = r.lines[k];
  v.line_count = r.line_count;
  v.prev_frame = r.prev_frame;
  v.next_frame = r.next_frame;
  return v;
}

// The record at `raw`, read as DecodeFrame reads it. *canonical gets whether the record is
// what its fields encode to again (EncodeFrame): every line's length at most the width and
// blanks after its text.
FrameView ViewOfRecord(const uint8_t* raw, bool* canonical) {
  FrameView v;
  bool same = true;
  for (size_t k = 0; k < v.lines.size(); ++k) {
    const uint8_t* p = raw + k * docstore::kFrameLineStride;
    const size_t len = std::min<size_t>(p[0], docstore::kLineWidth);
    if (p[0] > docstore::kLineWidth) same = false;
    v.lines[k] = std::string_view(reinterpret_cast<const char*>(p + 1), len);
    for (size_t i = 1 + len; i <= docstore::kLineWidth; ++i) same = same && p[i] == ' ';
  }
  const uint8_t* count = raw + docstore::kFrameLineCountAt;
  v.line_count = static_cast<int16_t>(static_cast<uint16_t>(count[0] | (count[1] << 8)));
  v.prev_frame = docstore::DecodeInt32(raw + docstore::kFramePrevAt);
  v.next_frame = docstore::DecodeInt32(raw + docstore::kFrameNextAt);
  *canonical = same;
  return v;
}

int VisibleLines(const FrameView& r) {
  return r.line_count < 0 ? 0 : std::min<int>(r.line_count, docstore::kFrameLines);
}

// A link as the frame text shows it: a start marker, text without link characters or line
// ends, and its end marker on the same line. The views point into the frame's line and its
// definition line.
struct FrameLink {
  Kind kind;
  int line;                 // of the frame, from 0
  size_t start, end;        // byte positions of the markers
  std::string_view marked;  // the start marker and the text, as a definition line holds them
  std::string_view target;  // inline: frame number or command
  std::string_view text() const { return marked.substr(1); }
};

// Appends the links of `line` (line `index` of its frame) to `out`.
void LinksOf(std::string_view line, int index, std::vector<FrameLink>* out) {
  for (size_t i = 0; i < line.size(); ++i) {
    const auto b = static_cast<uint8_t>(line[i]);
    if (!text::IsStartByte(b)) continue;
    const char end =
        static_cast<char>(b == docstore::kTextLinkStart      ? docstore::kTextLinkEnd
                          : b == docstore::kProgramLinkStart ? docstore::kProgramLinkEnd
                                                             : docstore::kDocumentLinkMarker);
    const size_t j = line.find(end, i + 1);
    if (j == std::string_view::npos) continue;
    const std::string_view text = line.substr(i + 1, j - i - 1);
    if (HasAny(text, source::text::IsLinkByte) || HasAny(text, IsLineEndByte)) continue;
    const Kind kind = b == docstore::kTextLinkStart      ? Kind::kText
                      : b == docstore::kProgramLinkStart ? Kind::kProgram
                                                         : Kind::kDocument;
    out->push_back({kind, index, i, j, line.substr(i, j - i), {}});
    i = j;
  }
}

// A placed definition line and its link's marked text.
struct PlacedView {
  std::string_view line, marked;
};

// PlaceLink's rule (source/group.h) over views, so that checking a frame's order copies no
// line: at the end, or just before the first line that would be found for this link instead;
// false when another link with the same marked text but another line is already placed.
bool PlaceView(std::vector<PlacedView>* group, std::string_view line, std::string_view marked) {
  std::vector<PlacedView>& g = *group;
  size_t pos = g.size();
  for (size_t k = 0; k < g.size(); ++k) {
    if (g[k].line.find(marked) == std::string_view::npos) continue;
    if (g[k].line != line) {
      if (g[k].marked == marked) return false;
      pos = k;
    }
    break;
  }
  g.insert(g.begin() + static_cast<long>(pos), PlacedView{line, marked});
  return true;
}

// Fills each link's target from the group when the group is exactly what the inline links
// would give; false when the frame needs its definition lines written out. `Group` holds
// strings or views.
template <typename Group>
bool InlineTargets(std::vector<FrameLink>& links, const Group& group, int32_t frame, int32_t last,
                   std::vector<PlacedView>* placed) {
  if (links.size() != group.size()) return false;
  const std::string number = strings::NumberText(frame);
  placed->clear();
  for (FrameLink& l : links) {
    // The first line holding the link's marked text, as the reader looks it up.
    size_t k = 0;
    while (k < group.size() && std::string_view(group[k]).find(l.marked) == std::string_view::npos)
      ++k;
    if (k == group.size()) return false;
    const std::string_view def = group[k];
    // The line begins with the frame's number, "@" and the marked text.
    const size_t at = number.size() + 1;
    if (def.size() < at + l.marked.size() || def.compare(0, number.size(), number) != 0 ||
        def[number.size()] != '@' || def.compare(at, l.marked.size(), l.marked) != 0) {
      return false;
    }
    const std::string_view after = def.substr(at + l.marked.size());
    if (l.kind == Kind::kDocument) {
      if (!after.empty()) return false;  // not DocumentLinkLine's
    } else {
      if (after.empty() || after[0] != '|') return false;
      if (l.text().find('|') != std::string_view::npos) return false;
      const std::string_view rest = after.substr(1);
      if (l.kind == Kind::kText) {
        if (!IsCanonicalNumber(rest)) return false;
        int64_t n = 0;
        for (const char c : rest) n = n * 10 + (c - '0');
        if (n < 1 || n > last) return false;
      } else if (rest.empty() || HasAny(rest, text::IsLinkByte)) {
        return false;
      }
      l.target = rest;
    }
    if (!PlaceView(placed, def, l.marked)) return false;
  }
  for (size_t k = 0; k < group.size(); ++k) {
    if ((*placed)[k].line != std::string_view(group[k])) return false;
  }
  return true;
}

// Appends the link as the source writes it, straight into the line being built.
void RenderLinkTo(std::string& out, const FrameLink& l, bool with_target) {
  out += '{';
  if (l.kind == Kind::kDocument) {
    out += '=';
    text::RenderTo(out, l.text(), Context::kCommand);
    out += '}';
    return;
  }
  const size_t text_at = out.size();
  text::RenderTo(out, l.text(), Context::kLinkText);
  if (out.size() > text_at && out[text_at] == '=') out.insert(text_at, "\\");
  if (l.kind == Kind::kProgram) {
    out += "|!";
    if (with_target) text::RenderTo(out, l.target, Context::kCommand);
  } else if (with_target) {
    out += '|';
    out += l.target;
  }
  out += '}';
}

// Appends the source line of `line`, whose links are links[0..count), to `out`.
void RenderLineTo(std::string& out, std::string_view line, const FrameLink* links, size_t count,
                  bool with_targets) {
  const size_t start = out.size();
  size_t pos = 0;
  for (size_t i = 0; i < count; ++i) {
    const FrameLink& l = links[i];
    text::RenderTo(out, line.substr(pos, l.start - pos), Context::kText);
    RenderLinkTo(out, l, with_targets);
    pos = l.end + 1;
  }
  text::RenderTo(out, line.substr(pos), Context::kText);
  // As FinishLine: a leading "@" and the last trailing blank escaped.
  if (out.size() > start && out[start] == '@') out.insert(start, "\\");
  if (out.size() > start && out.back() == ' ') {
    out.pop_back();
    out += "\\s";
  }
}

// A directive's verbatim argument, as FinishLine leaves it, appended after `directive`.
void RenderDirectiveTo(std::string& out, std::string_view directive, std::string_view bytes) {
  out += directive;
  const size_t start = out.size();
  text::RenderTo(out, bytes, Context::kVerbatim);
  if (out.size() > start && out.back() == ' ') {
    out.pop_back();
    out += "\\s";
  }
  out += '\n';
}

// The buffers of rendering a frame, kept from frame to frame.
struct FrameScratch {
  std::vector<FrameLink> links;
  std::vector<PlacedView> placed;
};

// What the source says under one @frame: its record, its definition lines from the link file and
// its terms from the index.
struct FrameModel {
  docstore::FrameRecord record;
  std::vector<std::string> group;
  std::vector<std::string> terms;
};

// With kGroups the link file is spread over the frames; with kWhole its bytes go into one raw
// block and the frames carry no targets.
enum class LinkMode { kGroups, kWhole };

// frames[n - 1] is frame n. Groups are empty once link_mode is kWhole, and terms and
// index_raw_lines are empty once whole_index is set, so nothing is given twice. The entry belongs
// to the caller and is null without a catalogue.
struct Model {
  docstore::FrameRecord header;
  std::vector<FrameModel> frames;
  LinkMode link_mode = LinkMode::kGroups;
  bool hash_when_empty = false;
  std::string link_bytes;
  bool whole_locations = false;
  std::vector<int32_t> locations;
  bool has_index = false, whole_index = false;
  std::string index_bytes;
  std::vector<std::string> index_raw_lines;
  const docstore::CatalogueEntry* entry = nullptr;
};

// The link file as groups of existing frames in ascending order, or false.
bool ModelGroups(Model& m) {
  const auto last = static_cast<int32_t>(m.frames.size());
  if (m.link_bytes == "0\r\n") return true;
  if (m.link_bytes == "#\r\n") {
    m.hash_when_empty = true;
    return true;
  }
  std::vector<std::string> lines;
  if (!SplitCrLf(m.link_bytes, &lines) || lines.empty() || lines[0] != "#") return false;
  // Starting from 0, the test against previous turns away frame 0 and negative numbers as well as
  // repeated or descending frames.
  int32_t previous = 0;
  size_t i = 1;
  while (i < lines.size()) {
    if (lines[i] == "#") return false;  // an empty group
    const int32_t f = docstore::SourceFrame(lines[i]);
    if (f <= previous || f > last) return false;
    // Comparing with the number as it would be written also refuses a line such as "012@", and a
    // line of another frame within the group.
    const std::string number = strings::NumberText(f) + "@";
    std::vector<std::string>& group = m.frames[static_cast<size_t>(f - 1)].group;
    for (; i < lines.size() && lines[i] != "#"; ++i) {
      if (lines[i].compare(0, number.size(), number) != 0) return false;
      group.push_back(lines[i]);
    }
    previous = f;
    if (i < lines.size()) {
      ++i;
      if (i == lines.size()) return false;  // a "#" after the last group
    }
  }
  return true;
}

void ModelIndex(Model& m) {
  const auto last = static_cast<int32_t>(m.frames.size());
  std::vector<std::string> lines;
  if (!SplitCrLf(m.index_bytes, &lines) || lines.empty()) {
    m.whole_index = true;
    return;
  }
  for (const std::string& l : lines) {
    // A lone CR or LF inside a line cannot stand in one line of source, so the whole file goes
    // into a raw block.
    if (HasAny(l, IsLineEndByte)) {
      m.whole_index = true;
      return;
    }
    // The last colon separates the number, so a term may hold colons itself: "A:B:4" is the term
    // A:B at frame 4.
    const size_t colon = l.rfind(':');
    if (colon != std::string::npos && colon > 0 && colon <= 60) {
      const std::string term = l.substr(0, colon), number = l.substr(colon + 1);
      if (IsCanonicalNumber(number) && strings::UpperCase(term) == term) {
        const int64_t n = std::stoll(number);
        if (n >= 1 && n <= last) {
          m.frames[static_cast<size_t>(n - 1)].terms.push_back(term);
          continue;
        }
      }
    }
    m.index_raw_lines.push_back(l);
  }
}

// The frame's lines and fields; `group` and `terms` (both or neither) are its definition
// lines and index terms, strings or views. The header frame has neither.
template <typename Group>
void RenderFrameBody(std::string& out, const FrameView& r, int32_t number, int32_t last,
                     const Group* group, const Group* terms, LinkMode mode, FrameScratch& s) {
  const int visible = VisibleLines(r);
  bool with_targets = false;
  s.links.clear();
  if (group != nullptr) {
    for (int k = 0; k < visible; ++k) LinksOf(r.lines[static_cast<size_t>(k)], k, &s.links);
    with_targets =
        mode == LinkMode::kGroups && InlineTargets(s.links, *group, number, last, &s.placed);
  }
  size_t link = 0;
  for (int k = 0; k < visible; ++k) {
    const size_t first = link;
    while (link < s.links.size() && s.links[link].line == k) ++link;
    RenderLineTo(out, r.lines[static_cast<size_t>(k)], s.links.data() + first, link - first,
                 with_targets);
    out += '\n';
  }
  int last_hidden = -1;
  for (int k = visible; k < docstore::kFrameLines; ++k) {
    if (!r.lines[static_cast<size_t>(k)].empty()) last_hidden = k;
  }
  if (last_hidden >= 0) {
    out += "@hidden\n";
    for (int k = visible; k <= last_hidden; ++k) {
      RenderLineTo(out, r.lines[static_cast<size_t>(k)], nullptr, 0, false);
      out += '\n';
    }
  }
  if (r.line_count != std::max(visible, 1)) {
    out += "@line-count " + strings::NumberText(r.line_count) + "\n";
  }
  const int32_t prev = number == 0 ? 0 : (number == 1 ? last : number - 1);
  const int32_t next = number == 0 ? 0 : (number == last ? 1 : number + 1);
  if (r.prev_frame != prev) out += "@prev " + strings::NumberText(r.prev_frame) + "\n";
  if (r.next_frame != next) out += "@next " + strings::NumberText(r.next_frame) + "\n";
  if (group == nullptr) return;
  if (mode == LinkMode::kGroups && !with_targets) {
    if (group->empty()) out += "@links\n";
    for (const auto& l : *group) RenderDirectiveTo(out, "@link ", l);
  }
  for (const auto& t : *terms) RenderDirectiveTo(out, "@index ", t);
}
void RenderBlock(std::string& out, const char* name, const std::string& bytes) {
  out += std::string("@raw ") + name + "\n";
  size_t start = 0;
  bool terminated = true;
  while (start < bytes.size()) {
    size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) {
      end = bytes.size();
      terminated = false;
    }
    out += text::FinishLine(Render(bytes.substr(start, end - start), Context::kVerbatim), true);
    out += "\n";
    start = end + (terminated ? 2 : 0);
  }
  out += terminated ? "@end\n" : "@end unterminated\n";
}

// Everything before the first @frame.
void RenderHead(std::string& out, const Model& m, int32_t last,
                std::vector<std::string>* warnings) {
  if (m.entry != nullptr) {
    out += "@description " +
           text::FinishLine(Render(m.entry->description, Context::kVerbatim), false) + "\n";
    if (m.entry->start_frame >= 1 && m.entry->start_frame <= last) {
      if (m.entry->start_frame != 1)
        out += "@start " + strings::NumberText(m.entry->start_frame) + "\n";
    } else if (warnings != nullptr) {
      warnings->push_back("the catalogue's start frame " +
                          strings::NumberText(m.entry->start_frame) +
                          " is not a frame of the document; the source starts at frame 1");
    }
  }
  if (m.link_mode == LinkMode::kGroups && m.hash_when_empty) out += "@empty-link-file #\n";
  if (m.link_mode == LinkMode::kWhole) RenderBlock(out, "link-file", m.link_bytes);
  if (m.whole_locations) {
    out += "@raw location-file\n";
    for (const int32_t v : m.locations) out += strings::NumberText(v) + "\n";
    out += "@end\n";
  }
  if (m.has_index && m.whole_index) RenderBlock(out, "index-file", m.index_bytes);
  if (m.has_index && !m.whole_index) {
    for (const std::string& l : m.index_raw_lines) {
      out += "@index-line " + text::FinishLine(Render(l, Context::kVerbatim), false) + "\n";
    }
  }
  if (!(m.header == docstore::HeaderFrame())) {
    out += "@header\n";
    FrameScratch scratch;
    RenderFrameBody<std::vector<std::string>>(out, ViewOf(m.header), 0, last, nullptr, nullptr,
                                              m.link_mode, scratch);
  }
}

std::string RenderModel(const Model& m, std::vector<std::string>* warnings) {
  const auto last = static_cast<int32_t>(m.frames.size());
  std::string out;
  RenderHead(out, m, last, warnings);
  FrameScratch scratch;
  for (int32_t n = 1; n <= last; ++n) {
    out += "@frame " + strings::NumberText(n) + "\n";
    const FrameModel& fm = m.frames[static_cast<size_t>(n - 1)];
    RenderFrameBody(out, ViewOf(fm.record), n, last, &fm.group, &fm.terms, m.link_mode, scratch);
  }
  return out;
}

// A private folder for compiling the side files back.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "fvdoc-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, so pattern then holds the real name. On failure path_
    // stays empty, which callers must test.
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ec;
    // The form with an error code does not throw on a failed removal, which matters in a
    // destructor.
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

namespace {

DecompileResult DecompileFiles(const platform::DosFileSystem& fs, const DocumentFiles& files,
                               const docstore::CatalogueEntry* entry) {
  DecompileResult result;
  Model m;
  m.entry = entry;

  docstore::FrameFile frames;
  if (const int rc = frames.Open(fs, files.frame, false); rc != 0) {
    throw platform::IoError(rc, files.frame);
  }
  const int32_t count = frames.RecordCount();
  if (count < 1) throw platform::IoError(platform::dos::kDiskReadError, files.frame);
  std::vector<uint8_t> buf(static_cast<size_t>(kChunk) * docstore::kFrameRecordSize);
  m.frames.resize(static_cast<size_t>(count - 1));
  for (int32_t first = 0; first < count; first += kChunk) {
    const int32_t n = std::min(kChunk, count - first);
    frames.ReadRecords(first, n, buf.data());
    for (int32_t k = 0; k < n; ++k) {
      const uint8_t* raw = buf.data() + static_cast<size_t>(k) * docstore::kFrameRecordSize;
      const docstore::FrameRecord r = docstore::DecodeFrame(raw);
      if (!std::equal(raw, raw + docstore::kFrameRecordSize, docstore::EncodeFrame(r).begin())) {
        result.warnings.push_back("frame " + strings::NumberText(first + k) +
                                  ": bytes after a line's text are not blanks; the source keeps "
                                  "the text only");
      }
      if (first + k == 0) {
        m.header = r;
      } else {
        m.frames[static_cast<size_t>(first + k - 1)].record = r;
      }
    }
  }
  // The source holds whole frames only: bytes after the last one are not given back.
  if (const int64_t rest = frames.ByteSize() % docstore::kFrameRecordSize; rest != 0) {
    result.warnings.push_back("the frame file ends with " + strings::NumberText(rest) +
                              " bytes of a partial frame, which the source leaves out");
  }
  frames.Close();
  if (m.frames.empty()) result.warnings.push_back("the document has no frames");

  std::string original_link, original_location, original_index;
  constexpr int64_t kWhole = INT64_MAX;
  int64_t link_size = 0, location_size = 0, index_size = 0;
  const bool has_link = ReadSideFile(fs, files.link, kWhole, kWhole, &original_link, &link_size);
  // The frames need 4 bytes each, the header's included. A location file longer than the frame
  // file itself holds far more than any editor left there: only the frames' records are read.
  const int64_t needed = int64_t{count} * 4;
  const bool has_location =
      ReadSideFile(fs, files.location, int64_t{count} * docstore::kFrameRecordSize, needed,
                   &original_location, &location_size);
  if (has_location && location_size > int64_t{count} * docstore::kFrameRecordSize) {
    result.warnings.push_back("the location file holds " + strings::NumberText(location_size) +
                              " bytes, far more than the " + strings::NumberText(needed) +
                              " its frames need; the source keeps their records only");
  }
  m.has_index = ReadSideFile(fs, files.index, kWhole, kWhole, &original_index, &index_size);
  if (!has_link) {
    result.warnings.push_back("there is no link file " + files.link);
    original_link = "0\r\n";
  }
  m.link_bytes = original_link;
  if (!ModelGroups(m)) {
    m.link_mode = LinkMode::kWhole;
    for (FrameModel& f : m.frames) f.group.clear();
  }
  if (m.has_index) {
    m.index_bytes = original_index;
    ModelIndex(m);
    if (m.whole_index) {
      for (FrameModel& f : m.frames) f.terms.clear();
      m.index_raw_lines.clear();
    }
  }
  if (!has_location) result.warnings.push_back("there is no location file " + files.location);

  // Compile the side files back; a file that comes out otherwise is given whole. The
  // scratch folder is a host path, which a file system with no drives takes as it is.
  ScratchFolder scratch;
  const platform::Environment no_drives;
  const platform::DosFileSystem scratch_fs(no_drives);
  for (int attempt = 0; attempt < 3; ++attempt) {
    result.source = RenderModel(m, nullptr);
    if (scratch.path().empty()) break;
    ParseResult parsed = ParseSource(result.source);
    if (!parsed.errors.empty()) {
      const Diagnostic& d = parsed.errors.front();
      result.warnings.push_back("the source does not compile back (line " + std::to_string(d.line) +
                                ": " + d.message + ")");
      break;
    }
    const DocumentFiles back = FilesFor(scratch.path() + "/", "BACK");
    WriteCompiled(scratch_fs, parsed.doc, back, /*frame_file=*/false);
    std::string link_back, location_back, index_back;
    ReadWhole(scratch_fs, back.link, &link_back);
    ReadWhole(scratch_fs, back.location, &location_back);
    const bool index_written = ReadWhole(scratch_fs, back.index, &index_back);
    bool changed = false;
    if (link_back != original_link && has_link && m.link_mode != LinkMode::kWhole) {
      m.link_mode = LinkMode::kWhole;
      for (FrameModel& f : m.frames) f.group.clear();
      changed = true;
    }
    if (location_back != original_location && has_location && !m.whole_locations &&
        original_location.size() % 4 == 0) {
      m.whole_locations = true;
      for (size_t i = 0; i + 4 <= original_location.size(); i += 4) {
        m.locations.push_back(
            docstore::DecodeInt32(reinterpret_cast<const uint8_t*>(original_location.data()) + i));
      }
      changed = true;
    }
    if (m.has_index && (!index_written || index_back != original_index) && !m.whole_index) {
      m.whole_index = true;
      for (FrameModel& f : m.frames) f.terms.clear();
      m.index_raw_lines.clear();
      changed = true;
    }
    if (!changed) {
      if (location_back != original_location && has_location) {
        result.warnings.push_back("the location file's length is not a whole number of records");
      }
      break;
    }
  }
  std::vector<std::string> notes;
  result.source = RenderModel(m, &notes);
  for (std::string& n : notes) result.warnings.push_back(std::move(n));
  return result;
}

// A document whose link file is groups in frame order, whose index lines are in order and
// whose location file is what its link file gives: its source is written a frame at a time in
// one reading of the frame file, so that only the side files and a few bytes a frame are held.
// False, with nothing written, for any other document.
//
// Every frame of such a document compiles back to its own group and index terms: its text and
// its links come back as they are (each byte is written in a form that reads back as that
// byte), its group either inline or as @link lines, and its terms (upper case, 1 to 60
// characters without a line end) as @index lines. What the compiler refuses there is a
// definition line longer than 255 characters or holding a CR or LF byte (a command written
// inline, a @link line), so a link file with one is left to the whole-document path, which
// says what does not compile back.
class StreamedDecompile {
 public:
  StreamedDecompile(const platform::DosFileSystem& fs, const DocumentFiles& files,
                    const docstore::CatalogueEntry* entry)
      : fs_(fs), files_(files) {
    m_.entry = entry;
  }

  bool Run(std::ostream& out, std::vector<std::string>* warnings) {
    if (const int rc = frames_.Open(fs_, files_.frame, false); rc != 0) {
      throw platform::IoError(rc, files_.frame);
    }
    count_ = frames_.RecordCount();
    if (count_ < 1) throw platform::IoError(platform::dos::kDiskReadError, files_.frame);
    last_ = count_ - 1;
    if (last_ == 0) return false;
    if (frames_.ByteSize() % docstore::kFrameRecordSize != 0) return false;
    if (!ReadSides() || !ModelLinks() || !ModelTerms() || !LocationsAsCompiled()) return false;
    std::vector<uint8_t> record(docstore::kFrameRecordSize);
    frames_.ReadRecords(0, 1, record.data());
    m_.header = docstore::DecodeFrame(record.data());

    std::string head;
    std::vector<std::string> notes;
    RenderHead(head, m_, last_, &notes);
    ParseResult parsed = ParseSource(head, {.frame_total = last_});
    if (!parsed.errors.empty() || parsed.doc.index_lines != m_.index_raw_lines ||
        parsed.doc.raw_link_file || parsed.doc.raw_index_file || parsed.doc.raw_locations) {
      return false;
    }
    std::vector<std::string> frame_warnings;
    WriteFrames(head, out, &frame_warnings);
    frames_.Close();
    for (std::string& w : frame_warnings) warnings->push_back(std::move(w));
    for (std::string& w : side_warnings_) warnings->push_back(std::move(w));
    for (std::string& w : notes) warnings->push_back(std::move(w));
    return true;
  }

 private:
  bool ReadSides() {
    constexpr int64_t kWhole = INT64_MAX;
    int64_t link_size = 0, location_size = 0, index_size = 0;
    const bool has_link =
        ReadSideFile(fs_, files_.link, kWhole, kWhole, &m_.link_bytes, &link_size);
    const int64_t needed = int64_t{count_} * 4;
    has_location_ = ReadSideFile(fs_, files_.location, int64_t{count_} * docstore::kFrameRecordSize,
                                 needed, &location_bytes_, &location_size);
    // A location file longer than the frame file is never what the link file gives.
    if (has_location_ && location_size > int64_t{count_} * docstore::kFrameRecordSize) return false;
    m_.has_index = ReadSideFile(fs_, files_.index, kWhole, kWhole, &m_.index_bytes, &index_size);
    if (!has_link) {
      side_warnings_.push_back("there is no link file " + files_.link);
      m_.link_bytes = "0\r\n";
    }
    if (!has_location_) side_warnings_.push_back("there is no location file " + files_.location);
    return m_.link_bytes.size() < UINT32_MAX;
  }

  // The groups as offsets into the link file, as ModelGroups takes them, and the location
  // records that compiling them back gives.
  bool ModelLinks() {
    const std::string& b = m_.link_bytes;
    begin_.assign(static_cast<size_t>(last_), 0);
    end_.assign(static_cast<size_t>(last_), 0);
    locations_.assign(static_cast<size_t>(count_), 0);
    if (b == "0\r\n") return true;
    if (b == "#\r\n") {
      m_.hash_when_empty = true;
      return true;
    }
    size_t pos = 0;
    auto next_line = [&](std::string_view* line) {
      if (pos >= b.size()) return false;
      const size_t e = b.find("\r\n", pos);
      if (e == std::string::npos) return false;
      *line = std::string_view(b).substr(pos, e - pos);
      pos = e + 2;
      return true;
    };
    std::string_view line;
    if (!next_line(&line) || line != "#") return false;
    int32_t previous = 0;
    while (pos < b.size()) {
      const size_t group_start = pos;
      if (!next_line(&line) || line == "#") return false;
      const int32_t f = docstore::SourceFrame(std::string(line));
      if (f <= previous || f > last_) return false;
      const std::string number = strings::NumberText(f) + "@";
      size_t group_end = pos;
      while (true) {
        if (line.compare(0, number.size(), number) != 0) return false;
        if (line.size() > docstore::kMaxLinkLine || HasAny(line, IsLineEndByte)) return false;
        group_end = pos;
        if (pos >= b.size()) break;
        if (!next_line(&line)) return false;
        if (line == "#") {
          if (pos >= b.size()) return false;  // a "#" after the last group
          break;
        }
      }
      begin_[static_cast<size_t>(f - 1)] = static_cast<uint32_t>(group_start);
      end_[static_cast<size_t>(f - 1)] = static_cast<uint32_t>(group_end);
      if (group_start <= INT32_MAX) {
        locations_[static_cast<size_t>(f)] = static_cast<int32_t>(group_start);
      }
      previous = f;
    }
    return true;
  }

  bool ModelTerms() {
    if (!m_.has_index) return true;
    std::vector<std::string> lines;
    if (!SplitCrLf(m_.index_bytes, &lines) || lines.empty()) return false;
    // Compiling sorts the lines: only lines already in that order come back as they are.
    if (!std::is_sorted(lines.begin(), lines.end())) return false;
    for (const std::string& l : lines) {
      if (HasAny(l, IsLineEndByte)) return false;
      const size_t colon = l.rfind(':');
      if (colon != std::string::npos && colon > 0 && colon <= 60) {
        const std::string term = l.substr(0, colon), number = l.substr(colon + 1);
        if (IsCanonicalNumber(number) && strings::UpperCase(term) == term) {
          const int64_t n = std::stoll(number);
          if (n >= 1 && n <= last_) {
            terms_.emplace_back(static_cast<int32_t>(n), term);
            continue;
          }
        }
      }
      m_.index_raw_lines.push_back(l);
    }
    std::stable_sort(terms_.begin(), terms_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    m_.index_bytes.clear();
    m_.index_bytes.shrink_to_fit();
    return true;
  }

  bool LocationsAsCompiled() {
    if (!has_location_) return true;
    if (location_bytes_.size() != locations_.size() * 4) return false;
    for (size_t i = 0; i < locations_.size(); ++i) {
      if (docstore::DecodeInt32(reinterpret_cast<const uint8_t*>(location_bytes_.data()) + 4 * i) !=
          locations_[i]) {
        return false;
      }
    }
    location_bytes_.clear();
    location_bytes_.shrink_to_fit();
    return true;
  }

  // Writes `head` and then every frame's source to `out`, in blocks. `byte_warnings` gets the
  // frames whose bytes the source cannot keep.
  void WriteFrames(std::string& text, std::ostream& out, std::vector<std::string>* byte_warnings) {
    constexpr size_t kBlock = 1 << 18;
    std::vector<uint8_t> buf(static_cast<size_t>(kChunk) * docstore::kFrameRecordSize);
    std::vector<std::string_view> group, terms;
    FrameScratch scratch;
    size_t term = 0;
    text.reserve(kBlock + (1 << 14));
    for (int32_t first = 0; first < count_; first += kChunk) {
      const int32_t n = std::min(kChunk, count_ - first);
      frames_.ReadRecords(first, n, buf.data());
      for (int32_t k = 0; k < n; ++k) {
        const uint8_t* raw = buf.data() + static_cast<size_t>(k) * docstore::kFrameRecordSize;
        const int32_t number = first + k;
        bool canonical = true;
        const FrameView record = ViewOfRecord(raw, &canonical);
        if (!canonical) {
          byte_warnings->push_back("frame " + strings::NumberText(number) +
                                   ": bytes after a line's text are not blanks; the source "
                                   "keeps the text only");
        }
        if (number == 0) continue;
        group.clear();
        const auto i = static_cast<size_t>(number - 1);
        for (size_t p = begin_[i]; p < end_[i];) {
          const size_t e = m_.link_bytes.find("\r\n", p);
          group.push_back(std::string_view(m_.link_bytes).substr(p, e - p));
          p = e + 2;
        }
        terms.clear();
        for (; term < terms_.size() && terms_[term].first == number; ++term) {
          terms.push_back(terms_[term].second);
        }
        text += "@frame ";
        text += strings::NumberText(number);
        text += '\n';
        RenderFrameBody(text, record, number, last_, &group, &terms, LinkMode::kGroups, scratch);
        if (text.size() >= kBlock) {
          out.write(text.data(), static_cast<std::streamsize>(text.size()));
          text.clear();
        }
      }
    }
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }

  const platform::DosFileSystem& fs_;
  const DocumentFiles& files_;
  docstore::FrameFile frames_;
  int32_t count_ = 0, last_ = 0;
  Model m_;
  bool has_location_ = false;
  std::string location_bytes_;
  std::vector<uint32_t> begin_, end_;
  std::vector<int32_t> locations_;
  std::vector<std::pair<int32_t, std::string>> terms_;
  std::vector<std::string> side_warnings_;
};

}  // namespace

std::vector<std::string> DecompileTo(const platform::DosFileSystem& fs, const DocumentFiles& files,
                                     const docstore::CatalogueEntry* entry, std::ostream& out) {
  try {
    {
      std::vector<std::string> warnings;
      StreamedDecompile streamed(fs, files, entry);
      if (streamed.Run(out, &warnings)) return warnings;
    }
    DecompileResult r = DecompileFiles(fs, files, entry);
    out << r.source;
    return std::move(r.warnings);
  } catch (const std::bad_alloc&) {
    throw platform::IoError(platform::dos::kOutOfMemory, files.frame);
  }
}

DecompileResult Decompile(const platform::DosFileSystem& fs, const DocumentFiles& files,
                          const docstore::CatalogueEntry* entry) {
  try {
    return DecompileFiles(fs, files, entry);
  } catch (const std::bad_alloc&) {
    // A document too large for the memory there is is refused as a whole, as DOS refused
    // what did not fit.
    throw platform::IoError(platform::dos::kOutOfMemory, files.frame);
  }
}

}  // namespace fv::source
