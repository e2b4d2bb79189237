// What the editor's scenario tests share: a catalogued document to edit, ways to run fvedit
// and fvnew on a key script, and the stored frames and link files afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "docstore/records.h"
#include "editor/editor.h"
#include "support/docstore_fixtures.h"
#include "support/test_platform.h"

namespace fv::editor {

constexpr uint8_t kNormal = 0x07, kReverse = 0x70;

// `key` n times, as a key script.
inline std::string Repeat(const std::string& key, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += key + " ";
  return out;
}

// The document "1" (files 1.DOC, 1.LNK, 1.LOC in the installation folder) as record 1 of a
// fresh catalogue, with the given frames, link groups and start frame.
inline docstore::CatalogueEntry InstallDocument(
    testing::TestPlatform& tp, std::vector<testing::FixtureFrame> frames,
    std::map<int32_t, std::vector<std::string>> links = {}, int32_t start_frame = 1) {
  testing::FixtureDocument doc;
  doc.base_name = "1";
  doc.frames = std::move(frames);
  doc.links = std::move(links);
  docstore::CatalogueEntry e = testing::WriteDocument(tp, doc, "Test Document", start_frame);
  testing::WriteCatalogue(tp, {e});
  return e;
}

// fvedit on record 1 ("1 Enter" comes first) until it waits for a key the script does not
// hold: the screen then shows what the author sees at that moment.
inline void EditUntilIdle(testing::TestPlatform& tp, std::string_view keys) {
  tp.Keys("1 Enter");
  tp.Keys(keys);
  EXPECT_THROW(RunEdit(tp.platform(), {}), testing::ScriptExhausted) << tp.Screen();
}

// fvedit on record 1 to its end (the script must quit, e.g. with "F10 y").
inline void EditToEnd(testing::TestPlatform& tp, std::string_view keys) {
  tp.Keys("1 Enter");
  tp.Keys(keys);
  EXPECT_EQ(RunEdit(tp.platform(), {}), 0) << tp.Screen();
  EXPECT_EQ(tp.KeysLeft(), 0u) << tp.Screen();
}

// Frame n of a frame file in the installation folder, as stored.
inline docstore::FrameRecord StoredFrame(const testing::TestPlatform& tp, int32_t n,
                                         std::string_view file = "1.DOC") {
  const std::string bytes = tp.ReadFile(file);
  const size_t at = static_cast<size_t>(n) * docstore::kFrameRecordSize;
  if (bytes.size() < at + docstore::kFrameRecordSize) {
    ADD_FAILURE() << "no frame " << n << " in " << file;
    return {};
  }
  return docstore::DecodeFrame(reinterpret_cast<const uint8_t*>(bytes.data() + at));
}

// The location records of a location file.
inline std::vector<int32_t> StoredLocations(const testing::TestPlatform& tp,
                                            std::string_view file = "1.LOC") {
  const std::string bytes = tp.ReadFile(file);
  std::vector<int32_t> out;
  for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
    out.push_back(docstore::DecodeInt32(reinterpret_cast<const uint8_t*>(bytes.data() + i)));
  }
  return out;
}

// The bottom row of frame n with `middle` from column 19.
inline std::string BottomRow(int32_t n, const std::string& middle) {
  std::string row = "Frame: " + std::to_string(n);
  row.resize(18, ' ');
  row += middle;
  row.resize(69, ' ');
  return row + "ESC = Menu";
}

// The bottom row while editing frame n: its number, the editing keys, "ESC = Menu".
inline std::string EditingBottomRow(int32_t n) {
  return BottomRow(n, "F1 Help \xFA F4 Link \xFA Ctrl-Enter New Frame");
}

// Row `row` of the body window (screen row row + 2), without trailing blanks.
inline std::string BodyRow(const testing::TestPlatform& tp, int row) { return tp.Row(row + 2); }

}  // namespace fv::editor
