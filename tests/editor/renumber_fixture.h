// The linked document of the renumbering tests and what a reader finds in it: twelve frames
// "Frame k text" with text links both ways, a program link and index terms.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "docstore/catalogue.h"
#include "docstore/frame_file.h"
#include "docstore/index_file.h"
#include "docstore/links.h"
#include "source/source.h"
#include "strings/strings.h"
#include "support/docstore_fixtures.h"
#include "support/test_platform.h"

namespace fv::editor {

using docstore::ProgramLinkLine;
using docstore::TextLinkLine;
using testing::ProgramLinkMarkup;
using testing::TestPlatform;
using testing::TextLinkMarkup;

inline std::string Title(int k) { return "Frame " + std::to_string(k) + " text"; }

inline int32_t EntryStartFrame(const TestPlatform& tp) {
  const std::string bytes = tp.ReadFile(docstore::kCatalogueName);
  return docstore::DecodeEntry(reinterpret_cast<const uint8_t*>(bytes.data()) +
                               docstore::kCatalogueRecordSize)
      .start_frame;
}

// Twelve frames "Frame k text" with text links both ways on their second lines, a program
// link, and an index term "Fk" for most frames.
struct TextLink {
  int from;
  const char* text;
  int to;
};
inline constexpr TextLink kLinks[] = {{1, "Nine", 9},  {9, "One", 1}, {4, "Twelve", 12},
                                      {12, "Four", 4}, {5, "Two", 2}, {8, "Ten", 10},
                                      {10, "Eight", 8}};

inline void InstallLinkedDocument(TestPlatform& tp, int32_t start_frame = 1) {
  testing::FixtureDocument doc;
  doc.base_name = "1";
  for (int k = 1; k <= 12; ++k) doc.frames.push_back({{Title(k)}});
  for (const TextLink& l : kLinks) {
    doc.frames[static_cast<size_t>(l.from - 1)].lines.push_back("Go " + TextLinkMarkup(l.text));
    doc.links[l.from].push_back(TextLinkLine(l.from, l.text, l.to));
  }
  doc.frames[3].lines[1] += " or " + ProgramLinkMarkup("List");
  doc.links[4].push_back(ProgramLinkLine(4, "List", "ls -l"));
  for (int k : {1, 2, 3, 5, 7, 9, 11, 12}) {
    doc.index_lines.push_back("F" + std::to_string(k) + ":" + std::to_string(k));
  }
  std::sort(doc.index_lines.begin(), doc.index_lines.end());
  testing::WriteCatalogue(tp, {testing::WriteDocument(tp, doc, "Linked", start_frame)});
}

struct Snapshot {
  bool operator==(const Snapshot&) const = default;
  std::vector<std::string> links;            // "source's line 1 | marked text -> target's line 1"
  std::map<std::string, std::string> index;  // term -> line 1 of the frame it names
  std::vector<std::string> check;            // fvdoc check's findings
  std::vector<std::string> titles;           // line 1 of frames 1..L
};

// The document as a reader finds it: each link's definition line by the reader's rule from
// the location record, its target frame's first line.
inline Snapshot Take(TestPlatform& tp, bool unmark = false) {
  const platform::DosFileSystem& fs = tp.platform().fs;
  Snapshot snap;
  docstore::FrameFile frames;
  EXPECT_EQ(frames.Open(fs, "1.DOC", false), 0);
  docstore::LinkFile links;
  EXPECT_EQ(links.Open(fs, "1.LNK"), 0);
  docstore::LocationFile locations;
  EXPECT_EQ(locations.Open(fs, "1.LOC", false), 0);
  const int32_t last = frames.LastFrame();
  for (int32_t n = 1; n <= last; ++n) {
    // With `unmark`, a marked frame of the old numbering counts as its old text.
    const std::string line = frames.Read(n).lines[0];
    snap.titles.push_back(unmark && line == "\x14" ? Title(n) : line);
  }
  for (int32_t n = 1; n <= last; ++n) {
    const docstore::FrameRecord f = frames.Read(n);
    const std::vector<std::string> lines = links.FrameLinesReader(locations.Read(n), 100);
    for (int row = 0; row < docstore::LineCount(f); ++row) {
      const std::string& line = f.lines[static_cast<size_t>(row)];
      for (size_t pos = 0; pos < line.size(); ++pos) {
        if (!docstore::IsStartMarker(static_cast<uint8_t>(line[pos]))) continue;
        const std::string marked = docstore::MarkedText(line, static_cast<int>(pos) + 1);
        const int found = docstore::FindDefinitionLine(lines, marked);
        std::string to = "nothing";
        if (found >= 0) {
          const std::string target = docstore::LinkTarget(lines[static_cast<size_t>(found)]);
          const int32_t t = strings::TextToNumber(target);
          to = static_cast<uint8_t>(marked[0]) == docstore::kProgramLinkStart ? "!" + target
               : t >= 1 && t <= last ? snap.titles[static_cast<size_t>(t - 1)]
                                     : "frame " + target;
        }
        snap.links.push_back(snap.titles[static_cast<size_t>(n - 1)] + " | " + marked.substr(1) +
                             " -> " + to);
      }
    }
  }
  std::sort(snap.links.begin(), snap.links.end());
  const std::string ndx = tp.ReadFile("1.NDX");
  std::vector<std::string> lines;
  for (size_t at = 0; at < ndx.size();) {
    const size_t end = ndx.find("\r\n", at);
    lines.push_back(ndx.substr(at, end - at));
    at = end + 2;
  }
  EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end()));
  for (const std::string& l : lines) {
    const int32_t f = docstore::IndexLineFrame(l);
    snap.index[l.substr(0, l.find(':'))] =
        f >= 1 && f <= last ? snap.titles[static_cast<size_t>(f - 1)] : "frame " + l;
  }
  const std::vector<std::string> descriptions = {"Linked"};
  snap.check = source::CheckDocument(fs, {"1.DOC", "1.LNK", "1.LOC", "1.NDX"}, &descriptions);
  return snap;
}

}  // namespace fv::editor
