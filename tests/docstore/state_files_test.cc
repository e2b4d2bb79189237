#include "docstore/state_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_platform.h"

namespace fv::docstore {
namespace {

using testing::TestPlatform;

constexpr int kMax = 50;

std::vector<std::string> Empty() { return std::vector<std::string>(kMax + 1); }

TEST(StateFiles, AThreeEntryHistoryIsFourLinesAndComesBackTheSame) {
  TestPlatform tp;
  std::vector<std::string> text = Empty(), links = Empty();
  text[1] = "\x11Intro";
  text[2] = "\xAERun it";
  text[3] = "\x11" "Back";
  links[1] = "1@\x11Intro|7";
  links[2] = "7@\xAERun it|ls";
  links[3] = "7@\x11" "Back|1";
  SaveHistory(tp.platform().fs, 1, text, links, 4);
  EXPECT_EQ(tp.ReadFile("history.1"), "\x11Intro\r\n\xAERun it\r\n\x11" "Back\r\n\r\n");
  EXPECT_EQ(tp.ReadFile("links.1"), "1@\x11Intro|7\r\n7@\xAERun it|ls\r\n7@\x11" "Back|1\r\n\r\n");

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
  for (int i = 0; i < 70; ++i) many += std::string(100, static_cast<char>('A' + i % 26)) + "\r\n";
  tp.WriteFile("history.3", many);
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

}  // namespace
}  // namespace fv::docstore
