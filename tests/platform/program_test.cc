#include "platform/program.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/dos_error.h"
#include "platform/orderly_end.h"
#include "platform/text_screen.h"

namespace fv::platform {
namespace {

const ProgramInfo kInfo{"fvtest", "Does nothing much.", "fvtest [FILE]"};

int RunTest(std::vector<std::string> args, const EntryFunction& entry) {
  // The pointers refer into args, which this function owns by value, so they stay valid until
  // RunProgram returns.
  std::vector<char*> argv{const_cast<char*>("fvtest")};
  for (std::string& a : args) argv.push_back(a.data());
  return RunProgram(static_cast<int>(argv.size()), argv.data(), kInfo, entry);
}

TEST(RunProgram, HelpAndVersionDoNotRunTheProgram) {
  bool ran = false;
  auto entry = [&](Platform&, const Args&) {
    ran = true;
    return 0;
  };
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(RunTest({"--help"}, entry), 0);
  std::string help = ::testing::internal::GetCapturedStdout();
  // rfind with position 0 tests for a prefix, so option lines may follow without breaking this
  // check.
  EXPECT_EQ(help.rfind("Usage: fvtest [FILE]\nDoes nothing much.\n", 0), 0u) << help;
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(RunTest({"--version"}, entry), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), std::string("fvtest ") + FV_VERSION + "\n");
  EXPECT_FALSE(ran);
}

TEST(RunProgram, RunTimeErrorNamesCodeAndFileAndBecomesTheExitCode) {
  ::testing::internal::CaptureStderr();
  int code = RunTest({}, [](Platform&, const Args&) -> int {
    throw IoError(dos::kAccessDenied, "C:\\DOCS\\GUIDE.DOC");
  });
  EXPECT_EQ(code, 5);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "fvtest: run-time error 5 (" + DosErrorText(5) + ") on C:\\DOCS\\GUIDE.DOC\n");

  ::testing::internal::CaptureStderr();
  // An exception that is not an IoError has no DOS code, so the exit code is 1 and the message
  // stands without the run-time error wording.
  code = RunTest({}, [](Platform&, const Args&) -> int { throw std::runtime_error("gone wrong"); });
  EXPECT_EQ(code, 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "fvtest: gone wrong\n");
}

TEST(RunProgram, ArgumentsReachTheProgramAndALastMessageStaysVisible) {
  Args seen;
  ::testing::internal::CaptureStdout();
  // A program that ends without clearing the screen leaves its text, as on a PC; nothing
  // here reads a key or presents, so the terminal itself is never taken over.
  int code = RunTest({"GUIDE.DOC", "7"}, [&](Platform& p, const Args& args) {
    seen = args;
    p.screen.ClrScr();
    p.screen.GotoXY(1, 2);
    // Byte 0x10 is a glyph of code page 437 and reaches standard output as the UTF-8 triangle. The
    // text sits on row 2, yet the blank row above it is not printed.
    p.screen.Write("Can't find DOCFILES.FV \x10\r\n");
    return 3;
  });
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Can't find DOCFILES.FV ►\n");
  EXPECT_EQ(code, 3);
  EXPECT_EQ(seen, (Args{"GUIDE.DOC", "7"}));

  ::testing::internal::CaptureStdout();
  EXPECT_EQ(RunTest({},
                    [](Platform& p, const Args&) {
                      // Text cleared before the program ends must not come out afterwards.
                      p.screen.Write("gone");
                      p.screen.ClrScr();
                      return 0;
                    }),
            0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST(RunProgram, ReasonsForTheEndGoToStandardErrorAndKeepTheExitCode) {
  ::testing::internal::CaptureStderr();
  const int code = RunTest({}, [](Platform&, const Args&) {
    ReportAtEnd("can't find docfiles.fv in \\home\\ann");
    return 0;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "fvtest: can't find docfiles.fv in \\home\\ann\n");
  EXPECT_TRUE(TakeEndReports().empty());  // printed once, then forgotten
}

TEST(RunProgram, HelpShowsTheProgramsOwnLines) {
  const ProgramInfo info{"fvtest", "Does nothing much.", "fvtest", "Keys:\n  q  quit\n"};
  std::vector<char*> argv{const_cast<char*>("fvtest"), const_cast<char*>("--help")};
  ::testing::internal::CaptureStdout();
  // Called directly because RunTest passes kInfo, which has no lines of its own.
  EXPECT_EQ(RunProgram(2, argv.data(), info, [](Platform&, const Args&) { return 0; }), 0);
  const std::string help = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(help.find("--version  show the version and exit\n\nKeys:\n  q  quit\n"),
            std::string::npos)
      << help;
}

// How a program that allows its orderly end is told to end, and what arrives while that end
// runs.
struct EndCase {
  const char* name;
  bool terminal_closes;  // the terminal goes away under the key read (read error or EOF)
  int first;             // otherwise the signal sent during the key read
  int during_end[2];     // signals that arrive while the end work runs (0: none)
  int ended_by;          // the signal the program ends with after its work
};

// The child's end work, written to `log` as it goes, so a child killed half way shows it.
void EndWork(Platform& p, const EndCase& c, const std::string& log) {
  std::ofstream out(log, std::ios::app);
  out << "end ";
  out.flush();
  for (const int sig : c.during_end) {
    if (sig != 0) kill(getpid(), sig);
  }
  // The terminal may be gone: painting it must neither block nor end the program.
  TextScreen screen;
  screen.Write("Saving");
  p.console.Present(screen);
  out << "painted ";
  out.flush();
  try {
    p.console.ReadKey();
    out << "key ";
  } catch (const EndRequested&) {
    out << "asked-again ";
  }
  out << "done";
}

// Runs the case in a child on a terminal of its own (a pseudo-terminal the parent closes to
// take it away); returns the child's wait status and leaves its log in `log`.
int RunEndCase(const EndCase& c, const std::string& log) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return -1;
  const std::string slave = ptsname(master);
  int ready[2];
  if (pipe(ready) != 0) return -1;
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    close(master);
    close(ready[0]);
    setsid();
    const int tty = open(slave.c_str(), O_RDWR);  // the session's controlling terminal
    if (tty < 0) _exit(90);
    dup2(tty, STDIN_FILENO);
    dup2(tty, STDOUT_FILENO);
    setenv("TERM", "xterm", 1);
    std::vector<char*> argv{const_cast<char*>("fvtest")};
    const int code = RunProgram(1, argv.data(), kInfo, [&](Platform& p, const Args&) {
      AllowOrderlyEnd(true);
      try {
        TextScreen screen;
        p.console.Present(screen);
        [[maybe_unused]] ssize_t n = write(ready[1], "r", 1);
        p.console.ReadKey();
      } catch (const EndRequested&) {
        EndWork(p, c, log);
      }
      AllowOrderlyEnd(false);
      return 0;
    });
    _exit(code == 0 ? 91 : 92);  // the end of a program asked to end is its signal
  }
  close(ready[1]);
  char byte = 0;
  const bool started = read(ready[0], &byte, 1) == 1;
  close(ready[0]);
  // The key read waits by now, or soon: a signal before it is held for the read as well.
  if (started) {
    usleep(50 * 1000);
    if (c.terminal_closes) {
      close(master);
    } else {
      kill(pid, c.first);
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!c.terminal_closes) close(master);
  return started ? status : -1;
}

TEST(OrderlyEnd, OneEndPerRunHowEverManySignalsAndReadErrorsAnnounceIt) {
  const EndCase cases[] = {
      {"terminal closed, then SIGHUP", true, 0, {SIGHUP, 0}, SIGHUP},
      {"terminal closed, then SIGHUP and SIGTERM", true, 0, {SIGHUP, SIGTERM}, SIGHUP},
      {"SIGTERM twice", false, SIGTERM, {SIGTERM, 0}, SIGTERM},
      {"SIGINT sent by kill", false, SIGINT, {0, 0}, SIGINT},
      {"SIGINT, then SIGHUP and SIGINT", false, SIGINT, {SIGHUP, SIGINT}, SIGINT},
      {"SIGHUP, then SIGTERM", false, SIGHUP, {SIGTERM, 0}, SIGHUP},
  };
  const std::string log = ::testing::TempDir() + "orderly_end_" + std::to_string(getpid());
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove(log.c_str());
    const int status = RunEndCase(c, log);
    ASSERT_NE(status, -1) << "no child on a pseudo-terminal";
    std::ifstream in(log);
    const std::string done{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(done, "end painted asked-again done");
    EXPECT_TRUE(WIFSIGNALED(status)) << "status " << status;
    if (WIFSIGNALED(status)) {
      EXPECT_EQ(WTERMSIG(status), c.ended_by);
    }
  }
  std::remove(log.c_str());
}

}  // namespace
}  // namespace fv::platform
