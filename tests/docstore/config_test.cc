/*
 * Checks ReadConfig and WriteConfig on FV.CFG, whose first byte is the text colour and second the
 * background. A file that is missing or shorter than two bytes gives the defaults 7 and 0, and
 * bytes after the second are ignored.
 */
#include "docstore/config.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/test_platform.h"

namespace fv::docstore {
namespace {

using testing::TestPlatform;

TEST(Config, ReadsTheTwoBytesOrKeepsTheDefaults) {
  struct Case {
    const char* name;
    bool present;
    std::string bytes;
    int text, background;
  } cases[] = {
      {"yellow on blue", true, std::string("\x0E\x01", 2), 14, 1},
      {"missing", false, "", 7, 0},
      {"empty", true, "", 7, 0},
      {"one byte", true, std::string("\x0E", 1), 7, 0},
      {"longer", true, std::string("\x0F\x04\x09", 3), 15, 4},
  };
  for (const auto& c : cases) {
    TestPlatform tp;
    if (c.present) tp.WriteFile("FV.CFG", c.bytes);
    // The two bytes count together: a file holding just 0x0E gives 7 on 0, not 14 on 0.
    const Colors colors = ReadConfig(tp.platform().fs);
    EXPECT_EQ(colors.text, c.text) << c.name;
    EXPECT_EQ(colors.background, c.background) << c.name;
  }
}

TEST(Config, WriteReplacesTheFileWithTwoBytes) {
  TestPlatform tp;
  // Twelve bytes, longer than the new contents, so a write that did not truncate would leave ten
  // of them behind.
  tp.WriteFile("FV.CFG", "old contents");
  EXPECT_EQ(WriteConfig(tp.platform().fs, {14, 9}), 0);
  EXPECT_EQ(tp.ReadFile("FV.CFG"), std::string("\x0E\x09", 2));
  const Colors back = ReadConfig(tp.platform().fs);
  EXPECT_EQ(back.text, 14);
  EXPECT_EQ(back.background, 9);
}

TEST(Config, ACreateFailureIsReturned) {
  TestPlatform tp;
  std::filesystem::create_directory(tp.Path("FV.CFG"));
  EXPECT_NE(WriteConfig(tp.platform().fs, {1, 2}), 0);
  const Colors colors = ReadConfig(tp.platform().fs);  // a folder reads as absent
  EXPECT_EQ(colors.text, 7);
  EXPECT_EQ(colors.background, 0);
}

}  // namespace
}  // namespace fv::docstore
