// The list of a search's finds as a program other than the reader drives it: how far it has
// the search look, a long line's find kept in sight, and a click choosing a row.
#include "toolkit/found_list.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_platform.h"

namespace fv::toolkit {
namespace {

using fv::testing::TestPlatform;
using Action = FoundList::Action;

constexpr uint8_t kNormal = 0x07, kReverse = 0x70;

// `total` finds: "find" at column 5 of "the find N"; counts how many it was asked for.
struct Finds : FoundSource {
  explicit Finds(size_t n) : total(n) {}
  Step FindMore(const std::function<bool()>&) override {
    if (found == total) return Step::kEnd;
    ++found;
    return Step::kFound;
  }
  size_t size() const override { return found; }
  FoundRow Row(size_t i) override {
    const std::string n = std::to_string(i + 1);
    return {"Doc", static_cast<int32_t>(i + 1), line.empty() ? "the find " + n : line, 5, 4};
  }
  size_t total;
  size_t found = 0;
  std::string line;
};

TEST(FoundListTest, LooksOnlyAsFarAsThePageAndChoosesTheRowClicked) {
  TestPlatform tp;
  Ui ui(tp.platform());
  Finds finds(50);
  FoundList list(ui, finds, "find");
  ASSERT_TRUE(list.Open());
  EXPECT_EQ(finds.found, 20u);
  EXPECT_EQ(tp.Row(1), "20 Found So Far For find - Enter Reads, Esc Returns");
  EXPECT_EQ(tp.Row(3).substr(0, 40), "Doc                          1  the find");
  EXPECT_EQ(tp.Attr(1, 3), kReverse);
  // The find of a row in reverse: columns 37 to 40 ("find"), after the 32 of the place.
  EXPECT_EQ(tp.Attr(37, 4), kReverse);
  EXPECT_EQ(tp.Attr(36, 4), kNormal);

  // A click chooses the row under it; a row without a find, or outside the list, nothing.
  EXPECT_EQ(list.Click(5), Action::kChoose);
  EXPECT_EQ(list.selected(), 4u);
  EXPECT_EQ(tp.Attr(1, 7), kReverse);
  EXPECT_EQ(tp.Attr(1, 3), kNormal);
  EXPECT_EQ(list.Click(21), Action::kNone);
  EXPECT_EQ(list.Click(0), Action::kNone);

  EXPECT_EQ(list.Key(0, platform::scan::kPgDn), Action::kNone);
  EXPECT_EQ(finds.found, 40u);
  EXPECT_EQ(list.selected(), 24u);
  EXPECT_EQ(list.Key(0, platform::scan::kPgDn), Action::kNone);
  EXPECT_EQ(finds.found, 50u);
  EXPECT_EQ(tp.Row(1), "50 Found For find - Enter Reads, Esc Returns");
  EXPECT_EQ(list.Click(10), Action::kChoose);
  EXPECT_EQ(list.selected(), 49u);
  EXPECT_EQ(list.Click(11), Action::kNone);  // past the last find
  EXPECT_EQ(list.Key(platform::ch::kEnter, 0), Action::kChoose);
  EXPECT_EQ(list.Key(platform::ch::kEsc, 0), Action::kClose);
}

TEST(FoundListTest, AFindPastTheRoomForTheLineIsShownWithTheTextBeforeIt) {
  TestPlatform tp;
  Ui ui(tp.platform());
  // The find at column 70 of an 80-column line: 48 columns of room, so the line is shown
  // from 8 characters before the find.
  struct Far : Finds {
    using Finds::Finds;
    FoundRow Row(size_t i) override {
      FoundRow r = Finds::Row(i);
      r.col = 70;
      return r;
    }
  } far(1);
  far.line = std::string(69, '.') + "HERE" + std::string(7, '-');
  FoundList list(ui, far, "here");
  ASSERT_TRUE(list.Open());
  EXPECT_EQ(tp.Row(3), "Doc                          1  ........HERE-------");
  // Selected: the row in reverse, the find in columns 41 to 44 plain.
  EXPECT_EQ(tp.Attr(40, 3), kReverse);
  EXPECT_EQ(tp.Attr(41, 3), kNormal);
  EXPECT_EQ(tp.Attr(44, 3), kNormal);
  EXPECT_EQ(tp.Attr(45, 3), kReverse);
}

}  // namespace
}  // namespace fv::toolkit
