// Sources that are no plain text file, or that change while they are read.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "convert/convert.h"
#include "docstore/records.h"
#include "support/test_platform.h"

namespace fv::convert {
namespace {

using testing::ScriptExhausted;
using testing::TestPlatform;

std::string Lines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "Line " + std::to_string(i) + "\r\n";
  return text;
}

TEST(HostileSources, DevicesAndPipesAreRefusedBeforeAnythingIsWritten) {
  const struct {
    const char* name;
    const char* message;
  } cases[] = {
      {"ZERO", "Not A Regular File - Press A Key"},    // never ends
      {"RANDOM", "Not A Regular File - Press A Key"},  // never ends, no text
      {"PIPE", "Access Denied - Press A Key"},         // would wait for a writer
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestPlatform t;
    std::filesystem::create_directories(t.Path("DOCS"));
    std::filesystem::create_symlink("/dev/zero", t.Path("ZERO"));
    std::filesystem::create_symlink("/dev/urandom", t.Path("RANDOM"));
    ASSERT_EQ(mkfifo(t.Path("PIPE").c_str(), 0600), 0);
    t.Keys(std::string("'") + c.name + "' Enter");
    EXPECT_THROW(RunConvert(t.platform(), {}), ScriptExhausted);
    EXPECT_EQ(t.Row(4), std::string(": ") + c.message) << t.Screen();
    // The key, then the question again: an empty answer ends the run with nothing made.
    t.Keys(std::string("'") + c.name + "' Enter x Enter");
    EXPECT_EQ(RunConvert(t.platform(), {}), 0);
    EXPECT_FALSE(t.Exists("docfiles.fv"));
    EXPECT_TRUE(std::filesystem::is_empty(t.Path("DOCS")));

    // Unattended, the run fails at once with the reason.
    EXPECT_EQ(RunConvert(t.platform(), {c.name, "C:\\DOCS", "Guide"}), 1);
    EXPECT_FALSE(t.Exists("docfiles.fv"));
  }
}

TEST(HostileSources, AGrowingSourceIsReadToTheSizeItHad) {
  TestPlatform t;
  std::filesystem::create_directories(t.Path("DOCS"));
  // The last line is still being written: it has no line end yet.
  t.WriteFile("LOG.TXT", Lines(44) + "Line 45");
  // Another program appends to the log all through the conversion.
  int appended = 0;
  t.on_present = [&] {
    if (!t.ScreenHas("Writing Frame #")) return;
    std::ofstream log(t.Path("LOG.TXT"), std::ios::binary | std::ios::app);
    log << " goes on\r\n" << Lines(30);
    ++appended;
  };
  t.Keys("'LOG.TXT' Enter 'Log' Enter 'C:\\DOCS' Enter Enter");
  EXPECT_EQ(RunConvert(t.platform(), {}), 0);
  EXPECT_GT(appended, 0);
  const std::string doc = t.ReadFile("DOCS/LOG.DOC");
  ASSERT_EQ(doc.size(), 4u * docstore::kFrameRecordSize);
  const docstore::FrameRecord last = docstore::DecodeFrame(
      reinterpret_cast<const uint8_t*>(doc.data()) + 3 * docstore::kFrameRecordSize);
  EXPECT_EQ(last.line_count, 5);
  EXPECT_EQ(last.lines[4], "Line 45");
  EXPECT_EQ(last.next_frame, 1);
  EXPECT_EQ(t.ReadFile("DOCS/LOG.LOC").size(), 16u);
}

}  // namespace
}  // namespace fv::convert
