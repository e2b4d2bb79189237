// The shell and the help through fvedit: the command lines given to the interpreter, the
// messages of a child that cannot start, and the editing screen and state afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docstore/records.h"
#include "editor/editor.h"
#include "editor/editor_scenario.h"
#include "support/docstore_fixtures.h"
#include "support/test_platform.h"

namespace fv::editor {
namespace {

using testing::FixtureFrame;
using testing::TestPlatform;

const std::string kSeparator(80, '\xC4');

void Install(TestPlatform& tp) {
  InstallDocument(tp, {FixtureFrame{{"first line", "second line"}}, FixtureFrame{{"two"}}});
}

// What a child leaves on the screen: the editor must draw over all of it.
void ScribbleOnChild(TestPlatform& tp) {
  tp.on_child = [&tp](const std::string&) {
    platform::TextScreen& screen = tp.screen();
    screen.Window(1, 1, 80, 25);
    for (int r = 1; r <= 25; ++r) {
      screen.GotoXY(1, r);
      screen.Write(std::string(79, '#'));
    }
  };
}

// The editing screen of frame 1 after "Down End 'typed'": the cursor after the typed text.
void ExpectEditingScreen(const TestPlatform& tp) {
  EXPECT_EQ(tp.Text(1, 1, 21), " Edit Mode     Insert") << tp.Screen();
  EXPECT_EQ(tp.Row(2), kSeparator);
  EXPECT_EQ(BodyRow(tp, 1), "first line");
  EXPECT_EQ(BodyRow(tp, 2), "second linetyped");
  EXPECT_EQ(BodyRow(tp, 3), "");
  EXPECT_EQ(tp.Row(24), EditingBottomRow(1));
  EXPECT_EQ(tp.CursorRow(), 4);
  EXPECT_EQ(tp.CursorCol(), 17);
}

TEST(ShellHelpTest, ChildrenRunThroughTheInterpreterAndTheScreenComesBack) {
  struct Case {
    const char* keys;
    const char* command;
  } cases[] = {
      {"C-F1", ""},
      {"Esc Enter Enter", ""},  // File, Shell
      {"F1", "/Cfvread fvhelp.doc 27"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TestPlatform tp;
    Install(tp);
    ScribbleOnChild(tp);
    EditUntilIdle(tp, std::string("Down End 'typed' ") + c.keys);
    EXPECT_EQ(tp.child_commands(), std::vector<std::string>{c.command});
    EXPECT_EQ(tp.suspends(), 1);
    ExpectEditingScreen(tp);
  }
}

TEST(ShellHelpTest, TheShellStartsOnAClearScreenAndTheHelpOnTheEditorsOwn) {
  struct Case {
    const char* keys;
    bool cleared;
  } cases[] = {{"C-F1", true}, {"Esc Enter Enter", true}, {"F1", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TestPlatform tp;
    Install(tp);
    std::string seen;
    tp.on_child = [&tp, &seen](const std::string&) { seen = tp.Screen(); };
    EditUntilIdle(tp, std::string("Down End 'typed' ") + c.keys);
    EXPECT_EQ(seen.find("second linetyped") == std::string::npos, c.cleared) << seen;
    EXPECT_EQ(seen.find("Frame: 1") == std::string::npos, c.cleared) << seen;
    ExpectEditingScreen(tp);
  }
}

TEST(ShellHelpTest, TextTypedBeforeTheShellIsKept) {
  for (const char* keys : {"C-F1", "F1"}) {
    SCOPED_TRACE(keys);
    TestPlatform tp;
    Install(tp);
    EditToEnd(tp, std::string("Down End 'typed' ") + keys + " '!' PgDn PgUp F10 y");
    EXPECT_EQ(StoredFrame(tp, 1).lines[1], "second linetyped!");
  }
}

TEST(ShellHelpTest, ALineTypedBelowTheTextIsDrawnAgain) {
  // A marked block can leave the cursor below the text, outside the frame's line count.
  for (const char* keys : {"C-F1", "F1", "Esc Enter Enter"}) {
    SCOPED_TRACE(keys);
    TestPlatform tp;
    Install(tp);
    ScribbleOnChild(tp);
    EditUntilIdle(tp, std::string("C-k b Down Down Down C-k Esc 'below' ") + keys);
    EXPECT_EQ(BodyRow(tp, 3), "");
    EXPECT_EQ(BodyRow(tp, 4), "below") << tp.Screen();
    EXPECT_EQ(BodyRow(tp, 5), "");
    EXPECT_EQ(std::make_pair(tp.CursorCol(), tp.CursorRow()), std::make_pair(6, 6));
  }
}

TEST(ShellHelpTest, AnInterpreterThatCannotStartIsReported) {
  struct Case {
    const char* keys;
    const char* message;
  } cases[] = {{"C-F1", "DosError : 2"}, {"F1", "Dos Error: 2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TestPlatform tp;
    Install(tp);
    tp.child_result = 2;
    EditUntilIdle(tp, std::string("Down End 'typed' ") + c.keys);
    EXPECT_EQ(tp.Row(1), c.message);
    EXPECT_EQ(tp.suspends(), 0);

    TestPlatform after;
    Install(after);
    after.child_result = 2;
    EditUntilIdle(after, std::string("Down End 'typed' ") + c.keys + " x");
    ExpectEditingScreen(after);
  }
}

}  // namespace
}  // namespace fv::editor
