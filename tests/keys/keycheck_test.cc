/*
 * Scripts keys and mouse events into a test platform, runs RunKeyCheck on it and reads the screen
 * left behind. Two Esc in a row make the run return 0. A script without such a pair runs dry
 * instead, and the ScriptExhausted thrown at that point hands control back while the list is still
 * on the screen. Row 1 holds the title, row 2 a line across the full width, and the list starts at
 * row 4.
 */
#include "keys/keycheck.h"

#include <gtest/gtest.h>

#include "support/test_platform.h"

namespace fv::keys {
namespace {

TEST(KeyCheck, EndsAtEscTwiceInARowWithAClearScreen) {
  testing::TestPlatform t;
  // One Esc alone does not end it; the second Esc of a pair does.
  t.Keys("F1 Esc Shift-F1 Ctrl-PgUp C-Enter Alt+179 Key(0,45) A Esc Esc");
  EXPECT_EQ(RunKeyCheck(t.platform(), {}), 0);
  EXPECT_EQ(t.KeysLeft(), 0u);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(t.Row(row), "") << "row " << row;
}

TEST(KeyCheck, ShowsNameAndCodes) {
  testing::TestPlatform t;
  t.Keys("F1 Esc Shift-F1 Ctrl-PgUp C-Enter Alt+179 Key(0,45) A");
  EXPECT_THROW(RunKeyCheck(t.platform(), {}), testing::ScriptExhausted);
  EXPECT_EQ(t.Row(1), "fvkeys: press keys to see their codes. Esc twice in a row ends.");
  EXPECT_EQ(t.RowRaw(2), std::string(80, '\xC4'));
  // A key that has a character shows it in ch with scan 0; a key without one shows ch 0 and its
  // scan code. Key(0,45) is given by codes alone and still gets its name, Alt-X.
  const char* expected[] = {
      "ch   0   scan  59   shift   0       F1",
      "ch  27   scan   0   shift   0   \x1B   Esc",
      "ch   0   scan  84   shift   0       Shift-F1",
      "ch   0   scan 132   shift   0       Ctrl-PgUp",
      "ch  10   scan   0   shift   0   \x0A   Ctrl-Enter",
      "ch 179   scan   0   shift   8   \xB3   \xB3",
      "ch   0   scan  45   shift   0       Alt-X",
      "ch  65   scan   0   shift   0   A   A",
  };
  for (int i = 0; i < 8; ++i) EXPECT_EQ(t.Row(4 + i), expected[i]) << "row " << 4 + i;
}

TEST(KeyCheck, LongListsScrollUnderTheTitle) {
  testing::TestPlatform t;
  std::string script;
  // The keys cycle F1 to F10 three times. With 30 keys and rows 4 to 25 for the list, the ninth
  // key (i = 8, F9) ends up at row 4.
  for (int i = 0; i < 30; ++i) script += "F" + std::to_string(i % 10 + 1) + " ";
  t.Keys(script);
  EXPECT_THROW(RunKeyCheck(t.platform(), {}), testing::ScriptExhausted);
  EXPECT_EQ(t.Row(1), "fvkeys: press keys to see their codes. Esc twice in a row ends.");
  // 22 rows of list: the last key (F10) at the bottom, the first eight scrolled away.
  EXPECT_EQ(t.Row(25), "ch   0   scan  68   shift   0       F10");
  EXPECT_EQ(t.Row(4), "ch   0   scan  67   shift   0       F9");
}

TEST(KeyCheck, MouseEventsAreListedUnlessTheMouseIsRefused) {
  {
    testing::TestPlatform t;
    t.Keys("F1");
    // A click is listed as two events, press and release, and a drag as three. A wheel step is a
    // press with no release, so the whole script gives 1 + 2 + 3 + 1 + 2 + 1 = 10 rows.
    t.Click(10, 5);
    t.Drag(3, 4, 20, 6);
    t.Wheel(true);
    t.Keys("S-C-RightClick(80,25) WheelDown(1,1)");
    EXPECT_THROW(RunKeyCheck(t.platform(), {}), testing::ScriptExhausted);
    EXPECT_TRUE(t.mouse_enabled());
    const char* expected[] = {
        "ch   0   scan  59   shift   0       F1",
        "mouse left   press     column  10   row   5   shift   0",
        "mouse left   release   column  10   row   5   shift   0",
        "mouse left   press     column   3   row   4   shift   0",
        "mouse left   drag      column  20   row   6   shift   0",
        "mouse left   release   column  20   row   6   shift   0",
        "mouse up     press     column  40   row  12   shift   0",
        "mouse right  press     column  80   row  25   shift   6",
        "mouse right  release   column  80   row  25   shift   6",
        "mouse down   press     column   1   row   1   shift   0",
    };
    for (int i = 0; i < 10; ++i) EXPECT_EQ(t.Row(4 + i), expected[i]) << "row " << 4 + i;
  }
  // With --no-mouse or FV_MOUSE=0 the terminal sends no mouse events: none are read.
  for (const bool by_flag : {true, false}) {
    testing::TestPlatform t;
    if (!by_flag) t.env().Set("FV_MOUSE", "0");
    t.Keys("F1 Click(10,5) WheelUp F2 Click(1,1)");
    // Each pass refuses the mouse in one way only: when the variable is set, the argument list is
    // empty.
    EXPECT_THROW(
        RunKeyCheck(t.platform(), by_flag ? platform::Args{"--no-mouse"} : platform::Args{}),
        testing::ScriptExhausted);
    EXPECT_FALSE(t.mouse_enabled());
    // The mouse events have left the script too, though they add no row: F2 stands directly under
    // F1, and nothing follows it.
    EXPECT_EQ(t.KeysLeft(), 0u);
    EXPECT_EQ(t.Row(4), "ch   0   scan  59   shift   0       F1");
    EXPECT_EQ(t.Row(5), "ch   0   scan  60   shift   0       F2");
    EXPECT_EQ(t.Row(6), "");
  }
}

}  // namespace
}  // namespace fv::keys
