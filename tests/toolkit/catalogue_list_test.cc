// The paged catalogue list: its pages, the typed selection, Esc and where the choice ends.
#include "toolkit/catalogue_list.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_platform.h"

namespace fv::toolkit {
namespace {

using fv::testing::TestPlatform;

// The callback that supplies the list's rows: Row(7) is "7. Doc 7". Inside the tests, tp.Row reads
// the screen instead.
std::string Row(int32_t n) { return CatalogueRowText(n, "Doc " + std::to_string(n)); }

class CatalogueListTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so tp must stay declared before ui, which is made from
  // its platform.
  CatalogueListTest() : ui(tp.platform()) { ui.InitScreen(); }
  // The count includes the header record, so 41 means 40 documents. Keys are appended to one
  // queue, so a script must be used up by its own call or the rest reaches the next one.
  ListChoice Choose(const char* keys, const ListPageStyle& style, int32_t count = 41) {
    tp.Keys(keys);
    return ChooseFromCatalogue(ui, count, Row, style);
  }
  TestPlatform tp;
  Ui ui;
};

// Page size, prompt, and whether a new page's prompt repeats what was typed before.
const ListPageStyle kEditStyle{18, "Select: ", false};
const ListPageStyle kReadStyle{18, "Select : ", true};

TEST_F(CatalogueListTest, FortyRecordsPageByEighteen) {
  // PgDn on the last page stays there, while PgUp from it lands on 1 to 18, not on 19 to 36. Up,
  // F1 and Home neither turn the page nor join the selection.
  struct Case {
    const char* keys;
    int first, last;
  } cases[] = {{"Enter", 1, 18},
               {"PgDn Enter", 19, 36},
               {"PgDn PgDn Enter", 37, 40},
               {"PgDn PgDn PgDn Enter", 37, 40},
               {"PgDn PgDn PgDn PgUp Enter", 1, 18},
               {"PgDn Up F1 Home Enter", 19, 36}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // Record 0 is the header; a catalogue of 40 documents has 41 records.
    const ListChoice choice = Choose(c.keys, kEditStyle);
    EXPECT_FALSE(choice.cancelled);
    EXPECT_EQ(choice.selection, "");
    const int shown = c.last - c.first + 1;
    for (int i = 0; i < shown; ++i) {
      const std::string n = std::to_string(c.first + i);
      EXPECT_EQ(tp.Row(3 + i), n + ". Doc " + n);
    }
    EXPECT_EQ(tp.Row(3 + shown), "");
    EXPECT_EQ(tp.Row(4 + shown), "Select:");
    EXPECT_EQ(tp.Row(5 + shown), "");
    // The position is relative to the body window, which starts at screen row 3. For 37 to 40,
    // four rows are shown, the prompt is on screen row 8 and end_row is 6; column 9 follows the
    // eight characters of the prompt.
    EXPECT_EQ(choice.end_col, 9);
    EXPECT_EQ(choice.end_row, 2 + shown);
  }
}

TEST_F(CatalogueListTest, SelectionIsKeptAcrossPagesAndShownAgainOnlyWhenEchoed) {
  // Backspace is no editing key here: it is part of the selection like any character.
  ListChoice choice = Choose("1 PgDn 2 Backspace Enter", kEditStyle);
  EXPECT_EQ(choice.selection, "12\b");
  EXPECT_EQ(tp.Row(22), "Select: 2\x08");
  EXPECT_EQ(choice.end_col, 11);
  EXPECT_EQ(choice.end_row, 20);

  choice = Choose("1 PgDn 2 Enter", kReadStyle);
  EXPECT_EQ(choice.selection, "12");
  EXPECT_EQ(tp.Row(22), "Select : 12");
  EXPECT_EQ(choice.end_col, 12);
}

TEST_F(CatalogueListTest, EscCancelsAndKeepsWhatWasTyped) {
  const ListChoice choice = Choose("7 Esc", kEditStyle);
  EXPECT_TRUE(choice.cancelled);
  EXPECT_EQ(choice.selection, "7");
}

TEST_F(CatalogueListTest, SelectionStopsAtTheEndOfThePromptRow) {
  // The prompt takes 9 columns and 70 digits fill up to column 79, so the cursor rests in column
  // 80 without wrapping; the other 20 digits are dropped.
  const ListChoice choice = Choose(("'" + std::string(90, '9') + "' Enter").c_str(), kReadStyle);
  EXPECT_EQ(choice.selection, std::string(70, '9'));
  EXPECT_EQ(tp.Row(22), "Select : " + std::string(70, '9'));
  EXPECT_EQ(tp.Row(23), "");
  EXPECT_EQ(choice.end_col, 80);
}

TEST_F(CatalogueListTest, ShorterPagesAndAHeaderOnlyCatalogue) {
  // Twenty records are 19 documents, so the second page of 16 holds only 17 to 19.
  ListChoice choice = Choose("PgDn Enter", ListPageStyle{16, "Link To : ", false}, 20);
  EXPECT_EQ(tp.Row(3), "17. Doc 17");
  EXPECT_EQ(tp.Row(5), "19. Doc 19");
  EXPECT_EQ(tp.Row(7), "Link To :");

  // With the header alone there are no rows: the blank line is screen row 3 and the prompt row 4.
  choice = Choose("PgDn Enter", kEditStyle, 1);
  EXPECT_EQ(tp.Row(3), "");
  EXPECT_EQ(tp.Row(4), "Select:");
  EXPECT_EQ(choice.end_row, 2);
}

TEST(CatalogueRowTextTest, LongDescriptionIsCutAtTheScreenEdge) {
  EXPECT_EQ(CatalogueRowText(7, "Guide"), "7. Guide");
  EXPECT_EQ(CatalogueRowText(12, "DELETED"), "12. DELETED");
  const std::string row = CatalogueRowText(123, std::string(100, 'd'));
  // The prefix "123. " takes 5 of the 80 columns, which leaves 75 for the description.
  EXPECT_EQ(row, "123. " + std::string(75, 'd'));
}

}  // namespace
}  // namespace fv::toolkit
