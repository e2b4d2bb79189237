// A whole installation as sources and as a site: export then build gives the same files,
// a faulty source folder writes nothing, and the site escapes every byte and links only
// inside itself.
#include "source/install.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

#include "demo/demo.h"
#include "docstore/catalogue.h"
#include "docstore/config.h"
#include "docstore/links.h"
#include "fvdoc_run.h"
#include "source/source.h"
#include "support/docstore_fixtures.h"
#include "support/file_faults.h"
#include "support/test_platform.h"

namespace fv::source {
namespace {

namespace stdfs = std::filesystem;
using testing::TestPlatform;

std::string ReadHost(const stdfs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every file under `root`, by its relative path, with its bytes.
std::map<std::string, std::string> Tree(const stdfs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& e : stdfs::recursive_directory_iterator(root)) {
    if (e.is_regular_file()) files[stdfs::relative(e.path(), root).string()] = ReadHost(e.path());
  }
  return files;
}

// The demo, the built help documents, colours and a fixture in a folder of its own whose
// links the demo's compiler never writes (a program link whose text begins a text link's).
// Its folder is "inst", the current folder from then on.
void MakeInstallation(TestPlatform& tp) {
  std::ostringstream out, err;
  ASSERT_EQ(demo::RunDemo(tp.platform().fs, out, err, {tp.Path("inst")}), 0) << err.str();
  const char* bin = std::getenv("FV_BIN_DIR");
  ASSERT_NE(bin, nullptr);
  for (const char* ext : {".doc", ".lnk", ".loc", ".ndx"}) {
    stdfs::copy_file(std::string(bin) + "/../share/folivane/fvhelp" + ext,
                     tp.Path(std::string("inst/fvhelp") + ext));
  }
  ASSERT_EQ(docstore::WriteConfig(tp.platform().fs, docstore::Colors{14, 1}), 0);
  tp.WriteFile("inst/extra.fvs",
               "@description Extra Notes\n@start 2\n@frame 1\n{Intro|2} {Introduction|!ls}\n"
               "\\{not a link\\} <b>&amp;\n@frame 2\n{=Welcome to Folivane}\n@index extra\n");
  ASSERT_EQ(Fvdoc(tp, {"compile", "extra.fvs", "-o", "MORE", "--register"}), 0);
  stdfs::remove(tp.Path("inst/extra.fvs"));
}

TEST(InstallTest, ExportThenBuildGivesTheSameFilesAndCatalogue) {
  TestPlatform tp;
  MakeInstallation(tp);
  std::string out, err;
  const std::string src = "../src", built = "../built";
  ASSERT_EQ(Fvdoc(tp, {"export", src}, &out, &err), 0) << err;
  EXPECT_EQ(out, "fvdoc: 6 documents exported to " + src + "\n");
  EXPECT_EQ(ReadHost(src + "/installation.fvm"),
            "@# A Folivane installation as sources: fvdoc build FOLDER -o INSTALLATION makes it "
            "again.\n@colors 14 1\n"
            "@document tour.fvs DOCS\\ TOUR.DOC TOUR\n"
            "@document light.fvs DOCS\\ LIGHT.DOC LIGHT\n"
            "@document programs.fvs DOCS\\ PROGRAMS.DOC PROGRAMS\n"
            "@document extra.fvs MORE\\ extra.doc extra\n"
            "@help fvread.fvs .\\ fvread.doc fvread\n"
            "@help fvhelp.fvs .\\ fvhelp.doc fvhelp\n");
  ASSERT_EQ(Fvdoc(tp, {"build", src, "-o", built}, &out, &err), 0) << err;
  EXPECT_EQ(Tree(tp.Path("built")), Tree(tp.Path("inst")));
  EXPECT_FALSE(stdfs::exists(tp.Path("built.part")));
  // A second build over an installation is refused and changes nothing.
  tp.WriteFile("built/FV.CFG", "x");
  EXPECT_EQ(Fvdoc(tp, {"build", src, "-o", built}, &out, &err), 1);
  EXPECT_NE(err.find("already holds an installation"), std::string::npos) << err;
  EXPECT_EQ(ReadHost(tp.Path("built/FV.CFG")), "x");
}

TEST(InstallTest, EveryErrorOfEverySourceIsReportedAndNothingIsWritten) {
  TestPlatform tp;
  tp.WriteFile("src/installation.fvm",
               "@colors 7\n"
               "@document a.fvs DOCS\\ A.DOC A\n"
               "@document b.fvs ..\\ B.DOC B\n"
               "@document b.fvs DOCS\\ B.DOC B\n"
               "@document c.fvs DOCS\\ C.DOC C\n"
               "@document missing.fvs DOCS\\ M.DOC M\n"
               "@folder x\n");
  tp.WriteFile("src/a.fvs", "@description A\n@frame 1\nA {broken link\n");
  tp.WriteFile("src/b.fvs", "@description B\n@frame 1\nA ☃ snowman\n");
  tp.WriteFile("src/c.fvs", "@description C\n@frame 1\nSee  {=Nowhere}.\n{=A}\n");
  std::string out, err;
  EXPECT_EQ(Fvdoc(tp, {"build", "src", "-o", "inst"}, &out, &err), 1);
  const std::vector<std::string> expected_starts = {
      "src/installation.fvm:1:1: @colors",
      "src/installation.fvm:3:1: the directory ..\\",
      "src/installation.fvm:7:1: unknown manifest line @folder",
      "src/a.fvs:3:",
      "src/b.fvs:3:3:",
      "src/missing.fvs:0:0: cannot read the source",
      "src/c.fvs:3:6: the document link to \"Nowhere\" names no document of the catalogue"};
  std::vector<std::string> lines;
  std::istringstream in(err);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), expected_starts.size()) << err;
  for (const std::string& start : expected_starts) {
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [&](const std::string& l) { return l.rfind(start, 0) == 0; }))
        << start << "\n"
        << err;
  }
  EXPECT_EQ(out, "");
  EXPECT_FALSE(stdfs::exists(tp.Path("inst")));
  EXPECT_FALSE(stdfs::exists(tp.Path("inst.part")));
}

// A build that fails at any write leaves no installation and no half one.
TEST(InstallTest, ABuildThatFailsAtAnyWriteLeavesNothing) {
  TestPlatform tp;
  tp.WriteFile("src/installation.fvm",
               "@colors 7 1\n@document a.fvs DOCS\\ A.DOC A\n@help h.fvs .\\ h.doc h\n");
  tp.WriteFile("src/a.fvs", "@description A\n@frame 1\n{Next|2}\n@index a\n@frame 2\nTwo\n");
  tp.WriteFile("src/h.fvs", "@frame 1\nHelp\n");
  int writes = 0;
  {
    testing::FileFaults count{tp.platform().fs};
    count.FailNth(platform::FileOperation::kWrite, 1000, 5);
    ASSERT_EQ(Fvdoc(tp, {"build", "src", "-o", "probe"}), 0);
    writes = count.seen(platform::FileOperation::kWrite);
  }
  ASSERT_GT(writes, 5);
  for (int n = 1; n <= writes; ++n) {
    SCOPED_TRACE("write " + std::to_string(n));
    testing::FileFaults faults{tp.platform().fs};
    faults.FailNth(platform::FileOperation::kWrite, n, 28, /*half=*/true);
    std::string err;
    EXPECT_EQ(Fvdoc(tp, {"build", "src", "-o", "inst"}, nullptr, &err), 2);
    EXPECT_TRUE(faults.fired());
    EXPECT_NE(err.find("DOS error"), std::string::npos) << err;
    EXPECT_FALSE(stdfs::exists(tp.Path("inst")));
    EXPECT_FALSE(stdfs::exists(tp.Path("inst.part")));
  }
}

TEST(InstallTest, AnExportThatCannotWriteKeepsTheEarlierExport) {
  TestPlatform tp;
  MakeInstallation(tp);
  ASSERT_EQ(Fvdoc(tp, {"export", "out"}), 0);
  const std::map<std::string, std::string> before = Tree(tp.Path("inst/out"));
  // The manifest's temporary name taken by a folder: the manifest cannot be written.
  stdfs::create_directories(tp.Path("inst/out/installation.fvm.tmp/x"));
  std::string err;
  EXPECT_EQ(Fvdoc(tp, {"export", "out"}, nullptr, &err), 2);
  EXPECT_NE(err.find("installation.fvm"), std::string::npos) << err;
  stdfs::remove_all(tp.Path("inst/out/installation.fvm.tmp"));
  EXPECT_EQ(Tree(tp.Path("inst/out")), before);
}

// What a shell command prints on standard output (nullopt when it fails).
std::optional<std::string> Shell(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string out;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  if (pclose(pipe) != 0) return std::nullopt;
  return out;
}

void DeleteDocument(TestPlatform& tp, int32_t record) {
  docstore::Catalogue catalogue;
  ASSERT_EQ(catalogue.Open(tp.platform().fs), 0);
  catalogue.MarkDeleted(record);
  catalogue.Close();
}

// An export over an earlier one removes the sources of documents deleted since, and only
// those: files the earlier manifest did not write, or names outside the folder, stay.
TEST(InstallTest, AnExportOverAnEarlierOneRemovesTheSourcesOfDeletedDocuments) {
  TestPlatform tp;
  MakeInstallation(tp);
  ASSERT_EQ(Fvdoc(tp, {"export", "out"}), 0);
  ASSERT_TRUE(stdfs::exists(tp.Path("inst/out/light.fvs")));
  tp.WriteFile("inst/out/README.md", "notes\n");
  tp.WriteFile("inst/out/draft.fvs", "@frame 1\nNot exported\n");
  tp.WriteFile("inst/keep.fvs", "@frame 1\nOutside\n");
  stdfs::create_directories(tp.Path("inst/out/sub.fvs"));
  // Names a hand-edited manifest may hold that no export writes.
  {
    std::ofstream m(tp.Path("inst/out/installation.fvm"), std::ios::app | std::ios::binary);
    m << "@help ../keep.fvs .\\ k.doc k\n@help sub.fvs .\\ s.doc s\n"
         "@help installation.fvm .\\ i.doc i\n";
  }
  DeleteDocument(tp, 2);  // The Lighthouse Keeper
  std::string out, err;
  // Tour's document link to the deleted one is a warning of the export, not a failure.
  ASSERT_LE(Fvdoc(tp, {"export", "out"}, &out, &err), 1) << err;
  EXPECT_EQ(out, "fvdoc: 5 documents exported to out\n");
  EXPECT_FALSE(stdfs::exists(tp.Path("inst/out/light.fvs")));
  const std::string manifest = ReadHost(tp.Path("inst/out/installation.fvm"));
  EXPECT_EQ(manifest.find("light"), std::string::npos) << manifest;
  EXPECT_EQ(manifest.find("keep"), std::string::npos) << manifest;
  for (const char* kept :
       {"out/README.md", "out/draft.fvs", "keep.fvs", "out/tour.fvs", "out/programs.fvs",
        "out/extra.fvs", "out/fvread.fvs", "out/fvhelp.fvs"}) {
    EXPECT_TRUE(stdfs::exists(tp.Path(std::string("inst/") + kept))) << kept;
  }
  EXPECT_TRUE(stdfs::is_directory(tp.Path("inst/out/sub.fvs")));
  // Exporting again changes nothing.
  const std::map<std::string, std::string> once = Tree(tp.Path("inst/out"));
  ASSERT_LE(Fvdoc(tp, {"export", "out"}), 1);
  EXPECT_EQ(Tree(tp.Path("inst/out")), once);
}

// Nothing goes before the new manifest is in place: an export that cannot write it keeps
// the earlier export whole, deleted documents' sources too.
TEST(InstallTest, AnExportThatCannotWriteItsManifestRemovesNothing) {
  TestPlatform tp;
  MakeInstallation(tp);
  ASSERT_EQ(Fvdoc(tp, {"export", "out"}), 0);
  const std::map<std::string, std::string> before = Tree(tp.Path("inst/out"));
  DeleteDocument(tp, 3);  // Programs
  stdfs::create_directories(tp.Path("inst/out/installation.fvm.tmp/x"));
  EXPECT_EQ(Fvdoc(tp, {"export", "out"}), 2);
  stdfs::remove_all(tp.Path("inst/out/installation.fvm.tmp"));
  EXPECT_EQ(Tree(tp.Path("inst/out")), before);
  EXPECT_EQ(Fvdoc(tp, {"export", "out"}), 0);
  EXPECT_FALSE(stdfs::exists(tp.Path("inst/out/programs.fvs")));
}

// In a repository of sources, git sees the deleted document as a deleted source.
TEST(InstallTest, GitStatusShowsTheSourceOfADeletedDocumentAsDeleted) {
  if (!Shell("git --version >/dev/null 2>&1")) GTEST_SKIP() << "SKIPPED: git is not installed";
  TestPlatform tp;
  MakeInstallation(tp);
  ASSERT_EQ(Fvdoc(tp, {"export", "repo"}), 0);
  const std::string git =
      "git -C '" + tp.Path("inst/repo") + "' -c user.name=t -c user.email=t@example.invalid ";
  ASSERT_TRUE(Shell(git + "init -q && " + git + "add -A && " + git + "commit -q -m first"));
  DeleteDocument(tp, 3);  // Programs
  ASSERT_EQ(Fvdoc(tp, {"export", "repo"}), 0);
  EXPECT_EQ(Shell(git + "status --porcelain"),
            std::optional<std::string>(" M installation.fvm\n D programs.fvs\n"));
}

// Pages by name; every href of every page must land on an element of the site.
std::map<std::string, std::string> Site(const stdfs::path& dir) { return Tree(dir); }

void ExpectEveryLinkLands(const std::map<std::string, std::string>& site) {
  const std::regex href("href=\"([^\"]*)\"");
  for (const auto& [page, html] : site) {
    for (auto it = std::sregex_iterator(html.begin(), html.end(), href);
         it != std::sregex_iterator(); ++it) {
      const std::string target = (*it)[1];
      const size_t hash = target.find('#');
      const std::string file = hash == 0 ? page : target.substr(0, hash);
      ASSERT_TRUE(site.count(file)) << page << " links to " << target;
      if (hash != std::string::npos) {
        EXPECT_NE(site.at(file).find("id=\"" + target.substr(hash + 1) + "\""), std::string::npos)
            << page << " links to " << target;
      }
    }
  }
}

TEST(InstallTest, TheSiteEscapesEveryByteAndLinksOnlyInsideItself) {
  TestPlatform tp;
  MakeInstallation(tp);
  tp.WriteFile("inst/odd.fvs",
               "@frame 1\n<script>alert(1)</script> & \"q\" ╔═╗ \\x00\\xFF ☺\n"
               "{Two|2} {=Not Here}\n@frame 2\n{Back|1}\n");
  ASSERT_EQ(Fvdoc(tp, {"compile", "odd.fvs"}), 0);
  std::string out, err;
  ASSERT_EQ(Fvdoc(tp, {"html", "-o", "site"}, &out, &err), 0) << err;
  EXPECT_EQ(out, "fvdoc: 4 documents written to site\n");
  std::map<std::string, std::string> site = Site(tp.Path("inst/site"));
  EXPECT_EQ(site.size(), 8u);  // index, four pages, three index pages
  ExpectEveryLinkLands(site);
  const std::string& tour = site.at("tour.html");
  EXPECT_NE(tour.find("<a href=\"light.html#f1\">≡The Lighthouse Keeper≡</a>"), std::string::npos);
  EXPECT_NE(tour.find("<a href=\"#f2\">◄How links work►</a>"), std::string::npos);
  EXPECT_NE(tour.find("«Show today&#39;s date» runs <code>date</code>"), std::string::npos);
  // The installation's colours: 14 on 1.
  EXPECT_NE(tour.find("color:#ffff55;background:#0000aa"), std::string::npos);
  // A document whose start frame is 2 is entered there.
  EXPECT_NE(site.at("index.html").find("<a href=\"extra.html#f2\">Extra Notes</a>"),
            std::string::npos);
  EXPECT_NE(site.at("extra.index.html").find("<a href=\"extra.html#f2\">EXTRA</a>"),
            std::string::npos);
  for (const auto& [page, html] : site) {
    EXPECT_EQ(html.find("http"), std::string::npos) << page;
    EXPECT_EQ(html.find(" src="), std::string::npos) << page;
    EXPECT_EQ(html.rfind("<!DOCTYPE html>\n<html lang=\"en\">", 0), 0u) << page;
  }

  // A named document outside the catalogue: its bytes as text, its dead links not links.
  ASSERT_EQ(Fvdoc(tp, {"html", "-o", "one", "odd.doc"}, &out, &err), 0) << err;
  site = Site(tp.Path("inst/one"));
  ExpectEveryLinkLands(site);
  const std::string& odd = site.at("odd.html");
  EXPECT_NE(odd.find("&lt;script&gt;alert(1)&lt;/script&gt; &amp; &quot;q&quot; ╔═╗ "
                     " \u00A0 ☺"),
            std::string::npos)
      << odd;
  EXPECT_EQ(odd.find("<script>alert"), std::string::npos);
  EXPECT_NE(odd.find("<a href=\"#f2\">◄Two►</a>"), std::string::npos);
  EXPECT_NE(odd.find("<span class=\"dead\" title=\"a link that leads nowhere\">≡Not Here≡</span>"),
            std::string::npos)
      << odd;
  EXPECT_NE(site.at("index.html").find("<a href=\"odd.html#f1\">odd.doc</a>"), std::string::npos);
}

TEST(InstallTest, ASiteThatCannotBeWrittenKeepsTheEarlierPages) {
  TestPlatform tp;
  MakeInstallation(tp);
  ASSERT_EQ(Fvdoc(tp, {"html", "-o", "site"}), 0);
  const std::map<std::string, std::string> before = Tree(tp.Path("inst/site"));
  // The page's temporary name taken by a folder: the page cannot be written.
  stdfs::create_directories(tp.Path("inst/site/light.html.tmp/x"));
  std::string err;
  EXPECT_EQ(Fvdoc(tp, {"html", "-o", "site"}, nullptr, &err), 2);
  EXPECT_NE(err.find("light.html"), std::string::npos) << err;
  stdfs::remove_all(tp.Path("inst/site/light.html.tmp"));
  EXPECT_EQ(Tree(tp.Path("inst/site")), before);
}

TEST(InstallTest, UsageAndMissingThings) {
  TestPlatform tp;
  std::string err;
  EXPECT_EQ(Fvdoc(tp, {"export"}, nullptr, &err), 2);
  EXPECT_EQ(err, "Usage: fvdoc export FOLDER\n");
  EXPECT_EQ(Fvdoc(tp, {"export", "out"}, nullptr, &err), 2);
  EXPECT_EQ(err, "fvdoc: no catalogue (docfiles.fv) in this folder\n");
  EXPECT_EQ(Fvdoc(tp, {"build", "src"}, nullptr, &err), 2);
  EXPECT_EQ(err, "Usage: fvdoc build FOLDER -o INSTALLATION\n");
  EXPECT_EQ(Fvdoc(tp, {"build", "src", "-o", "x"}, nullptr, &err), 2);
  EXPECT_EQ(err, "fvdoc: no installation.fvm in src\n");
  EXPECT_EQ(Fvdoc(tp, {"html"}, nullptr, &err), 2);
  EXPECT_EQ(err, "Usage: fvdoc html -o SITE [DOC...]\n");
  EXPECT_EQ(Fvdoc(tp, {"html", "-o", "site"}, nullptr, &err), 2);
  EXPECT_NE(err.find("no catalogue"), std::string::npos);
}

}  // namespace
}  // namespace fv::source
