// The link listing of a frame and links to other documents, through fvedit and fvnew: the
// catalogue list and its pages, the inserted link text and definition line, and refusals.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "docstore/links.h"
#include "docstore/records.h"
#include "editor/editor.h"
#include "editor/editor_scenario.h"
#include "support/docstore_fixtures.h"
#include "support/test_platform.h"

namespace fv::editor {
namespace {

using testing::FixtureFrame;
using testing::TestPlatform;

const std::string kMarker = "\xF0";
const std::string kManualLink = kMarker + "Manual" + kMarker;

// Document 1 ("Test Document") with one frame holding `line`, in a catalogue of `records`
// records: record 3 is "Manual", every other one "Doc n".
void InstallWithCatalogue(TestPlatform& tp, const std::string& line, int records = 5) {
  const docstore::CatalogueEntry doc = InstallDocument(tp, {{{line}}});
  std::vector<docstore::CatalogueEntry> entries = {doc};
  for (int n = 2; n < records; ++n) {
    entries.push_back(testing::MakeEntry(n == 3 ? "Manual" : "Doc " + std::to_string(n), "",
                                         "D" + std::to_string(n)));
  }
  testing::WriteCatalogue(tp, entries);
}

TEST(LinkToDocumentTest, CatalogueListPagesOfEighteen) {
  struct Case {
    const char* keys;
    int first, last;
  };
  const Case cases[] = {
      {"", 1, 18},
      {"PgDn", 19, 36},
      {"PgDn PgDn", 37, 39},
      {"PgDn PgDn PgDn", 37, 39},  // nothing after the last page
      {"PgDn PgDn PgUp", 1, 18},
      {"PgDn Down End F1", 19, 36},  // other extended keys do nothing
  };
  for (const Case& c : cases) {
    TestPlatform tp;
    InstallWithCatalogue(tp, "Some text", 40);
    EditUntilIdle(tp, std::string("C-F5 y ") + c.keys);
    const int rows = c.last - c.first + 1;
    for (int r = 1; r <= rows; ++r) {
      const int n = c.first + r - 1;
      const std::string description = n == 1   ? "Test Document"
                                      : n == 3 ? "Manual"
                                               : "Doc " + std::to_string(n);
      EXPECT_EQ(BodyRow(tp, r), std::to_string(n) + ". " + description) << c.keys;
    }
    EXPECT_EQ(BodyRow(tp, rows + 1), "") << c.keys;
    EXPECT_EQ(BodyRow(tp, rows + 2), "Link To :") << c.keys;
    EXPECT_EQ(tp.Row(1), "Current Document is : Test Document") << c.keys;
  }
}

TEST(LinkToDocumentTest, TypedTextIsEchoedAndSurvivesAPageChangeOutOfSight) {
  TestPlatform tp;
  InstallWithCatalogue(tp, "Some text", 40);
  EditUntilIdle(tp, "C-F5 y '2'");
  EXPECT_EQ(BodyRow(tp, 20), "Link To : 2");
  EXPECT_EQ(tp.CursorCol(), 12);
  EXPECT_EQ(tp.CursorRow(), 22);

  // After PgDn the 2 is no longer shown, but it is still the start of the number.
  TestPlatform tp2;
  InstallWithCatalogue(tp2, "Some text", 40);
  EditUntilIdle(tp2, "C-F5 y '2' PgDn");
  EXPECT_EQ(BodyRow(tp2, 20), "Link To :");
  EXPECT_EQ(tp2.CursorCol(), 11);

  TestPlatform tp3;
  InstallWithCatalogue(tp3, "Some text", 40);
  EditToEnd(tp3, "C-F5 y '2' PgDn '0' Enter Enter F10 y");
  EXPECT_EQ(StoredFrame(tp3, 1).lines[0], kMarker + "Doc 20" + kMarker + "Some text");
  EXPECT_EQ(tp3.ReadFile("1.LNK"), "#\r\n1@" + kMarker + "Doc 20\r\n");
}

TEST(LinkToDocumentTest, TheCurrentDocumentAndADeletedRecordAreChosenLikeAnyOther) {
  struct Case {
    const char* typed;
    const char* description;
  };
  for (const Case& c : {Case{"'1'", "Test Document"}, Case{"'2'", "DELETED"}}) {
    TestPlatform tp;
    const docstore::CatalogueEntry doc = InstallDocument(tp, {{{"See"}}});
    testing::WriteCatalogue(tp, {doc, testing::MakeEntry("DELETED", "", "OLD")});
    EditToEnd(tp, std::string("End C-F5 y ") + c.typed + " Enter Enter F10 y");
    EXPECT_EQ(StoredFrame(tp, 1).lines[0], "See" + kMarker + c.description + kMarker) << c.typed;
    EXPECT_EQ(tp.ReadFile("1.LNK"), "#\r\n1@" + kMarker + c.description + "\r\n") << c.typed;
  }
}

TEST(LinkToDocumentTest, ChosenRecordInsertsItsDescriptionAtTheCursor) {
  // In fvedit: the frame at once, the link file at the session end.
  TestPlatform tp;
  InstallWithCatalogue(tp, "See here");
  EditUntilIdle(tp, "Right Right Right Right C-F5 y '3' Enter");
  EXPECT_EQ(tp.Row(1), "Document Link Added - Press A Key To Continue");

  TestPlatform tp2;
  InstallWithCatalogue(tp2, "See here");
  EditToEnd(tp2, "Right Right Right Right C-F5 y '3' Enter Enter F10 y");
  EXPECT_EQ(StoredFrame(tp2, 1).lines[0], "See " + kManualLink + "here");
  EXPECT_EQ(tp2.ReadFile("1.LNK"), "#\r\n1@" + kMarker + "Manual\r\n");
  EXPECT_EQ(StoredLocations(tp2), (std::vector<int32_t>{0, 3}));
}

TEST(LinkToDocumentTest, CursorReturnsToTheFirstMarker) {
  TestPlatform tp;
  InstallWithCatalogue(tp, "See here");
  EditUntilIdle(tp, "Right Right Right Right C-F5 y '3' Enter Enter");
  EXPECT_EQ(BodyRow(tp, 1), "See " + kManualLink + "here");
  EXPECT_EQ(tp.Row(1).substr(0, 11), " Edit Mode ");
  EXPECT_EQ(tp.CursorCol(), 5);
  EXPECT_EQ(tp.CursorRow(), 3);
}

TEST(LinkToDocumentTest, LineLengthLimitAndReplacementNearTheEnd) {
  // 74 characters take a link (here it covers the 8 characters after the cursor); 75 do not.
  const std::string line74(74, 'a');
  TestPlatform tp;
  InstallWithCatalogue(tp, line74);
  EditToEnd(tp, "C-F5 y '3' Enter Enter F10 y");
  EXPECT_EQ(StoredFrame(tp, 1).lines[0], kManualLink + line74.substr(8));

  TestPlatform tp2;
  InstallWithCatalogue(tp2, line74 + "b");
  EditUntilIdle(tp2, "C-F5 y");
  EXPECT_EQ(tp2.Row(1).substr(0, 11), " Edit Mode ");
  EXPECT_EQ(BodyRow(tp2, 1), line74 + "b");

  // 70 characters and Manual: 78 in all, so the link replaces the 8 characters after it.
  const std::string line70 = "0123456789" + std::string(60, 'x');
  TestPlatform tp3;
  InstallWithCatalogue(tp3, line70);
  EditToEnd(tp3, Repeat("Right", 10) + "C-F5 y '3' Enter Enter F10 y");
  const std::string stored = StoredFrame(tp3, 1).lines[0];
  EXPECT_EQ(stored, line70.substr(0, 10) + kManualLink + line70.substr(18));

  // Shorter, and the rest of the line moves right.
  TestPlatform tp4;
  InstallWithCatalogue(tp4, std::string(69, 'y'));
  EditToEnd(tp4, "Right C-F5 y '3' Enter Enter F10 y");
  EXPECT_EQ(StoredFrame(tp4, 1).lines[0], "y" + kManualLink + std::string(68, 'y'));
}

TEST(LinkToDocumentTest, RefusedChoicesInsertNothing) {
  struct Case {
    const char* keys;
    const char* message;  // nullptr: no message, back to editing
  };
  const Case cases[] = {
      {"'0' Enter", "No Such Document - Press A Key To Continue"},
      {"'5' Enter", "No Such Document - Press A Key To Continue"},  // past the last record
      {"'x' Enter", "No Such Document - Press A Key To Continue"},
      {"Enter", "No Such Document - Press A Key To Continue"},  // nothing typed: 0
      {"'3' Esc", nullptr},
  };
  for (const Case& c : cases) {
    TestPlatform tp;
    InstallWithCatalogue(tp, "See here");
    EditUntilIdle(tp, std::string("C-F5 y ") + c.keys);
    if (c.message != nullptr) {
      EXPECT_EQ(tp.Row(1), c.message) << c.keys;
    } else {
      EXPECT_EQ(tp.Row(1).substr(0, 11), " Edit Mode ") << c.keys;
    }
    EXPECT_EQ(BodyRow(tp, 1), "See here") << c.keys;

    TestPlatform tp2;
    InstallWithCatalogue(tp2, "See here");
    EditToEnd(tp2, std::string("C-F5 y ") + c.keys + (c.message ? " Enter" : "") + " F10 y");
    EXPECT_EQ(StoredFrame(tp2, 1).lines[0], "See here") << c.keys;
    EXPECT_EQ(tp2.ReadFile("1.LNK"), "0\r\n") << c.keys;
  }
  // The question answered no.
  TestPlatform tp;
  InstallWithCatalogue(tp, "See here");
  EditUntilIdle(tp, "C-F5 n");
  EXPECT_EQ(tp.Row(1).substr(0, 11), " Edit Mode ");
}

TEST(LinkToDocumentTest, FullLinkListRefusesAfterTheQuestion) {
  // Frame 2's group of `lines` lines; F9 on its link L0 takes them all into the session.
  auto install = [](TestPlatform& tp, int lines) {
    std::vector<std::string> group;
    for (int i = 0; i < lines; ++i)
      group.push_back(docstore::TextLinkLine(2, "L" + std::to_string(i), 1));
    const docstore::CatalogueEntry doc =
        InstallDocument(tp, {{{"one"}}, {{testing::TextLinkMarkup("L0") + " more"}}}, {{2, group}});
    testing::WriteCatalogue(tp, {doc, testing::MakeEntry("Manual", "", "MAN")});
  };
  struct Case {
    int lines;
    const char* keys;
    const char* row;
  };
  const Case cases[] = {
      {100, "PgDn F9 y C-F5", "Link To Another Document (y/n) ?"},
      {100, "PgDn F9 y C-F5 y", "Link Array is Full - Press A Key"},
      {100, "PgDn F9 y C-F5 y Enter",
       "Save & Exit Current Session Before Adding More Links - Press A Key"},
      // Fewer than 100 in the session, but the frame's 125 and the new one do not fit.
      {125, "PgDn C-F5 y", "Link Array is Full - Press A Key"},
  };
  for (const Case& c : cases) {
    TestPlatform tp;
    install(tp, c.lines);
    EditUntilIdle(tp, c.keys);
    EXPECT_EQ(tp.Row(1), c.row) << c.keys;
  }
  TestPlatform tp;
  install(tp, 125);
  const std::string lnk = tp.ReadFile("1.LNK");
  EditToEnd(tp, "PgDn C-F5 y Enter Enter F10 y");
  EXPECT_EQ(StoredFrame(tp, 2).lines[0], testing::TextLinkMarkup("L0") + " more");
  EXPECT_EQ(tp.ReadFile("1.LNK"), lnk);
}

TEST(LinkToDocumentTest, LinkThatWouldLoseItsEndOrCoverALinkIsRefused) {
  // A description that would put the closing marker past column 80.
  TestPlatform tp;
  const docstore::CatalogueEntry doc = InstallDocument(tp, {{{"abcdefghij"}}});
  testing::WriteCatalogue(tp, {doc, testing::MakeEntry(std::string(70, 'L'), "", "L")});
  EditToEnd(tp, "End C-F5 y '2' Enter Enter F10 y");
  EXPECT_EQ(StoredFrame(tp, 1).lines[0], "abcdefghij");
  EXPECT_EQ(tp.ReadFile("1.LNK"), "0\r\n");

  TestPlatform tp2;
  const docstore::CatalogueEntry doc2 = InstallDocument(tp2, {{{"abcdefghij"}}});
  testing::WriteCatalogue(tp2, {doc2, testing::MakeEntry(std::string(70, 'L'), "", "L")});
  EditUntilIdle(tp2, "End C-F5 y '2' Enter");
  EXPECT_EQ(tp2.Row(1), "Document Description Too Long For This Line - Press A Key");
  EXPECT_EQ(BodyRow(tp2, 1), "abcdefghij");

  // Replacing the characters after the cursor would take the start of a text link.
  const std::string line = "0123456789" + testing::TextLinkMarkup("Intro") + std::string(53, 'x');
  TestPlatform tp3;
  InstallDocument(tp3, {{{line}}}, {{1, {docstore::TextLinkLine(1, "Intro", 1)}}});
  EditUntilIdle(tp3, Repeat("Right", 10) + "C-F5 y '1' Enter");
  EXPECT_EQ(tp3.Row(1), "The Link Would Cover Another Link - Press A Key");
  EXPECT_EQ(BodyRow(tp3, 1), line);
}

TEST(ShowFrameLinksTest, LinkFileLinesOfTheFrameInFvedit) {
  std::vector<FixtureFrame> frames = {{{"One"}}, {{"Two"}}};
  const std::vector<std::string> lines = {docstore::TextLinkLine(2, "A", 1),
                                          docstore::ProgramLinkLine(2, "B", "ls"),
                                          docstore::DocumentLinkLine(2, "Manual")};
  const std::map<int32_t, std::vector<std::string>> links = {
      {1, {docstore::TextLinkLine(1, "Z", 2)}}, {2, lines}};
  TestPlatform tp;
  InstallDocument(tp, frames, links);
  EditUntilIdle(tp, "PgDn C-F2");
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(BodyRow(tp, r), lines[static_cast<size_t>(r - 1)]);
  EXPECT_EQ(BodyRow(tp, 4), "");
  EXPECT_EQ(tp.Row(1), "Links:Frame 2");
  EXPECT_EQ(tp.screen().cursor_shape(), platform::CursorShape::kHidden);

  // After the key the frame is back with the cursor.
  TestPlatform tp2;
  InstallDocument(tp2, frames, links);
  EditUntilIdle(tp2, "PgDn C-F2 Enter");
  EXPECT_EQ(BodyRow(tp2, 1), "Two");
  EXPECT_EQ(BodyRow(tp2, 2), "");
  EXPECT_EQ(tp2.Row(1).substr(0, 11), " Edit Mode ");
  EXPECT_NE(tp2.screen().cursor_shape(), platform::CursorShape::kHidden);
  TestPlatform at_end;  // the cursor goes back to its place
  InstallDocument(at_end, frames, links);
  EditUntilIdle(at_end, "PgDn End C-F2 Enter");
  EXPECT_EQ(at_end.CursorCol(), 4);
  EXPECT_EQ(at_end.CursorRow(), 3);

  // A frame without links.
  TestPlatform tp3;
  InstallDocument(tp3, {{{"One"}}, {{"Two"}}, {{"Three"}}}, links);
  EditUntilIdle(tp3, "PgDn PgDn C-F2");
  EXPECT_EQ(tp3.Row(1), "No Links For This Frame - Press A Key To Continue");
}

TEST(ShowFrameLinksTest, RecordNamingAnEmptyGroupListsNoLinesButTheFrame) {
  // Frame 2's location record points at the "#" that ends frame 1's group: a listing of
  // nothing, not the message of a frame without a record.
  const std::string line = docstore::TextLinkLine(1, "A", 2);
  TestPlatform tp;
  InstallDocument(tp, {{{"One"}}, {{"Two"}}}, {{1, {line}}});
  tp.WriteFile("1.LNK", "#\r\n" + line + "\r\n#\r\n");
  std::string locations(12, '\0');
  locations[4] = 3;
  locations[8] = static_cast<char>(3 + line.size() + 2);
  tp.WriteFile("1.LOC", locations);
  EditUntilIdle(tp, "PgDn C-F2");
  EXPECT_EQ(tp.Row(1), "Links:Frame 2");
  EXPECT_EQ(BodyRow(tp, 1), "");
}

TEST(ShowFrameLinksTest, MoreThanTwentyLinesScroll) {
  std::vector<std::string> lines;
  for (int k = 1; k <= 23; ++k)
    lines.push_back(docstore::TextLinkLine(1, "L" + std::to_string(k), 1));
  TestPlatform tp;
  InstallDocument(tp, {{{"One"}}}, {{1, lines}});
  EditUntilIdle(tp, "C-F2");
  EXPECT_EQ(BodyRow(tp, 1), lines[3]);
  EXPECT_EQ(BodyRow(tp, 20), lines[22]);
}

TEST(ShowFrameLinksTest, FrameWhoseLinesWereTakenShowsNoneUntilTheSessionEnds) {
  TestPlatform tp;
  const docstore::CatalogueEntry doc =
      InstallDocument(tp, {{{"A B C"}}},
                      {{1,
                        {docstore::TextLinkLine(1, "A", 1), docstore::TextLinkLine(1, "B", 1),
                         docstore::TextLinkLine(1, "C", 1)}}});
  testing::WriteCatalogue(tp, {doc, testing::MakeEntry("Manual", "", "MAN")});
  EditUntilIdle(tp, "End C-F5 y '2' Enter Enter C-F2");
  EXPECT_EQ(tp.Row(1), "No Links For This Frame - Press A Key To Continue");
}

TEST(ShowFrameLinksTest, SessionLinesOfTheFrameInFvnew) {
  TestPlatform tp;
  testing::WriteCatalogue(
      tp, {testing::MakeEntry("Manual", "", "MAN"), testing::MakeEntry("Guide", "", "GUI")});
  // One link on frame 1, two on frame 2, one more on frame 1.
  tp.Keys("'Notes' Enter Enter C-F5 y '1' Enter Enter C-Enter");
  tp.Keys("C-F5 y '1' Enter Enter End C-F5 y '2' Enter Enter PgUp End C-F5 y '2' Enter Enter");
  tp.Keys("PgDn C-F2");
  EXPECT_THROW(RunNew(tp.platform(), {}), testing::ScriptExhausted) << tp.Screen();
  EXPECT_EQ(BodyRow(tp, 1), "2@" + kMarker + "Manual");
  EXPECT_EQ(BodyRow(tp, 2), "2@" + kMarker + "Guide");
  EXPECT_EQ(BodyRow(tp, 3), "");
  EXPECT_EQ(tp.Row(1), "Links:Frame 2");

  // Frame 1's lines are not together: only the first of them is listed.
  TestPlatform tp2;
  testing::WriteCatalogue(
      tp2, {testing::MakeEntry("Manual", "", "MAN"), testing::MakeEntry("Guide", "", "GUI")});
  tp2.Keys("'Notes' Enter Enter C-F5 y '1' Enter Enter C-Enter");
  tp2.Keys("C-F5 y '1' Enter Enter End C-F5 y '2' Enter Enter PgUp End C-F5 y '2' Enter Enter");
  tp2.Keys("C-F2");
  EXPECT_THROW(RunNew(tp2.platform(), {}), testing::ScriptExhausted) << tp2.Screen();
  EXPECT_EQ(BodyRow(tp2, 1), "1@" + kMarker + "Manual");
  EXPECT_EQ(BodyRow(tp2, 2), "");
  EXPECT_EQ(tp2.Row(1), "Links:Frame 1");
}

}  // namespace
}  // namespace fv::editor
