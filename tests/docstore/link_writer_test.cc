#include "docstore/link_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "docstore/catalogue.h"
#include "docstore/links.h"
#include "platform/dos_file.h"
#include "support/docstore_fixtures.h"
#include "support/file_faults.h"
#include "support/test_platform.h"

namespace fv::docstore {
namespace {

using testing::TestPlatform;

std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

std::string T(int32_t source, const std::string& text, int32_t target) {
  return TextLinkLine(source, text, target);
}

std::string Records(const std::vector<int32_t>& values) {
  std::string out(4 * values.size(), '\0');
  for (size_t i = 0; i < values.size(); ++i) {
    EncodeInt32(reinterpret_cast<uint8_t*>(out.data()) + 4 * i, values[i]);
  }
  return out;
}

std::vector<int32_t> StoredRecords(const TestPlatform& tp, const std::string& file) {
  const std::string bytes = tp.ReadFile(file);
  std::vector<int32_t> out;
  for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
    out.push_back(DecodeInt32(reinterpret_cast<const uint8_t*>(bytes.data() + i)));
  }
  return out;
}

// What each frame's location record leads to by the reader's rule and by the editor's.
std::map<int32_t, std::vector<std::string>> Reachable(TestPlatform& tp, const CatalogueEntry& e,
                                                      bool reader_rule) {
  LinkFile lf;
  EXPECT_EQ(lf.Open(tp.platform().fs, LinkFilePath(e)), 0);
  LocationFile loc;
  EXPECT_EQ(loc.Open(tp.platform().fs, LocationFilePath(e), false), 0);
  std::map<int32_t, std::vector<std::string>> out;
  for (int32_t f = 1; f < loc.RecordCount(); ++f) {
    const int32_t offset = loc.Read(f);
    if (offset == 0) continue;
    out[f] = reader_rule ? lf.FrameLinesReader(offset, 100) : lf.FrameLinesEditor(offset);
  }
  return out;
}

TEST(LinkWriter, GroupsFollowTheFrameTextOfTheSortedLines) {
  TestPlatform tp;
  // The sort leaves frame 9's lines reversed; the groups keep that order.
  const std::vector<std::string> sorted = {T(2, "b", 1), T(5, "c", 1), T(9, "second", 1),
                                           T(9, "first", 1)};
  WriteLinkFile(tp.platform().fs, "S.LNK", "S.MRG", sorted);
  EXPECT_EQ(tp.ReadFile("S.LNK"),
            Lines({"#", sorted[0], "#", sorted[1], "#", sorted[2], sorted[3]}));
  EXPECT_FALSE(tp.Exists("S.MRG"));
  WriteLinkFile(tp.platform().fs, "S.LNK", "S.MRG", {});
  EXPECT_EQ(tp.ReadFile("S.LNK"), "#\r\n");
  WriteEmptyLinkFile(tp.platform().fs, "S.LNK", "S.MRG");
  EXPECT_EQ(tp.ReadFile("S.LNK"), "0\r\n");
}

TEST(LinkWriter, MergeReplacesTheSessionsFramesAndCopiesEveryOtherGroup) {
  TestPlatform tp;
  const std::string f1 = T(1, "one", 2), f3a = T(3, "old a", 1), f3b = T(3, "old b", 1);
  const std::string f7 = ProgramLinkLine(7, "run", "ls | sort #");
  tp.WriteFile("M.LNK", Lines({"#", f1, "#", f3a, f3b, "#", f7}));
  const std::vector<std::string> session = {T(0, "zero", 1), T(3, "new", 7), T(4, "four", 1),
                                            T(4, "four b", 2), T(9, "nine", 1)};
  MergeLinkFile(tp.platform().fs, "M.LNK", "M.MRG", session);
  EXPECT_EQ(tp.ReadFile("M.LNK"), Lines({"#", session[0], "#", f1, "#", session[1], "#", session[2],
                                         session[3], "#", f7, "#", session[4]}));
  EXPECT_FALSE(tp.Exists("M.MRG"));

  // Lines before a damaged file's first "#" are kept as a group of their own.
  tp.WriteFile("M.LNK", Lines({f3a, "#", f7}));
  MergeLinkFile(tp.platform().fs, "M.LNK", "M.MRG", {T(5, "five", 1)});
  EXPECT_EQ(tp.ReadFile("M.LNK"), Lines({"#", f3a, "#", T(5, "five", 1), "#", f7}));
}

TEST(LinkWriter, DeletionPassDropsDeletedAndRepeatedLinesAndRegroups) {
  TestPlatform tp;
  const std::string twin = T(2, "twin", 4), keep = T(2, "keep", 5), rep = T(6, "rep", 1);
  const std::string only = T(4, "only", 1);
  tp.WriteFile("D.LNK",
               Lines({"#", twin, keep, twin, "#", only, "#", rep, rep, rep, "#", T(8, "x", 1)}));
  EXPECT_EQ(ApplyLinkDeletions(tp.platform().fs, "D.LNK", "d.lnk", {twin, only}),
            DeletionResult::kApplied);
  // Both copies of the deleted twin go, frame 4 loses its group and its "#", the repeats of
  // frame 6 shrink to one line.
  EXPECT_EQ(tp.ReadFile("D.LNK"), Lines({"#", keep, "#", rep, "#", T(8, "x", 1)}));
  EXPECT_FALSE(tp.Exists("d.lnk"));

  for (const std::string bad : {"0\r\n1@\x11"
                                "a|2\r\n",
                                "", "#x\r\n"}) {
    tp.WriteFile("D.LNK", bad);
    EXPECT_EQ(ApplyLinkDeletions(tp.platform().fs, "D.LNK", "d.lnk", {twin}),
              DeletionResult::kNotALinkFile);
    EXPECT_EQ(tp.ReadFile("D.LNK"), bad);
    EXPECT_FALSE(tp.Exists("d.lnk"));
  }
}

TEST(LinkWriter, LoneLineEndsAreBytesOfTheLineForEveryPass) {
  TestPlatform tp;
  // A lone LF and a lone CR inside definition lines, and a line far over 255 characters:
  // the groups after them must still be found where the rebuild says they are.
  const std::string lf_line =
                        "1@\x11"
                        "a\nb|2",
                    cr_line =
                        "1@\x11"
                        "c\rd|3";
  const std::string long_line = "3@\x11" + std::string(400, 'x') + "|1";
  const std::string f5 = T(5, "five", 1), f6 = T(6, "six", 1);
  tp.WriteFile("L.LNK", Lines({"#", lf_line, cr_line, "#", long_line, "#", f5, "#\n", f6}));
  tp.WriteFile("L.LOC", Records({0, 0, 0, 0, 0, 0, 0}));
  RebuildLocationFile(tp.platform().fs, "L.LNK", "L.LOC");
  const int32_t at3 = 3 + static_cast<int32_t>(lf_line.size() + cr_line.size()) + 4 + 3;
  const int32_t at5 = at3 + static_cast<int32_t>(long_line.size()) + 2 + 3;
  // "#\n" is no group line: frame 6's line stands in frame 5's group, behind the line
  // beginning with "#" at which the editor's rule stops.
  EXPECT_EQ(StoredRecords(tp, "L.LOC"), (std::vector<int32_t>{0, 3, 0, at3, 0, at5, 0}));
  LinkFile lf;
  ASSERT_EQ(lf.Open(tp.platform().fs, "L.LNK"), 0);
  EXPECT_EQ(lf.FrameLinesEditor(3), (std::vector<std::string>{lf_line, cr_line}));
  // The reader's rule takes the same lines (and the "#" line that ends them), so the link
  // whose text holds the lone CR is found by its marked text.
  const std::vector<std::string> read = lf.FrameLinesReader(3, 50);
  EXPECT_EQ(read, (std::vector<std::string>{lf_line, cr_line, ""}));
  EXPECT_EQ(FindDefinitionLine(read,
                               "\x11"
                               "c\rd"),
            1);
  EXPECT_EQ(lf.FrameLinesEditor(at3), (std::vector<std::string>{long_line.substr(0, 255)}));
  EXPECT_EQ(lf.FrameLinesEditor(at5), (std::vector<std::string>{f5}));
  lf.Close();

  // The passes copy such lines byte for byte (a long line as far as it is kept).
  MergeLinkFile(tp.platform().fs, "L.LNK", "L.MRG", {T(4, "four", 1)});
  const std::string merged = Lines({"#", lf_line, cr_line, "#", long_line.substr(0, 255), "#",
                                    T(4, "four", 1), "#", f5, "#\n", f6});
  EXPECT_EQ(tp.ReadFile("L.LNK"), merged);
  EXPECT_EQ(ApplyLinkDeletions(tp.platform().fs, "L.LNK", "d.lnk", {cr_line}),
            DeletionResult::kApplied);
  // The pass sets "#" lines from the source frames: frame 6 gets its group back.
  EXPECT_EQ(tp.ReadFile("L.LNK"), Lines({"#", lf_line, "#", long_line.substr(0, 255), "#",
                                         T(4, "four", 1), "#", f5, "#\n", "#", f6}));
}

TEST(LinkWriter, TheStrictReaderGivesEachLineAndItsOffset) {
  TestPlatform tp;
  tp.WriteFile("R.LNK", "#\r\nab\r\r\n\n\r\nlast\r");
  platform::DosFile f;
  ASSERT_EQ(f.Open(tp.platform().fs, "R.LNK", platform::OpenMode::kRead, 1), 0);
  LinkLineReader reader(f);
  std::vector<std::pair<std::string, int64_t>> got;
  std::string line;
  int64_t start = -1;
  while (reader.Next(&line, &start)) got.emplace_back(line, start);
  const std::vector<std::pair<std::string, int64_t>> expected = {
      {"#", 0}, {"ab\r", 3}, {"\n", 8}, {"last\r", 11}};
  EXPECT_EQ(got, expected);
  EXPECT_EQ(reader.position(), 16);
}

// A document of five frames with links in frames 1, 3 and 5, and the session end of an
// editor that changed frame 3, added links to frames 2 and 3 and deleted one of frame 1.
struct SessionFixture {
  explicit SessionFixture(TestPlatform& tp) {
    testing::FixtureDocument doc{.base_name = "W"};
    doc.frames.resize(5);
    doc.links = {{1, {T(1, "a", 2), T(1, "gone", 3)}},
                 {3, {T(3, "b", 1), T(3, "c", 5)}},
                 {5, {ProgramLinkLine(5, "p", "cmd")}}};
    e = testing::WriteDocument(tp, doc);
    session.lines = {T(2, "new", 1), T(3, "b", 1), T(3, "c", 5), T(3, "d", 4)};
    session.deleted = {T(1, "gone", 3)};
    session.taken_frames = {1, 3};
    session.merge = true;
    old_links = tp.ReadFile("W.LNK");
    old_locations = tp.ReadFile("W.LOC");
  }
  CatalogueEntry e;
  LinkSessionEnd session;
  std::string old_links, old_locations;
};

TEST(LinkWriter, TheSessionEndWritesTheMergedFileAndItsLocations) {
  TestPlatform tp;
  SessionFixture fx(tp);
  EXPECT_EQ(RewriteLinkFiles(tp.platform().fs, fx.e, fx.session), DeletionResult::kApplied);
  EXPECT_EQ(tp.ReadFile("W.LNK"),
            Lines({"#", T(1, "a", 2), "#", T(2, "new", 1), "#", T(3, "b", 1), T(3, "c", 5),
                   T(3, "d", 4), "#", ProgramLinkLine(5, "p", "cmd")}));
  EXPECT_EQ(StoredRecords(tp, "W.LOC"), (std::vector<int32_t>{0, 3, 14, 27, 0, 54}));
  for (const char* temp : {"W.MRG", "W.NLO", "d.lnk"}) EXPECT_FALSE(tp.Exists(temp)) << temp;

  // A frame whose only lines were deleted loses its group, and its record goes to 0.
  fx.session = {.lines = {}, .deleted = {T(1, "a", 2)}, .taken_frames = {1}, .merge = true};
  RewriteLinkFiles(tp.platform().fs, fx.e, fx.session);
  EXPECT_EQ(StoredRecords(tp, "W.LOC"), (std::vector<int32_t>{0, 0, 3, 16, 0, 43}));

  // A link file "0" is written anew from the session's lines.
  tp.WriteFile("W.LNK", "0\r\n");
  tp.WriteFile("W.LOC", Records({0, 0, 0, 0, 0, 0}));
  fx.session = {.lines = {T(4, "x", 1)}, .deleted = {}, .taken_frames = {}, .merge = false};
  RewriteLinkFiles(tp.platform().fs, fx.e, fx.session);
  EXPECT_EQ(tp.ReadFile("W.LNK"), Lines({"#", T(4, "x", 1)}));
  EXPECT_EQ(StoredRecords(tp, "W.LOC"), (std::vector<int32_t>{0, 0, 0, 0, 3, 0}));
}

// The link file of the layout's own example, written by the session end both ways (fresh
// over "0", and merged into an old file that has frame 5's group), byte for byte, with the
// location records it gives: frame 2 at 3, frame 5 at 3 + 22 + 32 + 3 = 60, all others 0.
TEST(LinkWriter, TheExampleLinkFileOfFramesTwoAndFive) {
  const std::string f2_text = "2@\x11See the summary|9";  // 20 characters
  const std::string f2_program =
      "2@\xAE"
      "Directory|dir /w /p /o:n /s";  // 30 characters
  const std::string f5_text =
      "5@\x11"
      "Back to the overview|2";  // 25 characters
  ASSERT_EQ(f2_text.size(), 20u);
  ASSERT_EQ(f2_program.size(), 30u);
  ASSERT_EQ(f5_text.size(), 25u);
  const std::string expected_links =
      "#\r\n" + f2_text + "\r\n" + f2_program + "\r\n#\r\n" + f5_text + "\r\n";
  const std::string expected_locations(
      "\0\0\0\0"
      "\0\0\0\0"
      "\x03\0\0\0"
      "\0\0\0\0"
      "\0\0\0\0"
      "\x3C\0\0\0"
      "\0\0\0\0",
      28);
  for (const bool merge : {false, true}) {
    SCOPED_TRACE(merge ? "merged" : "fresh");
    TestPlatform tp;
    testing::FixtureDocument doc{.base_name = "X"};
    doc.frames.resize(6);
    if (merge) doc.links = {{5, {f5_text}}};
    const CatalogueEntry e = testing::WriteDocument(tp, doc);
    LinkSessionEnd session;
    session.lines = merge ? std::vector<std::string>{f2_text, f2_program}
                          : std::vector<std::string>{f2_text, f2_program, f5_text};
    session.taken_frames = {2};
    session.merge = merge;
    RewriteLinkFiles(tp.platform().fs, e, session);
    EXPECT_EQ(tp.ReadFile("X.LNK"), expected_links);
    EXPECT_EQ(tp.ReadFile("X.LOC"), expected_locations);
  }
}

// The example definition line: a text link in frame 3 with the text Intro leading to frame 7.
TEST(LinkWriter, TheExampleDefinitionLineAsTheLinkFileHoldsIt) {
  TestPlatform tp;
  testing::FixtureDocument doc{.base_name = "I"};
  doc.frames.resize(7);
  const CatalogueEntry e = testing::WriteDocument(tp, doc);
  LinkSessionEnd session;
  session.lines = {TextLinkLine(3, "Intro", 7)};
  session.taken_frames = {3};
  RewriteLinkFiles(tp.platform().fs, e, session);
  EXPECT_EQ(tp.ReadFile("I.LNK"), "#\r\n\x33\x40\x11\x49\x6E\x74\x72\x6F\x7C\x37\x0D\x0A");
  EXPECT_EQ(StoredRecords(tp, "I.LOC"), (std::vector<int32_t>{0, 0, 0, 3, 0, 0, 0, 0}));
}

struct Killed {};

// Stops the session end at every one of its steps, by a kill (nothing cleaned up) and by an
// I/O failure, and starts the editor again: both files are then the old pair or the new
// pair, and every link is reachable by the reader's rule as in one of them.
TEST(LinkWriter, AStopAtAnyStepLeavesTheOldPairOrTheNewOne) {
  std::vector<std::string> steps;
  std::string new_links, new_locations;
  {
    TestPlatform tp;
    SessionFixture fx(tp);
    tp.platform().fs.SetStepHook([&](std::string_view step) { steps.emplace_back(step); });
    RewriteLinkFiles(tp.platform().fs, fx.e, fx.session);
    tp.platform().fs.SetStepHook(nullptr);
    new_links = tp.ReadFile("W.LNK");
    new_locations = tp.ReadFile("W.LOC");
  }
  ASSERT_GE(steps.size(), 6u);
  for (const std::string& stop_at : steps) {
    for (const bool kill : {true, false}) {
      TestPlatform tp;
      SessionFixture fx(tp);
      const auto old_reach = Reachable(tp, fx.e, true);
      tp.platform().fs.SetStepHook([&](std::string_view step) {
        if (step != stop_at) return;
        if (kill) throw Killed{};
        throw platform::IoError(platform::dos::kDiskWriteError, "W.MRG");
      });
      if (kill) {
        EXPECT_THROW(RewriteLinkFiles(tp.platform().fs, fx.e, fx.session), Killed) << stop_at;
      } else {
        EXPECT_THROW(RewriteLinkFiles(tp.platform().fs, fx.e, fx.session), platform::IoError)
            << stop_at;
      }
      tp.platform().fs.SetStepHook(nullptr);
      RecoverLinkFiles(tp.platform().fs, fx.e);
      const std::string links = tp.ReadFile("W.LNK"), locations = tp.ReadFile("W.LOC");
      const bool is_old = links == fx.old_links && locations == fx.old_locations;
      const bool is_new = links == new_links && locations == new_locations;
      EXPECT_TRUE(is_old || is_new) << stop_at << (kill ? " (kill)" : " (I/O error)");
      const bool after_commit = stop_at == "replace LOC";
      EXPECT_EQ(is_new, after_commit) << stop_at;
      if (is_old) {
        EXPECT_EQ(Reachable(tp, fx.e, true), old_reach) << stop_at;
      }
      for (const char* temp : {"W.MRG", "W.NLO", "d.lnk"}) {
        EXPECT_FALSE(tp.Exists(temp)) << stop_at << " " << temp;
      }
    }
  }
}

TEST(LinkWriter, AStopWhileRecoveringIsRecoveredAtTheNextStart) {
  for (const bool commit_reached : {false, true}) {
    for (size_t stop_at = 0; stop_at < (commit_reached ? 1u : 2u); ++stop_at) {
      TestPlatform tp;
      SessionFixture fx(tp);
      const std::string stop = commit_reached ? "replace LOC" : "replace LNK";
      tp.platform().fs.SetStepHook([&](std::string_view step) {
        if (step == stop) throw Killed{};
      });
      EXPECT_THROW(RewriteLinkFiles(tp.platform().fs, fx.e, fx.session), Killed);
      const std::string links_before = tp.ReadFile("W.LNK");
      size_t seen = 0;
      tp.platform().fs.SetStepHook([&](std::string_view) {
        if (seen++ == stop_at) throw Killed{};
      });
      EXPECT_THROW(RecoverLinkFiles(tp.platform().fs, fx.e), Killed);
      tp.platform().fs.SetStepHook(nullptr);
      RecoverLinkFiles(tp.platform().fs, fx.e);
      EXPECT_EQ(tp.ReadFile("W.LNK"), links_before);
      if (commit_reached) {
        EXPECT_EQ(Reachable(tp, fx.e, false).at(3),
                  (std::vector<std::string>{T(3, "b", 1), T(3, "c", 5), T(3, "d", 4)}));
      } else {
        EXPECT_EQ(tp.ReadFile("W.LNK"), fx.old_links);
        EXPECT_EQ(tp.ReadFile("W.LOC"), fx.old_locations);
      }
      EXPECT_FALSE(tp.Exists("W.MRG"));
      EXPECT_FALSE(tp.Exists("W.NLO"));
    }
  }
}

TEST(LinkWriter, AFailedWriteLeavesTheOldFilesAndNoTemporaryFile) {
  std::vector<std::string> many;
  for (int i = 0; i < 3000; ++i) many.push_back(T(2, "link " + std::to_string(i), 1));
  struct Case {
    const char* name;
    const char* in_the_way;  // a full device or a folder under a temporary name
    bool folder;
  } cases[] = {{"full disk for MRG", "W.MRG", false},
               {"full disk for d.lnk", "d.lnk", false},
               {"full disk for NLO", "W.NLO", false},
               {"folder as d.lnk", "d.lnk", true},
               {"folder as NLO", "W.NLO", true}};
  for (const auto& c : cases) {
    TestPlatform tp;
    SessionFixture fx(tp);
    fx.session.lines.insert(fx.session.lines.begin() + 1, many.begin(), many.end());
    testing::FileFaults faults{tp.platform().fs};
    if (c.folder) {
      std::filesystem::create_directory(tp.Path(c.in_the_way));
    } else {
      faults.FailWritesTo(c.in_the_way);
    }
    EXPECT_THROW(RewriteLinkFiles(tp.platform().fs, fx.e, fx.session), platform::IoError) << c.name;
    EXPECT_EQ(tp.ReadFile("W.LNK"), fx.old_links) << c.name;
    EXPECT_EQ(tp.ReadFile("W.LOC"), fx.old_locations) << c.name;
    EXPECT_FALSE(tp.Exists("W.MRG")) << c.name;
    RecoverLinkFiles(tp.platform().fs, fx.e);
    EXPECT_EQ(tp.ReadFile("W.LOC"), fx.old_locations) << c.name;
  }
  {
    // The single-step writers leave the old link file too.
    TestPlatform tp;
    tp.WriteFile("G.LNK",
                 "#\r\n1@\x11"
                 "a|2\r\n");
    testing::FileFaults faults{tp.platform().fs};
    faults.FailWritesTo("G.MRG");
    EXPECT_THROW(MergeLinkFile(tp.platform().fs, "G.LNK", "G.MRG", many), platform::IoError);
    EXPECT_EQ(tp.ReadFile("G.LNK"),
              "#\r\n1@\x11"
              "a|2\r\n");
    EXPECT_FALSE(tp.Exists("G.MRG"));
  }
}

// Random and truncated link files through the strict reader, the merge and the deletion
// pass: each gives a defined result, loses no line it should keep and never crashes.
TEST(LinkWriter, DamagedLinkFiles) {
  std::mt19937 rng(7);
  const auto below = [&](size_t n) {
    return n == 0 ? size_t{0} : std::uniform_int_distribution<size_t>(0, n - 1)(rng);
  };
  static const char kSpecial[] = "#\r\n@|0123456789 \x10\x11\xAE";
  const auto bytes = [&](size_t max_len) {
    std::string s(below(max_len + 1), '\0');
    for (char& c : s) {
      c = below(4) == 0 ? static_cast<char>(below(256)) : kSpecial[below(sizeof kSpecial - 1)];
    }
    return s;
  };
  TestPlatform tp;
  auto& fs = tp.platform().fs;
  const std::string good = Lines({"#", T(1, "a", 2), T(1, "b", 3), "#", T(4, "c", 1)});
  const std::string session_line = T(7777, "session", 1);
  for (int round = 0; round < 200; ++round) {
    std::string file = round % 2 ? good.substr(0, below(good.size() + 1)) : bytes(600);
    if (round % 9 == 0) file += std::string(300, 'y');
    tp.WriteFile("Z.LNK", file);

    // The reader: each line stands at its offset, followed by CR LF unless the file ends.
    platform::DosFile f;
    ASSERT_EQ(f.Open(fs, "Z.LNK", platform::OpenMode::kRead, 1), 0);
    LinkLineReader reader(f);
    std::string line;
    int64_t start = 0, expected_start = 0;
    std::vector<std::string> lines;
    while (reader.Next(&line, &start)) {
      ASSERT_EQ(start, expected_start);
      ASSERT_LE(line.size(), kMaxLinkLine);
      ASSERT_EQ(file.compare(static_cast<size_t>(start), line.size(), line), 0);
      const size_t end = file.find("\r\n", static_cast<size_t>(start));
      expected_start = end == std::string::npos ? static_cast<int64_t>(file.size())
                                                : static_cast<int64_t>(end) + 2;
      lines.push_back(line);
    }
    EXPECT_EQ(reader.position(), static_cast<int64_t>(file.size()));
    f.Close();

    // The merge keeps every old line (no session frame is in the file) and adds its own.
    WriteMergedLinks(fs, "Z.LNK", "Z.MRG", {session_line});
    const std::string merged = tp.ReadFile("Z.MRG");
    ASSERT_EQ(merged.substr(0, 3), "#\r\n");
    for (const auto& l : lines) {
      if (l != "#") {
        EXPECT_NE(merged.find(l + "\r\n"), std::string::npos) << round;
      }
    }
    EXPECT_NE(merged.find(session_line + "\r\n"), std::string::npos);

    // The deletion pass on the raw file: only lines of the file, none of the deleted ones.
    const std::string deleted = lines.size() > 1 ? lines[1] : "none";
    std::filesystem::remove(tp.Path("Z.DEL"));
    const DeletionResult r = WriteLinksWithoutDeleted(fs, "Z.LNK", "Z.DEL", {deleted});
    if (lines.empty() || lines[0] != "#") {
      EXPECT_EQ(r, DeletionResult::kNotALinkFile);
      EXPECT_FALSE(tp.Exists("Z.DEL"));
    } else {
      const std::string out = tp.ReadFile("Z.DEL");
      const std::set<std::string> known(lines.begin(), lines.end());
      size_t pos = 0;
      while (pos < out.size()) {
        const size_t end = out.find("\r\n", pos);
        ASSERT_NE(end, std::string::npos);
        const std::string l = out.substr(pos, end - pos);
        EXPECT_TRUE(known.count(l)) << round;
        if (l != "#") {
          EXPECT_NE(l, deleted) << round;
        }
        pos = end + 2;
      }
    }

    // The whole session end on the merged file: each record it sets leads to its frame.
    tp.WriteFile("Z.LOC", std::string(4 * 10, '\0'));
    const CatalogueEntry e = testing::MakeEntry("Z", "", "Z");
    RewriteLinkFiles(
        fs, e, {.lines = {T(3, "s", 1)}, .deleted = {deleted}, .taken_frames = {3}, .merge = true});
    const auto reach = Reachable(tp, e, false);
    for (const auto& [frame, group] : reach) {
      ASSERT_FALSE(group.empty());
      EXPECT_EQ(SourceFrame(group.front()), frame) << round;
    }
  }
}

}  // namespace
}  // namespace fv::docstore
