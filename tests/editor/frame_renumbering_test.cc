// Deleting, inserting and moving frames of a linked document through fvedit: every link leads
// to the same text afterwards (by the reader's rule and through the reader itself), the index
// names the same frames' text, fvdoc's check is clean; and the refusals, the mark taken back.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "docstore/catalogue.h"
#include "docstore/frame_file.h"
#include "docstore/index_file.h"
#include "docstore/links.h"
#include "editor/editor.h"
#include "editor/editor_scenario.h"
#include "editor/renumber_fixture.h"
#include "reader/reader.h"
#include "source/source.h"
#include "strings/strings.h"
#include "support/docstore_fixtures.h"
#include "support/test_platform.h"

namespace fv::editor {
namespace {

using docstore::ProgramLinkLine;
using docstore::TextLinkLine;
using testing::ProgramLinkMarkup;
using testing::TestPlatform;
using testing::TextLinkMarkup;

// Each text link followed in the reader: the frame shown after Enter on its source frame.
void ExpectReaderFollowsEveryLink(TestPlatform& tp) {
  const Snapshot snap = Take(tp);
  for (const TextLink& l : kLinks) {
    const auto at = std::find(snap.titles.begin(), snap.titles.end(), Title(l.from));
    ASSERT_NE(at, snap.titles.end()) << l.text;
    const int n = static_cast<int>(at - snap.titles.begin()) + 1;
    const int last = static_cast<int>(snap.titles.size());
    // From the start frame along the ring.
    tp.Keys("1 Enter " + Repeat("PgDn", (n - EntryStartFrame(tp) + last) % last) + "Enter");
    EXPECT_THROW(reader::RunReader(tp.platform(), {}), testing::ScriptExhausted);
    EXPECT_EQ(tp.Row(3), Title(l.to)) << l.text << " on frame " << n << "\n" << tp.Screen();
  }
}

// The first line of each frame after a command, as frames 1..L.
std::vector<std::string> Titles(std::initializer_list<int> old_frames) {
  std::vector<std::string> out;
  for (const int k : old_frames) out.push_back(k == 0 ? "" : Title(k));
  return out;
}

const std::string kMarkThreeSevenEleven =
    "C-F3 '3' Enter C-F6 y Enter C-F3 '7' Enter C-F6 y Enter C-F3 '11' Enter C-F6 y Enter ";

TEST(RenumberFramesTest, DeletingThreeFramesOfALinkedDocumentKeepsEveryLinkAndTerm) {
  TestPlatform before;
  InstallLinkedDocument(before);
  Snapshot want = Take(before);
  ASSERT_EQ(want.check, std::vector<std::string>{});
  ASSERT_EQ(want.links.size(), 8u);
  for (const char* gone : {"F3", "F7", "F11"}) want.index.erase(gone);

  TestPlatform tp;
  InstallLinkedDocument(tp, 12);
  EditUntilIdle(tp, kMarkThreeSevenEleven + "C-F7 y");
  EXPECT_EQ(tp.Row(1), "All Marked Frames Deleted - Press A Key");
  EXPECT_EQ(BodyRow(tp, 1), Title(1));

  TestPlatform done;
  InstallLinkedDocument(done, 12);
  EditToEnd(done, kMarkThreeSevenEleven + "C-F7 y Enter F10 y");
  const Snapshot got = Take(done);
  EXPECT_EQ(got.titles, Titles({1, 2, 4, 5, 6, 8, 9, 10, 12}));
  EXPECT_EQ(got.links, want.links);
  EXPECT_EQ(got.index, want.index);
  EXPECT_EQ(got.check, std::vector<std::string>{});
  // The start frame 12 is now 9; the old files are kept.
  EXPECT_EQ(EntryStartFrame(done), 9);
  EXPECT_EQ(done.ReadFile("OLDHDOC").size(), 13u * docstore::kFrameRecordSize);
  ExpectReaderFollowsEveryLink(done);
}

TEST(RenumberFramesTest, InsertAfterFiveAndMoveNineBeforeTwoKeepEveryLinkAndTerm) {
  struct Case {
    const char* keys;
    std::vector<std::string> titles;
    const char* message;
    std::string shown;  // the frame shown after the command
    int32_t start;      // the catalogue's start frame, 9 before
  };
  const Case cases[] = {
      {"C-F3 '5' Enter C-k i y", Titles({1, 2, 3, 4, 5, 0, 6, 7, 8, 9, 10, 11, 12}),
       "Frame Inserted - Press A Key", "Frame: 6", 10},
      {"C-F3 '9' Enter C-k f '2' Enter", Titles({1, 9, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12}),
       "Frame Moved - Press A Key", "Frame: 2", 2},
      // Past the last frame: to the end.
      {"C-F3 '9' Enter C-k F '99' Enter", Titles({1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 9}),
       "Frame Moved - Press A Key", "Frame: 12", 12},
  };
  TestPlatform before;
  InstallLinkedDocument(before);
  const Snapshot want = Take(before);
  for (const Case& c : cases) {
    TestPlatform tp;
    InstallLinkedDocument(tp, 9);
    EditUntilIdle(tp, c.keys);
    EXPECT_EQ(tp.Row(1), c.message) << c.keys;
    EXPECT_EQ(tp.Row(24).substr(0, c.shown.size()), c.shown) << c.keys;

    TestPlatform done;
    InstallLinkedDocument(done, 9);
    EditToEnd(done, std::string(c.keys) + " Enter F10 y");
    const Snapshot got = Take(done);
    EXPECT_EQ(got.titles, c.titles) << c.keys;
    EXPECT_EQ(got.links, want.links) << c.keys;
    EXPECT_EQ(got.index, want.index) << c.keys;
    EXPECT_EQ(got.check, std::vector<std::string>{}) << c.keys;
    EXPECT_EQ(EntryStartFrame(done), c.start) << c.keys;
    ExpectReaderFollowsEveryLink(done);
  }
}

TEST(RenumberFramesTest, MoveThatChangesNothingOrNamesNoFrame) {
  struct Case {
    const char* keys;
    const char* row;
  };
  const Case cases[] = {
      {"C-F3 '4' Enter C-k f '4' Enter", " Edit Mode"},    // before itself
      {"C-F3 '4' Enter C-k f '5' Enter", " Edit Mode"},    // before its successor
      {"C-F3 '12' Enter C-k f '13' Enter", " Edit Mode"},  // the last one to the end
      {"C-F3 '4' Enter C-k f Enter", " Edit Mode"},        // nothing typed
      {"C-F3 '4' Enter C-k f 'x' Enter", "No Such Frame Number - Press A Key To Continue"},
      {"C-F3 '0' Enter C-k f '3' Enter", "The Header Frame Cannot Be Moved - Press A Key"},
  };
  for (const Case& c : cases) {
    TestPlatform tp;
    InstallLinkedDocument(tp);
    const std::string frames = tp.ReadFile("1.DOC");
    EditUntilIdle(tp, c.keys);
    EXPECT_EQ(tp.Row(1).substr(0, std::string(c.row).size()), c.row) << c.keys;
    EXPECT_FALSE(tp.Exists("OLDHDOC")) << c.keys;
  }
}

TEST(RenumberFramesTest, AMarkedFrameThatALinkLeadsToIsNotDeleted) {
  struct Case {
    const char* keys;
    const char* row;
  };
  const Case cases[] = {
      // Frame 2 is the target of the link on frame 5; frame 3 is marked too and comes first
      // but is no target.
      {"C-F3 '3' Enter C-F6 y Enter C-F3 '2' Enter C-F6 y Enter C-F7 y",
       "Frame 2 Is The Target Of A Link On Frame 5 - Press A Key"},
      // A link made in this session, from frame 6 to frame 7.
      {"C-F3 '6' Enter F4 y Right Right F4 PgDn F5 Enter C-F6 y Enter C-F7 y",
       "Frame 7 Is The Target Of A Link On Frame 6 - Press A Key"},
      // A frame whose links a mark typed over its first line hides.
      {"C-F3 '9' Enter Alt+20 C-F7 y", "Frame 9 Has Links, Cannot Delete Frames - Press A Key"},
  };
  for (const Case& c : cases) {
    TestPlatform tp;
    InstallLinkedDocument(tp);
    const std::string links = tp.ReadFile("1.LNK");
    EditUntilIdle(tp, c.keys);
    EXPECT_EQ(tp.Row(1), c.row) << c.keys;
    EXPECT_FALSE(tp.Exists("OLDHDOC")) << c.keys;
    EXPECT_EQ(tp.ReadFile("1.LNK"), links) << c.keys;
    EXPECT_EQ(tp.ReadFile("1.DOC").size(), 13u * docstore::kFrameRecordSize) << c.keys;
  }
  // A link deleted in the session no longer holds its target.
  TestPlatform tp;
  InstallLinkedDocument(tp);
  EditToEnd(tp,
            "C-F3 '5' Enter Down Right Right Right F9 y C-F3 '2' Enter C-F6 y Enter "
            "C-F7 y Enter F10 y");
  EXPECT_EQ(Take(tp).titles, Titles({1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  EXPECT_EQ(Take(tp).check, std::vector<std::string>{});
}

TEST(RenumberFramesTest, WhatTheSessionHoldsFollowsTheNewNumbers) {
  // A link made on frame 8 to frame 10, an index term on frame 12 and a link deleted on
  // frame 1, all in the session; then frames 3, 7 and 11 go, and the session goes on.
  TestPlatform tp;
  InstallLinkedDocument(tp);
  EditToEnd(tp,
            "C-F3 '8' Enter Down F4 y Right Right F4 C-F3 '10' Enter F5 Enter "
            "C-F3 '12' Enter C-F9 y 'twelve' Enter x "
            "C-F3 '1' Enter Down Right Right Right F9 y " +
                kMarkThreeSevenEleven + "C-F7 y Enter C-F3 '7' Enter C-F9 y 'nine' Enter x F10 y");
  const Snapshot got = Take(tp);
  EXPECT_EQ(got.titles, Titles({1, 2, 4, 5, 6, 8, 9, 10, 12}));
  EXPECT_NE(std::find(got.links.begin(), got.links.end(), Title(8) + " | Go -> " + Title(10)),
            got.links.end());
  for (const std::string& l : got.links) EXPECT_EQ(l.find("| Nine"), std::string::npos) << l;
  EXPECT_EQ(got.links.size(), 8u);
  EXPECT_EQ(got.index.at("TWELVE"), Title(12));
  EXPECT_EQ(got.index.at("NINE"), Title(9));
  EXPECT_EQ(got.check.size(), 0u) << got.check.front();
  EXPECT_FALSE(tp.Exists("1.JNL"));
}

TEST(MarkFrameTest, CtrlF6OnAMarkedFrameTakesTheMarkBack) {
  TestPlatform tp;
  InstallLinkedDocument(tp);
  EditUntilIdle(tp, "PgDn End 'X' C-F6 y Enter C-F6");
  EXPECT_EQ(tp.Row(1), "Unmark Frame ? (y/n)");

  TestPlatform tp2;
  InstallLinkedDocument(tp2);
  EditUntilIdle(tp2, "PgDn End 'X' C-F6 y Enter C-F6 y");
  EXPECT_EQ(tp2.Row(1), "Frame Mark Removed - Press A Key");
  EXPECT_EQ(BodyRow(tp2, 1), Title(2) + "X");

  // Answered no, and after another frame was visited: the line as it was typed comes back.
  TestPlatform tp3;
  InstallLinkedDocument(tp3);
  EditToEnd(tp3, "PgDn End 'X' C-F6 y Enter C-F6 n PgDn PgUp C-F6 y Enter C-F7 y Enter F10 y");
  EXPECT_EQ(Take(tp3).titles.size(), 12u);
  EXPECT_EQ(Take(tp3).titles[1], Title(2) + "X");

  // The line follows its frame through a renumbering: frame 5 is frame 6 after an insert.
  TestPlatform tp5;
  InstallLinkedDocument(tp5);
  EditToEnd(tp5,
            "C-F3 '5' Enter C-F6 y Enter C-F3 '1' Enter C-k i y Enter C-F3 '6' Enter C-F6 y "
            "Enter F10 y");
  EXPECT_EQ(StoredFrame(tp5, 6).lines[0], Title(5));

  // A mark typed over the first line is taken back without it.
  TestPlatform tp4;
  InstallLinkedDocument(tp4);
  EditToEnd(tp4, "PgDn Alt+20 C-F6 y Enter F10 y");
  EXPECT_EQ(StoredFrame(tp4, 2).lines[0], Title(2));
}

}  // namespace
}  // namespace fv::editor
