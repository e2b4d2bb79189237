// Editing sessions killed at every moment: after each key of scripted sessions (typing, text
// and program links made and deleted, new frames, blocks, the document form, index terms,
// the session end), at each of their file operations, and by SIGKILL at random moments. After
// each kill the next fvedit finishes what was left, and every link whose command had
// completed is there and reachable, no marker lacks its line nor a line its marker, the ring
// is closed, every frame has its location record and no journal or temporary file is left.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "docstore/journal.h"
#include "docstore/links.h"
#include "docstore/records.h"
#include "editor/editor_scenario.h"
#include "editor/kill_scenarios.h"
#include "platform/dos_file.h"
#include "support/docstore_fixtures.h"
#include "support/test_platform.h"

namespace fv::editor {
namespace {

using docstore::ProgramLinkLine;
using docstore::TextLinkLine;
using testing::ProgramLinkMarkup;
using testing::TestPlatform;
using testing::TextLinkMarkup;

const std::vector<Scenario>& Scenarios() {
  static const std::vector<Scenario> all = {
      {"typing", {{"'Hello ' Down 'World' PgDn"}, {"'More' PgUp"}, {"F10 y"}}},
      {"text link",
       {{"End " + Repeat("Left", 5) + "F4 y " + Repeat("Right", 5) + "F4 PgDn F5 Enter",
         {{1, TextLinkLine(1, "Fresh", 2), TextLinkMarkup("Fresh")}}},
        {"F10 y"}}},
      {"link deleted", {{"PgDn PgDn F9 y", {}, {kBack}}, {"'x'"}, {"F10 y"}}},
      {"cancelled link",
       {{"End " + Repeat("Left", 5) + "F4 y " + Repeat("Right", 5) + "F4 PgDn C-F4"},
        {"PgUp 'x'"},
        {"F10 y"}}},
      {"program link",
       {{"Down F6 y 'ls -l' Enter Right Right Right F6",
         {{1, ProgramLinkLine(1, "Sec", "ls -l"), ProgramLinkMarkup("Sec")}}},
        {"F10 y"}}},
      {"new frames",
       {{"C-Enter 'Four'"},
        {"Home F4 y Right Right Right Right F4 PgUp F5 Enter",
         {{4, TextLinkLine(4, "Four", 3), TextLinkMarkup("Four")}}},
        {"C-Enter 'Five'"},
        {"Home F4 y Right Right Right Right F4 PgUp PgUp F5 Enter",
         {{5, TextLinkLine(5, "Five", 3), TextLinkMarkup("Five")}}},
        {"C-PgDn C-Enter 'Six' PgUp"},
        {"F10 y"}}},
      {"blocks",
       {// A session that ends while a moved block is held loses the block with its links, so
        // a kill then does too.
        {"C-k b Down C-k k m", {}, {kTwo}},
        {"PgDn PgDn C-k v", {{3, TextLinkLine(3, "Two", 2), TextLinkMarkup("Two")}}},
        {"PgDn Down C-k b Down C-k k c Down C-k c"},
        {"F10 y"}}},
      {"form",
       {{"A-F8 Enter Enter 'GUIDE.DOC' Enter Enter Enter"},
        {"F4 y Right Right F4 PgDn F5 Enter",
         {{1, TextLinkLine(1, "Go", 2), TextLinkMarkup("Go")}}},
        {"F10 y"}}},
      {"index terms",
       {{"C-F9 y 'memory' Enter x", {}, {}, {"MEMORY:1"}},
        {"PgDn C-F9 y 'paging' Enter x", {}, {}, {"PAGING:2"}},
        {"F10 y"}}},
  };
  return all;
}

TEST(KillSweepTest, EachScenarioEndsWithWhatItsStepsSay) {
  // The scripts themselves: run to their end, every step's links are in the files.
  for (const Scenario& sc : Scenarios()) {
    SCOPED_TRACE(sc.name);
    TestPlatform tp;
    InstallSweepDocument(tp);
    const Script script = ScriptOf(sc);
    tp.Keys(script.keys);
    EXPECT_EQ(RunEdit(tp.platform(), {}), 0) << tp.Screen();
    EXPECT_EQ(tp.KeysLeft(), 0u);
    EXPECT_EQ(CheckDocument(tp, After(sc.steps, sc.steps.size())), "");
  }
}

// One row of a table: what the next fvedit did and what the files say.
std::string Verdict(const std::string& next, const std::string& wrong) {
  return next + " -> " + (wrong.empty() ? "clean" : wrong);
}

TEST(KillSweepTest, KilledAfterEachKey) {
  std::ostringstream table;
  table << "scenario       kill after key          next fvedit -> state\n";
  int trials = 0, finished = 0;
  for (const Scenario& sc : Scenarios()) {
    const Script script = ScriptOf(sc);
    // The last key ends the session: a kill after it is no kill.
    for (size_t k = 0; k < script.tokens.size(); ++k) {
      std::string keys;
      for (size_t i = 0; i < k; ++i) keys += script.tokens[i] + " ";
      const size_t read = k == 0 ? 2 : script.token_end_keys[k - 1];
      size_t done = 0;
      while (done < sc.steps.size() && script.step_end_keys[done] <= read) ++done;
      TestPlatform tp;
      InstallSweepDocument(tp);
      EditThenKill(tp, keys);
      const std::string next = NextEdit(tp);
      const std::string wrong = CheckDocument(tp, After(sc.steps, done));
      ++trials;
      finished += next == "finished" ? 1 : 0;
      char head[80];
      std::snprintf(head, sizeof head, "%-14s %-3zu %-19s ", sc.name, k,
                    k == 0 ? "(opened)" : script.tokens[k - 1].substr(0, 19).c_str());
      table << head << Verdict(next, wrong) << "\n";
      EXPECT_EQ(wrong, "") << sc.name << ", killed after " << keys << "(" << next << ")";
    }
  }
  std::cout << table.str() << trials << " kills, " << finished
            << " of them finished from the journal\n";
  EXPECT_GT(finished, trials / 2);
}

// Every file operation of a whole session, with the keys read when it happens.
struct Operation {
  std::string what;
  size_t keys_read;
};

std::vector<Operation> OperationsOf(const Scenario& sc) {
  TestPlatform tp;
  InstallSweepDocument(tp);
  const Script script = ScriptOf(sc);
  tp.Keys(script.keys);
  const size_t total = tp.KeysLeft();
  std::vector<Operation> ops;
  tp.platform().fs.SetFaultHook([&](platform::FileOperation op, const std::string& name) {
    static const char* const kNames[] = {"open", "write", "close", "rename", "unlink"};
    ops.push_back({std::string(kNames[static_cast<int>(op)]) + " " + name, total - tp.KeysLeft()});
    return platform::FileFault{};
  });
  EXPECT_EQ(RunEdit(tp.platform(), {}), 0);
  tp.platform().fs.SetFaultHook(nullptr);
  return ops;
}

TEST(KillSweepTest, KilledAtEachFileOperation) {
  std::ostringstream table;
  table << "scenario       op   file operation           next fvedit -> state\n";
  int trials = 0, stray_creates = 0;
  for (const Scenario& sc : Scenarios()) {
    const Script script = ScriptOf(sc);
    const std::vector<Operation> ops = OperationsOf(sc);
    for (size_t n = 0; n < ops.size(); ++n) {
      // The commands done are those after which a further key was read.
      size_t done = 0;
      while (done < sc.steps.size() && script.step_end_keys[done] < ops[n].keys_read) ++done;
      TestPlatform tp;
      InstallSweepDocument(tp);
      const int status = InChild([&] {
        size_t seen = 0;
        tp.platform().fs.SetFaultHook([&](platform::FileOperation, const std::string&) {
          if (seen++ == n) _exit(78);
          return platform::FileFault{};
        });
        tp.Keys(script.keys);
        RunEdit(tp.platform(), {});
      });
      const bool killed = WIFEXITED(status) && WEXITSTATUS(status) == 78;
      const std::string next = NextEdit(tp);
      int strays = 0;
      std::string wrong = CheckDocument(tp, After(sc.steps, done), &strays);
      if (!killed) wrong += "the editor was not killed there; ";
      ++trials;
      stray_creates += strays;
      char head[80];
      std::snprintf(head, sizeof head, "%-14s %-4zu %-24s ", sc.name, n + 1,
                    ops[n].what.substr(0, 24).c_str());
      table << head << Verdict(next, wrong) << (strays > 0 ? " (an empty create name left)" : "")
            << "\n";
      EXPECT_EQ(wrong, "") << sc.name << ", killed before " << ops[n].what << " (" << n + 1 << ")";
    }
  }
  std::cout << table.str() << trials << " kills at file operations, " << stray_creates
            << " of them between a create and its rename, which leaves the empty name\n";
}

TEST(KillSweepTest, KilledBySignalAtRandomMoments) {
  std::ostringstream table;
  table << "scenario       after us  of us   killed  next fvedit -> state\n";
  std::mt19937 rng(29);
  int trials = 0, killed = 0, stray_creates = 0;
  for (const Scenario& sc : Scenarios()) {
    const Script script = ScriptOf(sc);
    const auto run = [&](TestPlatform& tp) {
      tp.Keys(script.keys);
      RunEdit(tp.platform(), {});
    };
    // The quickest of three whole sessions bounds the moments.
    int64_t whole_us = INT64_MAX;
    for (int i = 0; i < 3; ++i) {
      TestPlatform tp;
      InstallSweepDocument(tp);
      const auto start = std::chrono::steady_clock::now();
      InChild([&] { run(tp); });
      whole_us = std::min<int64_t>(whole_us, std::chrono::duration_cast<std::chrono::microseconds>(
                                                 std::chrono::steady_clock::now() - start)
                                                 .count());
    }
    std::uniform_int_distribution<int64_t> moment(0, whole_us);
    for (int round = 0; round < 20; ++round) {
      TestPlatform tp;
      InstallSweepDocument(tp);
      const int64_t at = moment(rng);
      const int status = InChild([&] { run(tp); },
                                 [&](pid_t pid) {
                                   const timespec pause{static_cast<time_t>(at / 1000000),
                                                        static_cast<long>(at % 1000000) * 1000};
                                   nanosleep(&pause, nullptr);
                                   kill(pid, SIGKILL);
                                 });
      const bool by_signal = WIFSIGNALED(status);
      killed += by_signal ? 1 : 0;
      const std::string next = NextEdit(tp);
      // Which commands had completed is not known here: the links the session never touched
      // are, and no marker or line is left without the other.
      int strays = 0;
      const std::string wrong = CheckDocument(tp, Untouched(sc.steps), &strays);
      ++trials;
      stray_creates += strays;
      char head[80];
      std::snprintf(head, sizeof head, "%-14s %-9lld %-7lld %-7s ", sc.name,
                    static_cast<long long>(at), static_cast<long long>(whole_us),
                    by_signal ? "yes" : "no");
      table << head << Verdict(next, wrong) << (strays > 0 ? " (an empty create name left)" : "")
            << "\n";
      EXPECT_EQ(wrong, "") << sc.name << ", killed after " << at << " us";
    }
  }
  std::cout << table.str() << trials << " sessions, " << killed << " killed by SIGKILL, "
            << stray_creates << " of them between a create and its rename\n";
  EXPECT_GT(killed, trials / 4);
}

TEST(JournalCostTest, AFrameChangeWritesTheFramesItHoldsAndTheSessionsLinks) {
  // Frame 1 of a 30-frame document: ten lines, five links made to frame 2 in the session;
  // then one more change to frame 1, saved by PgDn.
  TestPlatform tp;
  const char* const words[] = {"Alpha",   "Bravo", "Charlie", "Delta", "Echo",
                               "Foxtrot", "Golf",  "Hotel",   "India", "Juliet"};
  std::vector<testing::FixtureFrame> frames(30);
  for (const char* w : words) frames[0].lines.push_back(std::string(w) + " line of frame one");
  for (size_t n = 1; n < frames.size(); ++n) frames[n].lines = {"Frame " + std::to_string(n + 1)};
  InstallDocument(tp, frames);
  std::string keys;
  for (int i = 0; i < 5; ++i) {
    keys += (i > 0 ? "PgUp " : "") + Repeat("Down", i) + "F4 y " + Repeat("Right", 4) +
            "F4 PgDn F5 Enter ";
  }
  keys += "PgUp End 'x' PgDn";
  int writes = 0, renames = 0, opens = 0;
  bool counting = false;
  tp.platform().fs.SetFaultHook([&](platform::FileOperation op, const std::string&) {
    if (counting) {
      writes += op == platform::FileOperation::kWrite;
      renames += op == platform::FileOperation::kRename;
      opens += op == platform::FileOperation::kOpen;
    }
    return platform::FileFault{};
  });
  tp.on_present = [&] { counting = tp.KeysLeft() == 1; };
  EditUntilIdle(tp, keys);
  tp.platform().fs.SetFaultHook(nullptr);
  const std::string journal = tp.ReadFile("1.JNL");
  const std::optional<docstore::SessionJournal> j = docstore::DecodeJournal(journal);
  ASSERT_TRUE(j.has_value());
  std::cout << "journal after a frame change: " << journal.size() << " bytes, " << j->frames.size()
            << " frame(s), " << j->links.size() << " link lines; the change made " << writes
            << " writes, " << opens << " creates/opens and " << renames << " renames\n";
  EXPECT_EQ(j->links.size(), 5u);
  // The frames being edited only, not the document: one record for the frame now shown.
  EXPECT_LE(j->frames.size(), 2u);
  EXPECT_LT(journal.size(), 2 * docstore::kFrameRecordSize + 5 * 40 + 200);
}

}  // namespace
}  // namespace fv::editor
