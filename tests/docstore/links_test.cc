/*
 * Checks how links become definition lines, how those lines are taken apart again, and how a
 * frame's lines are found on disk. A definition line holds the source frame, "@", a marker byte
 * and the link text, followed for text and program links by "|" and a target. In the link file a
 * "#" line stands before each frame's group. The location file, indexed by frame number, holds the
 * byte offset just behind that "#" line, and this offset is what the FrameLines methods take.
 * Those methods end a group by different rules, so several tests run them over the same bytes and
 * compare the results.
 */
#include "docstore/links.h"

#include <gtest/gtest.h>

#include "docstore/catalogue.h"
#include "support/docstore_fixtures.h"
#include "support/test_platform.h"

namespace fv::docstore {
namespace {

using testing::TestPlatform;

TEST(Links, Markers) {
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
  for (int c = 0; c < 256; ++c) {
    const auto b = static_cast<uint8_t>(c);
    // 240 both opens and closes a link, so it passes both tests, while 17 pairs with 16 and 174
    // with 175.
    EXPECT_EQ(IsStartMarker(b), c == 17 || c == 174 || c == 240) << c;
    EXPECT_EQ(IsEndMarker(b), c == 16 || c == 175 || c == 240) << c;
    EXPECT_EQ(IsLinkChar(b), IsStartMarker(b) || IsEndMarker(b)) << c;
  }
}

TEST(Links, DefinitionLinesAndTheirParts) {
  EXPECT_EQ(TextLinkLine(3, "Intro", 7), std::string("\x33\x40\x11\x49\x6E\x74\x72\x6F\x7C\x37"));
  EXPECT_EQ(ProgramLinkLine(12, "Run", "dir /w"), "12@\xAERun|dir /w");
  EXPECT_EQ(DocumentLinkLine(4, "User Guide"), "4@\xF0User Guide");

  // The first "@" ends the frame number and the first "|" begins the target, so "ls -l | sort"
  // stays whole. A missing or unreadable number gives 0, yet the target is still read. A line with
  // marker 240 has a description and an empty target.
  struct Case {
    std::string line;
    int32_t source;
    std::string target, description;
  } cases[] = {
      {"3@\x11Intro|7", 3, "7", ""},
      {"12@\x11mail@home|40", 12, "40", ""},  // "@" inside the link text
      {"5@\xAEList|ls -l | sort", 5, "ls -l | sort", ""},
      {"9@\xF0User Guide", 9, "", "User Guide"},
      {"  8@\x11x|2", 8, "2", ""},
      {"no at sign|4", 0, "4", ""},
      {"x@\x11y|1", 0, "1", ""},
      {"", 0, "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SourceFrame(c.line), c.source) << c.line;
    EXPECT_EQ(LinkTarget(c.line), c.target) << c.line;
    EXPECT_EQ(DocumentDescription(c.line), c.description) << c.line;
  }
}

TEST(Links, MarkedTextAndItsDefinitionLine) {
  const std::string frame_line =
      "See \x11Introduction\x10 or \x11Intro\x10 and \xF0Guide\xF0 "
      "\xAERun\xAF \x11open";
  // Columns count from 1: "See " fills 1 to 4, so the first marker stands at 5. The result keeps
  // the start marker, which the definition line also contains, and drops the end marker.
  EXPECT_EQ(MarkedText(frame_line, 5), "\x11Introduction");
  EXPECT_EQ(MarkedText(frame_line, 23), "\x11Intro");
  EXPECT_EQ(MarkedText(frame_line, 35), "\xF0Guide");
  EXPECT_EQ(MarkedText(frame_line, 43), "\xAERun");
  EXPECT_EQ(MarkedText(frame_line, 49), "\x11open");  // no end marker: to the line's end
  EXPECT_EQ(MarkedText(frame_line, 1), "");           // not a start marker
  EXPECT_EQ(MarkedText(frame_line, 0), "");
  EXPECT_EQ(MarkedText(frame_line, 500), "");

  const std::vector<std::string> lines = {TextLinkLine(1, "Introduction", 2),
                                          TextLinkLine(1, "Intro", 3)};
  // The longer text comes first and contains the shorter one: it wins.
  EXPECT_EQ(FindDefinitionLine(lines, MarkedText(frame_line, 23)), 0);
  EXPECT_EQ(FindDefinitionLine(lines, "\x11Other"), -1);
  // An empty text needs its own rule, because a plain substring search would find it in the first
  // line. MarkedText returns one wherever no link starts.
  EXPECT_EQ(FindDefinitionLine(lines, ""), -1);
}

TEST(Links, LinkFileBytesAndLocationOffsets) {
  TestPlatform tp;
  const std::string f2a = "2@\x11" + std::string(15, 'a') + "|3";       // 20 characters
  const std::string f2b = "2@\xAE" + std::string(20, 'b') + "|cmd /x";  // 30 characters
  const std::string f5 = "5@\x11" + std::string(20, 'c') + "|1";        // 25 characters
  // The offsets expected below are sums of these lengths, so a wrong length stops the test here.
  ASSERT_EQ(f2a.size(), 20u);
  ASSERT_EQ(f2b.size(), 30u);
  ASSERT_EQ(f5.size(), 25u);
  testing::FixtureDocument doc{.base_name = "G"};
  // Six frames give seven location records: frames count from 1, and record 0 belongs to none.
  doc.frames.resize(6);
  doc.links = {{2, {f2a, f2b}}, {5, {f5}}};
  const CatalogueEntry e = testing::WriteDocument(tp, doc);

  EXPECT_EQ(tp.ReadFile("G.LNK"), "#\r\n" + f2a + "\r\n" + f2b + "\r\n#\r\n" + f5 + "\r\n");
  LocationFile loc;
  ASSERT_EQ(loc.Open(tp.platform().fs, LocationFilePath(e), false), 0);
  ASSERT_EQ(loc.RecordCount(), 7);
  // Frame 2's group starts behind the first "#\r\n", at 3. Its lines take 20 + 2 and 30 + 2 bytes,
  // up to 57, and the next "#\r\n" puts frame 5's group at 60. A 0 means no links and cannot be a
  // real offset, since the file opens with a "#" line.
  const int32_t expected[] = {0, 0, 3, 0, 0, 60, 0};
  for (int32_t k = 0; k < 7; ++k) EXPECT_EQ(loc.Read(k), expected[k]) << k;
  EXPECT_EQ(loc.Read(7), 0);
  EXPECT_EQ(loc.Read(-1), 0);

  LinkFile lf;
  ASSERT_EQ(lf.Open(tp.platform().fs, LinkFilePath(e)), 0);
  EXPECT_EQ(lf.FrameLinesEditor(3), (std::vector<std::string>{f2a, f2b}));
  EXPECT_EQ(lf.FrameLinesEditor(60), (std::vector<std::string>{f5}));
  EXPECT_EQ(lf.FrameLinesListing(3, 50), (std::vector<std::string>{f2a, f2b}));
  bool hash = false;
  // The reader rule keeps the terminating line without its "#".
  EXPECT_EQ(lf.FrameLinesReader(3, 50, &hash), (std::vector<std::string>{f2a, f2b, ""}));
  EXPECT_TRUE(hash);
  // This group ends with the file, not with a "#". The flag is still true from the call before, so
  // the reader must clear it.
  EXPECT_EQ(lf.FrameLinesReader(60, 50, &hash), (std::vector<std::string>{f5}));
  EXPECT_FALSE(hash);
  EXPECT_EQ(lf.FrameLinesReader(3, 1, &hash), (std::vector<std::string>{f2a}));
  // The last group ends at 60 + 25 + 2 = 87, the file's size, so 87 is the first offset past the
  // end.
  for (int64_t past : {int64_t{87}, int64_t{1000}, int64_t{-5}}) {
    EXPECT_TRUE(lf.FrameLinesEditor(past).empty()) << past;
    EXPECT_TRUE(lf.FrameLinesReader(past, 50).empty()) << past;
    EXPECT_TRUE(lf.FrameLinesListing(past, 50).empty()) << past;
  }
}

TEST(Links, ALineEndingInHashEndsOnlyTheReadersList) {
  TestPlatform tp;
  const std::string a = ProgramLinkLine(1, "Count", "wc -l #");
  const std::string b = TextLinkLine(1, "Next", 2);
  testing::FixtureDocument doc{.base_name = "H", .frames = {{}, {}, {}}};
  // Frame 3's group puts a "#" line behind frame 1's, which gives the editor and listing rules
  // their place to stop.
  doc.links = {{1, {a, b}}, {3, {TextLinkLine(3, "Back", 1)}}};
  testing::WriteDocument(tp, doc);
  LinkFile lf;
  ASSERT_EQ(lf.Open(tp.platform().fs, "H.LNK"), 0);
  EXPECT_EQ(lf.FrameLinesEditor(3), (std::vector<std::string>{a, b}));
  EXPECT_EQ(lf.FrameLinesListing(3, 50), (std::vector<std::string>{a, b}));
  bool hash = false;
  // The reader stops at the first line that ends in "#" and cuts that one character, so the
  // command loses its "#" and the second link is not reached.
  EXPECT_EQ(lf.FrameLinesReader(3, 50, &hash),
            (std::vector<std::string>{a.substr(0, a.size() - 1)}));
  EXPECT_TRUE(hash);
}

TEST(Links, TheEditorRuleStopsAtAnyLineBeginningWithHash) {
  TestPlatform tp;
  // The literals are split after \x11 because "a" and "b" are hex digits and would be read as part
  // of the escape.
  tp.WriteFile("E.LNK",
               "#\r\n1@\x11"
               "a|2\r\n#comment\r\n1@\x11"
               "b|3\r\n");
  LinkFile lf;
  ASSERT_EQ(lf.Open(tp.platform().fs, "E.LNK"), 0);
  EXPECT_EQ(lf.FrameLinesEditor(3), (std::vector<std::string>{"1@\x11"
                                                              "a|2"}));
  // The listing stops at a line that is just "#", as in the tests above, but takes "#comment" as
  // an ordinary line and runs on to the file's end.
  EXPECT_EQ(lf.FrameLinesListing(3, 50), (std::vector<std::string>{"1@\x11"
                                                                   "a|2",
                                                                   "#comment",
                                                                   "1@\x11"
                                                                   "b|3"}));
}

TEST(Links, RebuildLocationFileFollowsTheGroupsAndKeepsOtherRecords) {
  TestPlatform tp;
  // Frame 4 keeps its old value; frame 9 does not exist and must not grow the file.
  tp.WriteFile("R.LNK",
               "#\r\n1@\x11"
               "a|2\r\n#\r\n3@\x11"
               "b|1\r\n#\r\n9@\x11"
               "c|1\r\n#\r\n");
  // Five records of four bytes: 0, 7, 0, 0 and 42. The explicit length keeps the zero bytes, at
  // which a C string would end.
  tp.WriteFile("R.LOC", std::string("\0\0\0\0\x07\0\0\0\0\0\0\0\0\0\0\0\x2A\0\0\0", 20));
  RebuildLocationFile(tp.platform().fs, "R.LNK", "R.LOC");
  // Frame 1's stale 7 becomes 3. Its 8-byte line ends at 11 and the next "#\r\n" at 14, so frame 3
  // gets 0x0E.
  EXPECT_EQ(tp.ReadFile("R.LOC"),
            std::string("\0\0\0\0\x03\0\0\0\0\0\0\0\x0E\0\0\0\x2A\0\0\0", 20));
}

TEST(Links, LocationFileAppendAndWrite) {
  TestPlatform tp;
  LocationFile loc;
  ASSERT_EQ(loc.Create(tp.platform().fs, "N.LOC"), 0);
  loc.Append(0);
  loc.Append(0);
  loc.Write(1, 0x01020304);
  // Appended records may still be in memory, so the file is closed before its bytes are compared.
  loc.Close();
  EXPECT_EQ(tp.ReadFile("N.LOC"), std::string("\0\0\0\0\x04\x03\x02\x01", 8));
}

}  // namespace
}  // namespace fv::docstore
