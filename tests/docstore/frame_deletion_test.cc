// The removal of marked frames: the renumbered files, and what a kill or a failure at any of
// its file operations leaves under the document's names.
#include "docstore/frame_deletion.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "docstore/frame_file.h"
#include "docstore/frame_renumbering.h"
#include "docstore/records.h"
#include "platform/dos_error.h"
#include "support/docstore_fixtures.h"
#include "support/test_platform.h"

namespace fv::docstore {
namespace {

using testing::TestPlatform;

// A frame counts as marked when its first line begins with this byte; text after it makes no
// difference, as the second frame of the every-frame-marked test shows.
const std::string kMark = "\x14";

// Five frames, 2 and 4 marked.
CatalogueEntry InstallFiveFrames(TestPlatform& tp) {
  testing::FixtureDocument doc;
  doc.base_name = "1";
  for (int k = 1; k <= 5; ++k) {
    doc.frames.push_back({{k == 2 || k == 4 ? kMark : "Frame " + std::to_string(k)}});
  }
  return testing::WriteDocument(tp, doc);
}

// Record 0 is the header frame, so frame n starts at byte n * kFrameRecordSize. The bytes must
// hold at least n + 1 records, as nothing here checks the range.
FrameRecord FrameOf(const std::string& bytes, int n) {
  return DecodeFrame(reinterpret_cast<const uint8_t*>(bytes.data()) + n * kFrameRecordSize);
}

// Runs one undisturbed deletion and returns the names its hook reported, in order. Each name is
// copied into a string, because a string_view need not outlive the hook call. The 3 is the number
// of frames left.
std::vector<std::string> Operations() {
  TestPlatform tp;
  const CatalogueEntry e = InstallFiveFrames(tp);
  std::vector<std::string> ops;
  FrameDeletionHooks hooks;
  hooks.after_operation = [&](std::string_view op) { ops.emplace_back(op); };
  EXPECT_EQ(DeleteMarkedFrameRecords(tp.platform().fs, e, hooks), 3);
  return ops;
}

TEST(FrameDeletionTest, RemainingFramesRenumberedInAClosedRing) {
  TestPlatform tp;
  const CatalogueEntry e = InstallFiveFrames(tp);
  const std::string old_frames = tp.ReadFile("1.DOC"), old_locations = tp.ReadFile("1.LOC");
  std::vector<std::pair<int32_t, int32_t>> progress;
  FrameDeletionHooks hooks;
  // Each pair is an old frame number and its new one, with 0 for a frame that is dropped: {3, 2}
  // says that old frame 3 becomes frame 2 once marked frame 2 is gone.
  hooks.progress = [&](int32_t f, int32_t n) { progress.emplace_back(f, n); };
  EXPECT_EQ(DeleteMarkedFrameRecords(tp.platform().fs, e, hooks), 3);

  const std::string frames = tp.ReadFile("1.DOC");
  // The header frame and the three frames left; the header must come through byte for byte.
  ASSERT_EQ(frames.size(), 4u * kFrameRecordSize);
  EXPECT_EQ(frames.substr(0, kFrameRecordSize), old_frames.substr(0, kFrameRecordSize));
  const char* texts[] = {"Frame 1", "Frame 3", "Frame 5"};
  for (int n = 1; n <= 3; ++n) {
    EXPECT_EQ(FrameOf(frames, n).lines[0], texts[n - 1]);
    // The ring closed over the frames left.
    EXPECT_EQ(FrameOf(frames, n).prev_frame, n == 1 ? 3 : n - 1);
    EXPECT_EQ(FrameOf(frames, n).next_frame, n == 3 ? 1 : n + 1);
  }
  // Four 4-byte records, for the header and three frames, zero because the fixture has no links.
  EXPECT_EQ(tp.ReadFile("1.LOC"), std::string(16, '\0'));
  EXPECT_EQ(tp.ReadFile("OLDHDOC"), old_frames);
  EXPECT_EQ(tp.ReadFile("OLDLOC"), old_locations);
  EXPECT_EQ(progress,
            (std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {2, 0}, {3, 2}, {4, 0}, {5, 3}}));
}

TEST(FrameDeletionTest, EveryFrameMarkedChangesNothing) {
  TestPlatform tp;
  testing::FixtureDocument doc;
  doc.base_name = "1";
  doc.frames = {{{kMark}}, {{kMark + "old text"}}};
  const CatalogueEntry e = testing::WriteDocument(tp, doc);
  const std::string before = tp.ReadFile("1.DOC");
  // With no frame left to keep, the call returns 0 before it makes a backup or a new frame file.
  EXPECT_EQ(DeleteMarkedFrameRecords(tp.platform().fs, e), 0);
  EXPECT_EQ(tp.ReadFile("1.DOC"), before);
  EXPECT_FALSE(tp.Exists("OLDHDOC"));
  EXPECT_FALSE(tp.Exists("NEWHDOC"));
}

// A kill after each operation: the document's names hold the old frames or the new ones, with
// a location file that has a record for every frame, and the frame file opens and reads.
TEST(FrameDeletionTest, KilledAfterAnyOperationLeavesTheOldOrTheNewDocument) {
  // An unkilled run supplies the list of kill points, so the loop below covers an added operation
  // without being changed.
  const std::vector<std::string> ops = Operations();
  ASSERT_GE(ops.size(), 8u);
  std::string new_frames;
  {
    TestPlatform tp;
    const CatalogueEntry e = InstallFiveFrames(tp);
    DeleteMarkedFrameRecords(tp.platform().fs, e);
    new_frames = tp.ReadFile("1.DOC");
  }
  bool saw_old = false, saw_new = false;
  for (size_t k = 0; k < ops.size(); ++k) {
    TestPlatform tp;
    const CatalogueEntry e = InstallFiveFrames(tp);
    const std::string old_frames = tp.ReadFile("1.DOC");
    // The folder is set up before the fork, so parent and child work on the same files and the
    // parent can inspect what the child left.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      size_t seen = 0;
      FrameDeletionHooks hooks;
      hooks.after_operation = [&](std::string_view) {
        // Counts from zero: k = 0 kills after the first operation. SIGKILL can't be caught, so no
        // destructor or handler gets a chance to tidy up.
        if (seen++ == k) raise(SIGKILL);
      };
      try {
        DeleteMarkedFrameRecords(tp.platform().fs, e, hooks);
      } catch (...) {
      }
      // _exit runs no destructors and no exit handlers, so the child neither tears down objects
      // the parent still uses nor goes on with the test run. The status 3 then fails WIFSIGNALED
      // below.
      _exit(3);  // not killed: the hook was never reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << ops[k];
    // The next program start completes or discards what the kill left.
    CompleteRenumbering(tp.platform().fs, e);

    const std::string frames = tp.ReadFile("1.DOC");
    const bool is_old = frames == old_frames, is_new = frames == new_frames;
    EXPECT_TRUE(is_old || is_new) << "killed after " << ops[k];
    saw_old |= is_old;
    saw_new |= is_new;
    const size_t records = frames.size() / kFrameRecordSize;
    const std::string locations = tp.ReadFile("1.LOC");
    // A longer location file passes, as it still covers each frame; a shorter one would leave a
    // frame without its 4-byte record.
    EXPECT_GE(locations.size(), records * 4) << ops[k];
    EXPECT_EQ(locations, std::string(locations.size(), '\0')) << ops[k];

    FrameFile file;
    ASSERT_EQ(file.Open(tp.platform().fs, "1.DOC", false), 0) << ops[k];
    EXPECT_EQ(file.Read(1).lines[0], "Frame 1") << ops[k];
    // LastFrame leaves out the header: six old records give 5, four new ones give 3.
    EXPECT_EQ(file.LastFrame(), is_new ? 3 : 5) << ops[k];
  }
  // Both results must turn up over the whole loop; otherwise the kills would have tested only one
  // side of the switch from old to new.
  EXPECT_TRUE(saw_old);
  EXPECT_TRUE(saw_new);
}

TEST(FrameDeletionTest, FailureBeforeTheDocumentsNamesAreReplacedLeavesItWhole) {
  TestPlatform tp;
  const CatalogueEntry e = InstallFiveFrames(tp);
  const std::string frames = tp.ReadFile("1.DOC"), locations = tp.ReadFile("1.LOC");
  // OLDHDOC cannot be replaced when a folder has taken its name.
  std::filesystem::create_directory(tp.Path("OLDHDOC"));
  EXPECT_THROW(DeleteMarkedFrameRecords(tp.platform().fs, e), platform::IoError);
  EXPECT_EQ(tp.ReadFile("1.DOC"), frames);
  EXPECT_EQ(tp.ReadFile("1.LOC"), locations);
  // The failure must also take its temporary files with it, not just leave the document's own two
  // files alone.
  for (const char* temp : {"1.RNF", "1.RNL", "1.RNM", "1.RNT", "OLDHDOC.TMP", "OLDLOC.TMP"}) {
    EXPECT_FALSE(tp.Exists(temp)) << temp;
  }
}

}  // namespace
}  // namespace fv::docstore
