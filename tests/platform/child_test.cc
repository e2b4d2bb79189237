/*
 * Starts real child processes through ShellChildRunner, with a temporary host directory as drive
 * C. The children leave files there, and the tests read them to learn which command ran, where,
 * and with what arguments and PATH. Run reports whether the interpreter could be started, not how
 * the command ended. A fake console checks that the terminal is given away and taken back in
 * strict alternation.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/host_temp_dir.h"
#include "platform/installed_files.h"
#include "platform/shell_child.h"

namespace fv::platform {
namespace {

// Counts the hand-overs of the terminal; a child must be bracketed by exactly one of each.
class FakeConsole : public Console {
 public:
  void Present(const TextScreen&) override {}
  Key ReadKey() override { return Key{}; }
  bool KeyAvailable() override { return false; }
  void Bell() override {}
  // A second Suspend without a Resume between fails here, as does a Resume without a Suspend
  // below; the counters then show how many pairs there were.
  void Suspend() override {
    EXPECT_FALSE(suspended);
    suspended = true;
    ++suspends;
  }
  void Resume() override {
    EXPECT_TRUE(suspended);
    suspended = false;
    ++resumes;
  }
  bool suspended = false;
  int suspends = 0, resumes = 0;
};

class ChildTest : public ::testing::Test {
 protected:
  ChildTest() {
    env_.Set("PATH", "/usr/bin:/bin");
    env_.Set("COMSPEC", "/bin/sh");
    env_.Set("FV_DRIVE_C", dir_.root());
  }

  // Each call builds a new runner on the same environment, file system and console, so the
  // console's counts add up over the calls of a test.
  int Run(std::string_view command_line, std::string program_dir = "") {
    ShellChildRunner runner(env_, fs_, console_, std::move(program_dir));
    return runner.Run(command_line);
  }

  host_test::HostTempDir dir_;
  // Must stay declared before fs_, whose initialiser uses it: members are built in declaration
  // order.
  Environment env_;
  DosFileSystem fs_{env_};
  FakeConsole console_;
};

TEST_F(ChildTest, RunsTheCommandThroughTheInterpreterInTheCurrentDirectory) {
  EXPECT_EQ(Run("/Cecho hi > file"), 0);
  EXPECT_EQ(dir_.Read("file"), "hi\n");
  EXPECT_EQ(Run("/cexit 3"), 0);  // the child's own exit code is not looked at
  EXPECT_EQ(console_.suspends, 2);
  EXPECT_EQ(console_.resumes, 2);
}

TEST_F(ChildTest, InterpreterChoiceAndStartErrors) {
  dir_.MakeDir("bin");
  // The mixed-case name makes C:\BIN\SH match only if the lookup ignores case.
  std::filesystem::create_symlink("/bin/sh", dir_.Path("bin/Sh"));
  dir_.Write("bin/plain", "not a program");
  // The codes separate the failures: 2 when the program is not found, 3 when its folder does not
  // exist, 5 when the file is there but cannot be executed.
  struct Case {
    const char* comspec;  // nullptr: unset
    const char* shell;
    int rc;
  } cases[] = {
      {"C:\\BIN\\SH", nullptr, 0},  // a DOS path through the drives, any case
      {"sh", nullptr, 0},           // a bare name on PATH
      {nullptr, "/bin/sh", 0},
      {nullptr, nullptr, 0},  // /bin/sh
      {"", nullptr, 0},
      {"/nonexistent/sh", nullptr, 2},
      {"C:\\BIN\\NONE", nullptr, 2},
      {"C:\\NODIR\\SH", nullptr, 3},
      {"nosuchshell", nullptr, 2},
      {nullptr, "/nonexistent/sh", 2},
      {"C:\\BIN\\PLAIN", nullptr, 5},  // not executable
  };
  for (const Case& k : cases) {
    // Built anew for each case, without COMSPEC or SHELL, so that nullptr really means unset while
    // "" sets an empty value.
    Environment env({"PATH=/usr/bin:/bin", "FV_DRIVE_C=" + dir_.root()});
    if (k.comspec) env.Set("COMSPEC", k.comspec);
    if (k.shell) env.Set("SHELL", k.shell);
    DosFileSystem fs(env);
    ShellChildRunner runner(env, fs, console_, "");
    // A file left by an earlier successful case would make a failed start look as if the command
    // had run.
    std::filesystem::remove(dir_.Path("ran"));
    EXPECT_EQ(runner.Run("/Cecho > ran"), k.rc) << (k.comspec ? k.comspec : "-");
    EXPECT_EQ(dir_.Exists("ran"), k.rc == 0) << (k.comspec ? k.comspec : "-");
    EXPECT_FALSE(console_.suspended);
  }
}

TEST_F(ChildTest, ProgramDirectoryComesFirstOnThePath) {
  dir_.MakeDir("prog");
  dir_.Write("prog/fvprobe", "#!/bin/sh\necho \"$@\" > probe.out\n");
  // The script must be executable, and it is on the PATH only through the program directory.
  chmod(dir_.Path("prog/fvprobe").c_str(), 0755);
  EXPECT_EQ(Run("/Cfvprobe fvread.doc 1", dir_.Path("prog")), 0);
  EXPECT_EQ(dir_.Read("probe.out"), "fvread.doc 1\n");
  EXPECT_EQ(Run("/Cecho \"$PATH\" > path.out", dir_.Path("prog")), 0);
  EXPECT_EQ(dir_.Read("path.out"), dir_.Path("prog") + ":/usr/bin:/bin\n");
  EXPECT_EQ(env_.Get("PATH"), "/usr/bin:/bin");  // the parent's own environment is kept
}

TEST_F(ChildTest, EmptyCommandLineStartsTheInterpreterForTheUser) {
  int commands[2];
  ASSERT_EQ(pipe(commands), 0);
  std::string script = "echo started > started.out\nexit\n";
  ASSERT_EQ(write(commands[1], script.data(), script.size()), static_cast<ssize_t>(script.size()));
  // With the write end closed, the interpreter meets end of input after the script instead of
  // waiting for more.
  close(commands[1]);
  // The child inherits descriptor 0, so the pipe takes its place during the run. The saved copy is
  // put back before the checks, so later tests keep their own input.
  int saved_stdin = dup(0);
  dup2(commands[0], 0);
  close(commands[0]);
  int rc = Run("");
  dup2(saved_stdin, 0);
  close(saved_stdin);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(dir_.Read("started.out"), "started\n");
}

TEST_F(ChildTest, ChildGetsDefaultSignalsAndTheParentsAreRestored) {
  struct sigaction ignore {
  }, before{}, after{}, int_before{};
  // An ignored signal stays ignored across exec, so the runner has to reset it for the child.
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGTERM, &ignore, &before);
  sigaction(SIGINT, nullptr, &int_before);
  // With SIGTERM ignored as in the parent, the shell would survive and write the file.
  EXPECT_EQ(Run("/Ckill -TERM $$; echo survived > survived.out"), 0);
  EXPECT_FALSE(dir_.Exists("survived.out"));
  // One call does two things: it puts back the handler from before the test and fetches the one in
  // force until now, which must still be SIG_IGN.
  sigaction(SIGTERM, &before, &after);
  EXPECT_EQ(after.sa_handler, SIG_IGN);
  sigaction(SIGINT, nullptr, &after);
  EXPECT_EQ(after.sa_handler, int_before.sa_handler);
}

TEST(ProgramDirectoryTest, IsTheFolderOfTheRunningProgram) {
  std::string dir = ProgramDirectory();
  ASSERT_FALSE(dir.empty());
  EXPECT_TRUE(std::filesystem::exists(dir + "/test_platform"));
}

}  // namespace
}  // namespace fv::platform
