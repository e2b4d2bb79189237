// fvinfo: the menu, the catalogue list, delete, import and the refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "docinfo/docinfo.h"
#include "docinfo/info_scenario.h"
#include "docstore/catalogue.h"
#include "docstore/registration.h"
#include "platform/dos_file.h"
#include "support/docstore_fixtures.h"
#include "support/test_platform.h"

namespace fv::docinfo {
namespace {

using docstore::CatalogueEntry;
using testing::FixtureDocument;
using testing::TestPlatform;

// A catalogue of the header and `documents` entries "Doc n" (files n.DOC in DOCS\).
std::vector<CatalogueEntry> InstallCatalogue(TestPlatform& t, int documents) {
  // The header is record 0, so the entry at index n - 1 is record n; entries[4] is record 5.
  std::vector<CatalogueEntry> entries;
  for (int n = 1; n <= documents; ++n) {
    // The start frames run 2, 3, 1 and repeat, so neighbouring entries differ in more than their
    // names.
    entries.push_back(
        testing::MakeEntry("Doc " + std::to_string(n), "DOCS\\", std::to_string(n), n % 3 + 1));
  }
  testing::WriteCatalogue(t, entries);
  return entries;
}

// A frame file of two frames at `rel` (host path in the installation).
void WriteFrameFile(TestPlatform& t, const std::string& rel) {
  // A whole document is written into the installation folder, its frame file copied to the target,
  // and the three originals removed. Only the frame file remains, as import finds it. The target
  // must not be FRAMES.DOC itself, or the clean-up would remove it.
  FixtureDocument doc;
  doc.base_name = "FRAMES";
  doc.frames = {{{"one"}}, {{"two"}}};
  testing::WriteDocument(t, doc);
  t.WriteFile(rel, t.ReadFile("FRAMES.DOC"));
  // The extension is joined straight to the name, giving FRAMES.DOC, with no separator between
  // them.
  for (const char* ext : {".DOC", ".LNK", ".LOC"}) std::filesystem::remove(t.Path("FRAMES") += ext);
}

TEST(InfoMenuTest, ShowsTheThreeOperationsAndWaitsAtSelect) {
  TestPlatform t;
  InfoUntilIdle(t, "");
  EXPECT_EQ(t.Row(1), "Document Information Editor");
  EXPECT_EQ(t.Row(2), std::string(80, '\xC4'));
  EXPECT_EQ(t.Row(BodyRow(1)), "");
  EXPECT_EQ(t.Row(BodyRow(2)), "         1. Change Document Information");
  EXPECT_EQ(t.Row(BodyRow(3)), "         2. Import A Document");
  EXPECT_EQ(t.Row(BodyRow(4)), "         3. Delete A Document");
  EXPECT_EQ(t.Row(BodyRow(5)), "");
  // The prompt is 8 characters long and the cursor waits at column 10, one blank behind it.
  EXPECT_EQ(t.Row(BodyRow(6)), "Select :");
  EXPECT_EQ(t.Row(24), "Type 1, 2 or 3 \xFA Esc: leave");
  EXPECT_EQ(t.CursorCol(), 10);
  EXPECT_EQ(t.CursorRow(), BodyRow(6));
}

TEST(InfoMenuTest, TakesItsColoursFromTheConfiguration) {
  TestPlatform t;
  // The length is given explicitly, one byte for each colour. The first becomes the low half of
  // the screen attribute and the second the high half: 0x0E and 0x01 give 0x1E.
  t.WriteFile("FV.CFG", std::string("\x0E\x01", 2));
  InfoUntilIdle(t, "");
  EXPECT_EQ(t.Attr(1, 1), 0x1E);  // yellow on blue
  EXPECT_EQ(t.Attr(10, BodyRow(2)), 0x1E);
}

class MenuKeyTest : public ::testing::TestWithParam<const char*> {};

TEST_P(MenuKeyTest, EndsTheRunWithoutAnOperation) {
  TestPlatform t;
  // A catalogue is installed so that there is something an unwanted operation could change.
  InstallCatalogue(t, 3);
  const std::string before = t.ReadFile(docstore::kCatalogueName);
  InfoToEnd(t, GetParam());
  EXPECT_EQ(t.ReadFile(docstore::kCatalogueName), before);
  EXPECT_TRUE(BlankScreen(t)) << t.Screen();
  // A key that names no operation is a way to leave, not an error, so it does not beep.
  EXPECT_EQ(t.beeps(), 0);
}

// Extended keys are passed over; the first character decides.
INSTANTIATE_TEST_SUITE_P(Keys, MenuKeyTest, ::testing::Values("Esc", "7", "F1 PgDn Esc", "Enter"));

// The parameter is the menu key of an operation that needs a catalogue: 1 for Change, 3 for
// Delete.
class NoCatalogueTest : public ::testing::TestWithParam<const char*> {};

TEST_P(NoCatalogueTest, ChangeAndDeleteSayThereAreNoDocumentFiles) {
  {
    TestPlatform u;
    InfoUntilIdle(u, GetParam());
    EXPECT_EQ(u.Row(1), "No Document Files In Use - Press A Key");
    EXPECT_EQ(u.beeps(), 1);
    // The menu's key is not echoed.
    EXPECT_EQ(u.Row(BodyRow(6)), "Select :");
    // Row 24 says why, not the menu's keys any more.
    EXPECT_EQ(u.Row(24), "docfiles.fv: no such file in " + u.platform().fs.CurrentDir());
  }
  TestPlatform t;
  InfoToEnd(t, std::string(GetParam()) + " x");
  EXPECT_TRUE(BlankScreen(t)) << t.Screen();
  // Asking for a list must not create an empty catalogue. Import is the operation that creates
  // one.
  EXPECT_FALSE(t.Exists(docstore::kCatalogueName));
}

INSTANTIATE_TEST_SUITE_P(Operations, NoCatalogueTest, ::testing::Values("1", "3"));

TEST(ImportTest, WithoutACatalogueCreatesItWithTheHeaderAndRecordOne) {
  {
    // This run stops at the message, where both answers can still be read; the second run below
    // goes on to the end.
    TestPlatform u;
    WriteFrameFile(u, "DOCS/GUIDE.DOC");
    InfoUntilIdle(u, "2 'Guide' Enter 'DOCS\\GUIDE.DOC' Enter");
    EXPECT_EQ(u.Row(1), "Document Added To Folivane System - Press A Key");
    EXPECT_EQ(u.Row(BodyRow(1)), "Enter Document Description: Guide");
    EXPECT_EQ(u.Row(BodyRow(2)), "Enter Document Path\\Disk Name: DOCS\\GUIDE.DOC");
  }
  TestPlatform t;
  WriteFrameFile(t, "DOCS/GUIDE.DOC");
  InfoToEnd(t, "2 'Guide' Enter 'DOCS\\GUIDE.DOC' Enter x");
  // The 822 bytes are two records of 411 each, the header and the new document. A file of another
  // size stops the test before any record is read from it.
  ASSERT_EQ(t.ReadFile(docstore::kCatalogueName).size(), 822u);
  EXPECT_EQ(StoredEntry(t, 0), docstore::CatalogueHeader());
  // The typed path is split after its last backslash into directory and file name, and the base
  // name is the file name without its extension. The start frame was not asked for and is 1.
  EXPECT_EQ(StoredEntry(t, 1), testing::MakeEntry("Guide", "DOCS\\", "GUIDE", 1));
  EXPECT_TRUE(BlankScreen(t)) << t.Screen();
}

TEST(ImportTest, ADrivePathIsStoredAsTypedWithStartFrameOne) {
  TestPlatform t;
  // Drive D: leads to a folder inside the installation, so the typed drive path finds the file
  // written below.
  t.env().Set("FV_DRIVE_D", t.Path("DDRIVE"));
  WriteFrameFile(t, "DDRIVE/docs/guide.doc");
  InstallCatalogue(t, 2);
  InfoToEnd(t, "2 'Guide' Enter 'd:\\docs\\guide.doc' Enter x");
  // The header, the two documents already there and the new one as record 3.
  ASSERT_EQ(StoredCount(t), 4);
  const CatalogueEntry e = StoredEntry(t, 3);
  EXPECT_EQ(e.description, "Guide");
  // Import keeps the typed case, while a save in the change form turns the same fields into upper
  // case.
  EXPECT_EQ(e.directory, "d:\\docs\\");
  EXPECT_EQ(e.frame_file, "guide.doc");
  EXPECT_EQ(e.base_name, "guide");
  EXPECT_EQ(e.start_frame, 1);
}

TEST(ImportTest, AFileNamedWithoutAFolderIsStoredRelativeToTheInstallation) {
  TestPlatform t;
  WriteFrameFile(t, "GUIDE.DOC");
  InfoToEnd(t, "2 'Guide' Enter 'guide.doc' Enter x");
  const CatalogueEntry e = StoredEntry(t, 1);
  EXPECT_EQ(e.directory, ".\\");
  EXPECT_EQ(e.frame_file, "guide.doc");
  // The names built from the entry lead to the file.
  EXPECT_TRUE(platform::FileExists(t.platform().fs, docstore::FrameFilePath(e)));
}

TEST(ImportTest, ReusesTheFirstDeletedRecord) {
  TestPlatform t;
  std::vector<CatalogueEntry> entries = InstallCatalogue(t, 6);
  entries[2].description = "DELETED";  // record 3
  entries[4].description = "DELETED";  // record 5
  entries[1].description = "Deleted";  // no free record for fvinfo
  // The catalogue is written again because the marks above were made only in the copy in memory.
  testing::WriteCatalogue(t, entries);
  WriteFrameFile(t, "DOCS/GUIDE.DOC");
  InfoToEnd(t, "2 'Guide' Enter 'DOCS\\GUIDE.DOC' Enter x");
  // Still the header and six documents: nothing was appended, and record 3 was taken before record
  // 5.
  EXPECT_EQ(StoredCount(t), 7);
  EXPECT_EQ(StoredEntry(t, 3).description, "Guide");
  EXPECT_EQ(StoredEntry(t, 5).description, "DELETED");
}

TEST(ImportTest, TakesTheRecordOfAConversionThatWasKilled) {
  // Record 3's converter was killed after registering and left its marker, held by nobody.
  TestPlatform t;
  const std::vector<CatalogueEntry> entries = InstallCatalogue(t, 3);
  // The marker carries the same entry as record 3, which shows that the conversion had registered
  // it. Since no process holds the marker, the record counts as free even though its description
  // is not DELETED.
  t.WriteFile(docstore::RegistrationMarkerName(3), docstore::EncodeMarker({entries[2], ""}));
  WriteFrameFile(t, "DOCS/GUIDE.DOC");
  InfoToEnd(t, "2 'Guide' Enter 'DOCS\\GUIDE.DOC' Enter x");
  // The header and three documents, so record 3 was overwritten and no record 4 was added.
  EXPECT_EQ(StoredCount(t), 4);
  EXPECT_EQ(StoredEntry(t, 3).description, "Guide");
  // The marker goes with the record it belonged to; left in place, it would still mark the
  // imported document as an unfinished conversion.
  EXPECT_FALSE(t.Exists(docstore::RegistrationMarkerName(3)));
}

class ImportNothingTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ImportNothingTest, AnEmptyAnswerEndsTheRunWithoutACatalogue) {
  TestPlatform t;
  // A good frame file is at hand, so the missing answer is what keeps the catalogue from being
  // created.
  WriteFrameFile(t, "GUIDE.DOC");
  InfoToEnd(t, GetParam());
  EXPECT_FALSE(t.Exists(docstore::kCatalogueName));
  EXPECT_TRUE(BlankScreen(t)) << t.Screen();
}

// Enter on an empty line and Esc count alike, at the first question and at the second. Esc also
// drops text already typed, as with 'x'.
INSTANTIATE_TEST_SUITE_P(Answers, ImportNothingTest,
                         ::testing::Values("2 Enter", "2 Esc", "2 'Guide' Enter Enter",
                                           "2 'Guide' Enter 'x' Esc"));

// The path typed at the second question and the message that must answer it.
struct RefusedImport {
  const char* path;
  const char* message;
};

class ImportRefusedTest : public ::testing::TestWithParam<RefusedImport> {};

// Files the reader could not open as a document are not registered; the message waits for
// a key, and the program ends leaving the screen as it stands, the message too.
TEST_P(ImportRefusedTest, ShowsWhyAndRegistersNothing) {
  TestPlatform t;
  InstallCatalogue(t, 2);
  const std::string before = t.ReadFile(docstore::kCatalogueName);
  // The intact frame file from which the damaged ones below are cut.
  WriteFrameFile(t, "GOOD.DOC");
  t.WriteFile("GUIDE.TXT", "A plain text\r\n");
  // The first record alone, a header with no frame after it.
  t.WriteFile("HEADER.DOC", t.ReadFile("GOOD.DOC").substr(0, docstore::kFrameRecordSize));
  // One byte short of two records, so the size is not a whole number of records.
  t.WriteFile("CUT.DOC", t.ReadFile("GOOD.DOC").substr(0, 2 * docstore::kFrameRecordSize - 1));
  // The content is good and only the name is wrong: LONGNAMES has nine characters where 8.3 allows
  // eight.
  WriteFrameFile(t, "LONGNAMES.DOC");
  // Text whose size is a whole number of frame records.
  std::string text;
  while (text.size() < 2 * docstore::kFrameRecordSize) text += "Plain text, not frames.\r\n";
  // The size would pass for a header and one frame, so this file can be refused only by looking at
  // its content.
  t.WriteFile("TEXT.DOC", text.substr(0, 2 * docstore::kFrameRecordSize));
  const std::string keys = std::string("2 'Guide' Enter '") + GetParam().path + "' Enter";
  t.Keys(keys);
  const std::string message = GetParam().message;
  // The hook looks at the screen while the program runs. Once all keys are used up the message
  // must be standing, and only then is the key that dismisses it supplied. Queuing x with the
  // other keys would not show that the program waits.
  t.on_present = [&t, message] {
    if (t.KeysLeft() == 0) {
      EXPECT_EQ(t.Row(1), message);
      t.Keys("x");
      // Removing the hook makes sure that x is supplied once, not again at each later update of
      // the screen.
      t.on_present = nullptr;
    }
  };
  // A refused import still ends the program with 0; the beep and the message are what report it.
  EXPECT_EQ(RunInfo(t.platform(), {}), 0);
  EXPECT_EQ(t.beeps(), 1);
  EXPECT_EQ(t.ReadFile(docstore::kCatalogueName), before);
  // Checked a second time after the program has ended, because the message has to stay on the
  // screen.
  EXPECT_EQ(t.Row(1), message);
  EXPECT_EQ(t.Row(BodyRow(1)), "Enter Document Description: Guide");
  EXPECT_EQ(t.Row(BodyRow(2)), std::string("Enter Document Path\\Disk Name: ") + GetParam().path);
}

// A missing folder is reported like a missing file. The other files exist and fail on their size,
// their content or the length of their name.
INSTANTIATE_TEST_SUITE_P(
    Files, ImportRefusedTest,
    ::testing::Values(RefusedImport{"MISSING.DOC", "File Not Found - Press A Key"},
                      RefusedImport{"NODIR\\GUIDE.DOC", "File Not Found - Press A Key"},
                      RefusedImport{"GUIDE.TXT", "Not A Document Frame File - Press A Key"},
                      RefusedImport{"HEADER.DOC", "Not A Document Frame File - Press A Key"},
                      RefusedImport{"CUT.DOC", "Not A Document Frame File - Press A Key"},
                      RefusedImport{"TEXT.DOC", "Not A Document Frame File - Press A Key"},
                      RefusedImport{"LONGNAMES.DOC",
                                    "File Name Is Longer Than 8.3 - Press A Key"}));

// The keys pressed in the list, and the first and last document number then shown.
struct PageCase {
  const char* keys;
  int first, last;
};

class ListPageTest : public ::testing::TestWithParam<PageCase> {};

TEST_P(ListPageTest, ShowsSixteenRecordsAPage) {
  TestPlatform t;
  InstallCatalogue(t, 39);  // 40 records
  InfoUntilIdle(t, std::string("3 ") + GetParam().keys);
  EXPECT_EQ(t.Row(1), "Delete Document");
  // The last page from 33 to 39 has 7 rows, a full page 16.
  const int rows = GetParam().last - GetParam().first + 1;
  for (int i = 0; i < rows; ++i) {
    const std::string n = std::to_string(GetParam().first + i);
    EXPECT_EQ(t.Row(BodyRow(1 + i)), n + ". Doc " + n);
  }
  // The prompt follows the list after one blank row, so it moves with the page: row 18 on a full
  // page, row 9 on the last one.
  EXPECT_EQ(t.Row(BodyRow(rows + 1)), "");
  EXPECT_EQ(t.Row(BodyRow(rows + 2)), "Select :");
  // A short page drawn over a full one must clear the rows below its prompt, or old entries would
  // remain there.
  for (int row = rows + 3; row <= 20; ++row) EXPECT_EQ(t.Row(BodyRow(row)), "");
  EXPECT_EQ(t.Row(24),
            "Type the document's number, then Enter \xFA PgDn PgUp: more \xFA Esc: leave");
}

// The list has three pages, and PgDn on the last one stays there instead of going past the end or
// back to the start.
INSTANTIATE_TEST_SUITE_P(Keys, ListPageTest,
                         ::testing::Values(PageCase{"", 1, 16}, PageCase{"PgDn", 17, 32},
                                           PageCase{"PgDn PgDn", 33, 39},
                                           PageCase{"PgDn PgDn PgDn", 33, 39},
                                           PageCase{"PgDn PgDn PgUp", 1, 16}));

TEST(DeleteTest, MarksOnlyTheDescriptionAndTheNextImportReusesTheRecord) {
  TestPlatform t;
  const std::vector<CatalogueEntry> entries = InstallCatalogue(t, 8);
  t.WriteFile("DOCS/5.DOC", "frames");
  InfoToEnd(t, "3 '5' Enter y");
  // Deleting overwrites the description alone; directory, file names and start frame stay in the
  // record.
  CatalogueEntry deleted = entries[4];
  deleted.description = "DELETED";
  EXPECT_EQ(StoredEntry(t, 5), deleted);
  // The other seven records must be exactly as they were installed.
  for (int n = 1; n <= 8; ++n) {
    if (n != 5) {
      EXPECT_EQ(StoredEntry(t, n), entries[static_cast<size_t>(n - 1)]) << n;
    }
  }
  // The document's own file stays on the disk with its content.
  EXPECT_EQ(t.ReadFile("DOCS/5.DOC"), "frames");
  EXPECT_TRUE(BlankScreen(t)) << t.Screen();

  WriteFrameFile(t, "DOCS/GUIDE.DOC");
  InfoToEnd(t, "2 'Guide' Enter 'DOCS\\GUIDE.DOC' Enter x");
  // The header and eight documents, as before the delete: the import filled record 5 and appended
  // nothing.
  EXPECT_EQ(StoredCount(t), 9);
  EXPECT_EQ(StoredEntry(t, 5), testing::MakeEntry("Guide", "DOCS\\", "GUIDE", 1));
}

TEST(DeleteTest, TheSelectionIsKeptAcrossPages) {
  TestPlatform t;
  InstallCatalogue(t, 39);
  // The digits are typed on different pages and together make 17. Enter is pressed on the first
  // page, where record 17 is not in view, and still selects it.
  InfoToEnd(t, "3 '1' PgDn '7' PgUp Enter y");
  EXPECT_EQ(StoredEntry(t, 17).description, "DELETED");
  EXPECT_EQ(StoredEntry(t, 1).description, "Doc 1");
}

TEST(DeleteTest, AsksFirstAndNDeletesNothing) {
  TestPlatform u;
  InstallCatalogue(u, 8);
  InfoUntilIdle(u, "3 '5' Enter");
  EXPECT_EQ(u.Row(1), "Delete Doc 5 (y/n) ?");
  // The question is 20 characters long and the cursor waits at column 22, one blank behind it.
  EXPECT_EQ(u.CursorCol(), 22);
  // Row 24 names the two answers the question takes, not the list's keys.
  EXPECT_EQ(u.Row(24), "y: delete it \xFA n: keep it");
  // A long description is cut so that the question stays whole on its row.
  TestPlatform l;
  std::vector<CatalogueEntry> entries = InstallCatalogue(l, 2);
  // The description is cut from 65 to 63 characters. With "Delete " and " (y/n) ?" around it the
  // question is 7 + 63 + 8 = 78 long, which leaves the cursor column 80, the last of the row.
  entries[1].description = std::string(65, 'D');
  testing::WriteCatalogue(l, entries);
  InfoUntilIdle(l, "3 '2' Enter");
  EXPECT_EQ(l.Row(1), "Delete " + std::string(63, 'D') + " (y/n) ?");

  TestPlatform t;
  InstallCatalogue(t, 8);
  // The whole catalogue file is compared, so answering n may not rewrite any record.
  const std::string before = t.ReadFile(docstore::kCatalogueName);
  InfoToEnd(t, "3 '5' Enter n");
  EXPECT_EQ(t.ReadFile(docstore::kCatalogueName), before);
  EXPECT_TRUE(BlankScreen(t)) << t.Screen();
}

class SelectionTest : public ::testing::TestWithParam<const char*> {};

// A number that names no document, or no number at all, is refused beside the prompt and
// asked for again; nothing changes.
TEST_P(SelectionTest, OutsideTheDocumentsIsAskedForAgain) {
  {
    TestPlatform u;
    InstallCatalogue(u, 39);
    InfoUntilIdle(u, std::string("3 '") + GetParam() + "' Enter");
    // The refused text stays visible with the reason behind it, on row 18 below 16 entries and a
    // blank row.
    EXPECT_EQ(u.Row(BodyRow(18)), std::string("Select : ") + GetParam() + "  No Such Document");
    EXPECT_EQ(u.beeps(), 1);
    // The cursor is back where a selection starts, ready for a new one.
    EXPECT_EQ(u.CursorCol(), 10);
  }
  TestPlatform t;
  InstallCatalogue(t, 39);
  const std::string before = t.ReadFile(docstore::kCatalogueName);
  // After a refusal the list is still active, so Esc is needed to leave it.
  InfoToEnd(t, std::string("3 '") + GetParam() + "' Enter Esc");
  EXPECT_EQ(t.ReadFile(docstore::kCatalogueName), before);
  EXPECT_TRUE(BlankScreen(t)) << t.Screen();
  // A right number then deletes.
  TestPlatform d;
  InstallCatalogue(d, 39);
  // The 7 starts a new selection. Added to the refused text, '40' would become 407 and be refused
  // again.
  InfoToEnd(d, std::string("3 '") + GetParam() + "' Enter '7' Enter y");
  EXPECT_EQ(StoredEntry(d, 7).description, "DELETED");
}

// With 39 documents, 0 is the header's record and 40 the first number past the end. The other two
// are no document number at all.
INSTANTIATE_TEST_SUITE_P(Texts, SelectionTest, ::testing::Values("0", "40", "abc", "-1"));

TEST(DeleteTest, EscOrAnEmptySelectionDeletesNothing) {
  // Esc drops a number already typed, and Enter without a number leaves the list.
  for (const char* keys : {"3 '5' Esc", "3 Enter"}) {
    SCOPED_TRACE(keys);
    TestPlatform t;
    InstallCatalogue(t, 8);
    const std::string before = t.ReadFile(docstore::kCatalogueName);
    InfoToEnd(t, keys);
    EXPECT_EQ(t.ReadFile(docstore::kCatalogueName), before);
  }
}

TEST(ChangeTest, ADeletedRecordIsRefusedAndAskedForAgain) {
  // Change and Delete choose from the same kind of list, so both must refuse a deleted record.
  for (const char* operation : {"1", "3"}) {
    SCOPED_TRACE(operation);
    TestPlatform u;
    std::vector<CatalogueEntry> entries = InstallCatalogue(u, 3);
    entries[1].description = "DELETED";
    testing::WriteCatalogue(u, entries);
    InfoUntilIdle(u, std::string(operation) + " '2' Enter");
    // Three entries and a blank row put the prompt on row 5. The reason differs from that for a
    // number outside the list, as record 2 exists.
    EXPECT_EQ(u.Row(BodyRow(5)), "Select : 2  Document Is Deleted");
    EXPECT_EQ(u.beeps(), 1);
    // The next key starts a new selection on a clean prompt.
    InfoUntilIdle(u, std::string(operation) + " '2' Enter '3'");
    // Both the refused 2 and the reason behind it are gone; otherwise the row would read 23 or
    // still show the message.
    EXPECT_EQ(u.Row(BodyRow(5)), "Select : 3");
  }
  TestPlatform t;
  std::vector<CatalogueEntry> entries = InstallCatalogue(t, 3);
  entries[1].description = "DELETED";
  testing::WriteCatalogue(t, entries);
  // One run goes from the refusal straight on to a valid choice, which opens the form for record
  // 3.
  InfoUntilIdle(t, "1 '2' Enter '3' Enter");
  EXPECT_EQ(t.Row(1), "Change Document Information");
  EXPECT_TRUE(t.ScreenHas("Description : Doc 3")) << t.Screen();
}

TEST(ChangeTest, TheFormChangesTheChosenRecord) {
  TestPlatform t;
  InstallCatalogue(t, 3);
  // The first Enter chooses record 2, the next five pass the form's fields, and x answers the
  // message. No document files were written for this catalogue, so a save that keeps the names
  // must work without them.
  InfoToEnd(t, "1 '2' Enter 'Second' Enter Enter Enter Enter Enter x");
  EXPECT_EQ(StoredEntry(t, 2).description, "Second");
  // The neighbours on both sides are checked, so a save written one record too early or too late
  // would be caught.
  EXPECT_EQ(StoredEntry(t, 1).description, "Doc 1");
  EXPECT_EQ(StoredEntry(t, 3).description, "Doc 3");
  EXPECT_TRUE(BlankScreen(t)) << t.Screen();
}

}  // namespace
}  // namespace fv::docinfo
