// Random and truncated bytes for every reader of the store's files: each must give a defined
// result or an IoError, never a crash or an endless read (run under the sanitizers).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "docstore/catalogue.h"
#include "docstore/config.h"
#include "docstore/frame_file.h"
#include "docstore/index_file.h"
#include "docstore/links.h"
#include "docstore/state_files.h"
#include "support/docstore_fixtures.h"
#include "support/test_platform.h"

namespace fv::docstore {
namespace {

using testing::TestPlatform;

// Source of damaged input with a fixed seed, so that a failing round can be repeated. All draws
// come from the one rng_, so adding or removing a draw in a test changes the input of its later
// rounds.
class Damage {
 public:
  explicit Damage(uint32_t seed) : rng_(seed) {}

  // Bytes biased towards the characters the parsers look at.
  std::string Bytes(size_t max_len) {
    static const char kSpecial[] = "#\r\n@|:0123456789 \x10\x11\xAE\xAF\xF0";
    std::string s(Below(max_len + 1), '\0');
    for (char& c : s) {
      // About one byte in three is drawn from all 256 values, the others from kSpecial. The - 1
      // leaves out the NUL that ends the literal.
      c = Below(3) == 0 ? static_cast<char>(Below(256)) : kSpecial[Below(sizeof kSpecial - 1)];
    }
    return s;
  }
  // A prefix of a good file, perhaps with some bytes flipped.
  std::string Truncated(const std::string& good) {
    // The + 1 lets the whole file come out as well as an empty one.
    std::string s = good.substr(0, Below(good.size() + 1));
    // Replaces up to three bytes. Bytes(1) may be empty, and then [0] reads the string's
    // terminating NUL, so the new byte is 0.
    for (size_t i = Below(4); i > 0 && !s.empty(); --i) s[Below(s.size())] = Bytes(1)[0];
    return s;
  }
  // Gives 0 to n - 1. Without the test for 0, n - 1 would wrap to the largest size_t and the
  // result could be any number.
  size_t Below(size_t n) {
    return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(rng_);
  }

 private:
  std::mt19937 rng_;
};

// Accepts a normal return or an IoError with a nonzero code; other exceptions go through and fail
// the test. An ASSERT inside f leaves just the lambda, so the test goes on with its next step.
template <typename F>
void Survives(F&& f) {
  try {
    f();
  } catch (const platform::IoError& err) {
    EXPECT_NE(err.code(), 0);
  }
}

constexpr int kRounds = 150;

TEST(DamagedFiles, CatalogueAndFrameFile) {
  TestPlatform tp;
  auto& fs = tp.platform().fs;
  testing::WriteCatalogue(
      tp, {testing::MakeEntry("A", "", "A"), testing::MakeEntry("DELETED", "", "B")});
  const std::string good_catalogue = tp.ReadFile("docfiles.fv");
  testing::WriteDocument(tp, {.base_name = "D", .frames = {{{"x"}}, {{"y"}}}});
  const std::string good_frames = tp.ReadFile("D.DOC");
  Damage d(1);
  for (int round = 0; round < kRounds; ++round) {
    // Odd rounds cut and alter a good file, even ones use random bytes. Up to 1500 bytes is room
    // for three whole records and a partial one.
    tp.WriteFile("docfiles.fv", round % 2 ? d.Truncated(good_catalogue) : d.Bytes(1500));
    Survives([&] {
      Catalogue c;
      ASSERT_EQ(c.Open(fs), 0);
      for (int32_t n = 0; n < c.Count(); ++n) (void)IsDeleted(c.Read(n));
      const int32_t free = RecordForNewDocument(c, fs);
      // Record 0 belongs to the header, so it must not be handed out even when the damaged file is
      // empty.
      EXPECT_GE(free, 1);
    });
    tp.WriteFile("D.DOC", round % 2 ? d.Truncated(good_frames) : d.Bytes(5000));
    Survives([&] {
      FrameFile ff;
      ASSERT_EQ(ff.Open(fs, "D.DOC", false), 0);
      const int32_t last = ff.LastFrame();
      for (int32_t n = 0; n <= last; ++n) (void)ff.Read(n);
      // A partial record may follow the last whole one, and it must not be read as a frame.
      EXPECT_THROW(ff.Read(last + 1), platform::IoError);
    });
    // The decoders get a bare pointer and no length. The 1630 bytes at the end guarantee a whole
    // frame record even when the random part is empty.
    const std::string raw = d.Bytes(1630) + std::string(1630, '\xFF');
    (void)DecodeFrame(reinterpret_cast<const uint8_t*>(raw.data()));
    (void)DecodeEntry(reinterpret_cast<const uint8_t*>(raw.data()));
  }
}

TEST(DamagedFiles, LinkAndLocationFiles) {
  TestPlatform tp;
  auto& fs = tp.platform().fs;
  testing::FixtureDocument doc{.base_name = "L", .frames = {{}, {}, {}}};
  doc.links = {{1, {TextLinkLine(1, "a", 2), ProgramLinkLine(1, "b", "c #")}},
               {3, {DocumentLinkLine(3, "Guide")}}};
  testing::WriteDocument(tp, doc);
  const std::string good_links = tp.ReadFile("L.LNK");
  Damage d(2);
  for (int round = 0; round < kRounds; ++round) {
    std::string bytes = round % 2 ? d.Truncated(good_links) : d.Bytes(800);
    if (round % 7 == 0) bytes += std::string(600, 'x');  // a line far over 255 characters
    tp.WriteFile("L.LNK", bytes);
    // Locations take four bytes each, so most lengths drawn here end in a partial record.
    tp.WriteFile("L.LOC", d.Bytes(30));
    Survives([&] { RebuildLocationFile(fs, "L.LNK", "L.LOC"); });
    EXPECT_LE(tp.ReadFile("L.LOC").size(), 30u);  // never grown by a wild source frame
    LinkFile lf;
    ASSERT_EQ(lf.Open(fs, "L.LNK"), 0);
    LocationFile loc;
    ASSERT_EQ(loc.Open(fs, "L.LOC", false), 0);
    // Both -1 and RecordCount() lie outside the file, and Read must still return an offset for
    // them, as nothing here catches an exception. The last step, RecordCount() + 1, uses a random
    // offset instead, which may fall inside a line or past the end.
    for (int32_t k = -1; k <= loc.RecordCount() + 1; ++k) {
      const int64_t offset = k == loc.RecordCount() + 1 ? d.Below(1000) : loc.Read(k);
      for (const auto& l : lf.FrameLinesEditor(offset)) EXPECT_LE(l.size(), kMaxLinkLine);
      for (const auto& l : lf.FrameLinesReader(offset, 50)) EXPECT_LE(l.size(), kMaxLinkLine);
      EXPECT_LE(lf.FrameLinesListing(offset, 50).size(), 50u);
    }
    const std::string line = d.Bytes(300);
    (void)SourceFrame(line);
    (void)LinkTarget(line);
    (void)DocumentDescription(line);
    // The positions run past the end of the line, so MarkedText also meets places where there is
    // no character.
    for (int pos = 0; pos <= static_cast<int>(line.size()) + 1; ++pos) {
      (void)FindDefinitionLine({line}, MarkedText(line, pos));
    }
  }
}

TEST(DamagedFiles, ConfigIndexAndStateFiles) {
  TestPlatform tp;
  auto& fs = tp.platform().fs;
  Damage d(3);
  for (int round = 0; round < kRounds; ++round) {
    tp.WriteFile("FV.CFG", d.Bytes(4));
    (void)ReadConfig(fs);

    const std::string old = d.Bytes(600);
    tp.WriteFile("I.NDX", old);
    const std::vector<std::string> entries = {d.Bytes(20), d.Bytes(20)};
    EXPECT_EQ(WriteIndexFile(fs, "I.NDX", entries), 0);
    EXPECT_FALSE(tp.Exists("doc.idx"));
    const std::string merged = tp.ReadFile("I.NDX");
    // Each of the two new entries is written with CR LF even when it is empty, which makes at
    // least 4 bytes.
    EXPECT_GE(merged.size(), 4u);
    for (const std::string& l : {old.substr(0, 100), entries[0]}) {
      (void)IndexLineFrame(l);
      (void)IndexLineMatches(l, entries[1]);
    }

    tp.WriteFile("history.1", d.Bytes(3000));
    if (round % 2) tp.WriteFile("links.1", d.Bytes(3000));
    std::vector<std::string> text(51), links(51);
    const int count = RestoreHistory(fs, 1, text, links, 50);
    // Even a history without usable contents counts as one entry, and 50 is the limit passed in.
    EXPECT_GE(count, 1);
    EXPECT_LE(count, 50);
    for (const auto& t : text) EXPECT_LE(t.size(), 80u);
    // Restoring uses the files up. If links.1 stayed, the even rounds would not test a history
    // without its links file.
    EXPECT_FALSE(tp.Exists("history.1"));
    EXPECT_FALSE(tp.Exists("links.1"));
  }
}

}  // namespace
}  // namespace fv::docstore
