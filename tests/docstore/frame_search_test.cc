#include "docstore/frame_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docstore/frame_file.h"
#include "docstore/records.h"
#include "support/test_platform.h"

namespace fv::docstore {
namespace {

using testing::TestPlatform;
using Outcome = FrameSearchResult::Outcome;

constexpr int kAsMany = 1000;  // the line count is the number of lines given

FrameRecord Frame(std::vector<std::string> lines, int line_count = kAsMany) {
  FrameRecord f;
  for (size_t i = 0; i < lines.size(); ++i) f.lines[i] = lines[i];
  f.line_count = static_cast<int16_t>(line_count == kAsMany ? lines.size() : line_count);
  return f;
}

// A frame file of the given frames 1..n after the header frame; `patch` may change the bytes.
void WriteFrames(TestPlatform& tp, const std::vector<FrameRecord>& frames,
                 void (*patch)(std::string&) = nullptr) {
  std::string bytes;
  auto add = [&bytes](const FrameRecord& f) {
    const auto r = EncodeFrame(f);
    bytes.append(r.begin(), r.end());
  };
  add(HeaderFrame());
  for (const FrameRecord& f : frames) add(f);
  if (patch != nullptr) patch(bytes);
  tp.WriteFile("S.DOC", bytes);
}

FrameSearchResult Search(
    TestPlatform& tp, int32_t after, const std::string& text,
    const std::function<bool()>& stop = [] { return false; }) {
  FrameFile ff;
  EXPECT_EQ(ff.Open(tp.platform().fs, "S.DOC", false), 0);
  return SearchFrameText(ff, after, text, stop);
}

TEST(FrameSearchTest, FirstOccurrenceOfTheFirstFrameAndLineHoldingTheText) {
  TestPlatform tp;
  WriteFrames(tp, {
                      Frame({"nothing here", "This document"}),      // the header's text is skipped
                      Frame({"quack", "a quack quokka, a QUOKKA"}),  // a false start first
                      Frame({"page 5: Intro", "setup"}),
                      Frame({"xx", "old setup"}, 1),  // line 2 lies past the line count
                      Frame({"late Setup"}, 25),      // a damaged count reads as 20 lines
                      Frame({"setup hidden"}, -3),    // ... and a negative one as none
                  });
  struct Case {
    int32_t after;
    std::string text;
    Outcome outcome;
    int32_t frame;
    int row, col;
  } cases[] = {
      {0, "QUOKKA", Outcome::kFound, 2, 2, 9},
      {0, "THIS DOC", Outcome::kFound, 1, 2, 1},
      {0, "5: I", Outcome::kFound, 3, 1, 6},
      {0, "SETUP", Outcome::kFound, 3, 2, 1},
      {3, "SETUP", Outcome::kFound, 5, 1, 6},
      {5, "SETUP", Outcome::kNotFound, 0, 0, 0},
      {-4, "QUACK", Outcome::kFound, 2, 1, 1},
      {0, "quokka", Outcome::kNotFound, 0, 0, 0},  // the text must come upper-cased
      {0, std::string(81, 'X'), Outcome::kNotFound, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SCOPED_TRACE(c.after);
    const FrameSearchResult r = Search(tp, c.after, c.text);
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_EQ(r.frame, c.frame);
    EXPECT_EQ(r.row, c.row);
    EXPECT_EQ(r.col, c.col);
  }
}

TEST(FrameSearchTest, AKeyByteOnEveryPlaceStillGivesTheFirstOccurrence) {
  // "Z" is the rarest byte of "QUIZ", but these lines hold it 36 times each.
  const std::string zs = "z Z z Z z Z z Z z Z z Z z Z z Z z Z z Z z Z z Z z Z z Z z Z z Z z Z z Z";
  auto lines = [&zs](int n, std::vector<std::string> then) {
    std::vector<std::string> all(static_cast<size_t>(n), zs);
    all.insert(all.end(), then.begin(), then.end());
    return all;
  };
  TestPlatform tp;
  WriteFrames(tp, {
                      Frame(lines(20, {})),
                      Frame(lines(6, {zs + " quiz", zs + " QUIZ"})),
                      Frame(lines(4, {zs.substr(0, 40) + "Quiz" + zs.substr(0, 30), "QUIZ"})),
                      Frame({"quiz " + zs}),
                  });
  const struct {
    int32_t after;
    int32_t frame;
    int row, col;
  } cases[] = {{0, 2, 7, 73}, {2, 3, 5, 41}, {3, 4, 1, 1}};
  for (const auto& c : cases) {
    const FrameSearchResult r = Search(tp, c.after, "QUIZ");
    EXPECT_EQ(r.outcome, Outcome::kFound) << c.after;
    EXPECT_EQ(r.frame, c.frame) << c.after;
    EXPECT_EQ(r.row, c.row) << c.after;
    EXPECT_EQ(r.col, c.col) << c.after;
  }
  EXPECT_EQ(Search(tp, 4, "QUIZ").outcome, Outcome::kNotFound);
  EXPECT_EQ(Search(tp, 0, "Z Z Z Z").col, 1);
}

TEST(FrameSearchTest, OnlyTheBytesWithinALineCount) {
  // Line 1 stores "abcSETUP" but its length byte says 5: "abcSE"; line 2 is 80 bytes ending
  // in "SE" and line 3 starts with "TUP", which no line holds together.
  TestPlatform tp;
  WriteFrames(tp, {Frame({"abcSETUP", std::string(78, '.') + "SE", "TUP"})},
              [](std::string& bytes) { bytes[kFrameRecordSize] = 5; });
  for (const char* text : {"SETUP", "SET", "ABCSET", "SETU"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Search(tp, 0, text).outcome, Outcome::kNotFound);
  }
  const FrameSearchResult r = Search(tp, 0, "ABCSE");
  EXPECT_EQ(r.outcome, Outcome::kFound);
  EXPECT_EQ(r.col, 1);
  EXPECT_EQ(Search(tp, 0, "..SE").col, 77);
}

TEST(FrameSearchTest, TheKeyboardIsAskedAfterEveryLineWithoutAFind) {
  TestPlatform tp;
  std::vector<FrameRecord> frames(70, Frame({"a", "b", "c"}));  // more than one chunk
  frames[68] = Frame({"a", "b", "the end"});
  WriteFrames(tp, frames);

  int asked = 0;
  FrameSearchResult r = Search(tp, 0, "END", [&asked] { return ++asked < 0; });
  EXPECT_EQ(r.outcome, Outcome::kFound);
  EXPECT_EQ(r.frame, 69);
  EXPECT_EQ(asked, 68 * 3 + 2);

  asked = 0;
  r = Search(tp, 0, "END", [&asked] { return ++asked == 5; });
  EXPECT_EQ(r.outcome, Outcome::kStopped);
  EXPECT_EQ(r.frame, 2);  // the fifth line is line 2 of frame 2
  EXPECT_EQ(Search(tp, r.frame - 1, "END").frame, 69);
}

}  // namespace
}  // namespace fv::docstore
