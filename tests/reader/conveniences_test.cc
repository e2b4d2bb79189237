// The reader's conveniences: a frame by its number, the first and the last frame, the frame
// map, the next index line of a term with the last term offered, and the letter keys' lists
// in words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docstore/links.h"
#include "reader/reader.h"
#include "reader/reader_scenario.h"
#include "support/docstore_fixtures.h"
#include "support/test_platform.h"

namespace fv::reader {
namespace {

using docstore::DocumentLinkLine;
using docstore::ProgramLinkLine;
using docstore::TextLinkLine;
using testing::DocumentLinkMarkup;
using testing::FixtureDocument;
using testing::FixtureFrame;
using testing::ProgramLinkMarkup;
using testing::TestPlatform;
using testing::TextLinkMarkup;

const std::string kLinks =
    TextLinkMarkup("Robin") + " " + ProgramLinkMarkup("date") + " " + DocumentLinkMarkup("Notes");

// "Garden" (record 1): `count` frames; frame 1 holds three links (to frame 2, the command
// date, the document "Notes"), the others their number after a blank line; "Notes" (record
// 2) one frame.
void InstallGarden(TestPlatform& tp, int count = 9, std::vector<std::string> index = {}) {
  FixtureDocument garden;
  garden.base_name = "GARDEN";
  garden.frames.push_back({{kLinks}});
  for (int n = 2; n <= count; ++n) {
    garden.frames.push_back({{"   ", "  frame " + std::to_string(n) + " text"}});
  }
  garden.links = {{1,
                   {TextLinkLine(1, "Robin", 2), ProgramLinkLine(1, "date", "date"),
                    DocumentLinkLine(1, "Notes")}}};
  garden.index_lines = std::move(index);
  FixtureDocument notes;
  notes.base_name = "NOTES";
  notes.frames = {{{"notes one"}}};
  testing::WriteCatalogue(tp,
                          {WriteDocument(tp, garden, "Garden"), WriteDocument(tp, notes, "Notes")});
}

std::string FrameText(int n) { return "  frame " + std::to_string(n) + " text"; }

// "Frame N of M" as the row below the frame says it.
std::string FrameShown(const TestPlatform& tp) {
  const std::string row = tp.Row(24);
  const size_t at = row.find("Frame ");
  if (at == std::string::npos) return row;
  const size_t of = row.find(" of ", at);
  const size_t end = row.find(' ', of + 4);
  return row.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

std::string Frame(int n, int of = 9) {
  return "Frame " + std::to_string(n) + " of " + std::to_string(of);
}

// Runs the reader on Garden (chosen from the catalogue) with `keys`.
void Read(TestPlatform& tp, const std::string& keys) { RunUntilIdle(tp, "1 Enter " + keys); }

TEST(GoToFrameTest, NumberFirstAndLastFrame) {
  struct Case {
    const char* keys;
    int frame;  // the frame shown afterwards
  } cases[] = {
      {"g '7' Enter", 7}, {"g Enter", 1},        {"PgDn g Esc", 2},    {"G", 9},
      {"End", 9},         {"PgDn PgDn Home", 1}, {"G g '9' Enter", 9}, {"G g '1' Enter", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TestPlatform tp;
    InstallGarden(tp);
    Read(tp, c.keys);
    EXPECT_EQ(tp.Row(1), kTitleRow);
    EXPECT_EQ(FrameShown(tp), Frame(c.frame));
    EXPECT_EQ(tp.Row(4), c.frame == 1 ? "" : FrameText(c.frame));
  }
  // The prompt, with the cursor after it.
  TestPlatform tp;
  InstallGarden(tp);
  Read(tp, "g");
  EXPECT_EQ(tp.Row(1), "Go To Frame :");
  EXPECT_EQ(tp.CursorCol(), 15);
  // A jump lands on the frame's first link, highlighted, as paging does.
  TestPlatform back;
  InstallGarden(back);
  Read(back, "G g '1' Enter");
  EXPECT_EQ(back.Attr(2, 3), kReverse);
  EXPECT_EQ(back.CursorCol(), 2);
}

TEST(GoToFrameTest, ANumberOutsideTheDocumentSaysHowManyFramesItHas) {
  struct Case {
    int frames;
    const char* typed;
    const char* message;
  } cases[] = {
      {9, "10", "Document Has 9 Frames - Press A Key"},
      {9, "0", "Document Has 9 Frames - Press A Key"},
      {9, "x2", "Document Has 9 Frames - Press A Key"},
      {1, "2", "Document Has 1 Frame - Press A Key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const std::string keys = std::string("PgDn g '") + c.typed + "' Enter";
    TestPlatform tp;
    InstallGarden(tp, c.frames);
    Read(tp, keys);
    EXPECT_EQ(tp.Row(1), c.message);
    EXPECT_EQ(tp.beeps(), 1);
    // After the key the frame shown before is still there.
    TestPlatform after;
    InstallGarden(after, c.frames);
    Read(after, keys + " x");
    EXPECT_EQ(after.Row(1), kTitleRow);
    EXPECT_EQ(FrameShown(after), c.frames == 1 ? Frame(1, 1) : Frame(2));
  }
}

TEST(GoToFrameTest, HomeIsTheFirstFrameAndCtrlPgUpTheStartFrame) {
  for (const char* keys : {"PgDn Home", "PgDn Home Ctrl-PgUp"}) {
    SCOPED_TRACE(keys);
    TestPlatform tp;
    InstallGarden(tp);
    RunUntilIdle(tp, keys, {"GARDEN.DOC", "5"});
    EXPECT_EQ(FrameShown(tp), std::string(keys) == "PgDn Home" ? Frame(1) : Frame(5));
  }
}

TEST(FrameMapTest, OneRowAFrameWithItsFirstLineAndEnterOpensIt) {
  {
    TestPlatform tp;
    InstallGarden(tp, 30);
    Read(tp, "m");
    EXPECT_EQ(tp.Row(1), "Frame Map - Enter Opens A Frame, Esc Returns");
    EXPECT_EQ(tp.Row(3), "     1  " + kLinks);
    // The blank first line is passed over and the leading blanks go.
    EXPECT_EQ(tp.Row(4), "     2  frame 2 text");
    EXPECT_EQ(tp.Row(22), "    20  frame 20 text");
    EXPECT_EQ(tp.Attr(1, 3), kReverse);  // the first row selected
    EXPECT_EQ(tp.Attr(1, 4), kNormal);
  }
  {
    // Down past the last row scrolls.
    TestPlatform tp;
    InstallGarden(tp, 30);
    Read(tp, "m " + Repeat("Down", 21));
    EXPECT_EQ(tp.Row(3), "     3  frame 3 text");
    EXPECT_EQ(tp.Row(22), "    22  frame 22 text");
    EXPECT_EQ(tp.Attr(1, 22), kReverse);
  }
  {
    // PgDn goes a page further, as far as the last frame; Enter opens the frame selected.
    TestPlatform tp;
    InstallGarden(tp, 30);
    Read(tp, "m " + Repeat("Down", 21) + "PgDn");
    EXPECT_EQ(tp.Row(22), "    30  frame 30 text");
    EXPECT_EQ(tp.Attr(1, 22), kReverse);
    TestPlatform open;
    InstallGarden(open, 30);
    Read(open, "m " + Repeat("Down", 21) + "PgDn Up Enter");
    EXPECT_EQ(open.Row(1), kTitleRow);
    EXPECT_EQ(open.Row(4), FrameText(29));
    EXPECT_EQ(FrameShown(open), Frame(29, 30));
  }
  {
    // Esc gives the frame back as it was, its link highlighted.
    TestPlatform tp;
    InstallGarden(tp, 3);
    Read(tp, "Tab m Down Esc");
    EXPECT_EQ(tp.Row(1), kTitleRow);
    EXPECT_EQ(tp.Row(3), kLinks);
    EXPECT_EQ(tp.Attr(10, 3), kReverse);  // "date", the link Tab went to
    EXPECT_EQ(tp.CursorCol(), 10);
    EXPECT_EQ(tp.Row(24), "Garden  Frame 1 of 3   runs: date");
  }
}

TEST(IndexNextTest, CommaGoesToTheNextLineOfTheTermAndStartsAgainAfterTheLast) {
  const std::vector<std::string> index = {"FEED:4", "FEEDING:3", "SEED:2", "XFEED:6"};
  struct Case {
    const char* keys;
    int frame;
  } cases[] = {
      {"i 'feed' Enter", 4},
      {"i 'feed' Enter ,", 3},
      {"i 'feed' Enter , ,", 6},
      {"i 'feed' Enter , , , x", 6},
      {"i 'feed' Enter , , , x ,", 4},
      // "i" starts again at the first line.
      {"i 'feed' Enter , i Enter", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TestPlatform tp;
    InstallGarden(tp, 9, index);
    Read(tp, c.keys);
    EXPECT_EQ(FrameShown(tp), Frame(c.frame));
  }
  // After the last one the term is reported as not found.
  TestPlatform tp;
  InstallGarden(tp, 9, index);
  Read(tp, "i 'feed' Enter , , ,");
  EXPECT_EQ(tp.Row(1), "FEED Not Found - Press A Key");
  // Without a term "," asks for one.
  TestPlatform fresh;
  InstallGarden(fresh, 9, index);
  Read(fresh, ",");
  EXPECT_EQ(fresh.Row(1), "Search Index For:");
  TestPlatform asked;
  InstallGarden(asked, 9, index);
  Read(asked, ", 'seed' Enter");
  EXPECT_EQ(FrameShown(asked), Frame(2));
}

TEST(IndexNextTest, TheLastTermIsOfferedSelectedAndTypingReplacesIt) {
  const std::vector<std::string> index = {"FEED:4", "FEEDING:3", "SEED:2"};
  struct Case {
    const char* keys;  // after a search of "feed" and "," to frame 3
    int frame;
  } cases[] = {
      {"i 'seed' Enter", 2},                         // typed at once in place of FEED
      {"i Enter", 4},                                // the same term from the first line again
      {"i Esc", 3},                                  // given up: nothing moves
      {"i Backspace Backspace Backspace Enter", 4},  // edited: F finds FEED first
      {"i End 'ING' Enter", 3},                      // the cursor keys edit it too
      {"Ctrl-F10 's' 'eed' Enter", 2},               // and so does the function key's prompt
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TestPlatform tp;
    InstallGarden(tp, 9, index);
    Read(tp, std::string("i 'feed' Enter , ") + c.keys);
    EXPECT_EQ(FrameShown(tp), Frame(c.frame));
  }
  TestPlatform tp;
  InstallGarden(tp, 9, index);
  Read(tp, "i 'feed' Enter i");
  EXPECT_EQ(tp.Row(1), "Search Index For: FEED");
  for (int col = 19; col <= 22; ++col) EXPECT_EQ(tp.Attr(col, 1), kReverse) << col;
  EXPECT_EQ(tp.Attr(18, 1), kNormal);
  // The first key typed takes the place of the whole term.
  TestPlatform typed;
  InstallGarden(typed, 9, index);
  Read(typed, "i 'feed' Enter i s");
  EXPECT_EQ(typed.Row(1), "Search Index For: s");
  EXPECT_EQ(typed.Attr(19, 1), kNormal);
  EXPECT_EQ(typed.CursorCol(), 20);
}

TEST(WordsListTest, TheFramesLinksInWords) {
  TestPlatform tp;
  InstallGarden(tp);
  Read(tp, "l");
  EXPECT_EQ(tp.Row(1), "Links Of Frame 1 - Press A Key");
  EXPECT_EQ(tp.Row(3), "Robin \x1A frame 2");
  EXPECT_EQ(tp.Row(4), "date \x1A runs: date");
  EXPECT_EQ(tp.Row(5), "Notes \x1A opens document");
  EXPECT_EQ(tp.Row(6), "");
  // A key brings the frame back with its highlight; Ctrl-F2 still lists the lines as stored.
  TestPlatform back;
  InstallGarden(back);
  Read(back, "l x");
  EXPECT_EQ(back.Row(1), kTitleRow);
  EXPECT_EQ(back.Row(3), kLinks);
  EXPECT_EQ(back.Attr(2, 3), kReverse);
  TestPlatform raw;
  InstallGarden(raw);
  Read(raw, "Ctrl-F2");
  EXPECT_EQ(raw.Row(3), TextLinkLine(1, "Robin", 2));
}

TEST(WordsListTest, MoreLinksThanRowsArePagedWithPgDnAndPgUp) {
  // Frame 1 defines 45 links, L1 to L45: the first 20 to frame 2, the others to frame 3.
  const auto install = [](TestPlatform& tp) {
    FixtureDocument doc;
    doc.base_name = "MANY";
    doc.frames = {{{TextLinkMarkup("L1")}}, {{"two"}}, {{"three"}}};
    std::vector<std::string> lines;
    for (int n = 1; n <= 45; ++n) {
      lines.push_back(TextLinkLine(1, "L" + std::to_string(n), n <= 20 ? 2 : 3));
    }
    doc.links = {{1, lines}};
    testing::WriteCatalogue(tp, {WriteDocument(tp, doc, "Many")});
  };
  const auto row = [](int n) {
    return "L" + std::to_string(n) + " \x1A frame " + (n <= 20 ? "2" : "3");
  };
  struct Case {
    const char* keys;
    int first, last;  // the links shown
  } cases[] = {
      {"l", 1, 20},
      {"l PgDn", 21, 40},
      {"l PgDn PgDn", 41, 45},
      {"l PgDn PgDn PgDn", 41, 45},  // no page after the last
      {"l PgDn PgUp", 1, 20},
      {"l PgUp", 1, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TestPlatform tp;
    install(tp);
    Read(tp, c.keys);
    EXPECT_EQ(tp.Row(1), "Links Of Frame 1 (" + std::to_string(c.first) + "-" +
                             std::to_string(c.last) + " Of 45) - PgDn PgUp, Or Press A Key");
    EXPECT_EQ(tp.Row(3), row(c.first));
    EXPECT_EQ(tp.Row(3 + c.last - c.first), row(c.last));
    EXPECT_EQ(tp.Row(4 + c.last - c.first), "");
  }
  // Another key brings the frame back.
  TestPlatform tp;
  install(tp);
  Read(tp, "l PgDn x");
  EXPECT_EQ(tp.Row(1), kTitleRow);
  EXPECT_EQ(tp.Row(3), TextLinkMarkup("L1"));
  // A click on a row of a later page follows the link that row shows (L22).
  TestPlatform click;
  install(click);
  Read(click, "l PgDn Click(3,4)");
  EXPECT_EQ(click.Row(3), "three");
}

TEST(WordsListTest, TheHistoryWithATitleAndWhereEachLinkLed) {
  const std::string followed = "Enter Home Tab Enter ";
  TestPlatform tp;
  InstallGarden(tp);
  Read(tp, followed + "h");
  EXPECT_EQ(tp.Row(1), "Links followed in this document");
  EXPECT_EQ(tp.Row(3), "Robin \x1A frame 2");
  EXPECT_EQ(tp.Row(4), "date \x1A runs: date");
  EXPECT_EQ(tp.Attr(1, 4), kReverse);
  TestPlatform jump;
  InstallGarden(jump);
  Read(jump, followed + "h Up Enter");
  EXPECT_EQ(jump.Row(1), kTitleRow);
  EXPECT_EQ(FrameShown(jump), Frame(2));
  TestPlatform esc;
  InstallGarden(esc);
  Read(esc, followed + "h Esc");
  EXPECT_EQ(esc.Row(1), kTitleRow);
  EXPECT_EQ(esc.Row(3), kLinks);
  // Alt-F2 keeps the entries as they stand.
  TestPlatform raw;
  InstallGarden(raw);
  Read(raw, followed + "Alt-F2");
  EXPECT_EQ(raw.Row(3), "\x11Robin");
  EXPECT_EQ(raw.Row(1), kTitleRow);
}

TEST(WordsListTest, TheIndexInWordsJumpsByTheLineAsStored) {
  const std::vector<std::string> index = {"FEEDING:3", "NOCOLON", "SEED:12"};
  TestPlatform tp;
  InstallGarden(tp, 12, index);
  Read(tp, "I");
  EXPECT_EQ(tp.Row(3), "FEEDING ... frame 3");
  EXPECT_EQ(tp.Row(4), "NOCOLON");
  EXPECT_EQ(tp.Row(5), "SEED ... frame 12");
  EXPECT_EQ(tp.Attr(1, 5), kReverse);
  TestPlatform nocolon;
  InstallGarden(nocolon, 12, index);
  Read(nocolon, "I Up Enter");  // a line without ":" names no frame
  EXPECT_EQ(nocolon.Row(4), "NOCOLON");
  TestPlatform jump;
  InstallGarden(jump, 12, index);
  Read(jump, "I Up Up Enter");
  EXPECT_EQ(FrameShown(jump), Frame(3, 12));
  TestPlatform raw;
  InstallGarden(raw, 12, index);
  Read(raw, "Alt-F10");
  EXPECT_EQ(raw.Row(3), "FEEDING:3");
}

}  // namespace
}  // namespace fv::reader
