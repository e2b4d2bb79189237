// Typing and line editing through fvedit: what the body window shows, where the cursor
// stands, what beeps, and the frame stored after "F10 y".
#include <gtest/gtest.h>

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

using testing::DocumentLinkMarkup;
using testing::FixtureFrame;
using testing::TestPlatform;
using testing::TextLinkMarkup;

const std::string kLink = TextLinkMarkup("Intro");  // 7 bytes: 17 Intro 16

// Document "1" with one frame of these lines, and a frame 2 for links to lead to.
void Install(TestPlatform& tp, std::vector<std::string> lines) {
  InstallDocument(tp, {FixtureFrame{std::move(lines)}, FixtureFrame{{"Target"}}},
                  {{1, {docstore::TextLinkLine(1, "Intro", 2)}}});
}

// `n` characters "0123456789012..." ; no blanks.
std::string Digits(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>('0' + i % 10);
  return s;
}

// The cursor as (body row, column).
std::pair<int, int> Cursor(const TestPlatform& tp) { return {tp.CursorRow() - 2, tp.CursorCol()}; }

std::vector<std::string> StoredLines(const TestPlatform& tp) {
  const docstore::FrameRecord f = StoredFrame(tp, 1);
  return {f.lines.begin(), f.lines.begin() + docstore::LineCount(f)};
}

using Lines = std::vector<std::string>;

TEST(TypingTest, RightStopsAt77AndTypingAt78WrapsTheLastWord) {
  const std::string line = std::string(70, 'a') + " bcdef";  // 76 characters
  TestPlatform tp;
  Install(tp, {line, "next"});
  EditUntilIdle(tp, "Home " + Repeat("Right", 80));
  EXPECT_EQ(Cursor(tp), std::make_pair(1, 77));

  TestPlatform tp2;
  Install(tp2, {line, "next"});
  EditUntilIdle(tp2, Repeat("Right", 80) + "g");
  EXPECT_EQ(Cursor(tp2), std::make_pair(1, 78));
  EXPECT_EQ(BodyRow(tp2, 1), line + "g");

  TestPlatform tp3;
  Install(tp3, {line, "next"});
  EditToEnd(tp3, Repeat("Right", 80) + "'gh' F10 y");
  EXPECT_EQ(StoredLines(tp3), (Lines{std::string(70, 'a'), "bcdefgh", "next"}));

  TestPlatform tp4;
  Install(tp4, {line, "next"});
  EditUntilIdle(tp4, Repeat("Right", 80) + "'gh'");
  EXPECT_EQ(BodyRow(tp4, 1), std::string(70, 'a'));
  EXPECT_EQ(BodyRow(tp4, 2), "bcdefgh");
  EXPECT_EQ(BodyRow(tp4, 3), "next");
  EXPECT_EQ(Cursor(tp4), std::make_pair(2, 8));
  EXPECT_EQ(tp4.beeps(), 0);
}

TEST(TypingTest, OverwriteWrapPutsTheWordOverTheNextLine) {
  const std::string line = std::string(70, 'a') + " bcdef";
  TestPlatform tp;
  Install(tp, {line, "0123456789"});
  EditToEnd(tp, "Ins " + Repeat("Right", 80) + "'gh' F10 y");
  EXPECT_EQ(StoredLines(tp), (Lines{std::string(70, 'a'), "bcdefgh789"}));
}

TEST(TypingTest, NoWrapWithoutABlankOrOnAFullFrame) {
  TestPlatform tp;
  Install(tp, {Digits(77)});
  EditToEnd(tp, "End x F10 y");
  EXPECT_EQ(StoredLines(tp), (Lines{Digits(77)}));

  Lines full(20, "row");
  full[19] = std::string(70, 'a') + " bcdefg";  // 77 characters
  TestPlatform tp2;
  Install(tp2, full);
  EditToEnd(tp2, "C-End End x F10 y");
  EXPECT_EQ(StoredLines(tp2), full);
}

TEST(TypingTest, InsertIntoA78CharacterLineSplitsItAtTheCursor) {
  TestPlatform tp;
  Install(tp, {Digits(78), "below"});
  EditUntilIdle(tp, Repeat("Right", 9) + "X");
  EXPECT_EQ(BodyRow(tp, 1), Digits(9) + "X");
  EXPECT_EQ(BodyRow(tp, 2), Digits(78).substr(9));
  EXPECT_EQ(BodyRow(tp, 3), "below");
  EXPECT_EQ(Cursor(tp), std::make_pair(1, 11));

  TestPlatform tp2;
  Install(tp2, {Digits(78), "below"});
  EditToEnd(tp2, Repeat("Right", 9) + "X F10 y");
  EXPECT_EQ(StoredLines(tp2), (Lines{Digits(9) + "X", Digits(78).substr(9), "below"}));

  // A full frame has no room for the moved part: the character is dropped.
  Lines full(20, "row");
  full[0] = Digits(78);
  TestPlatform tp3;
  Install(tp3, full);
  EditToEnd(tp3, Repeat("Right", 9) + "X F10 y");
  EXPECT_EQ(StoredLines(tp3), full);
}

TEST(TypingTest, AltKeypadThirteenIsStoredAsAByte) {
  TestPlatform tp;
  Install(tp, {"abc"});
  EditUntilIdle(tp, "Right Alt+13");
  EXPECT_EQ(BodyRow(tp, 1), "a\rbc");
  EXPECT_EQ(BodyRow(tp, 2), "");
  EXPECT_EQ(Cursor(tp), std::make_pair(1, 3));

  TestPlatform tp2;
  Install(tp2, {"abc"});
  EditToEnd(tp2, "Right Alt+13 F10 y");
  EXPECT_EQ(StoredLines(tp2), (Lines{"a\rbc"}));
}

TEST(TypingTest, OverwriteReplacesAndAppendsAfterBlanks) {
  TestPlatform tp;
  Install(tp, {"abcdef"});
  EditToEnd(tp, "Ins Right 'XY' Down End Right Right Z F10 y");
  // Down stays on the only line; End, two Rights and Z leave two blanks before Z.
  EXPECT_EQ(StoredLines(tp), (Lines{"aXYdef  Z"}));
}

TEST(LinkProtectionTest, TypingBackspaceAndDelOnALinkBeep) {
  const std::string line = "see " + kLink + " now";  // markers at columns 5 and 11
  struct Case {
    const char* keys;
    int beeps;
  };
  const Case cases[] = {
      {"Right Right Right Right x", 1},                      // on the start marker
      {"Right Right Right Right Right Del", 1},              // inside the link text
      {"Right Right Right Right Right Right Backspace", 1},  // inside the link text
      {"End Left Left Left Left Backspace", 1},              // right after the end marker
      {"Ins Right Right Right Right x", 1},                  // overwrite on the start marker
      {"Ins Right Right Right 'xx'", 1},                     // overwrite typed onto the marker
      {"End Left Left Left Left x", 0},                      // after the link: typing is fine
  };
  for (const Case& c : cases) {
    TestPlatform tp;
    Install(tp, {line});
    EditToEnd(tp, std::string(c.keys) + " F10 y");
    EXPECT_EQ(tp.beeps(), c.beeps) << c.keys;
    const std::string stored = StoredLines(tp)[0];
    EXPECT_NE(stored.find(kLink), std::string::npos) << c.keys << ": " << stored;
  }
}

TEST(LinkProtectionTest, F8OnTheEndMarkerAsksTwiceAndRemovesIt) {
  const std::string line = "see " + kLink + " now";
  TestPlatform tp;
  Install(tp, {line});
  EditUntilIdle(tp, "End Left Left Left Left Backspace Left F8");
  EXPECT_EQ(tp.beeps(), 1);
  EXPECT_EQ(tp.Row(1), "Delete This Character (y/n) ?");

  TestPlatform tp2;
  Install(tp2, {line});
  EditUntilIdle(tp2, "End Left Left Left Left Left F8 y");
  EXPECT_EQ(tp2.beeps(), 1);
  EXPECT_EQ(tp2.Row(1), "WARNING: Character is a Link Character - Delete For Sure (y/n) ?");

  TestPlatform tp3;
  Install(tp3, {line});
  EditUntilIdle(tp3, "End Left Left Left Left Left F8 y y");
  EXPECT_EQ(BodyRow(tp3, 1), "see \x11Intro now");
  EXPECT_EQ(Cursor(tp3), std::make_pair(1, 11));
  EXPECT_EQ(tp3.Text(1, 1, 11), " Edit Mode ");
  // The flag went with the marker: typing goes in at once.
  TestPlatform tp6;
  Install(tp6, {line});
  EditToEnd(tp6, "End Left Left Left Left Left F8 y y x F10 y");
  EXPECT_EQ(tp6.beeps(), 1);
  EXPECT_EQ(StoredLines(tp6), (Lines{"see \x11Introx now"}));

  // Removing the end marker of a link right before another leaves the cursor on that one's
  // start marker, which Del must not take.
  const std::string two = TextLinkMarkup("a") + TextLinkMarkup("b");
  TestPlatform tp7;
  Install(tp7, {two});
  EditToEnd(tp7, "Right Right F8 y y Del F10 y");
  EXPECT_EQ(tp7.beeps(), 2);
  EXPECT_EQ(StoredLines(tp7), (Lines{"\x11"
                                     "a" +
                                     TextLinkMarkup("b")}));

  // No at either question keeps the character.
  for (const char* keys : {"F8 n", "F8 y n"}) {
    TestPlatform tp4;
    Install(tp4, {line});
    EditToEnd(tp4, std::string("End Left Left Left Left Left ") + keys + " F10 y");
    EXPECT_EQ(StoredLines(tp4), (Lines{line})) << keys;
  }

  // A plain character goes after the first yes.
  TestPlatform tp5;
  Install(tp5, {line});
  EditToEnd(tp5, "F8 y F10 y");
  EXPECT_EQ(tp5.beeps(), 0);
  EXPECT_EQ(StoredLines(tp5), (Lines{line.substr(1)}));
}

TEST(LinkProtectionTest, LinesAndWordsNeverCutALinkApart) {
  // Enter inside a link beeps instead of splitting it; Tab cannot push blanks into its text.
  for (const char* keys : {"Enter", "Tab", "Right Right Right Right Enter"}) {
    TestPlatform tp;
    Install(tp, {"go " + kLink + " on", "end"});
    EditToEnd(tp, std::string("C-Right Right Right ") + keys + " F10 y");
    EXPECT_EQ(tp.beeps(), 1) << keys;
    EXPECT_EQ(StoredLines(tp), (Lines{"go " + kLink + " on", "end"})) << keys;
  }
  // In front of the start marker both go ahead.
  TestPlatform tp;
  Install(tp, {"go " + kLink + " on", "end"});
  EditToEnd(tp, "C-Right Tab Enter F10 y");
  EXPECT_EQ(tp.beeps(), 0);
  EXPECT_EQ(StoredLines(tp), (Lines{"go", kLink + " on", "end"}));

  // Word wrap looks for a blank outside links: the blank inside "Read me" stays.
  const std::string read_me = TextLinkMarkup("Read me");
  const std::string line = std::string(60, 'a') + " " + std::string(5, 'b') + read_me;  // 75
  TestPlatform tp2;
  Install(tp2, {line, "next"});
  EditToEnd(tp2, "End 'xyz' F10 y");
  EXPECT_EQ(StoredLines(tp2), (Lines{std::string(60, 'a'), "bbbbb" + read_me + "xyz", "next"}));
}

TEST(LinkProtectionTest, TheStartMarkerAtColumnOneIsProtectedAfterHomeAndCtrlEnd) {
  const std::string line = kLink + " x";
  struct Case {
    Lines lines;
    const char* keys;
  };
  const Case cases[] = {
      {{"top", line}, "Down Right Home Del"},
      {{"top", line}, "Down Right C-End Del"},
      {{line, "below"}, "Down C-Home Del"},
  };
  for (const Case& c : cases) {
    TestPlatform tp;
    Install(tp, c.lines);
    EditToEnd(tp, std::string(c.keys) + " F10 y");
    EXPECT_EQ(tp.beeps(), 1) << c.keys;
    EXPECT_EQ(StoredLines(tp), c.lines) << c.keys;
  }
}

TEST(LinkProtectionTest, DelOnAStartMarkerAtColumnOneOfAFrameMovedToBeeps) {
  const std::string one = TextLinkMarkup("One") + " x", two = kLink + " x";
  for (const char* keys :
       {"PgDn Del", "C-PgDn Del", "PgDn PgUp Del", "C-PgUp Del", "C-F3 '2' Enter Del"}) {
    TestPlatform tp;
    InstallDocument(
        tp, {FixtureFrame{{one}}, FixtureFrame{{two}}},
        {{1, {docstore::TextLinkLine(1, "One", 2)}}, {2, {docstore::TextLinkLine(2, "Intro", 1)}}});
    EditToEnd(tp, std::string(keys) + " F10 y");
    EXPECT_EQ(tp.beeps(), 1) << keys;
    EXPECT_EQ(StoredFrame(tp, 1).lines[0], one) << keys;
    EXPECT_EQ(StoredFrame(tp, 2).lines[0], two) << keys;
  }
  // Typing there goes in front of the link, which stays whole.
  TestPlatform tp;
  InstallDocument(tp, {FixtureFrame{{"plain"}}, FixtureFrame{{two}}});
  EditToEnd(tp, "PgDn 'y' F10 y");
  EXPECT_EQ(tp.beeps(), 0);
  EXPECT_EQ(StoredFrame(tp, 2).lines[0], "y" + two);
}

TEST(LinkProtectionTest, UpAndDownFindTheLinkAtTheCursor) {
  // The cursor at column 5 goes Down onto the second line, and x is typed.
  struct Case {
    std::string line;
    bool on_link;
  };
  const Case cases[] = {
      {"ab" + kLink, true},   // column 5 is the n of Intro
      {kLink + "xyz", true},  // the r of Intro
      {"\x11"
       "abc\x10",
       true},  // the end marker itself
      {"\x11"
       "ab\x10"
       "cd",
       false},                                    // after the end marker
      {DocumentLinkMarkup("Other") + "x", true},  // inside a document link
      {"abcdefgh", false},
  };
  for (const Case& c : cases) {
    TestPlatform tp;
    Install(tp, {"plain line", c.line});
    EditToEnd(tp, "Right Right Right Right Down x F10 y");
    EXPECT_EQ(tp.beeps(), c.on_link ? 1 : 0) << c.line;
    EXPECT_EQ(StoredLines(tp)[1], c.on_link ? c.line : c.line.substr(0, 4) + "x" + c.line.substr(4))
        << c.line;
  }
  // Right into a document link keeps the cursor on it all the way to its closing marker.
  TestPlatform tp;
  const std::string doc_link = DocumentLinkMarkup("Other");
  Install(tp, {doc_link});
  EditToEnd(tp, "Right Right x Right Right Right Right x Right x F10 y");
  EXPECT_EQ(tp.beeps(), 2);
  EXPECT_EQ(StoredLines(tp)[0], doc_link + "x");
}

TEST(EnterTest, SplitsInsideALineAndKeepsTheLastCharacterWhole) {
  struct Case {
    Lines lines;
    std::string keys;
    Lines stored;
    std::pair<int, int> cursor;
  };
  const Case cases[] = {
      // On the last character of abc (the only line): abc stays, an empty line below.
      {{"abc"}, "End Left Enter", {"abc", ""}, {2, 1}},
      {{"abc", "def"}, "End Left Enter", {"abc", "", "def"}, {2, 1}},
      {{"abc", "def"}, "Right Enter", {"a", "bc", "def"}, {2, 1}},
      {{"abc", "def"}, "End Enter", {"abc", "", "def"}, {2, 1}},
      // The last line is never split.
      {{"abc"}, "Right Enter", {"abc", ""}, {2, 1}},
      // Overwrite mode moves down, adding a line only at the end.
      {{"abc", "def"}, "Ins Right Enter", {"abc", "def"}, {2, 1}},
      {{"abc"}, "Ins Right Enter", {"abc", ""}, {2, 1}},
  };
  for (const Case& c : cases) {
    TestPlatform tp;
    Install(tp, c.lines);
    EditUntilIdle(tp, c.keys);
    EXPECT_EQ(Cursor(tp), c.cursor) << c.keys;
    for (int r = 1; r <= 20; ++r) {
      const std::string want = r <= static_cast<int>(c.stored.size()) ? c.stored[r - 1] : "";
      EXPECT_EQ(BodyRow(tp, r), want) << c.keys << " row " << r;
    }
    TestPlatform tp2;
    Install(tp2, c.lines);
    EditToEnd(tp2, c.keys + " F10 y");
    EXPECT_EQ(StoredLines(tp2), c.stored) << c.keys;
  }
}

TEST(EnterTest, AFullFrameTakesNoNewLine) {
  Lines full(20, "row");
  TestPlatform tp;
  Install(tp, full);
  EditToEnd(tp, "Right Enter C-End Enter F10 y");
  EXPECT_EQ(StoredLines(tp), full);
  // Both refusals are heard.
  EXPECT_EQ(tp.beeps(), 2);
}

TEST(EnterTest, RowTwentyBelowTheTextTakesNoNewLine) {
  // Marking a block may take the cursor below the text, here to row 20 of a 19-line frame.
  Lines lines(19, "row");
  TestPlatform tp;
  Install(tp, lines);
  EditToEnd(tp, "C-End C-k b Down Esc Enter F10 y");
  const Lines stored = StoredLines(tp);
  ASSERT_GE(stored.size(), 19u);
  EXPECT_EQ(Lines(stored.begin(), stored.begin() + 19), lines);
}

// Every key a limit refuses (the line's 78 characters, the frame's 20 rows) beeps once and
// changes nothing in the frame.
TEST(RefusedKeysTest, EveryKeyALimitRefusesBeepsAndChangesNothing) {
  Lines full(20, "row");
  Lines full_wrap = full;
  full_wrap[19] = std::string(70, 'a') + " bcdefg";  // 77 characters
  Lines full_78 = full;
  full_78[0] = Digits(78);
  struct Case {
    const char* what;
    Lines lines;
    std::string keys;
  };
  const Case cases[] = {
      {"a character at column 78 of a line without blanks", {Digits(77)}, "End x"},
      {"a wrap in a full frame", full_wrap, "C-End End x"},
      {"a 78-character line split in a full frame", full_78, Repeat("Right", 9) + "X"},
      {"Enter in insert mode in a full frame", full, "Down Enter"},
      {"Enter in overwrite mode on row 20", full, "Ins C-End Enter"},
      {"a Tab past column 78", {"abc", Digits(76)}, "Down Tab"},
      {"Backspace joining past 78", {std::string(40, 'a'), std::string(39, 'b')}, "Down Backspace"},
      {"Del joining past 78", {"abc", Digits(76)}, "End Del"},
  };
  for (const Case& c : cases) {
    TestPlatform tp;
    Install(tp, c.lines);
    EditToEnd(tp, c.keys + " F10 y");
    EXPECT_EQ(tp.beeps(), 1) << c.what;
    EXPECT_EQ(StoredLines(tp), c.lines) << c.what;
  }
  // The same keys within the limits are silent.
  TestPlatform tp;
  Install(tp, {"abc", Digits(70)});
  EditToEnd(tp, "End x Enter Down Home Tab Up Del F10 y");
  EXPECT_EQ(tp.beeps(), 0);
}

TEST(TabTest, StopsAtFiveAndItsMultiplesAndWrapsAfter75) {
  TestPlatform tp;
  Install(tp, {"abc"});
  EditUntilIdle(tp, "Tab");
  EXPECT_EQ(Cursor(tp), std::make_pair(1, 5));
  EXPECT_EQ(BodyRow(tp, 1), "    abc");

  TestPlatform tp2;
  Install(tp2, {"abc"});
  EditToEnd(tp2, "Tab Tab F10 y");
  EXPECT_EQ(StoredLines(tp2), (Lines{"         abc"}));  // 9 blanks: columns 1-9

  // From column 76 the next stop is column 1; nothing is inserted.
  TestPlatform tp3;
  Install(tp3, {"abc"});
  EditUntilIdle(tp3, Repeat("Right", 75) + "Tab");
  EXPECT_EQ(Cursor(tp3), std::make_pair(1, 1));
  EXPECT_EQ(BodyRow(tp3, 1), "abc");

  // Overwrite mode only moves; insert mode refuses a line longer than 78.
  TestPlatform tp4;
  Install(tp4, {"abc", Digits(76)});
  EditToEnd(tp4, "Ins Tab Ins Down Home Tab F10 y");
  EXPECT_EQ(StoredLines(tp4), (Lines{"abc", Digits(76)}));
}

TEST(BackspaceTest, JoinsLinesOnlyWithin78Characters) {
  struct Case {
    int above, below;
    bool joined;
  };
  for (const Case& c : {Case{40, 38, true}, Case{40, 39, false}, Case{0, 5, true}}) {
    const std::string a(static_cast<size_t>(c.above), 'a');
    const std::string b(static_cast<size_t>(c.below), 'b');
    TestPlatform tp;
    Install(tp, {a, b, "last"});
    EditUntilIdle(tp, "Down Backspace");
    if (c.joined) {
      EXPECT_EQ(BodyRow(tp, 1), a + b);
      EXPECT_EQ(BodyRow(tp, 2), "last");
      EXPECT_EQ(BodyRow(tp, 3), "");
      EXPECT_EQ(Cursor(tp), std::make_pair(1, c.above + 1));
    } else {
      EXPECT_EQ(BodyRow(tp, 2), b);
      EXPECT_EQ(Cursor(tp), std::make_pair(2, 1));
    }
    TestPlatform tp2;
    Install(tp2, {a, b, "last"});
    EditToEnd(tp2, "Down Backspace F10 y");
    EXPECT_EQ(StoredLines(tp2), (c.joined ? Lines{a + b, "last"} : Lines{a, b, "last"}))
        << c.above << "+" << c.below;
  }
}

TEST(BackspaceTest, RemovesTheCharacterLeftAndClearsTheFreedColumn) {
  TestPlatform tp;
  Install(tp, {"abcdef"});
  EditUntilIdle(tp, "Right Right Right Backspace Backspace");
  EXPECT_EQ(BodyRow(tp, 1), "adef");
  EXPECT_EQ(Cursor(tp), std::make_pair(1, 2));
  // Row 1, column 1: nothing.
  TestPlatform tp2;
  Install(tp2, {"abcdef"});
  EditToEnd(tp2, "Backspace F10 y");
  EXPECT_EQ(StoredLines(tp2), (Lines{"abcdef"}));
}

TEST(DelTest, RemovesCharactersEmptyLinesAndJoinsTheNextLine) {
  struct Case {
    Lines lines;
    std::string keys;
    Lines stored;
  };
  const Case cases[] = {
      {{"abc", "def"}, "Del", {"bc", "def"}},
      {{"", "def", "ghi"}, "Del", {"def", "ghi"}},
      {{"abc", "def"}, "End Del", {"abcdef"}},
      {{"abc", Digits(76)}, "End Del", {"abc", Digits(76)}},  // 79: no join
      {{"abc", Digits(75)}, "End Del", {"abc" + Digits(75)}},
      {{"abc"}, "End Del", {"abc"}},
  };
  for (const Case& c : cases) {
    TestPlatform tp;
    Install(tp, c.lines);
    EditUntilIdle(tp, c.keys);
    for (int r = 1; r <= 4; ++r) {
      const std::string want = r <= static_cast<int>(c.stored.size()) ? c.stored[r - 1] : "";
      EXPECT_EQ(BodyRow(tp, r), want) << c.keys << " row " << r;
    }
    TestPlatform tp2;
    Install(tp2, c.lines);
    EditToEnd(tp2, c.keys + " F10 y");
    EXPECT_EQ(StoredLines(tp2), c.stored) << c.keys;
  }
}

TEST(DeleteLineTest, LinkLinesBeepAndTheLastLineIsOnlyEmptied) {
  const Lines lines{"one", "two " + kLink, "three"};
  struct Case {
    std::string keys;
    Lines stored;
    int beeps;
  };
  const Case cases[] = {
      {"C-y", {"two " + kLink, "three"}, 0},
      {"Down C-y", lines, 1},
      {"Down Down C-y", {"one", "two " + kLink, ""}, 0},
  };
  for (const Case& c : cases) {
    TestPlatform tp;
    Install(tp, lines);
    EditToEnd(tp, c.keys + " F10 y");
    EXPECT_EQ(tp.beeps(), c.beeps) << c.keys;
    EXPECT_EQ(StoredLines(tp), c.stored) << c.keys;
  }
  TestPlatform tp;
  Install(tp, lines);
  EditUntilIdle(tp, "Down Down Right C-y");
  EXPECT_EQ(BodyRow(tp, 3), "");
  EXPECT_EQ(Cursor(tp), std::make_pair(3, 2));
  TestPlatform tp2;
  Install(tp2, lines);
  EditUntilIdle(tp2, "C-y");
  EXPECT_EQ(BodyRow(tp2, 1), "two \x11Intro\x10");
  EXPECT_EQ(BodyRow(tp2, 2), "three");
  EXPECT_EQ(BodyRow(tp2, 3), "");
}

TEST(CursorTest, MovesWithinTheFrame) {
  const Lines lines{"one  two three", "  four", ""};
  struct Case {
    std::string keys;
    std::pair<int, int> cursor;
  };
  const Case cases[] = {
      {"Up Left", {1, 1}},
      {"Down Down Down Down", {3, 1}},  // never below the last line
      {"End", {1, 15}},
      {"C-Right", {1, 6}},
      {"C-Right C-d", {1, 10}},
      {"C-Right C-Right C-Right", {1, 15}},
      {"C-Right C-Right C-Right C-Right", {2, 3}},  // the next line's first non-blank
      {"Down Down C-Right", {3, 1}},                // the last line: nothing
      {"End C-Left", {1, 10}},
      {"End C-Left C-s C-Left", {1, 1}},
      {"Down C-Left", {1, 15}},  // column 1: the end of the line above
      {"Down Right Right Right Right Right C-Home", {1, 1}},
      {"Down C-Home", {1, 1}},
      {"Right Right Down Home", {2, 1}},
      {"Right Right Down Home Home", {1, 1}},
      {"Right Right C-End", {3, 1}},
  };
  for (const Case& c : cases) {
    TestPlatform tp;
    Install(tp, lines);
    EditUntilIdle(tp, c.keys);
    EXPECT_EQ(Cursor(tp), c.cursor) << c.keys;
  }
}

TEST(LongLineTest, LinesReadWith80CharactersNeverGrowPastThem) {
  // End stays on the screen; typing there wraps the last word instead of making 81.
  const std::string line = std::string(70, 'a') + " " + Digits(9);  // 80 characters
  TestPlatform tp;
  Install(tp, {line});
  EditUntilIdle(tp, "End");
  EXPECT_EQ(Cursor(tp), std::make_pair(1, 80));
  TestPlatform tp2;
  Install(tp2, {line});
  EditToEnd(tp2, "End x F10 y");
  EXPECT_EQ(StoredLines(tp2), (Lines{std::string(70, 'a'), Digits(9) + "x"}));

  // Inserting into a line of 79 or 80 splits it like a line of 78.
  TestPlatform tp3;
  Install(tp3, {Digits(80)});
  EditToEnd(tp3, "Right X F10 y");
  EXPECT_EQ(StoredLines(tp3), (Lines{"0X", Digits(80).substr(1)}));

  // Without a blank nothing is typed, in either mode.
  for (const char* mode : {"", "Ins "}) {
    TestPlatform tp4;
    Install(tp4, {Digits(80)});
    EditToEnd(tp4, std::string(mode) + "End x F10 y");
    EXPECT_EQ(StoredLines(tp4), (Lines{Digits(80)})) << mode;
  }
}

}  // namespace
}  // namespace fv::editor
