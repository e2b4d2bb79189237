// A document whose maker died after writing its entry is taken back by the next program; one
// whose maker still works is left alone.
#include "docstore/registration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docstore/catalogue.h"
#include "docstore/records.h"
#include "support/docstore_fixtures.h"
#include "support/test_platform.h"

namespace fv::docstore {
namespace {

using testing::MakeEntry;
using testing::TestPlatform;

constexpr size_t kEntry = kCatalogueRecordSize;

// Files a conversion of `base` into DOCS would have made, half-written.
void HalfMade(TestPlatform& tp, const std::string& base) {
  tp.WriteFile("DOCS/" + base + ".DOC", std::string(1000, 'x'));
  tp.WriteFile("DOCS/" + base + ".LNK", "0\r\n");
  tp.WriteFile("DOCS/" + base + ".LOC", std::string(8, '\0'));
  tp.WriteFile("DOCS/FV00BEEF.TMP", "");
}

// The state a killed conversion leaves: its entry at `record` and the marker nobody holds.
void Abandoned(TestPlatform& tp, int32_t record, const CatalogueEntry& entry) {
  const auto bytes = EncodeEntry(entry);
  std::string cat = tp.ReadFile("docfiles.fv");
  cat.resize(std::max(cat.size(), (record + 1) * kEntry));
  cat.replace(record * kEntry, kEntry, std::string(bytes.begin(), bytes.end()));
  tp.WriteFile("docfiles.fv", cat);
  tp.WriteFile(RegistrationMarkerName(record), EncodeMarker({entry, "FV00BEEF.TMP"}));
}

TEST(Registration, AnEntryWhoseMakerDiedIsTakenBackWithItsFiles) {
  const CatalogueEntry alpha = MakeEntry("Alpha", "DOCS\\", "ALPHA");
  const CatalogueEntry gamma = MakeEntry("Gamma", "DOCS\\", "GAMMA");
  struct Case {
    const char* what;
    int32_t record;  // where the killed run wrote its entry
    size_t records_after;
    bool deleted_after;
  } cases[] = {
      {"appended: the catalogue is cut back", 2, 2, false},
      {"a reused record: marked deleted again", 1, 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestPlatform tp;
    testing::WriteCatalogue(tp, {MakeEntry(kDeleted, "DOCS\\", "OLD"), alpha});
    if (c.record == 2) testing::WriteCatalogue(tp, {alpha});
    HalfMade(tp, "GAMMA");
    tp.WriteFile("DOCS/ALPHA.DOC", "alpha");
    Abandoned(tp, c.record, gamma);

    EXPECT_EQ(WithdrawAbandonedDocuments(tp.platform().fs), 1);
    const std::string cat = tp.ReadFile("docfiles.fv");
    ASSERT_EQ(cat.size(), c.records_after * kEntry);
    if (c.deleted_after) {
      EXPECT_TRUE(
          IsDeleted(DecodeEntry(reinterpret_cast<const uint8_t*>(cat.data()) + c.record * kEntry)));
    }
    for (const char* gone : {"DOCS/GAMMA.DOC", "DOCS/GAMMA.LNK", "DOCS/GAMMA.LOC",
                             "DOCS/FV00BEEF.TMP", "FVCONV.1", "FVCONV.2"}) {
      EXPECT_FALSE(tp.Exists(gone)) << gone;
    }
    EXPECT_EQ(tp.ReadFile("DOCS/ALPHA.DOC"), "alpha");
    // Nothing is left to take back.
    EXPECT_EQ(WithdrawAbandonedDocuments(tp.platform().fs), 0);
  }
}

TEST(Registration, AMakerThatStillWorksIsLeftAlone) {
  TestPlatform tp;
  testing::WriteCatalogue(tp, {});
  const CatalogueEntry gamma = MakeEntry("Gamma", "DOCS\\", "GAMMA");
  HalfMade(tp, "GAMMA");
  const std::string before = tp.ReadFile("docfiles.fv");
  {
    RegistrationMarker marker;
    marker.Make(tp.platform().fs, 1, {gamma, "FV00BEEF.TMP"});
    ASSERT_TRUE(marker.held());
    Abandoned(tp, 1, gamma);  // the entry as its maker writes it next
    EXPECT_EQ(WithdrawAbandonedDocuments(tp.platform().fs), 0);
    EXPECT_EQ(tp.ReadFile("docfiles.fv").size(), 2 * kEntry);
    EXPECT_TRUE(tp.Exists("DOCS/GAMMA.DOC"));
    marker.Drop(tp.platform().fs);
    EXPECT_FALSE(tp.Exists("FVCONV.1"));
  }
  // Dropped: the document is whole and stays.
  EXPECT_EQ(WithdrawAbandonedDocuments(tp.platform().fs), 0);
  EXPECT_EQ(tp.ReadFile("docfiles.fv").size(), 2 * kEntry);
  // A marker left without Drop (its maker gone) is taken back.
  {
    RegistrationMarker marker;
    marker.Make(tp.platform().fs, 1, {gamma, ""});
  }
  EXPECT_EQ(WithdrawAbandonedDocuments(tp.platform().fs), 1);
  EXPECT_EQ(tp.ReadFile("docfiles.fv"), before);
}

TEST(Registration, ARecordChangedSinceKeepsItsEntryAndFiles) {
  TestPlatform tp;
  const CatalogueEntry gamma = MakeEntry("Gamma", "DOCS\\", "GAMMA");
  // The run died before its entry reached the disk; another program then took the record.
  testing::WriteCatalogue(tp, {MakeEntry("Other", "DOCS\\", "GAMMA")});
  HalfMade(tp, "GAMMA");
  tp.WriteFile(RegistrationMarkerName(1), EncodeMarker({gamma, "FV00BEEF.TMP"}));
  const std::string before = tp.ReadFile("docfiles.fv");
  EXPECT_EQ(WithdrawAbandonedDocuments(tp.platform().fs), 0);
  EXPECT_EQ(tp.ReadFile("docfiles.fv"), before);
  EXPECT_TRUE(tp.Exists("DOCS/GAMMA.DOC"));
  EXPECT_FALSE(tp.Exists("DOCS/FV00BEEF.TMP"));  // never a document's file
  EXPECT_FALSE(tp.Exists("FVCONV.1"));
}

TEST(Registration, MarkersThatNameOtherFilesAreNoMarkers) {
  const auto entry = EncodeEntry(MakeEntry("Gamma", "DOCS\\", "GAMMA"));
  const std::string record(entry.begin(), entry.end());
  const struct {
    std::string bytes;
    bool valid;
  } cases[] = {
      {record, true},
      {record + "FV00BEEF.TMP\r\n", true},
      {record.substr(0, kEntry - 1), false},
      {record + "FV00BEEF.TMP", false},
      {record + "..\\PASSWD\r\n", false},
      {record + "FV0/BEEF.TMP\r\n", false},
      {record + "FV00BEEF.DOC\r\n", false},
  };
  for (const auto& c : cases) {
    MarkerContent content;
    EXPECT_EQ(DecodeMarker(c.bytes, &content), c.valid) << c.bytes.substr(kEntry);
  }
  // A marker that reads as none is dropped; the catalogue is not touched.
  TestPlatform tp;
  testing::WriteCatalogue(tp, {MakeEntry("Gamma", "DOCS\\", "GAMMA")});
  HalfMade(tp, "GAMMA");
  tp.WriteFile("FVCONV.1", record + "..\\..\\ETC\\X\r\n");
  EXPECT_EQ(WithdrawAbandonedDocuments(tp.platform().fs), 0);
  EXPECT_EQ(tp.ReadFile("docfiles.fv").size(), 2 * kEntry);
  EXPECT_TRUE(tp.Exists("DOCS/GAMMA.DOC"));
  EXPECT_FALSE(tp.Exists("FVCONV.1"));
}

}  // namespace
}  // namespace fv::docstore
