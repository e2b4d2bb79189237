// The index view, the index search and the text search, driven through the reader's entry
// with scripted keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docstore/links.h"
#include "reader/reader.h"
#include "reader/reader_scenario.h"
#include "support/docstore_fixtures.h"
#include "support/test_platform.h"

namespace fv::reader {
namespace {

using testing::FixtureDocument;
using testing::FixtureFrame;
using testing::TestPlatform;

// Catalogue record 1: a document with the given frames and index lines (none: no file).
void Install(TestPlatform& tp, std::vector<FixtureFrame> frames,
             std::vector<std::string> index_lines = {}) {
  FixtureDocument doc;
  doc.base_name = "GUIDE";
  doc.frames = std::move(frames);
  doc.index_lines = std::move(index_lines);
  // The catalogue gets this single record, which is why the scripts begin with "1 Enter": 1 names
  // the document in the start list and Enter opens it at frame 1.
  testing::WriteCatalogue(tp, {WriteDocument(tp, doc, "Guide")});
}

// The view lists the index from row 3 and starts with the last line shown selected. Seven lines
// fill rows 3 to 9, so the bar starts on NOCOLON in row 9: Down has no line to go to, and Enter
// finds no frame number and leaves the view open.
TEST(IndexViewTest, ShortIndexSelectsTheLastLineAndJumpsOnlyFromLinesWithAColon) {
  const std::vector<FixtureFrame> frames = {{{"one"}}, {{"two"}}};
  const std::vector<std::string> index = {"A:2", "B:2", "C:2", "D:2", "E:2", "F:2", "NOCOLON"};
  {
    TestPlatform tp;
    Install(tp, frames, index);
    // Down on the file's last line and Enter on a line without ":" do nothing.
    RunUntilIdle(tp, "1 Enter Alt-F10 Down Enter");
    for (int k = 0; k < 7; ++k) EXPECT_EQ(tp.Row(3 + k), index[static_cast<size_t>(k)]);
    EXPECT_EQ(tp.Row(10), "");
    EXPECT_EQ(tp.Attr(1, 9), kReverse);
    EXPECT_EQ(tp.Attr(1, 8), kNormal);
  }
  {
    TestPlatform tp;
    Install(tp, frames, index);
    // Up moves the bar from NOCOLON to F:2, and Enter opens the frame named after the colon. Row
    // 4, where B:2 stood, must be empty again: the jump takes the old list off the screen.
    RunUntilIdle(tp, "1 Enter Alt-F10 Up Enter");
    EXPECT_EQ(tp.Row(1), kTitleRow);
    EXPECT_EQ(tp.Row(3), "two");
    EXPECT_EQ(tp.Row(4), "");
  }
  {
    TestPlatform tp;
    Install(tp, frames, index);
    RunUntilIdle(tp, "1 Enter Alt-F10 Esc");  // Esc closes the view, not the reader
    EXPECT_EQ(tp.Row(1), kTitleRow);
    EXPECT_EQ(tp.Row(3), "one");
  }
}

// Sixty lines do not fit the 20 list rows, 3 to 22. The bar first moves within the rows, and the
// list scrolls by one line when the bar would leave them.
TEST(IndexViewTest, LongIndexReadsOnDemandAndScrollsThroughKeptLines) {
  std::vector<std::string> index;
  for (int k = 1; k <= 60; ++k) index.push_back((k < 10 ? "T0" : "T") + std::to_string(k) + ":1");
  struct Case {
    std::string keys;
    std::vector<std::pair<int, std::string>> rows;  // screen row, text
    int selected_row;
  };
  // One Down scrolls T21 into row 22. Of the 20 Ups after it, 19 bring the bar from row 22 to row
  // 3 and the last scrolls back to T01. Of the 21 Downs, 19 return the bar to row 22 on T20 and
  // two scroll, which leaves T03 at the top and T22 selected.
  const std::vector<Case> cases = {
      {"", {{3, "T01:1"}, {22, "T20:1"}}, 22},
      {"Down", {{3, "T02:1"}, {21, "T20:1"}, {22, "T21:1"}}, 22},
      {"Down " + Repeat("Up", 20), {{3, "T01:1"}, {4, "T02:1"}, {22, "T20:1"}}, 3},
      // Back down: the kept line 21 comes first, then line 22 is read.
      {"Down " + Repeat("Up", 20) + Repeat("Down", 21),
       {{3, "T03:1"}, {21, "T21:1"}, {22, "T22:1"}},
       22},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TestPlatform tp;
    Install(tp, {{{"one"}}}, index);
    RunUntilIdle(tp, "1 Enter Alt-F10 " + c.keys);
    for (const auto& [row, text] : c.rows) EXPECT_EQ(tp.Row(row), text) << "row " << row;
    EXPECT_EQ(tp.Attr(1, c.selected_row), kReverse);
  }
}

// Nineteen short lines and the wide one fill rows 3 to 22 exactly. Up and Down take the bar off
// the wide line and back, so its 80th column is written with the bar on it; if that write moved
// the list, T11 would no longer be in row 3.
TEST(IndexViewTest, FullWidthLineOnTheLastRowDoesNotScrollTheList) {
  std::vector<std::string> index;
  for (int k = 1; k <= 19; ++k) index.push_back("T" + std::to_string(k + 10) + ":1");
  index.push_back("W" + std::string(77, 'w') + ":1");  // 80 characters
  TestPlatform tp;
  Install(tp, {{{"one"}}}, index);
  RunUntilIdle(tp, "1 Enter Alt-F10 Up Down");
  EXPECT_EQ(tp.Row(3), "T11:1");
  EXPECT_EQ(tp.Row(22), index.back());
  EXPECT_EQ(tp.Attr(80, 22), kReverse);
}

// The highlight is the one on the frame's link, in the text under the view. Closing the view with
// Esc alone brings it back, but after an Enter that named no frame the link is shown in the normal
// colour, while the cursor still stands on it.
TEST(IndexViewTest, EnterOnALineWithoutAColonGivesUpTheHighlight) {
  struct Case {
    const char* keys;
    uint8_t link_attr;
  } cases[] = {{"Alt-F10 Esc", kReverse}, {"Alt-F10 Enter Esc", kNormal}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TestPlatform tp;
    FixtureDocument doc;
    doc.base_name = "GUIDE";
    doc.frames = {{{testing::TextLinkMarkup("Go")}}};
    doc.links = {{1, {docstore::TextLinkLine(1, "Go", 1)}}};
    doc.index_lines = {"NOCOLON"};
    testing::WriteCatalogue(tp, {WriteDocument(tp, doc, "Guide")});
    // NOCOLON is the whole index, so Enter falls on it. The view stays open after that Enter, and
    // the second script needs its own Esc to get back to the frame.
    RunUntilIdle(tp, std::string("1 Enter ") + c.keys);
    EXPECT_EQ(tp.Row(3), testing::TextLinkMarkup("Go"));
    EXPECT_EQ(tp.Attr(2, 3), c.link_attr);
    EXPECT_EQ(tp.CursorCol(), 2);
  }
}

TEST(IndexSearchTest, FirstLineHoldingTheUpperCaseTermGivesTheFrame) {
  const std::vector<FixtureFrame> frames = {{{"one"}}, {{"two"}}, {{"setup frame"}}};
  // The typed term is put in upper case and the lines are compared as they stand: "setup" becomes
  // SETUP and finds SETUP:3, but MIXED does not match Mixed:2. NINE:99 names a frame beyond the
  // three of this document.
  const std::vector<std::string> index = {"LONELY", "Mixed:2", "NINE:99", "SETUP:3"};
  struct Case {
    std::string term;
    std::string row1;
    std::string row3;
  };
  const std::vector<Case> cases = {
      {"setup", "Folivane Reader", "setup frame"},
      {"mixed", "MIXED Not Found - Press A Key", "one"},  // lines are not upper-cased
      {"nine", "Frame 99 Does Not Exist - Press A Key", "one"},
      {"lonely", "Folivane Reader", "one"},  // found, but a line without ":" names no frame
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    TestPlatform tp;
    Install(tp, frames, index);
    RunUntilIdle(tp, "1 Enter Ctrl-F10 '" + c.term + "' Enter");
    // After an index search row 1 shows the title without "F1 = HELP", so the cases spell out the
    // short text instead of using kTitleRow.
    EXPECT_EQ(tp.Row(1), c.row1);
    EXPECT_EQ(tp.Row(3), c.row3);
  }
  TestPlatform tp;
  Install(tp, frames, index);
  RunUntilIdle(tp, "1 Enter Ctrl-F10 'setup' Enter");
  // The frame has no link, yet the cursor is at the start of its text, not in column 12 behind
  // "setup frame".
  EXPECT_EQ(tp.CursorCol(), 1);
  EXPECT_EQ(tp.CursorRow(), 3);
}

TEST(IndexSearchTest, MissingIndexFileIsReported) {
  for (const char* keys : {"Alt-F10", "Ctrl-F10 'x' Enter"}) {
    SCOPED_TRACE(keys);
    TestPlatform tp;
    // No index lines are given, so the document has no index file. The view reports that at once,
    // the search after its term is entered.
    Install(tp, {{{"one"}}});
    RunUntilIdle(tp, std::string("1 Enter ") + keys);
    EXPECT_EQ(tp.Row(1), "No Index File In Use - Press A Key To Continue");
  }
}

// The search ignores case and goes on with the frame after the last one found. The cursor lands on
// the first letter of the term: "run " puts Setup in column 5, and "  the " puts SETUP in column 7
// of the second text line, row 4.
TEST(TextSearchTest, FindsFrameAfterFrameThenReportsAndStartsOver) {
  const std::vector<FixtureFrame> frames = {
      {{"intro"}}, {{"run Setup now"}}, {{"nothing"}}, {{"x", "  the SETUP step"}}, {{"end"}}};
  struct Case {
    std::string keys;  // after the first search for "setup"
    std::string row1;
    std::string row3;
    int col, row;  // where the cursor is, -1 when not checked
  };
  // Enter alone accepts the term offered from the last search. A repeated term is reported in
  // capitals, SETUP, while one just typed appears as typed, nowhere. After a failed search, "x"
  // dismisses the message and the next repeat begins again at the front.
  const std::string again = "Ctrl-Q F Enter ";
  const std::vector<Case> cases = {
      {"", kTitleRow, "run Setup now", 5, 3},
      {again, kTitleRow, "x", 7, 4},
      {again + again, "SETUP Not Found - Press A Key To Continue", "x", -1, -1},
      {again + again + "x " + again, kTitleRow, "run Setup now", 5, 3},
      {"Ctrl-Q f 'nowhere' Enter", "nowhere Not Found - Press A Key To Continue", "run Setup now",
       -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TestPlatform tp;
    Install(tp, frames);
    RunUntilIdle(tp, "1 Enter Ctrl-Q F 'setup' Enter " + c.keys);
    EXPECT_EQ(tp.Row(1), c.row1);
    EXPECT_EQ(tp.Row(3), c.row3);
    if (c.col > 0) {
      EXPECT_EQ(tp.CursorCol(), c.col);
      EXPECT_EQ(tp.CursorRow(), c.row);
    }
  }
}

TEST(TextSearchTest, OnlyTheFirstPlaceInAFrameIsFoundThenTheNextFrame) {
  // Twice on line 1 and once more on line 2 of frame 2: the search stops at the first one,
  // and the same search again goes on with frame 3, not with the rest of frame 2.
  const std::vector<FixtureFrame> frames = {
      {{"intro"}}, {{"a setup, b setup", "c setup"}}, {{"nothing"}}, {{"    setup last"}}};
  struct Case {
    std::string keys;
    std::string row3;
    // Columns count from 1: "a setup" has the term in column 3, and four spaces put it in column
    // 5.
    int col, row;
  } cases[] = {
      {"", "a setup, b setup", 3, 3},
      {"Ctrl-Q F Enter", "    setup last", 5, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TestPlatform tp;
    Install(tp, frames);
    RunUntilIdle(tp, "1 Enter Ctrl-Q F 'setup' Enter " + c.keys);
    EXPECT_EQ(tp.Row(1), kTitleRow);
    EXPECT_EQ(tp.Row(3), c.row3);
    EXPECT_EQ(tp.CursorCol(), c.col);
    EXPECT_EQ(tp.CursorRow(), c.row);
  }
}

TEST(TextSearchTest, EscInThePromptsEndsOnlyThePrompt) {
  for (const char* keys : {"Ctrl-Q Esc", "Ctrl-Q F Esc", "Ctrl-F10 Esc"}) {
    SCOPED_TRACE(keys);
    TestPlatform tp;
    // There is no index file here either, but an index prompt ended by Esc must not report that:
    // row 1 shows the title again.
    Install(tp, {{{"one"}}});
    RunUntilIdle(tp, std::string("1 Enter ") + keys);
    EXPECT_EQ(tp.Row(1), kTitleRow);
    EXPECT_EQ(tp.Row(3), "one");
  }
}

TEST(TextSearchTest, AnAnswerGivenUpEmptiesTheTextTermButKeepsTheIndexTerm) {
  {
    // The same term typed again then starts over at frame 1.
    TestPlatform tp;
    Install(tp, {{{"intro"}}, {{"run Setup now"}}, {{"setup again"}}});
    // The first search stops at frame 2. With the term kept, the last one would go on to "setup
    // again" in frame 3; because x and Esc emptied it, setup counts as new and frame 2 is found
    // again.
    RunUntilIdle(tp, "1 Enter Ctrl-Q F 'setup' Enter Ctrl-Q F x Esc Ctrl-Q F 'setup' Enter");
    EXPECT_EQ(tp.Row(3), "run Setup now");
  }
  {
    // The index prompt keeps its term: given up, the same term is offered again.
    TestPlatform tp;
    Install(tp, {{{"one"}}}, {"A:1"});
    // The last Ctrl-F10 leaves the prompt open, so row 1 can be read. "Search Index For: " takes
    // 18 columns, which puts the offered term in column 19.
    RunUntilIdle(tp, "1 Enter Ctrl-F10 'a' Enter Ctrl-F10 x Esc Ctrl-F10");
    EXPECT_EQ(tp.Row(1), "Search Index For: A");
    EXPECT_EQ(tp.Attr(19, 1), kReverse);
  }
}

TEST(TextSearchTest, LongTermNotFoundLeavesTheSeparatorAlone) {
  const std::string term(65, 'q');
  for (const char* prompt : {"Ctrl-Q F", "Ctrl-F10"}) {
    SCOPED_TRACE(prompt);
    TestPlatform tp;
    Install(tp, {{{"one"}}}, {"A:1"});
    RunUntilIdle(tp, std::string("1 Enter ") + prompt + " '" + term + "' Enter");
    // The index prompt takes 60 characters and keeps the term in upper case.
    const std::string shown = std::string(prompt) == "Ctrl-F10" ? std::string(60, 'Q') : term;
    // The message is cut to 79 characters and column 80 stays blank: 65 + 24 = 89 for the text
    // term and 60 + 24 = 84 for the index term would both run past the row, towards the separator
    // below it.
    EXPECT_EQ(tp.Text(1, 1, 80), (shown + " Not Found - Press A Key").substr(0, 79) + " ");
    EXPECT_EQ(tp.Row(2), std::string(80, '\xC4'));
  }
}

TEST(TextSearchTest, EscTypedDuringALongSearchStopsIt) {
  std::vector<FixtureFrame> frames(400, FixtureFrame{std::vector<std::string>(20, "filler")});
  frames[0] = {{"first"}};
  // The term is in the last frame alone, so the search has 398 filler frames to go through and Esc
  // can arrive before it ends.
  frames[399] = {{"the zzz at last"}};
  {
    TestPlatform tp;
    Install(tp, frames);
    RunUntilIdle(tp, "1 Enter Ctrl-Q F 'zzz' Enter ~Esc");
    EXPECT_EQ(tp.Row(1), kTitleRow);
    EXPECT_EQ(tp.Row(3), "first");
  }
  {
    TestPlatform tp;
    Install(tp, frames);
    // The same term again goes on from where the search stopped.
    RunUntilIdle(tp, "1 Enter Ctrl-Q F 'zzz' Enter ~Esc Ctrl-Q F Enter");
    EXPECT_EQ(tp.Row(3), "the zzz at last");
  }
}

}  // namespace
}  // namespace fv::reader
