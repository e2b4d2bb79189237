// fvedit's "Select: ": a choice that names no live document is refused beside it and asked
// for again; what ends the program shows its reason on row 24.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "docstore/catalogue.h"
#include "editor/editor.h"
#include "editor/editor_scenario.h"
#include "platform/program.h"
#include "support/docstore_fixtures.h"
#include "support/test_platform.h"

namespace fv::editor {
namespace {

using testing::TestPlatform;

// Record 1 a live document, 2 deleted, 3 a live one whose frame file is gone.
void InstallThree(TestPlatform& tp) {
  const docstore::CatalogueEntry live =
      InstallDocument(tp, {testing::FixtureFrame{{"Frame 1 text"}}});
  testing::WriteCatalogue(tp, {live, testing::MakeEntry(docstore::kDeleted, "", "2"),
                               testing::MakeEntry("Gone", "DOCS\\", "BIRDS")});
}

TEST(EditChoiceTest, AChoiceThatNamesNoLiveDocumentIsAskedForAgain) {
  struct Case {
    const char* typed;
    const char* reason;
  } cases[] = {
      {"2", "Document Is Deleted"}, {"0", "No Such Document"},  {"x", "No Such Document"},
      {"4", "No Such Document"},    {"12", "No Such Document"}, {"1x", "No Such Document"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const std::string keys = "'" + std::string(c.typed) + "' Enter";
    TestPlatform tp;
    InstallThree(tp);
    tp.Keys(keys);
    EXPECT_THROW(RunEdit(tp.platform(), {}), testing::ScriptExhausted);
    // The list and its prompt stay; the reason stands after the selection and two blanks.
    EXPECT_EQ(tp.Row(1), "Choose a Document to Edit");
    EXPECT_EQ(tp.Row(7), "Select: " + std::string(c.typed) + "  " + c.reason) << tp.Screen();
    EXPECT_EQ(tp.beeps(), 1);
    EXPECT_EQ(tp.CursorCol(), 9);
    EXPECT_EQ(tp.CursorRow(), 7);

    // The next key starts a new selection on a clean prompt, and a right one opens.
    TestPlatform again;
    InstallThree(again);
    again.Keys(keys + " '1'");
    EXPECT_THROW(RunEdit(again.platform(), {}), testing::ScriptExhausted);
    EXPECT_EQ(again.Row(7), "Select: 1");
    TestPlatform opens;
    InstallThree(opens);
    opens.Keys(keys + " '1' Enter");
    EXPECT_THROW(RunEdit(opens.platform(), {}), testing::ScriptExhausted);
    EXPECT_EQ(BodyRow(opens, 1), "Frame 1 text") << opens.Screen();
  }
}

TEST(EditChoiceTest, EscOrAnEmptySelectionStillEnds) {
  for (const char* keys : {"Esc", "Enter", "'2' Enter Esc", "'2' Enter Enter"}) {
    SCOPED_TRACE(keys);
    TestPlatform tp;
    InstallThree(tp);
    tp.Keys(keys);
    EXPECT_EQ(RunEdit(tp.platform(), {}), 0);
    EXPECT_EQ(tp.KeysLeft(), 0u);
    EXPECT_EQ(tp.Row(1), "");
  }
}

TEST(EditChoiceTest, AFrameFileThatCannotBeOpenedShowsItsNameOnRow24) {
  TestPlatform tp;
  InstallThree(tp);
  tp.Keys("'3' Enter");
  EXPECT_THROW(RunEdit(tp.platform(), {}), testing::ScriptExhausted);
  EXPECT_EQ(tp.Row(7), "Select: 3Path Not Found - Press A Key");
  EXPECT_EQ(tp.Row(24), "DOCS\\BIRDS.DOC: no such folder");
  TestPlatform ended;
  InstallThree(ended);
  std::filesystem::create_directories(ended.Path("DOCS"));
  ended.Keys("'3' Enter x");
  platform::TakeEndReports();
  EXPECT_EQ(RunEdit(ended.platform(), {}), 0);
  EXPECT_EQ(platform::TakeEndReports(), std::vector<std::string>{"DOCS\\BIRDS.DOC: no such file"});
  EXPECT_EQ(ended.Row(24), "");
}

}  // namespace
}  // namespace fv::editor
