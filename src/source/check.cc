// What a reader would trip over in a document: the ring, the location offsets, links
// without definitions and definitions without links, targets that do not exist, document
// links to no catalogued document, index lines naming missing frames.
#include <algorithm>
#include <map>
#include <new>
#include <set>

#include "docstore/frame_file.h"
#include "docstore/index_file.h"
#include "docstore/links.h"
#include "platform/cp437.h"
#include "platform/dos_error.h"
#include "platform/dos_file.h"
#include "source/source.h"
#include "source/text.h"
#include "strings/strings.h"

namespace fv::source {

namespace {

using strings::NumberText;

// Document text is in code page 437 and findings are UTF-8, so document text quoted in a finding
// is converted here.
std::string Quoted(std::string_view bytes) { return "\"" + platform::Cp437ToUtf8(bytes) + "\""; }

std::string FrameAt(int32_t n, int line = 0) {
  std::string s = "frame " + NumberText(n);
  if (line > 0) s += ", line " + NumberText(line);
  return s + ": ";
}

// The document marker both opens and closes its link. It is also the result for a byte that is no
// start marker, so callers test with IsStartMarker first.
uint8_t EndMarkerOf(uint8_t start) {
  return start == docstore::kTextLinkStart      ? docstore::kTextLinkEnd
         : start == docstore::kProgramLinkStart ? docstore::kProgramLinkEnd
                                                : docstore::kDocumentLinkMarker;
}

// The marked texts of a frame line's links, as the reader meets them from left to right.
std::vector<std::string> MarkedTexts(const std::string& line) {
  std::vector<std::string> out;
  for (size_t i = 0; i < line.size(); ++i) {
    const auto b = static_cast<uint8_t>(line[i]);
    if (!text::IsStartByte(b)) continue;
    out.push_back(docstore::MarkedText(line, static_cast<int>(i) + 1));
    const size_t end = line.find(static_cast<char>(EndMarkerOf(b)), i + 1);
    if (end == std::string::npos) break;
    i = end;
  }
  return out;
}

struct LinkLine {
  std::string text;
  int64_t offset;
};

// Opens a side file of the document: false when there is none. One that is there but cannot
// be read (not a regular file, not readable) is an error, not a missing file.
bool OpenSideFile(const platform::DosFileSystem& fs, const std::string& path,
                  platform::DosFile* file) {
  const int rc = file->Open(fs, path, platform::OpenMode::kRead);
  if (rc == platform::dos::kFileNotFound || rc == platform::dos::kPathNotFound) return false;
  if (rc != 0) throw platform::IoError(rc, path);
  file->LimitReadsToSize();
  return true;
}

// The definition lines of the link file held compactly: their texts one after another; a
// document of many frames keeps a few bytes a line.
struct LinkLines {
  std::string texts;
  std::vector<uint32_t> starts = {0};  // of each text in `texts`, and its end
  size_t size() const { return starts.size() - 1; }
  std::string_view text(size_t i) const {
    return std::string_view(texts).substr(starts[i], starts[i + 1] - starts[i]);
  }
};

std::vector<std::string> CheckFiles(const platform::DosFileSystem& fs, const DocumentFiles& files,
                                    const std::vector<std::string>* descriptions) {
  std::vector<std::string> findings;
  docstore::FrameFile frame_file;
  if (const int rc = frame_file.Open(fs, files.frame, false); rc != 0) {
    throw platform::IoError(rc, files.frame);
  }
  const int32_t last = frame_file.LastFrame();
  if (last < 1) {
    frame_file.Close();
    findings.push_back("the document has no frames");
    return findings;
  }

  // The ring, the frames read one at a time.
  for (int32_t n = 1; n <= last; ++n) {
    const docstore::FrameRecord f = frame_file.Read(n);
    const int32_t prev = n == 1 ? last : n - 1, next = n == last ? 1 : n + 1;
    if (f.prev_frame != prev) {
      findings.push_back(FrameAt(n) + "the ring goes back to frame " + NumberText(f.prev_frame) +
                         ", not " + NumberText(prev));
    }
    if (f.next_frame != next) {
      findings.push_back(FrameAt(n) + "the ring goes on to frame " + NumberText(f.next_frame) +
                         ", not " + NumberText(next));
    }
  }

  // The link file's lines by the one line rule of link files: the definition lines by source
  // frame (each frame's in file order), and where each frame's first group begins.
  LinkLines lines;
  std::vector<std::pair<int32_t, uint32_t>> by_frame;
  std::vector<std::pair<int32_t, int64_t>> group_at;
  platform::DosFile link_file;
  const bool has_links = OpenSideFile(fs, files.link, &link_file);
  if (has_links) {
    // The texts take at most the file's bytes: reserved, they never grow by doubling.
    lines.texts.reserve(static_cast<size_t>(std::min<int64_t>(link_file.ByteSize(), UINT32_MAX)));
    docstore::LinkLineReader reader(link_file);
    std::string text;
    int64_t at = 0;
    bool after_hash = false, only_zero = false;
    size_t count = 0;
    while (reader.Next(&text, &at)) {
      only_zero = ++count == 1 && text == "0";
      if (text == "#") {
        after_hash = true;
        continue;
      }
      const int32_t f = docstore::SourceFrame(text);
      if (after_hash) group_at.emplace_back(f, at);
      after_hash = false;
      by_frame.emplace_back(f, static_cast<uint32_t>(lines.size()));
      lines.texts += text;
      if (lines.texts.size() > UINT32_MAX) {
        throw platform::IoError(platform::dos::kOutOfMemory, files.link);
      }
      lines.starts.push_back(static_cast<uint32_t>(lines.texts.size()));
    }
    link_file.Close();
    if (count == 1 && only_zero) {
      lines = LinkLines();
      by_frame.clear();
      group_at.clear();
    }
  } else {
    findings.push_back("there is no link file " + files.link + ": the reader shows no links");
  }
  auto by_first = [](const auto& a, const auto& b) { return a.first < b.first; };
  std::stable_sort(by_frame.begin(), by_frame.end(), by_first);
  std::stable_sort(group_at.begin(), group_at.end(), by_first);
  group_at.erase(std::unique(group_at.begin(), group_at.end(),
                             [](const auto& a, const auto& b) { return a.first == b.first; }),
                 group_at.end());
  auto lines_of = [&](int32_t f) {
    const auto [from, to] = std::equal_range(by_frame.begin(), by_frame.end(),
                                             std::pair<int32_t, uint32_t>{f, 0}, by_first);
    std::vector<std::string> out;
    for (auto it = from; it != to; ++it) out.emplace_back(lines.text(it->second));
    return out;
  };

  // The location file.
  if (has_links) {
    docstore::LocationFile locations;
    const int rc = locations.Open(fs, files.location, false);
    if (rc != 0 && rc != platform::dos::kFileNotFound && rc != platform::dos::kPathNotFound) {
      throw platform::IoError(rc, files.location);
    }
    if (rc != 0) {
      findings.push_back("there is no location file " + files.location +
                         ": the reader shows no links");
    } else {
      const int32_t records = locations.RecordCount();
      if (records != last + 1) {
        findings.push_back("the location file has " + strings::Counted(records, "record") +
                           " for " + strings::Counted(last, "frame") + " (it needs " +
                           NumberText(last + 1) + ")");
      }
      for (int32_t n = 1; n <= last && n < records; ++n) {
        const int32_t actual = locations.Read(n);
        const auto it = std::lower_bound(group_at.begin(), group_at.end(),
                                         std::pair<int32_t, int64_t>{n, 0}, by_first);
        const int64_t expected = it == group_at.end() || it->first != n ? 0 : it->second;
        if (actual == expected) continue;
        findings.push_back(FrameAt(n) + "the location offset is " + NumberText(actual) +
                           (expected == 0 ? ", but the frame has no links"
                                          : ", but its links begin at " + NumberText(expected)));
      }
      locations.Close();
    }
  }

  // Links in the frames and their definition lines, the frames read again one at a time. The
  // definition lines' findings follow all of the links', in the order of their frames.
  std::vector<std::string> definition_findings;
  auto check_definitions = [&](int32_t f, const std::vector<std::string>& defs,
                               const std::set<std::string>& marked_in_frame) {
    for (const std::string& def : defs) {
      if (f < 1 || f > last) {
        definition_findings.push_back("the definition line " + Quoted(def) + " belongs to frame " +
                                      NumberText(f) + ", which does not exist");
        continue;
      }
      const std::string marked = docstore::DefinitionMarkedText(def);
      if (marked.empty()) {
        definition_findings.push_back(FrameAt(f) + "the line " + Quoted(def) +
                                      " is no definition line");
        continue;
      }
      const auto marker = static_cast<uint8_t>(marked[0]);
      if (!marked_in_frame.count(marked)) {
        definition_findings.push_back(FrameAt(f) + "the definition line " + Quoted(def) +
                                      " is for a link the frame does not show");
      }
      if (marker == docstore::kTextLinkStart) {
        const int32_t target = strings::TextToNumber(docstore::LinkTarget(def));
        if (target < 1 || target > last) {
          definition_findings.push_back(FrameAt(f) + "the link " + Quoted(marked.substr(1)) +
                                        " leads to frame " + NumberText(target) +
                                        ", which does not exist");
        }
      } else if (marker == docstore::kDocumentLinkMarker) {
        const std::string description = docstore::DocumentDescription(def);
        if (descriptions == nullptr) {
          definition_findings.push_back(FrameAt(f) + "the document link " + Quoted(description) +
                                        " has no catalogue (docfiles.fv) to name a document in");
        } else if (std::find(descriptions->begin(), descriptions->end(), description) ==
                   descriptions->end()) {
          definition_findings.push_back(FrameAt(f) + "the document link " + Quoted(description) +
                                        " names no document of the catalogue");
        }
      }
    }
  };
  const std::set<std::string> none;
  auto outside = [&](bool below) {
    for (size_t i = 0; i < by_frame.size();) {
      const int32_t f = by_frame[i].first;
      size_t j = i;
      while (j < by_frame.size() && by_frame[j].first == f) ++j;
      if (below ? f < 1 : f > last) check_definitions(f, lines_of(f), none);
      i = j;
    }
  };
  outside(true);
  for (int32_t n = 1; n <= last; ++n) {
    const docstore::FrameRecord f = frame_file.Read(n);
    const std::vector<std::string> defs = lines_of(n);
    std::set<std::string> marked_in_frame;
    for (int k = 0; k < docstore::LineCount(f); ++k) {
      for (const std::string& marked : MarkedTexts(f.lines[static_cast<size_t>(k)])) {
        marked_in_frame.insert(marked);
        if (!has_links) continue;
        if (defs.empty() || docstore::FindDefinitionLine(defs, marked) < 0) {
          findings.push_back(FrameAt(n, k + 1) + "the link " + Quoted(marked.substr(1)) +
                             " has no definition line");
        }
      }
    }
    check_definitions(n, defs, marked_in_frame);
  }
  frame_file.Close();
  outside(false);
  for (std::string& f : definition_findings) findings.push_back(std::move(f));

  // The index.
  platform::DosFile index;
  if (OpenSideFile(fs, files.index, &index)) {
    std::string line;
    while (index.ReadLine(&line)) {
      bool has_colon = false;
      const int32_t n = docstore::IndexLineFrame(line, &has_colon);
      if (!has_colon) {
        findings.push_back("the index line " + Quoted(line) + " names no frame");
      } else if (n < 1 || n > last) {
        findings.push_back("the index line " + Quoted(line) + " names frame " + NumberText(n) +
                           ", which does not exist");
      }
    }
    index.Close();
  }
  return findings;
}

}  // namespace

std::vector<std::string> CheckDocument(const platform::DosFileSystem& fs,
                                       const DocumentFiles& files,
                                       const std::vector<std::string>* descriptions) {
  try {
    return CheckFiles(fs, files, descriptions);
  } catch (const std::bad_alloc&) {
    // A document too large for the memory there is is refused as a whole.
    throw platform::IoError(platform::dos::kOutOfMemory, files.frame);
  }
}

}  // namespace fv::source
