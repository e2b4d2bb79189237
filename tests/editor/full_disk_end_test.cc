// A disk that fills up while the session ends: each write of the session end fails in turn
// (no room, or half of it written first). The author is asked whether to try again; yes
// after room was made ends the session with every link written and the journal gone; no
// ends fvedit with the run-time error and keeps the journal, from which the next fvedit ends
// the session with every link.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "docstore/catalogue.h"
#include "docstore/links.h"
#include "editor/editor.h"
#include "editor/editor_scenario.h"
#include "editor/kill_scenarios.h"
#include "platform/dos_file.h"
#include "support/docstore_fixtures.h"
#include "support/file_faults.h"
#include "support/test_platform.h"

namespace fv::editor {
namespace {

using docstore::ProgramLinkLine;
using docstore::TextLinkLine;
using platform::FileOperation;
using testing::FileFaults;
using testing::ProgramLinkMarkup;
using testing::TestPlatform;
using testing::TextLinkMarkup;

// Links made and deleted, an index term and a new frame; then text typed into the frame,
// which no journal holds before the session end's own.
const std::vector<Step>& Session() {
  static const std::vector<Step> steps = {
      {"End " + Repeat("Left", 5) + "F4 y " + Repeat("Right", 5) + "F4 PgDn F5 Enter",
       {{1, TextLinkLine(1, "Fresh", 2), TextLinkMarkup("Fresh")}}},
      {"PgUp Down F6 y 'ls -l' Enter Right Right Right F6",
       {{1, ProgramLinkLine(1, "Sec", "ls -l"), ProgramLinkMarkup("Sec")}}},
      {"C-PgDn F9 y", {}, {kBack}},
      {"C-F9 y 'memory' Enter x", {}, {}, {"MEMORY:3"}},
      {"C-Enter 'Four' PgUp"},
      {"'tail'"},
  };
  return steps;
}

std::string Keys() {
  std::string keys = "1 Enter";
  for (const Step& s : Session()) keys += " " + s.keys;
  return keys + " F10 y";
}

// Frame 3 holds the text typed last when the session end's journal reached the disk.
bool HasTail(const TestPlatform& tp) {
  return StoredFrame(tp, 3, docstore::FrameFilePath(EntryOne(tp))).lines[0].rfind("tail", 0) == 0;
}

struct Trial {
  bool fired = false;
  std::string question;  // what the author was asked, "" for nothing
  std::string fired_on;
  std::string outcome;
  std::string wrong;
};

// The session, the n-th write from its confirmed F10 on failing as `kind` says; `answer` to
// the question that follows.
Trial EndOnFullDisk(const testing::FaultKind& kind, int n, char answer) {
  TestPlatform tp;
  InstallSweepDocument(tp);
  tp.Keys(Keys());
  Trial t;
  {
    FileFaults faults{tp.platform().fs};
    faults.FailNth(kind.op, 0, 0);
    tp.on_present = [&] {
      // The quit question: its y starts the session end.
      if (tp.KeysLeft() == 1 && t.question.empty())
        faults.FailNth(kind.op, n, kind.error, kind.half);
      if (tp.KeysLeft() == 0 && t.question.empty() && tp.ScreenHas("Try Again (y/n) ? ")) {
        t.question = tp.Row(1);
        t.fired = faults.fired();
        t.fired_on = faults.fired_on();
        faults.FailNth(kind.op, 0, 0);  // room was made
        tp.Keys(std::string(1, answer));
      }
    };
    try {
      const int rc = RunEdit(tp.platform(), {});
      t.outcome = rc == 0 ? "ended" : "exit " + std::to_string(rc);
    } catch (const platform::IoError& e) {
      t.outcome = "run-time error " + std::to_string(e.code()) + " on " + e.file();
    } catch (const std::exception& e) {
      t.outcome = std::string("unexpected: ") + e.what();
    }
    tp.on_present = nullptr;
    if (!t.fired) {
      t.fired = faults.fired();
      t.fired_on = faults.fired_on();
    }
  }
  if (!t.fired) return t;
  std::ostringstream wrong;
  if (t.question.empty()) wrong << "no question; ";
  const bool journal = tp.Exists(docstore::JournalFilePath(EntryOne(tp)));
  if (answer == 'y') {
    if (t.outcome != "ended") wrong << "a yes did not end the session; ";
    if (journal) wrong << "journal left; ";
  } else {
    if (t.outcome.rfind("run-time error", 0) != 0) wrong << "a no did not end fvedit; ";
    if (!journal) wrong << "no journal kept; ";
    const std::string next = NextEdit(tp);
    if (next != "finished") wrong << "the next fvedit: " << next << "; ";
  }
  wrong << CheckDocument(tp, After(Session(), Session().size()));
  // Without the session end's journal the document is as the journal before it left it.
  const bool first_journal_failed = answer == 'n' && n == 1;
  if (HasTail(tp) == first_journal_failed) {
    wrong << (first_journal_failed ? "text the journal never held; " : "typed text lost; ");
  }
  t.wrong = wrong.str();
  return t;
}

TEST(FullDiskEndTest, EveryWriteOfTheSessionEndFailsInTurn) {
  const testing::FaultKind kinds[] = {
      {FileOperation::kWrite, ENOSPC, false, "disk full"},
      {FileOperation::kWrite, ENOSPC, true, "half written, disk full"},
  };
  std::ostringstream table;
  table << "operation  N    fault                    answer  file         outcome -> state\n";
  int rows = 0;
  for (const auto& kind : kinds) {
    for (const char answer : {'y', 'n'}) {
      for (int n = 1;; ++n) {
        const Trial t = EndOnFullDisk(kind, n, answer);
        if (!t.fired) break;
        ++rows;
        char mid[48];
        std::snprintf(mid, sizeof mid, "%-7c %-12s ", answer, t.fired_on.c_str());
        table << testing::FaultRowHead(kind, n) << mid << t.outcome << " -> "
              << (t.wrong.empty() ? "clean" : t.wrong) << "\n";
        EXPECT_EQ(t.wrong, "") << kind.fault << " at write " << n << " answered " << answer << ": "
                               << t.question;
        if (n == 1 && answer == 'n') {
          // The first write of the session end is its journal's.
          EXPECT_EQ(t.fired_on, "1.JNT");
        }
        if (n == 1) {
          EXPECT_EQ(t.question,
                    std::string("Can't Write 1.JNT (disk write error) - Try Again (y/n) ?"))
              << "the question names the file and why";
        }
        ASSERT_LT(n, 200);
      }
    }
  }
  std::cout << table.str() << rows << " session ends on a full disk\n";
  EXPECT_GT(rows, 20);
}

}  // namespace
}  // namespace fv::editor
