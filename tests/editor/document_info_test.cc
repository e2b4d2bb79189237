// Alt-F8 and File / Edit Document Info: the form on the session's entry, and the session
// going on under the names it gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "docstore/catalogue.h"
#include "docstore/links.h"
#include "docstore/records.h"
#include "editor/editor.h"
#include "editor_scenario.h"
#include "support/docstore_fixtures.h"
#include "support/test_platform.h"

namespace fv::editor {
namespace {

using docstore::CatalogueEntry;
using testing::FixtureFrame;
using testing::TestPlatform;

// The form's keys that give the document the frame file GUIDE.DOC and keep the rest.
constexpr char kRenameToGuide[] = "A-F8 Enter Enter 'GUIDE.DOC' Enter Enter Enter ";
// A link from "In" of frame 1 to frame 2, then the end of the session.
constexpr char kLinkAndQuit[] = "F4 y Right Right F4 PgDn F5 Enter F10 y";

// Names of the entries directly inside the platform's directory. Subdirectories are not entered
// but are listed themselves, so a created OTHER appears in the result. A set makes comparisons
// independent of the order in which the file system lists entries.
std::set<std::string> InstallationFiles(const TestPlatform& tp) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(tp.dir())) {
    names.insert(e.path().filename().string());
  }
  return names;
}

// Decodes record n straight from the catalogue's bytes on disk, so a test sees what was written
// and not what the session holds. Documents count from 1: record n starts n record sizes into the
// file, which leaves slot 0 ahead of document 1.
CatalogueEntry StoredEntry(const TestPlatform& tp, int32_t n) {
  const std::string bytes = tp.ReadFile(docstore::kCatalogueName);
  const size_t at = static_cast<size_t>(n) * docstore::kCatalogueRecordSize;
  // A file too short to hold the whole record gives a default entry, so a comparison fails instead
  // of reading past the buffer. For n = 1 the file needs at least two record sizes.
  if (bytes.size() < at + docstore::kCatalogueRecordSize) return {};
  return docstore::DecodeEntry(reinterpret_cast<const uint8_t*>(bytes.data() + at));
}

CatalogueEntry InstallTwoFrames(TestPlatform& tp) {
  return InstallDocument(tp, {FixtureFrame{{"Intro text"}}, FixtureFrame{{"Frame two"}}});
}

TEST(DocumentInfoTest, AfterARenameTheSessionEndsWithEveryFileUnderTheNewName) {
  TestPlatform tp;
  const CatalogueEntry before = InstallTwoFrames(tp);
  {
    // A second platform is needed because one run cannot both stop at the end of the form and go
    // on to the end of the session.
    TestPlatform at_form;  // the same keys, stopped when the form is done
    InstallTwoFrames(at_form);
    EditUntilIdle(at_form, kRenameToGuide);
    EXPECT_EQ(BodyRow(at_form, 1), "Intro text");
    EXPECT_EQ(at_form.Row(24).substr(0, 8), "Frame: 1");
    // The catalogue already names the renamed files.
    EXPECT_EQ(StoredEntry(at_form, 1).frame_file, "GUIDE.DOC");
    EXPECT_TRUE(at_form.Exists("GUIDE.LOC"));
  }
  EditToEnd(tp, std::string(kRenameToGuide) + kLinkAndQuit);

  // The comparison is with the exact set, so a leftover 1.DOC, 1.LNK or 1.LOC fails as surely as a
  // missing new file.
  EXPECT_EQ(InstallationFiles(tp),
            (std::set<std::string>{"docfiles.fv", "GUIDE.DOC", "GUIDE.LNK", "GUIDE.LOC"}));
  // Starting from the entry as installed shows that the rename changes these two fields and leaves
  // the others as they were.
  CatalogueEntry after = before;
  after.frame_file = "GUIDE.DOC";
  after.base_name = "GUIDE";
  EXPECT_EQ(StoredEntry(tp, 1), after);
  EXPECT_EQ(tp.ReadFile("GUIDE.LNK"), "#\r\n" + docstore::TextLinkLine(1, "In", 2) + "\r\n");
  // Frame 1's group begins after the "#" line, which is 3 bytes with its CR LF, hence 3 at index
  // 1. Index 2 is 0 because frame 2 has no links.
  EXPECT_EQ(StoredLocations(tp, "GUIDE.LOC"), (std::vector<int32_t>{0, 3, 0}));
  const docstore::FrameRecord first = StoredFrame(tp, 1, "GUIDE.DOC");
  EXPECT_EQ(first.lines[0], testing::TextLinkMarkup("In") + "tro text");
  EXPECT_EQ(first.prev_frame, 2);
  EXPECT_EQ(StoredFrame(tp, 2, "GUIDE.DOC").next_frame, 1);
}

TEST(DocumentInfoTest, TheFileMenuOpensTheFormAndEscInDescriptionChangesNothing) {
  {
    TestPlatform tp;
    InstallTwoFrames(tp);
    EditUntilIdle(tp, "Esc Enter Down Enter");
    // Body rows 7 and 9 of the form.
    EXPECT_EQ(tp.Row(9), std::string("     \xB3") + "Description : Test Document");
    EXPECT_EQ(tp.Row(11), std::string("     \xB3") + "Disk Name   : 1.DOC");
  }
  TestPlatform tp;
  InstallTwoFrames(tp);
  // Taken before the session, so the whole catalogue can be compared byte for byte afterwards.
  const std::string catalogue = tp.ReadFile(docstore::kCatalogueName);
  EditToEnd(tp, "Esc Enter Down Enter Esc F10 y");
  EXPECT_EQ(tp.ReadFile(docstore::kCatalogueName), catalogue);
  EXPECT_EQ(InstallationFiles(tp),
            (std::set<std::string>{"docfiles.fv", "1.DOC", "1.LNK", "1.LOC"}));
}

TEST(DocumentInfoTest, ANewDocumentRenamedInItsFirstSessionGetsItsLinkFileUnderTheNewName) {
  TestPlatform tp;
  tp.Keys(std::string("'My Notes' Enter Enter ") +
          "A-F8 Enter Enter 'NOTES.DOC' Enter Enter Enter 'Hello' F10 y");
  EXPECT_EQ(RunNew(tp.platform(), {}), 0) << tp.Screen();
  EXPECT_EQ(tp.KeysLeft(), 0u);

  EXPECT_EQ(InstallationFiles(tp),
            (std::set<std::string>{"docfiles.fv", "NOTES.DOC", "NOTES.LNK", "NOTES.LOC"}));
  const CatalogueEntry e = StoredEntry(tp, 1);
  EXPECT_EQ(e.description, "My Notes");
  EXPECT_EQ(e.frame_file, "NOTES.DOC");
  EXPECT_EQ(e.base_name, "NOTES");
  // Without links the file holds "0" in place of the "#" that opens a group, and the location of
  // frame 1 stays 0.
  EXPECT_EQ(tp.ReadFile("NOTES.LNK"), "0\r\n");
  EXPECT_EQ(StoredLocations(tp, "NOTES.LOC"), (std::vector<int32_t>{0, 0}));
  EXPECT_EQ(StoredFrame(tp, 1, "NOTES.DOC").lines[0], "Hello");
}

TEST(DocumentInfoTest, APathAwayFromTheOpenFilesIsNotTaken) {
  {
    TestPlatform tp;
    InstallTwoFrames(tp);
    // The directory really exists, so the refusal is not about a missing path.
    std::filesystem::create_directories(tp.Path("OTHER"));
    EditUntilIdle(tp, "A-F8 Enter 'OTHER' Enter");
    EXPECT_EQ(tp.Row(10), std::string("     \xB3") +
                              "Path        : Document Is Open - Path Not Changed - Press A Key");
    EXPECT_EQ(tp.beeps(), 1);
  }
  TestPlatform tp;
  const CatalogueEntry before = InstallTwoFrames(tp);
  std::filesystem::create_directories(tp.Path("OTHER"));
  // The x only answers the message. The form then goes on to the disk name, so the rename still
  // takes effect although the path was refused.
  EditToEnd(
      tp, "A-F8 Enter 'OTHER' Enter x 'GUIDE.DOC' Enter Enter Enter " + std::string(kLinkAndQuit));
  const CatalogueEntry e = StoredEntry(tp, 1);
  EXPECT_EQ(e.directory, before.directory);
  EXPECT_EQ(e.frame_file, "GUIDE.DOC");
  EXPECT_EQ(InstallationFiles(tp),
            (std::set<std::string>{"docfiles.fv", "GUIDE.DOC", "GUIDE.LNK", "GUIDE.LOC", "OTHER"}));
  EXPECT_TRUE(std::filesystem::is_empty(tp.Path("OTHER")));
}

TEST(DocumentInfoTest, ARefusedRenameLeavesTheSessionOnItsOldFiles) {
  TestPlatform tp;
  const CatalogueEntry before = InstallTwoFrames(tp);
  // Only one of the three new names is taken, and that is enough to refuse the whole rename.
  tp.WriteFile("GUIDE.LNK", "another document's links");
  EditToEnd(tp, "A-F8 Enter Enter 'GUIDE.DOC' Enter x Enter Enter " + std::string(kLinkAndQuit));

  EXPECT_EQ(StoredEntry(tp, 1), before);
  EXPECT_EQ(tp.ReadFile("GUIDE.LNK"), "another document's links");
  // The link made after the refusal is written under the old name, which shows that the session
  // still works on its first files.
  EXPECT_EQ(tp.ReadFile("1.LNK"), "#\r\n" + docstore::TextLinkLine(1, "In", 2) + "\r\n");
  EXPECT_EQ(InstallationFiles(tp),
            (std::set<std::string>{"docfiles.fv", "1.DOC", "1.LNK", "1.LOC", "GUIDE.LNK"}));
}

}  // namespace
}  // namespace fv::editor
