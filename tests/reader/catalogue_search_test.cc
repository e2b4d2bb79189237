// "S", the search of every document of the catalogue, driven through the reader's entry with
// scripted keys: the list of finds as it fills, Esc stopping it, a find read at its frame and
// the way back to the list and out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docstore/catalogue.h"
#include "reader/reader.h"
#include "reader/reader_scenario.h"
#include "support/docstore_fixtures.h"
#include "support/test_platform.h"

namespace fv::reader {
namespace {

using testing::FixtureDocument;
using testing::FixtureFrame;
using testing::TestPlatform;

// A row of the list: description in 24 columns, the frame in 6, two blanks, the line.
std::string ListRow(const std::string& description, int frame, const std::string& line) {
  std::string place = description;
  place.resize(24, ' ');
  std::string number = std::to_string(frame);
  return place + std::string(6 - number.size(), ' ') + number + "  " + line;
}

// Records 1 Guide (in DOCS\), 2 deleted (naming Notes' files), 3 Notes.
void Install(TestPlatform& tp) {
  FixtureDocument guide;
  guide.directory = "DOCS\\";
  guide.base_name = "GUIDE";
  guide.frames = {{{"Welcome"}}, {{"nothing", "Setup comes first"}}, {{"the SETUP again"}}};
  FixtureDocument notes;
  notes.base_name = "NOTES";
  notes.frames = {{{"notes"}}, {{"", "", "", "a setup note"}}};
  testing::WriteCatalogue(
      tp, {WriteDocument(tp, guide, "Guide"), testing::MakeEntry(docstore::kDeleted, "", "NOTES"),
           WriteDocument(tp, notes, "Notes")});
}

TEST(CatalogueSearchScenario, FindsAreListedAndReadAtTheirFrameAndEscLeadsBack) {
  TestPlatform tp;
  Install(tp);
  RunUntilIdle(tp, "1 Enter S");
  EXPECT_EQ(tp.Row(1), "Search All Documents For :");

  RunUntilIdle(tp, "1 Enter S 'setup' Enter");
  EXPECT_EQ(tp.Row(1), "3 Found For setup - Enter Reads, Esc Returns");
  EXPECT_EQ(tp.Row(3), ListRow("Guide", 2, "Setup comes first"));
  EXPECT_EQ(tp.Row(4), ListRow("Guide", 3, "the SETUP again"));
  EXPECT_EQ(tp.Row(5), ListRow("Notes", 2, "a setup note"));
  EXPECT_EQ(tp.Row(6), "");
  // The first find is selected (the row in reverse, the text found in normal colours); in
  // the other rows the text found is in reverse.
  EXPECT_EQ(tp.Attr(1, 3), kReverse);
  EXPECT_EQ(tp.Attr(33, 3), kNormal);
  EXPECT_EQ(tp.Attr(37, 3), kNormal);
  EXPECT_EQ(tp.Attr(38, 3), kReverse);
  EXPECT_EQ(tp.Attr(1, 4), kNormal);
  EXPECT_EQ(tp.Attr(37, 4), kReverse);
  EXPECT_EQ(tp.Attr(41, 4), kReverse);
  EXPECT_EQ(tp.Attr(42, 4), kNormal);

  // Enter on the third find: Notes at frame 2, the text in reverse, the cursor on it.
  RunUntilIdle(tp, "1 Enter S 'setup' Enter Down Down Enter");
  EXPECT_EQ(tp.Row(1), kTitleRow);
  EXPECT_EQ(tp.Row(6), "a setup note");
  EXPECT_EQ(tp.Attr(2, 6), kNormal);
  EXPECT_EQ(tp.Attr(3, 6), kReverse);
  EXPECT_EQ(tp.Attr(7, 6), kReverse);
  EXPECT_EQ(tp.Attr(8, 6), kNormal);
  EXPECT_EQ(tp.CursorRow(), 6);
  EXPECT_EQ(tp.CursorCol(), 3);
  EXPECT_EQ(tp.Row(24), "Notes  Frame 2 of 2");

  // Esc there: back to the list, the same find selected; Esc again: the frame read before.
  RunUntilIdle(tp, "1 Enter S 'setup' Enter Down Down Enter Esc");
  EXPECT_EQ(tp.Row(1), "3 Found For setup - Enter Reads, Esc Returns");
  EXPECT_EQ(tp.Attr(1, 5), kReverse);
  EXPECT_EQ(tp.Attr(1, 3), kNormal);
  RunUntilIdle(tp, "1 Enter S 'setup' Enter Down Down Enter Esc Esc");
  EXPECT_EQ(tp.Row(1), kTitleRow);
  EXPECT_EQ(tp.Row(3), "Welcome");
  EXPECT_EQ(tp.Row(24), "Guide  Frame 1 of 3");
  // And one more Esc ends the reader as ever.
  RunToEnd(tp, "1 Enter S 'setup' Enter Down Down Enter Esc Esc Esc");
}

TEST(CatalogueSearchScenario, ReadingAFindKeepsTheReadersOwnSearchGoing) {
  TestPlatform tp;
  Install(tp);
  // "n" goes on with the same text in the document the find opened: Guide frame 3.
  RunUntilIdle(tp, "1 Enter S 'setup' Enter Enter n");
  EXPECT_EQ(tp.Row(3), "the SETUP again");
  EXPECT_EQ(tp.CursorCol(), 5);
  EXPECT_EQ(tp.Attr(5, 3), kReverse);
}

TEST(CatalogueSearchScenario, NothingFoundAndEmptyAnswers) {
  TestPlatform tp;
  Install(tp);
  RunUntilIdle(tp, "1 Enter S 'zzz' Enter");
  EXPECT_EQ(tp.Row(1), "zzz Not Found - Press A Key To Continue");
  RunUntilIdle(tp, "1 Enter S 'zzz' Enter Space");
  EXPECT_EQ(tp.Row(1), kTitleRow);
  EXPECT_EQ(tp.Row(3), "Welcome");
  // Esc or Enter on an empty prompt: nothing is searched, the reader reads on.
  RunUntilIdle(tp, "1 Enter S Esc");
  EXPECT_EQ(tp.Row(1), kTitleRow);
  RunToEnd(tp, "1 Enter S Enter Esc");
  // Esc on the text the prompt offers from the last search ends the prompt as well: no list,
  // no search again; Enter on it searches again.
  RunUntilIdle(tp, "1 Enter S 'setup' Enter Esc S Esc");
  EXPECT_EQ(tp.Row(1), kTitleRow) << tp.Screen();
  EXPECT_EQ(tp.Row(3), "Welcome");
  RunUntilIdle(tp, "1 Enter S 'setup' Enter Esc S Enter");
  EXPECT_EQ(tp.Row(1), "3 Found For setup - Enter Reads, Esc Returns");
}

TEST(CatalogueSearchScenario, AReaderStartedOnAFileFindsTheCatalogueOrSaysItHasNone) {
  {
    TestPlatform tp;
    Install(tp);
    // Started on Notes' file: the find in Guide is read, and the way back leads to the list
    // and then to Notes.
    const platform::Args args = {"NOTES.DOC", "2"};
    RunUntilIdle(tp, "S 'comes' Enter", args);
    EXPECT_EQ(tp.Row(3), ListRow("Guide", 2, "Setup comes first"));
    RunUntilIdle(tp, "S 'comes' Enter Enter", args);
    EXPECT_EQ(tp.Row(4), "Setup comes first");
    EXPECT_EQ(tp.Attr(7, 4), kReverse);
    RunUntilIdle(tp, "S 'comes' Enter Enter Esc Esc", args);
    EXPECT_EQ(tp.Row(6), "a setup note");
    RunToEnd(tp, "S 'comes' Enter Enter Esc Esc Esc", args);
  }
  {
    TestPlatform tp;
    FixtureDocument lone;
    lone.base_name = "LONE";
    lone.frames = {{{"alone"}}};
    WriteDocument(tp, lone, "Lone");
    RunUntilIdle(tp, "S", {"LONE.DOC"});
    EXPECT_EQ(tp.Row(1), "Can't Find DOCFILES.FV - Press A Key");
  }
}

// Document 1 holds `hits` frames with the text.
void InstallMany(TestPlatform& tp, int hits) {
  FixtureDocument doc;
  doc.base_name = "MANY";
  for (int f = 1; f <= hits; ++f) doc.frames.push_back({{"hit " + std::to_string(f)}});
  testing::WriteCatalogue(tp, {WriteDocument(tp, doc, "Many")});
}

TEST(CatalogueSearchScenario, TheListIsFilledOnlyAsFarAsItIsScrolled) {
  TestPlatform tp;
  InstallMany(tp, 300);
  RunUntilIdle(tp, "1 Enter S 'hit' Enter");
  EXPECT_EQ(tp.Row(1), "20 Found So Far For hit - Enter Reads, Esc Returns");
  EXPECT_EQ(tp.Row(22), ListRow("Many", 20, "hit 20"));
  // Down past the last row finds one more and scrolls; PgDn a page more.
  RunUntilIdle(tp, "1 Enter S 'hit' Enter " + Repeat("Down", 20));
  EXPECT_EQ(tp.Row(1), "21 Found So Far For hit - Enter Reads, Esc Returns");
  EXPECT_EQ(tp.Row(3), ListRow("Many", 2, "hit 2"));
  EXPECT_EQ(tp.Row(22), ListRow("Many", 21, "hit 21"));
  EXPECT_EQ(tp.Attr(1, 22), kReverse);
  RunUntilIdle(tp, "1 Enter S 'hit' Enter PgDn");
  EXPECT_EQ(tp.Row(1), "40 Found So Far For hit - Enter Reads, Esc Returns");
  EXPECT_EQ(tp.Row(3), ListRow("Many", 21, "hit 21"));
  EXPECT_EQ(tp.Attr(1, 3), kReverse);
  // PgUp comes back; Enter reads the find selected.
  RunUntilIdle(tp, "1 Enter S 'hit' Enter PgDn Down PgUp Enter");
  EXPECT_EQ(tp.Row(3), "hit 2");
  EXPECT_EQ(tp.Row(24), "Many  Frame 2 of 300");
}

TEST(CatalogueSearchScenario, EscWhileTheListFillsStopsTheSearchAndKeepsTheFinds) {
  TestPlatform tp;
  InstallMany(tp, 300);
  // Esc is typed once the third find shows, and then the keys of `after`.
  bool typed = false;
  std::string after;
  tp.on_present = [&] {
    if (!typed && tp.Row(5).starts_with(ListRow("Many", 3, "hit 3"))) {
      typed = true;
      tp.Keys("~Esc " + after);
    }
  };
  RunUntilIdle(tp, "1 Enter S 'hit' Enter");
  ASSERT_TRUE(typed);
  EXPECT_EQ(tp.Row(1), "Search Stopped: 3 Found For hit - Enter Reads, Esc Returns");
  EXPECT_EQ(tp.Row(5), ListRow("Many", 3, "hit 3"));
  EXPECT_EQ(tp.Row(6), "");
  // Nothing more is searched for: Down stops at the last find kept, which Enter reads.
  typed = false;
  after = "Down Down Down Down Enter";
  RunUntilIdle(tp, "1 Enter S 'hit' Enter");
  EXPECT_EQ(tp.Row(3), "hit 3");
}

TEST(CatalogueSearchScenario, EscBeforeAnyFindEndsTheSearchSilently) {
  TestPlatform tp;
  FixtureDocument doc;
  doc.base_name = "LONG";
  for (int f = 1; f <= 200; ++f) doc.frames.push_back({{"frame"}});
  doc.frames.push_back({{"late hit"}});
  testing::WriteCatalogue(tp, {WriteDocument(tp, doc, "Long")});
  RunUntilIdle(tp, "1 Enter S 'hit' Enter ~Esc");
  EXPECT_EQ(tp.Row(1), kTitleRow);
  EXPECT_EQ(tp.Row(3), "frame");
  EXPECT_EQ(tp.beeps(), 0);
}

}  // namespace
}  // namespace fv::reader
