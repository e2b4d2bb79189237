// The reading loop: frames on screen, the link cursor and its highlight, paging, the DOS
// shell and damaged documents, driven through RunReader with scripted keys.
#include <gtest/gtest.h>

#include <cstdio>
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

using docstore::TextLinkLine;
using testing::DocumentLinkMarkup;
using testing::FixtureDocument;
using testing::FixtureFrame;
using testing::TestPlatform;
using testing::TextLinkMarkup;

// Writes GUIDE.DOC with the given frames and link groups; the reader opens it by path.
void Install(TestPlatform& tp, std::vector<FixtureFrame> frames,
             std::map<int32_t, std::vector<std::string>> links = {}) {
  FixtureDocument doc;
  doc.base_name = "GUIDE";
  doc.frames = std::move(frames);
  doc.links = std::move(links);
  // No catalogue is written here, so a test has to name the document on the command line, as
  // kGuide does. Link groups are keyed by frame number, counted from 1.
  testing::WriteDocument(tp, doc);
}

// With the document named as an argument, the scripts start with its first frame already on screen
// and need no keys to choose it from a list.
const platform::Args kGuide = {"GUIDE.DOC"};

// The columns of screen row `row` shown reversed, as "from-to" runs.
std::string ReversedRuns(const TestPlatform& tp, int row) {
  // Columns count from 1 and both ends of a run are included: cells 6 to 10 reversed give "6-10",
  // two separate runs are joined by a space, and a row with nothing reversed gives the empty
  // string.
  std::string runs;
  for (int col = 1; col <= 80; ++col) {
    if (tp.Attr(col, row) != kReverse) continue;
    int end = col;
    while (end < 80 && tp.Attr(end + 1, row) == kReverse) ++end;
    if (!runs.empty()) runs += " ";
    runs += std::to_string(col) + "-" + std::to_string(end);
    // The loop's own increment then moves on to the cell after the run, so a run is reported once
    // and not again from each of its columns.
    col = end;
  }
  return runs;
}

// Overwrites a signed 32-bit field of a file written by the fixtures.
void Patch32(TestPlatform& tp, const std::string& name, size_t offset, int32_t value) {
  std::string bytes = tp.ReadFile(name);
  // The low byte goes first: 5000, which is 0x1388, is stored as 88 13 00 00. The cast to unsigned
  // keeps the shift well defined for negative values. Four existing bytes are replaced and the
  // file keeps its length, so offset + 3 must lie inside the file; the indexing does not check
  // this.
  for (int i = 0; i < 4; ++i) {
    bytes[offset + static_cast<size_t>(i)] =
        static_cast<char>(static_cast<uint32_t>(value) >> (8 * i));
  }
  tp.WriteFile(name, bytes);
}

TEST(LoopTest, TabAndShiftTabMoveBetweenLinksAndWrap) {
  // Links on frame lines 2 and 7 (screen rows 4 and 9).
  std::vector<std::string> lines(8, "filler");
  // "see " fills columns 1 to 4 and the start marker column 5, so Alpha covers 6 to 10. Beta opens
  // its line with the marker in column 1 and covers 2 to 5. These are the cursor columns and runs
  // expected below.
  lines[1] = "see " + TextLinkMarkup("Alpha") + " now";
  lines[6] = TextLinkMarkup("Beta") + " end";
  struct Case {
    const char* keys;
    int col, row;  // screen cursor
  } cases[] = {
      {"", 6, 4},
      {"Tab", 2, 9},
      {"Tab Tab", 6, 4},
      {"Shift-Tab", 2, 9},
      {"Shift-Tab Shift-Tab", 6, 4},
      {"Right", 2, 9},
      {"Down Down", 6, 4},
      {"Left", 2, 9},
      {"Up Up", 6, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TestPlatform tp;
    Install(tp, {{lines}}, {{1, {TextLinkLine(1, "Alpha", 1), TextLinkLine(1, "Beta", 1)}}});
    RunUntilIdle(tp, c.keys, kGuide);
    EXPECT_EQ(tp.CursorCol(), c.col);
    EXPECT_EQ(tp.CursorRow(), c.row);
    // Only the link text at the cursor is reversed, never its markers.
    const bool on_alpha = c.row == 4;
    // Both rows are checked in each case: the row the cursor has left must be back to normal, so a
    // highlight that is added but not taken away again fails here.
    EXPECT_EQ(ReversedRuns(tp, 4), on_alpha ? "6-10" : "");
    EXPECT_EQ(ReversedRuns(tp, 9), on_alpha ? "" : "2-5");
    EXPECT_EQ(tp.Row(4), lines[1]);
  }
}

TEST(LoopTest, WhatCountsAsALink) {
  struct Case {
    const char* name;
    std::string line;
    std::vector<std::string> defs;
    const char* keys;
    int col;           // screen cursor column on row 3
    const char* runs;  // reversed columns of row 3
  } cases[] = {
      // A marker typed by hand, without its end: Tab stops there, nothing is reversed.
      {"stray marker",
       TextLinkMarkup("Go") + " a \x11stray",
       {TextLinkLine(1, "Go", 1)},
       "Tab",
       9,
       ""},
      {"undefined text",
       TextLinkMarkup("Fake") + " " + TextLinkMarkup("Go"),
       {TextLinkLine(1, "Go", 1)},
       "",
       2,
       ""},
      // Only the two letters of the defined link Go are reversed, the cursor on the G.
      {"defined link", TextLinkMarkup("Go"), {TextLinkLine(1, "Go", 1)}, "", 2, "2-3"},
      // The marked text of Intro is part of the line that defines Introduction.
      {"substring", TextLinkMarkup("Intro"), {TextLinkLine(1, "Introduction", 1)}, "", 2, "2-6"},
      {"marker alone", TextLinkMarkup("") + " x", {TextLinkLine(1, "", 1)}, "", 2, ""},
      // The closing marker of a document link also opens a candidate: Tab stops just after
      // it, on the text up to the next marker, which is no link, before it reaches Go.
      {"after a document link",
       DocumentLinkMarkup("Beta") + " " + TextLinkMarkup("Go"),
       {docstore::DocumentLinkLine(1, "Beta"), TextLinkLine(1, "Go", 1)},
       "Tab",
       7,
       ""},
      {"past a document link",
       DocumentLinkMarkup("Beta") + " " + TextLinkMarkup("Go"),
       {docstore::DocumentLinkLine(1, "Beta"), TextLinkLine(1, "Go", 1)},
       "Tab Tab",
       9,
       "9-10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPlatform tp;
    // Each case is a document of one frame with one line, so its text is on screen row 3 and
    // string position n is column n + 1. In the stray marker case, Go with its markers takes
    // columns 1 to 4, " a " takes 5 to 7 and the stray marker 8, which puts the cursor on 9.
    Install(tp, {{{c.line}}}, {{1, c.defs}});
    RunUntilIdle(tp, c.keys, kGuide);
    EXPECT_EQ(tp.CursorCol(), c.col);
    EXPECT_EQ(tp.CursorRow(), 3);
    // Where the cursor rests and what is reversed are separate questions: a marker without a
    // matching definition still stops the cursor but gets no highlight.
    EXPECT_EQ(ReversedRuns(tp, 3), c.runs);
  }
}

TEST(LoopTest, FrameWithoutLinksIgnoresTheLinkKeys) {
  TestPlatform tp;
  // The second line carries link markup, but the frame has no definition lines, and that is what
  // makes it a frame without links. The line is 7 characters of "second " plus marker, x and
  // marker, 10 in all, so the cursor waits in column 11.
  Install(tp, {{{"plain text", "second " + TextLinkMarkup("x")}}});
  RunUntilIdle(tp, "Tab Right Shift-Tab Up", kGuide);
  EXPECT_EQ(ReversedRuns(tp, 4), "");
  // The screen cursor stays after the frame's text.
  EXPECT_EQ(tp.CursorCol(), 11);
  EXPECT_EQ(tp.CursorRow(), 4);
}

TEST(LoopTest, ShiftTabPassesADocumentLinkAtTheStartOfALine) {
  TestPlatform tp;
  Install(tp, {{{DocumentLinkMarkup("Other"), "x " + TextLinkMarkup("Go")}}},
          {{1, {docstore::DocumentLinkLine(1, "Other"), TextLinkLine(1, "Go", 1)}}});
  // From the document link backwards: column 1 first, then on round to the link again.
  RunUntilIdle(tp, "Shift-Tab", kGuide);
  EXPECT_EQ(tp.CursorCol(), 1);
  EXPECT_EQ(ReversedRuns(tp, 3), "");
  TestPlatform again;
  Install(again, {{{DocumentLinkMarkup("Other"), "x " + TextLinkMarkup("Go")}}},
          {{1, {docstore::DocumentLinkLine(1, "Other"), TextLinkLine(1, "Go", 1)}}});
  RunUntilIdle(again, "Shift-Tab Shift-Tab", kGuide);
  EXPECT_EQ(again.CursorRow(), 4);
  // On the second line "x " takes columns 1 and 2 and the marker column 3, so Go is reversed in 4
  // and 5. The backward search has wrapped from the top of the frame to its last link.
  EXPECT_EQ(ReversedRuns(again, 4), "4-5");
}

TEST(LoopTest, PagingFollowsTheRing) {
  struct Case {
    const char* keys;
    const char* row3;
  } cases[] = {{"PgDn", "frame 2"},
               {"PgDn PgDn PgDn", "frame 1"},
               {"PgUp", "frame 3"},
               {"PgUp PgDn", "frame 1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TestPlatform tp;
    Install(tp, {{{"frame 1", "more"}}, {{"frame 2"}}, {{"frame 3"}}});
    // With three frames the ring runs 1, 2, 3 and back to 1, so three PgDn return to the start and
    // one PgUp from frame 1 lands on frame 3.
    RunUntilIdle(tp, c.keys, kGuide);
    EXPECT_EQ(tp.Row(3), c.row3);
    EXPECT_EQ(tp.Row(1), kTitleRow);
  }
  // The frame shown before is cleared away.
  TestPlatform tp;
  // Frame 1 has two lines and frame 2 has one, so "more" would still stand on row 4 if paging
  // merely wrote the new text over the old.
  Install(tp, {{{"frame 1", "more"}}, {{"frame 2"}}, {{"frame 3"}}});
  RunUntilIdle(tp, "PgDn", kGuide);
  EXPECT_EQ(tp.Row(4), "");
}

TEST(LoopTest, EscEndsTheReaderOnAClearScreen) {
  TestPlatform tp;
  Install(tp, {{{"frame 1"}}});
  tp.Keys("Esc");
  // RunReader is called directly because Esc makes it return. The exit code, the used-up script
  // and the blank rows can then all be checked after it has ended.
  EXPECT_EQ(RunReader(tp.platform(), kGuide), 0);
  EXPECT_EQ(tp.KeysLeft(), 0u);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(tp.Row(row), "") << row;
  // Keys outside the key map are ignored.
  TestPlatform other;
  Install(other, {{{"frame 1"}}});
  // Esc comes last: if one of the keys before it ended the reader, the keys after that one would
  // be left over and the count below would not be 0.
  other.Keys("a F5 Home Esc");
  EXPECT_EQ(RunReader(other.platform(), kGuide), 0);
  EXPECT_EQ(other.KeysLeft(), 0u);
}

TEST(LoopTest, StartFrameBeyondTheEndCannotBeRead) {
  TestPlatform tp;
  Install(tp, {{{"frame 1"}}, {{"frame 2"}}});
  RunUntilIdle(tp, "", {"GUIDE.DOC", "3"});
  EXPECT_EQ(tp.Row(3), "Error Reading Document - Press A Key");
  // The reader ends after the key; row 24 says why while the message waits.
  EXPECT_EQ(tp.Row(24),
            "frame 3 of " + tp.platform().fs.ExpandPath("GUIDE.DOC") + " cannot be read");
  TestPlatform again;
  Install(again, {{{"frame 1"}}, {{"frame 2"}}});
  again.Keys("x");
  EXPECT_EQ(RunReader(again.platform(), {"GUIDE.DOC", "-1"}), 0);
  EXPECT_EQ(again.KeysLeft(), 0u);
}

TEST(LoopTest, FullFramesDoNotScroll) {
  std::vector<std::string> lines;
  // Each line is exactly 80 characters, 79 of one letter and a bar in the last column, the cell
  // where a screen write can wrap or scroll. The letter changes with k, so a line that ends up on
  // the wrong row is noticed.
  for (int k = 1; k <= 20; ++k) lines.push_back(std::string(79, 'a' + k - 1) + "|");
  TestPlatform tp;
  Install(tp, {{lines}});
  RunUntilIdle(tp, "", kGuide);
  // The rule on row 2 would be the first thing to move if the window scrolled. The 20 lines fill
  // rows 3 to 22, and the empty row 23 shows that nothing spilled over.
  EXPECT_EQ(tp.Row(2), std::string(80, '\xC4'));
  for (int k = 1; k <= 20; ++k) EXPECT_EQ(tp.Row(k + 2), lines[static_cast<size_t>(k - 1)]);
  EXPECT_EQ(tp.Row(23), "");
}

TEST(LoopTest, DosShellRunsTheInterpreterAndRedraws) {
  for (int result : {0, 2}) {
    SCOPED_TRACE(result);
    TestPlatform tp;
    tp.child_result = result;
    Install(tp, {{{"see " + TextLinkMarkup("Go")}}}, {{1, {TextLinkLine(1, "Go", 1)}}});
    // A failing shell leaves a message that waits for a key, so that script needs one more key
    // before the frame is redrawn.
    RunUntilIdle(tp, result == 0 ? "Ctrl-F1" : "Ctrl-F1 x", kGuide);
    ASSERT_EQ(tp.child_commands().size(), 1u);
    // An empty command stands for the interactive shell; a program link passes its command after
    // "/C" instead.
    EXPECT_EQ(tp.child_commands()[0], "");
    EXPECT_EQ(tp.Row(1), kTitleRow);
    EXPECT_EQ(tp.Row(3), "see \x11Go\x10");
    // The link at the cursor is highlighted again after the shell, unlike after running a program
    // link, where the rebuilt frame comes back without a highlight.
    EXPECT_EQ(ReversedRuns(tp, 3), "6-7");
    if (result != 0) {
      // A second run stops before the answering key, because the error text can be seen on row 1
      // only while the reader is waiting.
      TestPlatform waiting;
      waiting.child_result = result;
      Install(waiting, {{{"frame 1"}}});
      RunUntilIdle(waiting, "Ctrl-F1", kGuide);
      EXPECT_EQ(waiting.Row(1), "DosError : 2");
    }
  }
}

TEST(LoopTest, JumpBeyondTheLastFrameIsRefused) {
  TestPlatform tp;
  Install(tp, {{{"frame 1"}}, {{"frame 2"}}});
  // The value written here becomes the frame that PgDn asks for from frame 1, as the message
  // shows. The document has only two frames, so 7 has to be refused.
  Patch32(tp, "GUIDE.DOC", docstore::kFrameRecordSize * 1 + 1626, 7);
  RunUntilIdle(tp, "PgDn", kGuide);
  EXPECT_EQ(tp.Row(1), "Frame 7 Does Not Exist - Press A Key");
  TestPlatform again;
  Install(again, {{{"frame 1"}}, {{"frame 2"}}});
  Patch32(again, "GUIDE.DOC", docstore::kFrameRecordSize * 1 + 1626, 7);
  // After the refusal frame 1 is still the current one: PgUp from it goes round the ring to frame
  // 2. Had the position moved to 7, this step would not arrive there.
  RunUntilIdle(again, "PgDn x PgUp", kGuide);
  EXPECT_EQ(again.Row(1), kTitleRow);
  EXPECT_EQ(again.Row(3), "frame 2");
}

TEST(LoopTest, LinkOffsetOutsideTheLinkFileReadsTheFrameWithoutLinks) {
  TestPlatform tp;
  Install(tp, {{{"see " + TextLinkMarkup("Go")}}}, {{1, {TextLinkLine(1, "Go", 1)}}});
  // The location file holds four bytes per frame number, so the entry for frame 1 is at offset 4.
  // The 5000 lies beyond the end of this small link file.
  Patch32(tp, "GUIDE.LOC", 4, 5000);
  RunUntilIdle(tp, "", kGuide);
  EXPECT_EQ(tp.Row(1), "Links For Frame 1 Not Found - Press A Key");
  EXPECT_EQ(tp.Row(3), "see \x11Go\x10");
  TestPlatform again;
  Install(again, {{{"see " + TextLinkMarkup("Go")}}}, {{1, {TextLinkLine(1, "Go", 1)}}});
  Patch32(again, "GUIDE.LOC", 4, 5000);
  // The x dismisses the message. Tab then finds no link, although the marked text is on screen,
  // because no definition lines were loaded.
  RunUntilIdle(again, "x Tab", kGuide);
  EXPECT_EQ(again.Row(1), kTitleRow);
  EXPECT_EQ(ReversedRuns(again, 3), "");
}

TEST(LoopTest, NoLinkDataAtTheOffsetIsNoDamageWhenPagingOrAtTheEnd) {
  struct Case {
    const char* name;
    int32_t frame;     // whose location record is patched
    int64_t past_end;  // the offset: the link file's size plus this
    const char* keys;
    const char* row3;
  } cases[] = {
      {"start frame, offset at the end", 1, 0, "", "see \x11Go\x10"},
      {"paged to, offset at the end", 2, 0, "PgDn", "two \x11Go\x10"},
      {"paged to, offset past the end", 2, 900, "PgDn", "two \x11Go\x10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPlatform tp;
    Install(tp, {{{"see " + TextLinkMarkup("Go")}}, {{"two " + TextLinkMarkup("Go")}}},
            {{1, {TextLinkLine(1, "Go", 2)}}, {2, {TextLinkLine(2, "Go", 1)}}});
    // The size is taken from the file just written, so a past_end of 0 means exactly the end. For
    // the start frame that is accepted quietly, while an offset beyond the end is reported, as the
    // test above shows; when paging, neither is reported.
    const int64_t size = static_cast<int64_t>(tp.ReadFile("GUIDE.LNK").size());
    Patch32(tp, "GUIDE.LOC", 4 * static_cast<size_t>(c.frame),
            static_cast<int32_t>(size + c.past_end));
    RunUntilIdle(tp, c.keys, kGuide);
    EXPECT_EQ(tp.Row(1), kTitleRow);
    EXPECT_EQ(tp.Row(3), c.row3);
    EXPECT_EQ(ReversedRuns(tp, 3), "");
  }
}

TEST(LoopTest, MissingSideFilesReadTheDocumentWithoutLinks) {
  for (const char* missing : {"GUIDE.LNK", "GUIDE.LOC"}) {
    SCOPED_TRACE(missing);
    TestPlatform tp;
    Install(tp, {{{"see " + TextLinkMarkup("Go")}}, {{"frame 2"}}},
            {{1, {TextLinkLine(1, "Go", 2)}}});
    // One file is removed at a time: losing either is enough to drop the links, while the frames
    // can still be paged through.
    std::remove(tp.Path(missing).c_str());
    RunUntilIdle(tp, "Tab PgDn", kGuide);
    EXPECT_EQ(tp.Row(3), "frame 2");
  }
}

TEST(LoopTest, OnlyFiftyLinkLinesOfAFrameAreKept) {
  std::vector<std::string> defs;
  for (int i = 1; i <= 60; ++i) defs.push_back(TextLinkLine(1, "L" + std::to_string(i), 1));
  TestPlatform tp;
  // L50 is the last definition kept and L51 the first one dropped. L50 is reversed in columns 2 to
  // 4; its end marker, the space and the next start marker take 5 to 7, so Tab stops on L51 in
  // column 8 without a highlight.
  Install(tp, {{{TextLinkMarkup("L50") + " " + TextLinkMarkup("L51")}}}, {{1, defs}});
  RunUntilIdle(tp, "", kGuide);
  EXPECT_EQ(ReversedRuns(tp, 3), "2-4");
  TestPlatform again;
  Install(again, {{{TextLinkMarkup("L50") + " " + TextLinkMarkup("L51")}}}, {{1, defs}});
  RunUntilIdle(again, "Tab", kGuide);
  EXPECT_EQ(again.CursorCol(), 8);
  EXPECT_EQ(ReversedRuns(again, 3), "");
}

TEST(LoopTest, FullHistoryIsReportedAfterEveryKey) {
  TestPlatform tp;
  // The link leads to its own frame, so the cursor is on a defined link again after each Enter and
  // kMaxHistory presses add kMaxHistory entries.
  Install(tp, {{{TextLinkMarkup("Self")}}}, {{1, {TextLinkLine(1, "Self", 1)}}});
  std::string keys;
  for (int i = 0; i < kMaxHistory; ++i) keys += "Enter ";
  RunUntilIdle(tp, keys, kGuide);
  EXPECT_EQ(tp.Row(1), "History Array is Full - Press A Key");
  TestPlatform again;
  Install(again, {{{TextLinkMarkup("Self")}}}, {{1, {TextLinkLine(1, "Self", 1)}}});
  // The warning consists of two messages, each waiting for its own key: the first x brings up the
  // second message, and the next x restores the title row.
  RunUntilIdle(again, keys + "x", kGuide);
  EXPECT_EQ(again.Row(1), "Please Quit Reading and Start Over - Press A Key");
  TestPlatform after;
  Install(after, {{{TextLinkMarkup("Self")}}}, {{1, {TextLinkLine(1, "Self", 1)}}});
  RunUntilIdle(after, keys + "x x", kGuide);
  EXPECT_EQ(after.Row(1), kTitleRow);
  // The Esc that ends the reader is followed by the warning too, then a clear screen.
  TestPlatform quit;
  Install(quit, {{{TextLinkMarkup("Self")}}}, {{1, {TextLinkLine(1, "Self", 1)}}});
  RunUntilIdle(quit, keys + "x x Esc", kGuide);
  EXPECT_EQ(quit.Row(1), "History Array is Full - Press A Key");
  TestPlatform ended;
  Install(ended, {{{TextLinkMarkup("Self")}}}, {{1, {TextLinkLine(1, "Self", 1)}}});
  // The script holds two x for the warning after the last Enter and two more for the one after
  // Esc. With no keys left and a return value of 0, the reader asked for exactly these.
  ended.Keys(keys + "x x Esc x x");
  EXPECT_EQ(RunReader(ended.platform(), kGuide), 0);
  EXPECT_EQ(ended.KeysLeft(), 0u);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(ended.Row(row), "") << row;
}

}  // namespace
}  // namespace fv::reader
