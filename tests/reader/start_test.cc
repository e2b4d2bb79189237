// The reader's start: the catalogue list and choice, the command-line forms, colours and the
// failures that end the program, driven through RunReader with scripted keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docstore/catalogue.h"
#include "docstore/journal.h"
#include "docstore/registration.h"
#include "platform/file_lock.h"
#include "platform/program.h"
#include "reader/reader.h"
#include "reader/reader_scenario.h"
#include "support/docstore_fixtures.h"
#include "support/test_platform.h"

namespace fv::reader {
namespace {

using testing::FixtureDocument;
using testing::FixtureFrame;
using testing::MakeEntry;
using testing::TestPlatform;
using testing::TextLinkMarkup;

bool ScreenBlank(const TestPlatform& tp) {
  // Colours do not count here: a row is blank when it holds no text, whatever its attributes are.
  for (int row = 1; row <= 25; ++row) {
    if (!tp.Row(row).empty()) return false;
  }
  return true;
}

// A document of `frames` frames whose frame n reads "frame n".
FixtureDocument Numbered(std::string base, int frames) {
  FixtureDocument doc;
  doc.base_name = std::move(base);
  // One line of text per frame: row 3 then tells which frame is open, and row 4 stays empty.
  for (int n = 1; n <= frames; ++n) doc.frames.push_back({{"frame " + std::to_string(n)}});
  return doc;
}

TEST(StartTest, MissingCatalogueIsReportedBelowTheSeparator) {
  TestPlatform tp;
  RunUntilIdle(tp, "");
  EXPECT_EQ(tp.Row(1), "Documents Entered So Far");
  EXPECT_EQ(tp.Row(2), std::string(80, '\xC4'));
  EXPECT_EQ(tp.Row(3), "Can't Find DOCFILES.FV - Press A Key");
  EXPECT_EQ(tp.Row(24), "docfiles.fv: no such file in " + tp.platform().fs.CurrentDir());
  EXPECT_EQ(tp.beeps(), 1);

  // The first run was left at its wait by an exception, so the way out is checked on a fresh
  // platform. Any key dismisses the message, and the reader then returns 0 with a cleared screen.
  TestPlatform again;
  RunToEnd(again, "x");
  EXPECT_TRUE(ScreenBlank(again)) << again.Screen();
}

// Forty records make pages of 18, 18 and 4. PgDn on the last page changes nothing, and PgUp from
// there shows records 1 to 18, not 19 to 36.
TEST(StartTest, CatalogueListPagesByEighteen) {
  struct Case {
    const char* keys;
    int first, last;
  } cases[] = {{"", 1, 18},
               {"PgDn", 19, 36},
               {"PgDn PgDn", 37, 40},
               {"PgDn PgDn PgDn", 37, 40},
               {"PgDn PgDn PgDn PgUp", 1, 18}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TestPlatform tp;
    std::vector<docstore::CatalogueEntry> entries;
    for (int n = 1; n <= 40; ++n) {
      entries.push_back(MakeEntry("Doc " + std::to_string(n), "", std::to_string(n)));
    }
    testing::WriteCatalogue(tp, entries);
    RunUntilIdle(tp, c.keys);
    const int shown = c.last - c.first + 1;
    for (int i = 0; i < shown; ++i) {
      const std::string n = std::to_string(c.first + i);
      EXPECT_EQ(tp.Row(3 + i), n + ". Doc " + n);
    }
    EXPECT_EQ(tp.Row(3 + shown), "");
    // The prompt follows the list with one blank row between them: a full page ends in row 20 and
    // has the prompt in row 22, while the last page ends in row 6 and has it in row 8. "Select : "
    // takes nine columns, so typing starts in column 10.
    EXPECT_EQ(tp.Row(4 + shown), "Select :");
    EXPECT_EQ(tp.CursorCol(), 10);
    EXPECT_EQ(tp.CursorRow(), 4 + shown);
  }
}

TEST(StartTest, ChoosingByNumberOpensTheRecordAtItsStartFrame) {
  TestPlatform tp;
  std::vector<docstore::CatalogueEntry> entries;
  for (int n = 1; n <= 12; ++n) {
    // Record 10 alone starts at frame 2. "frame 2" on the screen therefore shows both that 10 was
    // chosen and that its start frame was used.
    entries.push_back(testing::WriteDocument(tp, Numbered("D" + std::to_string(n), 3),
                                             "Doc " + std::to_string(n), n == 10 ? 2 : 1));
  }
  testing::WriteCatalogue(tp, entries);
  // The typed text is kept across a page change: 1, PgDn, 0 makes 10.
  RunUntilIdle(tp, "1 PgDn 0 Enter");
  EXPECT_EQ(tp.Row(1), kTitleRow);
  EXPECT_EQ(tp.Row(2), std::string(80, '\xC4'));
  EXPECT_EQ(tp.Row(3), "frame 2");
  EXPECT_EQ(tp.Row(4), "");
}

// Esc and an empty selection end the reader silently. A record whose folder or file is missing
// ends it too, but after a message that waits for a key, and its reason is also reported when the
// program ends.
TEST(StartTest, ChoicesThatEndTheReader) {
  struct Case {
    const char* keys;
    const char* message;  // row 1 or 3 while the reader waits; nullptr for none
    int row;
    const char* reason;  // on row 24 beside the message, and for the shell
  } cases[] = {
      {"Esc", nullptr, 0, nullptr},
      {"Enter", nullptr, 0, nullptr},
      {"3 Enter", "Path Not Found - Press A Key", 1, "NOWHERE\\LOST.DOC: no such folder"},
      {"4 Enter", "File Not Found - Press A Key", 1, "GONE.DOC: no such file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    auto install = [](TestPlatform& tp) {
      // MakeEntry gives a record without writing any file, so records 3 and 4 point at nothing: 3
      // at a missing folder, 4 at a missing file in the current one.
      std::vector<docstore::CatalogueEntry> entries = {
          testing::WriteDocument(tp, Numbered("ONE", 1), "One"), MakeEntry("DELETED", "", "TWO"),
          MakeEntry("Lost", "NOWHERE\\", "LOST"), MakeEntry("Gone", "", "GONE")};
      testing::WriteCatalogue(tp, entries);
    };
    if (c.message != nullptr) {
      TestPlatform tp;
      install(tp);
      RunUntilIdle(tp, c.keys);
      EXPECT_EQ(tp.Row(c.row), c.message);
      EXPECT_EQ(tp.Row(24), c.reason);
      EXPECT_EQ(tp.beeps(), 1);
    }
    TestPlatform tp;
    install(tp);
    // True for "3 Enter" and "4 Enter", whose message needs one more key. The others must not get
    // it, since RunToEnd also checks that no key of the script is left over.
    const bool waits =
        std::string(c.keys).find("Enter") != std::string::npos && std::string(c.keys) != "Enter";
    // Reports left by earlier runs are taken away first, so that the check below sees those of
    // this run alone.
    platform::TakeEndReports();
    RunToEnd(tp, std::string(c.keys) + (waits ? " x" : ""));
    EXPECT_TRUE(ScreenBlank(tp)) << tp.Screen();
    EXPECT_EQ(platform::TakeEndReports(),
              c.reason ? std::vector<std::string>{c.reason} : std::vector<std::string>{});
  }
}

// Unlike a missing file, a bad selection does not end the reader: the reason appears behind the
// typed text and the prompt stays. With two documents, 3 is past the end and 0 is the catalogue's
// header record, so both are refused like text that is no number.
TEST(StartTest, AChoiceThatNamesNoLiveDocumentIsAskedForAgain) {
  auto install = [](TestPlatform& tp) {
    testing::WriteCatalogue(tp, {testing::WriteDocument(tp, Numbered("ONE", 1), "One"),
                                 MakeEntry("DELETED", "", "TWO")});
  };
  struct Case {
    const char* keys;
    const char* typed;
    const char* reason;
  } cases[] = {
      {"9 Enter", "9", "No Such Document"},    {"1 2 Enter", "12", "No Such Document"},
      {"- 1 Enter", "-1", "No Such Document"}, {"0 Enter", "0", "No Such Document"},
      {"x Enter", "x", "No Such Document"},    {"3 Enter", "3", "No Such Document"},
      {"2 Enter", "2", "Document Is Deleted"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TestPlatform tp;
    install(tp);
    RunUntilIdle(tp, c.keys);
    EXPECT_EQ(tp.Row(1), "Documents Entered So Far");
    EXPECT_EQ(tp.Row(6), std::string("Select : ") + c.typed + "  " + c.reason);
    EXPECT_EQ(tp.beeps(), 1);
    // The refused text is still shown, but the cursor is back in the first column of the
    // selection, where the next key starts a new one.
    EXPECT_EQ(tp.CursorCol(), 10);
    // The next key clears the reason and starts a new selection; a good number opens.
    TestPlatform again;
    install(again);
    RunUntilIdle(again, std::string(c.keys) + " 1");
    // After "9 Enter" the key 1 gives "1", not "91": the refused text is dropped together with its
    // reason.
    EXPECT_EQ(again.Row(6), "Select : 1");
    TestPlatform opens;
    install(opens);
    RunUntilIdle(opens, std::string(c.keys) + " 1 Enter");
    EXPECT_EQ(opens.Row(1), kTitleRow);
    EXPECT_EQ(opens.Row(3), "frame 1");
    // Esc still ends the reader, on a clear screen.
    TestPlatform ends;
    install(ends);
    RunToEnd(ends, std::string(c.keys) + " Esc");
    EXPECT_TRUE(ScreenBlank(ends)) << ends.Screen();
  }
}

TEST(StartTest, BackspaceErasesTheLastCharacterTyped) {
  TestPlatform tp;
  std::vector<docstore::CatalogueEntry> entries;
  for (int i = 1; i <= 12; ++i) {
    entries.push_back(testing::WriteDocument(tp, Numbered("D" + std::to_string(i), 1),
                                             "Doc " + std::to_string(i)));
  }
  testing::WriteCatalogue(tp, entries);
  tp.Keys("1 2 Backspace");
  EXPECT_THROW(RunReader(tp.platform(), {}), testing::ScriptExhausted);
  // Twelve documents take rows 3 to 14 and row 15 is blank, so the prompt is in row 16. One
  // character is left of "12", which puts the cursor in column 11.
  EXPECT_EQ(tp.Row(16), "Select : 1");
  EXPECT_EQ(tp.CursorCol(), 11);
  // Backspace on an empty selection does nothing; 12 then names the twelfth document.
  TestPlatform again;
  // Each platform has files of its own, so the documents are written again; the entries from the
  // first one still describe them.
  for (int i = 1; i <= 12; ++i) {
    testing::WriteDocument(again, Numbered("D" + std::to_string(i), 1), "Doc " + std::to_string(i));
  }
  testing::WriteCatalogue(again, entries);
  // The selection goes from empty to 1, 13, 1 and 12.
  RunUntilIdle(again, "Backspace 1 3 Backspace 2 Enter");
  EXPECT_EQ(again.Row(1), kTitleRow);
  EXPECT_EQ(again.Row(3), "frame 1");
  // All twelve documents open on a frame that reads "frame 1", so the title in row 24 is what
  // shows that the twelfth was opened.
  EXPECT_EQ(again.Text(1, 24, 13), "Doc 12  Frame");
}

// A catalogue that exists but lists nothing gets its own message, different from that of a missing
// file, and the reader ends after a key just the same.
TEST(StartTest, CatalogueOfOnlyItsHeaderIsRefused) {
  TestPlatform tp;
  testing::WriteCatalogue(tp, {});
  RunUntilIdle(tp, "");
  EXPECT_EQ(tp.Row(3), "No Documents In DOCFILES.FV - Press A Key");
  EXPECT_EQ(tp.Row(24), "docfiles.fv: no documents in " + tp.platform().fs.CurrentDir());
  TestPlatform again;
  testing::WriteCatalogue(again, {});
  RunToEnd(again, "x");
  EXPECT_TRUE(ScreenBlank(again));
}

// At its start the reader clears up after a converter that no longer runs: the half-made frame
// file is removed and the record reads DELETED. The record keeps its place, so Delta remains
// number 3 and the numbers users type do not shift.
TEST(StartTest, ADocumentWhoseConverterWasKilledIsNotListed) {
  TestPlatform tp;
  const docstore::CatalogueEntry alpha = testing::WriteDocument(tp, Numbered("ALPHA", 2), "Alpha");
  const docstore::CatalogueEntry gamma = MakeEntry("Gamma", "", "GAMMA");
  const docstore::CatalogueEntry delta = MakeEntry("Delta", "", "DELTA");
  testing::WriteCatalogue(tp, {alpha, gamma, delta});
  tp.WriteFile("GAMMA.DOC", std::string(3000, 'x'));
  // Delta's converter still works; Gamma's was killed and left its marker unheld.
  docstore::RegistrationMarker working;
  // The object keeps its marker held until the test ends, so the reader meets it as the mark of a
  // converter at work and leaves Delta in the list.
  working.Make(tp.platform().fs, 3, {delta, ""});
  // The same kind of marker written as a plain file has no holder, which is how the reader tells
  // the killed converter from the live one.
  tp.WriteFile(docstore::RegistrationMarkerName(2), docstore::EncodeMarker({gamma, ""}));
  RunUntilIdle(tp, "");
  EXPECT_EQ(tp.Row(3), "1. Alpha");
  EXPECT_EQ(tp.Row(4), "2. DELETED");
  EXPECT_EQ(tp.Row(5), "3. Delta");
  EXPECT_FALSE(tp.Exists("GAMMA.DOC"));
}

// Opening a document first completes what its journal holds, as long as the document's lock is
// free. A held lock means the editor is alive and will go on itself, so the reader shows the files
// as they are and touches neither the journal nor the links.
TEST(StartTest, AnInterruptedEditingSessionIsFinishedUnlessAnEditorHoldsTheDocument) {
  // The journal of an editor killed after it linked "Two" to frame 2 on frame 1.
  docstore::SessionJournal journal;
  journal.link_file_present = journal.links_changed = true;
  journal.last_frame = 2;
  docstore::FrameRecord linked;
  linked.lines[0] = "Go " + TextLinkMarkup("Two");
  linked.prev_frame = 2;
  linked.next_frame = 2;
  journal.frames = {{1, linked}};
  journal.links = {docstore::TextLinkLine(1, "Two", 2)};
  for (const bool editor_lives : {false, true}) {
    SCOPED_TRACE(editor_lives ? "an editor holds it" : "nobody holds it");
    TestPlatform tp;
    FixtureDocument doc = Numbered("GUIDE", 2);
    // The files on disk are from before the edit: plain "Go Two" without link marks, and no links.
    // The marked line can reach the screen only from the journal.
    doc.frames[0] = {{"Go Two"}};
    const docstore::CatalogueEntry entry = testing::WriteDocument(tp, doc);
    testing::WriteCatalogue(tp, {entry});
    docstore::WriteJournal(tp.platform().fs, entry, journal);
    // Declared outside the if so that the lock is still held while the reader runs below.
    platform::FileLock editor;
    if (editor_lives) {
      ASSERT_EQ(docstore::LockDocument(tp.platform().fs, entry, &editor),
                platform::LockResult::kLocked);
    }
    RunUntilIdle(tp, "", {"GUIDE.DOC"});
    EXPECT_EQ(tp.Row(3), editor_lives ? "Go Two" : "Go " + TextLinkMarkup("Two"));
    // The journal goes once its work is done and must stay while an editor may still need it.
    EXPECT_EQ(tp.Exists("GUIDE.JNL"), editor_lives);
    EXPECT_EQ(tp.ReadFile("GUIDE.LNK"),
              editor_lives ? "0\r\n" : "#\r\n" + docstore::TextLinkLine(1, "Two", 2) + "\r\n");
  }
}

TEST(StartTest, CommandLineFormsChooseTheStartFrame) {
  struct Case {
    // The frame number counts when exactly one argument follows the name: with a third argument,
    // "27" is ignored and frame 1 opens. A leading space is accepted, and the name may be a full
    // path in capitals.
    platform::Args args;
    int row;
    const char* text;
  } cases[] = {
      {{"fvhelp.doc", "27"}, 3, "frame 27"},
      {{"fvhelp.doc"}, 3, "frame 1"},
      {{"fvhelp.doc", "27", "x"}, 3, "frame 1"},
      {{"fvhelp.doc", " 5"}, 3, "frame 5"},
      // Not a number gives 0: the header frame.
      {{"fvhelp.doc", "abc"}, 5, "     This document was created with"},
      {{"C:\\FVHELP.DOC", "3"}, 3, "frame 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    TestPlatform tp;
    // No catalogue is written here: a document named on the command line opens without one.
    testing::WriteDocument(tp, Numbered("fvhelp", 30));
    RunUntilIdle(tp, "", c.args);
    EXPECT_EQ(tp.Row(1), kTitleRow);
    EXPECT_EQ(tp.Row(2), std::string(80, '\xC4'));
    EXPECT_EQ(tp.Row(c.row), c.text);
  }
}

TEST(StartTest, CtrlPgUpReturnsToTheFrameOfTheCommandLine) {
  TestPlatform tp;
  testing::WriteDocument(tp, Numbered("fvhelp", 30));
  // From 27 the keys lead to 28, 29 and back to 28, one frame at a time; Ctrl-PgUp below goes from
  // 29 straight to 27.
  RunUntilIdle(tp, "PgDn PgDn PgUp", {"fvhelp.doc", "27"});
  EXPECT_EQ(tp.Row(3), "frame 28");
  // A frame without links leaves the screen cursor after its text, except after Ctrl-PgUp.
  EXPECT_EQ(tp.CursorCol(), 9);
  EXPECT_EQ(tp.CursorRow(), 3);

  TestPlatform again;
  testing::WriteDocument(again, Numbered("fvhelp", 30));
  RunUntilIdle(again, "PgDn PgDn Ctrl-PgUp", {"fvhelp.doc", "27"});
  EXPECT_EQ(again.Row(3), "frame 27");
  EXPECT_EQ(again.CursorCol(), 1);
  EXPECT_EQ(again.CursorRow(), 3);
}

TEST(StartTest, MissingDocumentOnTheCommandLine) {
  TestPlatform tp;
  RunUntilIdle(tp, "", {"nothere.doc"});
  EXPECT_EQ(tp.Row(1), "Error Opening Document - Press A Key");
  // The reason gives the full path, not the name as it was typed, so the user sees in which folder
  // the file was looked for.
  EXPECT_EQ(tp.Row(24), tp.platform().fs.ExpandPath("nothere.doc") + ": no such file");
  TestPlatform again;
  RunToEnd(again, "x", {"nothere.doc"});
  EXPECT_TRUE(ScreenBlank(again));
}

TEST(StartTest, ColoursComeFromTheConfigurationFile) {
  for (bool configured : {false, true}) {
    SCOPED_TRACE(configured);
    TestPlatform tp;
    // The first byte is the text colour and the second the background: 0x0E on 0x01 gives the
    // attribute 0x1E, with the background in the high four bits.
    if (configured) tp.WriteFile("FV.CFG", "\x0E\x01");
    FixtureDocument doc;
    doc.base_name = "GUIDE";
    doc.frames = {{{"see " + TextLinkMarkup("Go") + " now"}}};
    doc.links = {{1, {docstore::TextLinkLine(1, "Go", 1)}}};
    testing::WriteDocument(tp, doc);
    RunUntilIdle(tp, "", {"GUIDE.DOC"});
    const uint8_t normal = configured ? 0x1E : 0x07;
    // Reversed: the background colour on the text colour.
    const uint8_t reverse = configured ? 0x61 : 0x70;
    EXPECT_EQ(tp.Attr(1, 3), normal);
    EXPECT_EQ(tp.Attr(80, 20), normal);
    EXPECT_EQ(tp.Attr(1, 1), normal);
    // "see " fills columns 1 to 4 and the link's opening mark column 5. The highlight covers the
    // two letters of Go in columns 6 and 7, and the closing mark in column 8 keeps the normal
    // colour.
    EXPECT_EQ(tp.Attr(6, 3), reverse);
    EXPECT_EQ(tp.Attr(7, 3), reverse);
    EXPECT_EQ(tp.Attr(8, 3), normal);
  }
}

}  // namespace
}  // namespace fv::reader
