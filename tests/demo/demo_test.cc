/*
 * Writes the demo documents into a test folder with RunDemo, then reads them back through the
 * docstore readers to check that they hang together. The fixture makes a fresh folder for each
 * test, so the link test only reads, while the other two call RunDemo again on a folder that is
 * already filled. The link test goes from catalogue to frames, from each frame through its
 * location record to its definition lines, and from there to the target of each marker. The exit
 * codes checked are 0 for a written demo, 1 for a refused folder and 2 for a wrong command line.
 */
#include "demo/demo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "docstore/catalogue.h"
#include "docstore/frame_file.h"
#include "docstore/index_file.h"
#include "docstore/links.h"
#include "strings/strings.h"
#include "support/test_platform.h"

namespace fv::demo {
namespace {

using testing::TestPlatform;

class DemoTest : public ::testing::Test {
 protected:
  // A failed EXPECT here does not stop the test body, which then runs on whatever was written;
  // ASSERT cannot be used in a constructor, because it returns.
  DemoTest() {
    std::ostringstream out, err;
    EXPECT_EQ(RunDemo(t.platform().fs, out, err, {t.dir()}), 0);
  }
  TestPlatform t;
};

// Every link of every frame resolves the way the reader resolves it: through the location
// file to the frame's definition lines, then to a frame, a command or a catalogued document.
TEST_F(DemoTest, EveryDocumentOpensAndEveryLinkResolves) {
  const platform::DosFileSystem& fs = t.platform().fs;
  docstore::Catalogue catalogue;
  ASSERT_EQ(catalogue.Open(fs), 0);
  std::set<std::string> descriptions;
  std::vector<docstore::CatalogueEntry> entries;
  // Record 0 is no document, so a Count() of 4 gives the three entries asked for below.
  for (int32_t n = 1; n < catalogue.Count(); ++n) {
    entries.push_back(catalogue.Read(n));
    descriptions.insert(entries.back().description);
  }
  ASSERT_GE(entries.size(), 3u);
  // The help document is not taken from the catalogue, so its entry is built by hand. It joins
  // after the descriptions are collected, so its own description never counts as a link target.
  docstore::CatalogueEntry help;
  help.frame_file = "fvread.doc";
  help.base_name = "fvread";
  entries.push_back(help);

  int text_links = 0, program_links = 0, document_links = 0;
  for (const auto& e : entries) {
    SCOPED_TRACE(e.frame_file);
    docstore::FrameFile frames;
    ASSERT_EQ(frames.Open(fs, docstore::FrameFilePath(e), false), 0);
    docstore::LinkFile links;
    ASSERT_EQ(links.Open(fs, docstore::LinkFilePath(e)), 0);
    docstore::LocationFile locations;
    ASSERT_EQ(locations.Open(fs, docstore::LocationFilePath(e), false), 0);
    const int32_t last = frames.LastFrame();
    ASSERT_GE(last, 2);
    // One record for each frame plus record 0: three frames need four records.
    EXPECT_EQ(locations.RecordCount(), last + 1);
    ASSERT_GE(e.start_frame, 0);

    for (int32_t n = 1; n <= last; ++n) {
      SCOPED_TRACE("frame " + std::to_string(n));
      const docstore::FrameRecord f = frames.Read(n);
      // The frames form a ring: with three of them, frame 1 leads back to 3 and frame 3 leads on
      // to 1.
      EXPECT_EQ(f.prev_frame, n == 1 ? last : n - 1);
      EXPECT_EQ(f.next_frame, n == last ? 1 : n + 1);
      const int32_t offset = locations.Read(n);
      bool ended_by_hash = false;
      std::vector<std::string> lines;
      // Offset 0 means the frame has no definitions; the list stays empty, and a marker in such a
      // frame fails at the lookup below.
      if (offset != 0) lines = links.FrameLinesReader(offset, 50, &ended_by_hash);
      // The "#" that opens the next group ends the list as an empty line.
      if (ended_by_hash) {
        ASSERT_EQ(lines.back(), "");
        lines.pop_back();
      }
      // Catches a location record that points into another frame's group.
      for (const auto& l : lines) EXPECT_EQ(docstore::SourceFrame(l), n) << l;
      for (int k = 0; k < f.line_count; ++k) {
        const std::string& text = f.lines[static_cast<size_t>(k)];
        for (size_t pos = 0; pos < text.size(); ++pos) {
          const auto c = static_cast<uint8_t>(text[pos]);
          if (!docstore::IsStartMarker(c)) continue;
          // MarkedText counts columns from 1, hence the + 1; its result begins with the marker
          // itself, which the failure message cuts off.
          const std::string marked = docstore::MarkedText(text, static_cast<int>(pos) + 1);
          const int def = docstore::FindDefinitionLine(lines, marked);
          // Must be fatal: a negative def would index far outside the list.
          ASSERT_GE(def, 0) << "no definition for " << marked.substr(1);
          const std::string& line = lines[static_cast<size_t>(def)];
          if (c == docstore::kTextLinkStart) {
            const int32_t target = strings::TextToNumber(docstore::LinkTarget(line));
            EXPECT_TRUE(target >= 1 && target <= last) << line;
            ++text_links;
          } else if (c == docstore::kProgramLinkStart) {
            EXPECT_FALSE(docstore::LinkTarget(line).empty());
            ++program_links;
          } else {
            EXPECT_TRUE(descriptions.count(docstore::DocumentDescription(line))) << line;
            ++document_links;
            // The loop's own ++pos adds the last step: a marker at 4 with 6 marked characters
            // continues at 11.
            pos += marked.size();  // past the closing marker of the document link
          }
        }
      }
    }
    bool has_colon = false;
    platform::DosFile index;
    // An index is optional; a document whose index does not open is passed over.
    if (index.Open(fs, docstore::IndexFilePath(e), platform::OpenMode::kRead) == 0) {
      std::string line;
      while (index.ReadLine(&line)) {
        const int32_t target = docstore::IndexLineFrame(line, &has_colon);
        EXPECT_TRUE(has_colon && target >= 1 && target <= last) << line;
      }
    }
  }
  // Without these minimums, a demo with no markers at all would pass the loops above.
  EXPECT_GE(text_links, 10);
  EXPECT_GE(program_links, 3);
  EXPECT_GE(document_links, 3);
}

TEST_F(DemoTest, WritingAgainGivesTheSameFiles) {
  const std::vector<std::string> files = {"docfiles.fv",   "fvread.doc",    "DOCS/TOUR.DOC",
                                          "DOCS/TOUR.LNK", "DOCS/TOUR.LOC", "DOCS/TOUR.NDX"};
  std::vector<std::string> before;
  for (const auto& f : files) before.push_back(t.ReadFile(f));
  std::ostringstream out, err;
  // The constructor's run left a catalogue here, so --force is needed to write again.
  ASSERT_EQ(RunDemo(t.platform().fs, out, err, {"--force", t.dir()}), 0);
  for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(t.ReadFile(files[i]), before[i]) << files[i];
}

TEST_F(DemoTest, AFolderWithACatalogueIsLeftAloneUnlessForced) {
  // These bytes replace the catalogue from the constructor, so that any rewriting would show.
  t.WriteFile("docfiles.fv", "someone's catalogue");
  std::ostringstream out, err;
  EXPECT_EQ(RunDemo(t.platform().fs, out, err, {t.dir()}), 1);
  EXPECT_EQ(t.ReadFile("docfiles.fv"), "someone's catalogue");
  EXPECT_NE(err.str().find("--force"), std::string::npos) << err.str();
  EXPECT_EQ(out.str(), "");
  // A new stream for each run, since err already holds the refusal and the usage text is compared
  // whole.
  std::ostringstream usage;
  EXPECT_EQ(RunDemo(t.platform().fs, out, usage, {}), 2);
  EXPECT_EQ(usage.str(), "Usage: fvdemo [--force] FOLDER\n");
  // An unknown option is no folder: nothing is written under its name.
  std::ostringstream unknown;
  EXPECT_EQ(RunDemo(t.platform().fs, out, unknown, {"--forse"}), 2);
  EXPECT_EQ(unknown.str(), "fvdemo: unknown option --forse\nUsage: fvdemo [--force] FOLDER\n");
  // Looks in the working directory of the test, where a relative folder name would land, not in
  // the test folder.
  EXPECT_FALSE(std::filesystem::exists("--forse"));
}

}  // namespace
}  // namespace fv::demo
