// Compiling sources: the bytes they give, and the diagnostic each bad source gets with no
// file written.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "docstore/catalogue.h"
#include "docstore/frame_file.h"
#include "docstore/links.h"
#include "fvdoc_run.h"
#include "source/source.h"
#include "strings/strings.h"
#include "support/docstore_fixtures.h"
#include "support/test_platform.h"

namespace fv::source {
namespace {

using testing::TestPlatform;

// Parses the source in memory and gives each error as "line:col: message", in the parser's order.
// This is what fvdoc prints after the file name and a colon, so the same expected strings serve
// for both.
std::vector<std::string> Diagnostics(std::string_view source) {
  std::vector<std::string> out;
  for (const Diagnostic& d : ParseSource(source).errors) {
    out.push_back(std::to_string(d.line) + ":" + std::to_string(d.col) + ": " + d.message);
  }
  return out;
}

// Targets given by name become frame numbers, also when the frame comes later: intro turns into 2
// and top into 1. Index terms are put in capitals and sorted by term, not by frame, so ALPHA:2
// comes before ZETA:1.
TEST(CompileTest, InlineLinksGiveGroupsLocationsAndASortedIndex) {
  TestPlatform tp;
  tp.WriteFile("guide.fvs",
               "@description The Guide\n"
               "@start intro\n"
               "@frame 1 top\n"
               "See {Intro|intro} and {Run|!ls -l}\n"
               "@index zeta\n"
               "@frame 2 intro\n"
               "{=Other Doc} {Back|top}\n"
               "\n"
               "@index alpha\n");
  ASSERT_EQ(Fvdoc(tp, {"compile", "guide.fvs", "-o", "OUT"}), 0);
  EXPECT_EQ(tp.ReadFile("OUT/guide.lnk"),
            "#\r\n1@\x11Intro|2\r\n1@\xAERun|ls -l\r\n#\r\n2@\xF0Other Doc\r\n2@\x11"
            "Back|1\r\n");
  const std::string loc = tp.ReadFile("OUT/guide.loc");
  // Three entries of four bytes, for the header record and the two frames.
  ASSERT_EQ(loc.size(), 12u);
  // Frame 1's definition lines begin right after the first "#" line, which is 3 bytes with its
  // line end.
  EXPECT_EQ(loc[4], 3);
  // Frame 2's begin after that "#" line, the 12 and 14 bytes of frame 1's two definition lines,
  // and a second "#" line: offset 32.
  EXPECT_EQ(static_cast<uint8_t>(loc[8]), 3 + 12 + 14 + 3);
  EXPECT_EQ(tp.ReadFile("OUT/guide.ndx"), "ALPHA:2\r\nZETA:1\r\n");
  docstore::FrameFile frames;
  ASSERT_EQ(frames.Open(tp.platform().fs, "OUT\\guide.doc", false), 0);
  EXPECT_EQ(frames.Read(0), docstore::HeaderFrame());
  const docstore::FrameRecord f2 = frames.Read(2);
  // The blank line counts as a line of the frame, but the @index directive after it does not.
  EXPECT_EQ(f2.line_count, 2);
  EXPECT_EQ(f2.lines[0],
            "\xF0Other Doc\xF0 \x11"
            "Back\x10");
  // The frames form a ring, so with two of them frame 1 is both before and after frame 2.
  EXPECT_EQ(f2.prev_frame, 1);
  EXPECT_EQ(f2.next_frame, 1);
}

// The byte order mark is skipped, an escape puts a byte or a reserved character into the text, and
// U+2550 becomes its code page 437 byte CD. The \s gives a blank, which with the two plain ones
// before it makes three at the end of the line.
TEST(CompileTest, EscapesTrailingBlanksAndALinkWhoseTextBeginsAnother) {
  const ParseResult r = ParseSource(
      "\xEF\xBB\xBF@frame\n"
      "\\@ \\{x\\} \\\\ \\x00\\xFF\\x11 \xE2\x95\x90 a|b = !  \\s\n"
      "{Introduction|1} {Intro|1}\n");
  ASSERT_TRUE(r.errors.empty()) << r.errors[0].message;
  constexpr char kLine[] = "@ {x} \\ \0\xFF\x11 \xCD a|b = !   ";
  // The expected line holds a zero byte, so its length is passed explicitly; built from the
  // pointer alone, the string would end there. The 1 taken off is the literal's own terminator.
  EXPECT_EQ(r.doc.frames[0].lines[0], std::string(kLine, sizeof kLine - 1));
  // The shorter text comes first, or the reader would find Introduction's line for Intro.
  EXPECT_EQ(r.doc.link_lines, (std::vector<std::string>{"1@\x11Intro|1", "1@\x11Introduction|1"}));
}

// Positions count from 1 and refer to the source, while the width limit applies to the line as
// stored. In the first case 77 letters, the two of the link text and two marker bytes make 81
// columns, yet the error stands at column 83, the closing brace, because {ab|1} takes six
// characters in the source.
TEST(CompileTest, BadSourcesGetTheirDiagnosticAndWriteNothing) {
  const std::string x77(77, 'x');
  struct Case {
    std::string source;
    // All errors of the source, in order; the first must also be the first line fvdoc prints.
    std::vector<std::string> expected;
  } cases[] = {
      {"@frame\n" + x77 + "{ab|1}\n",
       {"2:83: the line is 81 columns long once its links are marked (at most 80)"}},
      {"@frame\n" + std::string(21, '\n'), {"22:1: a frame has at most 20 lines"}},
      {"@frame\n{Go|5}\n", {"2:1: frame 5 does not exist (the document has 1 frame)"}},
      {"@frame\n{Go|nowhere}\n", {"2:1: no frame is named \"nowhere\""}},
      {"@frame\na {Go|1\n", {"2:3: this link is not closed (a '}' is missing)"}},
      {"@frame\n{Go}\n", {"2:1: the link \"Go\" has no target frame"}},
      {"@frame\n{Go|!}\n", {"2:1: the program link \"Go\" has no command"}},
      {"@frame\n{a\\|b|1}\n",
       {"2:1: a link's text cannot hold '|' (the reader would take what follows as the target)"}},
      {"@frame\n{A|1}\n{A|2}\n@frame\n",
       {"3:1: another link \"A\" of this frame (line 2) leads elsewhere; the reader would "
        "follow the first for both"}},
      {"@frame\nprice 5 \xE2\x82\xAC\n", {"2:9: character U+20AC has no code page 437 form"}},
      {"@frame\nsee \xE2\x97\x84 here\n",
       {"2:5: a link marker character: write {...} for a link, or \\x11 for the byte itself"}},
      {"@frame\na\tb\n", {"2:2: control character U+0009 (write \\x09 for the byte, or blanks)"}},
      {"@frame\nbad \xFF\n", {"2:5: not UTF-8 text"}},
      {"@frame\n\\q\n", {"2:1: unknown escape \\q"}},
      {"@frame\na } b\n", {"2:3: '}' outside a link (write \\} for the character)"}},
      {"intro\n@frame\n", {"1:1: text before the first @frame"}},
      {"@frame 2\n", {"1:8: this is frame 1, not 2 (frames are numbered in order)"}},
      {"@frames\n", {"1:1: unknown directive @frames"}},
      {"\n", {"1:1: the document has no @frame"}},
      {"@frame\n@index " + std::string(61, 'T') + "\n",
       {"2:8: an index term has 1 to 60 characters"}},
      // Every error of the file in one run.
      {"@frame\n{Go|9} and \xE2\x82\xAC\n" + x77 + "{ab|1}\n{open\n",
       {"2:1: frame 9 does not exist (the document has 1 frame)",
        "2:12: character U+20AC has no code page 437 form",
        "3:83: the line is 81 columns long once its links are marked (at most 80)",
        "4:1: this link is not closed (a '}' is missing)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(Diagnostics(c.source), c.expected);
    TestPlatform tp;
    tp.WriteFile("bad.fvs", c.source);
    std::string err;
    // The catalogue is asked for as well, so that its absence below shows that a failed compile
    // registers nothing.
    EXPECT_EQ(Fvdoc(tp, {"compile", "bad.fvs", "-o", "OUT", "--register", "Bad"}, nullptr, &err),
              1);
    ASSERT_FALSE(c.expected.empty());
    EXPECT_EQ(err.substr(0, err.find('\n')), "bad.fvs:" + c.expected[0]);
    // The output directory may be missing or empty. Existence is tested first because is_empty
    // throws on a path that does not exist.
    EXPECT_FALSE(std::filesystem::exists(tp.Path("OUT")) &&
                 !std::filesystem::is_empty(tp.Path("OUT")));
    EXPECT_FALSE(tp.Exists("docfiles.fv"));
  }
}

// Record 2, marked DELETED, is the free one, and the first compile takes it instead of adding a
// fourth. The second compile writes the same document and must come back to that record, not use
// another.
TEST(CompileTest, RegisterTakesAFreeRecordAndUpdatesItsOwnEntry) {
  TestPlatform tp;
  const docstore::CatalogueEntry a = testing::MakeEntry("First", "", "1");
  docstore::CatalogueEntry gone = testing::MakeEntry("DELETED", "", "2");
  testing::WriteCatalogue(tp, {a, gone, testing::MakeEntry("Third", "", "3")});
  tp.WriteFile("notes.fvs", "@description My Notes\n@frame\nhello\n");
  std::string out;
  ASSERT_EQ(Fvdoc(tp, {"compile", "notes.fvs", "-o", "DOCS", "--register"}, &out), 0);
  EXPECT_EQ(out, "fvdoc: DOCS/notes.doc: 1 frame, catalogue record 2\n");
  // A name after --register wins over the source's @description, which still says My Notes.
  ASSERT_EQ(Fvdoc(tp, {"compile", "--register", "Notes Again", "notes.fvs", "-o", "DOCS"}, &out),
            0);
  EXPECT_EQ(out, "fvdoc: DOCS/notes.doc: 1 frame, catalogue record 2\n");
  docstore::Catalogue catalogue;
  ASSERT_EQ(catalogue.Open(tp.platform().fs), 0);
  // The header and three documents: neither compile has added a record.
  EXPECT_EQ(catalogue.Count(), 4);
  const docstore::CatalogueEntry e = catalogue.Read(2);
  EXPECT_EQ(e.description, "Notes Again");
  EXPECT_EQ(e.directory, "DOCS\\");
  EXPECT_EQ(e.frame_file, "notes.doc");
  EXPECT_EQ(e.base_name, "notes");
  // Without @start in the source, the document starts at frame 1.
  EXPECT_EQ(e.start_frame, 1);
}

// An index file left from an earlier compile would go on listing terms the source no longer has,
// so compiling without index terms has to delete it.
TEST(CompileTest, AnIndexThatIsGoneFromTheSourceIsRemoved) {
  TestPlatform tp;
  tp.WriteFile("n.fvs", "@frame\nx\n@index x\n");
  ASSERT_EQ(Fvdoc(tp, {"compile", "n.fvs"}), 0);
  ASSERT_TRUE(tp.Exists("n.ndx"));
  // A second compile writes the index anew rather than merging into the old one.
  ASSERT_EQ(Fvdoc(tp, {"compile", "n.fvs"}), 0);
  EXPECT_EQ(tp.ReadFile("n.ndx"), "X:1\r\n");
  tp.WriteFile("n.fvs", "@frame\nx\n");
  ASSERT_EQ(Fvdoc(tp, {"compile", "n.fvs"}), 0);
  EXPECT_FALSE(tp.Exists("n.ndx"));
  EXPECT_FALSE(tp.Exists("n.doc~"));
}

// What fvdoc compile writes a frame at a time is what the whole source read at once gives:
// the four files byte for byte, or every diagnostic of a bad source, forward references to
// frames by number and by name included.
TEST(CompileTest, AFrameAtATimeGivesTheFilesAndErrorsOfTheWholeSource) {
  const std::string sources[] = {
      "@description D\n@start last\n@frame 1 first\n{On|last} {Two|2} {Run|!ls -l}\n"
      "@index one\n@frame 2\n{=Other Doc} {Back|first}\n@index two\n@index-line ZZ:9\n"
      "@frame 3 last\n{Start|1}\n@index one\n",
      "@header\nhead\n@frame\nno links\n@hidden\nkept\n@line-count 3\n@prev 1\n@next 1\n",
      "@empty-link-file #\n@frame\na\n@frame\nb\n",
      "@frame\n{x}\n@link 1@\\x11x|2\n@frame\n@links\n",
      "\xEF\xBB\xBF@frame\r\n{Intro|2} {Introduction|2}\n@frame\nlast line\r\n",
      "@raw link-file\n#\n1@\\x11A|1\n@end\n@frame\n{A}\n",
      // Bad sources: each error where the whole reading puts it.
      "@frame 1 a\n{Go|b} {Far|9}\n@frame 2 a\n@frame 3 b\n{Back|nowhere}\n@start c\n",
      "@frame\n@frame 5\n@header\n{x|!}\n",
      "@empty-link-file #\n@frame\n{A|1}\n",
      "@frame at b at\n{x|at}\n@frame\n{y|b}\n",
  };
  for (const std::string& source : sources) {
    SCOPED_TRACE(source);
    TestPlatform tp;
    tp.WriteFile("s.fvs", source);
    std::string out, err;
    // The command compiles a frame at a time; ParseSource below reads the same text whole and
    // gives the result to measure it by.
    const int rc = Fvdoc(tp, {"compile", "s.fvs", "-o", "OUT"}, &out, &err);
    const ParseResult whole = ParseSource(source);
    if (!whole.errors.empty()) {
      EXPECT_EQ(rc, 1);
      std::string expected;
      // Every diagnostic is compared, in order, so an error found late in the frame-at-a-time
      // reading must still be printed where the whole reading puts it.
      for (const Diagnostic& d : whole.errors) {
        expected += "s.fvs:" + std::to_string(d.line) + ":" + std::to_string(d.col) + ": " +
                    d.message + "\n";
      }
      EXPECT_EQ(err, expected);
      EXPECT_FALSE(std::filesystem::exists(tp.Path("OUT")));
      continue;
    }
    ASSERT_EQ(rc, 0) << err;
    EXPECT_EQ(out, "fvdoc: OUT/s.doc: " +
                       strings::Counted(static_cast<int64_t>(whole.doc.frames.size()), "frame") +
                       "\n");
    // The whole reading's files go into a directory of their own, to be compared with those in
    // OUT.
    std::filesystem::create_directories(tp.Path("WHOLE"));
    WriteCompiled(tp.platform().fs, whole.doc, FilesFor("WHOLE\\", "s"));
    for (const char* ext : {".doc", ".lnk", ".loc", ".ndx"}) {
      // A file such as the index is written for some sources and not for others, so both ways must
      // agree on its presence before the bytes are compared.
      EXPECT_EQ(tp.Exists(std::string("OUT/s") + ext), tp.Exists(std::string("WHOLE/s") + ext))
          << ext;
      if (tp.Exists(std::string("WHOLE/s") + ext)) {
        EXPECT_TRUE(tp.ReadFile(std::string("OUT/s") + ext) ==
                    tp.ReadFile(std::string("WHOLE/s") + ext))
            << ext;
      }
    }
  }
}

// The files are written as the frames are read: a write that fails at any point leaves the
// document compiled before whole and no temporary file.
TEST(CompileTest, AWriteFailingAnywhereLeavesTheEarlierDocumentWhole) {
  TestPlatform tp;
  tp.WriteFile("s.fvs", "@frame\nold {Two|2}\n@index old\n@frame\nback {One|1}\n");
  ASSERT_EQ(Fvdoc(tp, {"compile", "s.fvs"}), 0);
  std::map<std::string, std::string> before;
  for (const char* name : {"s.doc", "s.lnk", "s.loc", "s.ndx"}) before[name] = tp.ReadFile(name);
  std::string source;
  // Thirty frames linked in a circle: k % 30 + 1 takes frame 29 to 30 and frame 30 back to 1.
  for (int k = 1; k <= 30; ++k) {
    source += "@frame\nnew " + std::to_string(k) + " {Next|" + std::to_string(k % 30 + 1) +
              "}\n@index new\n";
  }
  tp.WriteFile("s.fvs", source);
  bool succeeded = false;
  // Each round fails one write later than the last. Once fail_at exceeds the number of writes a
  // compile makes, the fault is not raised and the compile succeeds, which ends the loop; 500 is
  // just a bound.
  for (int fail_at = 1; fail_at < 500 && !succeeded; ++fail_at) {
    SCOPED_TRACE(fail_at);
    int writes = 0;
    tp.platform().fs.SetFaultHook([&](platform::FileOperation op, const std::string&) {
      platform::FileFault f;
      // The operation is tested first, so that other file operations do not advance the count.
      if (op == platform::FileOperation::kWrite && ++writes == fail_at) {
        f.error = 28;  // no space left
        f.half = true;
      }
      return f;
    });
    std::string err;
    const int rc = Fvdoc(tp, {"compile", "s.fvs"}, nullptr, &err);
    // The hook refers to locals of this round, so it has to be gone before they are.
    tp.platform().fs.SetFaultHook(nullptr);
    for (const char* name : {"s.doc~", "s.lnk~", "s.loc~", "s.ndx~", "s.lnk~~"}) {
      EXPECT_FALSE(tp.Exists(name)) << name;
    }
    if (rc == 0) {
      succeeded = true;
      EXPECT_EQ(tp.ReadFile("s.ndx").substr(0, 7), "NEW:1\r\n");
      break;
    }
    // A failed write gives 2, unlike the 1 of a source with errors.
    EXPECT_EQ(rc, 2) << err;
    // Nothing is put in place before every file is written: the old document stays whole.
    for (const auto& [name, bytes] : before) EXPECT_TRUE(tp.ReadFile(name) == bytes) << name;
  }
  // Without this the test could pass with the bound reached and later writes untried.
  EXPECT_TRUE(succeeded);
}

TEST(InitTest, MakesAnEmptyInstallationWithTheHelpDocumentsOnce) {
  TestPlatform tp;
  std::filesystem::create_directories(tp.Path("help"));
  for (const char* f : {"fvread.doc", "fvread.lnk", "fvread.loc", "fvhelp.doc", "fvhelp.lnk",
                        "fvhelp.loc", "fvhelp.ndx"}) {
    tp.WriteFile(std::string("help/") + f, f);
  }
  tp.env().Set("FV_HELP_DIR", tp.Path("help"));
  ASSERT_EQ(Fvdoc(tp, {"init", "mine"}), 0);
  EXPECT_EQ(tp.ReadFile("mine/docfiles.fv").size(), 411u);
  // The length is given because the second byte is zero.
  EXPECT_EQ(tp.ReadFile("mine/FV.CFG"), std::string("\x07\x00", 2));
  EXPECT_EQ(tp.ReadFile("mine/fvhelp.ndx"), "fvhelp.ndx");
  EXPECT_EQ(tp.ReadFile("mine/fvread.doc"), "fvread.doc");
  // A second init in the same directory is refused with 1.
  EXPECT_EQ(Fvdoc(tp, {"init", "mine"}), 1);
  tp.env().Set("FV_HELP_DIR", tp.Path("nothing"));
  std::string err;
  EXPECT_EQ(Fvdoc(tp, {"init", "other"}, nullptr, &err), 2);
  // When the help documents cannot be found, init gives 2 and leaves no directory behind.
  EXPECT_FALSE(tp.Exists("other"));
}

}  // namespace
}  // namespace fv::source
