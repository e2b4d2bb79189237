// The run-time error line shows a file name with control bytes as the screen would, so a
// name can never send a terminal sequence.
#include <gtest/gtest.h>

#include "platform/dos_error.h"
#include "platform/program.h"

namespace fv::platform {
namespace {

TEST(RunTimeErrorLine, ControlBytesOfTheFileNameAreShownAsGlyphs) {
  char name[] = "fvtest";
  char* argv[] = {name};
  ::testing::internal::CaptureStderr();
  const int code = RunProgram(1, argv, {"fvtest", "", ""}, [](Platform&, const Args&) -> int {
    throw IoError(dos::kDiskWriteError,
                  "C:\\\x1b]0;x\x07\x9b"
                  "2J.DOC");
  });
  EXPECT_EQ(code, 101);
  // Esc is the left arrow, the bell a bullet and 155 the cent sign of code page 437.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "fvtest: run-time error 101 (" + DosErrorText(101) +
                ") on C:\\\u2190]0;x\u2022\u00a22J.DOC\n");
}

}  // namespace
}  // namespace fv::platform
