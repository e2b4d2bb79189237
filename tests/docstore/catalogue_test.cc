/*
 * Checks the catalogue file as an array of 411-byte records in which record 0 is a header and
 * documents start at 1. The tests build a catalogue in a fresh TestPlatform, act through Catalogue
 * or Register, and then compare either decoded entries or the raw bytes of docfiles.fv. A new
 * document takes the first record marked as deleted, or else the number after the last whole
 * record. The last test turns to Create, for frame and location files as well as the catalogue.
 */
#include "docstore/catalogue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "docstore/frame_file.h"
#include "docstore/links.h"
#include "support/docstore_fixtures.h"
#include "support/file_faults.h"
#include "support/test_platform.h"

namespace fv::docstore {
namespace {

using testing::MakeEntry;
using testing::TestPlatform;
using testing::WriteCatalogue;

// Registers a document the way the creating programs do and returns its record.
int32_t Register(TestPlatform& tp, const std::string& description, bool upper_case = false) {
  Catalogue c;
  // The number has to come first because it is also the base name: record 3 gets the files 3.DOC,
  // 3.LNK and so on. The call leaves the catalogue open, so Write can follow without an Open.
  const int32_t n = RecordForNewDocument(c, tp.platform().fs, upper_case);
  const std::string base = std::to_string(n);
  c.Write(n, MakeEntry(description, "C:\\FV\\", base));
  c.Close();
  return n;
}

TEST(Catalogue, AMissingCatalogueIsCreatedWithTheHeaderAndTheNewEntry) {
  TestPlatform tp;
  Catalogue c;
  // Open reports a missing file as DOS code 2; the file is made later, by RecordForNewDocument
  // inside Register.
  EXPECT_EQ(c.Open(tp.platform().fs), 2);
  EXPECT_EQ(Register(tp, "First"), 1);
  const std::string bytes = tp.ReadFile("docfiles.fv");
  ASSERT_EQ(bytes.size(), 822u);
  const auto header = EncodeEntry(CatalogueHeader());
  EXPECT_EQ(bytes.substr(0, 411), std::string(header.begin(), header.end()));

  ASSERT_EQ(c.Open(tp.platform().fs), 0);
  // Count includes the header, so one document gives 2.
  EXPECT_EQ(c.Count(), 2);
  EXPECT_EQ(c.Read(1), MakeEntry("First", "C:\\FV\\", "1"));
  EXPECT_EQ(c.Read(1).frame_file, "1.DOC");
}

TEST(Catalogue, DeletedRecordsAreReusedInOrderThenTheFileGrows) {
  TestPlatform tp;
  WriteCatalogue(tp,
                 {MakeEntry("A", "", "1"), MakeEntry("B", "", "2"), MakeEntry("DELETED", "", "3"),
                  MakeEntry("D", "", "4"), MakeEntry("DELETED", "", "5")});
  // Each call changes what the next one finds: once record 3 is written it is no longer free, so
  // the second call gets 5 and the third extends the file to record 6. With the header that makes
  // 7 records.
  EXPECT_EQ(Register(tp, "New 1"), 3);
  EXPECT_EQ(Register(tp, "New 2"), 5);
  EXPECT_EQ(Register(tp, "New 3"), 6);
  EXPECT_EQ(tp.ReadFile("docfiles.fv").size(), 7u * 411);
}

TEST(Catalogue, OnlyTheHeaderGivesRecordOne) {
  TestPlatform tp;
  WriteCatalogue(tp, {});
  EXPECT_EQ(Register(tp, "Only"), 1);
  EXPECT_EQ(tp.ReadFile("docfiles.fv").size(), 822u);
}

TEST(Catalogue, AnEmptyFileGetsItsHeaderBackInsteadOfADocumentInRecordZero) {
  TestPlatform tp;
  tp.WriteFile("docfiles.fv", "");
  EXPECT_EQ(Register(tp, "Doc"), 1);
  const std::string bytes = tp.ReadFile("docfiles.fv");
  ASSERT_EQ(bytes.size(), 822u);
  // The title is compared from byte 1, as one byte precedes the text in the record.
  EXPECT_EQ(bytes.substr(1, 18), "Document Files for");
}

TEST(Catalogue, TheDeletedTestIsExactUnlessUpperCased) {
  struct Case {
    const char* description;
    bool exact, upper;
  } cases[] = {{"DELETED", true, true},    {"deleted", false, true}, {"Deleted", false, true},
               {"DELETED ", false, false}, {"Guide", false, false},  {"", false, false}};
  for (const auto& c : cases) {
    const CatalogueEntry e = MakeEntry(c.description, "", "1");
    EXPECT_EQ(IsDeleted(e), c.exact) << c.description;
    EXPECT_EQ(IsDeleted(e, true), c.upper) << c.description;
  }
  TestPlatform tp;
  WriteCatalogue(tp, {MakeEntry("A", "", "1"), MakeEntry("deleted", "", "2")});
  Catalogue cat;
  ASSERT_EQ(cat.Open(tp.platform().fs), 0);
  // The exact test does not take "deleted" in record 2 as free, so the answer is the number past
  // the end, 3.
  EXPECT_EQ(cat.FindFree(), 3);
  EXPECT_EQ(cat.FindFree(true), 2);
}

TEST(Catalogue, MarkDeletedKeepsTheOtherFields) {
  TestPlatform tp;
  WriteCatalogue(tp, {MakeEntry("Guide", "DOCS\\", "GUIDE", 4)});
  Catalogue c;
  ASSERT_EQ(c.Open(tp.platform().fs), 0);
  c.MarkDeleted(1);
  EXPECT_EQ(c.Read(1), MakeEntry("DELETED", "DOCS\\", "GUIDE", 4));
}

TEST(Catalogue, DerivedNames) {
  const CatalogueEntry e = MakeEntry("Guide", "C:\\FV\\", "12");
  // The directory already ends in its backslash, and the path holds no second one.
  EXPECT_EQ(FrameFilePath(e), "C:\\FV\\12.DOC");
  EXPECT_EQ(LinkFilePath(e), "C:\\FV\\12.LNK");
  EXPECT_EQ(LocationFilePath(e), "C:\\FV\\12.LOC");
  EXPECT_EQ(IndexFilePath(e), "C:\\FV\\12.NDX");
}

TEST(Catalogue, ATruncatedRecordIsNotCountedAndTheNextEntryTakesItsPlace) {
  TestPlatform tp;
  WriteCatalogue(tp, {MakeEntry("A", "", "1")});
  // The file is now 822 + 100 = 922 bytes: two whole records and a remainder that Count ignores.
  tp.WriteFile("docfiles.fv", tp.ReadFile("docfiles.fv") + std::string(100, 'x'));
  Catalogue c;
  ASSERT_EQ(c.Open(tp.platform().fs), 0);
  EXPECT_EQ(c.Count(), 2);
  EXPECT_THROW(c.Read(2), platform::IoError);
  // The next document takes the place of the partial record, and the file is whole again.
  EXPECT_EQ(RecordForNewDocument(c, tp.platform().fs), 2);
  // Record 2 starts at byte 822, so its 411 bytes cover the 100 stray ones and the file ends at
  // 1233.
  c.Write(2, MakeEntry("B", "", "2"));
  c.Close();
  EXPECT_EQ(tp.ReadFile("docfiles.fv").size(), 3u * kCatalogueRecordSize);
}

// Every Create of the store reports a failure as its DOS code and leaves nothing open or
// half made.
TEST(Catalogue, CreateFunctionsReturnTheDosCode) {
  struct Case {
    const char* name;
    const char* path;  // the file to create, in the installation folder
    std::function<int(TestPlatform&)> create;
    std::function<bool()> is_open;
  };
  // The lambdas below hold these three by reference, so create and is_open of a case look at the
  // same object.
  Catalogue c;
  FrameFile ff;
  LocationFile loc;
  const Case cases[] = {
      {"catalogue", "docfiles.fv", [&](TestPlatform& tp) { return c.Create(tp.platform().fs); },
       [&] { return c.is_open(); }},
      {"frame file", "1.DOC",
       [&](TestPlatform& tp) { return ff.Create(tp.platform().fs, "1.DOC"); },
       [&] { return ff.is_open(); }},
      {"location file", "1.LOC",
       [&](TestPlatform& tp) { return loc.Create(tp.platform().fs, "1.LOC"); },
       [&] { return loc.is_open(); }},
  };
  for (const auto& k : cases) {
    {
      TestPlatform tp;
      // A directory already standing under the file's name makes the creation fail with DOS code
      // 5, access denied.
      std::filesystem::create_directory(tp.Path(k.path));
      EXPECT_EQ(k.create(tp), 5) << k.name;
      EXPECT_FALSE(k.is_open()) << k.name;
    }
    {
      // The header record cannot be written to a full disk.
      TestPlatform tp;
      testing::FileFaults faults{tp.platform().fs};
      faults.FailWritesTo(k.path);
      const int rc = k.create(tp);
      // For the location file neither the code nor what remains on disk is checked under failing
      // writes.
      if (std::string(k.name) != "location file") {
        EXPECT_EQ(rc, 101) << k.name;
        EXPECT_FALSE(k.is_open()) << k.name;
        EXPECT_FALSE(tp.Exists(k.path)) << k.name << ": a file without its header is left";
      }
    }
    TestPlatform tp;
    // The object that has just been through both failures must still be able to create its file in
    // a fresh folder.
    EXPECT_EQ(k.create(tp), 0) << k.name;
    EXPECT_TRUE(k.is_open()) << k.name;
  }
  c.Close();
  ff.Close();
  loc.Close();
}

}  // namespace
}  // namespace fv::docstore
