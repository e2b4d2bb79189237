/*
 * Checks that keys, their names and the tokens of key scripts agree in both directions. KeyName
 * turns a Key into text, ParseKeyScript turns text into a list of keys, and fixed tables pin each
 * direction before the round trips feed the output of the first into the second. A script that
 * cannot be read gives an empty result and a message in the error string. Mouse tokens go through
 * the same parser, but one token may yield several events.
 */
#include "platform/keys.h"

#include <gtest/gtest.h>

#include <string>

namespace fv::platform {
namespace {

Key Ch(uint8_t ch, uint8_t shift = 0) { return Key{ch, 0, shift}; }
// A zero ch marks a key known by its scan code alone, so ch has to be looked at before scan.
Key Ext(uint8_t scan, uint8_t shift = 0) { return Key{0, scan, shift}; }

TEST(KeyNameTest, NamesOfTheKeyTable) {
  struct Case {
    Key key;
    const char* name;
  };
  // Function keys lie in runs of ten scan codes: plain from 59, Shift from 84, Ctrl from 94, Alt
  // from 104, so Ctrl-F10 is 94 + 9 = 103. The names come from the codes alone: Ext(104) is Alt-F1
  // although its shift is 0. Codes without a name give "scan" and the number.
  const Case cases[] = {
      {Ch(1), "Ctrl-A"},       {Ch(4), "Ctrl-D"},        {Ch(8), "Backspace"},
      {Ch(9), "Tab"},          {Ch(10), "Ctrl-Enter"},   {Ch(11), "Ctrl-K"},
      {Ch(13), "Enter"},       {Ch(17), "Ctrl-Q"},       {Ch(26), "Ctrl-Z"},
      {Ch(27), "Esc"},         {Ch('a'), "a"},           {Ch('Y'), "Y"},
      {Ch(' '), "Space"},      {Ch(179), "\xb3"},        {Ext(15), "Shift-Tab"},
      {Ext(59), "F1"},         {Ext(68), "F10"},         {Ext(71), "Home"},
      {Ext(72), "Up"},         {Ext(73), "PgUp"},        {Ext(75), "Left"},
      {Ext(77), "Right"},      {Ext(79), "End"},         {Ext(80), "Down"},
      {Ext(81), "PgDn"},       {Ext(82), "Ins"},         {Ext(83), "Del"},
      {Ext(84), "Shift-F1"},   {Ext(93), "Shift-F10"},   {Ext(94), "Ctrl-F1"},
      {Ext(103), "Ctrl-F10"},  {Ext(104), "Alt-F1"},     {Ext(113), "Alt-F10"},
      {Ext(115), "Ctrl-Left"}, {Ext(116), "Ctrl-Right"}, {Ext(117), "Ctrl-End"},
      {Ext(118), "Ctrl-PgDn"}, {Ext(119), "Ctrl-Home"},  {Ext(132), "Ctrl-PgUp"},
      {Ext(45), "Alt-X"},      {Ext(30), "Alt-A"},       {Ext(16), "Alt-Q"},
      {Ext(50), "Alt-M"},      {Ext(120), "Alt-1"},      {Ext(129), "Alt-0"},
      {Ext(1), "scan 1"},      {Ext(141), "scan 141"},   {Ext(0), "scan 0"},
  };
  for (const Case& c : cases) {
    // The casts make the failure message show numbers, since a uint8_t would be printed as a
    // character.
    EXPECT_EQ(KeyName(c.key), c.name) << int(c.key.ch) << "," << int(c.key.scan);
  }
}

TEST(KeyScriptTest, TokensInLongAndShortFormsAndAnyCase) {
  struct Case {
    const char* token;
    Key key;
  };
  // F4 is 59 + 3 = 62. The Alt tokens also set shift to 8, while the Shift and Ctrl ones leave it
  // 0. Alt+179 with a plus gives the character of that code, unlike Alt-X with a minus, which
  // gives a scan code. Key(...) takes ch, scan and an optional shift.
  const Case cases[] = {
      {"F4", Ext(62)},       {"f10", Ext(68)},         {"Shift-F1", Ext(84)},
      {"S-F10", Ext(93)},    {"Shift-Tab", Ext(15)},   {"s-tab", Ext(15)},
      {"Ctrl-F1", Ext(94)},  {"C-F10", Ext(103)},      {"Ctrl-PgUp", Ext(132)},
      {"C-PgDn", Ext(118)},  {"c-home", Ext(119)},     {"Ctrl-End", Ext(117)},
      {"C-Left", Ext(115)},  {"C-Right", Ext(116)},    {"Ctrl-Enter", Ch(10)},
      {"C-Enter", Ch(10)},   {"Ctrl-Q", Ch(17)},       {"C-q", Ch(17)},
      {"ctrl-y", Ch(25)},    {"Alt-F10", Ext(113, 8)}, {"A-F1", Ext(104, 8)},
      {"Alt-X", Ext(45, 8)}, {"a-x", Ext(45, 8)},      {"Enter", Ch(13)},
      {"ENTER", Ch(13)},     {"Esc", Ch(27)},          {"Backspace", Ch(8)},
      {"Tab", Ch(9)},        {"Space", Ch(32)},        {"Ins", Ext(82)},
      {"Del", Ext(83)},      {"Home", Ext(71)},        {"End", Ext(79)},
      {"Up", Ext(72)},       {"Down", Ext(80)},        {"PgUp", Ext(73)},
      {"PgDn", Ext(81)},     {"y", Ch('y')},           {"N", Ch('N')},
      {"~", Ch('~')},        {"'", Ch('\'')},          {"Alt+179", Ch(179, 8)},
      {"Alt+1", Ch(1, 8)},   {"Key(0,59)", Ext(59)},   {"Key(65,30,8)", Key{65, 30, 8}},
  };
  for (const Case& c : cases) {
    std::string error;
    auto keys = ParseKeyScript(c.token, &error);
    ASSERT_TRUE(keys) << c.token << ": " << error;
    ASSERT_EQ(keys->size(), 1u) << c.token;
    EXPECT_EQ((*keys)[0].key, c.key) << c.token;
    EXPECT_FALSE((*keys)[0].typeahead) << c.token;
  }
}

TEST(KeyScriptTest, QuotedTextsTypeAheadAndSequences) {
  // A quoted text becomes one key per character, and ~ marks every key of its token, so ~'ab'
  // marks two. A doubled quote inside quotes stands for one, and the other kind of quote needs no
  // doubling.
  auto keys = ParseKeyScript("F4 'my doc' ~Enter ~'ab' \"x'y\" 'it''s' y");
  ASSERT_TRUE(keys);
  std::string typed;
  std::string typeahead;
  for (const auto& k : *keys) {
    // Each key adds one character to both strings, so their positions match: F4 is the # at 0, and
    // the marked keys are Enter, a and b at 7 to 9.
    typed += k.key.ch == 0 ? '#' : static_cast<char>(k.key.ch);
    typeahead += k.typeahead ? '~' : '.';
  }
  EXPECT_EQ(typed, "#my doc\rabx'yit'sy");
  EXPECT_EQ(typeahead, ".......~~~........");
}

TEST(KeyScriptTest, UnknownTokensAreRefusedWithTheirText) {
  // These pass a limit or break a form: function keys stop at 10, Alt+ codes at 255, Key takes two
  // or three numbers, a quote must be closed, and a modifier needs a key it can go with.
  for (const char* script : {"F11", "Enter Frobnicate", "Alt+256", "Key(0)", "Key(1,2,3,4)",
                             "'open", "Shift-Q", "C-F11", "A-", "Ctrl-1"}) {
    // A fresh string for each script, so that a message left by an earlier one cannot pass for
    // this one's.
    std::string error;
    EXPECT_FALSE(ParseKeyScript(script, &error)) << script;
    EXPECT_FALSE(error.empty()) << script;
  }
  std::string error;
  ParseKeyScript("Enter Frobnicate", &error);
  EXPECT_NE(error.find("Frobnicate"), std::string::npos) << error;
}

// Every name KeyName gives is read back by the script parser as the same key.
TEST(KeyScriptTest, EveryKeyNameParsesBackToItsKey) {
  // Starts at 1 because a zero ch would mean a scan code key.
  for (int code = 1; code < 256; ++code) {
    const Key key = Ch(static_cast<uint8_t>(code));
    auto keys = ParseKeyScript(KeyName(key));
    ASSERT_TRUE(keys && keys->size() == 1) << code << " " << KeyName(key);
    EXPECT_EQ((*keys)[0].key.ch, key.ch) << KeyName(key);
  }
  for (int scan = 1; scan < 256; ++scan) {
    const Key key = Ext(static_cast<uint8_t>(scan));
    const std::string name = KeyName(key);
    // A "scan" name is no token of the script language, and mouse events have a test of their own.
    if (name.rfind("scan ", 0) == 0 || IsMouse(key)) continue;
    auto keys = ParseKeyScript(name);
    ASSERT_TRUE(keys && keys->size() == 1) << scan << " " << name;
    EXPECT_EQ((*keys)[0].key.ch, 0) << name;
    // Only ch and scan are compared, not the whole key: the parser gives Alt-F1 shift 8, while the
    // key built here has 0.
    EXPECT_EQ((*keys)[0].key.scan, scan) << name;
  }
}

TEST(KeyScriptTest, MouseTokensGiveTheirEventsAndNamesReadBack) {
  using B = MouseButton;
  using A = MouseAction;
  struct Case {
    const char* script;
    // The events in the order they must come: a click is a press and a release at one cell, a drag
    // is a press at the start, then a drag and a release at the end. A wheel token is a single
    // press, at 40,12 when no cell is given. Modifiers apply to each event of the token.
    std::vector<Key> keys;
  } cases[] = {
      {"Click(10,5)",
       {MouseKey(B::kLeft, A::kPress, 10, 5), MouseKey(B::kLeft, A::kRelease, 10, 5)}},
      {"rightclick(80,25)",
       {MouseKey(B::kRight, A::kPress, 80, 25), MouseKey(B::kRight, A::kRelease, 80, 25)}},
      {"MiddleClick(1,1)",
       {MouseKey(B::kMiddle, A::kPress, 1, 1), MouseKey(B::kMiddle, A::kRelease, 1, 1)}},
      {"Drag(3,4,20,6)",
       {MouseKey(B::kLeft, A::kPress, 3, 4), MouseKey(B::kLeft, A::kDrag, 20, 6),
        MouseKey(B::kLeft, A::kRelease, 20, 6)}},
      {"WheelUp", {MouseKey(B::kWheelUp, A::kPress, 40, 12)}},
      {"WheelDown(2,3)", {MouseKey(B::kWheelDown, A::kPress, 2, 3)}},
      {"S-C-Click(2,3)",
       {MouseKey(B::kLeft, A::kPress, 2, 3, 6), MouseKey(B::kLeft, A::kRelease, 2, 3, 6)}},
      {"Alt-Mouse(right,drag,7,8)", {MouseKey(B::kRight, A::kDrag, 7, 8, kShiftAlt)}},
      {"F1 Click(1,2) Enter",
       {Key{0, 59}, MouseKey(B::kLeft, A::kPress, 1, 2), MouseKey(B::kLeft, A::kRelease, 1, 2),
        Key{13}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const auto keys = ParseKeyScript(c.script);
    ASSERT_TRUE(keys);
    // The counts must agree before one index can walk both lists.
    ASSERT_EQ(keys->size(), c.keys.size());
    for (size_t i = 0; i < c.keys.size(); ++i) {
      EXPECT_EQ((*keys)[i].key, c.keys[i]) << KeyName((*keys)[i].key);
      // Each event's name is a script of that one event.
      const auto again = ParseKeyScript(KeyName(c.keys[i]));
      ASSERT_TRUE(again && again->size() == 1) << KeyName(c.keys[i]);
      EXPECT_EQ((*again)[0].key, c.keys[i]) << KeyName(c.keys[i]);
    }
  }
  // Columns and rows count from 1, Click takes exactly two numbers and Drag four, and Mouse needs
  // a known action and both coordinates.
  for (const char* bad : {"Click(0,5)", "Click(5)", "Click(1,2,3)", "Drag(1,2)", "Click(a,b)",
                          "Mouse(left,hover,1,1)", "Mouse(left,press,1)", "Clack(1,1)"}) {
    EXPECT_FALSE(ParseKeyScript(bad)) << bad;
  }
}

}  // namespace
}  // namespace fv::platform
