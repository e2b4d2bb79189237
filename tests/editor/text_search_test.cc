// The editor's text search through fvedit: Ctrl-Q F and the Search menu, the frame and cursor
// of a find, the repeated search, the message of a failed one, and Esc during a long one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docstore/records.h"
#include "editor/editor.h"
#include "editor/editor_scenario.h"
#include "support/docstore_fixtures.h"
#include "support/test_platform.h"

namespace fv::editor {
namespace {

using testing::FixtureFrame;
using testing::TestPlatform;
using testing::TextLinkMarkup;

constexpr char kNotFound[] = " Not Found - Press A Key To Continue";

// Ten frames; frames 3 and 9 hold the word Setup.
std::vector<FixtureFrame> SetupFrames() {
  std::vector<FixtureFrame> frames;
  for (int i = 1; i <= 10; ++i) frames.push_back({{"frame " + std::to_string(i)}});
  frames[2] = {{"frame 3", "to run Setup now"}};
  frames[8] = {{"frame 9", "x", "the SETUP step", "and setup again"}};
  return frames;
}

std::string Frame(const TestPlatform& tp) { return tp.Text(1, 24, 10); }
std::string LastFrameWord(const TestPlatform& tp) { return tp.Text(60, 1, 9); }

TEST(TextSearchTest, FindsFrameAfterFrameThenReportsAndStartsOver) {
  const std::string again = "C-Q f Enter ";
  struct Case {
    std::string keys;  // after the first search for "setup"
    std::string row1;
    std::string frame;
    int row, col;  // the cursor, 0 when not checked
  } cases[] = {
      {"", " Edit Mode     Insert", "Frame: 3  ", 2, 8},
      {again, " Edit Mode     Insert", "Frame: 9  ", 3, 5},
      {again + again, std::string("SETUP") + kNotFound, "Frame: 9  ", 0, 0},
      {again + again + "x " + again, " Edit Mode     Insert", "Frame: 3  ", 2, 8},
      {"C-Q f 'nowhere' Enter", std::string("nowhere") + kNotFound, "Frame: 3  ", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TestPlatform tp;
    InstallDocument(tp, SetupFrames());
    EditUntilIdle(tp, "C-Q f 'setup' Enter " + c.keys);
    EXPECT_EQ(tp.Row(1), c.row1) << tp.Screen();
    EXPECT_EQ(Frame(tp), c.frame);
    if (c.row > 0) {
      EXPECT_EQ(std::make_pair(tp.CursorRow() - 2, tp.CursorCol()), std::make_pair(c.row, c.col));
    }
  }
}

TEST(TextSearchTest, ThePromptShowsTheLastTextInUpperCase) {
  TestPlatform tp;
  InstallDocument(tp, SetupFrames());
  EditUntilIdle(tp, "C-Q f 'setup' Enter C-Q f");
  EXPECT_EQ(tp.Row(1), "Search For: SETUP");

  TestPlatform prefix;
  InstallDocument(prefix, SetupFrames());
  EditUntilIdle(prefix, "C-Q x");
  EXPECT_EQ(prefix.Row(1), "^Q");

  // Esc after Ctrl-Q, and an empty text, only give the status line back.
  for (const char* keys : {"C-Q Esc", "C-Q C-F Enter", "C-Q f 'setup' Enter C-Q f Esc"}) {
    SCOPED_TRACE(keys);
    TestPlatform t;
    InstallDocument(t, SetupFrames());
    EditUntilIdle(t, keys);
    EXPECT_EQ(t.Text(1, 1, 21), " Edit Mode     Insert");
  }
}

TEST(TextSearchTest, LastFrameIndicatorFollowsTheFrameFound) {
  std::vector<FixtureFrame> frames = SetupFrames();
  frames.pop_back();  // frame 9 is the last
  struct Case {
    const char* keys;
    const char* frame;
    const char* word;
  } cases[] = {
      // From the last frame a new text still starts at frame 1.
      {"C-PgDn C-Q f 'setup' Enter", "Frame: 3  ", "         "},
      {"C-Q f 'the setup' Enter", "Frame: 9  ", "LastFrame"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TestPlatform tp;
    InstallDocument(tp, frames);
    EditUntilIdle(tp, c.keys);
    EXPECT_EQ(Frame(tp), c.frame);
    EXPECT_EQ(LastFrameWord(tp), c.word);
  }
}

TEST(TextSearchTest, OnlyTheLinesOfTheLineCountAreSearched) {
  TestPlatform tp;
  InstallDocument(tp, {{{"one"}}, {{"a", "b", "c", "old setup"}, 3}});
  EditUntilIdle(tp, "C-Q f 'setup' Enter");
  EXPECT_EQ(tp.Row(1), std::string("setup") + kNotFound);
}

TEST(TextSearchTest, AFailedOrStoppedSearchLeavesTheFrameAsShown) {
  // A marked block left the cursor below the text; the record holds older text between.
  const FixtureFrame frame{{"L1", "L2", "old3", "old4"}, 2};
  for (const char* end : {"'nowhere' Enter x", "'nowhere' Enter ~Esc"}) {
    SCOPED_TRACE(end);
    TestPlatform tp;
    InstallDocument(tp, {frame, {{"two"}}});
    EditUntilIdle(tp,
                  std::string("C-k b Down Down Down Down C-k Esc 'abc' C-Q f ") + end + " C-F1");
    EXPECT_EQ(BodyRow(tp, 2), "L2");
    EXPECT_EQ(BodyRow(tp, 3), "") << tp.Screen();
    EXPECT_EQ(BodyRow(tp, 4), "");
    EXPECT_EQ(BodyRow(tp, 5), "abc");
    EXPECT_EQ(std::make_pair(tp.CursorCol(), tp.CursorRow()), std::make_pair(4, 7));
  }
}

TEST(TextSearchTest, TheFrameBeingEditedIsSearchedAsTyped) {
  TestPlatform tp;
  InstallDocument(tp, SetupFrames());
  EditToEnd(tp, "PgDn 'zebra ' C-Q f 'ZEB' Enter y F10 y");
  EXPECT_EQ(StoredFrame(tp, 2).lines[0], "yzebra frame 2");
}

TEST(TextSearchTest, SearchMenuEntryDocument) {
  TestPlatform tp;
  InstallDocument(tp, SetupFrames());
  EditUntilIdle(tp, "Esc s Enter Down Enter 'setup' Enter");
  EXPECT_EQ(Frame(tp), "Frame: 3  ");
  EXPECT_EQ(BodyRow(tp, 2), "to run Setup now");
  EXPECT_EQ(tp.Text(1, 1, 11), " Edit Mode ");
}

TEST(TextSearchTest, TextFoundInALinkKeepsItsMarkersProtected) {
  const std::string line = "see " + TextLinkMarkup("Setup") + " here";
  TestPlatform tp;
  InstallDocument(tp, {{{"one"}}, {{line}}}, {{2, {docstore::TextLinkLine(2, "Setup", 1)}}});
  EditToEnd(tp, "C-Q f 'setup' Enter Backspace F10 y");
  EXPECT_EQ(tp.beeps(), 1);
  EXPECT_EQ(StoredFrame(tp, 2).lines[0], line);
}

TEST(TextSearchTest, EscTypedDuringALongSearchStopsIt) {
  std::vector<FixtureFrame> frames(400, FixtureFrame{std::vector<std::string>(20, "filler")});
  frames[0] = {{"first"}};
  frames[399] = {{"the zzz at last"}};
  {
    TestPlatform tp;
    InstallDocument(tp, frames);
    EditUntilIdle(tp, "C-Q f 'zzz' Enter ~Esc");
    EXPECT_EQ(tp.Text(1, 1, 21), " Edit Mode     Insert");
    EXPECT_EQ(BodyRow(tp, 1), "first");
    EXPECT_EQ(Frame(tp), "Frame: 1  ");
  }
  {
    // Keys typed meanwhile are dropped; the same text goes on from where it stopped.
    TestPlatform tp;
    InstallDocument(tp, frames);
    EditUntilIdle(tp, "C-Q f 'zzz' Enter ~x ~Esc C-Q f Enter");
    EXPECT_EQ(BodyRow(tp, 1), "the zzz at last");
    EXPECT_EQ(Frame(tp), "Frame: 400");
  }
}

}  // namespace
}  // namespace fv::editor
