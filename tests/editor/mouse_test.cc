// The mouse in fvedit, driven with scripted mouse events: a click places the cursor (within the
// line, beside a link), the bar and its entries answer clicks, the wheel turns frames, a drag
// marks a block, --no-mouse and FV_MOUSE=0 leave the mouse off, the prompts pass clicks over,
// and the Search pull-down's frame map and search of all documents.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "editor/editor_scenario.h"
#include "support/test_platform.h"

namespace fv::editor {
namespace {

using testing::FixtureFrame;
using testing::TestPlatform;

constexpr char kBar[] = " File  Mode  Block  Links  Index  Search  Delete  Other  Quit";
const std::string kLinkLine = "see \x11link\x10 here";  // the link's markers in columns 5, 10
const std::string kLinkFirst = "\x11go\x10 on";         // a link from column 1 to 4
const std::string kOpenLink = "ab \x11open text";       // a start marker nothing closes

void InstallLines(TestPlatform& tp) {
  InstallDocument(
      tp, {FixtureFrame{{"Hello world", "abc", kLinkLine, kLinkFirst, kOpenLink}}},
      {{1, {docstore::TextLinkLine(1, "link", 1), docstore::TextLinkLine(1, "go", 1)}}});
}

// The lines installed and the keys run until the editor waits.
void EditLines(TestPlatform& tp, std::string_view keys) {
  InstallLines(tp);
  EditUntilIdle(tp, keys);
}

// Screen row of frame row r.
int Screen(int r) { return r + 2; }

std::string ClickAt(int col, int frame_row) {
  return "Click(" + std::to_string(col) + "," + std::to_string(Screen(frame_row)) + ")";
}

TEST(EditorMouseTest, AClickPutsTheCursorWithinTheLineAndBesideALink) {
  struct Case {
    const char* what;
    int col, row;            // clicked, in the frame
    int want_col, want_row;  // where the cursor stands
  };
  const Case cases[] = {
      {"inside the text", 5, 1, 5, 1},
      {"past the line's end", 40, 2, 4, 2},
      {"below the last line", 30, 12, 14, 5},
      {"on the start marker", 5, 3, 4, 3},
      {"just inside the link", 6, 3, 4, 3},
      {"nearer the link's end", 9, 3, 11, 3},
      {"on the end marker", 10, 3, 11, 3},
      {"in a link that starts the line", 1, 4, 5, 4},
      {"after an unclosed start marker", 8, 5, 8, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestPlatform tp;
    EditLines(tp, ClickAt(c.col, c.row));
    EXPECT_EQ(tp.CursorCol(), c.want_col) << tp.Screen();
    EXPECT_EQ(tp.CursorRow(), Screen(c.want_row));
    EXPECT_EQ(tp.Row(1).substr(0, 11), " Edit Mode ");
  }
}

TEST(EditorMouseTest, TypingAfterAClickGoesWhereTheCursorWasPutAndNeverIntoALink) {
  TestPlatform tp;
  InstallLines(tp);
  // Beside the link's end; past the end of "abc"; after the unclosed marker typing beeps.
  EditToEnd(tp, ClickAt(9, 3) + " X " + ClickAt(60, 2) + " Y " + ClickAt(9, 5) + " Z F10 y");
  const docstore::FrameRecord f = StoredFrame(tp, 1);
  EXPECT_EQ(f.lines[2], "see \x11link\x10X here");
  EXPECT_EQ(f.lines[1], "abcY");
  EXPECT_EQ(f.lines[4], kOpenLink);
  EXPECT_EQ(tp.beeps(), 1);
}

TEST(EditorMouseTest, AClickOnABarItemOpensItsPullDown) {
  struct Item {
    int col;
    const char* first_entry;
  };
  const Item items[] = {{2, " Shell"},   {8, " Draw Box"}, {14, " Mark Begin"}, {21, " Text"},
                        {28, " Add To"}, {35, " Index"},   {43, " Absolute"},   {51, " Colors"}};
  for (const Item& item : items) {
    SCOPED_TRACE(item.first_entry);
    TestPlatform tp;
    // On the item's last letter: the whole name and a blank either side answer.
    EditLines(tp, "Click(" + std::to_string(item.col + 2) + ",1)");
    EXPECT_EQ(tp.Row(1), kBar);
    EXPECT_EQ(tp.Text(item.col - 1, 3, 1), "\xDA") << tp.Screen();
    EXPECT_EQ(tp.Text(item.col, 4, static_cast<int>(std::string(item.first_entry).size())),
              item.first_entry);
    EXPECT_EQ(tp.Attr(item.col, 4), kReverse);
  }
  // Beside the items the status line opens nothing.
  TestPlatform beside;
  EditLines(beside, "Click(70,1) X");
  EXPECT_EQ(beside.Row(1).substr(0, 11), " Edit Mode ");
  EXPECT_EQ(BodyRow(beside, 1), "XHello world");
  // Quit asks at once.
  TestPlatform tp;
  EditLines(tp, "Click(58,1)");
  EXPECT_EQ(tp.Row(1), "Quit Editing (y/n) ?");
}

TEST(EditorMouseTest, AClickOnAnEntryCarriesItOut) {
  TestPlatform tp;
  // Links, Show: the frame's definition lines.
  EditLines(tp, "Click(21,1) Click(24,7)");
  EXPECT_EQ(tp.Row(1), "Links:Frame 1") << tp.Screen();
  EXPECT_TRUE(tp.ScreenHas("link|1")) << tp.Screen();
}

TEST(EditorMouseTest, TheColourPullDownAnswersClicks) {
  TestPlatform tp;
  // Other, Colors, Foreground: the text colour steps from 7 to 8 and the label shows it; a
  // click beside the boxes is Esc there: the screen in the new colours, Other open again.
  EditLines(tp, "Click(51,1) Click(52,4) Click(53,6)");
  EXPECT_EQ(tp.Text(52, 6, 12), " Foreground ") << tp.Screen();
  EXPECT_NE(tp.Attr(53, 6), kReverse);
  TestPlatform esc;
  EditLines(esc, "Click(51,1) Click(52,4) Click(53,6) Click(70,20)");
  EXPECT_EQ(esc.Attr(1, 3), 0x08) << esc.Screen();
  EXPECT_EQ(esc.Text(51, 4, 8), " Colors ");
  EXPECT_EQ(esc.Row(6).find("Foreground"), std::string::npos);
}

TEST(EditorMouseTest, AClickBesideTheBoxClosesItAsEscDoes) {
  TestPlatform tp;
  // The pull-down closes and the bar stays; a second click beside it closes the menu.
  EditLines(tp, "Click(21,1) Click(70,15)");
  EXPECT_EQ(tp.Row(1), kBar);
  EXPECT_EQ(tp.Attr(21, 1), kReverse);
  EXPECT_EQ(BodyRow(tp, 1), "Hello world") << tp.Screen();
  TestPlatform again;
  EditLines(again, "Click(21,1) Click(70,15) Click(70,15) X");
  EXPECT_EQ(again.Row(1).substr(0, 11), " Edit Mode ");
  // The menu gone, the key types again at the cursor.
  EXPECT_EQ(BodyRow(again, 1), "XHello world");
  // A click on the box's border does nothing; a click on the open item closes its box.
  TestPlatform border;
  EditLines(border, "Click(21,1) Click(20,5)");
  EXPECT_EQ(border.Text(20, 3, 1), "\xDA");
  TestPlatform toggle;
  EditLines(toggle, "Click(21,1) Click(22,1)");
  EXPECT_EQ(toggle.Row(1), kBar);
  EXPECT_EQ(BodyRow(toggle, 1), "Hello world") << toggle.Screen();
}

TEST(EditorMouseTest, TheWheelTurnsFramesAndSaysSoOnTheLast) {
  TestPlatform tp;
  InstallDocument(tp, {FixtureFrame{{"one"}}, FixtureFrame{{"two"}}, FixtureFrame{{"three"}}});
  EditUntilIdle(tp, "WheelDown WheelDown");
  EXPECT_EQ(BodyRow(tp, 1), "three");
  EXPECT_EQ(tp.Row(24), EditingBottomRow(3));
  TestPlatform last;
  InstallDocument(last, {FixtureFrame{{"one"}}, FixtureFrame{{"two"}}, FixtureFrame{{"three"}}});
  EditUntilIdle(last, "WheelDown WheelDown WheelDown");
  EXPECT_EQ(BodyRow(last, 1), "three");
  EXPECT_NE(last.Row(24).find("Last Frame - Ctrl-Enter Adds One"), std::string::npos)
      << last.Row(24);
  TestPlatform up;
  InstallDocument(up, {FixtureFrame{{"one"}}, FixtureFrame{{"two"}}, FixtureFrame{{"three"}}});
  EditUntilIdle(up, "WheelDown WheelDown WheelUp");
  EXPECT_EQ(BodyRow(up, 1), "two");
  EXPECT_EQ(up.Row(24), EditingBottomRow(2));
}

std::vector<std::string> Letters() { return {"aaa", "bbb", "ccc", "ddd", "eee"}; }

TEST(EditorMouseTest, ADragMarksTheLinesBetweenPressAndReleaseForCtrlKC) {
  // Downwards and upwards the same block; Ctrl-K C copies it below the block, where the
  // marking left the cursor.
  for (const char* drag : {"Drag(2,3,1,5)", "Drag(1,5,3,3)"}) {
    SCOPED_TRACE(drag);
    TestPlatform tp;
    InstallDocument(tp, {FixtureFrame{Letters()}});
    EditToEnd(tp, std::string(drag) + " c Ctrl-K C F10 y");
    const docstore::FrameRecord f = StoredFrame(tp, 1);
    EXPECT_EQ(f.line_count, 6);
    const std::vector<std::string> lines(f.lines.begin(), f.lines.begin() + 6);
    EXPECT_EQ(lines, (std::vector<std::string>{"aaa", "bbb", "ccc", "aaa", "bbb", "ccc"}));
  }
}

TEST(EditorMouseTest, ADragShowsItsRowsInReverseAndEscGivesItUp) {
  TestPlatform tp;
  InstallDocument(tp, {FixtureFrame{Letters()}});
  EditUntilIdle(tp, "Mouse(left,press,2,4) Mouse(left,drag,2,6)");
  for (int r = 1; r <= 5; ++r) {
    EXPECT_EQ(tp.Attr(1, Screen(r)), r >= 2 && r <= 4 ? kReverse : kNormal) << r;
  }
  EXPECT_NE(tp.Row(1).find("MarkBlock"), std::string::npos) << tp.Row(1);
  // Back to row 3 before the release: rows 2 and 3 only; M cuts them.
  TestPlatform back;
  InstallDocument(back, {FixtureFrame{Letters()}});
  EditToEnd(back,
            "Mouse(left,press,2,4) Mouse(left,drag,2,6) Mouse(left,drag,2,5) "
            "Mouse(left,release,2,5) m F10 y");
  const docstore::FrameRecord cut = StoredFrame(back, 1);
  EXPECT_EQ(cut.lines[1], "ddd");
  // Esc while dragging: no block, no highlight, Ctrl-K C copies nothing.
  TestPlatform esc;
  InstallDocument(esc, {FixtureFrame{Letters()}});
  EditToEnd(esc,
            "Mouse(left,press,2,4) Mouse(left,drag,2,6) Esc Mouse(left,release,2,6) "
            "Ctrl-K C F10 y");
  const docstore::FrameRecord same = StoredFrame(esc, 1);
  EXPECT_EQ(same.line_count, 5);
  EXPECT_EQ(same.lines[4], "eee");
  // A drag within the press's row marks nothing: the cursor only moves.
  TestPlatform row;
  InstallDocument(row, {FixtureFrame{Letters()}});
  EditUntilIdle(row, "Drag(1,3,3,3)");
  EXPECT_EQ(row.Row(1).find("MarkBlock"), std::string::npos);
  EXPECT_EQ(row.Attr(1, 3), kNormal);
}

TEST(EditorMouseTest, NoMouseAndFvMouseZeroLeaveTheMouseOff) {
  for (const bool by_env : {false, true}) {
    SCOPED_TRACE(by_env ? "FV_MOUSE=0" : "--no-mouse");
    TestPlatform tp;
    InstallLines(tp);
    if (by_env) tp.env().Set("FV_MOUSE", "0");
    tp.Keys("1 Enter Click(9,4) WheelDown Click(21,1) X F10 y");
    const platform::Args args = by_env ? platform::Args{} : platform::Args{"--no-mouse"};
    EXPECT_EQ(RunEdit(tp.platform(), args), 0) << tp.Screen();
    EXPECT_FALSE(tp.mouse_enabled());
    EXPECT_EQ(StoredFrame(tp, 1).lines[0], "XHello world");
  }
  TestPlatform on;
  EditLines(on, "");
  EXPECT_TRUE(on.mouse_enabled());
}

// Each prompt and each tool that reads keys of its own, with clicks, wheel notches and drags
// while it waits, behaves as without them: the same screen, the same beeps. The mouse comes
// only between the parts of each script, where the prompt or tool waits.
TEST(EditorMouseTest, PromptsAndToolsPassTheMouseOver) {
  const std::string m = " Click(9,5) WheelDown Drag(1,4,1,8) RightClick(3,3) WheelUp ";
  struct Case {
    const char* what;
    std::vector<std::string> parts;
  };
  const Case cases[] = {
      {"yes/no question", {"F10", "n X"}},
      {"field", {"Ctrl-F3", "2", "Enter"}},
      {"field with a default", {"Ctrl-Q f 'ccc' Enter Ctrl-Q f", "Right", "Enter"}},
      {"block prefix", {"Ctrl-K", "b Down Ctrl-K", "k", "c"}},
      {"marking", {"Ctrl-K b", "Down", "Ctrl-K k c"}},
      {"quick prefix", {"Ctrl-Q", "f", "'ccc' Enter"}},
      {"box style and box drawing", {"F3", "s", "Right Right", "F3"}},
      {"repeat", {"F2", "Down", "F2"}},
      {"index term", {"Ctrl-F9", "y", "'term'", "Enter"}},
      {"index list", {"Alt-F10", "Down", "Esc"}},
      {"document link question", {"Ctrl-F5", "n X"}},
      {"text link marking", {"Down Down F4", "y", "Right Right", "F4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string plain, clicked;
    for (size_t i = 0; i < c.parts.size(); ++i) {
      plain += c.parts[i] + " ";
      clicked += c.parts[i] + (i + 1 < c.parts.size() ? m : " ");
    }
    // One platform at a time: each makes its folder the current one.
    const auto run = [](const std::string& script) {
      TestPlatform tp;
      testing::FixtureDocument doc;
      doc.base_name = "1";
      doc.frames = {FixtureFrame{Letters()}, FixtureFrame{{"two"}}};
      doc.index_lines = {"AAA:1", "TWO:2"};
      testing::WriteCatalogue(tp, {testing::WriteDocument(tp, doc, "Test Document", 1)});
      EditUntilIdle(tp, script);
      return std::make_pair(tp.Screen(), tp.beeps());
    };
    const auto without = run(plain);
    const auto with = run(clicked);
    EXPECT_EQ(with.first, without.first);
    EXPECT_EQ(with.second, without.second);
  }
}

TEST(EditorMouseTest, ALeftClickAnswersPressAKey) {
  TestPlatform tp;
  EditLines(tp, "Ctrl-F3 9 9 Enter Click(70,20)");
  EXPECT_EQ(tp.Row(1).substr(0, 11), " Edit Mode ") << tp.Screen();
  // The release that follows, and a wheel notch, answer nothing.
  TestPlatform wheel;
  EditLines(wheel, "Ctrl-F3 9 9 Enter WheelDown Mouse(left,release,5,5)");
  EXPECT_EQ(wheel.Row(1), "No Such Frame Number - Press A Key To Continue");
}

std::vector<FixtureFrame> TwelveFrames() {
  std::vector<FixtureFrame> frames;
  for (int n = 1; n <= 12; ++n) frames.push_back(FixtureFrame{{"  Frame " + std::to_string(n)}});
  return frames;
}

TEST(EditorMouseTest, TheFrameMapGoesToTheFrameChosenAsCtrlF3Does) {
  // By its key and by the Search pull-down, the map chosen by key and by a click; the frame
  // shown before is saved first.
  for (const char* way : {"Alt-F3 Down Down Down Down Down Down Down Down Enter",
                          "Click(35,1) Click(37,6) Click(20,11)"}) {
    SCOPED_TRACE(way);
    TestPlatform tp;
    InstallDocument(tp, TwelveFrames());
    EditUntilIdle(tp, std::string("Z ") + way);
    EXPECT_EQ(BodyRow(tp, 1), "  Frame 9") << tp.Screen();
    EXPECT_EQ(tp.Row(24), EditingBottomRow(9));
    EXPECT_EQ(tp.Row(1).substr(0, 11), " Edit Mode ");
    EXPECT_EQ(tp.CursorRow(), 3);
    EXPECT_EQ(tp.CursorCol(), 1);
    EXPECT_EQ(StoredFrame(tp, 1).lines[0], "Z  Frame 1");
  }
  // The map says what it is for, in place of the bar it was opened from.
  TestPlatform shown;
  InstallDocument(shown, TwelveFrames());
  EditUntilIdle(shown, "Click(35,1) Click(37,6)");
  EXPECT_EQ(shown.Row(1), "Frame Map - Enter Goes To A Frame, Esc Returns");
  EXPECT_EQ(BodyRow(shown, 9), "     9  Frame 9") << shown.Screen();
  // Esc leaves the frame as it was.
  TestPlatform esc;
  InstallDocument(esc, TwelveFrames());
  EditUntilIdle(esc, "WheelDown Alt-F3 Esc");
  EXPECT_EQ(BodyRow(esc, 1), "  Frame 2");
  EXPECT_EQ(esc.Row(24), EditingBottomRow(2));
}

void InstallTwoDocuments(TestPlatform& tp) {
  testing::FixtureDocument one;
  one.base_name = "1";
  one.frames = {FixtureFrame{{"start"}}, FixtureFrame{{"nothing"}},
                FixtureFrame{{"first", "a needle here"}}};
  testing::FixtureDocument two;
  two.base_name = "2";
  two.frames = {FixtureFrame{{"the needle of two"}}};
  const docstore::CatalogueEntry a = testing::WriteDocument(tp, one, "Doc One", 1);
  const docstore::CatalogueEntry b = testing::WriteDocument(tp, two, "Doc Two", 1);
  testing::WriteCatalogue(tp, {a, b});
}

TEST(EditorMouseTest, TheSearchOfAllDocumentsGoesToAFindInThisDocument) {
  TestPlatform tp;
  InstallTwoDocuments(tp);
  EditUntilIdle(tp, "Alt-F9 'needle' Enter");
  EXPECT_EQ(tp.Row(1), "2 Found For needle - Enter Reads, Esc Returns") << tp.Screen();
  EXPECT_TRUE(tp.ScreenHas("Doc One")) << tp.Screen();
  EXPECT_TRUE(tp.ScreenHas("Doc Two"));
  // The find of this document is chosen: its frame, the cursor on the text found.
  TestPlatform go;
  InstallTwoDocuments(go);
  EditUntilIdle(go, "Alt-F9 'needle' Enter Enter");
  EXPECT_EQ(BodyRow(go, 2), "a needle here") << go.Screen();
  EXPECT_EQ(go.Row(24), EditingBottomRow(3));
  EXPECT_EQ(go.CursorRow(), 4);
  EXPECT_EQ(go.CursorCol(), 3);
  // A find of the other document says where it is and comes back to the list.
  TestPlatform other;
  InstallTwoDocuments(other);
  EditUntilIdle(other, "Click(35,1) Click(37,7) 'needle' Enter Down Enter");
  EXPECT_EQ(other.Row(1), "In Doc Two - Open It In The Reader - Press A Key") << other.Screen();
  TestPlatform back;
  InstallTwoDocuments(back);
  EditUntilIdle(back, "Alt-F9 'needle' Enter Down Enter Click(5,5) Esc");
  EXPECT_EQ(BodyRow(back, 1), "start") << back.Screen();
  EXPECT_EQ(back.Row(24), EditingBottomRow(1));
  // Nothing found.
  TestPlatform none;
  InstallTwoDocuments(none);
  EditUntilIdle(none, "Alt-F9 'haystack' Enter");
  EXPECT_EQ(none.Row(1), "haystack Not Found - Press A Key To Continue");
  // Esc on the text offered from the last search ends the prompt: nothing is searched again.
  TestPlatform esc;
  InstallTwoDocuments(esc);
  EditUntilIdle(esc, "Alt-F9 'needle' Enter Esc Alt-F9 Esc");
  EXPECT_EQ(esc.Row(1).substr(0, 11), " Edit Mode ") << esc.Screen();
  EXPECT_EQ(BodyRow(esc, 1), "start");
}

TEST(EditorMouseTest, AClickOnTheCatalogueListOpensThatDocument) {
  TestPlatform tp;
  InstallLines(tp);
  tp.Keys("Click(5,3)");
  EXPECT_THROW(RunEdit(tp.platform(), {}), testing::ScriptExhausted);
  EXPECT_EQ(BodyRow(tp, 1), "Hello world") << tp.Screen();
  EXPECT_EQ(tp.Row(24), EditingBottomRow(1));
}

TEST(EditorMouseTest, FvnewTakesTheMousePastItsQuestions) {
  TestPlatform tp;
  // Clicks at the two questions change nothing; in the session a click places the cursor.
  tp.Keys(
      "'My Notes' Click(5,5) Enter WheelDown Click(3,3) Enter 'ab' Enter 'cd' Click(2,3) X "
      "F10 y");
  EXPECT_EQ(RunNew(tp.platform(), {}), 0) << tp.Screen();
  EXPECT_EQ(tp.KeysLeft(), 0u);
  EXPECT_TRUE(tp.mouse_enabled());
  const docstore::FrameRecord f = StoredFrame(tp, 1);
  EXPECT_EQ(f.lines[0], "aXb");
  EXPECT_EQ(f.lines[1], "cd");
  TestPlatform off;
  off.Keys("'My Notes' Enter Enter 'ab' Click(2,3) X F10 y");
  EXPECT_EQ(RunNew(off.platform(), {"--no-mouse"}), 0) << off.Screen();
  EXPECT_FALSE(off.mouse_enabled());
  EXPECT_EQ(StoredFrame(off, 1).lines[0], "abX");
}

}  // namespace
}  // namespace fv::editor
