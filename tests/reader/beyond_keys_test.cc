// What the reader offers besides its function keys: the row below the frame, the letter
// keys, quitting from any depth, the repeated search with its highlight, documents that
// cannot be read, the reasons for an end on standard error, and the catalogue found for a
// document opened by its path.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "docstore/frame_file.h"
#include "docstore/links.h"
#include "platform/program.h"
#include "reader/reader.h"
#include "reader/reader_scenario.h"
#include "support/docstore_fixtures.h"
#include "support/test_platform.h"

namespace fv::reader {
namespace {

using docstore::DocumentLinkLine;
using docstore::ProgramLinkLine;
using docstore::TextLinkLine;
using testing::DocumentLinkMarkup;
using testing::FixtureDocument;
using testing::FixtureFrame;
using testing::ProgramLinkMarkup;
using testing::TestPlatform;
using testing::TextLinkMarkup;

// "Guide" (record 1): frame 1 with a text, a program and a document link, frame 2 plain,
// frame 3 with the word searched for twice; "Beta manual" (record 2) one frame.
void InstallGuide(TestPlatform& tp) {
  FixtureDocument guide;
  guide.base_name = "GUIDE";
  guide.frames = {{{TextLinkMarkup("Next") + " " + ProgramLinkMarkup("List") + " " +
                    DocumentLinkMarkup("Beta manual")}},
                  {{"plain frame"}},
                  {{"a lantern here", "and a Lantern there"}}};
  guide.links = {{1,
                  {TextLinkLine(1, "Next", 2), ProgramLinkLine(1, "List", "ls -l"),
                   DocumentLinkLine(1, "Beta manual")}}};
  FixtureDocument beta;
  beta.base_name = "BETA";
  beta.frames = {{{"beta one"}}};
  testing::WriteCatalogue(
      tp, {WriteDocument(tp, guide, "Guide"), WriteDocument(tp, beta, "Beta manual")});
}

TEST(WhereLineTest, SaysWhereTheReaderIsAndWhereTheLinkLeads) {
  struct Case {
    const char* keys;
    const char* row24;
  } cases[] = {
      {"", "Guide  Frame 1 of 3   \x1A frame 2"},
      {"Tab", "Guide  Frame 1 of 3   runs: ls -l"},
      {"Tab Tab", "Guide  Frame 1 of 3   opens: Beta manual"},
      {"PgDn", "Guide  Frame 2 of 3"},
      {"Tab Tab Enter", "Beta manual  Frame 1 of 1"},
      // The stop after a document link's closing marker is no link, and stays none once
      // Enter there has said so.
      {"Tab Tab Tab", "Guide  Frame 1 of 3"},
      {"Tab Tab Tab Enter x", "Guide  Frame 1 of 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TestPlatform tp;
    InstallGuide(tp);
    RunUntilIdle(tp, std::string("1 Enter ") + c.keys);
    EXPECT_EQ(tp.Row(24), c.row24);
    EXPECT_EQ(tp.Row(25), "");
    EXPECT_EQ(tp.Attr(1, 24), kNormal);
  }
  // A document named on the command line goes by its file name.
  TestPlatform tp;
  InstallGuide(tp);
  RunUntilIdle(tp, "PgDn", {"GUIDE.DOC"});
  EXPECT_EQ(tp.Row(24), "GUIDE.DOC  Frame 2 of 3");
  EXPECT_EQ(tp.CursorRow(), 3);  // the screen cursor is where it was
}

TEST(LetterKeyTest, DoWhatTheirFunctionKeysDo) {
  const std::string first_row = TextLinkMarkup("Next") + " " + ProgramLinkMarkup("List") + " " +
                                DocumentLinkMarkup("Beta manual");
  struct Case {
    const char* keys;
    int row;
    std::string text;
  } cases[] = {
      {"Space", 3, "plain frame"},
      {"b", 3, "a lantern here"},
      {"Space Home", 3, first_row},
      {"Enter h", 3, "Next \x1A frame 2"},
      {"l", 1, "Links Of Frame 1 - Press A Key"},
      {"i", 1, "Search Index For:"},
      {"I", 1, "No Index File In Use - Press A Key To Continue"},
      {"/", 1, "Search For:"},
      {"?", 1, "Unable to access help file FVREAD.DOC - Press A Key To Continue"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TestPlatform tp;
    InstallGuide(tp);
    RunUntilIdle(tp, std::string("1 Enter ") + c.keys);
    EXPECT_EQ(tp.Row(c.row), c.text);
  }
  TestPlatform tp;
  InstallGuide(tp);
  RunUntilIdle(tp, "1 Enter !");
  EXPECT_EQ(tp.child_commands(), std::vector<std::string>{""});
}

TEST(LetterKeyTest, QuitEndsEveryLevelAtOnceWithItsStateFiles) {
  TestPlatform tp;
  InstallGuide(tp);
  namespace fs = std::filesystem;
  fs::create_directory(tp.Path("run"));
  fs::permissions(tp.Path("run"), fs::perms::owner_all, fs::perm_options::replace);
  tp.env().Set("XDG_RUNTIME_DIR", tp.Path("run"));
  // No question: q at the first document ends the reader, and so it does in a linked one.
  RunToEnd(tp, "1 Enter q");
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(tp.Row(row), "") << row;
  TestPlatform deep;
  InstallGuide(deep);
  deep.env().Set("XDG_RUNTIME_DIR", tp.Path("run"));
  RunToEnd(deep, "1 Enter Enter Home Tab Tab Enter q");
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(deep.Row(row), "") << row;
  EXPECT_TRUE(fs::is_empty(tp.Path("run")));
}

TEST(SearchTest, FoundTextIsHighlightedUntilTheNextKeyAndNRepeats) {
  TestPlatform tp;
  InstallGuide(tp);
  RunUntilIdle(tp, "1 Enter / 'lantern' Enter");
  EXPECT_EQ(tp.Row(3), "a lantern here");
  for (int col = 3; col <= 9; ++col) EXPECT_EQ(tp.Attr(col, 3), kReverse) << col;
  EXPECT_EQ(tp.Attr(2, 3), kNormal);
  EXPECT_EQ(tp.Attr(10, 3), kNormal);
  // The next key takes the highlight away; n finds the next frame holding it, none here.
  TestPlatform next;
  InstallGuide(next);
  RunUntilIdle(next, "1 Enter / 'lantern' Enter Right");
  EXPECT_EQ(next.Attr(3, 3), kNormal);
  // Ctrl-Q F puts the cursor on the text it found and reverses nothing.
  TestPlatform prefixed;
  InstallGuide(prefixed);
  RunUntilIdle(prefixed, "1 Enter Ctrl-Q F 'lantern' Enter");
  EXPECT_EQ(prefixed.Row(1), kTitleRow);
  EXPECT_EQ(prefixed.Row(3), "a lantern here");
  for (int col = 1; col <= 80; ++col) EXPECT_EQ(prefixed.Attr(col, 3), kNormal) << col;
  EXPECT_EQ(prefixed.CursorCol(), 3);
  EXPECT_EQ(prefixed.CursorRow(), 3);
  TestPlatform repeat;
  InstallGuide(repeat);
  RunUntilIdle(repeat, "1 Enter / 'lantern' Enter n");
  EXPECT_EQ(repeat.Row(1), "LANTERN Not Found - Press A Key To Continue");
  // n with no search yet asks for the text.
  TestPlatform first;
  InstallGuide(first);
  RunUntilIdle(first, "1 Enter n");
  EXPECT_EQ(first.Row(1), "Search For:");
}

TEST(UnreadableDocumentTest, TextFilesAreRefused) {
  platform::TakeEndReports();
  {
    TestPlatform tp;
    tp.WriteFile("GPL.TXT", std::string(35149, 'x'));
    RunUntilIdle(tp, "", {"GPL.TXT"});
    EXPECT_EQ(tp.Row(1), "Not A Folivane Document - Press A Key");
    TestPlatform again;
    again.WriteFile("GPL.TXT", std::string(35149, 'x'));
    RunToEnd(again, "x", {"GPL.TXT"});
    const std::vector<std::string> reports = platform::TakeEndReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].find("GPL.TXT is not a Folivane document"), reports[0].size() - 34);
  }
  // A text of exactly two records' size still has no frame in it.
  TestPlatform tp;
  tp.WriteFile("TWO.TXT", std::string(2 * docstore::kFrameRecordSize, ' '));
  RunUntilIdle(tp, "", {"TWO.TXT"});
  EXPECT_EQ(tp.Row(1), "Not A Folivane Document - Press A Key");
  platform::TakeEndReports();
}

TEST(UnreadableDocumentTest, AFrameFileEndingInAPartialRecordReadsItsWholeFrames) {
  TestPlatform tp;
  InstallGuide(tp);
  tp.WriteFile("GUIDE.DOC", tp.ReadFile("GUIDE.DOC") + std::string(700, '\0'));
  RunUntilIdle(tp, "1 Enter PgDn PgDn");
  EXPECT_EQ(tp.Row(3), "a lantern here");
  EXPECT_EQ(tp.Row(4), "and a Lantern there");
}

TEST(UnreadableDocumentTest, ADocumentWithoutReadPermissionSaysSo) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
  TestPlatform locked;
  FixtureDocument doc;
  doc.base_name = "GUIDE";
  doc.frames = {{{"frame 1"}}};
  testing::WriteCatalogue(locked, {WriteDocument(locked, doc, "Guide")});
  chmod(locked.Path("GUIDE.DOC").c_str(), 0);
  RunUntilIdle(locked, "1 Enter");
  EXPECT_EQ(locked.Row(1), "Access Denied - Press A Key");
  platform::TakeEndReports();
}

TEST(EndReportTest, EndingErrorsAreAlsoReportedForTheShell) {
  platform::TakeEndReports();
  TestPlatform tp;
  RunToEnd(tp, "x");
  std::vector<std::string> reports = platform::TakeEndReports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].rfind("docfiles.fv: no such file in ", 0), 0u) << reports[0];
  TestPlatform deleted;
  testing::WriteCatalogue(deleted, {testing::MakeEntry("DELETED", "", "GONE")});
  // A deleted document is asked for again; Esc then ends without a reason.
  RunToEnd(deleted, "1 Enter Esc");
  EXPECT_TRUE(platform::TakeEndReports().empty());
  TestPlatform missing;
  testing::WriteCatalogue(missing, {testing::MakeEntry("Gone", "", "GONE")});
  RunToEnd(missing, "1 Enter x");
  reports = platform::TakeEndReports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], "GONE.DOC: no such file");
}

TEST(DocumentLinkTest, ADocumentOpenedByPathFindsTheCatalogueOfItsFolders) {
  // The installation is C:\INST; the reader runs in C:\ELSEWHERE on C:\INST\DOCS\GUIDE.DOC.
  for (const bool by_folv : {false, true}) {
    SCOPED_TRACE(by_folv);
    TestPlatform tp;
    namespace fs = std::filesystem;
    fs::create_directories(tp.Path("INST/DOCS"));
    fs::create_directories(tp.Path("ELSEWHERE"));
    FixtureDocument guide;
    guide.directory = "INST\\DOCS\\";
    guide.base_name = "GUIDE";
    guide.frames = {{{DocumentLinkMarkup("Beta manual")}}};
    guide.links = {{1, {DocumentLinkLine(1, "Beta manual")}}};
    FixtureDocument beta;
    beta.directory = "INST\\DOCS\\";
    beta.base_name = "BETA";
    beta.frames = {{{"beta one"}}};
    docstore::CatalogueEntry g = WriteDocument(tp, guide, "Guide");
    docstore::CatalogueEntry b = WriteDocument(tp, beta, "Beta manual");
    // The catalogue names the documents relative to the installation.
    g.directory = b.directory = "DOCS\\";
    testing::WriteCatalogue(tp, {g, b});
    fs::rename(tp.Path("docfiles.fv"), tp.Path("INST/docfiles.fv"));
    std::string path = "C:\\INST\\DOCS\\GUIDE.DOC";
    if (by_folv) {
      // A copy away from the installation finds it through FOLV.
      fs::copy(tp.Path("INST/DOCS/GUIDE.DOC"), tp.Path("ELSEWHERE/GUIDE.DOC"));
      fs::copy(tp.Path("INST/DOCS/GUIDE.LNK"), tp.Path("ELSEWHERE/GUIDE.LNK"));
      fs::copy(tp.Path("INST/DOCS/GUIDE.LOC"), tp.Path("ELSEWHERE/GUIDE.LOC"));
      tp.env().Set("FOLV", "C:\\INST");
      path = "GUIDE.DOC";
    }
    ASSERT_EQ(tp.platform().fs.ChangeDir("C:\\ELSEWHERE"), 0);
    RunUntilIdle(tp, "Enter", {path});
    EXPECT_EQ(tp.Row(3), "beta one");
    EXPECT_EQ(tp.Row(24), "Beta manual  Frame 1 of 1");
  }
}

}  // namespace
}  // namespace fv::reader
