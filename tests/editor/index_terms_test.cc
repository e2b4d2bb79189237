// Index terms through fvedit: adding terms with Ctrl-F9 and the Index menu, the index search
// with Ctrl-F10 and its repetition, the index list with Alt-F10, and the merge of the terms
// into the index file when the session ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "editor/editor_scenario.h"
#include "platform/dos_error.h"
#include "support/docstore_fixtures.h"
#include "support/test_platform.h"

namespace fv::editor {
namespace {

using testing::FixtureFrame;
using testing::TestPlatform;

constexpr char kNoIndex[] = "No Index File In Use - Press A Key To Continue";
constexpr char kBeingUpdated[] = "Index Is Being Updated, Cannot Search - Press A Key";
constexpr char kEditMode[] = " Edit Mode     Insert";

// Frames 1..n, each showing its own number on line 1.
std::vector<FixtureFrame> Frames(int n) {
  std::vector<FixtureFrame> frames;
  for (int i = 1; i <= n; ++i) frames.push_back({{"frame " + std::to_string(i)}});
  return frames;
}

// The index file of document "1": lines joined with CR LF.
void WriteIndex(TestPlatform& tp, const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& l : lines) bytes += l + "\r\n";
  tp.WriteFile("1.NDX", bytes);
}

std::vector<std::string> IndexLines(const TestPlatform& tp) {
  std::vector<std::string> lines;
  const std::string bytes = tp.ReadFile("1.NDX");
  for (size_t at = 0; at < bytes.size();) {
    const size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos) {
      ADD_FAILURE() << "a line without CR LF at the end of 1.NDX";
      break;
    }
    lines.push_back(bytes.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// fvedit on document "1" with the given frames and index lines (none: no index file) until
// it waits for a key that `keys` does not hold.
std::unique_ptr<TestPlatform> Edit(const std::vector<FixtureFrame>& frames,
                                   const std::vector<std::string>& index, const std::string& keys) {
  auto tp = std::make_unique<TestPlatform>();
  InstallDocument(*tp, frames);
  if (!index.empty()) WriteIndex(*tp, index);
  EditUntilIdle(*tp, keys);
  return tp;
}

std::string FrameShown(const TestPlatform& tp) { return tp.Text(1, 24, 10); }
std::string LastFrameWord(const TestPlatform& tp) { return tp.Text(60, 1, 9); }
// Lines "L1".."Ln" of an index, each naming frame 1.
std::vector<std::string> NumberedLines(int n) {
  std::vector<std::string> lines;
  for (int i = 1; i <= n; ++i) lines.push_back("L" + std::to_string(100 + i) + ":1");
  return lines;
}

TEST(IndexTermsTest, WithoutAnIndexFileSearchAndListSaySoAndATermStopsTheSearch) {
  struct Case {
    const char* keys;
    const char* row1;
    int beeps;
  } cases[] = {
      {"C-F10 'x' Enter", kNoIndex, 1},
      {"Esc s Enter Enter 'x' Enter", kNoIndex, 1},
      {"A-F10", kNoIndex, 0},
      {"Esc i Enter Down Enter", kNoIndex, 0},
      // After a term the search is refused; the list still finds no file.
      {"C-F9 y 'memory' Enter x C-F10", kBeingUpdated, 0},
      {"Esc i Enter Enter 'memory' Enter x Esc s Enter Enter", kBeingUpdated, 0},
      {"C-F9 y 'memory' Enter x A-F10", kNoIndex, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TestPlatform tp;
    InstallDocument(tp, {{{"the text", "stays"}}});
    EditUntilIdle(tp, c.keys);
    EXPECT_EQ(tp.Row(1), c.row1) << tp.Screen();
    EXPECT_EQ(tp.beeps(), c.beeps);
    // (A menu's pull-down still stands beside the text.)
    EXPECT_EQ(BodyRow(tp, 1).substr(0, 8), "the text");

    // A key gives back the status line and the frame as it was.
    TestPlatform after;
    InstallDocument(after, {{{"the text", "stays"}}});
    EditUntilIdle(after, std::string(c.keys) + " x");
    EXPECT_EQ(after.Text(1, 1, 21), kEditMode) << after.Screen();
    EXPECT_EQ(BodyRow(after, 2), "stays");
  }
}

TEST(IndexTermsTest, ANewDocumentHasNoIndexUntilItsFirstSessionWithATermEnds) {
  TestPlatform tp;
  tp.Keys("'Notes' Enter Enter C-F10 'x' Enter");
  EXPECT_THROW(RunNew(tp.platform(), {}), testing::ScriptExhausted);
  EXPECT_EQ(tp.Row(1), kNoIndex) << tp.Screen();

  TestPlatform ended;
  ended.Keys("'Notes' Enter Enter C-F10 'x' Enter x A-F10 x C-F9 y 'Memory' Enter x F10 y");
  EXPECT_EQ(RunNew(ended.platform(), {}), 0) << ended.Screen();
  EXPECT_EQ(ended.KeysLeft(), 0u);
  EXPECT_EQ(ended.beeps(), 1);  // the search's message beeps, the list's does not
  EXPECT_EQ(IndexLines(ended), std::vector<std::string>{"MEMORY:1"});
}

TEST(IndexTermsTest, TermsAreStoredInUpperCaseWithTheFrameAndMergedAtTheEnd) {
  EXPECT_EQ(Edit(Frames(1), {}, "C-F9")->Row(1), "Add To Index (y/n) ?");
  EXPECT_EQ(Edit(Frames(1), {}, "C-F9 y 'Memory'")->Row(1), "Enter Index Term : Memory");
  EXPECT_EQ(Edit(Frames(1), {}, "C-F9 y 'Memory' Enter")->Row(1),
            "Index Updated - Press A Key To Continue");

  struct Case {
    std::string keys;
    std::vector<std::string> existing;  // the index file before, none when empty
    std::vector<std::string> after;
  } cases[] = {
      // The same term twice gives two lines; the menu entry asks no question.
      {"C-PgDn C-F9 y 'Memory' Enter x Esc i Enter Enter 'Memory' Enter x",
       {},
       {"MEMORY:12", "MEMORY:12"}},
      // A first index is written sorted, the frame number compared as text.
      {"PgDn C-F9 y 'zeta' Enter x " + Repeat("PgDn", 5) + "C-F9 y 'alpha' Enter x " +
           Repeat("PgDn", 5) + "C-F9 y 'alpha' Enter x",
       {},
       {"ALPHA:12", "ALPHA:7", "ZETA:2"}},
      {"PgDn PgDn C-F9 y 'a' Enter x PgUp C-F9 y 'd' Enter x",
       {"B:1", "F:4"},
       {"A:3", "B:1", "D:2", "F:4"}},
      {"PgDn PgDn C-F9 y 'a' Enter x", {"B:1", "F:4"}, {"A:3", "B:1", "F:4"}},
      {Repeat("PgDn", 4) + "C-F9 y 'k' Enter x", {"K:5"}, {"K:5", "K:5"}},
      // Not answered yes, or no term typed: nothing is added.
      {"C-F9 n C-F9 Esc y Esc C-F9 y Enter", {"B:1"}, {"B:1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TestPlatform tp;
    InstallDocument(tp, Frames(12));
    if (!c.existing.empty()) WriteIndex(tp, c.existing);
    EditToEnd(tp, c.keys + " F10 y");
    EXPECT_EQ(IndexLines(tp), c.after);
    EXPECT_FALSE(tp.Exists("doc.idx"));
  }

  // A session without a term leaves no index file behind.
  TestPlatform none;
  InstallDocument(none, Frames(2));
  EditToEnd(none, "C-F9 y Esc F10 y");
  EXPECT_FALSE(none.Exists("1.NDX"));
}

TEST(IndexTermsTest, TheHundredthTermIsTheLastOfASession) {
  std::string keys;
  for (int i = 1; i <= 100; ++i) keys += "C-F9 y 't" + std::to_string(i) + "' Enter x ";
  {
    TestPlatform tp;
    InstallDocument(tp, Frames(1));
    EditUntilIdle(tp, keys + "C-F9 y");
    EXPECT_EQ(tp.Row(1), "Index Array is Full - Press A Key") << tp.Screen();
  }
  {
    TestPlatform tp;
    InstallDocument(tp, Frames(1));
    EditUntilIdle(tp, keys + "Esc i Enter Enter x");
    EXPECT_EQ(tp.Row(1), "Save & Exit Before Continuing to Index - Press A Key") << tp.Screen();
  }
  TestPlatform tp;
  InstallDocument(tp, Frames(1));
  // No term is asked for: the keys after the two messages are ordinary typing.
  EditToEnd(tp, keys + "C-F9 y x x 'z' F10 y");
  const std::vector<std::string> lines = IndexLines(tp);
  ASSERT_EQ(lines.size(), 100u);
  EXPECT_EQ(lines.front(), "T100:1");
  EXPECT_EQ(StoredFrame(tp, 1).lines[0], "zframe 1");
}

TEST(IndexTermsTest, SearchFindsTheFirstMatchingLineAndRepeatsFromThere) {
  const std::string again = "C-F10 Enter ";
  struct Case {
    std::string keys;
    const char* frame;
  } cases[] = {
      {"C-F10 'a' Enter", "Frame: 1  "},
      {"C-F10 'a' Enter " + again, "Frame: 2  "},
      // The end of the file: nothing changes, and the same text goes on finding nothing.
      {"C-F10 'a' Enter " + again + again, "Frame: 2  "},
      {"C-F10 'a' Enter " + again + again + again, "Frame: 2  "},
      // Another text starts at the first line again.
      {"C-F10 'a' Enter " + again + again + "C-F10 ':' Enter", "Frame: 1  "},
      // The frame number is part of the text searched.
      {"C-F10 '2' Enter", "Frame: 2  "},
      {"C-F10 'nowhere' Enter", "Frame: 4  "},
      // The list in between: the search starts again at the first line.
      {"C-F10 'a' Enter " + again + "A-F10 Esc " + again, "Frame: 1  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TestPlatform tp;
    InstallDocument(tp, Frames(4));
    WriteIndex(tp, {"A:1", "AB:2", "B:3"});
    EditUntilIdle(tp, "C-PgDn " + c.keys);
    EXPECT_EQ(FrameShown(tp), c.frame) << tp.Screen();
    EXPECT_EQ(tp.Row(1).substr(0, 10), " Edit Mode");
  }

  // A find shows the frame from its top with the cursor there, the previous text in the
  // field, and the LastFrame indicator following the frame.
  const std::vector<std::string> index = {"A:1", "AB:2", "B:3", "Z:4"};
  const std::string to_frame_2 = "C-PgDn Right Right C-F10 'ab' Enter ";
  auto tp = Edit(Frames(4), index, to_frame_2);
  EXPECT_EQ(BodyRow(*tp, 1), "frame 2");
  EXPECT_EQ(std::make_pair(tp->CursorCol(), tp->CursorRow()), std::make_pair(1, 3));
  EXPECT_EQ(LastFrameWord(*tp), "         ");
  EXPECT_EQ(Edit(Frames(4), index, to_frame_2 + "C-F10")->Row(1), "Search Index For: AB");
  EXPECT_EQ(LastFrameWord(*Edit(Frames(4), index, to_frame_2 + "C-F10 'z' Enter")), "LastFrame");
}

TEST(IndexTermsTest, TheLastFrameWordFollowsTheStatusLine) {
  // The word is written after the status line is drawn again, so it stands beside a pending
  // link's text too, which the status line shows in place of the words.
  const std::string pending = "F4 y Right Right F4 ";
  // The link's text with its markers.
  const std::string shown = std::string("F5 To Link From \x11") + "fr\x10";
  const std::string beside = shown + std::string(39, ' ') + "LastFrame";
  struct Case {
    std::string keys;
    std::string row1;
  } cases[] = {
      {pending + "C-F10 'c' Enter", beside},
      {pending + "A-F10 Enter", beside},
      {pending + "C-F10 'c' Enter A-F10 Up Up Enter", shown},
      {"C-F10 'c' Enter A-F10 Up Up Enter", " Edit Mode     Insert"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    auto tp = Edit(Frames(3), {"A:1", "B:2", "C:3"}, c.keys);
    EXPECT_EQ(tp->Row(1), c.row1) << tp->Screen();
    EXPECT_EQ(std::make_pair(tp->CursorCol(), tp->CursorRow()), std::make_pair(1, 3));
  }
}

TEST(IndexTermsTest, TheFrameLeftIsSavedBeforeTheSearchAndTheList) {
  for (const char* keys : {"C-F10 'b' Enter", "A-F10 Enter"}) {
    SCOPED_TRACE(keys);
    TestPlatform tp;
    InstallDocument(tp, Frames(3));
    WriteIndex(tp, {"B:3"});
    EditToEnd(tp, std::string("'new ' ") + keys + " F10 y");
    EXPECT_EQ(StoredFrame(tp, 1).lines[0], "new frame 1");
  }
}

TEST(IndexTermsTest, ListOfAShortIndex) {
  const std::vector<std::string> index = {"A:1", "B:2", "C:1", "NO COLON", "E:2"};
  struct Case {
    const char* keys;
    int selected_row;
  } cases[] = {
      {"A-F10", 5},
      {"A-F10 Down", 5},
      {"A-F10 Up", 4},
      // Enter on a line without ":" does nothing.
      {"A-F10 Up Enter", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    auto tp = Edit(Frames(2), index, c.keys);
    for (int r = 1; r <= 5; ++r) {
      EXPECT_EQ(BodyRow(*tp, r), index[static_cast<size_t>(r - 1)]);
      EXPECT_EQ(tp->Attr(1, r + 2), r == c.selected_row ? kReverse : kNormal) << r;
    }
    EXPECT_EQ(BodyRow(*tp, 6), "");
  }

  auto jumped = Edit(Frames(2), index, "A-F10 Up Up Up Enter");
  EXPECT_EQ(FrameShown(*jumped), "Frame: 2  ");
  EXPECT_EQ(BodyRow(*jumped, 1), "frame 2");
  EXPECT_EQ(BodyRow(*jumped, 2), "");
  EXPECT_EQ(LastFrameWord(*jumped), "LastFrame");
  EXPECT_EQ(std::make_pair(jumped->CursorCol(), jumped->CursorRow()), std::make_pair(1, 3));

  auto left = Edit(Frames(2), {"B:2"}, "Right A-F10 Esc");
  EXPECT_EQ(FrameShown(*left), "Frame: 1  ");
  EXPECT_EQ(BodyRow(*left, 1), "frame 1");
  EXPECT_EQ(BodyRow(*left, 2), "");
  EXPECT_EQ(left->Text(1, 1, 21), kEditMode);
  EXPECT_EQ(std::make_pair(left->CursorCol(), left->CursorRow()), std::make_pair(2, 3));
}

TEST(IndexTermsTest, ListOfThirtyLinesScrollsThroughWhatItRead) {
  const std::vector<std::string> lines = NumberedLines(30);
  struct Case {
    std::string keys;
    int first_shown;  // the line on row 1
    int selected_row;
  } cases[] = {
      {"", 1, 20},
      {"Down", 2, 20},
      {"Down " + Repeat("Up", 19), 2, 1},
      {"Down " + Repeat("Up", 20), 1, 1},
      {"Down " + Repeat("Up", 20) + Repeat("Down", 19), 1, 20},
      {"Down " + Repeat("Up", 20) + Repeat("Down", 20), 2, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TestPlatform tp;
    InstallDocument(tp, Frames(1));
    WriteIndex(tp, lines);
    EditUntilIdle(tp, "A-F10 " + c.keys);
    for (int r = 1; r <= 20; ++r) {
      EXPECT_EQ(BodyRow(tp, r), lines[static_cast<size_t>(c.first_shown + r - 2)]) << r;
      EXPECT_EQ(tp.Attr(1, r + 2), r == c.selected_row ? kReverse : kNormal) << r;
    }
  }
}

TEST(IndexTermsTest, LinesNamingTheHeaderFrameOrNoFrame) {
  // A:B:3 names frame 0 by the split rule: the header frame is shown.
  auto header = Edit(Frames(2), {"A:B:3"}, "A-F10 Enter");
  EXPECT_EQ(FrameShown(*header), "Frame: 0  ");
  EXPECT_EQ(BodyRow(*header, 3), "     This document was created with");

  // A frame the file does not hold (deleted since the line was written) is refused, and
  // the editor goes on: the list stays open, the search leaves the frame as it was.
  struct Case {
    const char* keys;
    const char* body_row1;
  } cases[] = {
      {"A-F10 Enter", "GONE:7"},
      {"C-F10 'gone' Enter", "frame 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    auto tp = Edit(Frames(2), {"GONE:7"}, c.keys);
    EXPECT_EQ(tp->Row(1), "Frame 7 Does Not Exist - Press A Key") << tp->Screen();
    EXPECT_EQ(tp->beeps(), 1);
    auto after = Edit(Frames(2), {"GONE:7"}, std::string(c.keys) + " x");
    EXPECT_EQ(BodyRow(*after, 1), c.body_row1) << after->Screen();
    EXPECT_EQ(FrameShown(*after), "Frame: 1  ");
  }
}

TEST(IndexTermsTest, AnIndexThatCannotBeWrittenAsksAgainThenKeepsTheSessionForTheNextEditor) {
  TestPlatform tp;
  InstallDocument(tp, Frames(1));
  WriteIndex(tp, {"B:1"});
  // An existing index that cannot be opened for the merge; asked to try again, the author
  // declines and the program ends with a run-time error after everything else.
  tp.Keys("1 Enter 'kept ' C-F9 y 'a' Enter x");
  tp.Keys("F10 y n");
  std::filesystem::remove(tp.Path("1.NDX"));
  std::filesystem::create_directory(tp.Path("1.NDX"));
  try {
    RunEdit(tp.platform(), {});
    ADD_FAILURE() << "the failed merge was not reported";
  } catch (const platform::IoError& e) {
    EXPECT_EQ(e.file(), "1.NDX");
  }
  EXPECT_NE(tp.Screen().find("Can't Write 1.NDX (access denied) - Try Again (y/n) ?"),
            std::string::npos)
      << tp.Screen();
  EXPECT_EQ(StoredFrame(tp, 1).lines[0], "kept frame 1");
  EXPECT_FALSE(tp.Exists("doc.idx"));
  EXPECT_TRUE(tp.Exists("1.JNL"));

  // Once the index can be written, the next editor finishes the session: the term is merged.
  std::filesystem::remove(tp.Path("1.NDX"));
  tp.Keys("1 Enter Enter F10 y");
  EXPECT_EQ(RunEdit(tp.platform(), {}), 0) << tp.Screen();
  EXPECT_EQ(tp.ReadFile("1.NDX"), "A:1\r\n");
  EXPECT_FALSE(tp.Exists("1.JNL"));
}

}  // namespace
}  // namespace fv::editor
