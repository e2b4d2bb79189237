// The editing session through fvnew and fvedit: the files a session leaves, the status line
// and bottom row, the moves between frames, appending frames and quitting.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "docstore/catalogue.h"
#include "docstore/records.h"
#include "docstore/registration.h"
#include "editor/editor.h"
#include "editor/editor_scenario.h"
#include "platform/program.h"
#include "support/docstore_fixtures.h"
#include "support/test_platform.h"

namespace fv::editor {
namespace {

using testing::FixtureFrame;
using testing::TestPlatform;

// The editing screen's row 2 is compared with 79 of these, while the question and chooser screens
// are compared with 80, so the two widths must not be merged.
const std::string kSeparator79(79, '\xC4');

// The status line of code 0 with the given indicators at their columns.
std::string StatusLine(bool insert, bool last_frame) {
  // The row is padded to 80 first so that both replacements fall inside the string. Offsets count
  // from 0 and screen columns from 1: offset 59 is column 60, where other tests read LastFrame
  // with Text(60, 1, 9). Trailing blanks are cut again because Row() is compared without them;
  // with both flags false the result is " Edit Mode", ten characters.
  std::string row = " Edit Mode ";
  row.resize(80, ' ');
  if (insert) row.replace(15, 6, "Insert");
  if (last_frame) row.replace(59, 9, "LastFrame");
  return row.substr(0, row.find_last_not_of(' ') + 1);
}

std::vector<FixtureFrame> Frames(int n) {
  // Frame numbers start at 1, as record 0 of a frame file is the header frame. Element k - 1 of
  // the result therefore becomes frame k, with the one line "Frame k text".
  std::vector<FixtureFrame> frames;
  for (int k = 1; k <= n; ++k) frames.push_back({{"Frame " + std::to_string(k) + " text"}});
  return frames;
}

TEST(NewDocumentTest, TypedLineAndQuitLeaveTheFilesOfANewDocument) {
  TestPlatform tp;
  // The Enter after the description's own takes the default directory unchanged. KeysLeft() being
  // 0 afterwards shows that the session ended on the script's last key and not at an earlier one.
  tp.Keys("'My Notes' Enter Enter 'Hello' F10 y");
  EXPECT_EQ(RunNew(tp.platform(), {}), 0) << tp.Screen();
  EXPECT_EQ(tp.KeysLeft(), 0u);

  // 822 bytes are two catalogue records of 411: the header record and the new document's.
  EXPECT_EQ(tp.ReadFile("docfiles.fv").size(), 822u);
  const std::string doc = tp.ReadFile("1.DOC");
  ASSERT_EQ(doc.size(), 2u * docstore::kFrameRecordSize);
  const docstore::FrameRecord f = StoredFrame(tp, 1);
  EXPECT_EQ(f.line_count, 1);
  // The frames form a ring through prev_frame and next_frame, so the only frame is its own
  // neighbour on both sides.
  EXPECT_EQ(f.prev_frame, 1);
  EXPECT_EQ(f.next_frame, 1);
  EXPECT_EQ(f.lines[0], "Hello");
  EXPECT_EQ(tp.ReadFile("1.LNK"), "0\r\n");
  // The location file holds a four-byte number for each frame record, the header's included: two
  // records make 8 bytes.
  EXPECT_EQ(tp.ReadFile("1.LOC"), std::string(8, '\0'));
  // The program ends on a cleared screen.
  EXPECT_EQ(tp.Row(1), "");
}

docstore::CatalogueEntry StoredEntry(const TestPlatform& tp, size_t n) {
  const std::string cat = tp.ReadFile("docfiles.fv");
  // Record n ends at byte (n + 1) * kCatalogueRecordSize, so this check keeps DecodeEntry from
  // reading past the string. A function that returns a value cannot use ASSERT_*, hence the
  // recorded failure and an empty entry, which lets the caller's own comparisons go on.
  if (cat.size() < (n + 1) * docstore::kCatalogueRecordSize) {
    ADD_FAILURE() << "no record " << n;
    return {};
  }
  return docstore::DecodeEntry(
      reinterpret_cast<const uint8_t*>(cat.data() + n * docstore::kCatalogueRecordSize));
}

TEST(NewDocumentTest, NoCatalogueAndAChosenDirectoryGiveDocumentOneThere) {
  TestPlatform tp;
  std::filesystem::create_directory(tp.Path("DOCS"));
  tp.Keys("'Guide' Enter 'C:\\DOCS' Enter 'Hello' F10 y");
  EXPECT_EQ(RunNew(tp.platform(), {}), 0) << tp.Screen();
  EXPECT_EQ(tp.KeysLeft(), 0u);
  // The header record and record 1.
  ASSERT_EQ(tp.ReadFile("docfiles.fv").size(), 822u);
  // Its number is its base name, the frame file that name + ".DOC", the start frame 1.
  // A folder inside the installation is stored relative to it.
  EXPECT_TRUE(StoredEntry(tp, 1) == testing::MakeEntry("Guide", "DOCS\\", "1"));
  EXPECT_EQ(StoredEntry(tp, 0).description.substr(0, 18), "Document Files for");
  // Records 0 (the header frame) and 1 in the chosen directory, nothing beside the catalogue.
  ASSERT_EQ(tp.ReadFile("DOCS/1.DOC").size(), 2u * docstore::kFrameRecordSize);
  // Record 0 lies outside the ring: both of its neighbours are 0, while real frames count from 1.
  const docstore::FrameRecord header = StoredFrame(tp, 0, "DOCS/1.DOC");
  EXPECT_EQ(header.line_count, 6);
  EXPECT_EQ(header.lines[0], std::string(80, ' '));
  EXPECT_EQ(header.lines[2], "     This document was created with");
  // Only the first 14 characters are compared, five blanks, the name and one blank; what follows
  // them on the line is left open.
  EXPECT_EQ(header.lines[4].substr(0, 14), "     Folivane ");
  EXPECT_EQ(header.prev_frame, 0);
  EXPECT_EQ(header.next_frame, 0);
  EXPECT_EQ(StoredFrame(tp, 1, "DOCS/1.DOC").lines[0], "Hello");
  EXPECT_EQ(tp.ReadFile("DOCS/1.LOC"), std::string(8, '\0'));
  EXPECT_EQ(tp.ReadFile("DOCS/1.LNK"), "0\r\n");
  EXPECT_FALSE(tp.Exists("1.DOC"));
  EXPECT_FALSE(tp.Exists("1.LOC"));
}

TEST(NewDocumentTest, TheFieldsTakeSixtyFiveAndSixtyCharacters) {
  TestPlatform tp;
  const std::string folder(57, 'D');  // C:\ and these make 60 characters
  std::filesystem::create_directory(tp.Path(folder));
  tp.Keys("'" + std::string(70, 'n') + "' Enter 'C:\\" + folder + "XYZ' Enter F10 y");
  EXPECT_EQ(RunNew(tp.platform(), {}), 0) << tp.Screen();
  EXPECT_EQ(tp.KeysLeft(), 0u);
  const docstore::CatalogueEntry e = StoredEntry(tp, 1);
  EXPECT_EQ(e.description, std::string(65, 'n'));
  EXPECT_EQ(e.directory, folder + "\\");
  EXPECT_TRUE(tp.Exists(folder + "/1.DOC"));
}

TEST(NewDocumentTest, ADeletedRecordIsReusedAndAFrameFileOfItsNameEditedAsItStands) {
  // The record is freed by its description alone: the entry keeps its directory and base name, and
  // its files stay on the disk. The new document gets the same directory and, from record number
  // 2, the same base name, so its path meets the old 2.DOC.
  TestPlatform tp;
  // Record 2 was deleted; its old files 2.DOC (two frames, a link) and 2.LOC are still there.
  testing::FixtureDocument old;
  old.directory = "DOCS\\";
  old.base_name = "2";
  old.frames = {FixtureFrame{{"Old one " + testing::TextLinkMarkup("go")}},
                FixtureFrame{{"Old two"}}};
  old.links = {{1, {docstore::TextLinkLine(1, "go", 2)}}};
  docstore::CatalogueEntry gone = testing::WriteDocument(tp, old);
  gone.description = docstore::kDeleted;
  testing::WriteCatalogue(
      tp, {testing::MakeEntry("First", "", "1"), gone, testing::MakeEntry("Third", "", "3")});
  // A header frame of its own shows whether fvnew wrote one.
  std::string doc = tp.ReadFile("DOCS/2.DOC");
  // Eleven bytes go in for eleven, the byte 0x0A and ten characters, so the later records keep
  // their offsets and the size check below still means something.
  doc.replace(0, 11, std::string("\x0A") + "Old header");
  tp.WriteFile("DOCS/2.DOC", doc);

  tp.Keys("'Second' Enter 'DOCS' Enter 'New' F10 y");
  EXPECT_EQ(RunNew(tp.platform(), {}), 0) << tp.Screen();
  EXPECT_EQ(tp.KeysLeft(), 0u);
  // The header and three entries, as many as before: the new document went into record 2 and
  // nothing was appended. Third keeps its number, which is also the number its files are named by.
  EXPECT_EQ(tp.ReadFile("docfiles.fv").size(), 4u * docstore::kCatalogueRecordSize);
  EXPECT_TRUE(StoredEntry(tp, 2) == testing::MakeEntry("Second", "DOCS\\", "2"));
  EXPECT_EQ(StoredEntry(tp, 3).description, "Third");

  // The old file is used as it stands: its header stays, frame 1 is the session's frame.
  const std::string after = tp.ReadFile("DOCS/2.DOC");
  // An unchanged size means that the record of old frame 2 is still in the file. Frame 1
  // nevertheless becomes a ring of its own, with both neighbours 1, so the old frame is not
  // reached from it.
  ASSERT_EQ(after.size(), doc.size());
  EXPECT_EQ(after.substr(0, docstore::kFrameRecordSize), doc.substr(0, docstore::kFrameRecordSize));
  const docstore::FrameRecord one = StoredFrame(tp, 1, "DOCS/2.DOC");
  EXPECT_EQ(one.lines[0], "New");
  EXPECT_EQ(one.line_count, 1);
  EXPECT_EQ(one.prev_frame, 1);
  EXPECT_EQ(one.next_frame, 1);
  // 2.LOC is made anew for frames 0 and 1; the session without links writes 2.LNK as "0".
  EXPECT_EQ(tp.ReadFile("DOCS/2.LOC"), std::string(8, '\0'));
  EXPECT_EQ(tp.ReadFile("DOCS/2.LNK"), "0\r\n");
}

TEST(NewDocumentTest, ScreensOfTheQuestionsAndTheNewSession) {
  TestPlatform tp;
  // The script stops short of the end on purpose. When the program asks for a key and none is
  // left, ScriptExhausted is thrown, and the screen stays as it was at that moment for the checks
  // that follow.
  tp.Keys("'My Notes' Enter");
  EXPECT_THROW(RunNew(tp.platform(), {}), testing::ScriptExhausted);
  EXPECT_EQ(tp.Row(1), "Create New Document");
  EXPECT_EQ(tp.Row(2), std::string(80, '\xC4'));
  EXPECT_EQ(tp.Row(3), "Enter a NON-DOS Name or Description of the Document");
  EXPECT_EQ(tp.Row(4), ": My Notes");
  EXPECT_EQ(tp.Row(6), "Enter the PATH (Directory) of where you want the Document to be");
  // The current directory is the default, in its relative form, the cursor after it.
  EXPECT_EQ(tp.Row(7), ": .\\");
  // The colon, the blank, the dot and the backslash fill columns 1 to 4, which puts the cursor on
  // column 5.
  EXPECT_EQ(tp.CursorCol(), 5);
  EXPECT_EQ(tp.CursorRow(), 7);

  TestPlatform tp2;
  tp2.Keys("'My Notes' Enter Enter");
  EXPECT_THROW(RunNew(tp2.platform(), {}), testing::ScriptExhausted);
  EXPECT_EQ(tp2.Row(1), StatusLine(true, true));
  // Attr takes the column before the row. The label " Edit Mode " is eleven characters with its
  // blanks, so column 12 is the first one past the reversed part.
  EXPECT_EQ(tp2.Attr(1, 1), kReverse);
  EXPECT_EQ(tp2.Attr(12, 1), kNormal);
  EXPECT_EQ(tp2.Row(2), kSeparator79);
  EXPECT_EQ(tp2.Row(24), EditingBottomRow(1));
  EXPECT_EQ(tp2.CursorCol(), 1);
  EXPECT_EQ(tp2.CursorRow(), 3);
}

TEST(NewDocumentTest, EmptyDescriptionEndsWithoutACatalogue) {
  TestPlatform tp;
  // Leaving the description empty ends the program with 0 before anything is written; a catalogue
  // made earlier than this question would fail the check on docfiles.fv.
  tp.Keys("Esc");
  EXPECT_EQ(RunNew(tp.platform(), {}), 0);
  EXPECT_FALSE(tp.Exists("docfiles.fv"));
}

TEST(NewDocumentTest, MissingDirectoryAsksAgainAndKeepsTheEntryOfThatAttempt) {
  TestPlatform tp;
  // The first character typed drops the default directory.
  tp.Keys("'Guide' Enter 'C:\\NOWHERE' Enter");
  EXPECT_THROW(RunNew(tp.platform(), {}), testing::ScriptExhausted);
  EXPECT_TRUE(tp.ScreenHas("Path Not Found - Press A Key")) << tp.Screen();
  // The header and one entry: the record is written before the directory is found missing, and the
  // failed attempt does not take it back.
  EXPECT_EQ(tp.ReadFile("docfiles.fv").size(), 2u * docstore::kCatalogueRecordSize);
}

TEST(EditDocumentTest, ThreeFramesFromStartFrameTwo) {
  TestPlatform tp;
  // The last argument is the document's start frame. Starting on 2 of 3 leaves a frame on either
  // side, so the first screen shows that the start frame was used and not simply frame 1.
  InstallDocument(tp, Frames(3), {}, 2);
  EditUntilIdle(tp, "");
  EXPECT_EQ(BodyRow(tp, 1), "Frame 2 text");
  EXPECT_EQ(tp.Row(24).substr(0, 8), "Frame: 2");
  EXPECT_EQ(tp.Row(1), StatusLine(true, false));

  TestPlatform tp2;
  InstallDocument(tp2, Frames(3), {}, 2);
  EditUntilIdle(tp2, "PgDn");
  EXPECT_EQ(BodyRow(tp2, 1), "Frame 3 text");
  EXPECT_EQ(tp2.Row(1), StatusLine(true, true));

  // PgDn on the last frame does nothing; Ctrl-Enter appends frame 4.
  TestPlatform tp3;
  InstallDocument(tp3, Frames(3), {}, 2);
  EditToEnd(tp3, "PgDn PgDn C-Enter F10 y");
  // Five locations are the header's and those of frames 1 to 4. The second PgDn added nothing;
  // only Ctrl-Enter did.
  EXPECT_EQ(StoredLocations(tp3).size(), 5u);
  EXPECT_EQ(StoredFrame(tp3, 1).prev_frame, 4);
  EXPECT_EQ(StoredFrame(tp3, 4).next_frame, 1);
  EXPECT_EQ(StoredFrame(tp3, 4).prev_frame, 3);
  EXPECT_EQ(StoredFrame(tp3, 3).next_frame, 4);
  EXPECT_EQ(StoredFrame(tp3, 2).lines[0], "Frame 2 text");
}

TEST(EditDocumentTest, NewFrameFromTheMiddleAndTheRingAfterQuitting) {
  TestPlatform tp;
  InstallDocument(tp, Frames(3), {}, 2);
  // The new frame goes behind the last one, not behind the current one. From frame 2 of 3 it
  // becomes number 4, between 3 and 1 in the ring, and frame 2 keeps its neighbours.
  EditUntilIdle(tp, "C-Enter");
  EXPECT_EQ(tp.Row(24).substr(0, 8), "Frame: 4");
  EXPECT_EQ(BodyRow(tp, 1), "");
  EXPECT_EQ(tp.Text(60, 1, 9), "LastFrame");

  TestPlatform tp2;
  InstallDocument(tp2, Frames(3), {}, 2);
  EditToEnd(tp2, "C-Enter F10 y");
  EXPECT_EQ(StoredFrame(tp2, 3).next_frame, 4);
  EXPECT_EQ(StoredFrame(tp2, 1).prev_frame, 4);
  EXPECT_EQ(StoredFrame(tp2, 4).next_frame, 1);
  EXPECT_EQ(StoredFrame(tp2, 4).prev_frame, 3);
  EXPECT_EQ(StoredLocations(tp2), std::vector<int32_t>(5, 0));
}

TEST(EditDocumentTest, FrameMovesAndTheirIndicators) {
  struct Case {
    const char* keys;
    const char* body_row_1;
    const char* frame;
    bool last_frame_shown;
  };
  // Each case starts afresh on frame 2 of three. Because the start frame is not 1, the case with
  // C-PgUp can tell a jump to the start frame from a jump to frame 1.
  const Case cases[] = {
      {"PgUp", "Frame 1 text", "Frame: 1", false},
      {"PgUp PgUp", "Frame 1 text", "Frame: 1", false},  // PgUp on frame 1 does nothing
      {"C-PgDn", "Frame 3 text", "Frame: 3", true},
      {"C-PgDn C-PgUp", "Frame 2 text", "Frame: 2", false},  // to the start frame
      {"C-PgDn PgUp", "Frame 2 text", "Frame: 2", false},
      // PgDn onto the last frame shows LastFrame; PgDn there does nothing; Ctrl-Enter then
      // appends frame 4, shown empty with LastFrame.
      {"PgDn", "Frame 3 text", "Frame: 3", true},
      {"PgDn PgDn", "Frame 3 text", "Frame: 3", true},
      {"PgDn PgDn C-Enter", "", "Frame: 4", true},
  };
  for (const Case& c : cases) {
    TestPlatform tp;
    InstallDocument(tp, Frames(3), {}, 2);
    EditUntilIdle(tp, c.keys);
    EXPECT_EQ(BodyRow(tp, 1), c.body_row_1) << c.keys;
    EXPECT_EQ(tp.Row(24).substr(0, 8), c.frame) << c.keys;
    EXPECT_EQ(tp.Text(60, 1, 9) == "LastFrame", c.last_frame_shown) << c.keys;
  }
}

TEST(EditDocumentTest, QuitAnsweredNoGoesOnAndInsToggleShowsOnTheStatusLine) {
  TestPlatform tp;
  InstallDocument(tp, Frames(1));
  // The n answers the question and is not typed into the text. With a single frame LastFrame stays
  // on, so only the Insert indicator may change.
  EditUntilIdle(tp, "F10 n Ins");
  EXPECT_EQ(tp.Row(1), StatusLine(false, true));
  TestPlatform tp2;
  InstallDocument(tp2, Frames(1));
  EditUntilIdle(tp2, "F10");
  EXPECT_EQ(tp2.Row(1), "Quit Editing (y/n) ?");
  // After n the typing goes on where it was; a capital Y ends the session.
  TestPlatform tp3;
  InstallDocument(tp3, Frames(1));
  EditToEnd(tp3, "'a' F10 n 'b' F10 Y");
  // Insert mode is on at the start and the cursor stands before the old text, so a and b go in
  // front of it. Had the question moved the cursor, b would not follow a directly.
  EXPECT_EQ(StoredFrame(tp3, 1).lines[0], "abFrame 1 text");
}

// A block cut for a move lives only in the session: F10 (and Quit on the menu bar) asks
// before it is lost. n goes back to editing with the block still ready, y ends as a quit.
TEST(EditDocumentTest, QuitWithACutBlockNotPlacedAsksFirst) {
  const std::vector<testing::FixtureFrame> frames = {testing::FixtureFrame{{"one", "two", "three"}},
                                                     testing::FixtureFrame{{"other"}}};
  // The block starts on line two and is closed after one Down, on line three, which is not part of
  // it. The m then cuts it for a move, so "two" alone is gone from the frame and "three" moves up
  // to row 2.
  const std::string cut = "Down C-k b Down C-k k m ";
  for (const char* quit : {"F10", "Esc Left Enter"}) {
    SCOPED_TRACE(quit);
    TestPlatform tp;
    InstallDocument(tp, frames);
    EditUntilIdle(tp, cut + quit);
    EXPECT_EQ(tp.Row(1), "A Cut Block Is Not Placed - Quit Anyway (y/n) ?") << tp.Screen();
  }

  // n: editing goes on, the block goes in with Ctrl-K V and then F10 asks as always.
  TestPlatform no;
  InstallDocument(no, frames);
  EditUntilIdle(no, cut + "F10 n");
  EXPECT_EQ(no.Row(1), StatusLine(true, false));
  EXPECT_EQ(BodyRow(no, 2), "three");
  TestPlatform no2;
  InstallDocument(no2, frames);
  // Once the block has been placed in frame 2 nothing would be lost by quitting, so F10 goes
  // straight to the ordinary question, even from another frame.
  EditUntilIdle(no2, cut + "F10 n PgDn C-k v PgUp F10");
  EXPECT_EQ(no2.Row(1), "Quit Editing (y/n) ?");
  TestPlatform no3;
  InstallDocument(no3, frames);
  EditToEnd(no3, cut + "F10 n PgDn C-k v F10 y");
  // Ctrl-K V puts the block above the cursor's line: "two" comes first and the frame's own "other"
  // moves down to the second line.
  EXPECT_EQ(StoredFrame(no3, 2).lines[0], "two");
  EXPECT_EQ(StoredFrame(no3, 2).lines[1], "other");

  // y: the session ends as today, without the cut lines.
  TestPlatform yes;
  InstallDocument(yes, frames);
  EditToEnd(yes, cut + "F10 y");
  const docstore::FrameRecord f = StoredFrame(yes, 1);
  EXPECT_EQ(docstore::LineCount(f), 2);
  EXPECT_EQ(f.lines[0], "one");
  EXPECT_EQ(f.lines[1], "three");
}

TEST(EditDocumentTest, DamagedStartFrameAndLineCountAreKeptInBounds) {
  // The first records of a file are checked when it opens; a damaged one further on is
  // kept within bounds when it is read.
  TestPlatform tp;
  // Two kinds of damage at once: index 4 is frame 5, whose line count is far too high, and the
  // start frame 7 lies beyond the five frames. The document must still open, C-PgDn must reach
  // frame 5, and quitting must store its count as 20 instead of 99.
  std::vector<FixtureFrame> frames = Frames(5);
  frames[4].line_count = 99;
  InstallDocument(tp, frames, {}, 7);
  EditUntilIdle(tp, "C-PgDn");
  EXPECT_EQ(BodyRow(tp, 1), "Frame 5 text");
  EXPECT_EQ(tp.Row(24).substr(0, 8), "Frame: 5");
  TestPlatform tp2;
  InstallDocument(tp2, frames, {}, 7);
  EditToEnd(tp2, "C-PgDn F10 y");
  EXPECT_EQ(StoredFrame(tp2, 5).line_count, 20);
}

TEST(EditDocumentTest, AFileThatIsNoFrameFileIsRefused) {
  TestPlatform tp;
  docstore::CatalogueEntry e = testing::MakeEntry("Notes", "", "NOTES");
  testing::WriteCatalogue(tp, {e});
  std::string text;
  while (text.size() < 2u * docstore::kFrameRecordSize) text += "Plain text, not frames.\r\n";
  // The length is exactly that of a document with one frame, so the size alone cannot give the
  // file away; it has to be refused for its content.
  text.resize(2u * docstore::kFrameRecordSize);
  tp.WriteFile("NOTES.DOC", text);
  tp.Keys("1 Enter");
  EXPECT_THROW(RunEdit(tp.platform(), {}), testing::ScriptExhausted);
  EXPECT_TRUE(tp.ScreenHas("Not A Folivane Document - Press A Key")) << tp.Screen();
  // The first run stopped at the message, waiting for a key. This is a new run on the same files,
  // whose chooser gets Enter with no number typed and ends the program; the text file must come
  // through both runs unchanged.
  tp.Keys("Enter");
  EXPECT_EQ(RunEdit(tp.platform(), {}), 0);
  EXPECT_EQ(tp.ReadFile("NOTES.DOC"), text);
}

TEST(EditDocumentTest, ASecondEditorOnTheDocumentIsRefused) {
  TestPlatform tp;
  const docstore::CatalogueEntry e = InstallDocument(tp, Frames(1));
  // The lock belongs to the parent and has to last until the child is done, so this object must
  // stay in scope past the waitpid below.
  platform::FileLock held;
  ASSERT_EQ(docstore::LockDocument(tp.platform().fs, e, &held), platform::LockResult::kLocked);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The second editor is another process, as it would be.
    tp.Keys("1 Enter");
    try {
      RunEdit(tp.platform(), {});
    } catch (const testing::ScriptExhausted&) {
      // The child leaves by _exit so that it never returns into the test runner, which would
      // otherwise go on with the tests in two processes. Status 0 means the refusal was on the
      // screen, 1 that the program waited at something else, and 2 that it ended without waiting.
      _exit(tp.ScreenHas("Document Is Being Edited Elsewhere - Press A Key") ? 0 : 1);
    }
    _exit(2);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(EditDocumentTest, HangUpEndsTheSessionAsAQuitWould) {
  TestPlatform tp;
  InstallDocument(tp, Frames(3));
  // With this set, running out of keys counts as a hang-up and does not throw. The script has no
  // F10, so the frame appended by Ctrl-Enter is in the stored ring only if the hang-up saves the
  // session.
  tp.hang_up_when_done = true;
  tp.Keys("1 Enter C-Enter");
  EXPECT_EQ(RunEdit(tp.platform(), {}), 0);
  EXPECT_EQ(StoredFrame(tp, 1).prev_frame, 4);
  EXPECT_EQ(StoredFrame(tp, 4).next_frame, 1);
}

TEST(NewDocumentTest, AfterPathNotFoundTheNextAttemptTakesAnotherRecord) {
  TestPlatform tp;
  // The first directory does not exist; after the message the field is empty.
  tp.Keys("'Guide' Enter 'C:\\NOWHERE' Enter x 'C:\\' Enter F10 y");
  EXPECT_EQ(RunNew(tp.platform(), {}), 0) << tp.Screen();
  EXPECT_EQ(tp.KeysLeft(), 0u);
  const std::string cat = tp.ReadFile("docfiles.fv");
  // The header, the entry of the failed attempt and the entry of the second one. Since record 1
  // stays taken, the document becomes number 2, and its base name and all its files follow that
  // number.
  ASSERT_EQ(cat.size(), 3u * docstore::kCatalogueRecordSize);
  const auto entry = [&](size_t n) {
    return docstore::DecodeEntry(
        reinterpret_cast<const uint8_t*>(cat.data() + n * docstore::kCatalogueRecordSize));
  };
  EXPECT_EQ(entry(1).directory, "NOWHERE\\");
  EXPECT_EQ(entry(1).frame_file, "1.DOC");
  EXPECT_EQ(entry(2).description, "Guide");
  // The test platform's own directory, typed as C:\, is stored in the relative form, the same that
  // the field offers as its default.
  EXPECT_EQ(entry(2).directory, ".\\");
  EXPECT_EQ(entry(2).base_name, "2");
  EXPECT_EQ(entry(2).frame_file, "2.DOC");
  EXPECT_EQ(entry(2).start_frame, 1);
  EXPECT_EQ(tp.ReadFile("2.DOC").size(), 2u * docstore::kFrameRecordSize);
  EXPECT_EQ(tp.ReadFile("2.LOC"), std::string(8, '\0'));
  EXPECT_EQ(tp.ReadFile("2.LNK"), "0\r\n");
}

TEST(NewDocumentTest, PathNotFoundIsWrittenAtTheDirectoryField) {
  TestPlatform tp;
  tp.Keys("'Guide' Enter 'C:\\NOWHERE' Enter");
  EXPECT_THROW(RunNew(tp.platform(), {}), testing::ScriptExhausted);
  EXPECT_EQ(tp.Row(7), ": Path Not Found - Press A Key") << tp.Screen();
  EXPECT_EQ(tp.beeps(), 1);
  // After the key the row is cleared and the field asks again with no default.
  TestPlatform again;
  again.Keys("'Guide' Enter 'C:\\NOWHERE' Enter x");
  EXPECT_THROW(RunNew(again.platform(), {}), testing::ScriptExhausted);
  // The x only answers the message and must not turn up in the field. An empty field leaves the
  // colon alone on the row, with the cursor two columns after it.
  EXPECT_EQ(again.Row(7), ":") << again.Screen();
  EXPECT_EQ(again.CursorCol(), 3);
  EXPECT_EQ(again.CursorRow(), 7);
}

// A catalogue of four documents: a live one, a deleted one, one whose frame file is missing
// and one in a directory that does not exist.
void InstallMixedCatalogue(TestPlatform& tp) {
  const docstore::CatalogueEntry live = InstallDocument(tp, Frames(1));
  // This replaces the catalogue that InstallDocument wrote. The live entry has to stay first,
  // because its files are named for number 1.
  testing::WriteCatalogue(
      tp, {live, testing::MakeEntry(docstore::kDeleted, "", "2"),
           testing::MakeEntry("Gone", "", "3"), testing::MakeEntry("Far", "NOWHERE\\", "4")});
}

TEST(EditChooserTest, ADocumentWhoseConverterWasKilledIsTakenBackFirst) {
  // Record 2's converter was killed after registering: its marker is left and nobody holds it.
  const docstore::CatalogueEntry gamma = testing::MakeEntry("Gamma", "", "GAMMA");
  auto install = [&gamma](TestPlatform& tp, bool more) {
    // With more set, a record follows Gamma's, so the chooser can show that number 2 is listed as
    // DELETED and Delta stays number 3. Without it Gamma's record is the last one, the state from
    // which fvnew has to give out number 2 again.
    const docstore::CatalogueEntry live = InstallDocument(tp, Frames(1));
    std::vector<docstore::CatalogueEntry> entries{live, gamma};
    if (more) entries.push_back(testing::MakeEntry("Delta", "", "DELTA"));
    testing::WriteCatalogue(tp, entries);
    tp.WriteFile("GAMMA.DOC", std::string(3000, 'x'));
    tp.WriteFile(docstore::RegistrationMarkerName(2), docstore::EncodeMarker({gamma, ""}));
  };
  TestPlatform edit;
  install(edit, true);
  edit.Keys("1");
  EXPECT_THROW(RunEdit(edit.platform(), {}), testing::ScriptExhausted);
  EXPECT_EQ(edit.Row(4), "2. DELETED");
  EXPECT_EQ(edit.Row(5), "3. Delta");
  EXPECT_FALSE(edit.Exists("GAMMA.DOC"));
  // fvnew finds the record free again: the new document is number 2.
  TestPlatform create;
  install(create, false);
  create.Keys("'New' Enter Enter F10 y");
  EXPECT_EQ(RunNew(create.platform(), {}), 0) << create.Screen();
  EXPECT_EQ(StoredEntry(create, 2).description, "New");
  EXPECT_TRUE(create.Exists("2.DOC"));
  EXPECT_FALSE(create.Exists(docstore::RegistrationMarkerName(2)));
}

TEST(EditChooserTest, ListsTheCatalogueWithThePromptBelowAnEmptyRow) {
  TestPlatform tp;
  InstallMixedCatalogue(tp);
  // No Enter follows, so the chooser is still on the screen when the script runs out, with the
  // typed digit in the prompt and the cursor right after it.
  tp.Keys("1");
  EXPECT_THROW(RunEdit(tp.platform(), {}), testing::ScriptExhausted);
  EXPECT_EQ(tp.Row(1), "Choose a Document to Edit");
  EXPECT_EQ(tp.Row(2), std::string(80, '\xC4'));
  EXPECT_EQ(tp.Row(3), "1. Test Document");
  EXPECT_EQ(tp.Row(4), "2. DELETED");
  EXPECT_EQ(tp.Row(5), "3. Gone");
  EXPECT_EQ(tp.Row(6), "4. Far");
  EXPECT_EQ(tp.Row(7), "");
  EXPECT_EQ(tp.Row(8), "Select: 1");
  EXPECT_EQ(tp.CursorCol(), 10);
  EXPECT_EQ(tp.CursorRow(), 8);
}

TEST(EditChooserTest, FortyDocumentsPageByEighteenAndTheTypedNumberOutlivesThePages) {
  // Records 1 to 40; only record 3 has files.
  const auto install = [](TestPlatform& tp) {
    std::vector<docstore::CatalogueEntry> entries;
    for (int n = 1; n <= 40; ++n) {
      entries.push_back(testing::MakeEntry("Doc " + std::to_string(n), "", std::to_string(n)));
    }
    testing::FixtureDocument third;
    third.base_name = "3";
    third.frames = {FixtureFrame{{"The third document"}}};
    // Index 2 is record 3. WriteDocument makes the files and returns the entry that belongs to
    // them, which takes the place of the one made in the loop.
    entries[2] = testing::WriteDocument(tp, third, "Doc 3");
    testing::WriteCatalogue(tp, entries);
  };
  // Pages begin at 1, 19 and 37, and PgDn on the last page stays there. PgUp from the last page
  // shows the first page, not the middle one.
  struct Case {
    const char* keys;
    int first, last;
  } cases[] = {
      {"", 1, 18},
      {"PgDn", 19, 36},
      {"PgDn PgDn", 37, 40},
      {"PgDn PgDn PgDn", 37, 40},
      {"PgDn PgDn PgDn PgUp", 1, 18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TestPlatform tp;
    install(tp);
    tp.Keys(c.keys);
    EXPECT_THROW(RunEdit(tp.platform(), {}), testing::ScriptExhausted);
    // The prompt moves with the length of the page. A full page fills rows 3 to 20 and has its
    // prompt on row 22; the last page, 37 to 40, fills rows 3 to 6 and has it on row 8. The row
    // below must be empty, so nothing of a longer page may remain there.
    const int shown = c.last - c.first + 1;
    for (int i = 0; i < shown; ++i) {
      const std::string n = std::to_string(c.first + i);
      EXPECT_EQ(tp.Row(3 + i), n + ". Doc " + n) << tp.Screen();
    }
    EXPECT_EQ(tp.Row(3 + shown), "");
    EXPECT_EQ(tp.Row(4 + shown), "Select:");
    EXPECT_EQ(tp.Row(5 + shown), "");
    EXPECT_EQ(tp.CursorCol(), 9);
    EXPECT_EQ(tp.CursorRow(), 4 + shown);
  }
  // 3 typed on the first page, then the pages turned: Enter opens record 3.
  TestPlatform tp;
  install(tp);
  tp.Keys("3 PgDn PgDn PgDn PgUp Enter");
  EXPECT_THROW(RunEdit(tp.platform(), {}), testing::ScriptExhausted);
  EXPECT_EQ(BodyRow(tp, 1), "The third document") << tp.Screen();
  EXPECT_EQ(tp.Row(24).substr(0, 8), "Frame: 1");
}

TEST(EditChooserTest, WhatCannotBeOpenedIsReportedAndEndsTheProgram) {
  // The message stands on the prompt's row, right after the typed digit: "Select: 3" takes nine
  // columns, so it begins in column 10.
  struct Case {
    const char* selection;
    int col, row;  // where the message stands
    std::string message;
    std::string reason;  // on row 24 and for the shell
  } cases[] = {
      {"3", 10, 8, "File Not Found - Press A Key", "3.DOC: no such file"},
      {"4", 10, 8, "Path Not Found - Press A Key", "NOWHERE\\4.DOC: no such folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selection);
    TestPlatform tp;
    InstallMixedCatalogue(tp);
    tp.Keys(std::string(c.selection) + " Enter");
    EXPECT_THROW(RunEdit(tp.platform(), {}), testing::ScriptExhausted);
    EXPECT_EQ(tp.Text(c.col, c.row, static_cast<int>(c.message.size())), c.message) << tp.Screen();
    EXPECT_EQ(tp.beeps(), 1);
    EXPECT_EQ(tp.Row(24), c.reason);

    TestPlatform ended;
    InstallMixedCatalogue(ended);
    ended.Keys(std::string(c.selection) + " Enter x");
    // The reports are kept for the whole process, so those of earlier runs are taken out here;
    // otherwise the comparison below could find more than this run's reason.
    platform::TakeEndReports();
    EXPECT_EQ(RunEdit(ended.platform(), {}), 0);
    // The reason also reaches the shell once the screen is gone.
    EXPECT_EQ(platform::TakeEndReports(), std::vector<std::string>{c.reason});
    EXPECT_FALSE(ended.ScreenHas(c.message)) << ended.Screen();
    EXPECT_EQ(ended.Row(1), "");
    EXPECT_EQ(StoredFrame(ended, 1).lines[0], "Frame 1 text");
  }
}

TEST(EditChooserTest, AMissingCatalogueLeavesItsMessageOnTheScreen) {
  TestPlatform tp;
  // No keys are scripted, so a return value of 0 also shows that the program did not wait for one.
  // The messages stay on the screen, unlike after a quit, which clears it.
  EXPECT_EQ(RunEdit(tp.platform(), {}), 0);
  EXPECT_EQ(tp.Row(1), "Choose a Document to Edit") << tp.Screen();
  EXPECT_EQ(tp.Row(3), "Can't find DOCFILES.FV");
  EXPECT_EQ(tp.beeps(), 1);
  // The comparison stops after "in " because the folder that follows is not fixed by the test.
  EXPECT_EQ(tp.Row(4).substr(0, 29), "docfiles.fv: no such file in ");
  EXPECT_EQ(tp.CursorRow(), 5);
}

TEST(SessionStateTest, TheStartResetsTheStateOfEveryPart) {
  TestPlatform tp;
  EditorState s(tp.platform());
  // Each field gets a value that differs from the one expected after the reset, so a field the
  // reset forgets shows up. A field added to the state needs a line here and a check below.
  s.link_session.session_links[1] = "1@x|2";
  s.link_session.session_link_count = 1;
  s.link_session.links_changed = s.link_session.link_pending = s.link_session.deletions_pending =
      true;
  s.link_session.deleted_links[1] = "1@y|3";
  s.link_session.deleted_link_count = 1;
  s.link_session.pending_link_record = "1@x|";
  s.link_session.taken_frames.insert(1);
  s.index_session.index_changed = true;
  s.index_session.new_index_entries[1] = "Term|3";
  s.index_session.next_index_slot = 2;
  s.index_session.last_index_search = "TERM";
  s.block.pending_block_action = BlockAction::kMove;
  s.block.block_line_count = 3;
  s.text_search.last_text_search = "WORD";
  s.text_search.text_search_frame = 4;
  s.cursor_on_link = true;
  ResetSessionState(s);
  EXPECT_TRUE(s.link_session.session_links[1].empty());
  EXPECT_EQ(s.link_session.session_link_count, 0);
  EXPECT_FALSE(s.link_session.links_changed || s.link_session.link_pending ||
               s.link_session.deletions_pending);
  EXPECT_TRUE(s.link_session.deleted_links[1].empty());
  EXPECT_EQ(s.link_session.deleted_link_count, 0);
  EXPECT_TRUE(s.link_session.pending_link_record.empty());
  EXPECT_TRUE(s.link_session.taken_frames.empty());
  EXPECT_FALSE(s.index_session.index_changed);
  EXPECT_TRUE(s.index_session.new_index_entries[1].empty());
  // Slots count from 1, so the first free one after a reset is 1 and not 0.
  EXPECT_EQ(s.index_session.next_index_slot, 1);
  // The next index search is a first search.
  EXPECT_TRUE(s.index_session.last_index_search.empty());
  EXPECT_EQ(s.block.pending_block_action, BlockAction::kNone);
  // The text search starts over at frame 1 with no text.
  EXPECT_TRUE(s.text_search.last_text_search.empty());
  EXPECT_EQ(s.text_search.text_search_frame, 0);
  EXPECT_FALSE(s.cursor_on_link);
  EXPECT_TRUE(s.tab_stops[1] && s.tab_stops[5] && s.tab_stops[10]);
}

TEST(NewDocumentTest, NewFrameInANewDocumentAndTheRingAfterQuitting) {
  TestPlatform tp;
  tp.Keys("'My Notes' Enter Enter 'One' C-Enter 'Two' F10 y");
  EXPECT_EQ(RunNew(tp.platform(), {}), 0) << tp.Screen();
  ASSERT_EQ(tp.ReadFile("1.DOC").size(), 3u * docstore::kFrameRecordSize);
  const docstore::FrameRecord one = StoredFrame(tp, 1), two = StoredFrame(tp, 2);
  EXPECT_EQ(one.lines[0], "One");
  // In a ring of two, the previous and the next frame are the same one, so each frame names the
  // other twice.
  EXPECT_EQ(one.prev_frame, 2);
  EXPECT_EQ(one.next_frame, 2);
  EXPECT_EQ(two.lines[0], "Two");
  EXPECT_EQ(two.line_count, 1);
  EXPECT_EQ(two.prev_frame, 1);
  EXPECT_EQ(two.next_frame, 1);
  EXPECT_EQ(StoredLocations(tp), std::vector<int32_t>(3, 0));
  EXPECT_EQ(tp.ReadFile("1.LNK"), "0\r\n");
}

TEST(EditDocumentTest, FirstFrameTurnsLastFrameOffEvenOnTheOnlyFrame) {
  TestPlatform tp;
  InstallDocument(tp, Frames(1));
  // The frame is both first and last. The move to the first frame clears the indicator without
  // looking at that, and C-PgDn turns it on again although the frame stays the same.
  EditUntilIdle(tp, "C-PgUp");
  EXPECT_EQ(tp.Row(1), StatusLine(true, false)) << tp.Screen();
  TestPlatform last;
  InstallDocument(last, Frames(1));
  EditUntilIdle(last, "C-PgUp C-PgDn");
  EXPECT_EQ(last.Row(1), StatusLine(true, true)) << last.Screen();
}

TEST(EditDocumentTest, AStartFrameWhoseFirstLineOpensALinkProtectsIt) {
  struct Case {
    std::string line;
    bool protected_at_start;
  } cases[] = {
      {testing::TextLinkMarkup("Intro") + " text", true},
      {testing::ProgramLinkMarkup("run") + " text", true},
      {testing::DocumentLinkMarkup("Other") + " text", true},
      {"Plain " + testing::TextLinkMarkup("Intro"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TestPlatform tp;
    InstallDocument(tp, {FixtureFrame{{c.line}}});
    // Del is the very first key, so it falls on the line's first character before any cursor move
    // could have noticed the link. On a link it must beep and change nothing; in the plain case it
    // takes the P and stays silent.
    EditToEnd(tp, "Del F10 y");
    EXPECT_EQ(StoredFrame(tp, 1).lines[0], c.protected_at_start ? c.line : c.line.substr(1));
    EXPECT_EQ(tp.beeps(), c.protected_at_start ? 1 : 0);
  }
}

}  // namespace
}  // namespace fv::editor
