// The catalogue's registration lock and the editors' document locks, between handles of one
// process and between processes.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "docstore/catalogue.h"
#include "docstore/frame_file.h"
#include "support/docstore_fixtures.h"
#include "support/test_platform.h"

namespace fv::docstore {
namespace {

using platform::FileLock;
using platform::LockResult;
using testing::TestPlatform;

// Whether a byte arrives on `fd` within `ms`.
bool Arrives(int fd, int ms) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, ms) == 1;
}

TEST(Locks, ASecondEditorOfTheSameDocumentIsRefusedWhileReadersReadOn) {
  TestPlatform tp;
  testing::FixtureDocument doc{.directory = "DOCS\\", .base_name = "GUIDE"};
  doc.frames = {{{"one"}}, {{"two"}}};
  const CatalogueEntry guide = testing::WriteDocument(tp, doc);
  doc.base_name = "OTHER";
  const CatalogueEntry other = testing::WriteDocument(tp, doc);
  testing::WriteCatalogue(tp, {guide, other});
  const platform::DosFileSystem& fs = tp.platform().fs;

  FileLock first;
  ASSERT_EQ(LockDocument(fs, guide, &first), LockResult::kLocked);
  // The same frame file however an entry spells it: another catalogue entry, another case, a
  // full path.
  CatalogueEntry spelled = guide;
  spelled.directory = "c:\\docs\\";
  spelled.frame_file = "guide.doc";
  for (const CatalogueEntry& e : {guide, spelled}) {
    FileLock second;
    EXPECT_EQ(LockDocument(fs, e, &second), LockResult::kHeld) << e.directory << e.frame_file;
    EXPECT_FALSE(second.held());
  }
  FileLock another;
  EXPECT_EQ(LockDocument(fs, other, &another), LockResult::kLocked);

  // A reader takes no lock and reads the locked document.
  FrameFile frames;
  ASSERT_EQ(frames.Open(fs, FrameFilePath(guide), false), 0);
  EXPECT_EQ(frames.Read(2).lines[0], "two");
  frames.Close();

  first.Release();
  FileLock after;
  EXPECT_EQ(LockDocument(fs, guide, &after), LockResult::kLocked);

  // Without a catalogue there is nothing to lock on: the session may go on.
  std::filesystem::remove(tp.Path("docfiles.fv"));
  FileLock none;
  EXPECT_EQ(LockDocument(fs, other, &none), LockResult::kUnavailable);
  EXPECT_FALSE(tp.Exists("docfiles.fv"));
}

TEST(Locks, AKilledEditorLeavesNoStaleLock) {
  TestPlatform tp;
  testing::FixtureDocument doc{.base_name = "GUIDE"};
  doc.frames = {{{"one"}}};
  const CatalogueEntry guide = testing::WriteDocument(tp, doc);
  testing::WriteCatalogue(tp, {guide});
  const platform::DosFileSystem& fs = tp.platform().fs;

  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t editor = fork();
  ASSERT_GE(editor, 0);
  if (editor == 0) {
    FileLock lock;
    const char result = LockDocument(fs, guide, &lock) == LockResult::kLocked ? 'L' : 'x';
    if (write(ready[1], &result, 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  char result = 0;
  ASSERT_EQ(read(ready[0], &result, 1), 1);
  EXPECT_EQ(result, 'L');
  FileLock mine;
  EXPECT_EQ(LockDocument(fs, guide, &mine), LockResult::kHeld);
  kill(editor, SIGKILL);
  waitpid(editor, nullptr, 0);
  EXPECT_EQ(LockDocument(fs, guide, &mine), LockResult::kLocked);
  close(ready[0]);
  close(ready[1]);
}

TEST(Locks, RegisteringWaitsForTheHolderAndAMissingCatalogueIsMadeToMeetOn) {
  TestPlatform tp;
  const platform::DosFileSystem& fs = tp.platform().fs;
  FileLock held = LockCatalogue(fs);
  ASSERT_TRUE(held.held());
  // Made empty: the first program to register writes the header as for any empty catalogue.
  EXPECT_EQ(tp.ReadFile("docfiles.fv"), "");

  int got[2];
  ASSERT_EQ(pipe(got), 0);
  const pid_t other = fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    // The copy of the parent's hold that came with fork() is not this program's.
    held.Release();
    FileLock lock = LockCatalogue(fs);
    const char c = lock.held() ? 'L' : 'x';
    _exit(write(got[1], &c, 1) == 1 ? 0 : 1);
  }
  EXPECT_FALSE(Arrives(got[0], 200)) << "the second program registered while the first held";
  held.Release();
  ASSERT_TRUE(Arrives(got[0], 10000));
  char c = 0;
  EXPECT_EQ(read(got[0], &c, 1), 1);
  EXPECT_EQ(c, 'L');
  waitpid(other, nullptr, 0);
  close(got[0]);
  close(got[1]);

  // A document's lock and the registration lock do not meet.
  testing::FixtureDocument doc{.base_name = "GUIDE"};
  doc.frames = {{{"one"}}};
  const CatalogueEntry guide = testing::WriteDocument(tp, doc);
  FileLock editing;
  ASSERT_EQ(LockDocument(fs, guide, &editing), LockResult::kLocked);
  FileLock registering = LockCatalogue(fs);
  EXPECT_TRUE(registering.held());
}

}  // namespace
}  // namespace fv::docstore
