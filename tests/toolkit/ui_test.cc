#include "toolkit/ui.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_platform.h"

namespace fv::toolkit {
namespace {

using fv::testing::ScriptExhausted;
using fv::testing::TestPlatform;

class UiTest : public ::testing::Test {
 protected:
  UiTest() : ui(tp.platform()) { ui.InitScreen(); }
  TestPlatform tp;
  Ui ui;
};

const std::string kDash(1, static_cast<char>(196));

TEST_F(UiTest, InitScreenClearsTheWholeScreenInSevenOnZero) {
  ui.BodyWindow();
  tp.screen().TextColor(14);
  tp.screen().TextBackground(1);
  ui.Write("junk");
  ui.InitScreen();
  EXPECT_EQ(tp.Row(3), "");
  EXPECT_EQ(tp.Attr(1, 3), 0x07);
  EXPECT_EQ(tp.screen().TextAttr(), 0x07);
  EXPECT_EQ(tp.screen().WindowBottom(), 25);
  EXPECT_EQ(tp.CursorRow(), 1);
  EXPECT_FALSE(ui.monochrome());
  EXPECT_FALSE(ui.reversed());
}

TEST_F(UiTest, WindowsAndTheSeparator) {
  struct Case {
    void (Ui::*select)();
    int top, bottom;
  };
  for (const Case& c : {Case{&Ui::StatusWindow, 1, 2}, Case{&Ui::BodyWindow, 3, 22},
                        Case{&Ui::BottomWindow, 23, 25}, Case{&Ui::FullWindow, 1, 25}}) {
    ui.GotoXY(2, 2);
    (ui.*c.select)();
    EXPECT_EQ(tp.screen().WindowTop(), c.top);
    EXPECT_EQ(tp.screen().WindowBottom(), c.bottom);
    EXPECT_EQ(tp.CursorRow(), c.top);
    EXPECT_EQ(tp.CursorCol(), 1);
  }

  ui.StatusWindow();
  ui.Write("Title");
  ui.WriteSeparator();
  EXPECT_EQ(tp.Row(1), "Title");
  EXPECT_EQ(tp.RowRaw(2), std::string(79, static_cast<char>(196)) + " ");

  ui.FullWindow();
  ui.WriteSeparator();
  EXPECT_EQ(tp.Row(1), "Title");
  EXPECT_EQ(tp.RowRaw(2), std::string(80, static_cast<char>(196)));
  EXPECT_EQ(tp.Row(3), "");
}

TEST_F(UiTest, SetReverseSwapsOnceAndDoesNotAccumulate) {
  ui.SetColors(14, 1);
  EXPECT_EQ(tp.screen().TextAttr(), 0x1E);
  ui.SetReverse(false);  // not reversed: nothing happens
  EXPECT_EQ(tp.screen().TextAttr(), 0x1E);
  ui.SetReverse(true);
  EXPECT_EQ(tp.screen().TextAttr(), 0x61);  // text 1 on background 14 & 7
  EXPECT_TRUE(ui.reversed());
  ui.SetReverse(true);
  EXPECT_EQ(tp.screen().TextAttr(), 0x61);
  ui.SetReverse(false);
  EXPECT_EQ(tp.screen().TextAttr(), 0x1E);
  EXPECT_FALSE(ui.reversed());
}

TEST_F(UiTest, CursorShapes) {
  using platform::CursorShape;
  for (const CursorShape shape : {CursorShape::kHidden, CursorShape::kUnderline,
                                  CursorShape::kBlock, CursorShape::kHalfBlock}) {
    ui.SetCursorShape(shape);
    EXPECT_EQ(tp.screen().cursor_shape(), shape);
  }
}

TEST_F(UiTest, GetKeyGivesBiosCodesAndTheShiftState) {
  tp.Keys("a F1 Alt+179 A-x");
  uint8_t ch = 9, scan = 9;
  ui.GetKey(ch, scan);
  EXPECT_EQ(ch, 'a');
  EXPECT_EQ(scan, 0);
  EXPECT_EQ(ui.shift_flags(), 0);
  ui.GetKey(ch, scan);
  EXPECT_EQ(ch, 0);
  EXPECT_EQ(scan, 59);
  ui.GetKey(ch, scan);  // a character entered with Alt on the keypad
  EXPECT_EQ(ch, 179);
  EXPECT_EQ(scan, 0);
  EXPECT_EQ(ui.shift_flags(), 8);
  ui.WaitKey();
  EXPECT_EQ(tp.KeysLeft(), 0u);
  EXPECT_THROW(ui.WaitKey(), ScriptExhausted);
}

TEST_F(UiTest, ReadChoiceWaitsForYesOrNoAndEchoesIt) {
  ui.GotoXY(10, 5);
  tp.Keys("Enter Esc F1 x Y");
  EXPECT_EQ(ui.ReadChoice(), 'Y');
  EXPECT_EQ(tp.Text(10, 5, 2), "Y ");
  EXPECT_EQ(tp.CursorCol(), 11);
  EXPECT_EQ(tp.KeysLeft(), 0u);

  tp.Keys("n y");
  EXPECT_EQ(ui.ReadChoice(), 'n');
  EXPECT_EQ(tp.KeysLeft(), 1u);

  // Raw codes: the scan code of an extended key is examined on its own (Shift-F6 is 89, 'Y').
  tp.Keys("Key(0,89)");
  EXPECT_EQ(ui.ReadChoice(), 'y');  // the y left over from before
  EXPECT_EQ(ui.ReadChoice(), 'Y');
  EXPECT_EQ(tp.beeps(), 0);
}

TEST_F(UiTest, DrawBoxGeometry) {
  ui.BodyWindow();
  ui.GotoXY(6, 2);
  ui.DrawBox(14, 7);
  const char h = static_cast<char>(196), v = static_cast<char>(179);
  EXPECT_EQ(tp.Text(6, 4, 16), "\xda" + std::string(14, h) + "\xbf");
  for (int row = 5; row <= 11; ++row) {
    EXPECT_EQ(tp.Text(5, row, 18), " " + std::string(1, v) + std::string(14, ' ') + v + " ") << row;
  }
  EXPECT_EQ(tp.Text(6, 12, 16), "\xc0" + std::string(14, h) + "\xd9");
  EXPECT_EQ(tp.Row(13), "");
  EXPECT_EQ(tp.Text(21, 8, 1), std::string(1, v));  // right border at column 21
  EXPECT_EQ(tp.CursorCol(), 6);
  EXPECT_EQ(tp.CursorRow(), 5);
}

TEST_F(UiTest, MessagesUseRowOneOfTheStatusWindow) {
  ui.StatusWindow();
  ui.Write("An old title that is long");
  ui.WriteSeparator();
  ui.BodyWindow();
  ui.ShowMessage("Saved");
  EXPECT_EQ(tp.Row(1), "Saved");
  EXPECT_EQ(tp.screen().WindowBottom(), 2);
  EXPECT_EQ(tp.beeps(), 0);

  tp.Keys("F1");
  ui.MessageAndWait("File Not Found - Press A Key", true);
  EXPECT_EQ(tp.beeps(), 1);
  EXPECT_EQ(tp.Row(1), "");
  EXPECT_EQ(tp.RowRaw(2), std::string(79, static_cast<char>(196)) + " ");
  EXPECT_EQ(tp.KeysLeft(), 0u);
  EXPECT_EQ(tp.CursorRow(), 1);
  EXPECT_EQ(tp.CursorCol(), 1);
}

TEST_F(UiTest, TextMessagesShowEveryByteAndStopBeforeTheSeparator) {
  ui.FullWindow();
  ui.WriteSeparator();
  // A bell and a line feed in outside text are glyphs, and 100 characters are cut to 79.
  const std::string text = "Link \x07\x0A" + std::string(100, 'x');
  ui.ShowTextMessage(text, true);
  EXPECT_EQ(tp.beeps(), 1);
  EXPECT_EQ(tp.RowRaw(1), text.substr(0, 79) + " ");
  EXPECT_EQ(tp.RowRaw(2), std::string(80, static_cast<char>(196)));

  tp.Keys("x");
  ui.TextMessageAndWait("Gone - Press A Key");
  EXPECT_EQ(tp.KeysLeft(), 0u);
  EXPECT_EQ(tp.Row(1), "");
  EXPECT_EQ(tp.RowRaw(2), std::string(80, static_cast<char>(196)));
}

// A list in the body window: the selected row in reverse, scrolling only inside the body
// window at its first and last rows, and an 80-column entry on the last row never scrolls.
TEST_F(UiTest, ListRowsAndTheMovingSelection) {
  ui.FullWindow();
  ui.WriteSeparator();
  ui.BottomWindow();
  ui.Write("Frame: 1");
  const std::string wide(80, 'w');
  int row = 19;
  for (int i = 1; i <= 20; ++i) ui.ShowListRow(i, "Entry " + std::to_string(i), false);
  ui.ShowListRow(row, "Entry 19", true);
  ui.MoveListSelection(row, +1, "Entry 19", wide);
  EXPECT_EQ(row, 20);
  EXPECT_EQ(tp.Row(22), wide);
  EXPECT_EQ(tp.Attr(1, 22), 0x70);
  EXPECT_EQ(tp.Attr(80, 22), 0x70);
  EXPECT_EQ(tp.Attr(1, 21), 0x07);
  EXPECT_EQ(tp.Row(3), "Entry 1");

  ui.MoveListSelection(row, +1, wide, "Entry 21");  // scrolls the body window up
  EXPECT_EQ(row, 20);
  EXPECT_EQ(tp.Row(3), "Entry 2");
  EXPECT_EQ(tp.Row(21), wide);
  EXPECT_EQ(tp.Attr(1, 21), 0x07);
  EXPECT_EQ(tp.Row(22), "Entry 21");
  EXPECT_EQ(tp.Attr(1, 22), 0x70);

  row = 1;
  ui.MoveListSelection(row, -1, "Entry 2", "Entry 1");  // scrolls it down
  EXPECT_EQ(row, 1);
  EXPECT_EQ(tp.Row(3), "Entry 1");
  EXPECT_EQ(tp.Attr(1, 3), 0x70);
  EXPECT_EQ(tp.Row(4), "Entry 2");
  EXPECT_EQ(tp.Attr(1, 4), 0x07);
  EXPECT_EQ(tp.Row(22), wide);
  // Outside the body window nothing moved, and the colours are normal again.
  EXPECT_EQ(tp.RowRaw(2), std::string(80, static_cast<char>(196)));
  EXPECT_EQ(tp.Row(23), "Frame: 1");
  EXPECT_EQ(tp.screen().TextAttr(), 0x07);
  EXPECT_EQ(tp.CursorRow(), 3);
  EXPECT_EQ(tp.CursorCol(), 1);
}

// The line input editor, one case per rule. The field starts at column 10 of body row 2
// (screen row 4).
struct FieldCase {
  const char* name;
  const char* initial;
  int max_length;
  FieldMode mode;
  const char* keys;
  const char* result;
  const char* shown;  // the row from the field start, trailing blanks dropped
  int cursor;         // cursor column relative to the field start
  uint8_t end_key;    // left in the key variables: only an Enter or Esc that kept the default
};

void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name << " keys: " << c.keys; }

class ReadFieldTest : public UiTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(ReadFieldTest, Edits) {
  const FieldCase& c = GetParam();
  ui.BodyWindow();
  ui.GotoXY(1, 2);
  ui.Write("Answer: ");  // ends at column 8; the field starts one blank later
  ui.GotoXY(10, 2);
  tp.Keys(c.keys);
  std::string text = c.initial;
  ui.ReadField(text, c.max_length, c.mode);
  EXPECT_EQ(text, c.result);
  std::string row = tp.Row(4);
  EXPECT_EQ(tp.Text(1, 4, 9), "Answer:  ");
  EXPECT_EQ(row.size() > 9 ? row.substr(9) : "", c.shown);
  EXPECT_EQ(tp.CursorCol() - 10, c.cursor);
  EXPECT_EQ(tp.CursorRow(), 4);
  EXPECT_EQ(ui.key_ch(), c.end_key);
  EXPECT_EQ(tp.KeysLeft(), 0u);
  EXPECT_EQ(tp.beeps(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, ReadFieldTest,
    ::testing::Values(
        // The first key.
        FieldCase{"TypedCharacterReplacesDefault", "C:\\FV\\", 65, FieldMode::kShown, "D Enter",
                  "D", "D", 1, 0},
        FieldCase{"EnterKeepsDefault", "C:\\FV\\", 65, FieldMode::kShown, "Enter", "C:\\FV\\",
                  "C:\\FV\\", 6, 13},
        FieldCase{"EscFirstKeepsDefault", "C:\\FV\\", 65, FieldMode::kShown, "Esc", "C:\\FV\\",
                  "C:\\FV\\", 6, 27},
        FieldCase{"EscLaterEmpties", "C:\\FV\\", 65, FieldMode::kShown, "Left Esc", "", "C:\\FV\\",
                  5, 0},
        FieldCase{"EndKeepsDefault", "abc", 65, FieldMode::kShown, "End x Enter", "abcx", "abcx", 4,
                  0},
        FieldCase{"BackspaceFirstEditsDefault", "abc", 65, FieldMode::kShown, "Backspace Enter",
                  "ab", "ab", 2, 0},
        FieldCase{"CtrlKeyFirstReplacesDefault", "abc", 65, FieldMode::kShown, "C-a Enter", "\x01",
                  "\x01", 1, 0},
        FieldCase{"EmptyStartEnter", "", 65, FieldMode::kShown, "Enter", "", "", 0, 0},
        FieldCase{"EmptyStartEsc", "", 65, FieldMode::kShown, "'ab' Esc", "", "ab", 2, 0},
        // Moving.
        FieldCase{"HomeOverwrites", "abc", 65, FieldMode::kShown, "Home X Enter", "Xbc", "Xbc", 1,
                  0},
        FieldCase{"LeftStopsAtStart", "ab", 65, FieldMode::kShown, "Left Left Left Z Enter", "Zb",
                  "Zb", 1, 0},
        FieldCase{"RightStopsAfterText", "ab", 65, FieldMode::kShown,
                  "Home Right Right Right Right Z Enter", "abZ", "abZ", 3, 0},
        FieldCase{"OtherExtendedKeysIgnored", "ab", 65, FieldMode::kShown, "F1 Up C-PgUp Enter",
                  "ab", "ab", 2, 0},
        // Insert and delete.
        FieldCase{"InsertInTheMiddle", "abc", 65, FieldMode::kShown, "Home Right Ins 'XY' Enter",
                  "aXYbc", "aXYbc", 3, 0},
        FieldCase{"InsTogglesBack", "abc", 65, FieldMode::kShown, "Home Ins X Ins Y Enter", "XYbc",
                  "XYbc", 2, 0},
        FieldCase{"DelInTheMiddle", "abc", 65, FieldMode::kShown, "Home Del Enter", "bc", "bc", 0,
                  0},
        FieldCase{"DelAfterLastDoesNothing", "abc", 65, FieldMode::kShown, "Del Enter", "abc",
                  "abc", 3, 0},
        FieldCase{"BackspaceOnC", "abc", 65, FieldMode::kShown, "Left Backspace Enter", "ac", "ac",
                  1, 0},
        FieldCase{"BackspaceAtStartDoesNothing", "abc", 65, FieldMode::kShown,
                  "Home Backspace Enter", "abc", "abc", 0, 0},
        // The length limit.
        FieldCase{"LimitOverwriting", "", 8, FieldMode::kShown, "'123456789' Enter", "12345678",
                  "12345678", 8, 0},
        FieldCase{"LimitOverwritingStillReplaces", "12345678", 8, FieldMode::kShown, "Left Z Enter",
                  "1234567Z", "1234567Z", 8, 0},
        FieldCase{"LimitInserting", "", 8, FieldMode::kShown, "'12345678' Home Right Ins Z Enter",
                  "12345678", "12345678", 1, 0},
        FieldCase{"OnlyLowByteOfLimit", "", 256 + 3, FieldMode::kShown, "'abcd' Enter", "abc",
                  "abc", 3, 0},
        // Control characters are typed and shown as glyphs.
        FieldCase{"ControlCharactersTyped", "", 65, FieldMode::kShown, "Tab C-Enter C-g Enter",
                  "\t\n\a", "\t\n\a", 3, 0},
        // Display modes.
        FieldCase{"MaskedMode", "", 65, FieldMode::kMasked, "'pw1' Backspace Enter", "pw", "**", 2,
                  0},
        FieldCase{"MaskedDefault", "abc", 65, FieldMode::kMasked, "End d Enter", "abcd", "****", 4,
                  0},
        FieldCase{"HiddenMode", "", 65, FieldMode::kHidden, "'secret' Enter", "secret", "", 0, 0},
        FieldCase{"CursorOnFirstCharacter", "abc", 65, FieldMode::kShownFromStart, "Right Z Enter",
                  "aZc", "aZc", 2, 0},
        FieldCase{"CursorOnFirstTypingReplaces", "abc", 65, FieldMode::kShownFromStart, "Z Enter",
                  "Z", "Z", 1, 0}),
    [](const ::testing::TestParamInfo<FieldCase>& info) { return std::string(info.param.name); });

// A field that runs past the row's end, as a long prompt or a long host path makes it.
TEST_F(UiTest, FieldPastTheRowEndFollowsTheWrap) {
  // The program link prompt leaves 55 columns of row 1 to a field of 60.
  ui.FullWindow();
  ui.WriteSeparator();
  ui.ShowMessage("Enter Program Path\\Name: ");
  tp.Keys("'" + std::string(58, 'a') + "' Backspace Backspace Backspace Backspace Enter");
  std::string command;
  ui.ReadField(command, 60, FieldMode::kShown);
  EXPECT_EQ(command, std::string(54, 'a'));
  EXPECT_EQ(tp.Row(1), "Enter Program Path\\Name: " + std::string(54, 'a'));
  // The three characters written over the separator are blanked again, and the status window
  // never scrolled.
  EXPECT_EQ(tp.RowRaw(2), std::string(3, ' ') + std::string(77, static_cast<char>(196)));
  EXPECT_EQ(tp.CursorCol(), 80);
  EXPECT_EQ(tp.CursorRow(), 1);

  // A default that wrapped onto the next row goes there too when a typed character drops it.
  ui.BodyWindow();
  ui.GotoXY(1, 4);
  ui.Write(": ");
  ui.BodyWindow();
  ui.GotoXY(30, 5);
  ui.Write("below");
  ui.GotoXY(3, 4);
  std::string dir = "\\" + std::string(99, 'd');  // 78 columns on screen row 6, 22 on row 7
  tp.Keys("X Enter");
  ui.ReadField(dir, 60, FieldMode::kShown);
  EXPECT_EQ(dir, "X");
  EXPECT_EQ(tp.Row(6), ": X");
  EXPECT_EQ(tp.Row(7), std::string(29, ' ') + "below");
  EXPECT_EQ(tp.CursorCol(), 4);
  EXPECT_EQ(tp.CursorRow(), 6);
}

}  // namespace
}  // namespace fv::toolkit
