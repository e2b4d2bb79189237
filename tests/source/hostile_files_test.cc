// fvdoc on documents whose files are no regular files, or are too large: each command ends at
// once with one line of error and nothing read for ever. Every run is in a child process with
// an alarm, so a reader that never ends fails the test instead of hanging the run.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

#include "docstore/links.h"
#include "docstore/records.h"
#include "source/source.h"
#include "support/docstore_fixtures.h"
#include "support/guarded_run.h"
#include "support/test_platform.h"

namespace fv::source {
namespace {

using testing::FixtureDocument;
using testing::TestPlatform;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

struct ChildRun {
  int status = -1;       // the child's exit code, or -1 when it was killed
  int signal = 0;        // the signal that killed it
  std::string err_text;  // what fvdoc wrote on its error stream
};

// Runs fvdoc in a child with an alarm of a few seconds and, where `memory` is not 0, that
// much address space; stderr comes back through a pipe.
ChildRun FvdocInChild(TestPlatform& tp, const platform::Args& args, rlim_t memory = 0) {
  int pipe_fds[2];
  EXPECT_EQ(pipe(pipe_fds), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipe_fds[0]);
    alarm(10);
    if (memory != 0) {
      const rlimit limit{memory, memory};
      setrlimit(RLIMIT_AS, &limit);
    }
    std::ostringstream out, err;
    int rc = 99;
    try {
      rc = RunFvdoc(tp.platform().fs, tp.env(), out, err, args);
    } catch (...) {
      rc = 98;  // anything escaping the entry function
    }
    const std::string e = err.str();
    if (write(pipe_fds[1], e.data(), e.size()) < 0) rc = 97;
    _exit(rc);
  }
  close(pipe_fds[1]);
  ChildRun run;
  char buf[4096];
  ssize_t n;
  while ((n = read(pipe_fds[0], buf, sizeof buf)) > 0) run.err_text.append(buf, n);
  close(pipe_fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  return run;
}

void Install(TestPlatform& tp) {
  FixtureDocument d;
  d.base_name = "G";
  d.frames = {{{"To " + testing::TextLinkMarkup("Two")}}, {{"two"}}};
  d.links[1] = {docstore::TextLinkLine(1, "Two", 2)};
  d.index_lines = {"ONE:1"};
  testing::WriteCatalogue(tp, {testing::WriteDocument(tp, d, "Good")});
}

int Lines(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

TEST(HostileFilesTest, AFileThatIsADeviceOrAPipeEndsDecompileAndCheckAtOnce) {
  const char* const files[] = {"G.DOC", "G.LNK", "G.LOC", "G.NDX"};
  const std::vector<testing::HostileFileKind> kinds = testing::HostileFileKinds();
  for (const char* file : files) {
    for (const auto& kind : kinds) {
      for (const char* command : {"decompile", "check"}) {
        SCOPED_TRACE(std::string(command) + " with " + file + " as " + kind.kind);
        TestPlatform tp;
        Install(tp);
        std::filesystem::remove(tp.Path(file));
        ASSERT_TRUE(kind.make(tp.Path(file)));
        const ChildRun run = FvdocInChild(tp, {command, "G.DOC"});
        EXPECT_EQ(run.signal, 0) << "killed (SIGALRM is " << SIGALRM << ")";
        EXPECT_EQ(run.status, 2) << run.err_text;
        EXPECT_EQ(Lines(run.err_text), 1) << run.err_text;
        EXPECT_NE(run.err_text.find("access denied"), std::string::npos) << run.err_text;
        EXPECT_NE(run.err_text.find(file), std::string::npos) << run.err_text;
      }
    }
  }
}

TEST(HostileFilesTest, ALocationFileFarLongerThanItsFramesNeedIsReadForThemOnly) {
  TestPlatform tp;
  Install(tp);
  // 12 bytes are what three records need; a gigabyte of holes follows them.
  std::filesystem::resize_file(tp.Path("G.LOC"), uintmax_t{1} << 30);
  const ChildRun run = FvdocInChild(tp, {"decompile", "G.DOC"}, kSanitized ? 0 : 512u << 20);
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.status, 1) << run.err_text;  // a warning: the rest is not given back
  EXPECT_NE(run.err_text.find("far more than the 12"), std::string::npos) << run.err_text;
}

TEST(HostileFilesTest, ADocumentTooLargeForMemoryIsRefusedWithOneLine) {
  if (kSanitized) GTEST_SKIP() << "the sanitizer's shadow memory does not fit an address limit";
  {
    TestPlatform tp;
    Install(tp);
    // A frame file of holes: 650,000 frames of empty lines. Its side files are not what its
    // frames give, so decompile holds the whole source in memory. (Check reads a frame at a
    // time: it is not refused, and its memory stays flat.)
    std::filesystem::resize_file(tp.Path("G.DOC"), uintmax_t{650000} * docstore::kFrameRecordSize);
    const ChildRun run = FvdocInChild(tp, {"decompile", "G.DOC"}, 256u << 20);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.status, 2) << run.err_text;
    EXPECT_EQ(Lines(run.err_text), 1) << run.err_text;
    EXPECT_NE(run.err_text.find("not enough memory"), std::string::npos) << run.err_text;
  }
}

}  // namespace
}  // namespace fv::source
