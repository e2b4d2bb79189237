// Text files through fvedit: Ctrl-K R and the Block menu's Read insert a file's lines at the
// cursor; a block marked for writing goes to a file with Ctrl-K W or the Block menu's Write.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "docstore/links.h"
#include "editor/editor_scenario.h"
#include "platform/dos_error.h"
#include "platform/dos_file.h"
#include "strings/strings.h"
#include "support/docstore_fixtures.h"
#include "support/file_faults.h"
#include "support/test_platform.h"

namespace fv::editor {
namespace {

using testing::FixtureFrame;
using testing::TestPlatform;

constexpr char kEditMode[] = " Edit Mode     Insert";

// Lines "<prefix>1" .. "<prefix>n".
std::vector<std::string> Lines(const std::string& prefix, int n) {
  std::vector<std::string> lines;
  for (int i = 1; i <= n; ++i) lines.push_back(prefix + std::to_string(i));
  return lines;
}

std::string Joined(const std::vector<std::string>& lines, const std::string& end) {
  std::string bytes;
  for (const std::string& l : lines) bytes += l + end;
  return bytes;
}

std::vector<std::string> StoredLines(const TestPlatform& tp, int32_t frame) {
  const docstore::FrameRecord f = StoredFrame(tp, frame);
  std::vector<std::string> lines;
  for (int i = 0; i < f.line_count; ++i) lines.push_back(f.lines[static_cast<size_t>(i)]);
  return lines;
}

std::vector<std::string> Concat(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST(ImportTextFileTest, LinesGoInAtTheCursorRowAndPushTheRestDown) {
  const std::vector<std::string> frame = Lines("L", 12);
  const std::vector<std::string> file = Lines("new ", 5);
  const std::vector<std::string> after =
      Concat({Lines("L", 3), file, {frame.begin() + 3, frame.end()}});
  // LF, CR LF, a last line without its end and the Ctrl-Z of old editors read alike.
  for (const std::string& bytes :
       {Joined(file, "\n"), Joined(file, "\r\n"), Joined(file, "\r\n").substr(0, 33),
        Joined(file, "\r\n") + "\x1A"}) {
    SCOPED_TRACE(bytes);
    TestPlatform tp;
    InstallDocument(tp, {FixtureFrame{frame}});
    tp.WriteFile("IN.TXT", bytes);
    EditToEnd(tp, "Down Down Down Right C-k r 'in.txt' Enter F10 y");
    EXPECT_EQ(StoredLines(tp, 1), after);
  }

  // On screen: rows 4 to 8 hold the file, 9 to 17 the former rows 4 to 12; the cursor stays.
  TestPlatform tp;
  InstallDocument(tp, {FixtureFrame{frame}});
  tp.WriteFile("IN.TXT", Joined(file, "\r\n"));
  EditUntilIdle(tp, "Down Down Down Right C-k r 'IN.TXT' Enter");
  for (int r = 1; r <= 17; ++r) EXPECT_EQ(BodyRow(tp, r), after[static_cast<size_t>(r - 1)]);
  EXPECT_EQ(BodyRow(tp, 18), "");
  EXPECT_EQ(std::make_pair(tp.CursorCol(), tp.CursorRow()), std::make_pair(2, 6));
  EXPECT_EQ(tp.Text(1, 1, 21), kEditMode);
}

TEST(ImportTextFileTest, LinesAreTakenAsTheyAreButCutTo80) {
  const std::string long_line(100, 'x');
  const std::string odd = std::string("a\tb\x01\x1F") + "\x7F";
  TestPlatform tp;
  InstallDocument(tp, {FixtureFrame{{"old"}}});
  tp.WriteFile("IN.TXT", long_line + "\r\n" + odd + "\r\n");
  EditToEnd(tp, "Esc b Enter Down Down Down Down Enter 'IN.TXT' Enter F10 y");
  EXPECT_EQ(StoredLines(tp, 1), (std::vector<std::string>{long_line.substr(0, 80), odd, "old"}));
}

TEST(ImportTextFileTest, Utf8IsConvertedAndLinkCharactersComeInAsLookAlikes) {
  std::string e_acutes;  // "é", byte 130 of the code page, a hundred times
  for (int i = 0; i < 100; ++i) e_acutes += "\xC3\xA9";
  struct Case {
    const char* name;
    std::string file;
    std::string line;  // the frame's first line afterwards
    const char* row1;  // while the author is told; "" when nothing is said
  } cases[] = {
      // A dash the code page lacks becomes '?', as fvconv has it.
      {"utf-8 with guillemets", "caf\xC3\xA9 \xE2\x80\x94 na\xC3\xAFve \xC2\xABquoted\xC2\xBB\r\n",
       "caf\x82 ? na\x8Bve \"quoted\"", "2 Link Characters Replaced - Press A Key"},
      {"utf-8 marker glyphs",
       "\xE2\x97\x84"
       "a\xE2\x96\xBA \xE2\x89\xA1 \xE2\x94\x80\n",
       "<a> = \xC4", "3 Link Characters Replaced - Press A Key"},
      {"byte-order mark", "\xEF\xBB\xBFna\xC3\xAFve\r\n", "na\x8Bve", ""},
      {"100 characters of utf-8", e_acutes + "\r\n", std::string(80, '\x82'), ""},
      // Not UTF-8 throughout: the code page already, byte for byte but for the markers.
      {"code page",
       "caf\x82 \xAE"
       "cmd\xAF \xC3\xA9\r\n",
       "caf\x82 \"cmd\" \xC3\xA9", "2 Link Characters Replaced - Press A Key"},
      {"ascii with a text link", "a \x11link\x10\r\n", "a <link>",
       "2 Link Characters Replaced - Press A Key"},
      {"one document marker", "\xF0\r\n", "=", "1 Link Character Replaced - Press A Key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPlatform tp;
    InstallDocument(tp, {FixtureFrame{{"old"}}});
    tp.WriteFile("IN.TXT", c.file);
    // Up takes the message away, or does nothing on row 1.
    EditToEnd(tp, "C-k r 'IN.TXT' Enter Up F10 y");
    EXPECT_EQ(StoredLines(tp, 1), (std::vector<std::string>{c.line, "old"}));

    // The author sees the text read in and the message, which waits for a key.
    TestPlatform shown;
    InstallDocument(shown, {FixtureFrame{{"old"}}});
    shown.WriteFile("IN.TXT", c.file);
    EditUntilIdle(shown, "C-k r 'IN.TXT' Enter");
    EXPECT_EQ(BodyRow(shown, 1), c.line);
    EXPECT_EQ(BodyRow(shown, 2), "old");
    if (*c.row1 == '\0') {
      EXPECT_EQ(shown.Text(1, 1, 21), kEditMode);
    } else {
      EXPECT_EQ(shown.Row(1), c.row1);
      TestPlatform after;
      InstallDocument(after, {FixtureFrame{{"old"}}});
      after.WriteFile("IN.TXT", c.file);
      EditUntilIdle(after, "C-k r 'IN.TXT' Enter Up");
      EXPECT_EQ(after.Text(1, 1, 21), kEditMode);
      EXPECT_EQ(std::make_pair(after.CursorCol(), after.CursorRow()), std::make_pair(1, 3));
    }
  }
}

TEST(ImportTextFileTest, TooLargeMissingAndUnreadableFilesInsertNothing) {
  struct Case {
    std::vector<std::string> frame;
    std::string keys;  // after the frame is shown
    const char* row1;
    int beeps;
  } cases[] = {
      // A new frame already counts one line.
      {{}, "C-k r 'TWENTY.TXT' Enter", "Text File Too Large - Press A Key To Continue", 1},
      {Lines("L", 16), "C-k r 'FIVE.TXT' Enter", "Text File Too Large - Press A Key To Continue",
       1},
      {{"one"}, "C-k r 'NONE.TXT' Enter", "File Not Found - Press A Key", 0},
      {{"one"}, "C-k r 'NODIR\\FIVE.TXT' Enter", "Path Not Found - Press A Key", 0},
      // A folder cannot be read as a file: nothing is said.
      {{"one"}, "C-k r 'SUB' Enter", kEditMode, 0},
      {{"one"}, "C-k r Enter", kEditMode, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TestPlatform tp;
    InstallDocument(tp, {FixtureFrame{c.frame}});
    tp.WriteFile("TWENTY.TXT", Joined(Lines("t", 20), "\r\n"));
    tp.WriteFile("FIVE.TXT", Joined(Lines("f", 5), "\r\n"));
    std::filesystem::create_directory(tp.Path("SUB"));
    EditUntilIdle(tp, c.keys);
    EXPECT_EQ(tp.Text(1, 1, 80).substr(0, std::string(c.row1).size()), c.row1) << tp.Screen();
    EXPECT_EQ(tp.beeps(), c.beeps);

    TestPlatform after;
    InstallDocument(after, {FixtureFrame{c.frame}});
    after.WriteFile("TWENTY.TXT", Joined(Lines("t", 20), "\r\n"));
    after.WriteFile("FIVE.TXT", Joined(Lines("f", 5), "\r\n"));
    std::filesystem::create_directory(after.Path("SUB"));
    // Up takes the message away, or does nothing on row 1.
    EditToEnd(after, c.keys + " Up F10 y");
    const std::vector<std::string> expected =
        c.frame.empty() ? std::vector<std::string>{""} : c.frame;
    EXPECT_EQ(StoredLines(after, 1), expected);
  }

  // Fifteen lines and five more fill the frame exactly; an empty file adds nothing.
  TestPlatform full;
  InstallDocument(full, {FixtureFrame{Lines("L", 15)}});
  full.WriteFile("FIVE.TXT", Joined(Lines("f", 5), "\r\n"));
  full.WriteFile("EMPTY.TXT", "");
  EditToEnd(full, "C-k r 'EMPTY.TXT' Enter C-k r 'FIVE.TXT' Enter F10 y");
  EXPECT_EQ(StoredLines(full, 1), Concat({Lines("f", 5), Lines("L", 15)}));
}

TEST(ImportTextFileTest, ANewFrameAlreadyCountsOneLine) {
  // A frame fvnew made and one Ctrl-Enter appended: twenty lines do not fit, nineteen do.
  struct Case {
    const char* name;
    bool fvnew;
    const char* keys;  // up to the new frame
    int32_t frame;
  } cases[] = {
      {"fvnew's first frame", true, "'Notes' Enter Enter ", 1},
      {"a frame appended", false, "1 Enter C-Enter ", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto run = [&c](TestPlatform& tp, int lines, const std::string& keys) {
      if (!c.fvnew) InstallDocument(tp, {FixtureFrame{{"one"}}});
      tp.WriteFile("IN.TXT", Joined(Lines("t", lines), "\r\n"));
      tp.Keys(c.keys + keys);
      return c.fvnew ? RunNew(tp.platform(), {}) : RunEdit(tp.platform(), {});
    };
    TestPlatform prompt;
    EXPECT_THROW(run(prompt, 20, "C-k r"), testing::ScriptExhausted);
    EXPECT_EQ(prompt.Text(1, 1, 26), "Name of File to Import :  ");
    EXPECT_EQ(std::make_pair(prompt.CursorCol(), prompt.CursorRow()), std::make_pair(26, 1));

    TestPlatform full;
    EXPECT_THROW(run(full, 20, "C-k r 'IN.TXT' Enter"), testing::ScriptExhausted);
    EXPECT_EQ(full.Row(1), "Text File Too Large - Press A Key To Continue");
    EXPECT_EQ(full.beeps(), 1);

    for (int lines : {20, 19}) {
      SCOPED_TRACE(lines);
      TestPlatform tp;
      // Up takes the message away, or does nothing on row 1.
      EXPECT_EQ(run(tp, lines, "C-k r 'IN.TXT' Enter Up F10 y"), 0) << tp.Screen();
      const std::vector<std::string> expected =
          lines == 20 ? std::vector<std::string>{""} : Concat({Lines("t", 19), {""}});
      EXPECT_EQ(StoredLines(tp, c.frame), expected);
    }
  }
}

TEST(ImportTextFileTest, BelowTheTextTheLinesStayInTheFrame) {
  // A marking ran below the text; a file read in there keeps all its lines, and the rows
  // between stay the empty lines they showed, though the record holds older text there.
  const std::string below = "C-k b Down Down Down Down C-k Esc ";
  const FixtureFrame frame{{"L1", "L2", "old3", "old4"}, 2};
  TestPlatform tp;
  InstallDocument(tp, {frame});
  tp.WriteFile("FIVE.TXT", Joined(Lines("f", 5), "\r\n"));
  EditToEnd(tp, below + "C-k r 'FIVE.TXT' Enter F10 y");
  EXPECT_EQ(StoredLines(tp, 1), Concat({Lines("L", 2), {"", ""}, Lines("f", 5)}));

  TestPlatform shown;
  InstallDocument(shown, {frame});
  shown.WriteFile("FIVE.TXT", Joined(Lines("f", 5), "\r\n"));
  EditUntilIdle(shown, below + "C-k r 'FIVE.TXT' Enter");
  EXPECT_EQ(BodyRow(shown, 3), "");
  EXPECT_EQ(BodyRow(shown, 4), "");
  EXPECT_EQ(BodyRow(shown, 5), "f1");

  // An empty file leaves a line typed there on the screen and in the frame.
  TestPlatform empty;
  InstallDocument(empty, {frame});
  empty.WriteFile("EMPTY.TXT", "");
  EditUntilIdle(empty, below + "'abc' C-k r 'EMPTY.TXT' Enter");
  EXPECT_EQ(BodyRow(empty, 5), "abc") << empty.Screen();
  EXPECT_EQ(std::make_pair(empty.CursorCol(), empty.CursorRow()), std::make_pair(4, 7));
  TestPlatform kept;
  InstallDocument(kept, {frame});
  kept.WriteFile("EMPTY.TXT", "");
  EditToEnd(kept, below + "'abc' C-k r 'EMPTY.TXT' Enter F10 y");
  EXPECT_EQ(StoredLines(kept, 1)[4], "abc");
}

TEST(WriteBlockFileTest, TheBlockReplacesAnExistingFileWithCrLfLines) {
  const std::string mark_three = "Down C-k b Down Down Down C-k k w ";
  const std::string without_markers = "a \x11link\x10 b";
  TestPlatform tp;
  InstallDocument(tp, {FixtureFrame{{"L1", without_markers, "L3", "L4", "L5"}}});
  tp.WriteFile("OUT.TXT", Joined(Lines("old ", 10), "\r\n"));
  EditToEnd(tp, mark_three + "C-k w 'out.txt' Enter F10 y");
  EXPECT_EQ(tp.ReadFile("OUT.TXT"), "a link b\r\nL3\r\nL4\r\n");
  EXPECT_FALSE(tp.Exists("FVBLOCK.$$$"));
  // The frame keeps its markers.
  EXPECT_EQ(StoredLines(tp, 1)[1], without_markers);

  // Through the Block menu, to a new file in a folder.
  TestPlatform menu;
  InstallDocument(menu, {FixtureFrame{Lines("L", 5)}});
  std::filesystem::create_directory(menu.Path("SUB"));
  EditToEnd(menu, mark_three + "Esc b Enter Down Down Down Enter 'SUB\\NEW.TXT' Enter F10 y");
  EXPECT_EQ(menu.ReadFile("SUB/NEW.TXT"), "L2\r\nL3\r\nL4\r\n");
}

TEST(WriteBlockFileTest, ABlockIsWrittenOnceAndAMissingFolderAsksAgain) {
  const std::string mark = "C-k b Down Down C-k k w ";
  struct Case {
    std::string keys;
    const char* file;      // the file expected, "" when none
    const char* contents;  // its contents
  } cases[] = {
      // A second Ctrl-K W does nothing: no name is asked, the keys are typed.
      {mark + "C-k w 'A.TXT' Enter C-k w 'B.TXT' Enter", "A.TXT", "L1\r\nL2\r\n"},
      // The name given up still uses up the write.
      {mark + "C-k w Enter C-k w 'B.TXT' Enter", "", ""},
      {mark + "C-k w 'NODIR\\A.TXT' Enter x 'C.TXT' Enter", "C.TXT", "L1\r\nL2\r\n"},
      {mark + "C-k w 'NODIR\\A.TXT' Enter x Enter", "", ""},
      // A folder of that name is left alone, without a message.
      {mark + "C-k w 'SUB' Enter", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TestPlatform tp;
    InstallDocument(tp, {FixtureFrame{Lines("L", 3)}});
    std::filesystem::create_directory(tp.Path("SUB"));
    EditToEnd(tp, c.keys + " F10 y");
    for (const char* name : {"A.TXT", "B.TXT", "C.TXT", "NODIR"}) {
      EXPECT_EQ(tp.Exists(name), std::string(name) == c.file) << name;
    }
    if (*c.file != '\0') {
      EXPECT_EQ(tp.ReadFile(c.file), c.contents);
    }
    EXPECT_TRUE(std::filesystem::is_directory(tp.Path("SUB")));
  }

  // A block marked anew and chosen for Write again can be written again.
  TestPlatform remarked;
  InstallDocument(remarked, {FixtureFrame{Lines("L", 3)}});
  EditToEnd(remarked, mark + "C-k w 'A.TXT' Enter C-k w C-Home Down C-k b Down Down C-k k w " +
                          "C-k w 'B.TXT' Enter F10 y");
  EXPECT_EQ(remarked.ReadFile("A.TXT"), "L1\r\nL2\r\n");
  EXPECT_EQ(remarked.ReadFile("B.TXT"), "L2\r\nL3\r\n");

  TestPlatform asked;
  InstallDocument(asked, {FixtureFrame{Lines("L", 3)}});
  EditUntilIdle(asked, mark + "C-k w 'NODIR\\A.TXT' Enter");
  EXPECT_EQ(asked.Row(1), "Path Not Found - Press A Key");
  TestPlatform again;
  InstallDocument(again, {FixtureFrame{Lines("L", 3)}});
  EditUntilIdle(again, mark + "C-k w 'NODIR\\A.TXT' Enter x");
  EXPECT_EQ(again.Row(1), "File Name :");
}

TEST(WriteBlockFileTest, TheBlockIsWrittenAsUtf8AndReadsBackTheSame) {
  // Markers go byte by byte in the code page before the text becomes UTF-8: the 175 of a
  // program link goes, the 175 inside the UTF-8 form of "ï" stays.
  TestPlatform tp;
  InstallDocument(tp, {FixtureFrame{{"na\x8Bve",
                                     "\xAE"
                                     "cmd\xAF caf\x82 \xC4\x01"}}});
  EditToEnd(tp, "C-k b Down Down C-k k w C-k w 'OUT.TXT' Enter F10 y");
  EXPECT_EQ(tp.ReadFile("OUT.TXT"), "na\xC3\xAFve\r\ncmd caf\xC3\xA9 \xE2\x94\x80\xE2\x98\xBA\r\n");

  // Every byte but the link characters (and 0, a blank) comes back from the file as it
  // went; "├⌐" is no "é" on the way back.
  std::string bytes;
  for (int b = 1; b < 256; ++b) {
    if (!docstore::IsLinkChar(static_cast<uint8_t>(b))) bytes.push_back(static_cast<char>(b));
  }
  bytes += "\xC3\xA9";
  std::vector<std::string> lines;
  for (size_t at = 0; at < bytes.size(); at += 80) lines.push_back(bytes.substr(at, 80));
  ASSERT_EQ(lines.size(), 4u);
  TestPlatform round;
  InstallDocument(round, {FixtureFrame{lines}});
  const std::string write = "C-k b Down Down Down Down C-k k w C-k w 'RT.TXT' Enter ";
  EditToEnd(round, write + "Up Up Up Up C-k r 'RT.TXT' Enter F10 y");
  EXPECT_EQ(StoredLines(round, 1), Concat({lines, lines}));
}

// The block goes to a passing file that takes the file's name once it is whole: whatever
// fails or ends the program on the way, the file written over stays as it was.
TEST(WriteBlockFileTest, AFailedOrKilledWriteLeavesTheEarlierFileWhole) {
  using platform::FileOperation;
  const std::string old = Joined(Lines("old ", 10), "\r\n");
  const std::string keys = "1 Enter C-k b Down Down C-k k w C-k w 'OUT.TXT' Enter F10 y";
  struct Case {
    const char* name;
    FileOperation op;
    platform::FileFault fault;
    bool dies;  // the failure ends the program as a run-time error
  } cases[] = {
      {"create refused", FileOperation::kOpen, {13, false}, false},
      {"disk full", FileOperation::kWrite, {28, false}, true},
      {"half written", FileOperation::kWrite, {5, true}, true},
      {"close fails", FileOperation::kClose, {5, false}, true},
      {"rename fails", FileOperation::kRename, {5, false}, false},
  };
  auto on_block_file = [](const std::string& name) {
    return strings::UpperCase(name).ends_with("FVBLOCK.$$$");
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPlatform tp;
    InstallDocument(tp, {FixtureFrame{Lines("L", 3)}});
    tp.WriteFile("OUT.TXT", old);
    bool struck = false;
    tp.platform().fs.SetFaultHook([&](FileOperation op, const std::string& name) {
      if (op != c.op || !on_block_file(name)) return platform::FileFault{};
      struck = true;
      return c.fault;
    });
    tp.Keys(keys);
    if (c.dies) {
      EXPECT_THROW(RunEdit(tp.platform(), {}), platform::IoError);
    } else {
      EXPECT_EQ(RunEdit(tp.platform(), {}), 0) << tp.Screen();
    }
    tp.platform().fs.SetFaultHook(nullptr);
    EXPECT_TRUE(struck);
    EXPECT_EQ(tp.ReadFile("OUT.TXT"), old);
    EXPECT_FALSE(tp.Exists("FVBLOCK.$$$"));
  }

  // Killed while the passing file is written or about to take the name.
  for (const FileOperation op : {FileOperation::kWrite, FileOperation::kRename}) {
    SCOPED_TRACE(testing::OperationName(op));
    TestPlatform tp;
    InstallDocument(tp, {FixtureFrame{Lines("L", 3)}});
    tp.WriteFile("OUT.TXT", old);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      tp.platform().fs.SetFaultHook([&](FileOperation at, const std::string& name) {
        if (at == op && on_block_file(name)) _exit(77);
        return platform::FileFault{};
      });
      tp.Keys(keys);
      try {
        RunEdit(tp.platform(), {});
      } catch (...) {
      }
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 77);
    EXPECT_EQ(tp.ReadFile("OUT.TXT"), old);
  }
}

}  // namespace
}  // namespace fv::editor
