// fvdoc grep: the lines printed, the exit status as grep gives it, the host's character set,
// and documents that cannot be searched.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "docstore/catalogue.h"
#include "source/source.h"
#include "support/docstore_fixtures.h"
#include "support/test_platform.h"

namespace fv::source {
namespace {

using testing::FixtureDocument;
using testing::TestPlatform;

struct GrepRun {
  int rc;
  std::string out, err;
};

GrepRun Grep(TestPlatform& tp, const platform::Args& args, const char* lang = "C.UTF-8") {
  tp.env().Set("LANG", lang);
  std::ostringstream o, e;
  const int rc = RunFvdoc(tp.platform().fs, tp.env(), o, e, args);
  return {rc, o.str(), e.str()};
}

// Two documents in folders of their own, and a deleted record that still names a file.
void Install(TestPlatform& tp) {
  FixtureDocument guide;
  guide.directory = "DOCS\\";
  guide.base_name = "GUIDE";
  guide.frames = {{{"Setup comes first", "then the " + testing::TextLinkMarkup("setup") + " link"}},
                  {{"nothing here"}},
                  {{"caf\x82 SETUP \xB0"}}};
  FixtureDocument notes;
  notes.directory = "NOTES\\";
  notes.base_name = "N";
  notes.frames = {{{"no"}}, {{"a setup", "b Setup"}}};
  FixtureDocument old = notes;
  old.directory = "OLD\\";
  testing::WriteCatalogue(tp, {testing::WriteDocument(tp, guide, "Guide"),
                               testing::MakeEntry(docstore::kDeleted, "OLD\\", "N"),
                               testing::WriteDocument(tp, notes, "Notes")});
  testing::WriteDocument(tp, old, "Old");
}

TEST(GrepTest, PrintsEveryLineThatHoldsTheTextAndExitsAsGrepDoes) {
  TestPlatform tp;
  Install(tp);
  const GrepRun found = Grep(tp, {"grep", "setup"});
  EXPECT_EQ(found.rc, 0);
  EXPECT_EQ(found.err, "");
  EXPECT_EQ(found.out,
            "DOCS\\GUIDE.DOC:1:1:Setup comes first\n"
            "DOCS\\GUIDE.DOC:1:2:then the \u25c4setup\u25ba link\n"
            "DOCS\\GUIDE.DOC:3:1:caf\u00e9 SETUP \u2591\n"
            "NOTES\\N.DOC:2:1:a setup\n"
            "NOTES\\N.DOC:2:2:b Setup\n");

  // The same on a host whose locale is not UTF-8: the bytes of the code page as stored.
  const GrepRun dos = Grep(tp, {"grep", "SETUP"}, "C");
  EXPECT_EQ(dos.rc, 0);
  EXPECT_EQ(dos.out.substr(0, dos.out.find("DOCS\\GUIDE.DOC:3")),
            "DOCS\\GUIDE.DOC:1:1:Setup comes first\n"
            "DOCS\\GUIDE.DOC:1:2:then the \x11setup\x10 link\n");
  EXPECT_NE(dos.out.find("DOCS\\GUIDE.DOC:3:1:caf\x82 SETUP \xB0\n"), std::string::npos);

  // The text typed in UTF-8 is looked for in the code page: é is byte 130, ◄ the link marker.
  EXPECT_EQ(Grep(tp, {"grep", "\u00c9 setup"}).out, "");  // É is not é: only a to z fold
  EXPECT_EQ(Grep(tp, {"grep", "caf\u00e9"}).out, "DOCS\\GUIDE.DOC:3:1:caf\u00e9 SETUP \u2591\n");
  EXPECT_EQ(Grep(tp, {"grep", "\u25c4SET"}).out,
            "DOCS\\GUIDE.DOC:1:2:then the \u25c4setup\u25ba link\n");
  EXPECT_EQ(Grep(tp, {"grep", "caf\x82"}, "C").rc, 0);

  const GrepRun none = Grep(tp, {"grep", "absent"});
  EXPECT_EQ(none.rc, 1);
  EXPECT_EQ(none.out + none.err, "");
}

TEST(GrepTest, WrongUseAndAMissingCatalogueAreErrors) {
  TestPlatform tp;
  const GrepRun no_catalogue = Grep(tp, {"grep", "x"});
  EXPECT_EQ(no_catalogue.rc, 2);
  EXPECT_EQ(no_catalogue.err, "fvdoc: no catalogue (docfiles.fv) in this folder\n");
  Install(tp);
  for (const platform::Args& args :
       {platform::Args{"grep"}, platform::Args{"grep", ""}, platform::Args{"grep", "a", "b"},
        platform::Args{"grep", "-x", "a"}}) {
    const GrepRun r = Grep(tp, args);
    EXPECT_EQ(r.rc, 2) << args.size();
    EXPECT_NE(r.err.find("fvdoc grep [-s] TEXT"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  // A character the code page lacks cannot be in any document.
  const GrepRun euro = Grep(tp, {"grep", "\u20ac"});
  EXPECT_EQ(euro.rc, 2);
  EXPECT_EQ(euro.err, "fvdoc: grep: \u20ac holds a character that code page 437 lacks\n");
  // "--" lets a text start with a dash.
  EXPECT_EQ(Grep(tp, {"grep", "--", "-s"}).rc, 1);
}

TEST(GrepTest, ADocumentThatCannotBeSearchedIsNamedAndTheSearchGoesOn) {
  TestPlatform tp;
  Install(tp);
  // Guide's frame file is text now and Notes' is missing; a third document still has finds.
  FixtureDocument more;
  more.base_name = "MORE";
  more.frames = {{{"one more setup"}}};
  docstore::CatalogueEntry guide = testing::MakeEntry("Guide", "DOCS\\", "GUIDE");
  docstore::CatalogueEntry notes = testing::MakeEntry("Notes", "NOTES\\", "N");
  testing::WriteCatalogue(tp, {guide, notes, testing::WriteDocument(tp, more, "More")});
  tp.WriteFile("DOCS/GUIDE.DOC", "setup\r\nsetup\r\n");
  std::filesystem::remove(tp.Path("NOTES/N.DOC"));

  const GrepRun r = Grep(tp, {"grep", "setup"});
  EXPECT_EQ(r.out, "MORE.DOC:1:1:one more setup\n");
  EXPECT_EQ(r.err,
            "fvdoc: grep: DOCS\\GUIDE.DOC: not a frame file\n"
            "fvdoc: grep: NOTES\\N.DOC: file not found (DOS error 2)\n");
  // As grep: an error makes the status 2 even where lines were found; -s keeps the messages
  // back, not the status.
  EXPECT_EQ(r.rc, 2);
  const GrepRun quiet = Grep(tp, {"grep", "-s", "setup"});
  EXPECT_EQ(quiet.rc, 2);
  EXPECT_EQ(quiet.err, "");
  EXPECT_EQ(quiet.out, r.out);
  EXPECT_EQ(Grep(tp, {"grep", "-s", "absent"}).rc, 2);
}

// Output that cannot be written (a full disk, /dev/full) is an error as grep makes it, whether
// it fails at the first piece or after many.
TEST(GrepTest, OutputThatCannotBeWrittenIsAnError) {
  // A buffer that takes `room` characters, then refuses.
  struct Full : std::streambuf {
    explicit Full(size_t n) : room(n) {}
    int_type overflow(int_type c) override {
      if (room == 0) return traits_type::eof();
      --room;
      return traits_type::not_eof(c);
    }
    size_t room;
  };
  TestPlatform tp;
  Install(tp);
  for (size_t room : {size_t{0}, size_t{30}}) {
    Full full(room);
    std::ostream out(&full);
    std::ostringstream err;
    tp.env().Set("LANG", "C.UTF-8");
    EXPECT_EQ(RunFvdoc(tp.platform().fs, tp.env(), out, err, {"grep", "setup"}), 2) << room;
    EXPECT_EQ(err.str(), "fvdoc: grep: write error\n");
  }
}

}  // namespace
}  // namespace fv::source
