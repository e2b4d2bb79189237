// The document information form, run as fvinfo's Change on record 1: its layout, the five
// fields, the renames and their refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "docinfo/docinfo.h"
#include "docinfo/info_scenario.h"
#include "docstore/catalogue.h"
#include "support/docstore_fixtures.h"
#include "support/test_platform.h"

namespace fv::docinfo {
namespace {

using docstore::CatalogueEntry;
using testing::FixtureDocument;
using testing::TestPlatform;

// Rows are compared byte by byte, so the border is one byte of the screen's character set and not
// a character typed into the source.
constexpr char kBorder = '\xB3';
// The message takes the place of the value behind the Disk Name label, so the tests append it to
// that label.
constexpr char kExtensionMessage[] = "Extension Must Be '.DOC' - Press A Key";
// The key that the message of a saved form waits for.
constexpr char kSaved[] = " x";

// Menu 1, record 1, then the form's keys.
std::string Change(std::string_view form_keys) { return "1 '1' Enter " + std::string(form_keys); }

// Row of the form: the box's left border at column 6, the label and value from column 7.
std::string FormRow(std::string_view label_and_value) {
  // Five blanks put the border at column 6, counted from 1. An empty argument gives the border
  // alone, because the expected rows carry no trailing blanks.
  return std::string(5, ' ') + kBorder + std::string(label_and_value);
}

// The document MANUAL (frame, link and location files; an index on request) in `dir` as
// record 1, with start frame 3.
CatalogueEntry InstallManual(TestPlatform& t, bool with_index = false,
                             std::string_view dir = "DOCS\\") {
  // Three frames are written and 3 is the start frame, so a form that loses the value and falls
  // back to 0 or 1 shows up. The returned entry is the baseline that the tests alter field by
  // field to build what they expect.
  FixtureDocument doc;
  doc.directory = dir;
  doc.base_name = "MANUAL";
  doc.frames = {{{"one"}}, {{"two"}}, {{"three"}}};
  // Without index lines no MANUAL.NDX may appear, since several tests compare the whole file set
  // of DOCS.
  if (with_index) doc.index_lines = {"INTRO:1"};
  CatalogueEntry e = testing::WriteDocument(t, doc, "Manual", 3);
  testing::WriteCatalogue(t, {e});
  return e;
}

// The bytes of every file in a folder, by name.
std::map<std::string, std::string> Contents(const TestPlatform& t, const std::string& rel) {
  std::map<std::string, std::string> out;
  // Comparing two of these maps catches a file that was added, removed, renamed or rewritten, all
  // with one check.
  for (const std::string& name : FilesIn(t, rel)) out[name] = t.ReadFile(rel + "/" + name);
  return out;
}

TEST(FormTest, ShowsTheBoxWithTheFiveLabelsAndTheEntry) {
  TestPlatform t;
  InstallManual(t);
  // No keys for the form: the run stops in its first field with the screen still up.
  InfoUntilIdle(t, Change(""));

  EXPECT_EQ(t.Row(1), "Change Document Information");
  // The corners stand at columns 6 and 21 with 14 bars between. A label such as "Description : "
  // is also 14 characters long, from column 7 to 20, so each value starts at column 21 and the
  // cursor checks add the length of the value to 21.
  const std::string bar(14, '\xC4');
  EXPECT_EQ(t.Row(BodyRow(4)), "");
  EXPECT_EQ(t.Row(BodyRow(5)), "     \xDA" + bar + "\xBF");
  // Rows 6 and 12 are blank from column 7 to 21, which covers the right border.
  EXPECT_EQ(t.Row(BodyRow(6)), FormRow(""));
  EXPECT_EQ(t.Row(BodyRow(7)), FormRow("Description : Manual"));
  EXPECT_EQ(t.Row(BodyRow(8)), FormRow("Path        : DOCS\\"));
  EXPECT_EQ(t.Row(BodyRow(9)), FormRow("Disk Name   : MANUAL.DOC"));
  EXPECT_EQ(t.Row(BodyRow(10)), FormRow("Name Only   : MANUAL"));
  EXPECT_EQ(t.Row(BodyRow(11)), FormRow("First Frame : 3"));
  EXPECT_EQ(t.Row(BodyRow(12)), FormRow(""));
  EXPECT_EQ(t.Row(BodyRow(13)), "     \xC0" + bar + "\xD9");
  EXPECT_EQ(t.Row(BodyRow(15)), "     Enter: next field \xFA Esc: leave without saving");
  EXPECT_EQ(t.Row(24), "");  // the list's hint is gone
  // The description is edited in place: the cursor stands after its value.
  EXPECT_EQ(t.CursorCol(), 21 + 6);
  EXPECT_EQ(t.CursorRow(), BodyRow(7));
}

// The parameter says whether the document has an index. An index must move with the other files,
// and a missing one must not stop the rename.
class RenameTest : public ::testing::TestWithParam<bool> {};

TEST(FormTest, ASaveIsConfirmed) {
  TestPlatform t;
  InstallManual(t);
  // Typing into an untouched field replaces its value, so 'Guide' does not become "ManualGuide".
  // Each Enter finishes one field, and the fifth, in First Frame, saves.
  InfoUntilIdle(t, Change("'Guide' Enter Enter Enter Enter Enter"));
  EXPECT_EQ(t.Row(1), "Document Information Saved - Press A Key");
  // No key was given for the message, so the entry has to be stored by the time the message waits.
  EXPECT_EQ(StoredEntry(t, 1).description, "Guide");
}

TEST_P(RenameTest, NewDiskNameRenamesTheFilesPresentAndTheEntryFollows) {
  const bool with_index = GetParam();
  TestPlatform t;
  const CatalogueEntry before = InstallManual(t, with_index);
  // The bytes are taken before the run, because afterwards the old names are gone.
  const std::string frames = t.ReadFile("DOCS/MANUAL.DOC");
  const std::string links = t.ReadFile("DOCS/MANUAL.LNK");
  // Two Enters pass Description and Path. The three after the new name finish Disk Name, Name Only
  // and First Frame.
  InfoToEnd(t, Change("Enter Enter 'GUIDE.DOC' Enter Enter Enter") + kSaved);

  std::set<std::string> want = {"GUIDE.DOC", "GUIDE.LNK", "GUIDE.LOC"};
  if (with_index) want.insert("GUIDE.NDX");
  // The set must match exactly: a MANUAL file left behind fails here just as a missing GUIDE file
  // does.
  EXPECT_EQ(FilesIn(t, "DOCS"), want);
  EXPECT_EQ(t.ReadFile("DOCS/GUIDE.DOC"), frames);
  EXPECT_EQ(t.ReadFile("DOCS/GUIDE.LNK"), links);
  if (with_index) {
    EXPECT_EQ(t.ReadFile("DOCS/GUIDE.NDX"), "INTRO:1\r\n");
  }

  // Only the disk name was typed, yet the base name changes with it. Description, directory and
  // start frame must come through as they were.
  CatalogueEntry after = before;
  after.frame_file = "GUIDE.DOC";
  after.base_name = "GUIDE";
  EXPECT_EQ(StoredEntry(t, 1), after);
  EXPECT_EQ(t.beeps(), 0);
  EXPECT_TRUE(BlankScreen(t)) << t.Screen();
}

INSTANTIATE_TEST_SUITE_P(Index, RenameTest, ::testing::Bool());

// Texts that are no frame file name: the message stands at the field until a key.
class DiskNameTest : public ::testing::TestWithParam<const char*> {};

TEST_P(DiskNameTest, IsRefusedWithTheExtensionMessage) {
  TestPlatform t;
  InstallManual(t);
  InfoUntilIdle(t, Change("Enter Enter " + std::string(GetParam())));
  // The message replaces the typed text on the row, while the label stays.
  EXPECT_EQ(t.Row(BodyRow(9)), FormRow("Disk Name   : ") + kExtensionMessage);
  EXPECT_EQ(t.beeps(), 1);
  // A refused text must not have touched the files.
  EXPECT_EQ(FilesIn(t, "DOCS"), (std::set<std::string>{"MANUAL.DOC", "MANUAL.LNK", "MANUAL.LOC"}));
}

// A wrong extension, no extension, and an extension with no name before it.
INSTANTIATE_TEST_SUITE_P(Texts, DiskNameTest,
                         ::testing::Values("'guide.txt' Enter", "'GUIDE' Enter", "'.DOC' Enter"));

TEST(FormTest, DiskNameIsAskedAgainFromTheTextLastTypedUntilItEndsInDoc) {
  {
    // The x only dismisses the message. The refused text then returns as typed, in lower case,
    // with the cursor behind its 9 characters at column 30.
    TestPlatform u;
    InstallManual(u);
    InfoUntilIdle(u, Change("Enter Enter 'guide.txt' Enter x"));
    EXPECT_EQ(u.Row(BodyRow(9)), FormRow("Disk Name   : guide.txt"));
    EXPECT_EQ(u.CursorCol(), 21 + 9);
  }
  TestPlatform t;
  InstallManual(t);
  // The second text replaces the refused one instead of being added to it. Lower case passes the
  // extension check, and the names are stored in upper case.
  InfoToEnd(t, Change("Enter Enter 'guide.txt' Enter x 'guide.doc' Enter Enter Enter") + kSaved);
  EXPECT_EQ(StoredEntry(t, 1).frame_file, "GUIDE.DOC");
  EXPECT_EQ(StoredEntry(t, 1).base_name, "GUIDE");
  EXPECT_TRUE(t.Exists("DOCS/GUIDE.DOC"));
  // The one beep belongs to the refusal; the accepted name adds none.
  EXPECT_EQ(t.beeps(), 1);
}

TEST(FormTest, PathIsStoredInUpperCaseWithABackslashAndTheFilesAreLookedForThere) {
  TestPlatform t;
  t.env().Set("FV_DRIVE_D", t.Path("DDRIVE"));
  // The catalogue still names the old folder; the files already lie in D:\DOCS.
  const CatalogueEntry before = InstallManual(t, false, "DDRIVE\\DOCS\\");
  // Only the directory is out of date, so the files can be found under their old names as soon as
  // the typed path is used.
  CatalogueEntry stale = before;
  stale.directory = "OLD\\";
  testing::WriteCatalogue(t, {stale});

  // The path is typed in lower case and without its last backslash; 'd:\docs' has to be stored as
  // D:\DOCS\.
  InfoToEnd(t, Change("Enter 'd:\\docs' Enter 'GUIDE.DOC' Enter Enter Enter") + kSaved);
  const CatalogueEntry e = StoredEntry(t, 1);
  EXPECT_EQ(e.directory, "D:\\DOCS\\");
  EXPECT_EQ(e.frame_file, "GUIDE.DOC");
  EXPECT_EQ(FilesIn(t, "DDRIVE/DOCS"),
            (std::set<std::string>{"GUIDE.DOC", "GUIDE.LNK", "GUIDE.LOC"}));
}

TEST(FormTest, FilesAlreadyUnderTheNewNamesAreOnlyPointedAt) {
  TestPlatform t;
  t.env().Set("FV_DRIVE_D", t.Path("DDRIVE"));
  // Moved and renamed by hand: D:\DOCS holds GUIDE.*, the entry still names OLD\MANUAL.
  FixtureDocument doc;
  doc.directory = "DDRIVE\\DOCS\\";
  doc.base_name = "GUIDE";
  doc.frames = {{{"one"}}};
  // The files are written as GUIDE first, then the entry alone is turned back to the old folder
  // and names.
  CatalogueEntry stale = testing::WriteDocument(t, doc, "Manual");
  stale.directory = "OLD\\";
  stale.frame_file = "MANUAL.DOC";
  stale.base_name = "MANUAL";
  testing::WriteCatalogue(t, {stale});
  const auto files = Contents(t, "DDRIVE/DOCS");

  InfoToEnd(t, Change("Enter 'd:\\docs' Enter 'GUIDE.DOC' Enter Enter Enter") + kSaved);
  // Names and bytes both stay the same; the save changes the catalogue and nothing in the folder.
  EXPECT_EQ(Contents(t, "DDRIVE/DOCS"), files);
  const CatalogueEntry e = StoredEntry(t, 1);
  EXPECT_EQ(e.directory, "D:\\DOCS\\");
  EXPECT_EQ(e.frame_file, "GUIDE.DOC");
  EXPECT_EQ(e.base_name, "GUIDE");
  // GUIDE.DOC exists here as it does in TakenNameTest, but no MANUAL file lies beside it that
  // would need renaming, so there is no refusal.
  EXPECT_EQ(t.beeps(), 0);
}

TEST(FormTest, ALinkRewriteLeftHalfDoneIsFinishedBeforeTheRename) {
  TestPlatform t;
  InstallManual(t);
  // An editor died between replacing the link file and the location file.
  const std::string new_locations("\0\0\0\0\3\0\0\0\0\0\0\0\0\0\0\0", 16);
  // MANUAL.NLO holds the new locations that never replaced MANUAL.LOC. Its content is built with
  // an explicit length because the literal starts with a null byte, which would otherwise end it
  // at once.
  t.WriteFile("DOCS/MANUAL.NLO", new_locations);
  InfoToEnd(t, Change("Enter Enter 'GUIDE.DOC' Enter Enter Enter") + kSaved);
  // The .NLO file must be used up, neither left as MANUAL.NLO nor renamed to GUIDE.NLO.
  EXPECT_EQ(FilesIn(t, "DOCS"), (std::set<std::string>{"GUIDE.DOC", "GUIDE.LNK", "GUIDE.LOC"}));
  // The bytes are those of the .NLO file. Renaming first would have carried the old MANUAL.LOC
  // over to GUIDE.LOC.
  EXPECT_EQ(t.ReadFile("DOCS/GUIDE.LOC"), new_locations);
}

class EscapeTest : public ::testing::TestWithParam<const char*> {};

TEST_P(EscapeTest, EscInAnyFieldEndsTheFormAndChangesNothing) {
  TestPlatform t;
  InstallManual(t);
  // The raw file is compared, not one decoded entry, so a change anywhere in the catalogue is
  // caught.
  const std::string catalogue = t.ReadFile(docstore::kCatalogueName);
  const auto files = Contents(t, "DOCS");
  InfoToEnd(t, Change(GetParam()));
  EXPECT_EQ(t.ReadFile(docstore::kCatalogueName), catalogue);
  EXPECT_EQ(Contents(t, "DOCS"), files);
  EXPECT_TRUE(BlankScreen(t)) << t.Screen();
}

// The keys with 'GUIDE.DOC' show that an accepted name renames nothing until the form is saved.
// The last three use no Esc: 'x' replaces the value, Backspace empties it, and Enter on an empty
// Description, Path or Disk Name leaves the form too.
INSTANTIATE_TEST_SUITE_P(Keys, EscapeTest,
                         ::testing::Values("Esc", "'New' Esc", "End Esc", "'New' Enter Esc",
                                           "'New' Enter 'd:\\docs' Enter Esc",
                                           "Enter Enter 'GUIDE.DOC' Enter Esc",
                                           "Enter Enter 'GUIDE.DOC' Enter Enter '7' Esc",
                                           "'x' Backspace Enter", "Enter 'x' Backspace Enter",
                                           "Enter Enter 'x' Backspace Enter"));

// The keys typed in the First Frame field and the start frame stored after the run, where 3 means
// that the old value was kept.
struct FirstFrameCase {
  const char* keys;
  int32_t start_frame;
};

class FirstFrameTest : public ::testing::TestWithParam<FirstFrameCase> {};

TEST_P(FirstFrameTest, TextBecomesTheStartFrame) {
  TestPlatform t;
  InstallManual(t);  // start frame 3
  // Esc leaves the form without saving; a save is confirmed with a message.
  const std::string keys = GetParam().keys;
  // A form left with Esc shows no message, so the key that answers it is added only for the other
  // cases.
  const bool left = keys.find("Esc") != std::string::npos;
  InfoToEnd(t, Change("Enter Enter Enter Enter " + keys) + (left ? "" : kSaved));
  EXPECT_EQ(StoredEntry(t, 1).start_frame, GetParam().start_frame);
}

// Text that is not wholly a number gives 0, so '12x' does not become 12. Backspace as the first
// key edits the old value instead of replacing it: 3 is deleted, 2 is typed, and 2 is stored.
INSTANTIATE_TEST_SUITE_P(Texts, FirstFrameTest,
                         ::testing::Values(FirstFrameCase{"'12x' Enter", 0},
                                           FirstFrameCase{"'42' Enter", 42},
                                           FirstFrameCase{"Backspace '2' Enter", 2},
                                           FirstFrameCase{"Enter", 3}, FirstFrameCase{"Esc", 3},
                                           FirstFrameCase{"'7' Esc", 3}));

// Another document's file under the new name: nothing is renamed, nothing replaced, and the
// entry keeps the names its files have.
struct TakenCase {
  std::vector<std::string> other_files;  // in DOCS
  const char* message;
};

class TakenNameTest : public ::testing::TestWithParam<TakenCase> {};

TEST_P(TakenNameTest, RefusesTheRenameAndKeepsTheOldNames) {
  {
    TestPlatform u;  // stopped at the message
    InstallManual(u);
    // Each file holds its own name as content, so one overwritten by a MANUAL file would show in
    // the comparison of contents below.
    for (const std::string& name : GetParam().other_files) u.WriteFile("DOCS/" + name, name);
    InfoUntilIdle(u, Change("'Guide' Enter Enter 'GUIDE.DOC' Enter"));
    EXPECT_EQ(u.Row(BodyRow(9)), FormRow("Disk Name   : ") + GetParam().message);
    EXPECT_EQ(u.beeps(), 1);
  }
  TestPlatform t;
  const CatalogueEntry before = InstallManual(t);
  for (const std::string& name : GetParam().other_files) t.WriteFile("DOCS/" + name, name);
  const auto files = Contents(t, "DOCS");
  // The x dismisses the refusal and the form goes on to Name Only, unlike after a wrong extension,
  // where Disk Name is asked again. The next Enter passes Name Only, and '5' goes into First
  // Frame.
  InfoToEnd(t, Change("'Guide' Enter Enter 'GUIDE.DOC' Enter x Enter '5' Enter") + kSaved);
  EXPECT_EQ(Contents(t, "DOCS"), files);
  // Only the rename is refused. The description and start frame from the same form are still
  // saved, next to the old file names.
  CatalogueEntry after = before;
  after.description = "Guide";
  after.start_frame = 5;
  EXPECT_EQ(StoredEntry(t, 1), after);
}

// One taken name is enough, whichever file it is, and MANUAL.DOC must not have moved by the time
// GUIDE.LOC is found. A file in lower case counts as taken too, and the message names it in upper
// case.
INSTANTIATE_TEST_SUITE_P(
    Files, TakenNameTest,
    ::testing::Values(
        TakenCase{{"GUIDE.DOC", "GUIDE.LNK", "GUIDE.LOC"},
                  "GUIDE.DOC Exists - Files Not Renamed - Press A Key"},
        TakenCase{{"GUIDE.LOC"}, "GUIDE.LOC Exists - Files Not Renamed - Press A Key"},
        // MANUAL has no index: renamed, it would take the other one's for its own.
        TakenCase{{"GUIDE.NDX"}, "GUIDE.NDX Exists - Files Not Renamed - Press A Key"},
        TakenCase{{"guide.lnk"}, "GUIDE.LNK Exists - Files Not Renamed - Press A Key"}));

TEST(FormTest, KeptNamesAreNoRenameAlsoWhenTheFilesAreInLowerCase) {
  TestPlatform t;
  // As fvinfo imports it: names as typed.
  FixtureDocument doc;
  doc.directory = "docs\\";
  doc.base_name = "guide";
  doc.frames = {{{"one"}}};
  CatalogueEntry before = testing::WriteDocument(t, doc, "Guide");
  before.frame_file = "guide.doc";
  // The fixture wrote the extension in upper case, so the frame file is copied to a name wholly in
  // lower case and the first one removed.
  t.WriteFile("docs/guide.doc", t.ReadFile("docs/guide.DOC"));
  std::filesystem::remove(t.Path("docs/guide.DOC"));
  testing::WriteCatalogue(t, {before});
  const auto files = Contents(t, "docs");

  InfoToEnd(t, Change("Enter Enter Enter Enter Enter") + kSaved);
  // Going from guide.doc to GUIDE.DOC differs in case only. It must count neither as a rename nor
  // as a clash with a file that is already there.
  EXPECT_EQ(Contents(t, "docs"), files);
  EXPECT_EQ(t.beeps(), 0);
  CatalogueEntry after = before;
  // The entry changes to upper case even though no field was edited, while the files keep their
  // names in lower case.
  after.directory = "DOCS\\";
  after.frame_file = "GUIDE.DOC";
  after.base_name = "GUIDE";
  EXPECT_EQ(StoredEntry(t, 1), after);
}

TEST(FormTest, AFrameFileNotNamedAfterTheBaseNameIsRenamedByItsOwnName) {
  TestPlatform t;
  CatalogueEntry before = InstallManual(t);
  // The frame file is now MANUAL.FRM, while the link and location files still follow the base
  // name. Building its old name from the base name plus .DOC would miss it.
  t.WriteFile("DOCS/MANUAL.FRM", t.ReadFile("DOCS/MANUAL.DOC"));
  std::filesystem::remove(t.Path("DOCS/MANUAL.DOC"));
  before.frame_file = "MANUAL.FRM";
  testing::WriteCatalogue(t, {before});

  InfoToEnd(t, Change("Enter Enter 'GUIDE.DOC' Enter Enter Enter") + kSaved);
  EXPECT_EQ(FilesIn(t, "DOCS"), (std::set<std::string>{"GUIDE.DOC", "GUIDE.LNK", "GUIDE.LOC"}));
  EXPECT_EQ(StoredEntry(t, 1).frame_file, "GUIDE.DOC");
}

TEST(FormTest, NameOnlyIsEditedOnTheOldBaseNameAndWhatIsTypedThereIsNotStored) {
  {
    TestPlatform u;  // the field starts from MANUAL; the files move once the form is done
    InstallManual(u);
    InfoUntilIdle(u, Change("Enter Enter 'GUIDE.DOC' Enter"));
    // The new disk name has been accepted at this point, but the files still have their old names.
    EXPECT_TRUE(u.Exists("DOCS/MANUAL.LNK"));
    EXPECT_FALSE(u.Exists("DOCS/GUIDE.LNK"));
    EXPECT_EQ(u.Row(BodyRow(10)), FormRow("Name Only   : MANUAL"));
    EXPECT_EQ(u.CursorCol(), 21 + 6);
    EXPECT_EQ(u.CursorRow(), BodyRow(10));
  }
  // Whether Name Only is overtyped or passed with Enter, the stored base name comes from the disk
  // name.
  for (const char* keys : {"'OTHER' Enter Enter", "Enter Enter"}) {
    SCOPED_TRACE(keys);
    TestPlatform t;
    InstallManual(t);
    InfoToEnd(t, Change(std::string("Enter Enter 'GUIDE.DOC' Enter ") + keys) + kSaved);
    EXPECT_EQ(StoredEntry(t, 1).base_name, "GUIDE");
    EXPECT_EQ(StoredEntry(t, 1).frame_file, "GUIDE.DOC");
  }
}

}  // namespace
}  // namespace fv::docinfo
