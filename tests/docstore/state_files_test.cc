/*
 * Checks how a reader keeps its link history while it visits another document, and where those
 * files live. SaveHistory writes a pair of files named after the nesting level, one for link texts
 * and one for definition lines, and RestoreHistory reads the pair back and deletes it. StateFolder
 * supplies a private folder for such files, made on first use and removed with its owner. A help
 * reader started as a child finds its parent's folder through an environment variable and puts its
 * own inside, so removing the outer folder clears both.
 */
#include "docstore/state_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/test_platform.h"

namespace fv::docstore {
namespace {

using testing::TestPlatform;

constexpr int kMax = 50;

// One string more than the limit, because entries are numbered from 1 and index 0 stays unused.
std::vector<std::string> Empty() { return std::vector<std::string>(kMax + 1); }

TEST(StateFiles, AThreeEntryHistoryIsFourLinesAndComesBackTheSame) {
  TestPlatform tp;
  std::vector<std::string> text = Empty(), links = Empty();
  text[1] = "\x11Intro";
  text[2] = "\xAERun it";
  text[3] =
      "\x11"
      "Back";
  links[1] = "1@\x11Intro|7";
  links[2] = "7@\xAERun it|ls";
  links[3] =
      "7@\x11"
      "Back|1";
  // The 4 is the position after the last entry. Positions 1 to 4 are written, the fourth still
  // empty, which is why both files end in an empty line and the restore returns 4 again.
  SaveHistory(tp.platform().fs, 1, text, links, 4);
  EXPECT_EQ(tp.ReadFile("history.1"),
            "\x11Intro\r\n\xAERun it\r\n\x11"
            "Back\r\n\r\n");
  EXPECT_EQ(tp.ReadFile("links.1"),
            "1@\x11Intro|7\r\n7@\xAERun it|ls\r\n7@\x11"
            "Back|1\r\n\r\n");

  std::vector<std::string> t = Empty(), l = Empty();
  EXPECT_EQ(RestoreHistory(tp.platform().fs, 1, t, l, kMax), 4);
  EXPECT_EQ(t, text);
  EXPECT_EQ(l, links);
  EXPECT_FALSE(tp.Exists("history.1"));
  EXPECT_FALSE(tp.Exists("links.1"));
}

TEST(StateFiles, NestedDocumentLinksWithAnEmptyMiddleHistory) {
  TestPlatform tp;
  auto& fs = tp.platform().fs;
  // A (level 1) had links followed; B (level 2) had none, so no pair is written for it.
  std::vector<std::string> a_text = Empty(), a_links = Empty();
  a_text[1] = "\x11One";
  a_links[1] = "1@\x11One|2";
  SaveHistory(fs, 1, a_text, a_links, 2);
  EXPECT_FALSE(tp.Exists("history.2"));

  // Back from C to B: no pair, the history stays empty.
  std::vector<std::string> t = Empty(), l = Empty();
  // A missing pair gives position 1, the same as a history with nothing in it, and leaves the pair
  // of level 1 alone.
  EXPECT_EQ(RestoreHistory(fs, 2, t, l, kMax), 1);
  EXPECT_EQ(t, Empty());
  EXPECT_TRUE(tp.Exists("history.1"));

  // Back to A: its history returns and the pair is gone.
  EXPECT_EQ(RestoreHistory(fs, 1, t, l, kMax), 2);
  EXPECT_EQ(t[1], "\x11One");
  EXPECT_EQ(l[1], "1@\x11One|2");
  EXPECT_EQ(t[2], "");
  EXPECT_FALSE(tp.Exists("history.1"));
  EXPECT_FALSE(tp.Exists("links.1"));
}

TEST(StateFiles, DamagedPairsGiveABoundedHistory) {
  TestPlatform tp;
  auto& fs = tp.platform().fs;
  // More lines than the history holds, lines longer than 80, and no links file.
  std::string many;
  // Seventy lines exceed the limit of 50, and 100 characters exceed the 80 kept per line.
  for (int i = 0; i < 70; ++i) many += std::string(100, static_cast<char>('A' + i % 26)) + "\r\n";
  tp.WriteFile("history.3", many);
  // The vectors start too short on purpose: the restore has to grow them to kMax + 1 before it
  // fills position 50.
  std::vector<std::string> t(1), l(1);
  EXPECT_EQ(RestoreHistory(fs, 3, t, l, kMax), kMax);
  ASSERT_GE(t.size(), static_cast<size_t>(kMax + 1));
  EXPECT_EQ(t[1], std::string(80, 'A'));
  EXPECT_EQ(l[1], "");
  EXPECT_FALSE(tp.Exists("history.3"));

  // An empty history file is an empty history.
  tp.WriteFile("history.4", "");
  tp.WriteFile("links.4", "");
  EXPECT_EQ(RestoreHistory(fs, 4, t, l, kMax), 1);
  EXPECT_FALSE(tp.Exists("links.4"));
}

// Uses lstat so that a symbolic link would show its own mode and not its target's. The mask drops
// the file type and keeps the permission and special bits.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

class StateFolderTest : public ::testing::Test {
 protected:
  StateFolderTest() {
    namespace fs = std::filesystem;
    for (const char* d : {"run", "tmp"}) {
      fs::create_directory(tp.Path(d));
      // Set explicitly, since the mode create_directory gives depends on the umask of whoever runs
      // the tests.
      fs::permissions(tp.Path(d), fs::perms::owner_all, fs::perm_options::replace);
    }
  }
  // Members are built before the constructor's body runs, so tp.Path is ready there.
  TestPlatform tp;
};

TEST_F(StateFolderTest, MadeWhenFirstNeededPrivateAndRemovedWithEverythingInIt) {
  platform::Environment env({"XDG_RUNTIME_DIR=" + tp.Path("run"), "TMPDIR=" + tp.Path("tmp")});
  // Declared outside the block, because the path is needed after the folder object is gone.
  std::string made;
  {
    StateFolder folder(env);
    // Constructing the object makes no folder; the path stays empty until Folder is called.
    EXPECT_EQ(folder.host_path(), "");
    const std::string dir = folder.Folder();
    made = folder.host_path();
    EXPECT_EQ(made.rfind(tp.Path("run") + "/folivane-reader.", 0), 0u) << made;
    EXPECT_EQ(dir, made + "/");
    EXPECT_EQ(ModeOf(made), 0700u);
    std::vector<std::string> text(3), links(3);
    text[1] = "\x11Intro";
    links[1] = "1@\x11Intro|7";
    SaveHistory(folder.Fs(tp.platform().fs), dir, 1, text, links, 2);
    EXPECT_TRUE(std::filesystem::exists(made + "/history.1"));
  }
  EXPECT_FALSE(std::filesystem::exists(made));
}

TEST_F(StateFolderTest, WithoutAUsableRuntimeFolderTheTemporaryFolderServes) {
  // An empty value, a relative path and an absolute path that does not exist are each passed over
  // in favour of TMPDIR.
  for (const std::string& runtime : {std::string(), std::string("relative/run"), tp.Path("none")}) {
    SCOPED_TRACE(runtime);
    platform::Environment env({"XDG_RUNTIME_DIR=" + runtime, "TMPDIR=" + tp.Path("tmp")});
    StateFolder folder(env);
    folder.Folder();
    EXPECT_EQ(folder.host_path().rfind(tp.Path("tmp") + "/folivane-reader.", 0), 0u)
        << folder.host_path();
  }
}

TEST_F(StateFolderTest, AHelpReaderJoinsTheChainAndAnyOtherChildStartsItsOwn) {
  platform::Environment env({"XDG_RUNTIME_DIR=" + tp.Path("run")});
  StateFolder first(env);
  // Creates the folder if needed and publishes its path in env for the child to inherit.
  first.ForChild(/*help_reader=*/true);
  const std::string chain = first.host_path();
  EXPECT_EQ(env.Get(kReaderChainVariable), chain);
  {
    // The help reader, with the environment it was given.
    platform::Environment child_env = env;
    // The child's object ends with this block, before AfterChild, as a real child would exit
    // before its parent goes on.
    StateFolder help(child_env);
    help.Folder();
    EXPECT_EQ(help.host_path().rfind(chain + "/help.", 0), 0u) << help.host_path();
    EXPECT_EQ(ModeOf(help.host_path()), 0700u);
  }
  first.AfterChild();
  EXPECT_EQ(env.Get(kReaderChainVariable), "");

  // For other programs the variable stays unset, so a reader started from one of them makes a
  // folder of its own.
  first.ForChild(/*help_reader=*/false);
  EXPECT_EQ(env.Get(kReaderChainVariable), "");
  first.AfterChild();

  // A chain variable that names no private folder is not followed.
  std::filesystem::create_directory(tp.Path("open"));
  // Group and others may read this folder, so it does not count as private and the reader falls
  // back to the runtime folder.
  chmod(tp.Path("open").c_str(), 0755);
  platform::Environment other({"XDG_RUNTIME_DIR=" + tp.Path("run"),
                               std::string(kReaderChainVariable) + "=" + tp.Path("open")});
  StateFolder stranger(other);
  stranger.Folder();
  EXPECT_EQ(stranger.host_path().rfind(tp.Path("run") + "/folivane-reader.", 0), 0u);

  // A help reader killed before it cleaned up leaves its folder in the chain; the first
  // reader removes it with its own.
  std::filesystem::create_directory(chain + "/help.leftover");
  // Removes the folder with its contents, including a subfolder this object did not make.
  first.Remove();
  EXPECT_FALSE(std::filesystem::exists(chain));
}

}  // namespace
}  // namespace fv::docstore
