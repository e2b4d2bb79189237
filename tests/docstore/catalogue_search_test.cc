// The search over every document of a catalogue: which lines are finds, in which order, what
// a document that cannot be read does to the search, and stopping and going on.
#include "docstore/catalogue_search.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "docstore/catalogue.h"
#include "docstore/records.h"
#include "strings/strings.h"
#include "support/docstore_fixtures.h"
#include "support/test_platform.h"

namespace fv::docstore {
namespace {

using testing::FixtureDocument;
using testing::FixtureFrame;
using testing::TestPlatform;

using Place = std::tuple<int, int32_t, int, int>;  // record, frame, row, col

FixtureDocument Doc(const std::string& base, std::vector<FixtureFrame> frames) {
  FixtureDocument d;
  d.base_name = base;
  d.frames = std::move(frames);
  return d;
}

// Every find, and the faults as (record, code).
struct Outcome {
  std::vector<Place> hits;
  std::vector<std::string> lines;
  std::vector<std::pair<int, int>> faults;
};

Outcome SearchAll(TestPlatform& tp, const std::string& upper) {
  Catalogue catalogue;
  EXPECT_EQ(catalogue.OpenReadOnly(tp.platform().fs), 0);
  CatalogueSearch search(tp.platform().fs, catalogue, upper);
  Outcome o;
  while (true) {
    const CatalogueSearch::Step step = search.Next();
    if (step == CatalogueSearch::Step::kEnd) break;
    if (step == CatalogueSearch::Step::kFault) {
      o.faults.emplace_back(search.record(), search.fault_code());
      continue;
    }
    EXPECT_EQ(step, CatalogueSearch::Step::kHit);
    const CatalogueHit& h = search.hit();
    o.hits.emplace_back(h.record, h.frame, h.row, h.col);
    o.lines.emplace_back(search.line());
  }
  return o;
}

TEST(CatalogueSearchTest, FindsEachLineOnceAsTheReadersSearchMatches) {
  TestPlatform tp;
  const std::string link = testing::TextLinkMarkup("Setup");  // "\x11Setup\x10"
  FixtureFrame leftovers{{"no", "setup hidden below the line count"}, 1};
  FixtureDocument a = Doc("A", {{{"SetUp and setup again", "nothing", "x " + link}},
                                leftovers,
                                {{"", "", "", "", "", "", "", "", "", "",
                                  "", "", "", "", "", "", "", "", "", "last row SETUP"}}});
  FixtureDocument b = Doc("B", {{{"s\xE9tup", "SETUP\xFF"}}});
  testing::WriteCatalogue(
      tp, {testing::WriteDocument(tp, a, "First"), testing::MakeEntry(kDeleted, "", "B"),
           testing::WriteDocument(tp, b, "Second")});
  // The deleted record 2 names B's files too, and is not searched.
  const Outcome o = SearchAll(tp, "SETUP");
  EXPECT_EQ(o.hits, (std::vector<Place>{{1, 1, 1, 1}, {1, 1, 3, 4}, {1, 3, 20, 10}, {3, 1, 2, 1}}));
  EXPECT_EQ(o.lines[1], "x " + link);
  EXPECT_EQ(o.lines[3], "SETUP\xFF");
  EXPECT_TRUE(o.faults.empty());

  // Only a to z fold: a byte of the code page is itself; markers are part of the line.
  EXPECT_EQ(SearchAll(tp, "S\xE9TUP").hits, (std::vector<Place>{{3, 1, 1, 1}}));
  EXPECT_EQ(SearchAll(tp, "\x11SETUP\x10").hits, (std::vector<Place>{{1, 1, 3, 3}}));
  // A text no line holds, the empty text and one longer than a line find nothing.
  for (const std::string& t : {std::string("SETUPS X"), std::string(), std::string(81, 'A')}) {
    EXPECT_TRUE(SearchAll(tp, t).hits.empty()) << t;
  }
}

TEST(CatalogueSearchTest, BytesAfterALinesTextAreNoPartOfIt) {
  TestPlatform tp;
  FixtureDocument a = Doc("A", {{{"abc"}}, {{"zz"}}});
  testing::WriteCatalogue(tp, {testing::WriteDocument(tp, a, "A")});
  // Old text after line 1's length and in line 2's field, past the line count.
  std::string bytes = tp.ReadFile("A.DOC");
  const size_t frame1 = kFrameRecordSize;
  bytes.replace(frame1 + 1, 12, "abcKEYWORD  ");
  bytes.replace(frame1 + kFrameLineStride, 9, std::string("\x07KEYWORD", 8) + " ");
  tp.WriteFile("A.DOC", bytes);
  EXPECT_TRUE(SearchAll(tp, "KEYWORD").hits.empty());
  EXPECT_EQ(SearchAll(tp, "ABC").hits, (std::vector<Place>{{1, 1, 1, 1}}));
}

// Against the plain rule, line by line, on text of few distinct bytes (so that the probes meet
// often, at every place of the scan's blocks and pieces), with letters in both cases, bytes
// that differ from a letter by the case bit only ('@' '`' '[' '{'), and high bytes.
TEST(CatalogueSearchTest, AgreesWithTheRuleLineByLine) {
  TestPlatform tp;
  std::mt19937 rng(11);
  const std::string alphabet = "aAbB@`[{ \xC1\xE1";
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> length(0, 80), count(1, 20);
  std::vector<FixtureDocument> docs;
  for (int d = 0; d < 2; ++d) {
    std::vector<FixtureFrame> frames;
    for (int f = 0; f < 70; ++f) {
      FixtureFrame frame;
      for (int l = 0; l < 20; ++l) {
        std::string line(static_cast<size_t>(length(rng)), ' ');
        for (char& c : line) c = alphabet[pick(rng)];
        frame.lines.push_back(line);
      }
      frame.line_count = static_cast<int16_t>(count(rng));
      frames.push_back(frame);
    }
    docs.push_back(Doc("D" + std::to_string(d), frames));
  }
  testing::WriteCatalogue(
      tp, {testing::WriteDocument(tp, docs[0], "0"), testing::WriteDocument(tp, docs[1], "1")});
  for (const std::string typed : {"a", "ab", "B@", "`a", "[{", "a\xC1", "ABBA", "b a", "{[@`"}) {
    const std::string upper = strings::UpperCase(typed);
    std::vector<Place> expected;
    for (size_t d = 0; d < docs.size(); ++d) {
      for (size_t f = 0; f < docs[d].frames.size(); ++f) {
        const FixtureFrame& frame = docs[d].frames[f];
        for (int l = 0; l < frame.line_count; ++l) {
          const size_t at = strings::UpperCase(frame.lines[static_cast<size_t>(l)]).find(upper);
          if (at != std::string::npos) {
            expected.emplace_back(static_cast<int>(d) + 1, static_cast<int32_t>(f) + 1, l + 1,
                                  static_cast<int>(at) + 1);
          }
        }
      }
    }
    EXPECT_FALSE(expected.empty()) << typed;
    EXPECT_EQ(SearchAll(tp, upper).hits, expected) << typed;
  }
}

TEST(CatalogueSearchTest, ADocumentThatCannotBeSearchedIsToldAndTheOthersAreSearched) {
  TestPlatform tp;
  FixtureDocument good = Doc("GOOD", {{{"the word"}}});
  FixtureDocument text = Doc("TEXT", {{{"word"}}});
  FixtureDocument cut = Doc("CUT", {{{"word one"}}, {{"word two"}}});
  testing::WriteCatalogue(
      tp, {testing::MakeEntry("Missing", "", "GONE"), testing::WriteDocument(tp, text, "Text"),
           testing::WriteDocument(tp, cut, "Cut"), testing::WriteDocument(tp, good, "Good")});
  tp.WriteFile("TEXT.DOC", std::string(5000, 'w') + "word\r\n");
  // A frame file cut inside its last frame keeps the frames before it.
  const std::string cut_bytes = tp.ReadFile("CUT.DOC");
  tp.WriteFile("CUT.DOC", cut_bytes.substr(0, cut_bytes.size() - 100));
  const Outcome o = SearchAll(tp, "WORD");
  EXPECT_EQ(o.faults,
            (std::vector<std::pair<int, int>>{{1, 2}, {2, CatalogueSearch::kNotFrameFile}}));
  EXPECT_EQ(o.hits, (std::vector<Place>{{3, 1, 1, 1}, {4, 1, 1, 5}}));
}

TEST(CatalogueSearchTest, StopKeepsThePlaceAndTheSearchGoesOnFromIt) {
  TestPlatform tp;
  std::vector<FixtureFrame> frames;
  for (int f = 1; f <= 150; ++f) frames.push_back({{"frame " + std::to_string(f) + " hit"}});
  testing::WriteCatalogue(tp, {testing::WriteDocument(tp, Doc("A", frames), "A"),
                               testing::WriteDocument(tp, Doc("B", frames), "B")});
  Catalogue catalogue;
  ASSERT_EQ(catalogue.OpenReadOnly(tp.platform().fs), 0);
  CatalogueSearch search(tp.platform().fs, catalogue, "HIT");
  int asked = 0, stops = 0;
  std::vector<int32_t> frames_found;
  // Every other question answers "stop": between pieces of a file and between documents.
  const auto stop = [&] { return ++asked % 2 == 0; };
  while (true) {
    const CatalogueSearch::Step step = search.Next(stop);
    if (step == CatalogueSearch::Step::kEnd) break;
    if (step == CatalogueSearch::Step::kStopped) {
      ++stops;
      continue;
    }
    ASSERT_EQ(step, CatalogueSearch::Step::kHit);
    frames_found.push_back(search.hit().frame);
  }
  ASSERT_EQ(frames_found.size(), 300u);
  for (size_t i = 0; i < frames_found.size(); ++i) {
    EXPECT_EQ(frames_found[i], static_cast<int32_t>(i % 150) + 1) << i;
  }
  // Pieces of 64 frames, 3 a document: asked before every piece and between the documents
  // (13 questions), every stop answered by going on from the same place.
  EXPECT_EQ(asked, 13);
  EXPECT_EQ(stops, 6);
}

TEST(CatalogueSearchTest, AFindIsReadAgainFromItsPlace) {
  TestPlatform tp;
  testing::WriteCatalogue(
      tp, {testing::WriteDocument(tp, Doc("A", {{{"one", "two hit"}}, {{"hit three"}}}), "Alpha")});
  Catalogue catalogue;
  ASSERT_EQ(catalogue.OpenReadOnly(tp.platform().fs), 0);
  CatalogueHitReader reader(tp.platform().fs, catalogue);
  std::string description, line;
  EXPECT_TRUE(reader.Read({2, 1, 1, 1}, &description, &line));
  EXPECT_EQ(description, "Alpha");
  EXPECT_EQ(line, "hit three");
  EXPECT_TRUE(reader.Read({1, 1, 2, 5}, &description, &line));
  EXPECT_EQ(line, "two hit");
  // A frame, a line or a document no longer there reads as nothing.
  EXPECT_FALSE(reader.Read({3, 1, 1, 1}, &description, &line));
  EXPECT_FALSE(reader.Read({1, 1, 3, 1}, &description, &line));
  EXPECT_FALSE(reader.Read({1, 2, 1, 1}, &description, &line));
  EXPECT_EQ(line, "");
}

}  // namespace
}  // namespace fv::docstore
