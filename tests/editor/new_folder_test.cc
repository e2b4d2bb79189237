// fvnew's folder: offered as ".\" (the installation itself) and stored relative to the
// installation when it lies inside it, with backslashes only, however it was typed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "docstore/catalogue.h"
#include "editor/editor.h"
#include "editor/editor_scenario.h"
#include "support/test_platform.h"

namespace fv::editor {
namespace {

using testing::TestPlatform;

docstore::CatalogueEntry Entry(const TestPlatform& tp, int32_t n) {
  const std::string cat = tp.ReadFile(docstore::kCatalogueName);
  return docstore::DecodeEntry(
      reinterpret_cast<const uint8_t*>(cat.data() + n * docstore::kCatalogueRecordSize));
}

TEST(NewFolderTest, AFolderInsideTheInstallationIsStoredRelativeToIt) {
  struct Case {
    std::string typed;  // a ReadField key script's text
    const char* stored;
    const char* frame_file;  // where the document lands, from the installation
  };
  TestPlatform probe;
  const Case cases[] = {
      {"", ".\\", "1.DOC"},  // the default taken as it is
      {probe.Path("DOCS"), "DOCS\\", "DOCS/1.DOC"},
      {probe.Path("DOCS/SUB") + "/", "DOCS\\SUB\\", "DOCS/SUB/1.DOC"},
      {"docs/sub", "DOCS\\SUB\\", "DOCS/SUB/1.DOC"},
      {"C:\\DOCS", "DOCS\\", "DOCS/1.DOC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    TestPlatform tp;
    std::filesystem::create_directories(tp.Path("DOCS/SUB"));
    // The test platforms differ in their folders: the host path is this one's.
    std::string typed = c.typed;
    if (typed.rfind(probe.dir(), 0) == 0) typed = tp.dir() + typed.substr(probe.dir().size());
    tp.Keys("'Guide' Enter " + (typed.empty() ? "" : "'" + typed + "' ") + "Enter F10 y");
    EXPECT_EQ(RunNew(tp.platform(), {}), 0) << tp.Screen();
    EXPECT_EQ(Entry(tp, 1).directory, c.stored);
    EXPECT_TRUE(tp.Exists(c.frame_file));
  }
}

}  // namespace
}  // namespace fv::editor
