// What a conversion changes in a text, told at its end, and the options that keep the text.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "convert/convert.h"
#include "docstore/records.h"
#include "platform/program.h"
#include "support/test_platform.h"

namespace fv::convert {
namespace {

using testing::ScriptExhausted;
using testing::TestPlatform;

constexpr int kFrameSize = docstore::kFrameRecordSize;

// 200 characters: nineteen words of nine letters with a blank after each, and one of ten.
std::string LongLine() {
  std::string line;
  for (int i = 0; i < 19; ++i) line += "abcdefghi ";
  return line + "abcdefghij";
}

// The texts nobody here wrote, small: a line with tabs, a 200-character line, a line of
// typographic characters and a bullet list (UTF-8, as such texts come).
std::string Fixture() {
  return "Tabbed\tcolumns\r\n" + LongLine() +
         "\r\n"
         "\u2010 \u2013 \u2014 \u201Cq\u201D \u2026 \u00ABx\u00BB \u2192\r\n"
         "\u2022 one\r\n"
         "\u2022 two\r\n";
}

std::vector<std::string> FrameLines(const std::string& doc, int frame) {
  const docstore::FrameRecord f =
      docstore::DecodeFrame(reinterpret_cast<const uint8_t*>(doc.data()) + frame * kFrameSize);
  return std::vector<std::string>(f.lines.begin(), f.lines.begin() + docstore::LineCount(f));
}

class KeepTextTest : public ::testing::Test {
 protected:
  KeepTextTest() {
    std::filesystem::create_directories(t.Path("DOCS"));
    std::filesystem::create_directories(t.Path("TEXT"));
  }

  // Converts `text` by script with `options`; the report lines without the source's path.
  std::vector<std::string> Convert(const std::string& text, platform::Args options) {
    t.WriteFile("TEXT/GUIDE.TXT", text);
    std::filesystem::remove(t.Path("DOCS/GUIDE.DOC"));
    std::filesystem::remove(t.Path("DOCS/GUIDE.LNK"));
    std::filesystem::remove(t.Path("DOCS/GUIDE.LOC"));
    platform::TakeEndReports();
    for (const char* a : {"TEXT/GUIDE.TXT", "DOCS", "Guide"}) options.push_back(a);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunConvert(t.platform(), options), 0);
    ::testing::internal::GetCapturedStderr();
    doc = t.ReadFile("DOCS/GUIDE.DOC");
    std::vector<std::string> reports;
    for (const std::string& r : platform::TakeEndReports()) {
      const std::string prefix = "C:\\TEXT\\GUIDE.TXT: ";
      EXPECT_EQ(r.rfind(prefix, 0), 0u) << r;
      reports.push_back(r.substr(prefix.size()));
    }
    return reports;
  }

  TestPlatform t;
  std::string doc;
};

TEST_F(KeepTextTest, DefaultCutStaysAndTellsWhatItLost) {
  const std::vector<std::string> reports = Convert(Fixture(), {});
  const std::string line = LongLine();
  EXPECT_EQ(FrameLines(doc, 1),
            (std::vector<std::string>{"Tabbedcolumns", line.substr(0, 78), line.substr(78, 80),
                                      "? ? ? ?q? ? x", " one", " two"}));
  EXPECT_EQ(reports, (std::vector<std::string>{
                         "1 tab removed, at line 1",
                         "1 line cut at column 78, at line 2",
                         "42 characters dropped after column 158, at line 2",
                         "6 characters not in the code page, written as ?, at line 3",
                         "5 characters removed as control codes or link markers, at lines 3, 4, 5",
                     }));
}

TEST_F(KeepTextTest, NothingIsToldWhenNothingChanged) {
  EXPECT_TRUE(Convert("Plain text\r\n   indented, trailing blanks   \r\n", {}).empty());
  // The options only change what needs them.
  EXPECT_TRUE(Convert("Plain text\r\n", {"--wrap", "--tabs", "4", "--translit"}).empty());
  EXPECT_EQ(FrameLines(doc, 1), std::vector<std::string>{"Plain text"});
}

TEST_F(KeepTextTest, CodePageTextCountsItsControlsAndMarkers) {
  // Not UTF-8 (the 0x81 alone): the bytes are the code page's; 174 and 7 go, the u-umlaut stays.
  EXPECT_EQ(Convert("A\xAE"
                    "B\x07"
                    "C\x81\r\nsecond\x0C\r\n",
                    {}),
            std::vector<std::string>{
                "3 characters removed as control codes or link markers, at lines 1, 2"});
  EXPECT_EQ(FrameLines(doc, 1), (std::vector<std::string>{"ABC\x81", "second"}));
}

TEST_F(KeepTextTest, OptionsKeepTabsLongLinesAndTypographicCharacters) {
  const std::vector<std::string> reports =
      Convert(Fixture(), {"--wrap", "--tabs", "8", "--translit"});
  const std::vector<std::string> lines = FrameLines(doc, 1);
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "Tabbed  columns");
  // The long line on three frame lines, broken at blanks: nothing is lost.
  std::string joined;
  for (int k = 1; k <= 3; ++k) {
    EXPECT_LE(lines[static_cast<size_t>(k)].size(), 78u);
    EXPECT_NE(lines[static_cast<size_t>(k)].back(), ' ');
    joined += (k == 1 ? "" : " ") + lines[static_cast<size_t>(k)];
  }
  EXPECT_EQ(joined, LongLine());
  EXPECT_EQ(lines[1].size(), 69u);  // the eighth word would end in column 79
  EXPECT_EQ(lines[4], "- - -- \"q\" ... <<x>> ->");
  EXPECT_EQ(lines[5], "\xF9 one");  // the code page's bullet, not byte 7
  EXPECT_EQ(lines[6], "\xF9 two");
  EXPECT_EQ(reports, (std::vector<std::string>{
                         "1 tab expanded, at line 1",
                         "1 line wrapped, at line 2",
                         "11 characters written in a near form, at lines 3, 4, 5",
                     }));
}

TEST_F(KeepTextTest, EachOptionAlone) {
  struct Case {
    platform::Args options;
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      // Stops count in the frame line, after what was removed before them.
      {{"--tabs", "4"}, "a\tb\x01\tc\t\td\r\n\tx\r\n", {"a   b   c       d", "    x"}},
      // A word longer than a frame line is broken after 78; blanks at a break go.
      {{"--wrap"},
       std::string(100, 'x') + "\r\n" + std::string(70, 'a') + "     " + std::string(20, 'b') +
           "\r\n",
       {std::string(78, 'x'), std::string(22, 'x'), std::string(70, 'a'), std::string(20, 'b')}},
      // Beyond 255 characters nothing is dropped either.
      {{"--wrap"},
       std::string(300, 'y') + "\r\n",
       {std::string(78, 'y'), std::string(78, 'y'), std::string(78, 'y'), std::string(66, 'y')}},
      // Without --wrap the plain cut stays: 78 and 80, even with other options.
      {{"--translit"},
       std::string(200, 'z') + "\u2014\r\n",
       {std::string(78, 'z'), std::string(80, 'z')}},
      // A character without any near form stays "?".
      {{"--translit"}, "\u2713 done \u00A0\r\n", {"? done \xFF"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Convert(c.text, c.options);
    EXPECT_EQ(FrameLines(doc, 1), c.lines);
  }
}

TEST_F(KeepTextTest, WrappedLinesCarryOnIntoTheNextFrame) {
  std::string text;
  for (int i = 1; i <= 19; ++i) text += "Line " + std::to_string(i) + "\r\n";
  text += LongLine() + "\r\nafter\r\n";
  Convert(text, {"--wrap"});
  ASSERT_EQ(doc.size(), 3u * kFrameSize);
  const std::vector<std::string> first = FrameLines(doc, 1), second = FrameLines(doc, 2);
  ASSERT_EQ(first.size(), 20u);
  EXPECT_EQ(first[19], LongLine().substr(0, 69));
  ASSERT_EQ(second.size(), 3u);
  EXPECT_EQ(second[2], "after");
  EXPECT_EQ(
      docstore::DecodeFrame(reinterpret_cast<const uint8_t*>(doc.data()) + kFrameSize).prev_frame,
      2);
}

TEST_F(KeepTextTest, TheReportStandsUnderTheFinishedMessage) {
  t.WriteFile("TEXT/GUIDE.TXT", Fixture());
  // Options before the answers, which are typed.
  t.Keys("'C:\\TEXT\\GUIDE.TXT' Enter 'Guide' Enter 'C:\\DOCS' Enter");
  EXPECT_THROW(RunConvert(t.platform(), {"--tabs", "8"}), ScriptExhausted);
  EXPECT_EQ(t.Row(15), std::string(19, ' ') + "Finished - Press A Key To Continue");
  EXPECT_EQ(t.Row(17), "  Changed in the text:");
  EXPECT_EQ(t.Row(18), "    1 tab expanded, at line 1");
  EXPECT_EQ(t.Row(19), "    1 line cut at column 78, at line 2");
  EXPECT_EQ(t.Row(22),
            "    5 characters removed as control codes or link markers, at lines 3, 4, 5");
  EXPECT_EQ(t.Row(23), "");
  platform::TakeEndReports();

  // Nothing changed: the rows stay empty.
  TestPlatform plain;
  std::filesystem::create_directories(plain.Path("DOCS"));
  plain.WriteFile("GUIDE.TXT", "Plain\r\n");
  plain.Keys("'GUIDE.TXT' Enter 'Guide' Enter 'DOCS' Enter");
  EXPECT_THROW(RunConvert(plain.platform(), {}), ScriptExhausted);
  EXPECT_EQ(plain.Row(15), std::string(19, ' ') + "Finished - Press A Key To Continue");
  for (int row = 16; row <= 24; ++row) EXPECT_EQ(plain.Row(row), "") << row;
  EXPECT_TRUE(platform::TakeEndReports().empty());
}

TEST_F(KeepTextTest, FirstLinesAreFiveAndCountsAreAll) {
  std::string text;
  for (int i = 1; i <= 12; ++i) text += "a\tb\r\n";
  EXPECT_EQ(Convert(text, {}), std::vector<std::string>{"12 tabs removed, at lines 1, 2, 3, 4, 5"});
}

TEST_F(KeepTextTest, UnknownOptionsAndBadTabStopsAreRefusedBeforeAnything) {
  t.WriteFile("TEXT/GUIDE.TXT", "x\r\n");
  const platform::Args cases[] = {
      {"--tabs", "0", "TEXT/GUIDE.TXT", "DOCS", "Guide"},
      {"--tabs", "TEXT/GUIDE.TXT", "DOCS", "Guide"},
      {"--tabs"},
      {"--shrink", "TEXT/GUIDE.TXT", "DOCS", "Guide"},
  };
  for (const platform::Args& args : cases) {
    SCOPED_TRACE(args[0] + " " + (args.size() > 1 ? args[1] : ""));
    platform::TakeEndReports();
    EXPECT_EQ(RunConvert(t.platform(), args), 1);
    const std::vector<std::string> reports = platform::TakeEndReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].starts_with("--tabs needs") || reports[0] == "unknown option --shrink")
        << reports[0];
    EXPECT_FALSE(t.Exists("docfiles.fv"));
    EXPECT_FALSE(t.Exists("DOCS/GUIDE.DOC"));
  }
}

}  // namespace
}  // namespace fv::convert
