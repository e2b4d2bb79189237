// The mouse in fvinfo, through its entry with scripted mouse events: the menu's lines, the
// rows of the document list, a click at a "Press A Key" message and at the y/n question, and
// --no-mouse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docinfo/docinfo.h"
#include "docinfo/info_scenario.h"
#include "docstore/catalogue.h"
#include "support/docstore_fixtures.h"
#include "support/test_platform.h"

namespace fv::docinfo {
namespace {

using testing::TestPlatform;

void InstallCatalogue(TestPlatform& t, int documents) {
  std::vector<docstore::CatalogueEntry> entries;
  for (int n = 1; n <= documents; ++n) {
    entries.push_back(testing::MakeEntry("Doc " + std::to_string(n), "DOCS\\", std::to_string(n)));
  }
  testing::WriteCatalogue(t, entries);
}

TEST(InfoMouseTest, AClickOnAMenuLineCarriesItOut) {
  struct Case {
    int row;  // body row of the line clicked
    const char* shown;
  };
  for (const Case& c : {Case{2, "Change Document Information"}, Case{3, "Import Document"},
                        Case{4, "Delete Document"}}) {
    TestPlatform t;
    InstallCatalogue(t, 3);
    // Any column of the line; the rows around the entries do nothing.
    InfoUntilIdle(
        t, "Click(3,3) Click(30,7) Click(5,8) Click(70," + std::to_string(BodyRow(c.row)) + ")");
    EXPECT_EQ(t.Row(1), c.shown);
    EXPECT_TRUE(t.mouse_enabled());
  }
  {
    // A right click leaves as Esc does.
    TestPlatform t;
    InstallCatalogue(t, 3);
    InfoToEnd(t, "Mouse(right,press,40,12)");
    EXPECT_TRUE(BlankScreen(t)) << t.Screen();
  }
}

TEST(InfoMouseTest, AClickOnARowOfTheListChoosesThatDocument) {
  {
    TestPlatform t;
    InstallCatalogue(t, 3);
    // Past the last row nothing is chosen; the second row asks about Doc 2, and a click at
    // the question answers nothing.
    InfoUntilIdle(t, "Click(12,6) Click(5,6) Click(5,7)");
    EXPECT_EQ(t.Row(1), "Delete Document");
    InfoUntilIdle(t, "Click(12,6) Click(5,6) Click(5,7) Click(5,4) Click(40,12)");
    EXPECT_EQ(t.Row(1), "Delete Doc 2 (y/n) ?");
    InfoToEnd(t, "Click(12,6) Click(5,6) Click(5,7) Click(5,4) Click(40,12) y");
    EXPECT_EQ(StoredEntry(t, 2).description, docstore::kDeleted);
    EXPECT_EQ(StoredEntry(t, 1).description, "Doc 1");
  }
  {
    // Change: the form opens on the record clicked.
    TestPlatform t;
    InstallCatalogue(t, 3);
    InfoUntilIdle(t, "Click(12,4) Click(5,5)");
    EXPECT_TRUE(t.ScreenHas("Description : Doc 3")) << t.Screen();
  }
}

TEST(InfoMouseTest, AClickAnswersPressAKey) {
  TestPlatform t;
  // No catalogue: the message waits for a key, and a click is one.
  InfoUntilIdle(t, "Click(12,4)");
  EXPECT_EQ(t.Row(1), "No Document Files In Use - Press A Key");
  TestPlatform u;
  InfoToEnd(u, "Click(12,4) Mouse(left,press,40,12)");
  EXPECT_TRUE(BlankScreen(u)) << u.Screen();
}

TEST(InfoMouseTest, WithoutTheMouseClicksDoNothing) {
  TestPlatform t;
  InstallCatalogue(t, 3);
  t.Keys("Click(12,6) 3 Click(5,4) '1' Enter n");
  EXPECT_EQ(RunInfo(t.platform(), {"--no-mouse"}), 0);
  EXPECT_FALSE(t.mouse_enabled());
  EXPECT_EQ(t.KeysLeft(), 0u);
  EXPECT_EQ(t.Row(1), "");
  TestPlatform u;
  InstallCatalogue(u, 3);
  u.env().Set("FV_MOUSE", "0");
  InfoUntilIdle(u, "Click(12,6)");
  EXPECT_FALSE(u.mouse_enabled());
  EXPECT_EQ(u.Row(1), kMenuTitle);
}

}  // namespace
}  // namespace fv::docinfo
