// The frame map: its rows, what it reads of the frames as the user scrolls, the frame chosen,
// and the field that offers its text selected.
#include "toolkit/frame_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "support/test_platform.h"
#include "toolkit/offered_field.h"

namespace fv::toolkit {
namespace {

using fv::testing::TestPlatform;

// Attributes as the screen stores them, with the background in the high half and the text colour
// in the low half. 0x70 is 0x07 with the halves swapped, which is how a selected row is told from
// the others.
constexpr uint8_t kNormal = 0x07, kReverse = 0x70;

// `last` frames whose first line is "text of N"; counts the frames read and the furthest.
struct Frames : FrameTexts {
  explicit Frames(int32_t n) : last(n) {}
  int32_t LastFrame() override { return last; }
  // The read is counted before the cut is checked, so furthest also takes in a frame that was
  // asked for and refused. A refused read leaves *line untouched.
  bool FirstLine(int32_t n, std::string* line) override {
    ++reads;
    furthest = std::max(furthest, n);
    if (n > cut_at) return false;
    *line = "text of " + std::to_string(n);
    return true;
  }
  int32_t last;
  // The default lies far above the largest document here, 100000 frames, so reads fail only where
  // a test lowers it.
  int32_t cut_at = 1 << 30;  // frames past it cannot be read
  int reads = 0;
  int32_t furthest = 0;
};

class FrameMapTest : public ::testing::Test {
 protected:
  FrameMapTest() : ui(tp.platform()) { ui.InitScreen(); }
  // Returns the chosen frame, or 0 for none. If the keys run out first, ScriptExhausted passes
  // through and leaves the map on the screen to be inspected.
  int32_t Choose(Frames& frames, const char* keys) {
    tp.Keys(keys);
    return ChooseFrameFromMap(ui, frames);
  }
  // Must stay declared before ui, which is built from its platform.
  TestPlatform tp;
  Ui ui;
};

TEST(FrameMapRowTest, NumberThenTheFirstLineThatHoldsText) {
  EXPECT_EQ(FrameMapRow(7, "Robin"), "     7  Robin");
  // The number is padded to six columns but never cut, so seven digits push the text one column to
  // the right.
  EXPECT_EQ(FrameMapRow(1234567, ""), "1234567  ");
  const std::array<std::string, 4> lines = {"", "    ", "   Indented text  ", "later"};
  // Empty and blank lines are passed over. The blanks before the text are dropped, those after it
  // stay.
  EXPECT_EQ(FirstTextLine(lines.data(), 4), "Indented text  ");
  EXPECT_EQ(FirstTextLine(lines.data(), 2), "");  // blanks only
  EXPECT_EQ(FirstTextLine(lines.data(), 0), "");
}

TEST_F(FrameMapTest, OpensOnAPageFromFrameOneAndReadsOnlyAsFarAsTheUserGoes) {
  Frames frames(100000);
  EXPECT_THROW(Choose(frames, ""), fv::testing::ScriptExhausted);
  // One page is 20 frames, on screen rows 3 to 22, and nothing beyond it is read before a key asks
  // for it.
  EXPECT_EQ(frames.furthest, 20);
  EXPECT_EQ(tp.Row(3), "     1  text of 1");
  EXPECT_EQ(tp.Attr(1, 3), kReverse);
  EXPECT_EQ(tp.Row(22), "    20  text of 20");
  EXPECT_EQ(tp.Attr(1, 22), kNormal);
}

TEST_F(FrameMapTest, EnterGivesTheFrameSelectedAndEscNone) {
  struct Case {
    const char* keys;
    int32_t frames;
    int32_t chosen;
  } cases[] = {
      {"Enter", 30, 1},
      {"Down Down Enter", 30, 3},
      {"PgDn Enter", 30, 20},
      {"PgDn PgDn Enter", 30, 30},  // the second page stops at the last frame
      {"PgDn PgDn PgDn PgUp Enter", 30, 11},
      {"Up Enter", 30, 1},
      {"Down Esc", 30, 0},
      {"Down Down Down Enter", 2, 2},  // past the last frame nothing moves
      {"End Enter", 30, 30},
      {"End Up Enter", 30, 29},
      {"End Home Enter", 30, 1},
      {"PgDn Home Down Enter", 30, 2},
      {"Enter Down Enter Esc", 0, 0},  // an empty document chooses nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TestPlatform tp2;
    Ui ui2(tp2.platform());
    ui2.InitScreen();
    Frames frames(c.frames);
    tp2.Keys(c.keys);
    EXPECT_EQ(ChooseFrameFromMap(ui2, frames), c.chosen);
    // No key may be left over, so the map closed on the last one and not earlier. In the empty
    // document this shows that Enter does not close the map and Esc does.
    EXPECT_EQ(tp2.KeysLeft(), 0u);
  }
}

TEST_F(FrameMapTest, EndReachesTheLastOfManyFramesAndHomeTheFirst) {
  Frames frames(100000);
  EXPECT_THROW(Choose(frames, "End"), fv::testing::ScriptExhausted);
  EXPECT_EQ(tp.Row(22), "100000  text of 100000");
  EXPECT_EQ(tp.Attr(1, 22), kReverse);
  TestPlatform back;
  Ui back_ui(back.platform());
  back_ui.InitScreen();
  Frames again(100000);
  back.Keys("End Home");
  EXPECT_THROW(ChooseFrameFromMap(back_ui, again), fv::testing::ScriptExhausted);
  EXPECT_EQ(back.Row(3), "     1  text of 1");
  EXPECT_EQ(back.Attr(1, 3), kReverse);
}

TEST_F(FrameMapTest, AFrameThatCannotBeReadEndsTheMapThere) {
  Frames frames(30);
  frames.cut_at = 21;
  // PgDn goes to 20 and Down to 21. The second Down needs frame 22, which fails, so the selection
  // stays although LastFrame still says 30.
  EXPECT_EQ(Choose(frames, "PgDn Down Down Enter"), 21);
}

// The result is false only when Esc comes first. After any change it is true, even if a later Esc
// empties the text.
TEST(OfferedFieldTest, TheFirstKeyDecides) {
  struct Case {
    const char* keys;
    bool taken;
    const char* answer;
  } cases[] = {
      {"Enter", true, "FEED"},
      {"Esc", false, "FEED"},
      {"'seed' Enter", true, "seed"},
      {"Backspace 'L' Enter", true, "FEEL"},
      {"Home 'N' Enter", true, "NEED"},
      {"'x' Esc", true, ""},  // given up after a change: nothing kept of it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TestPlatform tp;
    Ui ui(tp.platform());
    ui.InitScreen();
    ui.StatusWindow();
    ui.Write("Term: ");
    std::string text = "FEED";
    tp.Keys(c.keys);
    EXPECT_EQ(ReadOfferedField(ui, text, 60), c.taken);
    EXPECT_EQ(text, c.answer);
    EXPECT_EQ(tp.KeysLeft(), 0u);
  }
  // Shown selected until the first key, then as typed in normal colours.
  TestPlatform tp;
  Ui ui(tp.platform());
  ui.InitScreen();
  ui.StatusWindow();
  ui.Write("Term: ");
  std::string text = "FEED";
  EXPECT_THROW(ReadOfferedField(ui, text, 60), fv::testing::ScriptExhausted);
  EXPECT_EQ(tp.Row(1), "Term: FEED");
  // "Term: " fills columns 1 to 6, so the four letters of FEED stand in 7 to 10.
  for (int col = 7; col <= 10; ++col) EXPECT_EQ(tp.Attr(col, 1), kReverse) << col;
  TestPlatform typed;
  Ui ui2(typed.platform());
  ui2.InitScreen();
  ui2.StatusWindow();
  ui2.Write("Term: ");
  text = "FEED";
  typed.Keys("'ab'");
  EXPECT_THROW(ReadOfferedField(ui2, text, 60), fv::testing::ScriptExhausted);
  EXPECT_EQ(typed.Row(1), "Term: ab");
  EXPECT_EQ(typed.Attr(7, 1), kNormal);
  // Column 9 held the first dropped letter past "ab" and must lose its reverse colour too.
  EXPECT_EQ(typed.Attr(9, 1), kNormal);
}

}  // namespace
}  // namespace fv::toolkit
