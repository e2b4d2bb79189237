/*
 * Checks how index lines are split and matched, and how new entries are merged into an index file
 * on disk. The merge tests write an old index, call WriteIndexFile and compare the whole file byte
 * for byte, so order, duplicates and line ends all count. The merge passes through a temporary
 * "doc.idx" in the index's folder. When it fails, a nonzero code comes back and the old index must
 * be unchanged.
 */
#include "docstore/index_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/file_faults.h"
#include "support/test_platform.h"

namespace fv::docstore {
namespace {

using testing::TestPlatform;

// The last line gets its CR LF too, and an empty list gives an empty string.
std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

// The first colon splits the line: "A:B:3" leaves "B:3", which is no number, so the frame is 0.
// Leading spaces are skipped, while trailing letters or a value too large for int32_t also give 0.
TEST(IndexFile, SplitRule) {
  struct Case {
    const char* line;
    int32_t frame;
    bool has_colon;
  } cases[] = {{"ALPHA:12", 12, true}, {"A:B:3", 0, true},          {"LOOP:  9", 9, true},
               {"X:", 0, true},        {"X:12a", 0, true},          {"NOCOLON", 0, false},
               {"A1:5", 5, true},      {"BIG:99999999999", 0, true}};
  for (const auto& c : cases) {
    // Starts as the opposite of the expected value, so a call that never sets the flag fails.
    bool has_colon = !c.has_colon;
    EXPECT_EQ(IndexLineFrame(c.line, &has_colon), c.frame) << c.line;
    EXPECT_EQ(has_colon, c.has_colon) << c.line;
  }
}

// The text may lie anywhere in the line, across the colon or in the frame number: "K:1" is found
// in "CLOCK:120".
TEST(IndexFile, MatchRule) {
  EXPECT_TRUE(IndexLineMatches("CLOCK:120", "12"));
  EXPECT_TRUE(IndexLineMatches("CLOCK:120", "clo"));
  EXPECT_TRUE(IndexLineMatches("CLOCK:120", "K:1"));
  EXPECT_FALSE(IndexLineMatches("CLOCK:120", "clocks"));
  // Only a to z are upper-cased; other bytes must match as they are.
  EXPECT_TRUE(IndexLineMatches("\x84T\x82:1", "\x84t\x82"));
  EXPECT_FALSE(IndexLineMatches("\x8ET:1", "\x84t"));
}

// Entries come unsorted and whole lines are ordered by unsigned byte. Thus "A1:5" precedes "A:5",
// as '1' is 0x31 and ':' is 0x3A, and 0x84 follows 'Z' (0x5A), where a signed comparison would put
// it first.
TEST(IndexFile, CreatesOrMergesKeepingEveryCopyInByteOrder) {
  struct Case {
    const char* name;
    std::vector<std::string> old_lines;  // empty: no index file yet
    std::vector<std::string> entries;
    std::vector<std::string> expected;
  } cases[] = {
      {"first session", {}, {"ZETA:2", "ALPHA:7", "ALPHA:12"}, {"ALPHA:12", "ALPHA:7", "ZETA:2"}},
      {"interleaved", {"B:1", "F:4"}, {"D:2", "A:3"}, {"A:3", "B:1", "D:2", "F:4"}},
      {"old lines outlast the new", {"B:1", "F:4"}, {"A:3"}, {"A:3", "B:1", "F:4"}},
      {"duplicate", {"K:5"}, {"K:5"}, {"K:5", "K:5"}},
      {"duplicates among the new", {"M:1"}, {"M:1", "A:1", "M:1"}, {"A:1", "M:1", "M:1", "M:1"}},
      {"colon orders after digits", {"AB:5"}, {"A:5", "A1:5"}, {"A1:5", "A:5", "AB:5"}},
      {"frame numbers compare as text", {"LOOP:9"}, {"LOOP:10"}, {"LOOP:10", "LOOP:9"}},
      {"high bytes last", {"\x84T:1"}, {"ZZ:1"}, {"ZZ:1", "\x84T:1"}},
  };
  for (const auto& c : cases) {
    TestPlatform tp;
    std::filesystem::create_directory(tp.Path("DOCS"));
    // Without old lines no file is written, so the call has to create the index.
    if (!c.old_lines.empty()) tp.WriteFile("DOCS/G.NDX", Lines(c.old_lines));
    EXPECT_EQ(WriteIndexFile(tp.platform().fs, "DOCS\\G.NDX", c.entries), 0) << c.name;
    EXPECT_EQ(tp.ReadFile("DOCS/G.NDX"), Lines(c.expected)) << c.name;
    EXPECT_FALSE(tp.Exists("DOCS/doc.idx")) << c.name;
  }
}

TEST(IndexFile, ALongLineSurvivesRepeatedMerges) {
  TestPlatform tp;
  const std::string long_line = std::string(60, 'T') + ":1234";
  ASSERT_EQ(long_line.size(), 65u);
  ASSERT_EQ(WriteIndexFile(tp.platform().fs, "L.NDX", {long_line}), 0);
  // Each round reads the long line back and writes it again, so a cut at any length below 65 would
  // show in the final file.
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(WriteIndexFile(tp.platform().fs, "L.NDX", {"A" + std::to_string(i) + ":1"}), 0);
  }
  EXPECT_EQ(tp.ReadFile("L.NDX"), Lines({"A0:1", "A1:1", "A2:1", long_line}));
  EXPECT_FALSE(tp.Exists("doc.idx"));
}

TEST(IndexFile, AFailedMergeLeavesTheOldIndexAsItWas) {
  const std::string old = Lines({"B:1", "F:4"});
  {
    // The temporary name is taken by a folder: the merge cannot even start.
    TestPlatform tp;
    tp.WriteFile("G.NDX", old);
    std::filesystem::create_directory(tp.Path("doc.idx"));
    EXPECT_NE(WriteIndexFile(tp.platform().fs, "G.NDX", {"A:3"}), 0);
    EXPECT_EQ(tp.ReadFile("G.NDX"), old);
  }
  {
    // The disk is full for the temporary file: writing fails midway.
    TestPlatform tp;
    tp.WriteFile("G.NDX", old);
    testing::FileFaults faults{tp.platform().fs};
    faults.FailWritesTo("doc.idx");
    std::vector<std::string> many;
    // These lines come to 22,890 bytes with their line ends.
    for (int i = 0; i < 2000; ++i) many.push_back("TERM" + std::to_string(i) + ":1");
    EXPECT_EQ(WriteIndexFile(tp.platform().fs, "G.NDX", many), 101);
    EXPECT_TRUE(faults.fired());
    EXPECT_EQ(tp.ReadFile("G.NDX"), old);
    EXPECT_FALSE(tp.Exists("doc.idx"));
  }
  // Root is not held to permission bits, so the merge would succeed there and the check would
  // fail.
  if (geteuid() != 0) {
    // A read-only folder.
    TestPlatform tp;
    std::filesystem::create_directory(tp.Path("RO"));
    tp.WriteFile("RO/G.NDX", old);
    std::filesystem::permissions(tp.Path("RO"), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    EXPECT_NE(WriteIndexFile(tp.platform().fs, "RO\\G.NDX", {"A:3"}), 0);
    // Write permission returns before the last check, so the folder's contents can be removed
    // afterwards whatever the outcome.
    std::filesystem::permissions(tp.Path("RO"), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    EXPECT_EQ(tp.ReadFile("RO/G.NDX"), old);
  }
}

}  // namespace
}  // namespace fv::docstore
