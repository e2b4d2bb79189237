// Text and program links, link deletion and the session end's link files, through fvedit:
// the frame text, the status row, and the link file bytes and location records afterwards.
#include "docstore/links.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "docstore/link_writer.h"
#include "docstore/records.h"
#include "editor/editor.h"
#include "editor/editor_scenario.h"
#include "support/docstore_fixtures.h"
#include "support/test_platform.h"

namespace fv::editor {
namespace {

using docstore::DocumentLinkLine;
using docstore::ProgramLinkLine;
using docstore::TextLinkLine;
using testing::FixtureFrame;
using testing::LinkFileBytes;
using testing::TestPlatform;
using testing::TextLinkMarkup;
using Groups = std::map<int32_t, std::vector<std::string>>;

// Kept as separate strings because a hex escape in a literal also swallows the hex digits after
// it: "\x11ab" would not be the marker followed by "ab".
const std::string kStart = "\x11", kEnd = "\x10";

// Frame k reads "Frame k" with a capital F, so a one-character mark at column 1 gives the link
// text "F" that the sort example expects.
std::vector<FixtureFrame> Frames(int n) {
  std::vector<FixtureFrame> frames;
  for (int k = 1; k <= n; ++k) frames.push_back({{"Frame " + std::to_string(k)}});
  return frames;
}

// The location records a link file's groups give a document of `frames` frames.
std::vector<int32_t> Locations(const Groups& groups, int frames) {
  // Slot 0 belongs to the header frame, so there are frames + 1 records. A frame without a group
  // keeps 0, which no group can have as its position since the first one starts at 3.
  std::vector<int32_t> out(static_cast<size_t>(frames + 1), 0);
  int32_t p = 0;
  // The map runs through the frames in ascending order, the order of the groups in the file. The 3
  // bytes are the length of a "#" line with its CR LF, and the 2 are the CR LF of a definition
  // line. With one 6-character line for frame 1 and one for frame 2, record 1 is 3, p goes on to
  // 11, and record 2 is 14.
  for (const auto& [frame, lines] : groups) {
    p += 3;
    out[static_cast<size_t>(frame)] = p;
    for (const auto& l : lines) p += static_cast<int32_t>(l.size()) + 2;
  }
  return out;
}

// Compares both files, since a location record is wrong as soon as the bytes before its group
// change. Without groups it expects the "#" line that a rewrite leaves behind, not the "0" line of
// a document whose links were never written, so a session that writes no links has to be checked
// against "0" directly.
void ExpectLinkFiles(const TestPlatform& tp, const Groups& groups, int frames) {
  EXPECT_EQ(tp.ReadFile("1.LNK"), groups.empty() ? "#\r\n" : LinkFileBytes(groups));
  EXPECT_EQ(StoredLocations(tp), Locations(groups, frames));
  for (const char* temp : {"1.MRG", "1.NLO", "d.lnk"}) EXPECT_FALSE(tp.Exists(temp)) << temp;
}

// Reads the stored frame, not the screen, so it shows an edit once the session has saved it. Lines
// count from 1.
std::string FrameLine(const TestPlatform& tp, int32_t frame, int line = 1) {
  return StoredFrame(tp, frame).lines[static_cast<size_t>(line - 1)];
}

// Traces the marking keys through to the link text. The mark starts empty at the cursor, Right
// takes in one character, Left gives one back and End runs to the line's end, or to a "|" or CR LF
// before it. The second F4 puts in the end marker.
TEST(TextLinkTest, MarkingKeysMakeTheLinkTextAndItsLine) {
  struct Case {
    const char* name;
    std::string line, keys;
    std::string frame_line;  // line 1 afterwards
    std::string text;        // the link text in the definition line
  } cases[] = {
      {"right", "abcd", "F4 y Right Right F4", kStart + "ab" + kEnd + "cd", "ab"},
      {"empty link", "abcd", "F4 y F4", kStart + kEnd + "abcd", ""},
      {"left at the marker does nothing", "abcd", "F4 y Left F4", kStart + kEnd + "abcd", ""},
      {"end twice", "abcd", "F4 y End End F4", kStart + "abcd" + kEnd, "abcd"},
      {"end then left", "abcd", "F4 y End Left F4", kStart + "abc" + kEnd + "d", "abc"},
      {"right past the end", "ab", "F4 y Right Right Right F4", kStart + "ab" + kEnd, "ab"},
      {"last character", "abcd", "End Left F4 y Right Right F4", "abc" + kStart + "d" + kEnd, "d"},
      {"last character unmarked", "abcd", "End Left F4 y F4", "abc" + kStart + kEnd + "d", ""},
      {"other keys ignored", "abcd", "F4 y Right x Up F6 Right F4", kStart + "ab" + kEnd + "cd",
       "ab"},
      // A "|" would make the target start inside the link text: marking stops before it.
      {"bar refused", "a|b", "F4 y Right Right Right F4", kStart + "a" + kEnd + "|b", "a"},
      {"end stops at a bar", "ab|c", "F4 y End F4", kStart + "ab" + kEnd + "|c", "ab"},
      // A CR then an LF in the text would end the definition line in the link file; either
      // byte alone is text.
      {"line end refused", "a\r\nb", "F4 y Right Right Right F4", kStart + "a\r" + kEnd + "\nb",
       "a\r"},
      {"end stops at a line end", "a\r\nb", "F4 y End F4", kStart + "a\r" + kEnd + "\nb", "a\r"},
      {"a lone LF joins", "\na\r", "F4 y End F4", kStart + "\na\r" + kEnd, "\na\r"},
      {"76 characters", std::string(76, 'a'), "F4 y Right F4",
       kStart + "a" + kEnd + std::string(75, 'a'), "a"},
  };
  for (const auto& c : cases) {
    TestPlatform tp;
    InstallDocument(tp, {FixtureFrame{{c.line}}, FixtureFrame{{"two"}}});
    // F5 on the source frame links the frame to itself.
    EditToEnd(tp, c.keys + " F5 Enter F10 y");
    // The stored line and the definition line are checked together because they must agree:
    // deleting a link looks up its marked text among the definition lines. Frame 2 has no group,
    // so its location record has to stay 0.
    EXPECT_EQ(FrameLine(tp, 1), c.frame_line) << c.name;
    ExpectLinkFiles(tp, {{1, {TextLinkLine(1, c.text, 1)}}}, 2);
  }
}

// Looks at the screen at each stage of one link: the question, the marking, and the pending link
// that waits for F5.
TEST(TextLinkTest, WhatTheStatusRowAndTheFrameShowWhileMarking) {
  TestPlatform tp;
  InstallDocument(tp, {FixtureFrame{{"abcd"}}, FixtureFrame{{"two"}}});
  EditUntilIdle(tp, "Right F4");
  EXPECT_EQ(tp.Row(1), "Establish Text Link (y/n) ?");
  TestPlatform marking;
  InstallDocument(marking, {FixtureFrame{{"abcd"}}, FixtureFrame{{"two"}}});
  EditUntilIdle(marking, "Right F4 y Right");
  EXPECT_EQ(marking.Row(1), "Mark Link - Press F4 To Finish");
  // While marking, the start marker already stands in the row but the end marker does not. Column
  // 1 is "a", column 2 the marker, column 3 the marked "b" in reverse, and column 4 the cursor on
  // "c". Body row 1 is screen row 3, hence the 3 in the Attr calls.
  EXPECT_EQ(BodyRow(marking, 1), "a" + kStart + "bcd");
  EXPECT_EQ(marking.Attr(3, 3), kReverse);
  EXPECT_EQ(marking.Attr(4, 3), kNormal);
  EXPECT_EQ(marking.CursorCol(), 4);
  TestPlatform pending;
  InstallDocument(pending, {FixtureFrame{{"abcd"}}, FixtureFrame{{"two"}}});
  EditUntilIdle(pending, "Right F4 y Right F4");
  EXPECT_EQ(pending.Row(1), "F5 To Link From " + kStart + "b" + kEnd);
  EXPECT_EQ(BodyRow(pending, 1), "a" + kStart + "b" + kEnd + "cd");
  EXPECT_EQ(pending.Attr(3, 3), kNormal);
  EXPECT_EQ(pending.CursorCol(), 2);  // back on the marker

  // 17, 70 letters and 16: the row is cut to the first 56 characters and " ...". A text
  // of 62 characters fits the 78 columns whole; one of 63 is cut to 47.
  struct Cut {
    // In both cut rows the part kept is the text with its markers less 16 characters. 70 letters
    // make 72, so 56 stay: the marker and 55 letters. 61 letters make 63, so 47 stay: the marker
    // and 46 letters. 60 letters make 62, and with the 16 of the prompt exactly 78.
    size_t letters;
    std::string row;
  } cuts[] = {
      {70, "F5 To Link From " + kStart + std::string(55, 'q') + " ..."},
      {60, "F5 To Link From " + kStart + std::string(60, 'q') + kEnd},
      {61, "F5 To Link From " + kStart + std::string(46, 'q') + " ..."},
  };
  for (const Cut& c : cuts) {
    TestPlatform cut;
    InstallDocument(cut, {FixtureFrame{{std::string(c.letters, 'q')}}, FixtureFrame{{"two"}}});
    EditUntilIdle(cut, "F4 y End F4");
    EXPECT_EQ(cut.Row(1), c.row) << c.letters;
  }

  // F4 after the line's end: the answered question stays.
  TestPlatform after;
  InstallDocument(after, {FixtureFrame{{"ab"}}, FixtureFrame{{"two"}}});
  EditUntilIdle(after, "End F4 y");
  EXPECT_EQ(after.Row(1), "Establish Text Link (y/n) ? y");
}

// Two markers lengthen a line of 76 characters to 78, which the marking test accepts; 77 would
// become 79. F4 tests this before it asks its question, F6 only after the yes.
TEST(TextLinkTest, ALineOf77CharactersTakesNoLinkAndShowsNothing) {
  TestPlatform tp;
  InstallDocument(tp, {FixtureFrame{{std::string(77, 'a')}}, FixtureFrame{{"two"}}},
                  {{2, {TextLinkLine(2, "x", 1)}}});
  // The link file holds a line for frame 2 so that "unchanged" is compared with real content, not
  // with the file of a document without links.
  const std::string links = tp.ReadFile("1.LNK");
  EditUntilIdle(tp, "F4");
  EXPECT_EQ(tp.Row(1).substr(0, 11), " Edit Mode ");
  EXPECT_EQ(tp.Row(1).find("Establish"), std::string::npos);
  TestPlatform done;
  InstallDocument(done, {FixtureFrame{{std::string(77, 'a')}}, FixtureFrame{{"two"}}},
                  {{2, {TextLinkLine(2, "x", 1)}}});
  // F10 can follow the yes to F6 directly because this refusal shows no message that waits for a
  // key.
  EditToEnd(done, "F4 F6 y F10 y");
  EXPECT_EQ(FrameLine(done, 1), std::string(77, 'a'));
  EXPECT_EQ(done.ReadFile("1.LNK"), links);
  // F6 asks first; after its yes nothing else happens and the answered question stays.
  TestPlatform program;
  InstallDocument(program, {FixtureFrame{{std::string(77, 'a')}}, FixtureFrame{{"two"}}});
  EditUntilIdle(program, "F6 y");
  EXPECT_EQ(program.Row(1), "Establish Program Link (y/n) ? y");
  EXPECT_EQ(program.CursorRow(), 3);
  EXPECT_EQ(program.CursorCol(), 1);
}

TEST(TextLinkTest, EscCancelsTheMarkAndTheFilesAreRewrittenUnchanged) {
  TestPlatform tp;
  const Groups groups = {{2, {TextLinkLine(2, "x", 1), ProgramLinkLine(2, "p", "ls")}}};
  InstallDocument(tp, {FixtureFrame{{"abcd"}}, FixtureFrame{{"two"}}}, groups);
  std::vector<std::string> steps;
  tp.platform().fs.SetStepHook([&](std::string_view step) { steps.emplace_back(step); });
  EditToEnd(tp, "F4 y Right Right Esc F10 y");
  tp.platform().fs.SetStepHook(nullptr);
  EXPECT_EQ(FrameLine(tp, 1), "abcd");
  ExpectLinkFiles(tp, groups, 2);
  EXPECT_NE(std::find(steps.begin(), steps.end(), "replace LNK"), steps.end());
}

// Ctrl-F4 (and Links, Cancel Link) gives up a pending text link: its markers leave the frame
// wherever the author stands, the status line is the edit mode's again, F10 is asked, and
// the files end as a session without the F4 leaves them (the link file not even rewritten).
TEST(CancelLinkTest, TheMarkersGoAndTheFilesAreAsWithoutTheLink) {
  const Groups groups = {{2, {TextLinkLine(2, "x", 1)}}};
  const std::vector<FixtureFrame> frames = {FixtureFrame{{"first", "See the Intro here"}},
                                            FixtureFrame{{"two"}}};
  TestPlatform plain;
  InstallDocument(plain, frames, groups);
  EditToEnd(plain, "Down PgDn PgUp F10 y");

  const std::string mark = "Down " + Repeat("Right", 8) + "F4 y " + Repeat("Right", 5) + "F4 ";
  struct Case {
    const char* where;
    std::string keys;
    int32_t frame;
  } cases[] = {
      {"on the source frame", mark + "C-F4", 1},
      {"on the source frame, the cursor moved away", mark + "Up End C-F4", 1},
      {"on another frame", mark + "PgDn C-F4", 2},
      {"from the menu", mark + "Esc l Enter Up Enter", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    TestPlatform shown;
    InstallDocument(shown, frames, groups);
    EditUntilIdle(shown, c.keys);
    EXPECT_EQ(shown.Row(1).substr(0, 21), " Edit Mode     Insert") << shown.Screen();
    EXPECT_EQ(shown.Row(24), EditingBottomRow(c.frame));
    if (c.frame == 1) {
      EXPECT_EQ(BodyRow(shown, 2), "See the Intro here");
    }

    TestPlatform tp;
    InstallDocument(tp, frames, groups);
    std::vector<std::string> steps;
    tp.platform().fs.SetStepHook([&](std::string_view step) { steps.emplace_back(step); });
    EditToEnd(tp, c.keys + " F10 y");
    tp.platform().fs.SetStepHook(nullptr);
    EXPECT_EQ(tp.ReadFile("1.DOC"), plain.ReadFile("1.DOC"));
    EXPECT_EQ(tp.ReadFile("1.LNK"), plain.ReadFile("1.LNK"));
    EXPECT_EQ(tp.ReadFile("1.LOC"), plain.ReadFile("1.LOC"));
    EXPECT_EQ(std::find(steps.begin(), steps.end(), "replace LNK"), steps.end());
    EXPECT_FALSE(tp.Exists("1.JNL"));
  }
}

TEST(CancelLinkTest, TheCursorKeepsItsPlaceInTheTextAndNothingElseChanges) {
  // After the cancel the cursor stands on the letter it stood on; with no link pending
  // Ctrl-F4 and the menu entry do nothing.
  TestPlatform tp;
  InstallDocument(tp, {FixtureFrame{{"abcdefgh"}}, FixtureFrame{{"two"}}});
  EditUntilIdle(tp, "Right F4 y Right Right F4 End Left C-F4 'X'");
  EXPECT_EQ(BodyRow(tp, 1), "abcdefgXh") << tp.Screen();

  TestPlatform idle;
  InstallDocument(idle, {FixtureFrame{{"abcd"}}, FixtureFrame{{"two"}}});
  EditToEnd(idle, "Right C-F4 Esc l Enter Up Enter 'X' F10 y");
  EXPECT_EQ(FrameLine(idle, 1), "aXbcd");
  EXPECT_EQ(idle.beeps(), 0);
}

// A link made after a cancel is the link as it would have been made alone; a link made
// before it and a link whose frame was changed after the F4 stay.
TEST(CancelLinkTest, LinksMadeBeforeAndAfterTheCancelStay) {
  TestPlatform tp;
  InstallDocument(tp, {FixtureFrame{{"abcd", "efgh"}}, FixtureFrame{{"two"}}});
  EditToEnd(tp,
            "F4 y Right F4 PgDn F5 Enter PgUp Down F4 y Right F4 C-F4 Right F4 y Right F4 PgDn F5 "
            "Enter F10 y");
  EXPECT_EQ(FrameLine(tp, 1, 1), kStart + "a" + kEnd + "bcd");
  EXPECT_EQ(FrameLine(tp, 1, 2), "e" + kStart + "f" + kEnd + "gh");
  ExpectLinkFiles(tp, {{1, {TextLinkLine(1, "a", 2), TextLinkLine(1, "f", 2)}}}, 2);
}

TEST(TextLinkTest, TheCursorLeftOnANewLinkIsProtected) {
  // F4 leaves the cursor on its start marker and F6 inside its text: Del there beeps instead
  // of taking a marker or a letter that the definition line must match.
  struct Case {
    const char* name;
    std::string line, keys, frame_line;
    Groups before, after;
  } cases[] = {
      {"text link",
       "abcd",
       "F4 y Right F4 Del F5 Enter",
       kStart + "a" + kEnd + "bcd",
       {},
       {{1, {TextLinkLine(1, "a", 1)}}}},
      {"program link",
       "abcd",
       "F6 y 'ls' Enter Right F6 Del",
       "\xAE"
       "a\xAF"
       "bcd",
       {},
       {{1, {ProgramLinkLine(1, "a", "ls")}}}},
  };
  for (const auto& c : cases) {
    TestPlatform tp;
    InstallDocument(tp, {FixtureFrame{{c.line}}, FixtureFrame{{"two"}}}, c.before);
    EditToEnd(tp, c.keys + " F10 y");
    EXPECT_EQ(tp.beeps(), 1) << c.name;
    EXPECT_EQ(FrameLine(tp, 1), c.frame_line) << c.name;
    ExpectLinkFiles(tp, c.after, 2);
  }
}

// A new link cannot start on another link's marker or inside its text: its markers would
// break the older link apart (and a document check finds both broken). The key beeps, from
// its pull-down too, and the frame and the files stay as they were.
TEST(TextLinkTest, NoNewLinkStartsOnAnotherLink) {
  const std::string line = "a" + TextLinkMarkup("Intro") + "b";
  const Groups groups = {{1, {TextLinkLine(1, "Intro", 2)}}};
  // On the start marker, inside the text, on the end marker; each key, then a yes that
  // would have started a link and is now typing on the link.
  for (const char* where :
       {"Right", "Right Right Right", "Right Right Right Right Right Right Right"}) {
    for (const char* keys : {"F4 y", "F6 y", "Esc l Enter Enter y", "Esc l Enter Down Enter y"}) {
      TestPlatform tp;
      InstallDocument(tp, {FixtureFrame{{line}}, FixtureFrame{{"two"}}}, groups);
      EditToEnd(tp, std::string(where) + " " + keys + " F10 y");
      EXPECT_GE(tp.beeps(), 1) << where << " / " << keys;
      EXPECT_EQ(FrameLine(tp, 1), line) << where << " / " << keys;
      ExpectLinkFiles(tp, groups, 2);
    }
  }
}

// F6 asks for the command first and marks the text afterwards, the reverse of a text link, where
// the target comes last. The markers are the bytes \xAE and \xAF.
TEST(ProgramLinkTest, CommandThenMarkingUntilF6) {
  TestPlatform tp;
  InstallDocument(tp, {FixtureFrame{{"run it now"}}, FixtureFrame{{"two"}}});
  EditUntilIdle(tp, "F6 y");
  EXPECT_EQ(tp.Row(1), "Enter Program Path\\Name:");
  TestPlatform marking;
  InstallDocument(marking, {FixtureFrame{{"run it now"}}, FixtureFrame{{"two"}}});
  EditUntilIdle(marking, "F6 y 'ls -l' Enter Right");
  EXPECT_EQ(marking.Row(1), "Mark Text - Press F6 to Finish Marking");
  EXPECT_EQ(BodyRow(marking, 1), "\xAErun it now");
  // The marker takes column 1, so the first marked letter is in column 2 and the cursor has moved
  // on to column 3.
  EXPECT_EQ(marking.Attr(2, 3), kReverse);
  EXPECT_EQ(marking.Attr(3, 3), kNormal);

  // Esc is ignored once the command is given.
  TestPlatform done;
  InstallDocument(done, {FixtureFrame{{"run it now"}}, FixtureFrame{{"two"}}});
  // The mark grows to "ru", Esc leaves it, Right makes it "run", Left goes back to "ru" and Right
  // gives "run" again. If Esc cancelled as it does for a text link, there would be no link; if
  // Left did nothing, the mark would take in the blank too.
  EditToEnd(done, "F6 y 'ls -l' Enter Right Right Esc Right Left Right F6 F10 y");
  EXPECT_EQ(FrameLine(done, 1), "\xAErun\xAF it now");
  ExpectLinkFiles(done, {{1, {ProgramLinkLine(1, "run", "ls -l")}}}, 2);

  // The command takes at most 60 characters.
  TestPlatform longer;
  InstallDocument(longer, {FixtureFrame{{"run it now"}}, FixtureFrame{{"two"}}});
  // Of the 65 letters typed the last five are dropped, and the definition line holds the first 60.
  EditToEnd(longer, "F6 y '" + std::string(65, 'c') + "' Enter Right F6 F10 y");
  ExpectLinkFiles(longer, {{1, {ProgramLinkLine(1, "r", std::string(60, 'c'))}}}, 2);

  // Right at the line's end changes nothing.
  TestPlatform end;
  InstallDocument(end, {FixtureFrame{{"ab c"}}, FixtureFrame{{"two"}}});
  // Two Rights put the cursor on the blank in column 3. From there " c" is two characters long, so
  // the third Right finds nothing more to mark.
  EditToEnd(end, "Right Right F6 y 'x' Enter Right Right Right F6 F10 y");
  EXPECT_EQ(FrameLine(end, 1), "ab\xAE c\xAF");
  ExpectLinkFiles(end, {{1, {ProgramLinkLine(1, " c", "x")}}}, 2);
}

TEST(ProgramLinkTest, NoTextToMarkAndAnEmptyCommandMakeNoLink) {
  TestPlatform tp;
  InstallDocument(tp, {FixtureFrame{{"abc"}}, FixtureFrame{{"two"}}});
  // The cursor is on "c", the last character. F4 can still mark a last character, but F6 refuses
  // there, and does so before asking for a command.
  EditUntilIdle(tp, "Right Right F6 y");
  EXPECT_EQ(tp.Row(1), "No Text To Mark - Press A Key To Continue");
  EXPECT_EQ(tp.beeps(), 1);
  TestPlatform empty;
  InstallDocument(empty, {FixtureFrame{{"abc"}}, FixtureFrame{{"two"}}});
  EditToEnd(empty, "F6 y Enter F6 n F10 y");
  EXPECT_EQ(FrameLine(empty, 1), "abc");
  // No link was made and no frame's lines were taken, so the file still has its "0" line.
  // ExpectLinkFiles would look for "#" here.
  EXPECT_EQ(empty.ReadFile("1.LNK"), "0\r\n");
}

// Frame 2 holds link "L0" and its group has `lines` definition lines.
void InstallFullFrame(TestPlatform& tp, int lines) {
  Groups groups;
  for (int i = 0; i < lines; ++i) {
    // The texts differ from line to line because a deletion removes identical lines together; this
    // way deleting "L0" takes out exactly one line. The others have no markers in the frame's
    // text.
    groups[2].push_back(TextLinkLine(2, "L" + std::to_string(i), 1));
  }
  InstallDocument(tp, {FixtureFrame{{"one"}}, FixtureFrame{{TextLinkMarkup("L0") + " more"}}},
                  groups);
}

// Deleting a link reads its frame's whole group into the link array, and that alone can use up the
// room for new links. The deletion frees no slot during the session, since the line goes only at
// the end. A refusal is two messages, one after the other; F6 puts its question before them.
TEST(LinkLimitTest, OneHundredLinesRefuseEveryNewLink) {
  struct Case {
    const char* keys;  // after taking frame 2's 100 lines and deleting one
    const char* row;
  } cases[] = {
      {"F4", "Link Array is Full - Press A Key"},
      {"F4 Enter", "Save & Exit Current Session Before Adding More Links - Press A Key"},
      {"F6", "Establish Program Link (y/n) ?"},
      {"F6 y", "Link Array is Full - Press A Key"},
      {"F6 y Enter", "Save & Exit Current Session Before Adding More Links - Press A Key"},
  };
  for (const auto& c : cases) {
    TestPlatform tp;
    InstallFullFrame(tp, 100);
    EditUntilIdle(tp, std::string("PgDn F9 y ") + c.keys);
    EXPECT_EQ(tp.Row(1), c.row) << c.keys;
  }
  TestPlatform tp;
  InstallFullFrame(tp, 100);
  EditToEnd(tp, "PgDn F9 y F4 Enter Enter F10 y");
  // The refusal's two messages give one beep between them.
  EXPECT_EQ(tp.beeps(), 1);
  EXPECT_EQ(FrameLine(tp, 2), "L0 more");
  Groups left;
  // Starts at 1 because "L0" was deleted before F4 was refused; the refusal must not undo that
  // deletion.
  for (int i = 1; i < 100; ++i) left[2].push_back(TextLinkLine(2, "L" + std::to_string(i), 1));
  ExpectLinkFiles(tp, left, 2);
}

// 126 lines are more than the 125 slots of the array. The frame's lines must be refused as a
// whole, because a group taken in part would replace the full one in the file and lose the rest.
TEST(LinkLimitTest, AFrameWhoseLinesDoNotFitIsNotTakenAndNothingChanges) {
  TestPlatform tp;
  InstallFullFrame(tp, 126);
  const std::string links = tp.ReadFile("1.LNK");
  const std::vector<int32_t> locations = StoredLocations(tp);
  EditUntilIdle(tp, "PgDn F9 y Enter");
  EXPECT_EQ(tp.Row(1), "Save Current Edit Session, Then Resume - Press A Key To Continue");
  TestPlatform done;
  InstallFullFrame(done, 126);
  EditToEnd(done, "PgDn F9 y Enter Enter F4 Enter Enter F10 y");
  // Both markers of "L0" are still there, so the refusal comes before the text is touched. Markers
  // removed without their definition line would leave the frame and the link file in disagreement.
  EXPECT_EQ(FrameLine(done, 2), TextLinkMarkup("L0") + " more");
  EXPECT_EQ(done.ReadFile("1.LNK"), links);
  EXPECT_EQ(StoredLocations(done), locations);
}

TEST(LinkLimitTest, APendingTextLinkKeepsItsSlot) {
  // Frame 2's 124 lines and a document link would fill all 125 slots while F4's link still
  // waits for F5: the document link is refused, and F5 gets its slot.
  TestPlatform tp;
  InstallFullFrame(tp, 124);
  Groups groups;
  groups[1].push_back(TextLinkLine(1, "o", 2));
  for (int i = 0; i < 124; ++i) groups[2].push_back(TextLinkLine(2, "L" + std::to_string(i), 1));
  EditUntilIdle(tp, "F4 y Right F4 PgDn C-F5 y");
  EXPECT_EQ(tp.Row(1), "Link Array is Full - Press A Key");
  TestPlatform done;
  InstallFullFrame(done, 124);
  // The '1' and the Enter after the refused C-F5 are taken by its messages; the check on frame 2's
  // line shows that no "1" was typed into the text. F5 then completes the link from frame 1 with
  // frame 2 as its target.
  EditToEnd(done, "F4 y Right F4 PgDn C-F5 y '1' Enter F5 Enter F10 y");
  EXPECT_EQ(FrameLine(done, 1), kStart + "o" + kEnd + "ne");
  EXPECT_EQ(FrameLine(done, 2), TextLinkMarkup("L0") + " more");
  ExpectLinkFiles(done, groups, 2);
}

// Columns used below: 1 start marker, 2 to 6 "Intro", 7 end marker, 8 blank, 9 opening 240, 10 to
// 22 "Test Document", 23 closing 240, 24 blank, 25 "x". A document link opens and closes with the
// same byte, so the character alone does not tell which end the cursor is on.
const std::string kDocLine = TextLinkMarkup("Intro") + " \xF0Test Document\xF0 x";

TEST(DeleteLinkTest, F9OnEachKindOfCharacter) {
  const Groups groups = {{1, {TextLinkLine(1, "Intro", 2), DocumentLinkLine(1, "Test Document")}},
                         {2, {TextLinkLine(2, "Back", 1)}}};
  struct Case {
    const char* name;
    int col;
    const char* row;  // status row after "F9 y" (or after F9 for a plain character)
  } cases[] = {
      {"end marker", 7, "Not A Link - Press A Key To Continue"},
      {"closing 240", 23, "Not A Link - Press A Key To Continue"},
      {"blank", 8, "Not A Link - Press A Key"},
  };
  for (const auto& c : cases) {
    TestPlatform tp;
    InstallDocument(tp, {FixtureFrame{{kDocLine}}, FixtureFrame{{TextLinkMarkup("Back")}}}, groups);
    // The cursor starts in column 1, so column n is n - 1 Rights away.
    const std::string right = Repeat("Right", c.col - 1);
    // F9 asks for a yes on the marker characters alone; on the blank in column 8 it refuses at
    // once, so there is no "y" to give.
    EditUntilIdle(tp, right + (c.col == 8 ? "F9" : "F9 y"));
    EXPECT_EQ(tp.Row(1), c.row) << c.name;
    TestPlatform done;
    InstallDocument(done, {FixtureFrame{{kDocLine}}, FixtureFrame{{TextLinkMarkup("Back")}}},
                    groups);
    EditToEnd(done, right + (c.col == 8 ? "F9 Enter" : "F9 y Enter") + " F10 y");
    EXPECT_EQ(FrameLine(done, 1), kDocLine) << c.name;
    ExpectLinkFiles(done, groups, 2);
  }
  {
    // A closing 240 followed by another document link: the marked text runs from it to the
    // next 240, which no definition line holds.
    const std::string two = "\xF0Test Document\xF0 \xF0Test Document\xF0";
    const Groups doc_groups = {{1, {DocumentLinkLine(1, "Test Document")}}};
    TestPlatform tp;
    InstallDocument(tp, {FixtureFrame{{two}}}, doc_groups);
    // 14 Rights lead to column 15, the first link's closing 240. The next 240 is in column 17, so
    // the text taken between them is the single blank of column 16.
    EditUntilIdle(tp, Repeat("Right", 14) + "F9 y");
    EXPECT_EQ(tp.Row(1), "Not A Link - Press A Key To Continue");
    TestPlatform done;
    InstallDocument(done, {FixtureFrame{{two}}}, doc_groups);
    EditToEnd(done, Repeat("Right", 14) + "F9 y Enter F10 y");
    EXPECT_EQ(FrameLine(done, 1), two);
    ExpectLinkFiles(done, doc_groups, 1);
  }
  {
    // After a plain character only the mode and the insert indicator come back.
    TestPlatform tp;
    InstallDocument(tp, {FixtureFrame{{kDocLine}}}, groups);
    EditUntilIdle(tp, Repeat("Right", 7) + "F9 Enter");
    EXPECT_EQ(tp.Row(1), " Edit Mode     Insert");
  }
  // The start marker: both markers go at once, the line at the session end.
  TestPlatform tp;
  InstallDocument(tp, {FixtureFrame{{kDocLine}}, FixtureFrame{{TextLinkMarkup("Back")}}}, groups);
  EditUntilIdle(tp, "F9 y");
  EXPECT_EQ(BodyRow(tp, 1), "Intro \xF0Test Document\xF0 x");
  // The frame on screen has lost its markers while the link file still holds the old bytes:
  // deletions are collected and carried out at the session end.
  EXPECT_EQ(tp.ReadFile("1.LNK"), LinkFileBytes(groups));
  EXPECT_EQ(StoredLocations(tp), Locations(groups, 2));  // nothing on disk before the end
  TestPlatform done;
  InstallDocument(done, {FixtureFrame{{kDocLine}}, FixtureFrame{{TextLinkMarkup("Back")}}}, groups);
  // With the two markers of "Intro" gone, the opening 240 has moved from column 9 to column 7, six
  // Rights from the start. This second deletion empties frame 1's group, so the group itself
  // disappears from the file.
  EditToEnd(done, "F9 y Right Right Right Right Right Right F9 y F10 y");
  EXPECT_EQ(FrameLine(done, 1), "Intro Test Document x");
  ExpectLinkFiles(done, {{2, {TextLinkLine(2, "Back", 1)}}}, 2);
}

TEST(DeleteLinkTest, IdenticalLinesGoTogetherAndRepeatsShrinkToOne) {
  const std::string a = TextLinkLine(1, "A", 2), b = TextLinkLine(1, "B", 2);
  const std::string rep = TextLinkLine(2, "R", 1);
  TestPlatform tp;
  const std::string line =
      TextLinkMarkup("A") + " " + TextLinkMarkup("A") + " " + TextLinkMarkup("B");
  InstallDocument(tp, {FixtureFrame{{line}}, FixtureFrame{{TextLinkMarkup("R")}}},
                  {{1, {a, a, b}}, {2, {rep, rep}}});
  // One F9 removes the markers of the first "A" only, yet both "A" lines leave the file because
  // they are identical. Frame 2 was not visited, but the same pass over the file reduces its
  // repeated line to one. Without a deletion such repeats stay, as the merging test shows.
  EditToEnd(tp, "F9 y F10 y");
  EXPECT_EQ(FrameLine(tp, 1), "A " + TextLinkMarkup("A") + " " + TextLinkMarkup("B"));
  ExpectLinkFiles(tp, {{1, {b}}, {2, {rep}}}, 2);
}

TEST(DeleteLinkTest, ALinkMadeAgainAfterDeletionsGoesWhereItWasMadeLast) {
  // The same text linked to 2 and deleted, to 3 and deleted, then to 2 again: the second F9
  // deletes the link to 3 (not the deleted one to 2 again), and the last link is kept.
  const struct {
    const char* keys;
    Groups groups;
  } cases[] = {
      {"F4 y End F4 PgDn F5 Enter PgUp F9 y F4 y End F4 PgDn PgDn F5 Enter PgUp PgUp F9 y "
       "F4 y End F4 PgDn F5 Enter F10 y",
       {{1, {TextLinkLine(1, "Frame 1", 2)}}}},
      // Made, deleted and made again the same: the link stays, once.
      {"F4 y End F4 PgDn F5 Enter PgUp F9 y F4 y End F4 PgDn F5 Enter F10 y",
       {{1, {TextLinkLine(1, "Frame 1", 2)}}}},
      // Two links deleted in turn: both are gone.
      {"F4 y End F4 PgDn F5 Enter PgUp F9 y F4 y End F4 PgDn PgDn F5 Enter PgUp PgUp F9 y "
       "F10 y",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    TestPlatform tp;
    InstallDocument(tp, Frames(3));
    EditToEnd(tp, c.keys);
    ExpectLinkFiles(tp, c.groups, 3);
    EXPECT_EQ(FrameLine(tp, 1), c.groups.empty() ? "Frame 1" : TextLinkMarkup("Frame 1"));
  }
}

TEST(DeleteLinkTest, TwentyFourDeletionsPerSession) {
  std::string text;
  Groups groups;
  for (int i = 0; i < 25; ++i) {
    // The 25 links have the texts "A" to "Y", one more than a session may delete, and no two lines
    // are alike.
    groups[1].push_back(TextLinkLine(1, std::string(1, static_cast<char>('A' + i)), 2));
    text += TextLinkMarkup(std::string(1, static_cast<char>('A' + i)));
  }
  TestPlatform first;
  InstallDocument(first, {FixtureFrame{{text}}, FixtureFrame{{"two"}}}, groups);
  // Deleting a link leaves its letter under the cursor with the next link's start marker right
  // behind it, so one Right reaches the next link. The 25th F9 is refused before it asks its
  // question.
  EditUntilIdle(first, Repeat("F9 y Right", 24) + "F9");
  EXPECT_EQ(first.Row(1), "Maximum Deleted Links Entered - Press A Key");
  EXPECT_EQ(first.beeps(), 1);
  TestPlatform tp;
  InstallDocument(tp, {FixtureFrame{{text}}, FixtureFrame{{"two"}}}, groups);
  EditUntilIdle(tp, Repeat("F9 y Right", 24) + "F9 Enter");
  EXPECT_EQ(tp.Row(1), "Save Current Edit Session, Then Resume - Press A Key To Continue");
  TestPlatform done;
  InstallDocument(done, {FixtureFrame{{text}}, FixtureFrame{{"two"}}}, groups);
  EditToEnd(done, Repeat("F9 y Right", 24) + "F9 Enter Enter F10 y");
  EXPECT_EQ(FrameLine(done, 1), "ABCDEFGHIJKLMNOPQRSTUVWX" + TextLinkMarkup("Y"));
  ExpectLinkFiles(done, {{1, {TextLinkLine(1, "Y", 2)}}}, 2);
  // The next session may delete again.
  EditToEnd(done, Repeat("Right", 24) + "F9 y F10 y");
  // The limit counts per session: the same F9 that was refused now works. Column 25 is the start
  // marker of "Y", behind 24 plain letters.
  EXPECT_EQ(FrameLine(done, 1), "ABCDEFGHIJKLMNOPQRSTUVWXY");
  // The last link is gone, so the file is down to its "#" line and the location records are back
  // at 0.
  ExpectLinkFiles(done, {}, 2);
}

TEST(LinkSessionTest, TheSortExampleIsWrittenAnewOverALinkFileOfZero) {
  std::vector<FixtureFrame> frames = Frames(9);
  // Index 8 is frame 9. After "a" is linked its line has markers in columns 1 and 3, "b" in 4, the
  // blank in 5 and "c" in 6, which is why five Rights precede the second mark there.
  frames[8] = FixtureFrame{{"ab cd"}};
  TestPlatform tp;
  InstallDocument(tp, frames);
  ASSERT_EQ(tp.ReadFile("1.LNK"), "0\r\n");
  // Links made in frames 9, 2, 9 and 5, in that order.
  EditToEnd(tp, "C-PgDn F4 y Right F4 F5 Enter " + Repeat("PgUp", 7) + "F4 y Right F4 F5 Enter " +
                    Repeat("PgDn", 7) + Repeat("Right", 5) + "F4 y Right F4 F5 Enter " +
                    Repeat("PgUp", 4) + "F4 y Right F4 F5 Enter F10 y");
  // Frame 9 lists "c" before "a" although "a" was linked first. The sort by frame is not stable,
  // and the order is part of the expected bytes; the next test shows how it comes about.
  ExpectLinkFiles(tp,
                  {{2, {TextLinkLine(2, "F", 2)}},
                   {5, {TextLinkLine(5, "F", 5)}},
                   {9, {TextLinkLine(9, "c", 9), TextLinkLine(9, "a", 9)}}},
                  9);
}

TEST(LinkSessionTest, SortLinkRecordsExchangesThroughSlotZero) {
  std::array<std::string, 6> list = {"", "9@first", "2@two", "9@second", "5@five", ""};
  // Two exchanges explain the result: "9@first" changes places with "2@two", then from slot 2 with
  // "5@five" in slot 4, which puts it behind "9@second". Slot 0 still holds the record last parked
  // there. Slot 5 lies beyond the count of 4 and is left alone.
  SortLinkRecords(list, 4);
  EXPECT_EQ(list,
            (std::array<std::string, 6>{"9@first", "2@two", "5@five", "9@second", "9@first", ""}));
}

TEST(LinkSessionTest, MergingKeepsOtherFramesAndATakenFrameGetsItsNewGroup) {
  // Without deletions the repeated line of frame 3 stays repeated.
  const Groups groups = {{1, {TextLinkLine(1, "a", 2)}},
                         {2, {TextLinkLine(2, "b", 1), ProgramLinkLine(2, "c", "ls")}},
                         {3, {TextLinkLine(3, "d", 1), TextLinkLine(3, "d", 1)}}};
  TestPlatform tp;
  InstallDocument(tp, {FixtureFrame{{"x"}}, FixtureFrame{{"new y"}}, FixtureFrame{{"z"}}}, groups);
  // The link is made in frame 2 and completed in frame 3, so its line names 3 as the target. Frame
  // 2's group is written anew with the old lines first and the new one after them, while the
  // groups of frames 1 and 3 are copied.
  EditToEnd(tp, "PgDn F4 y Right F4 PgDn F5 Enter F10 y");
  ExpectLinkFiles(
      tp,
      {{1, {TextLinkLine(1, "a", 2)}},
       {2, {TextLinkLine(2, "b", 1), ProgramLinkLine(2, "c", "ls"), TextLinkLine(2, "n", 3)}},
       {3, {TextLinkLine(3, "d", 1), TextLinkLine(3, "d", 1)}}},
      3);
}

TEST(LinkSessionTest, ALinkFileThatDoesNotStartWithHashIsReportedAndTheEndGoesOn) {
  const Groups groups = {{1, {TextLinkLine(1, "a", 2)}}};
  for (const bool hang_up : {false, true}) {
    TestPlatform tp;
    InstallDocument(tp, {FixtureFrame{{TextLinkMarkup("a")}}, FixtureFrame{{"two"}}}, groups);
    // The merged file is spoilt just before the deletion pass reads it.
    tp.platform().fs.SetStepHook([&](std::string_view step) {
      if (step == "write d.lnk")
        tp.WriteFile("1.MRG",
                     "1@\x11"
                     "a|2\r\n");
    });
    bool shown = false;
    tp.on_present = [&] { shown = shown || tp.ScreenHas("ERROR in Link File - Press A Key"); };
    if (hang_up) {
      tp.hang_up_when_done = true;
      tp.Keys("1 Enter F9 y");
      EXPECT_EQ(RunEdit(tp.platform(), {}), 0);
      EXPECT_FALSE(shown);
    } else {
      EditToEnd(tp, "F9 y F10 y Enter");
      EXPECT_TRUE(shown);
    }
    tp.platform().fs.SetStepHook(nullptr);
    EXPECT_EQ(tp.ReadFile("1.LNK"),
              "1@\x11"
              "a|2\r\n");
    EXPECT_EQ(StoredLocations(tp), (std::vector<int32_t>{0, 0, 0}));  // rebuilt: no groups
  }
}

TEST(LinkSessionTest, AnEditorStoppedBetweenTheReplacesIsCompletedAtTheNextStart) {
  const Groups groups = {{1, {TextLinkLine(1, "a", 2)}}};
  TestPlatform tp;
  InstallDocument(tp, {FixtureFrame{{TextLinkMarkup("a") + " b"}}, FixtureFrame{{"two"}}}, groups);
  struct Killed {};
  tp.platform().fs.SetStepHook([](std::string_view step) {
    if (step == "replace LOC") throw Killed{};
  });
  tp.Keys("1 Enter End Left F4 y Right F4 F5 Enter F10 y");
  EXPECT_THROW(RunEdit(tp.platform(), {}), Killed);
  tp.platform().fs.SetStepHook(nullptr);
  ASSERT_TRUE(tp.Exists("1.NLO"));
  // The next fvedit finishes the location file before it reads any link (the session's
  // journal, carried out again, gives the same files).
  EditToEnd(tp, "Enter F10 y");
  ExpectLinkFiles(tp, {{1, {TextLinkLine(1, "a", 2), TextLinkLine(1, "b", 1)}}}, 2);
}

}  // namespace
}  // namespace fv::editor
