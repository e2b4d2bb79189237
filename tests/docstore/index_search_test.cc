#include "docstore/index_search.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/test_platform.h"

namespace fv::docstore {
namespace {

using platform::DosFile;
using platform::OpenMode;
using testing::TestPlatform;

// What the search must give: lines read one by one from where the file stands, up to the
// first whose kept part (kIndexLineMax bytes) holds the text. The found line, then every line
// after it, tell both what was found and where the file was left standing.
std::vector<std::string> LineByLine(DosFile& f, const std::string& upper) {
  std::vector<std::string> out;
  std::string line;
  bool found = false;
  while (!found && f.ReadLine(&line, kIndexLineMax)) found = line.find(upper) != std::string::npos;
  out.push_back(found ? "found " + line : "not found");
  while (f.ReadLine(&line, kIndexLineMax)) out.push_back(line);
  return out;
}

std::vector<std::string> Searched(DosFile& f, const std::string& search) {
  std::vector<std::string> out;
  std::string line;
  out.push_back(FindIndexLine(f, search, &line) ? "found " + line : "not found");
  while (f.ReadLine(&line, kIndexLineMax)) out.push_back(line);
  return out;
}

void Compare(TestPlatform& tp, const std::string& bytes, const std::string& search,
             int64_t start = 0) {
  tp.WriteFile("T.NDX", bytes);
  DosFile a, b;
  ASSERT_EQ(a.Open(tp.platform().fs, "T.NDX", OpenMode::kRead), 0);
  ASSERT_EQ(b.Open(tp.platform().fs, "T.NDX", OpenMode::kRead), 0);
  a.Seek(start);
  b.Seek(start);
  std::string upper = search;
  for (char& c : upper) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
  const std::vector<std::string> want = LineByLine(a, upper);
  const std::vector<std::string> got = Searched(b, search);
  ASSERT_EQ(got.size(), want.size()) << search << " from " << start;
  for (size_t i = 0; i < want.size(); ++i) ASSERT_EQ(got[i], want[i]) << search << " line " << i;
}

TEST(IndexSearch, FindsWhatReadingLineByLineFinds) {
  TestPlatform tp;
  const std::string cut = std::string(250, 'P');  // the text across the cut at 255 bytes
  struct Case {
    std::string bytes, search;
  } cases[] = {
      {"ALPHA:1\r\nBETA:2\r\nBETA:3\r\n", "beta"},
      {"ALPHA:1\r\nCLOCK:120\r\n", "12"},   // the frame number is part of the line
      {"alpha:1\r\nALPHA:2\r\n", "alpha"},  // lines are compared as stored
      {"A:1\nB:2\rC:3\r\nD:4", "d"},        // every line end, none at the end
      {"A:1\r", "A:1"},
      {"X\r\n\r\nY\r\n", "Y"},
      {cut + "QUOKKA:1\r\n" + cut + "QUO:2\r\nQUOKKA:3\r\n", "quokka"},
      {cut + "QUOKA:1\r\nZ:2\r\n", "quoka"},  // ends exactly at the cut
      {cut + "QUOKAS:1\r\nZ:2\r\n", "quokas"},
      {"NONE:1\r\n", "zebra"},
      {"", "a"},
      {"A:1\r\nB:2\r\n", ""},  // an empty text is in the first line
      {std::string(300000, 'L') + "TERM\r\nTERM:2\r\n", "term"},  // a line longer than a read
      {"TERM" + std::string(300000, 'L') + "\r\nX\r\n", "term"},
      {std::string(300000, 'L') + "\rTERM:5\r\n", "term"},
  };
  for (const Case& c : cases) Compare(tp, c.bytes, c.search);

  // From where an earlier search left the file (the editor's next find).
  Compare(tp, "K:1\r\nK:2\r\nK:3\r\n", "k", 5);
}

TEST(IndexSearch, RandomFilesAndTexts) {
  TestPlatform tp;
  std::mt19937 rng(13);
  const std::vector<std::string> pieces = {
      "AB", "ABA", "B", ":", "1", "\r\n", "\n", "\r", " ", "ab", std::string(120, 'A')};
  const std::vector<std::string> texts = {"ABA", "BAB", "A:1", "AB", "B:", "AAAAAAAAAAAA"};
  for (int round = 0; round < 300; ++round) {
    std::string bytes;
    const int n = static_cast<int>(rng() % 400);
    for (int i = 0; i < n; ++i) bytes += pieces[rng() % pieces.size()];
    // A few files long enough for several reads.
    if (round % 50 == 0) bytes = std::string(600000, 'A') + "\r\n" + bytes;
    Compare(tp, bytes, texts[rng() % texts.size()],
            bytes.empty() ? 0 : static_cast<int64_t>(rng() % 3));
  }
}

}  // namespace
}  // namespace fv::docstore
