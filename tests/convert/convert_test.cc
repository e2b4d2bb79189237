/*
 * Runs the text-to-document converter end to end on a scripted keyboard, a readable screen and a
 * folder of its own, then decodes the bytes it left on disk. A test writes a source text, queues
 * the answers to three questions (source, description, folder) or passes them as arguments, and
 * calls RunConvert. It then checks the frame file, its LOC and LNK companions, the catalogue, the
 * screen rows and the exit status. A script that runs out of keys throws ScriptExhausted, which is
 * how a test freezes the dialogue and looks at the screen as the user would see it. Files persist
 * between runs on one platform, so a second conversion to the same names meets the replace
 * question unless they are removed first.
 */
#include "convert/convert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "docstore/catalogue.h"
#include "docstore/frame_file.h"
#include "docstore/records.h"
#include "platform/program.h"
#include "support/docstore_fixtures.h"
#include "support/test_platform.h"

namespace fv::convert {
namespace {

using docstore::CatalogueEntry;
using docstore::FrameRecord;
using testing::ScriptExhausted;
using testing::TestPlatform;

constexpr int kFrameSize = docstore::kFrameRecordSize;
constexpr int kEntrySize = docstore::kCatalogueRecordSize;

// The answers of the GUIDE example, then the key that closes "Finished".
constexpr char kGuideKeys[] = "'C:\\TEXT\\GUIDE.TXT' Enter 'Guide' Enter 'C:\\DOCS' Enter Enter";

std::string Lines(int count, const std::string& eol = "\r\n") {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "Line " + std::to_string(i) + eol;
  return text;
}

// Record 0 is the header, so n is also the frame's number in the ring. The size check does not
// stop the test, because a fatal assertion cannot stand in a function that returns a value.
FrameRecord FrameAt(const std::string& file, int n) {
  EXPECT_GE(file.size(), static_cast<size_t>((n + 1) * kFrameSize));
  return docstore::DecodeFrame(reinterpret_cast<const uint8_t*>(file.data()) + n * kFrameSize);
}

// Record 0 is the catalogue's header and documents start at 1. There is no size check here: the
// file must reach the end of record n.
CatalogueEntry EntryAt(const std::string& file, int n) {
  return docstore::DecodeEntry(reinterpret_cast<const uint8_t*>(file.data()) + n * kEntrySize);
}

class ConvertTest : public ::testing::Test {
 protected:
  // The converter answers a folder that does not exist with Invalid Path, so DOCS has to be there
  // before the first run.
  ConvertTest() {
    std::filesystem::create_directories(t.Path("DOCS"));
    std::filesystem::create_directories(t.Path("TEXT"));
  }

  // Converts TEXT/GUIDE.TXT holding `source` with the GUIDE answers.
  std::string ConvertGuide(const std::string& source) {
    // The queued answers hold none for the replace question, so DOCS must not contain GUIDE files
    // yet. A test that converts twice through this helper empties DOCS in between.
    t.WriteFile("TEXT/GUIDE.TXT", source);
    t.Keys(kGuideKeys);
    EXPECT_EQ(RunConvert(t.platform(), {}), 0);
    // Keys left over would mean that the dialogue asked fewer questions than the script answers; a
    // question too many would throw instead.
    EXPECT_EQ(t.KeysLeft(), 0u);
    return t.ReadFile("DOCS/GUIDE.DOC");
  }

  // Runs until the program waits for a key the script does not have.
  void RunUntilWaiting() { EXPECT_THROW(RunConvert(t.platform(), {}), ScriptExhausted); }

  TestPlatform t;
};

TEST_F(ConvertTest, GuideExampleWritesFramesRingAndCatalogueEntry) {
  const std::string doc = ConvertGuide(Lines(45));

  // 45 lines at 20 to a frame make three frames, and the header is the fourth record.
  ASSERT_EQ(doc.size(), 4u * kFrameSize);
  EXPECT_EQ(FrameAt(doc, 0), docstore::HeaderFrame());
  const struct {
    // The frames form a ring without the header: the first frame's prev is the last frame, 3, and
    // the last frame's next is 1.
    int line_count, prev, next;
    std::string first, last;
  } want[] = {{20, 3, 2, "Line 1", "Line 20"},
              {20, 1, 3, "Line 21", "Line 40"},
              {5, 2, 1, "Line 41", "Line 45"}};
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE("frame " + std::to_string(n));
    const FrameRecord f = FrameAt(doc, n);
    const auto& w = want[n - 1];
    EXPECT_EQ(f.line_count, w.line_count);
    EXPECT_EQ(f.prev_frame, w.prev);
    EXPECT_EQ(f.next_frame, w.next);
    EXPECT_EQ(f.lines[0], w.first);
    EXPECT_EQ(f.lines[w.line_count - 1], w.last);
  }
  // Four zero bytes for each record of the frame file, the header included: 4 records give 16
  // bytes.
  EXPECT_EQ(t.ReadFile("DOCS/GUIDE.LOC"), std::string(16, '\0'));
  EXPECT_EQ(t.ReadFile("DOCS/GUIDE.LNK"), "0\r\n");

  // A missing catalogue is created: the header, then the entry in record 1.
  const std::string cat = t.ReadFile("docfiles.fv");
  // Two records of 411 bytes.
  ASSERT_EQ(cat.size(), 822u);
  EXPECT_EQ(EntryAt(cat, 0), docstore::CatalogueHeader());
  const CatalogueEntry e = EntryAt(cat, 1);
  EXPECT_EQ(e.description, "Guide");
  // Inside the installation the folder is stored relative to it, so that it can be moved.
  EXPECT_EQ(e.directory, "DOCS\\");
  EXPECT_EQ(e.frame_file, "GUIDE.DOC");
  EXPECT_EQ(e.base_name, "GUIDE");
  EXPECT_EQ(e.start_frame, 1);

  // The program ends with the whole screen cleared.
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(t.Row(row), "") << t.Screen();
}

TEST_F(ConvertTest, DialogueAndProgressStandWhereTheUserExpectsThem) {
  // Text colour 14 on background 1, which the screen attribute packs as 1 * 16 + 14 = 0x1E.
  t.WriteFile("FV.CFG", std::string("\x0e\x01", 2));
  t.WriteFile("TEXT/GUIDE.TXT", Lines(45));
  // There is no Enter after the folder, so the run stops inside the third field with all the
  // questions still on the screen.
  t.Keys("'C:\\TEXT\\GUIDE.TXT' Enter 'Guide' Enter 'C:\\DOCS'");
  RunUntilWaiting();
  EXPECT_EQ(t.Row(1), "Folivane Conversion Program (ASCII file to hyperdocument)");
  EXPECT_EQ(t.Attr(1, 1), 0x1E) << "colours of FV.CFG";
  EXPECT_EQ(t.RowRaw(2), std::string(80, '\xC4'));
  EXPECT_EQ(t.Row(3), "Enter PATH\\FILE NAME of document TO BE converted");
  EXPECT_EQ(t.Row(4), ": C:\\TEXT\\GUIDE.TXT");
  EXPECT_EQ(t.Row(5), "");
  EXPECT_EQ(t.Row(6), "");
  EXPECT_EQ(t.Row(7), "Enter A NAME or DESCRIPTION for the Document");
  EXPECT_EQ(t.Row(8), ": Guide");
  EXPECT_EQ(t.Row(11), "Enter the PATH (Directory Name) where you want to put Document");
  EXPECT_EQ(t.Row(12), ": C:\\DOCS") << t.Screen();
  // An unfinished dialogue leaves no catalogue behind.
  EXPECT_FALSE(t.Exists("docfiles.fv"));
}

TEST_F(ConvertTest, ProgressRowsAndFinishedMessage) {
  const std::string source = Lines(45);
  t.WriteFile("TEXT/GUIDE.TXT", source);
  // The key that would close "Finished" is left out, so the final screen stays up to be read.
  t.Keys("'C:\\TEXT\\GUIDE.TXT' Enter 'Guide' Enter 'C:\\DOCS' Enter");
  RunUntilWaiting();
  EXPECT_EQ(t.Row(9), std::string(19, ' ') + "Converting       : C:\\TEXT\\GUIDE.TXT");
  // The count is the size of the source as stored, line ends included: 396 bytes for these 45
  // lines.
  EXPECT_EQ(t.Row(10),
            std::string(19, ' ') + "Number of Bytes  : " + std::to_string(source.size()));
  EXPECT_EQ(t.Row(11), std::string(19, ' ') + "Writing Frame #  : 3");
  EXPECT_EQ(t.Row(15), std::string(19, ' ') + "Finished - Press A Key To Continue");
  // These rows held the questions and answers; they must be blank once the progress rows take over
  // the screen.
  for (int row : {3, 4, 7, 8, 12}) EXPECT_EQ(t.Row(row), "") << t.Screen();
}

// A long text must not leave the last question on the terminal while it is cut: the progress
// rows are shown at once and each frame number as it is written (the clock moves on a tenth
// of a second with every showing here).
TEST_F(ConvertTest, ProgressIsShownWhileTheTextIsCut) {
  t.WriteFile("TEXT/GUIDE.TXT", Lines(45));
  std::vector<std::string> shown;
  std::string converting;
  // Called whenever the program shows its screen, so the vector records what a user could have
  // seen, in order, and not just the final state.
  t.on_present = [&] {
    converting = t.Row(9);
    shown.push_back(t.Row(11) + "|" + t.Row(15));
    // Without this the test clock might stand still between frames, and a display paced by time
    // would skip frame numbers.
    t.platform().clock.Delay(100);
  };
  // A relative path is shown as the full path.
  t.Keys("'TEXT\\GUIDE.TXT' Enter 'Guide' Enter 'C:\\DOCS' Enter Enter");
  EXPECT_EQ(RunConvert(t.platform(), {}), 0);
  const std::string row = std::string(19, ' ') + "Writing Frame #  : ";
  const std::string finished = std::string(19, ' ') + "Finished - Press A Key To Continue";
  // Guards the iterator arithmetic below, which steps back four entries from the end.
  ASSERT_GE(shown.size(), 4u);
  // Earlier showings belong to the questions, so only the last four count. The first has no number
  // yet, and its trailing blank is cut off because Row returns a row without one. Frame 3 and
  // "Finished" arrive in the same showing.
  EXPECT_EQ(std::vector<std::string>(shown.end() - 4, shown.end()),
            (std::vector<std::string>{row.substr(0, row.size() - 1) + "|", row + "1|", row + "2|",
                                      row + "3|" + finished}));
  EXPECT_EQ(converting, std::string(19, ' ') + "Converting       : C:\\TEXT\\GUIDE.TXT");
}

TEST_F(ConvertTest, ScriptConvertsThreeFilesWithoutAQuestion) {
  // No key at all: a script runs the converter once per file.
  platform::TakeEndReports();
  // The reports are kept outside the test's platform, so those of an earlier test are taken away
  // first; otherwise the check for none at the end could fail on them.
  for (int i = 1; i <= 3; ++i) {
    const std::string name = "PART" + std::to_string(i);
    // One line more than i full frames: 21, 41 and 61 lines give 2, 3 and 4 frames, that is i + 1,
    // and i + 2 records with the header.
    t.WriteFile("TEXT/" + name + ".TXT", Lines(20 * i + 1));
    ::testing::internal::CaptureStderr();
    // With all three answers given as arguments the progress goes to standard error instead of
    // waiting on a screen, so it is captured there.
    EXPECT_EQ(
        RunConvert(t.platform(), {"TEXT/" + name + ".TXT", "DOCS", "Part " + std::to_string(i)}),
        0);
    const std::string progress = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(progress.find("Frames Written   : " + std::to_string(i + 1) + "\n"),
              std::string::npos)
        << progress;
    EXPECT_EQ(t.ReadFile("DOCS/" + name + ".DOC").size(),
              static_cast<size_t>((i + 2) * kFrameSize));
  }
  const std::string catalogue = t.ReadFile("docfiles.fv");
  // The header and one entry per run: each conversion adds to the catalogue and keeps the entries
  // before it.
  ASSERT_EQ(catalogue.size(), static_cast<size_t>(4 * kEntrySize));
  EXPECT_EQ(EntryAt(catalogue, 3).description, "Part 3");
  EXPECT_EQ(EntryAt(catalogue, 3).directory, "DOCS\\");
  EXPECT_TRUE(platform::TakeEndReports().empty());
}

TEST_F(ConvertTest, ScriptFailuresEndWithStatusOneAndAReason) {
  t.WriteFile("TEXT/GUIDE.TXT", Lines(3));
  struct Case {
    platform::Args args;
    const char* reason;
  } cases[] = {
      {{"TEXT/NONE.TXT", "DOCS", "Guide"}, "cannot open "},
      {{"TEXT/GUIDE.TXT", "NOWHERE", "Guide"}, "invalid path NOWHERE\\"},
      {{"TEXT/GUIDE.TXT", "DOCS", ""}, "the description is empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    // Empties the list so that the single report expected below comes from this case.
    platform::TakeEndReports();
    EXPECT_EQ(RunConvert(t.platform(), c.args), 1);
    const std::vector<std::string> reports = platform::TakeEndReports();
    ASSERT_EQ(reports.size(), 1u);
    // rfind with position 0 can match only at the start, so this asks whether the report begins
    // with the reason; what follows it, such as a path, is left open.
    EXPECT_EQ(reports[0].rfind(c.reason, 0), 0u) << reports[0];
    // Each of these failures must come before the catalogue is created.
    EXPECT_FALSE(t.Exists("docfiles.fv"));
  }
  // The document's files exist already: nobody can be asked, so nothing is replaced.
  EXPECT_EQ(RunConvert(t.platform(), {"TEXT/GUIDE.TXT", "DOCS", "Guide"}), 0);
  const std::string before = t.ReadFile("DOCS/GUIDE.DOC");
  // The text grows from one frame to two, so a replaced document could not pass for the old one.
  t.WriteFile("TEXT/GUIDE.TXT", Lines(30));
  EXPECT_EQ(RunConvert(t.platform(), {"TEXT/GUIDE.TXT", "DOCS", "Guide"}), 1);
  EXPECT_EQ(t.ReadFile("DOCS/GUIDE.DOC"), before);
  // The refused run left its report; it is dropped so that it does not reach another test.
  platform::TakeEndReports();
}

TEST_F(ConvertTest, ArgumentsAnswerTheFirstQuestionsAndTheRestAreAsked) {
  t.WriteFile("TEXT/GUIDE.TXT", Lines(3));
  // The source from the command line, the description and folder typed; the long
  // description of a script is not cut to the 60 characters a typed field takes.
  EXPECT_THROW(RunConvert(t.platform(), {"TEXT/GUIDE.TXT"}), ScriptExhausted);
  EXPECT_EQ(t.Row(4), ": TEXT/GUIDE.TXT");
  EXPECT_EQ(t.Row(7), "Enter A NAME or DESCRIPTION for the Document");
  t.Keys("'Guide' Enter 'DOCS' Enter");
  EXPECT_THROW(RunConvert(t.platform(), {"TEXT/GUIDE.TXT"}), ScriptExhausted);
  EXPECT_EQ(t.Row(15), "                   Finished - Press A Key To Continue");

  // A second platform has an empty DOCS; in the first one the GUIDE files now exist and would
  // bring up the replace question.
  TestPlatform two;
  std::filesystem::create_directories(two.Path("DOCS"));
  two.WriteFile("GUIDE.TXT", Lines(3));
  const std::string long_text(70, 'd');
  two.Keys("'" + long_text + "' Enter Enter");
  EXPECT_EQ(RunConvert(two.platform(), {"GUIDE.TXT", "DOCS"}), 0);
  // Of the 70 characters given, the catalogue entry keeps the first 65.
  EXPECT_EQ(EntryAt(two.ReadFile("docfiles.fv"), 1).description, long_text.substr(0, 65));
}

TEST_F(ConvertTest, TheFolderIsStoredWithBackslashesAndRelativeInsideTheInstallation) {
  t.WriteFile("GUIDE.TXT", Lines(2));
  std::filesystem::create_directories(t.Path("DOCS/SUB"));
  // Outside the installation (another drive): kept whole, with backslashes only.
  const std::filesystem::path elsewhere = t.dir() + "-elsewhere", outside = elsewhere / "SHARED";
  std::filesystem::create_directories(outside);
  t.env().Set("FV_DRIVE_D", elsewhere.string());
  // The cases cover an absolute host path, a closing slash, lower case that is stored in capitals,
  // the installation folder itself in two spellings (stored as ".\"), and a folder on another
  // drive.
  struct Case {
    std::string given, stored;
  } cases[] = {{t.Path("DOCS"), "DOCS\\"},
               {t.Path("DOCS/SUB") + "/", "DOCS\\SUB\\"},
               {"docs/sub", "DOCS\\SUB\\"},
               {t.dir(), ".\\"},
               {"C:\\", ".\\"},
               {"D:/SHARED", "D:\\SHARED\\"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    platform::TakeEndReports();
    ASSERT_EQ(RunConvert(t.platform(), {"GUIDE.TXT", c.given, "Guide"}), 0)
        << ::testing::PrintToString(platform::TakeEndReports());
    docstore::Catalogue catalogue;
    ASSERT_EQ(catalogue.Open(t.platform().fs), 0);
    // The document just converted is expected in the last record.
    const CatalogueEntry e = catalogue.Read(catalogue.Count() - 1);
    EXPECT_EQ(e.directory, c.stored);
    EXPECT_EQ(e.directory.find('/'), std::string::npos);
    // The document's files are removed below, so its entry must not stay behind as a live one.
    catalogue.MarkDeleted(catalogue.Count() - 1);
    catalogue.Close();
    // The next case makes the document anew.
    for (const std::filesystem::path& dir :
         {std::filesystem::path(t.dir()), std::filesystem::path(t.Path("DOCS")),
          std::filesystem::path(t.Path("DOCS/SUB")), outside}) {
      // Some cases share a folder. Files left over would make the next scripted run end with
      // status 1, since it replaces nothing without an answer.
      for (const char* name : {"GUIDE.DOC", "GUIDE.LNK", "GUIDE.LOC"}) {
        std::filesystem::remove(dir / name);
      }
    }
  }
  // This folder is not inside the platform's directory, so the test removes it itself.
  std::filesystem::remove_all(elsewhere);
}

TEST_F(ConvertTest, TwentyLinesMakeOneFrameThatIsItsOwnRing) {
  // Host line ends, and the Ctrl-Z with which DOS editors close a text.
  for (const std::string& source : {Lines(20, "\n"), Lines(20) + "\x1A\x1A"}) {
    SCOPED_TRACE(::testing::PrintToString(source.substr(source.size() - 4)));
    std::filesystem::remove_all(t.Path("DOCS"));
    std::filesystem::create_directories(t.Path("DOCS"));
    const std::string doc = ConvertGuide(source);
    ASSERT_EQ(doc.size(), 2u * kFrameSize);
    const FrameRecord f = FrameAt(doc, 1);
    EXPECT_EQ(f.line_count, 20);
    // With a single frame both links of the ring point back to it.
    EXPECT_EQ(f.prev_frame, 1);
    EXPECT_EQ(f.next_frame, 1);
    EXPECT_EQ(f.lines[19], "Line 20");
    EXPECT_EQ(t.ReadFile("DOCS/GUIDE.LOC").size(), 8u);
  }
}

TEST_F(ConvertTest, LinesAreCutCleanedAndNeverStartAFrame) {
  // A source line fills at most two frame lines, the first of 78 characters and the second of 80.
  // The 100 a's become 78 and 22; the 200-character line keeps 78 b's and 80 c's, and its last 42
  // characters are dropped.
  const std::string a100(100, 'a'), b200 = std::string(78, 'b') + std::string(122, 'c');
  // The literal is split after the escapes because \x takes every hex digit that follows: "\x10b"
  // would be read as one number. The tabs, the form feed and the other special bytes are removed,
  // not replaced by blanks, a line of blanks stays as an empty line, and "last" counts without a
  // line end.
  const std::string source = a100 + "\r\n" + b200 + "\r\n" +
                             "\tA\tB\r\n"
                             "trailing   \r\n"
                             "form\ffeed\r\n"
                             "a\x10"
                             "b\x11"
                             "c\xAE"
                             "d\xAF"
                             "e\xF0"
                             "f\x01g\r\n"
                             "   \r\n"
                             "last";
  const FrameRecord f = FrameAt(ConvertGuide(source), 1);
  const std::vector<std::string> want = {std::string(78, 'a'),
                                         std::string(22, 'a'),
                                         std::string(78, 'b'),
                                         std::string(80, 'c'),
                                         "AB",
                                         "trailing",
                                         "formfeed",
                                         "abcdefg",
                                         "",
                                         "last"};
  ASSERT_EQ(f.line_count, static_cast<int>(want.size()));
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(f.lines[i], want[i]) << "line " << i + 1;
  EXPECT_EQ(f.next_frame, 1);
}

TEST_F(ConvertTest, LongLineOnTheLastRowCarriesIntoTheNextFrame) {
  const std::string doc = ConvertGuide(Lines(19) + std::string(100, 'x') + "\r\n");
  ASSERT_EQ(doc.size(), 3u * kFrameSize);
  const FrameRecord f1 = FrameAt(doc, 1), f2 = FrameAt(doc, 2);
  EXPECT_EQ(f1.line_count, 20);
  EXPECT_EQ(f1.lines[19], std::string(78, 'x'));
  EXPECT_EQ(f2.line_count, 1);
  EXPECT_EQ(f2.lines[0], std::string(22, 'x'));
  // In a ring of two each frame is both the previous and the next of the other.
  EXPECT_EQ(f1.prev_frame, 2);
  EXPECT_EQ(f1.next_frame, 2);
  EXPECT_EQ(f2.prev_frame, 1);
  EXPECT_EQ(f2.next_frame, 1);
  EXPECT_EQ(t.ReadFile("DOCS/GUIDE.LOC").size(), 12u);
}

TEST_F(ConvertTest, EmptySourceGivesOneEmptyFrame) {
  const std::string doc = ConvertGuide("");
  ASSERT_EQ(doc.size(), 2u * kFrameSize);
  const FrameRecord f = FrameAt(doc, 1);
  // The frame holds one empty line and not zero lines, so even an empty document has something to
  // show.
  EXPECT_EQ(f.line_count, 1);
  EXPECT_EQ(f.lines[0], "");
  EXPECT_EQ(f.prev_frame, 1);
  EXPECT_EQ(f.next_frame, 1);
  EXPECT_EQ(t.ReadFile("DOCS/GUIDE.LOC"), std::string(8, '\0'));
}

TEST_F(ConvertTest, Utf8SourceBecomesCodePage437AndDosBytesStay) {
  // é Ä ─ in UTF-8, and « » which are link markers in code page 437.
  FrameRecord f = FrameAt(ConvertGuide("\xEF\xBB\xBF"
                                       "caf\xC3\xA9 \xC3\x84\xE2\x94\x80 "
                                       "\xC2\xABno link\xC2\xBB \xE2\x82\xAC\r\n"),
                          1);
  // The byte order mark leaves nothing behind, the three characters become 0x82, 0x8E and 0xC4,
  // the markers are removed as they are from a DOS text, and the euro sign, which code page 437
  // lacks, becomes a question mark.
  EXPECT_EQ(f.lines[0], "caf\x82 \x8E\xC4 no link ?");

  // Not UTF-8 (a lone 0x82): the bytes are the DOS code page already.
  std::filesystem::remove_all(t.Path("DOCS"));
  std::filesystem::create_directories(t.Path("DOCS"));
  f = FrameAt(ConvertGuide("caf\x82 \x8E\r\n"), 1);
  EXPECT_EQ(f.lines[0], "caf\x82 \x8E");
}

TEST_F(ConvertTest, Utf8CharacterAcrossTheDetectionsReadPieceIsStillUtf8) {
  // 65535 bytes of ASCII lines put the first byte of the é at the end of the first 64 KiB
  // piece and its second byte at the start of the next.
  std::string source;
  // 1310 lines of 50 bytes make 65500, and the line of y's adds 35, which gives 65535. The next
  // byte is therefore the last of the 65536 in the first piece.
  for (int i = 0; i < 1310; ++i) source += std::string(48, 'x') + "\r\n";
  source += std::string(33, 'y') + "\r\n";
  ASSERT_EQ(source.size(), 65535u);
  source += "\xC3\xA9\r\n";
  // Line 1312 is line 12 of frame 66.
  EXPECT_EQ(FrameAt(ConvertGuide(source), 66).lines[11], "\x82");
}

// The text is taken as ASCII until its first byte from 128 up, which may stand far into it or
// among the bytes a long line drops; the rest of the text then decides for all of it. Line
// ends and Ctrl-Z marks are found across the reads of a large source.
TEST_F(ConvertTest, TheKindOfTextIsFoundWhereItsFirstNonAsciiByteStands) {
  // 353,894 bytes, so the first byte from 128 up comes only after more than 256 KiB of plain
  // ASCII.
  const std::string ascii = Lines(30000);  // several reads of the source
  // Only 78 + 80 = 158 characters of such a line are kept, so a byte after the 300 z's never
  // reaches the document, yet it must still help to decide how the following lines are read.
  const std::string dropped = std::string(300, 'z');
  // The "e" after a byte escape is written \x65 because a plain e would be taken as another hex
  // digit. In the split case the CR is byte 262144 and the LF opens the next 256 KiB. Of the
  // Ctrl-Z marks at the end, 512 vanish as a closing run; with 513 one is left over as a line,
  // which is empty once the mark itself is removed.
  struct Case {
    const char* what;
    std::string source;
    std::vector<std::string> last_lines;  // the document's last lines, in order
  } cases[] = {
      {"UTF-8 after a long ASCII text",
       ascii + "gr\xC3\xBC\xC3\x9F\x65\r\n",
       {"Line 30000", "gr\x81\xE1\x65"}},
      {"DOS bytes after a long ASCII text",
       ascii + "gr\x81\xE1\x65\r\n",
       {"Line 30000", "gr\x81\xE1\x65"}},
      {"UTF-8 only where a long line is cut",
       dropped + "\xC3\xBC\r\n\xC3\xA4\r\n",
       {std::string(78, 'z'), std::string(80, 'z'), "\x84"}},
      {"DOS bytes only where a long line is cut",
       dropped + "\x81\r\n\xC3\r\n",
       {std::string(78, 'z'), std::string(80, 'z'), "\xC3"}},
      {"CR LF split by a read, Ctrl-Z marks after the last line",
       std::string(262143, 'a') + "\r\nlast\r\n" + std::string(512, '\x1A'),
       {std::string(80, 'a'), "last"}},
      {"a Ctrl-Z mark more than a closing run is a line",
       "one\r\n" + std::string(513, '\x1A'),
       {"one", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(t.Path("DOCS"));
    std::filesystem::create_directories(t.Path("DOCS"));
    const std::string doc = ConvertGuide(c.source);
    std::vector<std::string> lines;
    for (size_t n = 1; n < doc.size() / kFrameSize; ++n) {
      const FrameRecord f = FrameAt(doc, static_cast<int>(n));
      // Only the first line_count lines of a frame belong to the text.
      lines.insert(lines.end(), f.lines.begin(), f.lines.begin() + f.line_count);
    }
    // Protects the step back from the end in the comparison below.
    ASSERT_GE(lines.size(), c.last_lines.size());
    EXPECT_EQ(std::vector<std::string>(
                  lines.end() - static_cast<std::ptrdiff_t>(c.last_lines.size()), lines.end()),
              c.last_lines);
  }
}

// A run killed before its entry is on the disk must leave no file of the document's names:
// when the catalogue is written, none exists yet, and the link file made as the test of the
// folder takes its name afterwards.
TEST_F(ConvertTest, NoFileOfTheDocumentsNamesBeforeItsEntry) {
  std::vector<std::string> seen;
  // The hook serves as a probe here: it looks at the folder at the moment the catalogue is
  // written, and returns a fault without an error so that the operation goes ahead.
  t.platform().fs.SetFaultHook([&](platform::FileOperation op, const std::string& name) {
    if (op == platform::FileOperation::kWrite && name == docstore::kCatalogueName) {
      for (const char* ext : {"LNK", "DOC", "LOC"}) {
        if (t.Exists(std::string("DOCS/GUIDE.") + ext)) seen.push_back(ext);
      }
    }
    return platform::FileFault{};
  });
  ConvertGuide(Lines(45));
  // The hook holds a reference to a local variable, so it is taken out as soon as the run is over.
  t.platform().fs.SetFaultHook(nullptr);
  EXPECT_EQ(seen, std::vector<std::string>{});
  EXPECT_EQ(t.ReadFile("DOCS/GUIDE.LNK"), "0\r\n");
  size_t files = 0;
  for ([[maybe_unused]] const auto& f : std::filesystem::directory_iterator(t.Path("DOCS"))) {
    ++files;
  }
  EXPECT_EQ(files, 3u);  // the passing name is gone
}

TEST_F(ConvertTest, Utf8Detection) {
  EXPECT_TRUE(IsUtf8Text("caf\xC3\xA9"));
  // Text without a byte from 128 up is the same in both encodings, so the answer is true only when
  // at least one longer sequence is present and all of them are valid.
  EXPECT_FALSE(IsUtf8Text("plain ascii"));
  EXPECT_FALSE(IsUtf8Text("caf\x82"));
  EXPECT_FALSE(IsUtf8Text("\xC0\xAF"));      // overlong
  EXPECT_FALSE(IsUtf8Text("\xED\xA0\x80"));  // surrogate
  EXPECT_FALSE(IsUtf8Text("\xC3"));          // cut short
  EXPECT_TRUE(IsUtf8Text("\xF0\x9F\x98\x80"));
}

TEST_F(ConvertTest, DeletedRecordIsReusedOtherwiseTheEntryIsAppended) {
  using testing::MakeEntry;
  // The header takes record 0, so entries[i] is record i + 1 and the deleted one is record 4.
  std::vector<CatalogueEntry> entries = {
      MakeEntry("One", "", "1"), MakeEntry("Two", "", "2"), MakeEntry("Three", "", "3"),
      MakeEntry("DELETED", "OLD\\", "4"), MakeEntry("Five", "", "5")};
  testing::WriteCatalogue(t, entries);
  ConvertGuide(Lines(3));
  std::string cat = t.ReadFile("docfiles.fv");
  // Still the header and five entries: the new document took over record 4, and the one after it
  // is untouched.
  ASSERT_EQ(cat.size(), 6u * kEntrySize);
  EXPECT_EQ(EntryAt(cat, 4).description, "Guide");
  EXPECT_EQ(EntryAt(cat, 4).frame_file, "GUIDE.DOC");
  EXPECT_EQ(EntryAt(cat, 5), entries[4]);

  // "Deleted" in other case is a live document for the converter.
  entries[3].description = "Deleted";
  testing::WriteCatalogue(t, entries);
  // The first run left the GUIDE files in place, hence the y for the replace question before the
  // Enter that closes "Finished".
  t.Keys("'C:\\TEXT\\GUIDE.TXT' Enter 'Guide' Enter 'C:\\DOCS' Enter y Enter");
  EXPECT_EQ(RunConvert(t.platform(), {}), 0);
  cat = t.ReadFile("docfiles.fv");
  // The catalogue was written afresh with five entries, so the new one makes seven records and
  // stands in record 6.
  ASSERT_EQ(cat.size(), 7u * kEntrySize);
  EXPECT_EQ(EntryAt(cat, 4).description, "Deleted");
  EXPECT_EQ(EntryAt(cat, 6).description, "Guide");
}

TEST_F(ConvertTest, EmptyCatalogueFileGetsItsHeader) {
  t.WriteFile("docfiles.fv", "");
  ConvertGuide(Lines(3));
  const std::string cat = t.ReadFile("docfiles.fv");
  // The same result as for a missing catalogue: an empty file must not get its entry at record 0,
  // where the header belongs.
  ASSERT_EQ(cat.size(), 822u);
  EXPECT_EQ(EntryAt(cat, 0), docstore::CatalogueHeader());
  EXPECT_EQ(EntryAt(cat, 1).description, "Guide");
}

TEST_F(ConvertTest, SourceThatCannotBeOpenedIsReportedAndAskedAgain) {
  const struct {
    const char* path;
    const char* message;
  } cases[] = {
      {"C:\\TEXT\\NONE.TXT", "File Not Found - Press A Key"},
      {"C:\\NOWHERE\\GUIDE.TXT", "Path Not Found - Press A Key"},
      {"Q:\\GUIDE.TXT", "Path Not Found - Press A Key"},
      {"C:\\TEXT\\SUB", "Access Denied - Press A Key"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // A new platform for each case, so that neither the screen nor queued keys carry over.
    TestPlatform u;
    std::filesystem::create_directories(u.Path("TEXT/SUB"));
    u.Keys(std::string("'") + c.path + "' Enter");
    EXPECT_THROW(RunConvert(u.platform(), {}), ScriptExhausted);
    EXPECT_EQ(u.Row(4), std::string(": ") + c.message) << u.Screen();
    // The message starts at column 3, after ": ", and the cursor waits right behind its last
    // character.
    EXPECT_EQ(u.CursorCol(), 3 + static_cast<int>(std::string(c.message).size()));
  }
  // The codes a host file system rarely gives, and one without a message of its own.
  const struct {
    int error;
    const char* message;
  } codes[] = {
      {EBADF, "Invalid File Name - Press A Key"},
      {EROFS, "Disk Is Write Protected - Press A Key"},
      {ENXIO, "Drive Not Ready - Press A Key"},
      {EMFILE, "Error: 4"},
  };
  for (const auto& c : codes) {
    SCOPED_TRACE(c.message);
    TestPlatform u;
    u.WriteFile("GUIDE.TXT", Lines(2));
    u.platform().fs.SetFaultHook([&](platform::FileOperation op, const std::string& name) {
      // Only the opening of the source fails; a fault on every operation would also hit the other
      // files the program uses.
      const bool source = op == platform::FileOperation::kOpen && name.ends_with("GUIDE.TXT");
      return platform::FileFault{source ? c.error : 0};
    });
    u.Keys("'GUIDE.TXT' Enter");
    EXPECT_THROW(RunConvert(u.platform(), {}), ScriptExhausted);
    u.platform().fs.SetFaultHook(nullptr);
    EXPECT_EQ(u.Row(4), std::string(": ") + c.message) << u.Screen();
    // The message stands in the field itself and is silent, unlike the one for a catalogue that
    // cannot be written, which beeps once.
    EXPECT_EQ(u.beeps(), 0);
  }
  // After a key the field is empty again; an empty answer ends without a file written.
  t.Keys("'C:\\TEXT\\NONE.TXT' Enter x Enter");
  EXPECT_EQ(RunConvert(t.platform(), {}), 0);
  EXPECT_EQ(t.KeysLeft(), 0u);
  EXPECT_FALSE(t.Exists("docfiles.fv"));
}

TEST_F(ConvertTest, MissingDirectoryIsInvalidPathAndAskedAgain) {
  t.WriteFile("TEXT/GUIDE.TXT", Lines(2));
  t.Keys("'C:\\TEXT\\GUIDE.TXT' Enter 'Guide' Enter 'C:\\NODIR' Enter");
  RunUntilWaiting();
  EXPECT_EQ(t.Row(12), ": Invalid Path - Press A Key") << t.Screen();
  EXPECT_FALSE(t.Exists("docfiles.fv"));

  TestPlatform u;
  std::filesystem::create_directories(u.Path("DOCS"));
  u.WriteFile("TEXT/GUIDE.TXT", Lines(2));
  // The x only closes the message and must not turn up in the new answer. The folder is typed with
  // its closing backslash, which must not be doubled in the entry.
  u.Keys("'C:\\TEXT\\GUIDE.TXT' Enter 'Guide' Enter 'C:\\NODIR' Enter x 'C:\\DOCS\\' Enter Enter");
  EXPECT_EQ(RunConvert(u.platform(), {}), 0);
  EXPECT_EQ(EntryAt(u.ReadFile("docfiles.fv"), 1).directory, "DOCS\\");
  EXPECT_TRUE(u.Exists("DOCS/GUIDE.DOC"));
}

TEST_F(ConvertTest, EmptyAnswersEndWithoutTouchingAnyFile) {
  t.WriteFile("TEXT/GUIDE.TXT", Lines(2));
  // One script for each question at which the user can leave; at the folder, Esc counts as an
  // empty answer.
  for (const char* keys : {"Enter", "'C:\\TEXT\\GUIDE.TXT' Enter Enter",
                           "'C:\\TEXT\\GUIDE.TXT' Enter 'Guide' Enter Esc"}) {
    SCOPED_TRACE(keys);
    t.Keys(keys);
    EXPECT_EQ(RunConvert(t.platform(), {}), 0);
    EXPECT_EQ(t.KeysLeft(), 0u);
    EXPECT_FALSE(t.Exists("docfiles.fv"));
    EXPECT_TRUE(std::filesystem::is_empty(t.Path("DOCS")));
    EXPECT_EQ(t.Row(1), "");
  }
}

TEST_F(ConvertTest, SourceIsNeverOverwrittenByItsOwnDocument) {
  // One case for each file the converter writes. The lower-case name shows that the comparison
  // with GUIDE.LNK ignores case.
  for (const char* name : {"GUIDE.DOC", "guide.lnk", "GUIDE.LOC"}) {
    SCOPED_TRACE(name);
    TestPlatform u;
    std::filesystem::create_directories(u.Path("DOCS"));
    const std::string source = Lines(30);
    u.WriteFile(std::string("DOCS/") + name, source);
    u.Keys(std::string("'C:\\DOCS\\") + name + "' Enter 'Guide' Enter 'C:\\DOCS' Enter");
    EXPECT_THROW(RunConvert(u.platform(), {}), ScriptExhausted);
    EXPECT_EQ(u.Row(12), ": The Source File Would Be Overwritten - Press A Key") << u.Screen();
    // Again: the message's key, then no directory.
    u.Keys(std::string("'C:\\DOCS\\") + name + "' Enter 'Guide' Enter 'C:\\DOCS' Enter x Enter");
    // After the message the folder is asked again, and the empty answer ends the program normally,
    // with status 0.
    EXPECT_EQ(RunConvert(u.platform(), {}), 0);
    EXPECT_EQ(u.ReadFile(std::string("DOCS/") + name), source);
    EXPECT_FALSE(u.Exists("docfiles.fv"));
  }
}

TEST_F(ConvertTest, ExistingDocumentFilesAreReplacedOnlyWhenConfirmed) {
  t.WriteFile("DOCS/GUIDE.DOC", "edited by hand");
  t.WriteFile("TEXT/GUIDE.TXT", Lines(2));
  t.Keys("'C:\\TEXT\\GUIDE.TXT' Enter 'Guide' Enter 'C:\\DOCS' Enter");
  RunUntilWaiting();
  // The question is exactly 58 characters long including its closing blank, so the cursor must
  // stand in column 59. Text is used because Row would drop that blank.
  EXPECT_EQ(t.Text(1, 12, 58), ": GUIDE.DOC Exists - Replace The Document's Files (y/n) ? ")
      << t.Screen();
  EXPECT_EQ(t.CursorCol(), 59);

  // After n the folder is asked again, so the last Enter is an empty answer that ends the run;
  // after y below, it closes "Finished".
  t.Keys("'C:\\TEXT\\GUIDE.TXT' Enter 'Guide' Enter 'C:\\DOCS' Enter n Enter");
  EXPECT_EQ(RunConvert(t.platform(), {}), 0);
  EXPECT_EQ(t.ReadFile("DOCS/GUIDE.DOC"), "edited by hand");
  EXPECT_FALSE(t.Exists("docfiles.fv"));

  t.Keys("'C:\\TEXT\\GUIDE.TXT' Enter 'Guide' Enter 'C:\\DOCS' Enter y Enter");
  EXPECT_EQ(RunConvert(t.platform(), {}), 0);
  EXPECT_EQ(t.ReadFile("DOCS/GUIDE.DOC").size(), 2u * kFrameSize);
}

TEST_F(ConvertTest, CatalogueThatCannotBeWrittenEndsBeforeAnyFileIsMade) {
  // A folder in the catalogue's place opens for nothing, as a read-only file would.
  std::filesystem::create_directories(t.Path("docfiles.fv"));
  t.WriteFile("TEXT/GUIDE.TXT", Lines(2));
  // The catalogue is tested as soon as the source is accepted, so the user does not answer the
  // other two questions in vain.
  t.Keys("'C:\\TEXT\\GUIDE.TXT' Enter");
  RunUntilWaiting();
  EXPECT_TRUE(t.ScreenHas("Can't Write DOCFILES.FV - Press A Key")) << t.Screen();
  EXPECT_EQ(t.beeps(), 1);
  // Here the key does not lead back to a question: the program ends after it.
  t.Keys("'C:\\TEXT\\GUIDE.TXT' Enter x");
  EXPECT_EQ(RunConvert(t.platform(), {}), 0);
  EXPECT_TRUE(std::filesystem::is_empty(t.Path("DOCS")));
}

}  // namespace
}  // namespace fv::convert
