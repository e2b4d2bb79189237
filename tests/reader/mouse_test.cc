// The mouse in the reader, driven through its entry with scripted mouse events: links
// clicked, the wheel, the title's "F1 = HELP", the right click back, a row of each list
// chosen by a click (and a click past the last row doing nothing), and --no-mouse.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "docstore/links.h"
#include "reader/reader.h"
#include "reader/reader_scenario.h"
#include "support/docstore_fixtures.h"
#include "support/test_platform.h"

namespace fv::reader {
namespace {

using docstore::DocumentLinkLine;
using docstore::ProgramLinkLine;
using docstore::TextLinkLine;
using testing::DocumentLinkMarkup;
using testing::FixtureDocument;
using testing::FixtureFrame;
using testing::ProgramLinkMarkup;
using testing::TestPlatform;
using testing::TextLinkMarkup;

// Frame 1's first row (screen row 3): "See " Setup at 5..11 (text 6..10), " or " Date at
// 16..21 (text 17..20), " or " Notes at 26..32 (text 27..31).
const std::string kLinksRow = "See " + TextLinkMarkup("Setup") + " or " +
                              ProgramLinkMarkup("Date") + " or " + DocumentLinkMarkup("Notes");

// Record 1 "Guide": frame 1 with a text, a program and a document link, frame 2 with a link
// back, frame 3 plain, an index; record 2 "Notes"; record 3 deleted.
void Install(TestPlatform& tp) {
  FixtureDocument guide;
  guide.base_name = "GUIDE";
  guide.frames = {
      {{kLinksRow, "plain text"}}, {{"setup frame " + TextLinkMarkup("Back")}}, {{"third frame"}}};
  guide.links = {{1,
                  {TextLinkLine(1, "Setup", 2), ProgramLinkLine(1, "Date", "date"),
                   DocumentLinkLine(1, "Notes")}},
                 {2, {TextLinkLine(2, "Back", 1)}}};
  guide.index_lines = {"SETUP:2", "THIRD:3"};
  FixtureDocument notes;
  notes.base_name = "NOTES";
  notes.frames = {{{"notes frame"}}};
  testing::WriteCatalogue(tp, {WriteDocument(tp, guide, "Guide"), WriteDocument(tp, notes, "Notes"),
                               testing::MakeEntry(docstore::kDeleted, "", "GONE")});
}

TEST(MouseTest, AClickOnALinkFollowsItAndElsewhereDoesNothing) {
  {
    // Anywhere on a text link, its markers too, lands on its target.
    for (int col : {5, 6, 10, 11}) {
      TestPlatform tp;
      Install(tp);
      RunUntilIdle(tp, "1 Enter Click(" + std::to_string(col) + ",3)");
      EXPECT_EQ(tp.Row(3), "setup frame " + TextLinkMarkup("Back")) << col;
      EXPECT_TRUE(tp.mouse_enabled());
    }
  }
  {
    // Plain text, an empty row, the row below the frame: nothing moves, nothing is said.
    TestPlatform tp;
    Install(tp);
    RunUntilIdle(tp, "1 Enter Click(2,3) Click(13,3) Click(3,4) Click(3,15) Click(3,24)");
    EXPECT_EQ(tp.Row(1), kTitleRow);
    EXPECT_EQ(tp.Row(3), kLinksRow);
    EXPECT_EQ(tp.beeps(), 0);
    // The first link is still the highlighted one.
    EXPECT_EQ(tp.Attr(6, 3), kReverse);
    EXPECT_EQ(tp.Attr(17, 3), kNormal);
  }
  {
    // A program link runs its command.
    TestPlatform tp;
    Install(tp);
    RunUntilIdle(tp, "1 Enter Click(18,3)");
    EXPECT_EQ(tp.child_commands(), std::vector<std::string>{"/Cdate"});
    // Back on the frame, the link clicked is the highlighted one.
    EXPECT_EQ(tp.Attr(17, 3), kReverse);
    EXPECT_EQ(tp.Attr(6, 3), kNormal);
  }
  {
    // A document link opens the other document; a right click goes back to the frame the
    // link was on, and at the first document a right click leaves as Esc does.
    TestPlatform tp;
    Install(tp);
    RunUntilIdle(tp, "1 Enter Click(28,3)");
    EXPECT_EQ(tp.Row(3), "notes frame");
    RunUntilIdle(tp, "1 Enter Click(28,3) RightClick(70,20)");
    EXPECT_EQ(tp.Row(3), kLinksRow);
    // The reader ends at the press; the release has no one left to reach.
    RunToEnd(tp, "1 Enter Click(28,3) RightClick(40,12) Mouse(right,press,40,12)");
    EXPECT_EQ(tp.Row(1), "");
  }
}

TEST(MouseTest, TheWheelTurnsTheFrames) {
  TestPlatform tp;
  Install(tp);
  RunUntilIdle(tp, "1 Enter WheelDown");
  EXPECT_EQ(tp.Row(3), "setup frame " + TextLinkMarkup("Back"));
  TestPlatform back;
  Install(back);
  RunUntilIdle(back, "1 Enter WheelDown WheelDown(3,20) WheelUp");
  EXPECT_EQ(back.Row(3), "setup frame " + TextLinkMarkup("Back"));
  TestPlatform ring;
  Install(ring);
  // Up from frame 1 goes round to the last frame, as PgUp does.
  RunUntilIdle(ring, "1 Enter WheelUp");
  EXPECT_EQ(ring.Row(3), "third frame");
}

TEST(MouseTest, AClickOnTheTitlesHelpOpensTheHelp) {
  {
    TestPlatform tp;
    Install(tp);
    tp.WriteFile("fvread.doc", "");
    RunUntilIdle(tp, "1 Enter Click(60,1) Click(70,1) Click(80,1) Click(71,1)");
    EXPECT_EQ(tp.child_commands(), std::vector<std::string>{"/Cfvread fvread.doc 1"});
  }
  {
    TestPlatform tp;
    Install(tp);
    tp.WriteFile("fvread.doc", "");
    RunUntilIdle(tp, "1 Enter Click(79,1)");
    EXPECT_EQ(tp.child_commands(), std::vector<std::string>{"/Cfvread fvread.doc 1"});
  }
  {
    // The short title has no "F1 = HELP" to click on.
    TestPlatform tp;
    Install(tp);
    tp.WriteFile("fvread.doc", "");
    RunUntilIdle(tp, "1 Enter C-F2 x Click(75,1)");
    EXPECT_EQ(tp.Row(1), "Folivane Reader");
    EXPECT_TRUE(tp.child_commands().empty());
  }
}

TEST(MouseTest, AClickOnTheCatalogueListChoosesItsRow) {
  {
    TestPlatform tp;
    Install(tp);
    RunUntilIdle(tp, "Click(3,4)");
    EXPECT_EQ(tp.Row(3), "notes frame");
  }
  {
    // Past the last row, on the prompt or the title: nothing; a deleted record is refused
    // as its typed number is; a typed number still works.
    TestPlatform tp;
    Install(tp);
    RunUntilIdle(tp, "Click(3,6) Click(3,7) Click(3,1) Click(3,22)");
    EXPECT_EQ(tp.Row(7), "Select :");
    RunUntilIdle(tp, "Click(3,5)");
    EXPECT_EQ(tp.Row(7), "Select : 3  Document Is Deleted");
    EXPECT_EQ(tp.beeps(), 1);
  }
  {
    TestPlatform tp;
    Install(tp);
    RunUntilIdle(tp, "Click(3,5) 1 Enter");
    EXPECT_EQ(tp.Row(3), kLinksRow);
  }
  {
    // A right click gives up the choice, as Esc does.
    TestPlatform tp;
    Install(tp);
    RunToEnd(tp, "Mouse(right,press,3,3)");
    EXPECT_EQ(tp.Row(3), "");
  }
}

TEST(MouseTest, TheWheelTurnsTheCataloguesPages) {
  TestPlatform tp;
  std::vector<docstore::CatalogueEntry> entries;
  for (int n = 1; n <= 40; ++n)
    entries.push_back(testing::MakeEntry("Doc " + std::to_string(n), "", "D"));
  testing::WriteCatalogue(tp, entries);
  RunUntilIdle(tp, "WheelUp WheelDown");
  EXPECT_EQ(tp.Row(3), "19. Doc 19");
  RunUntilIdle(tp, "WheelDown WheelDown WheelDown");
  EXPECT_EQ(tp.Row(3), "37. Doc 37");
  EXPECT_EQ(tp.Row(6), "40. Doc 40");
  // Up goes back one page (PgUp goes to the first); past the first page it stays.
  RunUntilIdle(tp, "WheelDown WheelDown WheelUp");
  EXPECT_EQ(tp.Row(3), "19. Doc 19");
  RunUntilIdle(tp, "WheelDown WheelDown WheelUp WheelUp WheelUp");
  EXPECT_EQ(tp.Row(3), "1. Doc 1");
  // A click chooses the row of the page shown; past record 40 there is none.
  RunUntilIdle(tp, "WheelDown WheelDown Click(3,7)");
  EXPECT_EQ(tp.Row(8), "Select :");
  RunUntilIdle(tp, "WheelDown WheelDown Click(3,7) Mouse(left,press,3,4)");
  EXPECT_EQ(tp.Row(1), "File Not Found - Press A Key");  // record 38 names no files
}

// Guide's history after Setup and Back: two entries.
const char kTwoLinks[] = "1 Enter Click(7,3) Click(14,3) ";

TEST(MouseTest, AClickOnAHistoryRowFollowsIt) {
  for (const char* list : {"A-F2", "h"}) {
    {
      TestPlatform tp;
      Install(tp);
      RunUntilIdle(tp, std::string(kTwoLinks) + list);
      ASSERT_NE(tp.Row(4).find("Back"), std::string::npos) << list;
      RunUntilIdle(tp, std::string(kTwoLinks) + list + " Click(5,5) Click(5,3)");
      EXPECT_EQ(tp.Row(3), "setup frame " + TextLinkMarkup("Back")) << list;
    }
    {
      // The wheel moves the selection; a right click closes the list as Esc does.
      TestPlatform tp;
      Install(tp);
      RunUntilIdle(tp, std::string(kTwoLinks) + list + " WheelUp");
      EXPECT_EQ(tp.Attr(3, 3), kReverse) << list;
      EXPECT_EQ(tp.Attr(3, 4), kNormal) << list;
      RunUntilIdle(tp, std::string(kTwoLinks) + list + " WheelUp RightClick(5,3)");
      EXPECT_EQ(tp.Row(3), kLinksRow) << list;
    }
  }
}

TEST(MouseTest, AClickOnAnIndexRowJumpsToItsFrame) {
  for (const char* list : {"A-F10", "I"}) {
    TestPlatform tp;
    Install(tp);
    RunUntilIdle(tp, std::string("1 Enter ") + list + " Click(3,5) Click(3,4)");
    EXPECT_EQ(tp.Row(3), "third frame") << list;
  }
}

TEST(MouseTest, AClickOnARowOfTheLinkListFollowsThatLink) {
  {
    TestPlatform tp;
    Install(tp);
    RunUntilIdle(tp, "1 Enter l");
    ASSERT_EQ(tp.Row(4), "Date \x1A runs: date");
    // Past the last row nothing happens and the list stays.
    RunUntilIdle(tp, "1 Enter l Click(3,6) WheelDown");
    EXPECT_EQ(tp.Row(4), "Date \x1A runs: date");
    RunUntilIdle(tp, "1 Enter l Click(3,6) WheelDown Click(3,3)");
    EXPECT_EQ(tp.Row(3), "setup frame " + TextLinkMarkup("Back"));
  }
  {
    TestPlatform tp;
    Install(tp);
    RunUntilIdle(tp, "1 Enter l Click(30,4)");
    EXPECT_EQ(tp.child_commands(), std::vector<std::string>{"/Cdate"});
    EXPECT_EQ(tp.Attr(17, 3), kReverse);
  }
  {
    TestPlatform tp;
    Install(tp);
    RunUntilIdle(tp, "1 Enter l Click(3,5)");
    EXPECT_EQ(tp.Row(3), "notes frame");
  }
  {
    // A right click or a key closes it without following.
    TestPlatform tp;
    Install(tp);
    RunUntilIdle(tp, "1 Enter l RightClick(3,3)");
    EXPECT_EQ(tp.Row(3), kLinksRow);
    EXPECT_EQ(tp.Row(1), kTitleRow);
  }
}

TEST(MouseTest, AClickOnAFrameMapRowOpensThatFrame) {
  TestPlatform tp;
  Install(tp);
  RunUntilIdle(tp, "1 Enter m Click(3,6) Click(3,5)");
  EXPECT_EQ(tp.Row(3), "third frame");
  TestPlatform wheel;
  Install(wheel);
  // Three rows a notch, as far as the map goes.
  RunUntilIdle(wheel, "1 Enter m WheelDown Enter");
  EXPECT_EQ(wheel.Row(3), "third frame");
}

TEST(MouseTest, AClickOnASearchFindReadsIt) {
  TestPlatform tp;
  Install(tp);
  RunUntilIdle(tp, "1 Enter S 'frame' Enter");
  ASSERT_EQ(tp.Row(5).substr(0, 5), "Notes");
  RunUntilIdle(tp, "1 Enter S 'frame' Enter Click(3,7) Click(3,5)");
  EXPECT_EQ(tp.Row(3), "notes frame");
  // Back from it, the list again; a right click closes it.
  RunUntilIdle(tp, "1 Enter S 'frame' Enter Click(3,5) RightClick(3,3)");
  EXPECT_EQ(tp.Row(5).substr(0, 5), "Notes");
  RunUntilIdle(tp, "1 Enter S 'frame' Enter Click(3,5) RightClick(3,3) RightClick(3,3)");
  EXPECT_EQ(tp.Row(3), kLinksRow);
}

TEST(MouseTest, AClickEndsAPressAKeyMessageAndNothingMore) {
  TestPlatform tp;
  Install(tp);
  // Enter on the frame without links: "Not A Link - Press A Key"; the click answers it, and
  // its release reaches the frame as nothing.
  RunUntilIdle(tp, "1 Enter PgUp Enter");
  ASSERT_EQ(tp.Row(1).substr(0, 24), "Not A Link - Press A Key");
  RunUntilIdle(tp, "1 Enter PgUp Enter Click(3,15)");
  EXPECT_EQ(tp.Row(1), kTitleRow);
  EXPECT_EQ(tp.Row(3), "third frame");
  RunUntilIdle(tp, "1 Enter PgUp Enter Click(3,15) WheelDown");
  EXPECT_EQ(tp.Row(3), kLinksRow);
}

TEST(MouseTest, AMessageAClickBroughtStaysUntilTheNextClickOrKey) {
  TestPlatform tp;
  FixtureDocument doc;
  doc.base_name = "FAR";
  doc.frames = {{{TextLinkMarkup("Far")}}};
  doc.links = {{1, {TextLinkLine(1, "Far", 9)}}};
  testing::WriteCatalogue(tp, {WriteDocument(tp, doc, "Far")});
  // Neither the click's release nor the wheel answers it.
  RunUntilIdle(tp, "1 Enter Click(2,3) WheelDown");
  EXPECT_EQ(tp.Row(1), "Frame 9 Does Not Exist - Press A Key");
  RunUntilIdle(tp, "1 Enter Click(2,3) WheelDown Click(40,12)");
  EXPECT_EQ(tp.Row(1), kTitleRow);
  EXPECT_EQ(tp.Row(3), TextLinkMarkup("Far"));
}

TEST(MouseTest, TheMouseRunsTheKeysCommandsWithTheirWarnings) {
  TestPlatform tp;
  FixtureDocument doc;
  doc.base_name = "SELF";
  doc.frames = {{{TextLinkMarkup("Self"), "plain"}}, {{"two"}}};
  doc.links = {{1, {TextLinkLine(1, "Self", 1)}}};
  testing::WriteCatalogue(tp, {WriteDocument(tp, doc, "Self")});
  const std::string full = "1 Enter " + Repeat("Enter", 100) + "x x ";
  // With a full history every key is followed by the warning; a click on plain text is no
  // key, and the wheel is PgDn, whose page comes after the warning.
  RunUntilIdle(tp, full + "Click(3,4)");
  EXPECT_EQ(tp.Row(1), kTitleRow);
  RunUntilIdle(tp, full + "Click(3,4) WheelDown");
  EXPECT_EQ(tp.Row(1), "History Array is Full - Press A Key");
  EXPECT_EQ(tp.Row(3), TextLinkMarkup("Self"));
  RunUntilIdle(tp, full + "Click(3,4) WheelDown x x");
  EXPECT_EQ(tp.Row(3), "two");
}

TEST(MouseTest, WithoutTheMouseClicksDoNothing) {
  {
    TestPlatform tp;
    Install(tp);
    RunUntilIdle(tp, "Click(3,4) 1 Enter Click(7,3) WheelDown", {"--no-mouse"});
    EXPECT_FALSE(tp.mouse_enabled());
    EXPECT_EQ(tp.Row(3), kLinksRow);  // catalogue mode: the flag is no file argument
  }
  {
    TestPlatform tp;
    Install(tp);
    tp.env().Set("FV_MOUSE", "0");
    RunUntilIdle(tp, "1 Enter Click(7,3)");
    EXPECT_FALSE(tp.mouse_enabled());
    EXPECT_EQ(tp.Row(3), kLinksRow);
  }
  {
    // The help's reader is told to leave the mouse alone too.
    TestPlatform tp;
    Install(tp);
    tp.WriteFile("fvread.doc", "");
    std::string mouse_for_help;
    tp.on_child = [&](const std::string&) {
      mouse_for_help = tp.env().Get("FV_MOUSE").value_or("");
    };
    RunUntilIdle(tp, "1 Enter F1", {"--no-mouse"});
    EXPECT_EQ(mouse_for_help, "0");
  }
}

}  // namespace
}  // namespace fv::reader
