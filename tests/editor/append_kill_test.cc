// Ctrl-Enter killed between its writes: the new frame, the frame before it, frame 1's
// previous field and the new location record reach the disk by several writes. Killed at
// each file operation from the first Ctrl-Enter to the session end, the editor leaves a
// document that the next fvedit ends with a closed ring, a location record for every frame
// and every frame that Ctrl-Enter had made.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "editor/editor_scenario.h"
#include "platform/dos_file.h"
#include "support/docstore_fixtures.h"
#include "support/test_platform.h"

namespace fv::editor {
namespace {

using testing::FixtureFrame;
using testing::TestPlatform;

// From frame 1 (not the last), then from the new last frame: both kinds of append.
constexpr char kSession[] = "1 Enter C-Enter 'Four' PgUp C-Enter 'Five' C-PgUp F10 y";
constexpr size_t kFirstAppend = 3, kSecondAppend = 9;  // keys read up to each Ctrl-Enter

void Install(TestPlatform& tp) {
  InstallDocument(tp, {FixtureFrame{{"One"}}, FixtureFrame{{"Two"}}, FixtureFrame{{"Three"}}});
}

// What is wrong with the ring and the location file: empty when PgDn from frame 1 passes
// every frame of the file once and comes back, each frame's previous field names the frame
// before it, and the location file has a record per frame.
std::string RingAndLocations(const TestPlatform& tp, int32_t at_least) {
  std::ostringstream wrong;
  const int32_t last =
      static_cast<int32_t>(tp.ReadFile("1.DOC").size() / docstore::kFrameRecordSize) - 1;
  if (last < at_least) wrong << last << " frames, not " << at_least << "; ";
  int32_t at = 1;
  for (int32_t step = 0; step < last; ++step) {
    const docstore::FrameRecord f = StoredFrame(tp, at);
    if (f.next_frame < 1 || f.next_frame > last) {
      wrong << "frame " << at << " goes on to " << f.next_frame << "; ";
      break;
    }
    if (StoredFrame(tp, f.next_frame).prev_frame != at) {
      wrong << "frame " << f.next_frame << " goes back to "
            << StoredFrame(tp, f.next_frame).prev_frame << ", not " << at << "; ";
    }
    at = f.next_frame;
  }
  if (at != 1) wrong << "the ring ends at frame " << at << "; ";
  const size_t records = StoredLocations(tp).size();
  if (records != static_cast<size_t>(last) + 1) {
    wrong << records << " location records for " << last << " frames; ";
  }
  return wrong.str();
}

TEST(AppendKillTest, KilledAtEachFileOperationOfCtrlEnter) {
  // The file operations of the whole session, with the keys read at each.
  std::vector<std::pair<std::string, size_t>> ops;
  {
    TestPlatform tp;
    Install(tp);
    tp.Keys(kSession);
    const size_t total = tp.KeysLeft();
    tp.platform().fs.SetFaultHook([&](platform::FileOperation op, const std::string& name) {
      static const char* const kNames[] = {"open", "write", "close", "rename", "unlink"};
      ops.emplace_back(std::string(kNames[static_cast<int>(op)]) + " " + name,
                       total - tp.KeysLeft());
      return platform::FileFault{};
    });
    EXPECT_EQ(RunEdit(tp.platform(), {}), 0);
    tp.platform().fs.SetFaultHook(nullptr);
    EXPECT_EQ(RingAndLocations(tp, 5), "");
  }
  std::ostringstream table;
  table << "op   keys file operation           next fvedit -> state\n";
  int trials = 0;
  for (size_t n = 0; n < ops.size(); ++n) {
    if (ops[n].second < kFirstAppend) continue;
    TestPlatform tp;
    Install(tp);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      size_t seen = 0;
      tp.platform().fs.SetFaultHook([&](platform::FileOperation, const std::string&) {
        if (seen++ == n) _exit(78);
        return platform::FileFault{};
      });
      tp.Keys(kSession);
      try {
        RunEdit(tp.platform(), {});
      } catch (...) {
      }
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 78) << ops[n].first;

    // The next session: Enter for a message about what it finished, if one shows, then F10 y.
    tp.Keys("1 Enter");
    int fed = 0;
    tp.on_present = [&] {
      if (tp.KeysLeft() != 0 || ++fed > 3) return;
      tp.Keys(tp.ScreenHas("Press A Key") ? "Enter" : "F10 y");
    };
    std::string next = "ended";
    try {
      if (RunEdit(tp.platform(), {}) != 0) next = "failed";
    } catch (const std::exception& e) {
      next = e.what();
    }
    tp.on_present = nullptr;
    // A Ctrl-Enter after which a key was read had completed: its frame must be there.
    const int32_t made =
        3 + (ops[n].second > kFirstAppend ? 1 : 0) + (ops[n].second > kSecondAppend ? 1 : 0);
    const std::string wrong = RingAndLocations(tp, made);
    ++trials;
    char head[64];
    std::snprintf(head, sizeof head, "%-4zu %-4zu %-24s ", n + 1, ops[n].second,
                  ops[n].first.substr(0, 24).c_str());
    table << head << next << " -> " << (wrong.empty() ? "clean" : wrong) << "\n";
    EXPECT_EQ(wrong, "") << "killed before " << ops[n].first << " (" << n + 1 << ")";
  }
  std::cout << table.str() << trials << " kills\n";
  EXPECT_GT(trials, 10);
}

}  // namespace
}  // namespace fv::editor
