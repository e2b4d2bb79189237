/*
 * Checks the texts MessageForCode finds in the reader's and the editor's frame-open tables, which
 * agree on each code tried except 6, while codes 0, 4 and 5 give an empty text in both.
 */
#include "toolkit/messages.h"

#include <gtest/gtest.h>

namespace fv::toolkit {
namespace {

TEST(MessagesTest, FrameOpenTablesOfTheReaderAndTheEditor) {
  struct Case {
    int code;
    const char* reader;
    const char* editor;
  } cases[] = {
      {2, "File Not Found - Press A Key", "File Not Found - Press A Key"},
      {3, "Path Not Found - Press A Key", "Path Not Found - Press A Key"},
      {6, "Invalid File Handle - Press A Key", "Invalid File Name - Press A Key"},
      {150, "Disk Is Write Protected - Press A Key", "Disk Is Write Protected - Press A Key"},
      {152, "Drive Not Ready - Press A Key", "Drive Not Ready - Press A Key"},
      {5, "", ""},
      {0, "", ""},
      {4, "", ""},
  };
  for (const Case& c : cases) {
    // Adds the code to a failure report, since all cases share the same two checks.
    SCOPED_TRACE(c.code);
    EXPECT_EQ(MessageForCode(kReaderFrameOpenMessages, c.code), c.reader);
    EXPECT_EQ(MessageForCode(kEditorFrameOpenMessages, c.code), c.editor);
  }
}

}  // namespace
}  // namespace fv::toolkit
