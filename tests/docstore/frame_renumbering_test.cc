// Renumbering a document's frames: the orders of the three commands, the link file, location
// file, index file and start frame afterwards, and what a damaged marker or a failure after the
// point of no return leaves.
#include "docstore/frame_renumbering.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "docstore/catalogue.h"
#include "docstore/frame_deletion.h"
#include "docstore/frame_file.h"
#include "docstore/journal.h"
#include "docstore/links.h"
#include "docstore/records.h"
#include "platform/dos_error.h"
#include "support/docstore_fixtures.h"
#include "support/file_faults.h"
#include "support/test_platform.h"

namespace fv::docstore {
namespace {

using testing::TestPlatform;

TEST(RenumberOrderTest, DeleteInsertAndMove) {
  using Order = std::vector<int32_t>;
  EXPECT_EQ(OrderWithout(5, {false, false, true, false, true, false}), (Order{1, 3, 5}));
  EXPECT_EQ(OrderWithInsertAfter(3, 1), (Order{1, 0, 2, 3}));
  EXPECT_EQ(OrderWithInsertAfter(3, 3), (Order{1, 2, 3, 0}));
  EXPECT_EQ(OrderWithInsertAfter(2, 0), (Order{0, 1, 2}));  // after the header frame
  EXPECT_EQ(OrderWithMove(5, 4, 2), (Order{1, 4, 2, 3, 5}));
  EXPECT_EQ(OrderWithMove(5, 2, 5), (Order{1, 3, 4, 2, 5}));
  EXPECT_EQ(OrderWithMove(5, 2, 6), (Order{1, 3, 4, 5, 2}));
  EXPECT_EQ(OrderWithMove(5, 1, 99), (Order{2, 3, 4, 5, 1}));
}

// Six frames: 1 links to 5, 2 has a program link and a document link, 5 links to 1, 6 links
// to 6; index lines for frames 1, 3, 5, 6, the header frame and a term with a colon.
CatalogueEntry InstallLinked(TestPlatform& tp, int32_t start_frame = 5) {
  testing::FixtureDocument doc;
  doc.base_name = "1";
  for (int k = 1; k <= 6; ++k) doc.frames.push_back({{"Frame " + std::to_string(k)}});
  doc.links = {{1, {TextLinkLine(1, "Five", 5)}},
               {2, {ProgramLinkLine(2, "Run", "echo 3|4"), DocumentLinkLine(2, "Other")}},
               {5, {TextLinkLine(5, "One", 1), TextLinkLine(5, "Again", 1)}},
               {6, {TextLinkLine(6, "Self", 6)}}};
  doc.index_lines = {"A:B:3", "HEAD:0", "ONE:1", "SIX:6", "THREE:3", "FIVE:5"};
  std::sort(doc.index_lines.begin(), doc.index_lines.end());
  const CatalogueEntry e = testing::WriteDocument(tp, doc, "Linked", start_frame);
  testing::WriteCatalogue(tp, {e});
  return e;
}

std::vector<int32_t> Locations(const TestPlatform& tp) {
  const std::string bytes = tp.ReadFile("1.LOC");
  std::vector<int32_t> out;
  for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
    out.push_back(DecodeInt32(reinterpret_cast<const uint8_t*>(bytes.data() + i)));
  }
  return out;
}

int32_t StartFrame(const TestPlatform& tp) {
  const std::string bytes = tp.ReadFile(kCatalogueName);
  return DecodeEntry(reinterpret_cast<const uint8_t*>(bytes.data()) + kCatalogueRecordSize)
      .start_frame;
}

TEST(RenumberFramesTest, MoveSixBeforeOneRenumbersSourcesTargetsGroupsAndTerms) {
  TestPlatform tp;
  const CatalogueEntry e = InstallLinked(tp);
  const Renumbering r = RenumberFrames(tp.platform().fs, e, 1, OrderWithMove(6, 6, 1));
  EXPECT_EQ(r.last_frame, 6);
  EXPECT_EQ(r.new_number, (std::vector<int32_t>{0, 2, 3, 4, 5, 6, 1}));
  EXPECT_EQ(r.start_frame, 6);
  // Groups in the order of their new frames; a "|" inside a command is no target.
  EXPECT_EQ(tp.ReadFile("1.LNK"),
            testing::LinkFileBytes({
                {1, {TextLinkLine(1, "Self", 1)}},
                {2, {TextLinkLine(2, "Five", 6)}},
                {3, {ProgramLinkLine(3, "Run", "echo 3|4"), DocumentLinkLine(3, "Other")}},
                {6, {TextLinkLine(6, "One", 2), TextLinkLine(6, "Again", 2)}},
            }));
  const std::string lnk = tp.ReadFile("1.LNK");
  const std::vector<int32_t> loc = Locations(tp);
  ASSERT_EQ(loc.size(), 7u);
  EXPECT_EQ(loc[0], 0);
  EXPECT_EQ(loc[4], 0);
  EXPECT_EQ(loc[5], 0);
  for (const int f : {1, 2, 3, 6}) {
    EXPECT_EQ(SourceFrame(lnk.substr(static_cast<size_t>(loc[static_cast<size_t>(f)]))), f) << f;
  }
  // Sorted again, as numbers compare as text; a term with a colon and frame 0 stay as they are.
  EXPECT_EQ(tp.ReadFile("1.NDX"), "A:B:3\r\nFIVE:6\r\nHEAD:0\r\nONE:2\r\nSIX:1\r\nTHREE:4\r\n");
  EXPECT_EQ(StartFrame(tp), 6);
  // The ring closed over the new order.
  const std::string frames = tp.ReadFile("1.DOC");
  const FrameRecord one =
      DecodeFrame(reinterpret_cast<const uint8_t*>(frames.data()) + kFrameRecordSize);
  EXPECT_EQ(one.lines[0], "Frame 6");
  EXPECT_EQ(one.prev_frame, 6);
  EXPECT_EQ(one.next_frame, 2);
  for (const char* left : {"1.RNF", "1.RNL", "1.RNK", "1.RNX", "1.RNM", "1.RNT"}) {
    EXPECT_FALSE(tp.Exists(left)) << left;
  }
  EXPECT_FALSE(JournalExists(tp.platform().fs, e));
}

TEST(RenumberFramesTest, DeletionDropsTheTermsOfDeletedFramesAndTheStartFrameFallsToOne) {
  TestPlatform tp;
  const CatalogueEntry e = InstallLinked(tp, 3);
  const Renumbering r =
      RenumberFrames(tp.platform().fs, e, 1, OrderWithout(6, {false, false, false, true, true}));
  EXPECT_EQ(r.last_frame, 4);
  EXPECT_EQ(tp.ReadFile("1.NDX"), "A:B:3\r\nFIVE:3\r\nHEAD:0\r\nONE:1\r\nSIX:4\r\n");
  EXPECT_EQ(StartFrame(tp), 1);
  // OLDHDOC and OLDLOC hold the files as they were.
  EXPECT_EQ(tp.ReadFile("OLDHDOC").size(), 7u * kFrameRecordSize);
  EXPECT_EQ(tp.ReadFile("OLDLOC").size(), 28u);
}

// A damaged frame beyond the records a program checks before it opens a document, moved up
// among them: the document must still open, with the frame as the readers read it.
TEST(RenumberFramesTest, ADamagedFrameMovedUpIsHeldToTheFrameLimits) {
  TestPlatform tp;
  const CatalogueEntry e = InstallLinked(tp);
  std::string frames = tp.ReadFile("1.DOC");
  uint8_t* sixth = reinterpret_cast<uint8_t*>(frames.data()) + 6 * kFrameRecordSize;
  sixth[0] = 200;                   // a line longer than a frame's
  sixth[kFrameLineCountAt] = 0x77;  // a line count of 30583
  sixth[kFrameLineCountAt + 1] = 0x77;
  tp.WriteFile("1.DOC", frames);
  RenumberFrames(tp.platform().fs, e, 1, OrderWithMove(6, 6, 1));
  FrameFile moved;
  ASSERT_EQ(moved.Open(tp.platform().fs, "1.DOC", false), 0);
  EXPECT_TRUE(LooksLikeFrameFile(moved));
  const FrameRecord first = moved.Read(1);
  EXPECT_EQ(first.line_count, kFrameLines);
  EXPECT_EQ(first.lines[0].size(), static_cast<size_t>(kLineWidth));
  EXPECT_EQ(moved.Read(2).lines[0], "Frame 1");
}

TEST(RenumberFramesTest, AFailureAfterThePointOfNoReturnIsCompletedAtTheNextStart) {
  TestPlatform tp;
  const CatalogueEntry e = InstallLinked(tp);
  std::string want_links;
  {
    TestPlatform clean;
    const CatalogueEntry ce = InstallLinked(clean);
    RenumberFrames(clean.platform().fs, ce, 1, OrderWithMove(6, 6, 1));
    want_links = clean.ReadFile("1.LNK");
  }
  const std::string old_links = tp.ReadFile("1.LNK");
  // A failure right after the marker took its name.
  RenumberHooks hooks;
  hooks.after_operation = [](std::string_view op) {
    if (op == "marker in place") throw platform::IoError(platform::dos::kDiskWriteError, "1.DOC");
  };
  EXPECT_THROW(RenumberFrames(tp.platform().fs, e, 1, OrderWithMove(6, 6, 1), hooks),
               platform::IoError);
  EXPECT_EQ(tp.ReadFile("1.LNK"), old_links);
  EXPECT_TRUE(JournalExists(tp.platform().fs, e));
  EXPECT_FALSE(CompleteInterruptedSession(tp.platform().fs, e));  // no journal of a session
  EXPECT_EQ(tp.ReadFile("1.LNK"), want_links);
  EXPECT_EQ(StartFrame(tp), 6);
  EXPECT_FALSE(JournalExists(tp.platform().fs, e));
}

// The document's files and its start frame.
std::vector<std::string> State(const TestPlatform& tp) {
  return {tp.ReadFile("1.DOC"), tp.ReadFile("1.LNK"), tp.ReadFile("1.LOC"), tp.ReadFile("1.NDX"),
          std::to_string(StartFrame(tp))};
}

TEST(RenumberFramesTest, AFailedWriteLeavesTheOldOrAfterTheNextStartTheNewDocument) {
  std::vector<std::string> old_state, new_state;
  {
    TestPlatform tp;
    const CatalogueEntry e = InstallLinked(tp);
    old_state = State(tp);
    RenumberFrames(tp.platform().fs, e, 1, OrderWithMove(6, 6, 1));
    new_state = State(tp);
  }
  int old_ones = 0, new_ones = 0;
  for (int n = 1;; ++n) {
    TestPlatform tp;
    const CatalogueEntry e = InstallLinked(tp);
    bool fired = false, threw = false;
    {
      testing::FileFaults faults{tp.platform().fs};
      faults.FailNth(platform::FileOperation::kWrite, n, ENOSPC, n % 2 == 0);
      try {
        RenumberFrames(tp.platform().fs, e, 1, OrderWithMove(6, 6, 1));
      } catch (const platform::IoError&) {
        threw = true;
      }
      fired = faults.fired();
    }
    EXPECT_EQ(threw, fired) << "write " << n;
    if (!fired) break;
    // Before the marker nothing under the document's names has changed.
    const bool untouched = State(tp) == old_state;
    CompleteInterruptedSession(tp.platform().fs, e);  // the next start
    const std::vector<std::string> after = State(tp);
    EXPECT_TRUE(after == old_state || after == new_state) << "write " << n;
    EXPECT_TRUE(untouched || after == new_state) << "write " << n;
    old_ones += after == old_state;
    new_ones += after == new_state;
    EXPECT_FALSE(JournalExists(tp.platform().fs, e)) << n;
  }
  EXPECT_GT(old_ones, 4);
  EXPECT_GT(new_ones, 0);  // the catalogue's write comes after the point of no return
}

TEST(RenumberFramesTest, ADamagedMarkerIsRemovedWithThePassingFiles) {
  TestPlatform tp;
  const CatalogueEntry e = InstallLinked(tp);
  const std::string frames = tp.ReadFile("1.DOC");
  tp.WriteFile("1.RNF", "passing");
  tp.WriteFile("1.RNM", "FVRENUMBER1\r\nnot whole");
  EXPECT_TRUE(JournalExists(tp.platform().fs, e));
  EXPECT_FALSE(CompleteRenumbering(tp.platform().fs, e));
  EXPECT_EQ(tp.ReadFile("1.DOC"), frames);
  EXPECT_FALSE(tp.Exists("1.RNF"));
  EXPECT_FALSE(tp.Exists("1.RNM"));
  EXPECT_FALSE(JournalExists(tp.platform().fs, e));
}

}  // namespace
}  // namespace fv::docstore
