/*
 * Runs small lambdas as whole programs through RunProgram and checks what the shell would see:
 * exit code, standard output and standard error. RunTest builds the argument vector, RunProgram
 * handles the options or calls the entry function, and the result or exception becomes the exit
 * code. Output must be captured before the run and fetched after it, as the captured text is gone
 * once fetched.
 */
#include "platform/program.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/dos_error.h"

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

}  // namespace
}  // namespace fv::platform
