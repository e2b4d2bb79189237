// The frame-at-a-time decompile takes a frame only when its source compiles back to the
// frame's own definition lines without an error; a frame whose source would not is left to
// the whole-document path, which says so. Written a frame at a time or whole, the source and
// its warnings are the same.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "docstore/catalogue.h"
#include "docstore/links.h"
#include "docstore/records.h"
#include "source/source.h"
#include "support/docstore_fixtures.h"
#include "support/test_platform.h"

namespace fv::source {
namespace {

using testing::FixtureDocument;
using testing::TestPlatform;

DocumentFiles Fixture(TestPlatform& tp, const FixtureDocument& doc) {
  const docstore::CatalogueEntry e = testing::WriteDocument(tp, doc);
  return {docstore::FrameFilePath(e), e.directory + e.base_name + ".LNK",
          e.directory + e.base_name + ".LOC", e.directory + e.base_name + ".NDX"};
}

TEST(DecompileCheckTest, FramesWhoseSourceDoesNotCompileBackAreLeftToTheWholePath) {
  // Frames before and after in more than one chunk of frame records, so that the frame
  // refused is neither the first nor the last read.
  constexpr int32_t kFrames = 700, kF = 601;
  const std::string run = testing::ProgramLinkMarkup("Run"), go = testing::TextLinkMarkup("Go");
  const std::string number = std::to_string(kF);
  struct Case {
    const char* name;
    std::string line;                // frame 1's only line
    std::vector<std::string> group;  // frame 1's definition lines
  } cases[] = {
      // Written inline: {Run|!...} with the command's byte, which the compiler refuses.
      {"a command with a carriage return", run, {docstore::ProgramLinkLine(kF, "Run", "ls\rx")}},
      {"a command with a line feed", run, {docstore::ProgramLinkLine(kF, "Run", "ls\nx")}},
      {"an inline definition line of 256 characters",
       run,
       {docstore::ProgramLinkLine(kF, "Run", std::string(256 - 9, 'c'))}},
      // Written as @link lines: the group is not what the frame's links give.
      {"a definition line with a line feed",
       go,
       {docstore::TextLinkLine(kF, "Go", 2), number + "@stray\nbytes"}},
      {"a definition line of 256 characters",
       go,
       {docstore::TextLinkLine(kF, "Go", 2), number + "@" + std::string(252, 'y')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPlatform tp;
    FixtureDocument doc;
    doc.base_name = "Q";
    for (int k = 0; k < kFrames; ++k) doc.frames.push_back({{"frame text"}});
    doc.frames[kF - 1].lines = {c.line};
    doc.links[kF] = c.group;
    const DocumentFiles files = Fixture(tp, doc);
    const DecompileResult whole = Decompile(tp.platform().fs, files, nullptr);
    ASSERT_FALSE(whole.warnings.empty());
    EXPECT_NE(whole.warnings.back().find("does not compile back"), std::string::npos)
        << whole.warnings.back();
    std::ostringstream out;
    const std::vector<std::string> warnings = DecompileTo(tp.platform().fs, files, nullptr, out);
    EXPECT_EQ(warnings, whole.warnings);
    EXPECT_EQ(out.str(), whole.source);
  }
}

// Frames of random text with links, and groups made of their links' lines, commands and
// stray lines of random bytes, line ends among them: whichever way each frame goes, the
// source written a frame at a time is the whole-document path's.
TEST(DecompileCheckTest, RandomGroupsGiveTheSourceOfTheWholePath) {
  std::mt19937 random(21);
  const std::string alphabet = std::string("ab =|!{}\\@19\r\n") + "\x10\x11\xAE\xAF\xF0";
  auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
  auto bytes = [&](size_t longest) {
    std::string out(pick(longest + 1), ' ');
    for (char& c : out) c = alphabet[pick(alphabet.size())];
    return out;
  };
  int whole_path = 0;
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    TestPlatform tp;
    FixtureDocument doc;
    doc.base_name = "R";
    for (int32_t f = 1; f <= 3; ++f) {
      std::string line;
      std::vector<std::string> group;
      for (int k = 0; k < 3; ++k) {
        const std::string text = pick(3) == 0 ? bytes(4) : std::string("ab").substr(0, pick(3));
        switch (pick(4)) {
          case 0:
            line += testing::TextLinkMarkup(text);
            group.push_back(docstore::TextLinkLine(f, text, static_cast<int32_t>(pick(5))));
            break;
          case 1:
            line += testing::ProgramLinkMarkup(text);
            group.push_back(docstore::ProgramLinkLine(
                f, text, pick(8) == 0 ? std::string(250, 'c') : bytes(6)));
            break;
          case 2:
            line += testing::DocumentLinkMarkup(text);
            group.push_back(docstore::DocumentLinkLine(f, text));
            break;
          default:
            line += bytes(5);
        }
      }
      if (pick(4) == 0) group.push_back(std::to_string(f) + "@" + bytes(8));
      if (pick(6) == 0) group.clear();
      doc.frames.push_back({{line.substr(0, 80)}});
      if (!group.empty()) doc.links[f] = group;
    }
    const DocumentFiles files = Fixture(tp, doc);
    const DecompileResult whole = Decompile(tp.platform().fs, files, nullptr);
    whole_path += whole.warnings.empty() ? 0 : 1;
    std::ostringstream out;
    EXPECT_EQ(DecompileTo(tp.platform().fs, files, nullptr, out), whole.warnings);
    EXPECT_EQ(out.str(), whole.source);
  }
  // Both ways are taken.
  EXPECT_GT(whole_path, 10);
  EXPECT_LT(whole_path, 290);
}

}  // namespace
}  // namespace fv::source
