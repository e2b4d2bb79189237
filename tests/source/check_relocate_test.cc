// Installations that can be moved: fvdoc check names folders that stay behind, and fvdoc
// relocate makes the folders of an installation's old place relative, crash-safely.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "docstore/catalogue.h"
#include "docstore/folders.h"
#include "fvdoc_run.h"
#include "source/source.h"
#include "support/docstore_fixtures.h"
#include "support/file_faults.h"
#include "support/test_platform.h"

namespace fv::source {
namespace {

using docstore::CatalogueEntry;
using platform::FileOperation;
using testing::FixtureDocument;
using testing::TestPlatform;

CatalogueEntry Document(TestPlatform& tp, const std::string& base, const std::string& dir) {
  FixtureDocument doc;
  doc.base_name = base;
  doc.directory = dir;
  doc.frames = {{{base + " one"}}};
  return testing::WriteDocument(tp, doc, "Doc " + base);
}

CatalogueEntry With(CatalogueEntry e, const std::string& directory) {
  e.directory = directory;
  return e;
}

// An installation copied from /old/inst (its entries written there by older programs, with
// the host's slashes too) into the test's folder; D: is a folder outside it.
struct Moved {
  explicit Moved(TestPlatform& tp) : outside(tp.dir() + "-shared") {
    std::filesystem::create_directories(tp.Path("DOCS/SUB"));
    std::filesystem::create_directories(outside);
    tp.env().Set("FV_DRIVE_D", outside);
    entries = {
        With(Document(tp, "A", "DOCS\\"), "\\old\\inst\\DOCS\\"),
        With(Document(tp, "B", ""), "/old/inst\\"),
        With(Document(tp, "C", "DOCS\\SUB\\"), "\\OLD\\INST\\docs\\sub\\"),
        Document(tp, "E", "DOCS\\"),
        With(testing::MakeEntry(docstore::kDeleted, "", "F"), "\\old\\inst\\GONE\\"),
        With(testing::MakeEntry("Shared", "", "S"), "D:\\"),
        With(testing::MakeEntry("Older", "", "O"), "\\old\\instance\\"),
    };
    testing::WriteCatalogue(tp, entries);
    std::filesystem::copy_file(tp.Path("DOCS/E.DOC"), outside + "/S.DOC");
    std::filesystem::copy_file(tp.Path("DOCS/E.LNK"), outside + "/S.LNK");
    std::filesystem::copy_file(tp.Path("DOCS/E.LOC"), outside + "/S.LOC");
  }
  ~Moved() { std::filesystem::remove_all(outside); }

  std::string outside;
  std::vector<CatalogueEntry> entries;
};

std::vector<std::string> Folders(TestPlatform& tp) {
  docstore::Catalogue catalogue;
  EXPECT_EQ(catalogue.OpenReadOnly(tp.platform().fs), 0);
  std::vector<std::string> out;
  for (int32_t n = 1; n < catalogue.Count(); ++n) out.push_back(catalogue.Read(n).directory);
  catalogue.Close();
  return out;
}

TEST(RelocateTest, FoldersOfTheOldPlaceBecomeRelativeAndTheDocumentsOpen) {
  TestPlatform tp;
  Moved moved(tp);
  std::string out;
  EXPECT_EQ(FvdocShown(tp, {"check"}, &out), 1);
  // Before: three documents' files are not where the catalogue says.
  EXPECT_NE(out.find("document 1 (\\old\\inst\\DOCS\\A.DOC): the frame file"), std::string::npos)
      << out;

  EXPECT_EQ(FvdocShown(tp, {"relocate", "/old/inst"}, &out), 0);
  EXPECT_EQ(out, "fvdoc: 4 folders made relative to the installation\n");
  EXPECT_EQ(Folders(tp), (std::vector<std::string>{"DOCS\\", ".\\", "docs\\sub\\", "DOCS\\",
                                                   "GONE\\", "D:\\", "\\old\\instance\\"}));
  // The header keeps its banner; nothing else of an entry changes.
  docstore::Catalogue catalogue;
  ASSERT_EQ(catalogue.OpenReadOnly(tp.platform().fs), 0);
  EXPECT_EQ(catalogue.Read(0), docstore::CatalogueHeader());
  EXPECT_EQ(catalogue.Read(1), With(moved.entries[0], "DOCS\\"));
  catalogue.Close();
  EXPECT_FALSE(tp.Exists(docstore::kRelocatingName));

  // Now only the folders that do not move with the installation are named.
  EXPECT_EQ(FvdocShown(tp, {"check"}, &out), 1);
  EXPECT_EQ(
      out,
      "document 6 (D:\\S.DOC): the folder D:\\ lies outside the installation, which cannot "
      "be moved without it\n"
      "document 7 (\\old\\instance\\O.DOC): the frame file \\old\\instance\\O.DOC is missing\n"
      "6 documents, 2 problems\n");
  // Again: nothing left to change, nothing written.
  EXPECT_EQ(FvdocShown(tp, {"relocate", "C:\\OLD\\INST"}, &out), 0);
  EXPECT_EQ(out, "fvdoc: 0 folders made relative to the installation\n");
  EXPECT_EQ(FvdocShown(tp, {"relocate"}, &out), 2);
  EXPECT_EQ(out.rfind("Usage: fvdoc", 0), 0u) << out;
}

// The installation was moved from C:\OLD to C:\NEW, and the old place is named from there.
TEST(RelocateTest, AnOldPlaceNamedFromTheInstallationIsTheFolderItNames) {
  for (const char* old_place : {"..\\OLD", "../old/", "..\\NEW\\..\\OLD"}) {
    SCOPED_TRACE(old_place);
    TestPlatform tp;
    std::filesystem::create_directories(tp.Path("NEW"));
    testing::WriteCatalogue(tp, {testing::MakeEntry("A", "C:\\OLD\\DOCS\\", "A"),
                                 testing::MakeEntry("B", "C:\\OLDER\\", "B")});
    std::filesystem::rename(tp.Path(docstore::kCatalogueName),
                            tp.Path(std::string("NEW/") + docstore::kCatalogueName));
    ASSERT_EQ(tp.platform().fs.ChangeDir("NEW"), 0);
    std::string out;
    EXPECT_EQ(FvdocShown(tp, {"relocate", old_place}, &out), 0);
    EXPECT_EQ(out, "fvdoc: 1 folder made relative to the installation\n");
    EXPECT_EQ(Folders(tp), (std::vector<std::string>{"DOCS\\", "C:\\OLDER\\"}));
  }
}

// An editing session writes its entry through the catalogue it opened: while one holds its
// document, a new catalogue put in the old one's place would lose that write.
TEST(RelocateTest, RefusedWhileADocumentIsBeingEdited) {
  TestPlatform tp;
  Moved moved(tp);
  const std::string before = tp.ReadFile(docstore::kCatalogueName);
  std::string out;
  {
    platform::FileLock editing;
    ASSERT_EQ(docstore::LockDocument(tp.platform().fs, moved.entries[3], &editing),
              platform::LockResult::kLocked);
    EXPECT_EQ(FvdocShown(tp, {"relocate", "/old/inst"}, &out), 2);
    EXPECT_EQ(out,
              "fvdoc: a document of this installation is being edited: relocate when the "
              "editors have ended; the catalogue is as it was\n");
    EXPECT_EQ(tp.ReadFile(docstore::kCatalogueName), before);
    EXPECT_FALSE(tp.Exists(docstore::kRelocatingName));
  }
  EXPECT_EQ(FvdocShown(tp, {"relocate", "/old/inst"}, &out), 0) << out;
}

TEST(RelocateTest, ANewFolderIsStoredRelativeOnlyInsideTheInstallation) {
  TestPlatform tp;
  Moved moved(tp);
  const platform::DosFileSystem& fs = tp.platform().fs;
  EXPECT_EQ(docstore::StoredFolder(fs, tp.Path("DOCS")), "DOCS\\");
  EXPECT_EQ(docstore::StoredFolder(fs, "C:\\DOCS\\SUB"), "DOCS\\SUB\\");
  EXPECT_EQ(docstore::StoredFolder(fs, "docs/sub/"), "DOCS\\SUB\\");
  EXPECT_EQ(docstore::StoredFolder(fs, "NEW"), "NEW\\");
  EXPECT_EQ(docstore::StoredFolder(fs, "C:\\"), ".\\");
  EXPECT_EQ(docstore::StoredFolder(fs, "D:/"), "D:\\");
  EXPECT_TRUE(docstore::OutsideInstallation(fs, "D:\\"));
  EXPECT_FALSE(docstore::OutsideInstallation(fs, "C:\\DOCS\\"));
  EXPECT_FALSE(docstore::OutsideInstallation(fs, "DOCS\\"));
  EXPECT_EQ(docstore::RelocatedFolder("\\old\\inst\\", "\\OLD\\INST\\"), ".\\");
  EXPECT_EQ(docstore::RelocatedFolder("\\old\\instance\\", "/old/inst"), "");
  EXPECT_EQ(docstore::RelocatedFolder("DOCS\\", "DOCS"), "");
}

// Every file operation of a relocation failing in turn, half writes too: the catalogue is
// the old one or the relocated one, whole, and no copy is left beside it.
TEST(RelocateTest, AFailingDiskLeavesTheOldCatalogueOrTheNewOneWhole) {
  const testing::FaultKind kinds[] = {
      {FileOperation::kWrite, ENOSPC, true, "half written, disk full"},
      {FileOperation::kWrite, EIO, false, "input/output error"},
      {FileOperation::kOpen, ENOSPC, false, "disk full"},
      {FileOperation::kClose, EIO, false, "input/output error"},
      {FileOperation::kRename, EIO, false, "input/output error"},
  };
  std::string relocated;
  {
    TestPlatform tp;
    Moved moved(tp);
    std::string out;
    ASSERT_EQ(FvdocShown(tp, {"relocate", "/old/inst"}, &out), 0);
    relocated = tp.ReadFile(docstore::kCatalogueName);
  }
  int struck = 0;
  for (const auto& k : kinds) {
    for (int n = 1; n < 100; ++n) {
      TestPlatform tp;
      Moved moved(tp);
      const std::string before = tp.ReadFile(docstore::kCatalogueName);
      std::string out;
      int rc;
      bool fired;
      {
        testing::FileFaults faults{tp.platform().fs};
        faults.FailNth(k.op, n, k.error, k.half);
        rc = FvdocShown(tp, {"relocate", "/old/inst"}, &out);
        fired = faults.fired();
      }
      if (!fired) {
        EXPECT_EQ(rc, 0) << out;
        break;
      }
      ++struck;
      const std::string now = tp.ReadFile(docstore::kCatalogueName);
      SCOPED_TRACE(testing::FaultRowHead(k, n) + out);
      EXPECT_TRUE(rc == 0 ? now == relocated : now == before);
      if (rc != 0) {
        EXPECT_NE(out.find("the catalogue is as it was"), std::string::npos);
      }
      EXPECT_FALSE(tp.Exists(docstore::kRelocatingName));
    }
  }
  EXPECT_GT(struck, 4);
}

// Killed at each step: the old catalogue stands, and the next relocation does the work.
TEST(RelocateTest, AKillAtAnyStepLosesNothing) {
  struct Killed {};
  for (const char* at : {"write DOCFILES.RLC", "replace docfiles.fv"}) {
    SCOPED_TRACE(at);
    TestPlatform tp;
    Moved moved(tp);
    const std::string before = tp.ReadFile(docstore::kCatalogueName);
    tp.platform().fs.SetStepHook([at](std::string_view step) {
      if (step == at) throw Killed{};
    });
    std::string out;
    EXPECT_THROW(FvdocShown(tp, {"relocate", "/old/inst"}, &out), Killed);
    tp.platform().fs.SetStepHook(nullptr);
    EXPECT_EQ(tp.ReadFile(docstore::kCatalogueName), before);
    EXPECT_EQ(FvdocShown(tp, {"relocate", "/old/inst"}, &out), 0);
    EXPECT_EQ(Folders(tp)[0], "DOCS\\");
    EXPECT_FALSE(tp.Exists(docstore::kRelocatingName));
  }
}

}  // namespace
}  // namespace fv::source
