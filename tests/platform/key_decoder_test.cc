#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace fv::platform {
namespace {

using Kind = Decoded::Kind;

// Bytes in a readable form for failure messages: ESC as \E, other control bytes in hex.
std::string Show(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    auto b = static_cast<uint8_t>(c);
    if (b == 0x1B) {
      out += "\\E";
    } else if (b < 0x20 || b >= 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", b);
      out += buf;
    } else {
      out += c;
    }
  }
  return out;
}

std::string ShowKey(const Key& k) {
  return "{ch " + std::to_string(k.ch) + ", scan " + std::to_string(k.scan) + ", shift " +
         std::to_string(k.shift) + "}";
}

// The whole sequence is one key, and every proper prefix of it waits for more.
void ExpectSequence(std::string_view bytes, Key expected, const DecoderOptions& options = {}) {
  SCOPED_TRACE("input \"" + Show(bytes) + "\"");
  Decoded d = DecodeKey(bytes, 0, options);
  ASSERT_EQ(d.kind, Kind::kKey);
  EXPECT_EQ(d.key, expected) << "got " << ShowKey(d.key) << " want " << ShowKey(expected);
  EXPECT_EQ(d.length, bytes.size());
  for (size_t n = 1; n < bytes.size(); ++n) {
    EXPECT_EQ(DecodeKey(bytes.substr(0, n), 0, options).kind, Kind::kIncomplete)
        << "prefix \"" << Show(bytes.substr(0, n)) << "\"";
  }
}

constexpr uint8_t kS = 2, kC = 4, kA = 8;

// DOS codes of the keys with scan codes, in the BIOS's columns: plain, Shift, Ctrl, Alt.
struct KeyRow {
  const char* name;
  std::string plain_form;  // what xterm sends unmodified
  std::string modified;    // the xterm form with "%" where the modifier number goes
  uint8_t plain, shift, ctrl, alt;
};

const std::vector<KeyRow>& XtermKeys() {
  static const std::vector<KeyRow> rows = {
      {"F1", "\x1BOP", "\x1B[1;%P", 59, 84, 94, 104},
      {"F2", "\x1BOQ", "\x1B[1;%Q", 60, 85, 95, 105},
      {"F3", "\x1BOR", "\x1B[1;%R", 61, 86, 96, 106},
      {"F4", "\x1BOS", "\x1B[1;%S", 62, 87, 97, 107},
      {"F5", "\x1B[15~", "\x1B[15;%~", 63, 88, 98, 108},
      {"F6", "\x1B[17~", "\x1B[17;%~", 64, 89, 99, 109},
      {"F7", "\x1B[18~", "\x1B[18;%~", 65, 90, 100, 110},
      {"F8", "\x1B[19~", "\x1B[19;%~", 66, 91, 101, 111},
      {"F9", "\x1B[20~", "\x1B[20;%~", 67, 92, 102, 112},
      {"F10", "\x1B[21~", "\x1B[21;%~", 68, 93, 103, 113},
      {"F11", "\x1B[23~", "\x1B[23;%~", 133, 135, 137, 139},
      {"F12", "\x1B[24~", "\x1B[24;%~", 134, 136, 138, 140},
      {"Up", "\x1B[A", "\x1B[1;%A", 72, 72, 141, 152},
      {"Down", "\x1B[B", "\x1B[1;%B", 80, 80, 145, 160},
      {"Right", "\x1B[C", "\x1B[1;%C", 77, 77, 116, 157},
      {"Left", "\x1B[D", "\x1B[1;%D", 75, 75, 115, 155},
      {"Home", "\x1B[H", "\x1B[1;%H", 71, 71, 119, 151},
      {"End", "\x1B[F", "\x1B[1;%F", 79, 79, 117, 159},
      {"PgUp", "\x1B[5~", "\x1B[5;%~", 73, 73, 132, 153},
      {"PgDn", "\x1B[6~", "\x1B[6;%~", 81, 81, 118, 161},
      {"Ins", "\x1B[2~", "\x1B[2;%~", 82, 82, 146, 162},
      {"Del", "\x1B[3~", "\x1B[3;%~", 83, 83, 147, 163},
  };
  return rows;
}

TEST(KeyDecoder, XtermKeysCrossedWithModifiers) {
  struct Mod {
    int number;     // xterm's modifier parameter
    int column;     // 0 plain, 1 Shift, 2 Ctrl, 3 Alt: the BIOS takes Alt, then Ctrl
    uint8_t flags;  // shift-state bits
  };
  const Mod mods[] = {{2, 1, kS},      {3, 3, kA},      {4, 3, kS | kA},     {5, 2, kC},
                      {6, 2, kS | kC}, {7, 3, kC | kA}, {8, 3, kS | kC | kA}};
  for (const KeyRow& row : XtermKeys()) {
    SCOPED_TRACE(row.name);
    ExpectSequence(row.plain_form, Key{0, row.plain, 0});
    const uint8_t column[] = {row.plain, row.shift, row.ctrl, row.alt};
    for (const Mod& m : mods) {
      std::string seq = row.modified;
      seq.replace(seq.find('%'), 1, std::to_string(m.number));
      ExpectSequence(seq, Key{0, column[m.column], m.flags});
    }
  }
}

TEST(KeyDecoder, SequencesOfEachTerminal) {
  struct Case {
    const char* terminal;
    std::string bytes;
    Key key;
  };
  const Case cases[] = {
      // xterm and VTE in application cursor mode, and keypad Home/End variants.
      {"xterm", "\x1BOA", {0, 72}},
      {"xterm", "\x1BOD", {0, 75}},
      {"xterm", "\x1BOH", {0, 71}},
      {"xterm", "\x1BOF", {0, 79}},
      {"xterm", "\x1B[E", {0, 76}},
      {"xterm", "\x1BOM", {13}},
      {"xterm", "\x1B[Z", {0, 15, kS}},
      {"xterm", "\x1BO2P", {0, 84, kS}},  // older xterm: modifier inside SS3
      {"xterm", "\x7F", {8}},
      {"xterm", "\x08", {8}},
      {"xterm", "\t", {9}},
      {"xterm", "\r", {13}},
      {"xterm", "\n", {10}},
      {"xterm", std::string(1, '\0'), {0, 3, kC}},
      // Ctrl-Enter: Ctrl-J, modifyOtherKeys, kitty.
      {"xterm", "\x1B[27;5;13~", {10, 0, kC}},
      {"xterm", "\x1B[27;2;13~", {13, 0, kS}},
      {"xterm", "\x1B[27;5;9~", {0, 148, kC}},
      {"xterm", "\x1B[27;3;13~", {0, 28, kA}},
      {"kitty", "\x1B[13;5u", {10, 0, kC}},
      {"kitty", "\x1B[27u", {27}},
      {"kitty", "\x1B[97;5u", {1, 0, kC}},
      {"kitty", "\x1B[120;3u", {0, 45, kA}},
      {"kitty", "\x1B[P", {0, 59}},
      {"kitty", "\x1B[13~", {0, 61}},
      // Alt sends Esc: letters become their DOS Alt scan codes.
      {"xterm", "\x1Bx", {0, 45, kA}},
      {"xterm", "\x1BX", {0, 45, kA}},
      {"xterm", "\x1Bq", {0, 16, kA}},
      {"xterm", "\x1Bm", {0, 50, kA}},
      {"xterm", "\x1B=", {0, 131, kA}},
      {"xterm", "\x1B\r", {0, 28, kA}},
      {"xterm", "\x1B\x7F", {0, 14, kA}},
      {"xterm", "\x1B!", {'!', 0, kA}},
      {"xterm", "\x1B\xC3\xA9", {130, 0, kA}},
      // tmux and screen.
      {"tmux", "\x1B[1~", {0, 71}},
      {"tmux", "\x1B[4~", {0, 79}},
      {"tmux", "\x1B[1;5H", {0, 119, kC}},
      {"tmux", "\x1B[5;5~", {0, 132, kC}},
      // rxvt.
      {"rxvt", "\x1B[7~", {0, 71}},
      {"rxvt", "\x1B[8~", {0, 79}},
      {"rxvt", "\x1B[11~", {0, 59}},
      {"rxvt", "\x1B[14~", {0, 62}},
      {"rxvt", "\x1B[d", {0, 75, kS}},
      {"rxvt", "\x1BOd", {0, 115, kC}},
      {"rxvt", "\x1B[7^", {0, 119, kC}},
      {"rxvt", "\x1B[5^", {0, 132, kC}},
      {"rxvt", "\x1B[11^", {0, 94, kC}},
      {"rxvt", "\x1B[2$", {0, 82, kS}},
      {"rxvt", "\x1B\x1B[A", {0, 152, kA}},
      // The Linux console.
      {"linux", "\x1B[[A", {0, 59}},
      {"linux", "\x1B[[E", {0, 63}},
      {"linux", "\x1B[G", {0, 76}},
      {"linux", "\x1B[25~", {0, 86, kS}},
      {"linux", "\x1B[29~", {0, 89, kS}},
      {"linux", "\x1B[34~", {0, 93, kS}},
      // Typed Unicode becomes the code page's byte.
      {"utf-8", "\xC3\xA9", {130}},
      {"utf-8", "\xE2\x94\x80", {196}},
      {"utf-8", "\xE2\x89\xA1", {240}},
      {"utf-8", "\xC2\xA0", {255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.terminal);
    ExpectSequence(c.bytes, c.key);
  }
}

TEST(KeyDecoder, LinuxConsoleShiftF1AndF2) {
  DecoderOptions linux_console{.linux_console = true};
  ExpectSequence("\x1B[23~", Key{0, 84, kS}, linux_console);
  ExpectSequence("\x1B[24~", Key{0, 85, kS}, linux_console);
  ExpectSequence("\x1B[23~", Key{0, 133});
}

TEST(KeyDecoder, AltDigitsAreKeypadEntryParts) {
  struct Case {
    std::string bytes;
    int digit;
  };
  const Case cases[] = {{"\x1B"
                         "0",
                         0},
                        {"\x1B"
                         "7",
                         7},
                        {"\x1B"
                         "9",
                         9},
                        {"\x1B[49;3u", 1},
                        {"\x1B\x1BOq", 1},
                        {"\x1BO3y", 9},
                        {"\x1B[27;3;53~", 5}};
  for (const Case& c : cases) {
    Decoded d = DecodeKey(c.bytes, 0);
    EXPECT_EQ(d.kind, Kind::kAltDigit) << Show(c.bytes);
    EXPECT_EQ(d.digit, c.digit) << Show(c.bytes);
    EXPECT_EQ(d.length, c.bytes.size()) << Show(c.bytes);
  }
  // A keypad digit in application mode without Alt is just the digit.
  ExpectSequence("\x1BOr", Key{'2'});
}

TEST(KeyDecoder, PrefixesTakenOnTheirOwnAfterTheTimeout) {
  struct Case {
    std::string bytes;
    Kind kind;
    Key key;
    size_t length;
  };
  const Case cases[] = {
      {"\x1B", Kind::kKey, {27}, 1},
      {"\x1B\x1B", Kind::kKey, {27}, 1},      // two quick Escs are two Escs
      {"\x1B[", Kind::kKey, {0, 26, kA}, 2},  // Alt-[
      {"\x1BO", Kind::kKey, {0, 24, kA}, 2},  // Alt-O
      {"\x1B[1;", Kind::kNoMatch, {}, 4},     // a cut sequence is dropped
      {"\xE2\x94", Kind::kNoMatch, {}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("input \"" + Show(c.bytes) + "\"");
    EXPECT_EQ(DecodeKey(c.bytes, kEscTimeoutMs - 1).kind, Kind::kIncomplete);
    Decoded d = DecodeKey(c.bytes, kEscTimeoutMs);
    EXPECT_EQ(d.kind, c.kind);
    EXPECT_EQ(d.length, c.length);
    if (c.kind == Kind::kKey) {
      EXPECT_EQ(d.key, c.key) << ShowKey(d.key);
    }
  }
}

TEST(KeyDecoder, EscFollowedByOtherInputStandsAlone) {
  // Esc then Ctrl-A, and Esc then Esc then a letter: the first Esc is a key of its own.
  for (std::string bytes : {std::string("\x1B\x01"), std::string("\x1B\x1Bq")}) {
    Decoded d = DecodeKey(bytes, 0);
    EXPECT_EQ(d.kind, Kind::kKey) << Show(bytes);
    EXPECT_EQ(d.key, Key{27}) << Show(bytes);
    EXPECT_EQ(d.length, 1u) << Show(bytes);
  }
}

TEST(KeyDecoder, UnknownInputIsSkippedWhole) {
  struct Case {
    std::string bytes;
    size_t length;
  };
  const Case cases[] = {
      {"\x1B[200~", 6},       // bracketed paste start
      {"\x1B[I", 3},          // focus in
      {"\x1B[?1;2c", 7},      // device attributes report
      {"\x1B[<35;3;4M", 10},  // motion with no button held, never asked for
      {"\x1B[99~", 5},
      {"\xE2\x82\xAC", 3},  // a character the code page lacks
      {"\xFF", 1},          // not UTF-8
      // Longer than any sequence is waited for: noise even when it arrives whole.
      {"\x1B[1;" + std::string(30, '0') + "5A", 36},
      {"\x1BO" + std::string(32, '0') + "5P", 36},
  };
  for (const Case& c : cases) {
    Decoded d = DecodeKey(c.bytes, 0);
    EXPECT_EQ(d.kind, Kind::kNoMatch) << Show(c.bytes);
    EXPECT_EQ(d.length, c.length) << Show(c.bytes);
  }
}

std::vector<Key> Drain(KeyReader& reader, int64_t now) {
  std::vector<Key> keys;
  while (auto k = reader.Next(now)) keys.push_back(*k);
  return keys;
}

// Mouse reports: the SGR form (any coordinates) and the X10 form (bytes of 32 + value).
TEST(KeyDecoder, MouseReportsInBothForms) {
  using B = MouseButton;
  using A = MouseAction;
  struct Case {
    std::string bytes;
    Key key;
  };
  const Case cases[] = {
      {"\x1B[<0;10;5M", MouseKey(B::kLeft, A::kPress, 10, 5)},
      {"\x1B[<0;10;5m", MouseKey(B::kLeft, A::kRelease, 10, 5)},
      {"\x1B[<1;1;1M", MouseKey(B::kMiddle, A::kPress, 1, 1)},
      {"\x1B[<2;80;25M", MouseKey(B::kRight, A::kPress, 80, 25)},
      {"\x1B[<2;80;25m", MouseKey(B::kRight, A::kRelease, 80, 25)},
      {"\x1B[<32;11;5M", MouseKey(B::kLeft, A::kDrag, 11, 5)},
      {"\x1B[<34;12;6M", MouseKey(B::kRight, A::kDrag, 12, 6)},
      {"\x1B[<64;40;12M", MouseKey(B::kWheelUp, A::kPress, 40, 12)},
      {"\x1B[<65;40;12M", MouseKey(B::kWheelDown, A::kPress, 40, 12)},
      // Shift 4, Alt 8, Ctrl 16 become the keyboard's shift flags.
      {"\x1B[<4;3;4M", MouseKey(B::kLeft, A::kPress, 3, 4, kS)},
      {"\x1B[<8;3;4M", MouseKey(B::kLeft, A::kPress, 3, 4, kA)},
      {"\x1B[<16;3;4M", MouseKey(B::kLeft, A::kPress, 3, 4, kC)},
      {"\x1B[<84;3;4M", MouseKey(B::kWheelUp, A::kPress, 3, 4, kS | kC)},
      {"\x1B[<48;3;4M", MouseKey(B::kLeft, A::kDrag, 3, 4, kC)},
      // Past what the X10 form can say, and as many digits as the terminal likes.
      {"\x1B[<0;224;300M", MouseKey(B::kLeft, A::kPress, 224, 300)},
      {"\x1B[<0;1234;999M", MouseKey(B::kLeft, A::kPress, 1234, 999)},
      {"\x1B[<0;0010;05M", MouseKey(B::kLeft, A::kPress, 10, 5)},
      // X10: ESC [ M, then 32 + button code, 32 + column, 32 + row.
      {"\x1B[M *%", MouseKey(B::kLeft, A::kPress, 10, 5)},
      {"\x1B[M#*%", MouseKey(B::kNone, A::kRelease, 10, 5)},
      {"\x1B[M@+%", MouseKey(B::kLeft, A::kDrag, 11, 5)},
      {"\x1B[M`!!", MouseKey(B::kWheelUp, A::kPress, 1, 1)},
      {"\x1B[Ma!!", MouseKey(B::kWheelDown, A::kPress, 1, 1)},
      {"\x1B[M$!!", MouseKey(B::kLeft, A::kPress, 1, 1, kS)},
      {"\x1B[M\x22\xFF\xFF", MouseKey(B::kRight, A::kPress, 223, 223)},
  };
  for (const Case& c : cases) {
    ExpectSequence(c.bytes, c.key);
    EXPECT_TRUE(IsMouse(DecodeKey(c.bytes, 0).key)) << Show(c.bytes);
  }
  // No key of the keyboard passes for a mouse event.
  for (const std::string bytes : {"a", "\x1B[A", "\x1B[1;5D", "\x1BOP", "\x1B[24~"}) {
    EXPECT_FALSE(IsMouse(DecodeKey(bytes, 0).key)) << Show(bytes);
  }
}

TEST(KeyDecoder, BrokenMouseReportsLeaveTheNextKeyAlone) {
  constexpr size_t kWhole = 0;  // all of the report's bytes
  struct Case {
    std::string bytes;
    size_t length;  // of the report that is dropped; what follows is decoded as usual
  };
  const Case cases[] = {
      {"\x1B[<0;10M", kWhole},       // a coordinate short
      {"\x1B[<0;10;5;1M", kWhole},   // one too many
      {"\x1B[<0;0;5M", kWhole},      // column 0
      {"\x1B[<0;;5M", kWhole},       // an empty parameter
      {"\x1B[<0;70000;5M", kWhole},  // past any terminal
      {"\x1B[<3;10;5m", kWhole},     // the X10 release in the SGR form
      {"\x1B[<66;10;5M", kWhole},    // the side wheel
      {"\x1B[<128;10;5M", kWhole},   // a button of the extended range
      {"\x1B[<0;1:2;5M", kWhole},    // a sub-parameter
      {"\x1B[<0;10;5x", kWhole},     // not M or m
      {"\x1B[M\x1B[A", 3},           // the next key's Esc inside the report
      {"\x1B[M \x0D", 4},            // a control byte as the column
      {"\x1B[M *\x1BOP", 5},         // ... as the row
      {"\x1B[Mc!!", 6},              // the side wheel in the X10 form
      {"\x1B[MC!!", 6},              // motion with no button held
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Show(c.bytes));
    const std::string next = "\x1B[B";
    const Decoded d = DecodeKey(c.bytes + next, 0);
    EXPECT_EQ(d.kind, Kind::kNoMatch);
    EXPECT_EQ(d.length, c.length == kWhole ? c.bytes.size() : c.length);
    KeyReader reader;
    reader.Feed(c.bytes + next, 0);
    const std::vector<Key> keys = Drain(reader, kEscTimeoutMs);
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys.back(), (Key{0, 80})) << "the Down after the report";
    for (const Key& k : keys) EXPECT_FALSE(IsMouse(k));
  }
  // A report cut off by a quiet terminal is dropped, not left waiting.
  for (const std::string bytes : {"\x1B[<0;10", "\x1B[<", "\x1B[M", "\x1B[M *"}) {
    EXPECT_EQ(DecodeKey(bytes, 0).kind, Kind::kIncomplete) << Show(bytes);
    const Decoded d = DecodeKey(bytes, kEscTimeoutMs);
    EXPECT_EQ(d.kind, Kind::kNoMatch) << Show(bytes);
    EXPECT_EQ(d.length, bytes.size()) << Show(bytes);
  }
}

TEST(KeyReader, MouseReportsSplitAcrossReadsAndMixedWithKeys) {
  using B = MouseButton;
  using A = MouseAction;
  KeyReader reader;
  // A press cut at every place joins when the rest comes; the release in the same read as
  // a key and the start of the next report.
  const std::string press = "\x1B[<0;300;12M";
  for (size_t cut = 1; cut < press.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    reader.Feed(press.substr(0, cut), 1000);
    EXPECT_TRUE(Drain(reader, 1000 + kEscTimeoutMs - 1).empty());
    reader.Feed(press.substr(cut) + "x\x1B[<0;3", 1020);
    EXPECT_EQ(Drain(reader, 1020),
              (std::vector<Key>{MouseKey(B::kLeft, A::kPress, 300, 12), Key{'x'}}));
    reader.Feed("00;12m", 1030);
    EXPECT_EQ(Drain(reader, 1030), (std::vector<Key>{MouseKey(B::kLeft, A::kRelease, 300, 12)}));
  }
  // The X10 release names no button: the reader gives it the button pressed before.
  reader.Feed("\x1B[M\x22*%\x1B[M#*%\x1B[M#*%", 2000);
  EXPECT_EQ(Drain(reader, 2000), (std::vector<Key>{MouseKey(B::kRight, A::kPress, 10, 5),
                                                   MouseKey(B::kRight, A::kRelease, 10, 5),
                                                   MouseKey(B::kNone, A::kRelease, 10, 5)}));
  // A wheel notch between press and release does not change which button is held.
  reader.Feed("\x1B[M **\x1B[M`**\x1B[M#**", 3000);
  EXPECT_EQ(Drain(reader, 3000), (std::vector<Key>{MouseKey(B::kLeft, A::kPress, 10, 10),
                                                   MouseKey(B::kWheelUp, A::kPress, 10, 10),
                                                   MouseKey(B::kLeft, A::kRelease, 10, 10)}));
}

// KeyReader: the decoder over time.

TEST(KeyReader, LoneEscWaitsForTheTimeoutAndSplitSequencesJoin) {
  KeyReader reader;
  reader.Feed("\x1B", 1000);
  EXPECT_TRUE(Drain(reader, 1000 + kEscTimeoutMs - 1).empty());
  EXPECT_EQ(reader.Deadline(), std::optional<int64_t>(1000 + kEscTimeoutMs));
  EXPECT_EQ(Drain(reader, 1000 + kEscTimeoutMs), std::vector<Key>{Key{27}});
  EXPECT_EQ(reader.Deadline(), std::nullopt);

  // A sequence cut across reads is still one key when the rest comes in time.
  reader.Feed("\x1B[1;5", 2000);
  EXPECT_TRUE(Drain(reader, 2010).empty());
  reader.Feed("D", 2020);
  EXPECT_EQ(Drain(reader, 2020), std::vector<Key>{(Key{0, 115, kC})});
}

TEST(KeyReader, AltKeypadEntry) {
  KeyReader reader;
  // Alt+1 7 9: delivered after the pause as character 179 with the Alt flag.
  reader.Feed(
      "\x1B"
      "1\x1B"
      "7\x1B"
      "9",
      0);
  EXPECT_TRUE(Drain(reader, kAltEntryPauseMs - 1).empty());
  EXPECT_EQ(reader.Deadline(), std::optional<int64_t>(kAltEntryPauseMs));
  EXPECT_EQ(Drain(reader, kAltEntryPauseMs), std::vector<Key>{(Key{179, 0, kA})});

  // The next other key delivers the code first; codes wrap at 256; Alt+13 is not Enter.
  reader.Feed(
      "\x1B"
      "3\x1B"
      "0\x1B"
      "0x",
      5000);
  EXPECT_EQ(Drain(reader, 5000), (std::vector<Key>{Key{44, 0, kA}, Key{'x'}}));
  reader.Feed(
      "\x1B"
      "1",
      6000);
  reader.Feed(
      "\x1B"
      "3",
      6500);  // the pause counts from the last digit
  EXPECT_TRUE(Drain(reader, 6000 + kAltEntryPauseMs).empty());
  EXPECT_EQ(Drain(reader, 6500 + kAltEntryPauseMs), std::vector<Key>{(Key{13, 0, kA})});

  // Unknown input between keys is dropped without losing what follows.
  reader.Feed("a\x1B[I\x1B[Ab", 9000);
  EXPECT_EQ(Drain(reader, 9000), (std::vector<Key>{Key{'a'}, Key{0, 72}, Key{'b'}}));
}

TEST(KeyReader, AnyInputIsUsedUpOnceTheTerminalIsQuiet) {
  // Random bytes rich in the pieces of sequences, fed in random pieces: every decode makes
  // progress within the input, and nothing is left over after the timeouts.
  const std::string alphabet =
      std::string("\x1B\x1B\x1B[[O;;~u^$@0123456789ABCDHFPZpqy\r\n\t<<MMm ") +
      "\x7F\xC3\xA9\xE2\x94\x80\xFF" + std::string(1, '\0');
  std::mt19937 rng(20240601);
  for (int round = 0; round < 3000; ++round) {
    std::string input;
    size_t length = rng() % 24;
    for (size_t i = 0; i < length; ++i) input += alphabet[rng() % alphabet.size()];
    SCOPED_TRACE("input \"" + Show(input) + "\"");
    for (size_t n = 1; n <= input.size(); ++n) {
      for (int64_t idle : {int64_t{0}, kEscTimeoutMs}) {
        Decoded d = DecodeKey(input.substr(0, n), idle);
        if (d.kind != Kind::kIncomplete) {
          ASSERT_GE(d.length, 1u);
          ASSERT_LE(d.length, n);
        } else {
          ASSERT_EQ(idle, 0) << "still waiting after the timeout";
        }
      }
    }
    KeyReader reader;
    int64_t now = 0;
    for (size_t pos = 0; pos < input.size();) {
      size_t piece = 1 + rng() % 4;
      reader.Feed(input.substr(pos, piece), now);
      pos += piece;
      Drain(reader, now);
      now += rng() % 60;
    }
    Drain(reader, now + kAltEntryPauseMs + kEscTimeoutMs);
    EXPECT_FALSE(reader.HasBufferedInput());
  }
}

}  // namespace
}  // namespace fv::platform
