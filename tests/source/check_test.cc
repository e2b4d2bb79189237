// fvdoc check: silent on good documents, and on a document damaged one fault at a time it
// names that fault and only it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>

#include "demo/demo.h"
#include "docstore/catalogue.h"
#include "docstore/links.h"
#include "fvdoc_run.h"
#include "source/source.h"
#include "support/docstore_fixtures.h"
#include "support/test_platform.h"

namespace fv::source {
namespace {

using testing::FixtureDocument;
using testing::TestPlatform;

// The sound document that each damage case starts from. Frame 1 carries a text, a program and a
// document link, frame 2 a text link back, and frame 3 none. Markup, definition lines and index
// have to agree, since a mismatch here would add a finding to every case.
FixtureDocument Good() {
  FixtureDocument d;
  d.base_name = "G";
  d.frames = {{{"To " + testing::TextLinkMarkup("Two") + " or " + testing::ProgramLinkMarkup("Ls"),
                "and " + testing::DocumentLinkMarkup("Other")}},
              {{"two " + testing::TextLinkMarkup("Back")}},
              {{"three"}}};
  d.links[1] = {docstore::TextLinkLine(1, "Two", 2), docstore::ProgramLinkLine(1, "Ls", "ls"),
                docstore::DocumentLinkLine(1, "Other")};
  d.links[2] = {docstore::TextLinkLine(2, "Back", 1)};
  d.index_lines = {"ONE:1", "THREE:3"};
  return d;
}

// Writes d beside a second document and a catalogue of both. The description "Other" is what frame
// 1's document link names, so without that entry the good document would have a finding too.
void Install(TestPlatform& tp, const FixtureDocument& d) {
  FixtureDocument other;
  other.base_name = "O";
  other.frames = {{{"other"}}};
  testing::WriteCatalogue(
      tp, {testing::WriteDocument(tp, d, "Good"), testing::WriteDocument(tp, other, "Other")});
}

// Overwrites one byte of a file already written, leaving its length alone. The offset counts from
// zero and must lie inside the file.
void Patch(TestPlatform& tp, const char* file, size_t at, char value) {
  std::string bytes = tp.ReadFile(file);
  bytes[at] = value;
  tp.WriteFile(file, bytes);
}

// The ring case patches record 2 of G.DOC, which starts at 1630 * 2 because record 0 is the
// header; byte 1626 of it holds the low byte of the next frame, turned from 3 into 1. The location
// case patches byte 8 of G.LOC, the entry of frame 2 at four bytes an entry. Its true value is 36:
// two "#" lines of 3 bytes and frame 1's three definition lines of 10.
TEST(CheckTest, EachDamageIsNamedAlone) {
  struct Case {
    const char* name;
    // Changes the document before it is written; null when the fault is made in the finished
    // files.
    std::function<void(FixtureDocument&)> make;
    // Changes bytes of the written files, for faults put in after the fixture has been written.
    std::function<void(TestPlatform&)> damage;
    std::string finding;
  } cases[] = {
      {"ring", nullptr, [](TestPlatform& tp) { Patch(tp, "G.DOC", 1630 * 2 + 1626, 1); },
       "G.DOC: frame 2: the ring goes on to frame 1, not 3"},
      {"location", nullptr, [](TestPlatform& tp) { Patch(tp, "G.LOC", 8, 9); },
       "G.DOC: frame 2: the location offset is 9, but its links begin at 36"},
      {"marker without definition",
       [](FixtureDocument& d) { d.frames[2].lines[0] += testing::TextLinkMarkup("Lost"); }, nullptr,
       "G.DOC: frame 3, line 1: the link \"Lost\" has no definition line"},
      {"definition without link",
       [](FixtureDocument& d) { d.links[2].push_back(docstore::TextLinkLine(2, "Gone", 1)); },
       nullptr,
       "G.DOC: frame 2: the definition line \"2@◄Gone|1\" is for a link the frame does not show"},
      {"target", [](FixtureDocument& d) { d.links[2] = {docstore::TextLinkLine(2, "Back", 7)}; },
       nullptr, "G.DOC: frame 2: the link \"Back\" leads to frame 7, which does not exist"},
      {"document link",
       [](FixtureDocument& d) {
         // Markup and definition line change together; changing one alone would leave a link
         // without a definition and a definition without a link.
         d.frames[0].lines[1] = "and " + testing::DocumentLinkMarkup("Otter");
         d.links[1][2] = docstore::DocumentLinkLine(1, "Otter");
       },
       nullptr, "G.DOC: frame 1: the document link \"Otter\" names no document of the catalogue"},
      {"index", [](FixtureDocument& d) { d.index_lines.push_back("TWELVE:12"); }, nullptr,
       "G.DOC: the index line \"TWELVE:12\" names frame 12, which does not exist"},
  };
  {
    TestPlatform tp;
    Install(tp, Good());
    std::string out;
    EXPECT_EQ(FvdocShown(tp, {"check", "G.DOC"}, &out), 0);
    EXPECT_EQ(out, "1 document, 0 problems\n");
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPlatform tp;
    FixtureDocument d = Good();
    if (c.make) c.make(d);
    Install(tp, d);
    if (c.damage) c.damage(tp);
    std::string out;
    EXPECT_EQ(FvdocShown(tp, {"check", "G.DOC"}, &out), 1);
    // Comparing the whole output, not searching it, is what proves that no second finding comes
    // along.
    EXPECT_EQ(out, c.finding + "\n1 document, 1 problem\n");
  }
}

// Exit status 1 means problems were found, 2 that the check could not be made. A file missing
// behind a catalogue entry is a finding, while a missing file named on the command line, or a
// missing catalogue, gives 2.
TEST(CheckTest, TheCatalogueWithAMissingDocumentAndWhatCannotBeRead) {
  TestPlatform tp;
  FixtureDocument other;
  other.base_name = "O";
  other.frames = {{{"other"}}};
  testing::WriteCatalogue(tp, {testing::WriteDocument(tp, other, "Other"),
                               testing::MakeEntry("Gone", "DOCS\\", "GONE")});
  std::string out;
  EXPECT_EQ(FvdocShown(tp, {"check"}, &out), 1);
  EXPECT_EQ(out,
            "document 2 (DOCS\\GONE.DOC): the frame file DOCS\\GONE.DOC is missing\n"
            "2 documents, 1 problem\n");
  EXPECT_EQ(FvdocShown(tp, {"check", "NOSUCH.DOC"}, &out), 2);
  EXPECT_EQ(out, "fvdoc: cannot read NOSUCH.DOC: file not found (DOS error 2)\n");
  std::filesystem::remove(tp.Path("docfiles.fv"));
  EXPECT_EQ(FvdocShown(tp, {"check"}, &out), 2);
}

TEST(CheckTest, GoodDocumentsSayOnlyHowManyWereChecked) {
  TestPlatform tp;
  demo::WriteDemo(tp.platform().fs);
  std::string out;
  EXPECT_EQ(FvdocShown(tp, {"check"}, &out), 0);
  docstore::Catalogue catalogue;
  ASSERT_EQ(catalogue.OpenReadOnly(tp.platform().fs), 0);
  int live = 0;
  // Record 0 is the header, so documents start at 1. Deleted records still count in Count() but
  // are not checked, hence the separate tally.
  for (int32_t n = 1; n < catalogue.Count(); ++n) live += !docstore::IsDeleted(catalogue.Read(n));
  catalogue.Close();
  EXPECT_EQ(out, std::to_string(live) + " documents, 0 problems\n");
  EXPECT_EQ(FvdocShown(tp, {"check", "fvread.doc"}, &out), 0);
  EXPECT_EQ(out, "1 document, 0 problems\n");
  const char* bin = std::getenv("FV_BIN_DIR");
  // Stops here when the variable is unset, before the null pointer reaches std::string below.
  ASSERT_NE(bin, nullptr);
  for (const char* help : {"fvread", "fvhelp"}) {
    std::filesystem::create_directories(tp.Path("HELP"));
    for (const char* ext : {".doc", ".lnk", ".loc", ".ndx"}) {
      // copy_file throws when a source is absent, so all four files of both help documents must be
      // there.
      std::filesystem::copy_file(std::string(bin) + "/../share/folivane/" + help + ext,
                                 tp.Path(std::string("HELP/") + help + ext));
    }
    EXPECT_EQ(FvdocShown(tp, {"check", std::string("HELP\\") + help + ".doc"}, &out), 0);
    EXPECT_EQ(out, "1 document, 0 problems\n") << help;
  }
}

}  // namespace
}  // namespace fv::source
