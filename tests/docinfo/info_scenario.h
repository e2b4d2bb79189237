// What the fvinfo and form tests share: runs of fvinfo on a key script, and the catalogue as
// stored afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include "docinfo/docinfo.h"
#include "docstore/catalogue.h"
#include "docstore/records.h"
#include "support/docstore_fixtures.h"
#include "support/test_platform.h"

namespace fv::docinfo {

// Screen row of body row n.
constexpr int BodyRow(int n) { return n + 2; }

// fvinfo to its end; the script must hold every key it reads.
inline void InfoToEnd(testing::TestPlatform& tp, std::string_view keys) {
  tp.Keys(keys);
  EXPECT_EQ(RunInfo(tp.platform(), {}), 0) << tp.Screen();
  EXPECT_EQ(tp.KeysLeft(), 0u) << tp.Screen();
}

// fvinfo until it waits for a key the script does not hold.
inline void InfoUntilIdle(testing::TestPlatform& tp, std::string_view keys) {
  tp.Keys(keys);
  EXPECT_THROW(RunInfo(tp.platform(), {}), testing::ScriptExhausted) << tp.Screen();
}

inline int32_t StoredCount(const testing::TestPlatform& tp) {
  return static_cast<int32_t>(tp.ReadFile(docstore::kCatalogueName).size() /
                              docstore::kCatalogueRecordSize);
}

inline docstore::CatalogueEntry StoredEntry(const testing::TestPlatform& tp, int32_t n) {
  const std::string bytes = tp.ReadFile(docstore::kCatalogueName);
  const size_t at = static_cast<size_t>(n) * docstore::kCatalogueRecordSize;
  if (bytes.size() < at + docstore::kCatalogueRecordSize) {
    ADD_FAILURE() << "no record " << n;
    return {};
  }
  return docstore::DecodeEntry(reinterpret_cast<const uint8_t*>(bytes.data() + at));
}

// The names of the files in a folder of the installation.
inline std::set<std::string> FilesIn(const testing::TestPlatform& tp, std::string_view rel) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(tp.Path(rel))) {
    names.insert(e.path().filename().string());
  }
  return names;
}

inline bool BlankScreen(const testing::TestPlatform& tp) {
  for (int row = 1; row <= 25; ++row) {
    if (!tp.Row(row).empty()) return false;
  }
  return true;
}

}  // namespace fv::docinfo
