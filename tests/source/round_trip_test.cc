// Decompile then compile gives the same bytes, over documents of every writer: the demo,
// the converter, the built help documents, and fixtures with every link kind, long lines,
// all 256 byte values, index terms and the quirks an editor leaves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "convert/convert.h"
#include "demo/demo.h"
#include "docstore/catalogue.h"
#include "docstore/links.h"
#include "docstore/records.h"
#include "editor/editor.h"
#include "source/source.h"
#include "support/docstore_fixtures.h"
#include "support/test_platform.h"

namespace fv::source {
namespace {

using testing::FixtureDocument;
using testing::FixtureFrame;
using testing::TestPlatform;

// Reads in binary so that CR LF and bytes such as 0x1A come through unchanged. A file that cannot
// be opened gives "", so callers test for existence or emptiness themselves.
std::string ReadHost(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool HostExists(const std::string& path) { return std::filesystem::exists(path); }

// The source written a frame at a time is the one given whole, with the same warnings.
void ExpectSameStreamed(const platform::DosFileSystem& fs, const DocumentFiles& files,
                        const DecompileResult& whole) {
  // Both forms run over the same files on disk, so this must come before anything changes them.
  // The streamed text has to match byte for byte and the warnings in content and order.
  std::ostringstream out;
  const std::vector<std::string> warnings = DecompileTo(fs, files, nullptr, out);
  EXPECT_EQ(out.str(), whole.source) << files.frame;
  EXPECT_EQ(warnings, whole.warnings) << files.frame;
}

// Decompiles the document at `files`, compiles the source into BACK\ and compares all four
// files. Returns the source.
std::string ExpectRoundTrip(TestPlatform& tp, const DocumentFiles& files,
                            bool expect_clean = true) {
  platform::DosFileSystem& fs = tp.platform().fs;
  const DecompileResult r = Decompile(fs, files, nullptr);
  ExpectSameStreamed(fs, files, r);
  if (expect_clean) {
    // gtest evaluates the streamed message only when the check fails, so warnings[0] is read only
    // when there is one. The same holds for errors[0] below.
    EXPECT_TRUE(r.warnings.empty()) << files.frame << ": " << r.warnings[0];
  }
  const ParseResult parsed = ParseSource(r.source);
  EXPECT_TRUE(parsed.errors.empty())
      << files.frame << ": " << parsed.errors[0].line << ": " << parsed.errors[0].message << "\n"
      << r.source;
  // EXPECT_TRUE does not end the function, so a source with errors has to be turned away here
  // before it is compiled.
  if (!parsed.errors.empty()) return r.source;
  std::filesystem::create_directories(tp.Path("BACK"));
  const DocumentFiles back = FilesFor("BACK\\", "BACK");
  WriteCompiled(fs, parsed.doc, back);
  const std::pair<std::string, std::string> pairs[] = {{files.frame, back.frame},
                                                       {files.link, back.link},
                                                       {files.location, back.location},
                                                       {files.index, back.index}};
  for (const auto& [original, again] : pairs) {
    std::string host_original, host_again;
    fs.ToHost(original, &host_original);
    fs.ToHost(again, &host_again);
    // Existence is compared before content: a document without an index must come back without
    // one, and ReadHost alone would show a missing file and an empty one as equal.
    EXPECT_EQ(HostExists(host_original), HostExists(host_again)) << original;
    if (HostExists(host_original)) {
      // Comparing inside EXPECT_TRUE keeps a mismatch from printing two binary files; the source
      // is what helps to find the cause.
      EXPECT_TRUE(ReadHost(host_original) == ReadHost(host_again))
          << original << " differs after the round trip; source:\n"
          << r.source;
    }
  }
  // Some tests call this several times on one platform. A BACK.NDX left from an earlier document
  // could otherwise be taken for the output of the next.
  std::filesystem::remove_all(tp.Path("BACK"));
  return r.source;
}

// Writes the document and names its four files. The .NDX path is given even when the fixture has
// no index lines; the existence check in ExpectRoundTrip covers that case.
DocumentFiles Fixture(TestPlatform& tp, const FixtureDocument& doc) {
  const docstore::CatalogueEntry e = testing::WriteDocument(tp, doc);
  return {docstore::FrameFilePath(e), e.directory + e.base_name + ".LNK",
          e.directory + e.base_name + ".LOC", e.directory + e.base_name + ".NDX"};
}

std::string Text(std::string_view t) { return testing::TextLinkMarkup(t); }
std::string Prog(std::string_view t) { return testing::ProgramLinkMarkup(t); }
std::string Doc(std::string_view t) { return testing::DocumentLinkMarkup(t); }

// The demo's documents are found through its catalogue, so that each entry it writes gets a round
// trip, and fvread.doc is added by hand.
TEST(RoundTripTest, DemoInstallationIsByteIdenticalAndWrittenInline) {
  TestPlatform tp;
  demo::WriteDemo(tp.platform().fs);
  std::vector<std::string> frame_files = {"fvread.doc"};
  docstore::Catalogue catalogue;
  ASSERT_EQ(catalogue.OpenReadOnly(tp.platform().fs), 0);
  // Record 0 is the catalogue's header, so documents start at 1. Four files in all means
  // fvread.doc and three entries, that is, a Count() of 4 with the header.
  for (int32_t n = 1; n < catalogue.Count(); ++n) {
    frame_files.push_back(docstore::FrameFilePath(catalogue.Read(n)));
  }
  catalogue.Close();
  ASSERT_EQ(frame_files.size(), 4u);
  for (const std::string& frame : frame_files) {
    const std::string source = ExpectRoundTrip(tp, FilesOfFrameFile(tp.platform().fs, frame));
    // Documents written from inline links decompile to inline links.
    EXPECT_EQ(source.find("@link"), std::string::npos) << frame;
    EXPECT_EQ(source.find("@raw"), std::string::npos) << frame;
  }
}

// Needs FV_BIN_DIR in the environment: the built documents are looked up relative to it, in
// ../share/folivane/. All four files are required here, the index too, and are copied so that the
// round trip works on the test folder.
TEST(RoundTripTest, BuiltHelpDocuments) {
  const char* bin = std::getenv("FV_BIN_DIR");
  ASSERT_NE(bin, nullptr);
  TestPlatform tp;
  for (const char* name : {"fvread", "fvhelp"}) {
    const std::string built = std::string(bin) + "/../share/folivane/" + name;
    for (const char* ext : {".doc", ".lnk", ".loc", ".ndx"}) {
      ASSERT_TRUE(HostExists(built + ext)) << built << ext;
      std::filesystem::copy_file(built + ext, tp.Path(std::string(name) + ext));
    }
    const std::string source =
        ExpectRoundTrip(tp, FilesOfFrameFile(tp.platform().fs, std::string(name) + ".doc"));
    EXPECT_EQ(source.find("@link"), std::string::npos) << name;
  }
}

TEST(RoundTripTest, ConvertedTexts) {
  // The checkout: this file is tests/source/ in it.
  const std::string src = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
  std::string long_lines;
  for (int i = 0; i < 300; ++i) {
    // Lengths run from 40 to 189 and start over every 150 lines. With i = 40 a line just fills 80
    // columns, with i = 41 it has 81 and is too long for one frame line.
    long_lines += std::string(static_cast<size_t>(40 + i % 150), static_cast<char>('a' + i % 26));
    long_lines += i % 3 == 0 ? "\r\n" : "\n";
  }
  // The files are read before the first TestPlatform exists. Its constructor changes the current
  // folder, after which a relative __FILE__ would no longer lead to the checkout.
  const std::pair<std::string, std::string> texts[] = {
      {"README.TXT", ReadHost(src + "/README.md")},
      {"DOCSTORE.TXT", ReadHost(src + "/src/docstore/README.md")},
      {"FORMAT.TXT", ReadHost(src + "/docs/source-format.md")},
      {"LONG.TXT", long_lines},
  };
  for (const auto& [name, body] : texts) {
    // ReadHost gives "" for a file it could not open; without this check a moved README would go
    // unnoticed as an empty text.
    ASSERT_FALSE(body.empty()) << name;
    TestPlatform tp;
    tp.WriteFile(name, body);
    std::filesystem::create_directories(tp.Path("DOCS"));
    // The whole dialogue is queued before the converter starts, since the console throws as soon
    // as a key is wanted and none is left.
    tp.Keys("'" + name + "' Enter 'Converted' Enter 'DOCS' Enter Enter");
    ASSERT_EQ(convert::RunConvert(tp.platform(), {}), 0);
    // The converted document keeps the text's base name: README.TXT becomes DOCS\README.DOC.
    const std::string base = name.substr(0, name.find('.'));
    ExpectRoundTrip(tp, FilesOfFrameFile(tp.platform().fs, "DOCS\\" + base + ".DOC"));
  }
}

TEST(RoundTripTest, DocumentsTheEditorWrote) {
  TestPlatform tp;
  // With one entry already in the catalogue, the document made below gets files named 2.
  testing::WriteCatalogue(tp, {testing::MakeEntry("Manual", "", "MAN")});
  // fvnew: a text link from frame 1 to frame 2, a program link, a document link and a term.
  tp.Keys(
      "'Notes' Enter Enter 'See Intro here' Home Right Right Right Right F4 y "
      "Right Right Right Right Right F4 C-Enter 'Frame two run it' F5 Enter "
      "Home F6 y 'date' Enter Right Right Right Right Right F6 "
      "End Enter C-F5 y '1' Enter Enter C-F9 y 'second' Enter x F10 y");
  ASSERT_EQ(editor::RunNew(tp.platform(), {}), 0) << tp.Screen();
  // A link file without links is "0" CR LF, three bytes, so a longer one shows that the scripted
  // keys really made links.
  ASSERT_GT(tp.ReadFile("2.LNK").size(), 3u);
  ASSERT_TRUE(tp.Exists("2.NDX"));
  ExpectRoundTrip(tp, FilesOfFrameFile(tp.platform().fs, "2.DOC"));
  // Kept to prove that the second script changed the links; otherwise the second round trip could
  // repeat the first unnoticed.
  const std::string first_links = tp.ReadFile("2.LNK");
  // fvedit: the text link deleted, another made on the same frame, a term more.
  tp.Keys(
      "2 Enter Right Right Right Right F9 y End '_and there' Left Left Left Left Left F4 y "
      "End F4 PgDn F5 Enter C-F9 y 'first' Enter x F10 y");
  ASSERT_EQ(editor::RunEdit(tp.platform(), {}), 0) << tp.Screen();
  ASSERT_NE(tp.ReadFile("2.LNK"), first_links);
  // The bar ends the link's text in a definition line, so this looks for the deleted link "Intro"
  // itself and would not match a longer text that starts the same.
  ASSERT_EQ(tp.ReadFile("2.LNK").find("Intro|"), std::string::npos);
  ExpectRoundTrip(tp, FilesOfFrameFile(tp.platform().fs, "2.DOC"));
}

TEST(RoundTripTest, EveryLinkKindLongLinesAllBytesAndTerms) {
  TestPlatform tp;
  FixtureDocument doc;
  doc.base_name = "ALL";
  // All 256 byte values in frame text, markers among them outside any link.
  std::vector<std::string> bytes_lines;
  // Four lines of 64 bytes cover 0 to 255 once each: row 0 holds 0 to 63, with NUL, CR, LF and the
  // markers 0x10 and 0x11, and row 3 holds 192 to 255.
  for (int row = 0; row < 4; ++row) {
    std::string line;
    for (int b = row * 64; b < row * 64 + 64; ++b) line.push_back(static_cast<char>(b));
    bytes_lines.push_back(line);
  }
  // Characters that have a meaning in the source form, here as plain text, and then a line of
  // blanks only; the blanks at line ends must survive as well.
  bytes_lines.push_back("@ at the start, \\ { } | = ! and a trailing blank ");
  bytes_lines.push_back("   ");
  doc.frames.push_back({bytes_lines});
  const std::string long_line = std::string(70, 'x') + Text("Go");  // 74 of 80
  // "Intro" is the start of "Introduction", so the two links must be told apart by their full
  // text. The empty texts and the one starting with "=" try the edges of the inline form.
  doc.frames.push_back({{"See " + Text("Intro") + " or " + Text("Introduction") + " and " +
                             Prog("Run {it}") + " and " + Doc("The Guide \\ 1"),
                         long_line, Text("") + Prog("") + Doc(""), Text("=eq")}});
  doc.frames.push_back({{"last"}});
  // In the order a compile gives: a link with an empty text comes before the links whose
  // lines hold its marker, or the reader would follow those instead.
  doc.links[2] = {docstore::TextLinkLine(2, "", 2),
                  docstore::TextLinkLine(2, "Intro", 1),
                  docstore::TextLinkLine(2, "Introduction", 3),
                  docstore::ProgramLinkLine(2, "", "date"),
                  docstore::ProgramLinkLine(2, "Run {it}", "ls -l | grep \\x {}"),
                  docstore::DocumentLinkLine(2, ""),
                  docstore::DocumentLinkLine(2, "The Guide \\ 1"),
                  docstore::TextLinkLine(2, "Go", 3),
                  docstore::TextLinkLine(2, "=eq", 1)};
  // Given in sorted order, as the fixture writes them unchanged. In "A:B:3" the last colon splits
  // off the frame, which leaves the term "A:B" checked at the end.
  doc.index_lines = {"A:B:3", "ALPHA:1", std::string(60, 'Q') + ":3", "ZETA:2"};
  const std::string source = ExpectRoundTrip(tp, Fixture(tp, doc));
  // Frame 1's stray markers make an empty program link without a definition line; frame 2
  // is written inline.
  const std::string frame2 = source.substr(source.find("@frame 2"));
  EXPECT_EQ(frame2.find("@link"), std::string::npos) << source;
  EXPECT_NE(source.find("@index A:B"), std::string::npos);
}

// The quirks of documents that editors and damage leave; each still comes back exactly.
TEST(RoundTripTest, EditorQuirksAndDamage) {
  // A case changes the document through `make` before it is written, or its files through `damage`
  // afterwards, for states the fixture writer would not produce. With `clean` false a warning is
  // expected, and the bytes are not compared.
  struct Case {
    const char* name;
    std::function<void(FixtureDocument&)> make;
    std::function<void(TestPlatform&)> damage;
    bool clean;
  } cases[] = {
      {"repeated definition lines",
       [](FixtureDocument& d) {
         d.links[1] = {docstore::TextLinkLine(1, "A", 2), docstore::TextLinkLine(1, "A", 2)};
       },
       nullptr, true},
      {"a definition line without its link",
       [](FixtureDocument& d) { d.links[1].push_back(docstore::TextLinkLine(1, "Gone", 2)); },
       nullptr, true},
      {"lines ordered as the selection sort left them",
       [](FixtureDocument& d) {
         d.links[1] = {docstore::TextLinkLine(1, "Introduction", 2),
                       docstore::TextLinkLine(1, "A", 2)};
       },
       nullptr, true},
      {"a link without a definition line", [](FixtureDocument& d) { d.links.erase(1); }, nullptr,
       true},
      {"a target that does not exist",
       [](FixtureDocument& d) { d.links[1] = {docstore::TextLinkLine(1, "A", 9)}; }, nullptr, true},
      {"hidden lines and odd line counts",
       [](FixtureDocument& d) {
         // Five lines with a count of 2 leave three hidden, one of them with a stray link marker.
         // The count of 0 below is a real value, as only -1 means unset.
         d.frames[0].lines = {"shown", "", "hidden \x11 text", "", "more"};
         d.frames[0].line_count = 2;
         d.frames[1].line_count = 0;
         d.links.clear();
       },
       nullptr, true},
      {"a line count past 20",
       [](FixtureDocument& d) {
         // Only the count grows; the frame still has its single line "two".
         d.frames[1].line_count = 25;
         d.links.clear();
       },
       nullptr, true},
      {"index lines of missing frames, lower case and no colon",
       [](FixtureDocument& d) {
         // The document has frames 1 and 2, so 99 and 0 lead nowhere, and NOCOLON names no frame
         // at all.
         d.index_lines = {"GONE:99", "NOCOLON", "lower:1", "Z:0"};
       },
       nullptr, true},
      {"an empty link file of one \"#\"", [](FixtureDocument& d) { d.links.clear(); },
       [](TestPlatform& tp) { tp.WriteFile("Q.LNK", "#\r\n"); }, true},
      {"an unsorted index", [](FixtureDocument&) {},
       [](TestPlatform& tp) { tp.WriteFile("Q.NDX", "ZETA:1\r\nALPHA:2\r\n"); }, true},
      {"an open ring and another header frame", [](FixtureDocument&) {},
       [](TestPlatform& tp) {
         // Records are 1630 bytes with the header as record 0, so frame 2 starts at 3260 and the
         // byte changed is 4886. Byte 5 lies in the header record.
         std::string f = tp.ReadFile("Q.DOC");
         f[1630 * 2 + 1626] = 3;  // frame 2 goes on to frame 3 (there is none)
         f[5] = 'Z';              // the header's text
         tp.WriteFile("Q.DOC", f);
       },
       true},
      {"a stale location offset", [](FixtureDocument&) {},
       [](TestPlatform& tp) {
         // The location file is computed while the fixture is written, so a wrong offset can only
         // be put in afterwards.
         std::string l = tp.ReadFile("Q.LOC");
         l[8] = 7;
         tp.WriteFile("Q.LOC", l);
       },
       true},
      {"a link file without its last line end", [](FixtureDocument&) {},
       [](TestPlatform& tp) {
         std::string l = tp.ReadFile("Q.LNK");
         tp.WriteFile("Q.LNK", l.substr(0, l.size() - 2));
       },
       true},
      {"groups out of order", [](FixtureDocument&) {},
       [](TestPlatform& tp) {
         // The literals are split after \x11 because a hex escape takes in every hex digit that
         // follows: "\x11B" would be read as one character.
         tp.WriteFile("Q.LNK",
                      "#\r\n2@\x11"
                      "B|1\r\n#\r\n1@\x11"
                      "A|2\r\n");
       },
       true},
      {"bytes after a line's text that are not blanks", [](FixtureDocument&) {},
       [](TestPlatform& tp) {
         // Byte 70 of frame 1's record lies past the 13 characters of its first line: "Go to " is
         // 6, the marked link 3 and " now" 4.
         std::string f = tp.ReadFile("Q.DOC");
         f[1630 + 70] = 'J';
         tp.WriteFile("Q.DOC", f);
       },
       false},
      {"a partial frame after the last whole one", [](FixtureDocument&) {},
       [](TestPlatform& tp) { tp.WriteFile("Q.DOC", tp.ReadFile("Q.DOC") + "partial"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case keeps one case's damaged Q files away from the next.
    TestPlatform tp;
    FixtureDocument doc;
    doc.base_name = "Q";
    doc.frames = {{{"Go to " + Text("A") + " now", "and " + Text("Introduction")}}, {{"two"}}};
    doc.links[1] = {docstore::TextLinkLine(1, "A", 2),
                    docstore::TextLinkLine(1, "Introduction", 2)};
    c.make(doc);
    const DocumentFiles files = Fixture(tp, doc);
    // A nullptr in the table makes an empty std::function, which throws when called.
    if (c.damage) c.damage(tp);
    if (c.clean) {
      ExpectRoundTrip(tp, files);
    } else {
      const DecompileResult r = Decompile(tp.platform().fs, files, nullptr);
      EXPECT_FALSE(r.warnings.empty());
      ExpectSameStreamed(tp.platform().fs, files, r);
    }
  }
}

}  // namespace
}  // namespace fv::source
