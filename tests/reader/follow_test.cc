// Following links, the history list, document links, help and the link listing, driven
// through the reader's entry with scripted keys.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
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

// One catalogued document "Guide" (record 1) with the given frames and links.
void InstallGuide(TestPlatform& tp, std::vector<FixtureFrame> frames,
                  std::map<int32_t, std::vector<std::string>> links) {
  FixtureDocument doc;
  doc.base_name = "GUIDE";
  doc.frames = std::move(frames);
  doc.links = std::move(links);
  testing::WriteCatalogue(tp, {WriteDocument(tp, doc, "Guide")});
}

TEST(FollowTest, FirstDefinitionLineHoldingTheMarkedTextWins) {
  TestPlatform tp;
  std::vector<FixtureFrame> frames(9, FixtureFrame{{"filler"}});
  frames[0] = {{TextLinkMarkup("Introduction") + " " + TextLinkMarkup("Intro")}};
  frames[4] = {{"frame five"}};
  frames[8] = {{"frame nine"}};
  InstallGuide(tp, frames,
               {{1, {TextLinkLine(1, "Introduction", 5), TextLinkLine(1, "Intro", 9)}}});
  // Alt-F2 before any link was followed does nothing; Tab moves to Intro.
  RunUntilIdle(tp, "1 Enter Alt-F2 Tab Enter");
  EXPECT_EQ(tp.Row(3), "frame five");
}

TEST(FollowTest, TextLinkToFrameWithoutLinksThenEnterIsNotALink) {
  auto install = [](TestPlatform& tp) {
    InstallGuide(tp, {{{TextLinkMarkup("Next")}}, {{"plain", "text here"}}},
                 {{1, {TextLinkLine(1, "Next", 2)}}});
  };
  {
    TestPlatform tp;
    install(tp);
    RunUntilIdle(tp, "1 Enter Enter");
    EXPECT_EQ(tp.Row(4), "text here");
    EXPECT_EQ(tp.CursorCol(), 10);  // just after the frame text
    EXPECT_EQ(tp.CursorRow(), 4);
  }
  {
    TestPlatform tp;
    install(tp);
    RunUntilIdle(tp, "1 Enter Enter Enter");
    // Written over the start of the title.
    EXPECT_EQ(tp.Row(1), "Not A Link - Press A Key" + kTitleRow.substr(24));
  }
  {
    TestPlatform tp;
    install(tp);
    RunUntilIdle(tp, "1 Enter Enter Enter x");
    EXPECT_EQ(tp.Row(1), kTitleRow);
  }
}

TEST(FollowTest, EnterAfterAnEndMarkerOrOnAnUndefinedTextDoesNothing) {
  // Frame 1: the link Go on line 1, a stray marker typed by hand and two end markers in a
  // row on line 2. Tab stops on the stray text; Shift-Tab from Go wraps back to line 2 and
  // rests just after the first end marker. Enter there neither moves nor says a word.
  struct Case {
    const char* keys;
    int col, row;  // screen cursor before and after Enter
  } cases[] = {{"Tab", 4, 4}, {"Shift-Tab", 12, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TestPlatform tp;
    InstallGuide(tp,
                 {{{TextLinkMarkup("Go"),
                    "x \x11stray a\x10\x10"
                    "b"}},
                  {{"frame two"}}},
                 {{1, {TextLinkLine(1, "Go", 2)}}});
    RunUntilIdle(tp, std::string("1 Enter ") + c.keys + " Enter");
    EXPECT_EQ(tp.Row(1), kTitleRow);
    EXPECT_EQ(tp.Row(3), TextLinkMarkup("Go"));
    EXPECT_EQ(tp.CursorCol(), c.col);
    EXPECT_EQ(tp.CursorRow(), c.row);
    EXPECT_EQ(tp.Attr(2, 3), kNormal);
    EXPECT_TRUE(tp.child_commands().empty());
  }
}

TEST(FollowTest, LinkToMissingFrameIsRefusedAndTheFrameStays) {
  TestPlatform tp;
  InstallGuide(tp, {{{TextLinkMarkup("Far")}}}, {{1, {TextLinkLine(1, "Far", 99)}}});
  RunUntilIdle(tp, "1 Enter Enter");
  EXPECT_EQ(tp.Row(1), "Frame 99 Does Not Exist - Press A Key");
  EXPECT_EQ(tp.Row(3), TextLinkMarkup("Far"));
}

TEST(FollowTest, ProgramLinkRunsTheCommandRebuildsTheFrameAndEntersTheHistory) {
  const std::vector<FixtureFrame> frames = {{{"see " + ProgramLinkMarkup("Dir")}}};
  const std::map<int32_t, std::vector<std::string>> links = {
      {1, {ProgramLinkLine(1, "Dir", "DIR")}}};
  {
    TestPlatform tp;
    InstallGuide(tp, frames, links);
    tp.on_child = [&](const std::string&) {
      tp.screen().Window(1, 1, 80, 25);
      tp.screen().ClrScr();
      tp.screen().Write("child output");
    };
    // PgDn typed while the child ran is dropped, so frame 1 stays.
    RunUntilIdle(tp, "1 Enter Enter ~PgDn");
    EXPECT_EQ(tp.child_commands(), std::vector<std::string>{"/CDIR"});
    // The output waited for a key on the program's own screen.
    EXPECT_EQ(tp.child_pauses(), std::vector<std::string>{"Press A Key To Return To The Document"});
    EXPECT_EQ(tp.Row(1), kTitleRow);
    EXPECT_EQ(tp.Row(2), std::string(80, '\xC4'));
    EXPECT_EQ(tp.Row(3), "see " + ProgramLinkMarkup("Dir"));
    // The link is still the one highlighted, the cursor on it.
    for (int col = 6; col <= 8; ++col) EXPECT_EQ(tp.Attr(col, 3), kReverse) << col;
    EXPECT_EQ(tp.Attr(5, 3), kNormal);
    EXPECT_EQ(tp.CursorCol(), 6);
    EXPECT_EQ(tp.CursorRow(), 3);
  }
  {
    TestPlatform tp;
    InstallGuide(tp, frames, links);
    RunUntilIdle(tp, "1 Enter Enter Alt-F2");
    EXPECT_EQ(tp.Row(3), std::string("\xAE") + "Dir");
    EXPECT_EQ(tp.Attr(1, 3), kReverse);
  }
  {
    // Run again from the history, it pauses too.
    TestPlatform tp;
    InstallGuide(tp, frames, links);
    RunUntilIdle(tp, "1 Enter Enter Alt-F2 Enter");
    EXPECT_EQ(tp.child_commands(), (std::vector<std::string>{"/CDIR", "/CDIR"}));
    EXPECT_EQ(tp.child_pauses().size(), 2u);
  }
  {
    TestPlatform tp;
    InstallGuide(tp, frames, links);
    tp.child_result = 2;
    RunUntilIdle(tp, "1 Enter Enter");
    EXPECT_EQ(tp.Row(1), "Dos Error: 2");
    EXPECT_TRUE(tp.child_pauses().empty());  // nothing ran, nothing to read
    EXPECT_EQ(tp.Row(3), "see " + ProgramLinkMarkup("Dir"));
  }
}

// The state files of the reader's folder under XDG_RUNTIME_DIR (made in the installation
// for the test), as they stood when the reader last waited for a key.
using StateFiles = std::shared_ptr<std::map<std::string, std::string>>;

StateFiles WatchStateFiles(TestPlatform& tp) {
  namespace fs = std::filesystem;
  fs::create_directory(tp.Path("run"));
  fs::permissions(tp.Path("run"), fs::perms::owner_all, fs::perm_options::replace);
  tp.env().Set("XDG_RUNTIME_DIR", tp.Path("run"));
  auto files = std::make_shared<std::map<std::string, std::string>>();
  tp.on_present = [&tp, files] {
    files->clear();
    for (const auto& folder : fs::directory_iterator(tp.Path("run"))) {
      for (const auto& file : fs::directory_iterator(folder.path())) {
        if (!file.is_regular_file()) continue;
        std::ifstream in(file.path(), std::ios::binary);
        (*files)[file.path().filename().string()] =
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      }
    }
  };
  return files;
}

// Documents A -> B -> C by document links; links are followed in A and C, none in B.
class DocumentChainTest : public ::testing::Test {
 protected:
  void Install(TestPlatform& tp) {
    FixtureDocument a{
        "", "A", {{{TextLinkMarkup("More")}}, {{DocumentLinkMarkup("Doc B")}}}, {}, {}};
    a.links = {{1, {TextLinkLine(1, "More", 2)}}, {2, {DocumentLinkLine(2, "Doc B")}}};
    FixtureDocument b{"DOCS\\", "B", {{{DocumentLinkMarkup("Doc C")}}}, {}, {}};
    b.links = {{1, {DocumentLinkLine(1, "Doc C")}}};
    FixtureDocument c{"", "C", {{{TextLinkMarkup("On")}}, {{"C two"}}}, {}, {}};
    c.links = {{1, {TextLinkLine(1, "On", 2)}}};
    testing::WriteCatalogue(tp, {WriteDocument(tp, a, "Doc A"), WriteDocument(tp, b, "Doc B"),
                                 WriteDocument(tp, c, "Doc C")});
  }
  // Choose A, follow More, enter B, enter C, follow On.
  const std::string to_c_ = "1 Enter Enter Enter Enter Enter ";
};

TEST_F(DocumentChainTest, HistoryIsParkedPerLevelAndRestoredOnReturn) {
  {
    TestPlatform tp;
    Install(tp);
    const StateFiles files = WatchStateFiles(tp);
    RunUntilIdle(tp, to_c_);
    EXPECT_EQ(tp.Row(3), "C two");
    // In the reader's own folder, not in the installation.
    EXPECT_EQ(files->size(), 2u);
    EXPECT_EQ((*files)["history.1"], "\x11More\r\n\r\n");
    EXPECT_EQ((*files)["links.1"], TextLinkLine(1, "More", 2) + "\r\n\r\n");
    EXPECT_FALSE(tp.Exists("history.1"));
    // The folder goes when the reader ends.
    EXPECT_TRUE(std::filesystem::is_empty(tp.Path("run")));
  }
  {
    TestPlatform tp;
    Install(tp);
    // Back in B its history is empty, so Alt-F2 does nothing.
    RunUntilIdle(tp, to_c_ + "Esc Alt-F2");
    EXPECT_EQ(tp.Row(3), DocumentLinkMarkup("Doc C"));
    EXPECT_EQ(tp.Attr(2, 3), kReverse);
  }
  {
    TestPlatform tp;
    Install(tp);
    RunUntilIdle(tp, to_c_ + "Esc Esc Alt-F2");
    EXPECT_EQ(tp.Row(3), "\x11More");
    EXPECT_EQ(tp.Attr(1, 3), kReverse);
    EXPECT_FALSE(tp.Exists("history.1"));
    EXPECT_FALSE(tp.Exists("links.1"));
  }
  {
    TestPlatform tp;
    Install(tp);
    // Back in A on frame 2, where the document link was; then the reader ends.
    RunToEnd(tp, to_c_ + "Esc Esc Esc");
    for (const char* name : {"history.1", "links.1", "history.2", "links.2", "history.3"}) {
      EXPECT_FALSE(tp.Exists(name)) << name;
    }
  }
}

TEST_F(DocumentChainTest, LeftoverStateFilesOfAnEarlierRunAreNotRestored) {
  TestPlatform tp;
  Install(tp);
  tp.WriteFile("history.1", "\x11Stale\r\n\r\n");
  tp.WriteFile("links.1", TextLinkLine(1, "Stale", 1) + "\r\n\r\n");
  // A is left without history, so level 1 has no pair of its own; what lies in the
  // installation folder is not the reader's and stays as it is.
  RunUntilIdle(tp, "1 Enter PgDn Enter Esc Alt-F2");
  EXPECT_EQ(tp.Row(3), DocumentLinkMarkup("Doc B"));
  EXPECT_TRUE(tp.Exists("history.1"));
}

TEST_F(DocumentChainTest, TwoReadersOfOneInstallationKeepTheirOwnHistories) {
  // The first follows More in A and goes on to B. A second reader, run from the shell
  // inside the first, goes from A to B without a history: with one folder for both it
  // would delete the first one's parked pair for level 1.
  TestPlatform tp;
  Install(tp);
  const StateFiles files = WatchStateFiles(tp);
  tp.on_child = [&](const std::string&) {
    ReaderState other(tp.platform());
    tp.Keys("1 Enter PgDn Enter Esc Esc Esc Alt-F2");
    EXPECT_EQ(ReaderMain(other, {}), 0);
  };
  tp.Keys("1 Enter Enter Enter Ctrl-F1");
  EXPECT_THROW(RunReader(tp.platform(), {}), testing::ScriptExhausted);
  EXPECT_EQ(tp.Row(3), "\x11More");
  EXPECT_EQ(tp.Attr(1, 3), kReverse);
}

TEST_F(DocumentChainTest, AReadOnlyInstallationFollowsDocumentLinks) {
  TestPlatform tp;
  Install(tp);
  const StateFiles files = WatchStateFiles(tp);
  namespace fs = std::filesystem;
  fs::permissions(tp.dir(), fs::perms::owner_write | fs::perms::group_write,
                  fs::perm_options::remove);
  RunUntilIdle(tp, to_c_);
  fs::permissions(tp.dir(), fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(tp.Row(3), "C two");
  EXPECT_EQ((*files)["history.1"], "\x11More\r\n\r\n");
}

TEST(DocumentLinkTest, UnknownDescriptionIsReportedAndTheLinkStaysHighlighted) {
  const std::vector<FixtureFrame> frames = {{{DocumentLinkMarkup("Nowhere")}}};
  const std::map<int32_t, std::vector<std::string>> links = {{1, {DocumentLinkLine(1, "Nowhere")}}};
  {
    TestPlatform tp;
    InstallGuide(tp, frames, links);
    RunUntilIdle(tp, "1 Enter Enter");
    EXPECT_EQ(tp.Row(1), "\xF0Nowhere Not Found - Press A Key");
  }
  {
    TestPlatform tp;
    InstallGuide(tp, frames, links);
    RunUntilIdle(tp, "1 Enter Enter x");
    EXPECT_EQ(tp.Row(1), kTitleRow);
    EXPECT_EQ(tp.Attr(2, 3), kReverse);
  }
}

TEST(DocumentLinkTest, TargetOpensAtItsStartFrameAndCtrlPgUpKeepsTheRunsOwn) {
  // A starts at its frame 2, B at its frame 3: in B, Ctrl-PgUp still goes to frame 2.
  auto install = [](TestPlatform& tp) {
    FixtureDocument a{"", "A", {{{"a one"}}, {{DocumentLinkMarkup("Doc B")}}}, {}, {}};
    a.links = {{2, {DocumentLinkLine(2, "Doc B")}}};
    FixtureDocument b{"DOCS\\", "B", {{{"b one"}}, {{"b two"}}, {{"b three"}}}, {}, {}};
    testing::WriteCatalogue(tp,
                            {WriteDocument(tp, a, "Doc A", 2), WriteDocument(tp, b, "Doc B", 3)});
  };
  struct Case {
    const char* keys;
    const char* row3;
  } cases[] = {{"Enter", "b three"}, {"Enter Ctrl-PgUp", "b two"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TestPlatform tp;
    install(tp);
    RunUntilIdle(tp, std::string("1 Enter ") + c.keys);
    EXPECT_EQ(tp.Row(3), c.row3);
  }
}

TEST(DocumentLinkTest, TwentyReturnPointsThenTheBufferIsFull) {
  auto install = [](TestPlatform& tp) {
    FixtureDocument loop{"", "LOOP", {{{DocumentLinkMarkup("Loop")}}}, {}, {}};
    loop.links = {{1, {DocumentLinkLine(1, "Loop")}}};
    testing::WriteCatalogue(tp, {WriteDocument(tp, loop, "Loop")});
  };
  const std::string twenty_one = "1 Enter " + Repeat("Enter", 21);
  {
    TestPlatform tp;
    install(tp);
    RunUntilIdle(tp, twenty_one);
    EXPECT_EQ(tp.Row(1), "Document Link Buffer is Full - Press A Key");
  }
  {
    TestPlatform tp;
    install(tp);
    RunUntilIdle(tp, twenty_one + "x " + Repeat("Esc", 20));  // still reading
    EXPECT_EQ(tp.Row(1), kTitleRow);
  }
  {
    TestPlatform tp;
    install(tp);
    RunToEnd(tp, twenty_one + "x " + Repeat("Esc", 21));
  }
}

TEST(DocumentLinkTest, CommandLineDocumentUsesTheCatalogueAndIsReturnedTo) {
  auto install = [](TestPlatform& tp) {
    FixtureDocument help{"", "HELP", {{{"help " + DocumentLinkMarkup("Doc B")}}}, {}, {}};
    help.links = {{1, {DocumentLinkLine(1, "Doc B")}}};
    WriteDocument(tp, help, "not catalogued");
    FixtureDocument b{"", "B", {{{"in b"}}}, {}, {}};
    testing::WriteCatalogue(tp, {WriteDocument(tp, b, "Doc B")});
  };
  {
    TestPlatform tp;
    install(tp);
    RunUntilIdle(tp, "Enter", {"HELP.DOC"});
    EXPECT_EQ(tp.Row(3), "in b");
  }
  {
    TestPlatform tp;
    install(tp);
    RunUntilIdle(tp, "Enter Esc", {"help.doc"});
    EXPECT_EQ(tp.Row(3), "help " + DocumentLinkMarkup("Doc B"));
    EXPECT_EQ(tp.Attr(7, 3), kReverse);
  }
  {
    TestPlatform tp;
    install(tp);
    RunToEnd(tp, "Enter Esc Esc", {"HELP.DOC"});
  }
}

TEST(HistoryTest, ListShowsTheLastTwentyAndScrollsBack) {
  auto install = [](TestPlatform& tp) {
    std::vector<FixtureFrame> frames;
    std::map<int32_t, std::vector<std::string>> links;
    for (int k = 1; k <= 26; ++k) {
      const std::string text = std::string("L").append(std::to_string(k));
      frames.push_back({{TextLinkMarkup(text)}});
      links[k] = {TextLinkLine(k, text, k % 26 + 1)};
    }
    InstallGuide(tp, frames, links);
  };
  const std::string list = "1 Enter " + Repeat("Enter", 25) + "Alt-F2 ";
  {
    TestPlatform tp;
    install(tp);
    RunUntilIdle(tp, list);
    EXPECT_EQ(tp.Row(3), "\x11L6");
    EXPECT_EQ(tp.Row(22), "\x11L25");
    EXPECT_EQ(tp.Attr(1, 22), kReverse);
    EXPECT_EQ(tp.Attr(1, 21), kNormal);
  }
  {
    TestPlatform tp;
    install(tp);
    RunUntilIdle(tp, list + Repeat("Up", 19));
    EXPECT_EQ(tp.Row(3), "\x11L6");
    EXPECT_EQ(tp.Attr(1, 3), kReverse);
    EXPECT_EQ(tp.Attr(1, 22), kNormal);
  }
  {
    TestPlatform tp;
    install(tp);
    RunUntilIdle(tp, list + Repeat("Up", 20));
    EXPECT_EQ(tp.Row(3), "\x11L5");
    EXPECT_EQ(tp.Attr(1, 3), kReverse);
    EXPECT_EQ(tp.Row(4), "\x11L6");
    EXPECT_EQ(tp.Row(22), "\x11L24");
  }
  {
    TestPlatform tp;
    install(tp);
    // Enter on entry 5 shows its target, frame 6, with its link highlighted.
    RunUntilIdle(tp, list + Repeat("Up", 20) + "Enter");
    EXPECT_EQ(tp.Row(3), TextLinkMarkup("L6"));
    EXPECT_EQ(tp.Attr(2, 3), kReverse);
  }
}

TEST(HistoryTest, EnterOnAProgramEntryRunsItAgainOrKeepsTheListOnADosError) {
  // Frame 1 runs ls and leads to frame 2; the history then holds the program link.
  auto install = [](TestPlatform& tp) {
    InstallGuide(tp, {{{ProgramLinkMarkup("List") + " " + TextLinkMarkup("On")}}, {{"two"}}},
                 {{1, {ProgramLinkLine(1, "List", "ls"), TextLinkLine(1, "On", 2)}}});
  };
  const std::string to_list = "1 Enter Enter Tab Enter Alt-F2 Up ";
  {
    TestPlatform tp;
    install(tp);
    RunUntilIdle(tp, to_list + "Enter");
    EXPECT_EQ(tp.child_commands(), (std::vector<std::string>{"/Cls", "/Cls"}));
    // The frame shown when the list opened comes back, cursor home, no history entry added.
    EXPECT_EQ(tp.Row(1), kTitleRow);
    EXPECT_EQ(tp.Row(3), "two");
    EXPECT_EQ(tp.CursorCol(), 1);
    EXPECT_EQ(tp.CursorRow(), 3);
  }
  {
    TestPlatform tp;
    install(tp);
    RunUntilIdle(tp, to_list + "Enter Alt-F2");
    EXPECT_EQ(tp.Row(3),
              "\xAE"
              "List");
    EXPECT_EQ(tp.Row(4),
              "\x11"
              "On");
    EXPECT_EQ(tp.Row(5), "");
  }
  {
    TestPlatform tp;
    install(tp);
    tp.on_child = [&tp](const std::string&) { tp.child_result = 2; };
    RunUntilIdle(tp, to_list + "Enter");
    EXPECT_EQ(tp.Row(1), "Dos Error: 2");
    EXPECT_EQ(tp.Row(3),
              "\xAE"
              "List");
    EXPECT_EQ(tp.Attr(1, 3), kReverse);
  }
  {
    TestPlatform tp;
    install(tp);
    tp.on_child = [&tp](const std::string&) { tp.child_result = 2; };
    RunUntilIdle(tp, to_list + "Enter x");
    EXPECT_EQ(tp.Row(1), kTitleRow);
    EXPECT_EQ(tp.Row(3),
              "\xAE"
              "List");  // the list stays
    EXPECT_EQ(tp.Attr(1, 3), kReverse);
  }
}

TEST(HistoryTest, FullHistoryStillFollowsLinksWithoutRecordingThem) {
  TestPlatform tp;
  InstallGuide(tp, {{{TextLinkMarkup("Go")}}, {{TextLinkMarkup("Back")}}},
               {{1, {TextLinkLine(1, "Go", 2)}}, {2, {TextLinkLine(2, "Back", 1)}}});
  // After every key with 100 entries the reader asks twice to start over.
  RunUntilIdle(tp, "1 Enter " + Repeat("Enter", 100) + "x x Enter x x");
  EXPECT_EQ(tp.Row(3), TextLinkMarkup("Back"));  // the 101st link was followed
}

TEST(HistoryTest, FullHistoryIsStillFullAfterADocumentLinkAndBack) {
  TestPlatform tp;
  FixtureDocument guide{
      "", "GUIDE", {{{TextLinkMarkup("Self"), DocumentLinkMarkup("Other")}}}, {}, {}};
  guide.links = {{1, {TextLinkLine(1, "Self", 1), DocumentLinkLine(1, "Other")}}};
  FixtureDocument other{"", "OTHER", {{{"other"}}}, {}, {}};
  testing::WriteCatalogue(tp,
                          {WriteDocument(tp, guide, "Guide"), WriteDocument(tp, other, "Other")});
  // The 100th link fills the history; Tab and Enter then lead into Other, Esc back again.
  RunUntilIdle(tp, "1 Enter " + Repeat("Enter", 100) + "x x Tab x x Enter Esc");
  EXPECT_EQ(tp.Row(1), "History Array is Full - Press A Key");
  EXPECT_EQ(tp.Row(3), TextLinkMarkup("Self"));
}

TEST(HelpTest, HelpDocumentRunsASecondReaderOrIsReportedMissing) {
  {
    TestPlatform tp;
    InstallGuide(tp, {{{"text"}}}, {});
    tp.WriteFile("fvread.doc", "");
    RunUntilIdle(tp, "1 Enter F1");
    EXPECT_EQ(tp.child_commands(), std::vector<std::string>{"/Cfvread fvread.doc 1"});
    EXPECT_EQ(tp.Row(1), kTitleRow);
    EXPECT_EQ(tp.Row(3), "text");
  }
  {
    TestPlatform tp;
    InstallGuide(tp, {{{"text"}}}, {});
    RunUntilIdle(tp, "1 Enter F1");
    EXPECT_TRUE(tp.child_commands().empty());
    EXPECT_EQ(tp.Row(1), "Unable to access help file FVREAD.DOC - Press A Key To Continue");
    EXPECT_EQ(tp.Row(3), "");
  }
  {
    TestPlatform tp;
    InstallGuide(tp, {{{"text"}}}, {});
    RunUntilIdle(tp, "1 Enter F1 x");
    EXPECT_EQ(tp.Row(1), kTitleRow);
    EXPECT_EQ(tp.Row(3), "text");
  }
}

TEST(LinkListTest, CtrlF2ListsTheDefinitionLinesOrSaysThereAreNone) {
  const std::vector<FixtureFrame> frames = {{{TextLinkMarkup("One"), ProgramLinkMarkup("Two")}},
                                            {{"no links"}}};
  const std::map<int32_t, std::vector<std::string>> links = {
      {1, {TextLinkLine(1, "One", 2), ProgramLinkLine(1, "Two", "ls")}}};
  {
    TestPlatform tp;
    InstallGuide(tp, frames, links);
    RunUntilIdle(tp, "1 Enter Ctrl-F2");
    EXPECT_EQ(tp.Row(1), "Links:Frame 1");
    EXPECT_EQ(tp.Row(3), TextLinkLine(1, "One", 2));
    EXPECT_EQ(tp.Row(4), ProgramLinkLine(1, "Two", "ls"));
    EXPECT_EQ(tp.Row(5), "");
  }
  {
    TestPlatform tp;
    InstallGuide(tp, frames, links);
    RunUntilIdle(tp, "1 Enter Ctrl-F2 x");
    EXPECT_EQ(tp.Row(1), "Folivane Reader");
    EXPECT_EQ(tp.Row(3), TextLinkMarkup("One"));
    EXPECT_EQ(tp.Attr(2, 3), kNormal);
  }
  {
    TestPlatform tp;
    InstallGuide(tp, frames, links);
    RunUntilIdle(tp, "1 Enter PgDn Ctrl-F2");
    EXPECT_EQ(tp.Row(1), "No Links For This Frame");
  }
  {
    // Without its link file the document has no links, in the listing too.
    TestPlatform tp;
    InstallGuide(tp, frames, links);
    ASSERT_EQ(std::remove(tp.Path("GUIDE.LNK").c_str()), 0);
    RunUntilIdle(tp, "1 Enter Ctrl-F2");
    EXPECT_EQ(tp.Row(1), "No Links For This Frame");
  }
}

}  // namespace
}  // namespace fv::reader
