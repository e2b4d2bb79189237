// Deleting, inserting and moving frames of a linked document, with a link made in the session
// first, killed at each file operation and failing at each write: after the next fvedit the
// document is the old one (with or without the session's link, as far as the session had
// come) or the new one, whole: fvdoc's check is clean, every link leads to the same text and
// no passing file is left.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <filesystem>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "editor/editor_scenario.h"
#include "editor/kill_scenarios.h"
#include "editor/renumber_fixture.h"
#include "support/file_faults.h"
#include "support/test_platform.h"

namespace fv::editor {
namespace {

using platform::FileOperation;

// The session's own link first, from frame 8 to frame 10.
const std::string kMakeLink = "C-F3 '8' Enter Down F4 y Right Right F4 C-F3 '10' Enter F5 Enter ";

struct RenumberScenario {
  const char* name;
  std::string command;  // ends where the command's last message waits for its key
};

const std::vector<RenumberScenario>& Scenarios() {
  static const std::vector<RenumberScenario> all = {
      {"delete", "C-F3 '3' Enter C-F6 y Enter C-F3 '11' Enter C-F6 y Enter C-F7 y"},
      {"insert", "C-F3 '5' Enter C-k i y"},
      {"move", "C-F3 '9' Enter C-k f '2' Enter"},
  };
  return all;
}

// The states a kill may leave, each as the next fvedit's session end leaves it.
std::vector<Snapshot> Acceptable(const RenumberScenario& sc) {
  std::vector<Snapshot> out;
  for (const std::string& keys : {std::string(), kMakeLink, kMakeLink + sc.command + " Enter"}) {
    TestPlatform tp;
    InstallLinkedDocument(tp);
    if (!keys.empty()) EditToEnd(tp, keys + " F10 y");
    out.push_back(Take(tp, true));
  }
  return out;
}

// What is wrong once the next fvedit has finished what was left.
std::string Wrong(TestPlatform& tp, const std::vector<Snapshot>& acceptable) {
  std::ostringstream wrong;
  const Snapshot got = Take(tp, true);
  for (const std::string& f : got.check) wrong << "check: " << f << "; ";
  bool known = false;
  for (const Snapshot& s : acceptable) known = known || s == got;
  if (!known) {
    wrong << "a mix:";
    for (const std::string& t : got.titles) wrong << " [" << t << "]";
    for (const std::string& l : got.links) wrong << " {" << l << "}";
    wrong << "; ";
  }
  const std::set<std::string> allowed = {
      docstore::kCatalogueName, "1.DOC", "1.LNK", "1.LOC", "1.NDX", "OLDHDOC", "OLDLOC"};
  for (const auto& entry : std::filesystem::directory_iterator(tp.dir())) {
    const std::string name = entry.path().filename().string();
    if (allowed.count(name) == 0 && !IsEmptyCreateTemp(entry)) wrong << name << " left; ";
  }
  return wrong.str();
}

std::string Keys(const RenumberScenario& sc) {
  return "1 Enter " + kMakeLink + sc.command + " Enter F10 y";
}

TEST(RenumberKillTest, KilledAtEachFileOperation) {
  std::ostringstream table;
  int trials = 0, new_ones = 0;
  for (const RenumberScenario& sc : Scenarios()) {
    const std::vector<Snapshot> acceptable = Acceptable(sc);
    ASSERT_NE(acceptable[1], acceptable[2]) << sc.name;
    // Every file operation of the whole session.
    std::vector<std::string> ops;
    {
      TestPlatform tp;
      InstallLinkedDocument(tp);
      tp.Keys(Keys(sc));
      tp.platform().fs.SetFaultHook([&](FileOperation op, const std::string& name) {
        ops.push_back(std::string(testing::OperationName(op)) + " " + name);
        return platform::FileFault{};
      });
      ASSERT_EQ(RunEdit(tp.platform(), {}), 0);
      tp.platform().fs.SetFaultHook(nullptr);
    }
    for (size_t n = 0; n < ops.size(); ++n) {
      TestPlatform tp;
      InstallLinkedDocument(tp);
      const int status = InChild([&] {
        size_t seen = 0;
        tp.platform().fs.SetFaultHook([&](FileOperation, const std::string&) {
          if (seen++ == n) _exit(78);
          return platform::FileFault{};
        });
        tp.Keys(Keys(sc));
        RunEdit(tp.platform(), {});
      });
      const bool killed = WIFEXITED(status) && WEXITSTATUS(status) == 78;
      const std::string next = NextEdit(tp);
      std::string wrong = Wrong(tp, acceptable);
      if (!killed) wrong += "not killed there; ";
      ++trials;
      new_ones += Take(tp, true) == acceptable[2] ? 1 : 0;
      table << sc.name << " " << n + 1 << " " << ops[n] << ": " << next << " -> "
            << (wrong.empty() ? "clean" : wrong) << "\n";
      EXPECT_EQ(wrong, "") << sc.name << ", killed before " << ops[n] << " (" << n + 1 << ")";
    }
  }
  std::cout << trials << " kills, " << new_ones << " of them left the new numbering\n";
  if (::testing::Test::HasFailure()) std::cout << table.str();
  EXPECT_GT(new_ones, 0);
}

TEST(RenumberKillTest, EachWriteOfTheCommandFailsInTurn) {
  int trials = 0;
  for (const RenumberScenario& sc : Scenarios()) {
    const std::vector<Snapshot> acceptable = Acceptable(sc);
    for (const bool half : {false, true}) {
      for (int n = 1;; ++n) {
        TestPlatform tp;
        InstallLinkedDocument(tp);
        // In a child, as fvedit is run: what it leaves is on the disk only.
        const int status = InChild([&] {
          testing::FileFaults faults{tp.platform().fs};
          bool armed = false;
          // From the command's last key on: the link was made, the renumbering begins.
          tp.on_present = [&] {
            if (!armed && tp.KeysLeft() == 4) {
              armed = true;
              faults.FailNth(FileOperation::kWrite, n, ENOSPC, half);
            }
          };
          tp.Keys(Keys(sc));
          try {
            RunEdit(tp.platform(), {});
          } catch (...) {
            // The run-time error of the failed write, or a question the script has no key for.
          }
          _exit(faults.fired() ? 80 : 81);
        });
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 80) break;
        ++trials;
        const std::string next = NextEdit(tp);
        EXPECT_EQ(Wrong(tp, acceptable), "")
            << sc.name << ", write " << n << (half ? " (half)" : "") << " failed; then " << next;
      }
    }
  }
  std::cout << trials << " failed writes\n";
  EXPECT_GT(trials, 10);
}

}  // namespace
}  // namespace fv::editor
