// The bottom row's hint through fvedit: the next useful keys of each mode between "Frame: N"
// and "ESC = Menu", the note of PgDn on the last frame, and the hints built from the command
// table so that they name only keys the editor has.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "editor/commands.h"
#include "editor/editor.h"
#include "editor/editor_scenario.h"
#include "support/docstore_fixtures.h"
#include "support/test_platform.h"

namespace fv::editor {
namespace {

using testing::FixtureFrame;
using testing::TestPlatform;

void Install(TestPlatform& tp) {
  InstallDocument(tp,
                  {FixtureFrame{{"See the Intro here", "second", "third"}}, FixtureFrame{{"two"}}});
}

TEST(BottomRowHintTest, EachModeNamesItsNextKeys) {
  struct Case {
    const char* mode;
    std::string keys;
    int32_t frame;
    std::string hint;
    std::string status_start;  // what row 1 begins with meanwhile
  };
  const Case cases[] = {
      {"editing", "", 1, "F1 Help \xFA F4 Link \xFA Ctrl-Enter New Frame", " Edit Mode"},
      {"link pending", Repeat("Right", 8) + "F4 y " + Repeat("Right", 5) + "F4 PgDn", 2,
       "F5 on the target frame \xFA Ctrl-F4 cancels", "F5 To Link From \x11Intro\x10"},
      {"block marking", "C-k b Down", 1, "Down Marks \xFA Ctrl-K K End Block \xFA Esc Cancels",
       " Edit Mode"},
      {"block marking from the menu", "Esc b Enter Enter Down", 1,
       "Down Marks \xFA Ctrl-K K End Block \xFA Esc Block Menu", " Edit Mode"},
      {"block marked, its action asked", "C-k b Down C-k k", 1, "C Copy \xFA M Move \xFA W Write",
       "Copy     Move     Write"},
      {"block cut for a move", "C-k b Down C-k k m PgDn", 2,
       "Ctrl-K V Move Here \xFA F1 Help \xFA F4 Link", " Edit Mode"},
      {"block ready for copying", "C-k b Down C-k k c", 1,
       "Ctrl-K C Copy Here \xFA F1 Help \xFA F4 Link", " Edit Mode"},
      {"block ready for writing", "C-k b Down C-k k w", 1,
       "Ctrl-K W Write Block \xFA F1 Help \xFA F4 Link", " Edit Mode"},
      {"box drawing", "F3 s", 1, "F3 Ends Box Drawing", " Edit Mode"},
      {"repeating", "F2", 1, "F2 Ends Repeating", " Edit Mode"},
      {"after the copy", "C-k b Down C-k k c Down C-k c", 1,
       "F1 Help \xFA F4 Link \xFA Ctrl-Enter New Frame", " Edit Mode"},
      {"after the cancel", Repeat("Right", 8) + "F4 y " + Repeat("Right", 5) + "F4 C-F4", 1,
       "F1 Help \xFA F4 Link \xFA Ctrl-Enter New Frame", " Edit Mode"},
  };
  for (const Case& c : cases) {
    TestPlatform tp;
    Install(tp);
    EditUntilIdle(tp, c.keys);
    EXPECT_EQ(tp.Row(24), BottomRow(c.frame, c.hint)) << c.mode << "\n" << tp.Screen();
    EXPECT_EQ(tp.Row(1).substr(0, c.status_start.size()), c.status_start) << c.mode;
  }
}

TEST(BottomRowHintTest, PgDnOnTheLastFrameSaysHowToAddOne) {
  TestPlatform tp;
  Install(tp);
  EditUntilIdle(tp, "PgDn PgDn");
  EXPECT_EQ(tp.Row(24), BottomRow(2, "Last Frame - Ctrl-Enter Adds One")) << tp.Screen();
  EXPECT_EQ(tp.Text(60, 1, 9), "LastFrame");
  EXPECT_EQ(BodyRow(tp, 1), "two");
  EXPECT_EQ(tp.CursorRow(), 3);
  EXPECT_EQ(tp.CursorCol(), 1);

  // The next status line brings the hint back; PgDn elsewhere says nothing.
  TestPlatform tp2;
  Install(tp2);
  EditUntilIdle(tp2, "PgDn PgDn PgUp");
  EXPECT_EQ(tp2.Row(24), EditingBottomRow(1));
}

TEST(BottomRowHintTest, LargeFrameNumbersLeaveTheHintItsColumns) {
  std::vector<FixtureFrame> frames(12, FixtureFrame{{"x"}});
  TestPlatform tp;
  InstallDocument(tp, frames, {}, 12);
  EditUntilIdle(tp, "");
  EXPECT_EQ(tp.Row(24), EditingBottomRow(12));
}

// A hint names only keys the table reaches (or the keys a mode reads for itself), each key
// written as the help writes it, and it fits between the frame number and "ESC = Menu".
TEST(HintTableTest, HintsNameOnlyTheTablesKeysAndFitTheirColumns) {
  std::set<std::tuple<int, int, int>> table_keys;
  for (const Command& c : Commands()) {
    for (const CommandKey& k : c.keys) {
      if ((k.ch | k.scan) != 0) table_keys.insert({k.prefix, k.ch, k.scan});
    }
  }
  for (const CommandKey& k :
       {mode_key::kMarkEnd, mode_key::kMarkCancel, mode_key::kBoxEnd, mode_key::kRepeatEnd}) {
    table_keys.insert({k.prefix, k.ch, k.scan});
  }
  testing::TestPlatform tp;
  EditorState s(tp.platform());
  const Mode modes[] = {Mode::kEditing, Mode::kLinkPending, Mode::kBlockCut, Mode::kBlockReady,
                        Mode::kMarking, Mode::kBoxDrawing,  Mode::kRepeat};
  for (const Mode mode : modes) {
    const std::vector<HintPart> parts = ModeHintParts(mode, s);
    ASSERT_FALSE(parts.empty());
    size_t width = 0;
    for (const HintPart& p : parts) {
      EXPECT_EQ(table_keys.count({p.key.prefix, p.key.ch, p.key.scan}), 1u)
          << KeyText(p.key) << " " << p.words << ": not a key of the editor";
      EXPECT_FALSE(p.words.empty()) << KeyText(p.key);
      width += (width == 0 ? 0 : 3) + KeyText(p.key).size() + 1 + p.words.size();
    }
    // The first three parts of every mode fit.
    if (parts.size() <= 3) {
      EXPECT_LE(width, static_cast<size_t>(kHintWidth)) << static_cast<int>(mode);
    }
  }
  // The real keys: the help's names of F4 and F5, Ctrl-F4 for the cancel.
  EXPECT_EQ(KeyText(ModeHintParts(Mode::kLinkPending, s)[1].key), "Ctrl-F4");
}

}  // namespace
}  // namespace fv::editor
