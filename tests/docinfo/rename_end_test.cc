// fvinfo's change of an entry as a whole: refused while an editor has the document, nothing
// changed when the program is ended while the form is open, and files and record renamed so
// that a kill at any moment, followed by the next program, leaves the old names or the new
// ones everywhere.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "docinfo/docinfo.h"
#include "docinfo/info_scenario.h"
#include "docstore/catalogue.h"
#include "docstore/frame_file.h"
#include "docstore/renaming.h"
#include "platform/dos_file.h"
#include "platform/file_lock.h"
#include "platform/orderly_end.h"
#include "support/docstore_fixtures.h"
#include "support/file_faults.h"
#include "support/test_platform.h"

namespace fv::docinfo {
namespace {

using docstore::CatalogueEntry;
using platform::FileOperation;
using testing::FixtureDocument;
using testing::TestPlatform;

// The last key is for the message that confirms the save.
constexpr char kRenameToGuide[] = "1 '1' Enter Enter Enter 'GUIDE.DOC' Enter Enter '5' Enter x";
const std::set<std::string> kOldFiles = {"MANUAL.DOC", "MANUAL.LNK", "MANUAL.LOC", "MANUAL.NDX",
                                         "MANUAL.JNL"};
const std::set<std::string> kNewFiles = {"GUIDE.DOC", "GUIDE.LNK", "GUIDE.LOC", "GUIDE.NDX",
                                         "GUIDE.JNL"};

// MANUAL in DOCS\ as record 1, with every file a document can have (an editing session's
// journal among them).
CatalogueEntry InstallManual(TestPlatform& t) {
  FixtureDocument doc;
  doc.directory = "DOCS\\";
  doc.base_name = "MANUAL";
  doc.frames = {{{"one"}}, {{"two"}}, {{"three"}}};
  doc.index_lines = {"INTRO:1"};
  CatalogueEntry e = testing::WriteDocument(t, doc, "Manual", 3);
  testing::WriteCatalogue(t, {e});
  t.WriteFile("DOCS/MANUAL.JNL", "journal");
  return e;
}

CatalogueEntry Renamed(CatalogueEntry e) {
  e.frame_file = "GUIDE.DOC";
  e.base_name = "GUIDE";
  e.start_frame = 5;
  return e;
}

// The catalogue start of the next program (fvinfo's Change, left at its list).
void NextProgram(TestPlatform& t) {
  t.Keys("1 Enter");
  RunInfo(t.platform(), {});
}

bool MarkersLeft(const TestPlatform& t) {
  for (const std::string& name : FilesIn(t, ".")) {
    if (name.starts_with("FVREN.")) return true;
  }
  return false;
}

// "old" or "new" when catalogue and files agree on one side and the document opens;
// otherwise what is wrong.
std::string Outcome(TestPlatform& t, const CatalogueEntry& before) {
  const CatalogueEntry stored = StoredEntry(t, 1);
  const std::set<std::string> files = FilesIn(t, "DOCS");
  std::string side;
  if (stored == before && files == kOldFiles) side = "old";
  if (stored == Renamed(before) && files == kNewFiles) side = "new";
  if (side.empty()) {
    std::string names;
    for (const std::string& f : files) names += f + " ";
    return "MIXED: entry " + stored.frame_file + ", files " + names;
  }
  docstore::FrameFile frames;
  if (frames.Open(t.platform().fs, docstore::FrameFilePath(stored), false) != 0 ||
      !docstore::LooksLikeFrameFile(frames)) {
    return "the document does not open";
  }
  if (MarkersLeft(t)) return side + ", marker left";
  return side;
}

TEST(RenameEndTest, AChangeIsRefusedWhileAnEditorHasTheDocument) {
  TestPlatform t;
  const CatalogueEntry before = InstallManual(t);
  platform::FileLock editor;
  ASSERT_EQ(docstore::LockDocument(t.platform().fs, before, &editor),
            platform::LockResult::kLocked);
  InfoUntilIdle(t, "1 '1' Enter");
  EXPECT_TRUE(t.ScreenHas("Document Is Being Edited Elsewhere - Press A Key")) << t.Screen();
  EXPECT_FALSE(t.ScreenHas("Description :")) << t.Screen();

  editor.Release();  // the session has ended: the change goes through
  InfoToEnd(t, kRenameToGuide);
  EXPECT_EQ(FilesIn(t, "DOCS"), kNewFiles);
  EXPECT_EQ(StoredEntry(t, 1), Renamed(before));
}

TEST(RenameEndTest, EndedWhileTheFormIsOpenNothingIsRenamed) {
  // The program is asked to end at each field after Disk Name.
  for (const char* keys : {"1 '1' Enter Enter Enter 'GUIDE.DOC' Enter",
                           "1 '1' Enter Enter Enter 'GUIDE.DOC' Enter Enter"}) {
    SCOPED_TRACE(keys);
    TestPlatform t;
    const CatalogueEntry before = InstallManual(t);
    t.hang_up_when_done = true;
    t.Keys(keys);
    EXPECT_THROW(RunInfo(t.platform(), {}), platform::EndRequested);
    EXPECT_FALSE(platform::OrderlyEndAllowed());
    EXPECT_EQ(FilesIn(t, "DOCS"), kOldFiles);
    EXPECT_EQ(StoredEntry(t, 1), before);
  }
}

// A change cut short by a kill, set up by hand: the marker and what had been done by then.
struct CutCase {
  const char* name;
  int renamed;          // of the five files, in their order
  bool record_written;  // the record holds the new entry
  const char* expect;   // "old" or "new"
};

TEST(RenameEndTest, TheNextProgramFinishesAChangeCutShortForwardOrBack) {
  const CutCase cases[] = {
      {"marker only", 0, false, "old"},
      {"frame file renamed", 1, false, "new"},
      {"frame, link and location files renamed", 3, false, "new"},
      {"every file renamed", 5, false, "new"},
      {"every file renamed and the record written", 5, true, "new"},
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestPlatform t;
    const CatalogueEntry before = InstallManual(t);
    const CatalogueEntry after = Renamed(before);
    const std::vector<docstore::FileMove> moves = docstore::DocumentFileMoves(before, after);
    t.WriteFile(docstore::RenameMarkerName(1),
                docstore::EncodeRenameMarker({before, after, moves}));
    for (int i = 0; i < c.renamed; ++i) {
      ASSERT_EQ(platform::RenameFile(t.platform().fs, moves[i].from, moves[i].to), 0);
    }
    if (c.record_written) testing::WriteCatalogue(t, {after});
    NextProgram(t);
    EXPECT_EQ(Outcome(t, before), c.expect);
  }
}

TEST(RenameEndTest, AMarkerWhoseMakerLivesIsLeftAlone) {
  TestPlatform t;
  const CatalogueEntry before = InstallManual(t);
  const CatalogueEntry after = Renamed(before);
  const std::vector<docstore::FileMove> moves = docstore::DocumentFileMoves(before, after);
  const std::string marker = docstore::RenameMarkerName(1);
  t.WriteFile(marker, docstore::EncodeRenameMarker({before, after, moves}));
  ASSERT_EQ(platform::RenameFile(t.platform().fs, moves[0].from, moves[0].to), 0);
  platform::FileLock maker;
  ASSERT_EQ(maker.Lock(t.platform().fs, marker, 0, 1, false, false), platform::LockResult::kLocked);
  EXPECT_EQ(docstore::FinishAbandonedRenames(t.platform().fs), 0);
  EXPECT_TRUE(t.Exists(marker));
  EXPECT_TRUE(t.Exists("DOCS/GUIDE.DOC"));
  EXPECT_TRUE(t.Exists("DOCS/MANUAL.LNK"));
  maker.Release();
  EXPECT_EQ(docstore::FinishAbandonedRenames(t.platform().fs), 1);
  EXPECT_EQ(Outcome(t, before), "new");
}

TEST(RenameEndTest, AMarkerNamingFilesOfNoDocumentMovesNothing) {
  TestPlatform t;
  const CatalogueEntry before = InstallManual(t);
  std::string bytes = docstore::EncodeRenameMarker({before, Renamed(before), {}});  // no move: back
  bytes.insert(bytes.size() - 2, "X");
  t.WriteFile(docstore::RenameMarkerName(1), bytes);
  NextProgram(t);
  EXPECT_EQ(Outcome(t, before), "old");
}

// fvinfo renaming MANUAL to GUIDE in a child that dies (_exit, as a kill would) before its
// n-th file operation, or is killed by the parent after `delay_us` (each file operation then
// takes 200 microseconds, so the kill falls anywhere in the run); then the next program.
struct Trial {
  int n = 0;  // 0: the kill is timed instead
  int delay_us = 0;
  std::string op, file;  // the operation it died before
};

std::string RunTrial(Trial& trial, const CatalogueEntry& before) {
  TestPlatform t;
  InstallManual(t);
  int pipefd[2];
  if (pipe(pipefd) != 0) return "no pipe";
  const pid_t pid = fork();
  if (pid < 0) return "no child";
  if (pid == 0) {
    close(pipefd[0]);
    int seen = 0;
    t.platform().fs.SetFaultHook([&](FileOperation op, const std::string& name) {
      if (trial.n > 0 && ++seen == trial.n) {
        const std::string what = std::string(testing::OperationName(op)) + " " + name + "\n";
        [[maybe_unused]] ssize_t w = write(pipefd[1], what.data(), what.size());
        _exit(77);
      }
      if (trial.n == 0) usleep(200);
      return platform::FileFault{};
    });
    t.Keys(kRenameToGuide);
    try {
      RunInfo(t.platform(), {});
    } catch (...) {
    }
    _exit(0);
  }
  close(pipefd[1]);
  if (trial.n == 0 && trial.delay_us >= 0) {
    usleep(static_cast<useconds_t>(trial.delay_us));
    kill(pid, SIGKILL);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  char buf[512];
  const ssize_t got = read(pipefd[0], buf, sizeof buf);
  close(pipefd[0]);
  if (got > 0) {
    std::istringstream what(std::string(buf, static_cast<size_t>(got)));
    what >> trial.op;
    std::getline(what >> std::ws, trial.file);
  } else {
    trial.op = WIFSIGNALED(status) ? "killed" : "ended";
  }
  NextProgram(t);
  return Outcome(t, before);
}

TEST(RenameEndTest, KilledAtEachFileOperationAndAtRandomMomentsLeavesOneSideEverywhere) {
  CatalogueEntry before;
  int operations = 0;
  {
    TestPlatform t;
    before = InstallManual(t);
    testing::FileFaults faults{t.platform().fs};
    t.Keys(kRenameToGuide);
    RunInfo(t.platform(), {});
    ASSERT_EQ(Outcome(t, before), "new");
    for (const FileOperation op :
         {FileOperation::kOpen, FileOperation::kWrite, FileOperation::kClose,
          FileOperation::kRename, FileOperation::kUnlink}) {
      operations += faults.seen(op);
    }
  }
  ASSERT_GT(operations, 5);

  std::vector<Trial> trials;
  for (int n = 1; n <= operations + 1; ++n) trials.push_back(Trial{n, 0, "", ""});
  // How long a slowed run takes from the fork, so that the timed kills fall inside it.
  Trial whole{0, -1, "", ""};
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(RunTrial(whole, before), "new");
  const int run_us = static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(
                                          std::chrono::steady_clock::now() - start)
                                          .count());
  std::mt19937 random(20270102);
  for (int i = 0; i < 24; ++i) {
    trials.push_back(Trial{0, std::uniform_int_distribution<int>(0, run_us)(random), "", ""});
  }
  std::ostringstream table;
  table << "trial | killed before            | file                 | outcome\n";
  int olds = 0, news = 0;
  for (Trial& trial : trials) {
    const std::string outcome = RunTrial(trial, before);
    char row[200];
    std::snprintf(row, sizeof row, "%-5s | %-24s | %-20s | %s\n",
                  trial.n > 0 ? std::to_string(trial.n).c_str()
                              : (std::to_string(trial.delay_us) + "us").c_str(),
                  trial.op.c_str(), trial.file.c_str(), outcome.c_str());
    table << row;
    EXPECT_TRUE(outcome == "old" || outcome == "new") << row;
    olds += outcome == "old" ? 1 : 0;
    news += outcome == "new" ? 1 : 0;
  }
  std::cout << table.str() << olds << " old, " << news << " new of " << trials.size()
            << " trials\n";
  EXPECT_GT(olds, 0);
  EXPECT_GT(news, 0);
}

}  // namespace
}  // namespace fv::docinfo
