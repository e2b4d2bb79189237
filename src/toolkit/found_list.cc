/*
 * Shows finds as rows while a search is still producing them. Have is the one place that runs the
 * search: Open asks it for the first page, and Key asks it for more only when Down or PgDn needs a
 * find that is not there yet. The page is described by top_ and selected_, both counted from 0
 * over all finds, and the moves keep the selected find within the kRows rows from top_. Open must
 * come before Run, which reads keys but does not draw the first page.
 */
#include "toolkit/found_list.h"

#include <algorithm>

#include "platform/keys.h"
#include "strings/strings.h"
#include "toolkit/list_input.h"

namespace fv::toolkit {

namespace {

constexpr size_t kWidth = 80;
constexpr size_t kLineRoom = kWidth - FoundList::kLineAt;
// A find that does not fit the row's room for the line is shown with this much of the line
// before it.
constexpr size_t kLeadIn = 8;

// Also cuts a text longer than `width`, so the columns after it stay in place.
std::string Padded(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

}  // namespace

FoundList::FoundList(Ui& ui, FoundSource& source, std::string term)
    : ui_(ui), source_(source), term_(std::move(term)) {}

bool FoundList::Open() {
  ui_.BodyWindow();
  ui_.ClrScr();
  // Only a list with no finds yet searches here; one shown again is redrawn from what the source
  // holds. The screen is presented first because the search runs before the next key is read.
  if (source_.size() == 0 && !done_) {
    ui_.ShowTextMessage("Searching For " + term_ + " - Esc Stops");
    ui_.BodyWindow();
    ui_.platform().console.Present(ui_.screen());
    for (size_t i = 0; i < static_cast<size_t>(kRows) && Have(i); ++i) {
    }
  }
  if (source_.size() == 0) return false;
  selected_ = std::min(selected_, source_.size() - 1);
  DrawPage();
  ShowStatus();
  return true;
}

// Each kFound is expected to have raised size(), since the loop ends only when find `i` exists or
// the search is over. done_ is not cleared again, so a stopped search stays stopped and later
// calls just report what is there.
bool FoundList::Have(size_t i) {
  while (source_.size() <= i && !done_) {
    const FoundSource::Step step = source_.FindMore([this] { return ui_.EscTyped(); });
    if (step == FoundSource::Step::kFound) {
      const size_t found = source_.size() - 1;
      // A find on the page shows at once, while the search goes on.
      if (found >= top_ && found < top_ + kRows) {
        DrawRow(static_cast<int>(found - top_) + 1, false);
        ui_.platform().console.Present(ui_.screen());
      }
      // The search looks at the keys only now and then; a find shown is a moment to look.
      if (ui_.EscTyped()) done_ = stopped_ = true;
    } else {
      done_ = true;
      stopped_ = step == FoundSource::Step::kStopped;
    }
  }
  return i < source_.size();
}

void FoundList::DrawRow(int row, bool selected) {
  ui_.BodyWindow();
  const size_t i = top_ + static_cast<size_t>(row) - 1;
  if (i >= source_.size()) {
    ui_.GotoXY(1, row);
    ui_.ClrEol();
    return;
  }
  const FoundRow found = source_.Row(i);
  const size_t col = found.col > 0 ? static_cast<size_t>(found.col) - 1 : 0;
  const size_t length = static_cast<size_t>(std::max(found.length, 0));
  size_t shift = 0;
  // Scrolls the line only when the find would pass the 48 columns left for it. A find at 0-based
  // column 60 with length 5 ends at 65, so shift is 52 and the find is drawn 8 columns into the
  // line's room. A find that starts within the first 8 columns gets no shift and is cut at the
  // edge if it is too long.
  if (col + length > kLineRoom) shift = std::min(col > kLeadIn ? col - kLeadIn : 0, col);
  const std::string place =
      Padded(strings::LeftText(found.description, static_cast<int>(kDescriptionWidth)),
             kDescriptionWidth) +
      strings::RightText(std::string(kFrameWidth, ' ') + strings::NumberText(found.frame),
                         static_cast<int>(kFrameWidth)) +
      "  ";
  // substr throws when its start lies past the end, so a short line gives an empty text instead.
  const std::string line = shift < found.line.size() ? found.line.substr(shift, kLineRoom) : "";
  const std::string text = Padded(place + line, kWidth);
  ui_.SetReverse(selected);
  ui_.PutText(1, row, text);
  ui_.SetReverse(false);
  if (col >= shift && col < found.line.size() && length > 0) {
    const size_t at = col - shift;
    const std::string marked = found.line.substr(col, std::min(length, kLineRoom - at));
    // The text found stands out of its row either way: in reverse in a plain row, plain in
    // the selected one.
    ui_.SetReverse(!selected);
    ui_.PutText(static_cast<int>(kLineAt + at) + 1, row, marked);
    ui_.SetReverse(false);
  }
  ui_.GotoXY(1, row);
}

void FoundList::DrawPage() {
  for (int row = 1; row <= kRows; ++row) {
    DrawRow(row, top_ + static_cast<size_t>(row) - 1 == selected_);
  }
  ui_.GotoXY(1, selected_row());
}

void FoundList::ShowStatus() {
  const std::string count = strings::NumberText(static_cast<int32_t>(source_.size()));
  // stopped_ is tested first because a stopped search has done_ set too.
  std::string text = stopped_ ? "Search Stopped: " + count + " Found For "
                     : done_  ? count + " Found For "
                              : count + " Found So Far For ";
  ui_.ShowTextMessage(text + term_ + " - Enter Reads, Esc Returns");
  ui_.BodyWindow();
  ui_.GotoXY(1, selected_row());
}

// Expects `i` to be an existing find. Within the page only the old and the new row are redrawn;
// otherwise the page scrolls just far enough, so going from find 19 to 20 with top_ at 0 makes
// top_ 1 and redraws everything.
void FoundList::Select(size_t i) {
  const size_t before = selected_;
  selected_ = i;
  if (i < top_) {
    top_ = i;
  } else if (i >= top_ + kRows) {
    top_ = i - kRows + 1;
  } else {
    if (before >= top_ && before < top_ + kRows) {
      DrawRow(static_cast<int>(before - top_) + 1, false);
    }
    DrawRow(selected_row(), true);
    return;
  }
  DrawPage();
}

FoundList::Action FoundList::Key(uint8_t ch, uint8_t scan) {
  namespace sc = platform::scan;
  if (ch == platform::ch::kEsc) return Action::kClose;
  if (source_.size() == 0) return Action::kNone;
  if (ch == platform::ch::kEnter) return Action::kChoose;
  if (ch != 0) return Action::kNone;
  const bool was_done = done_;
  if (scan == sc::kDown) {
    if (Have(selected_ + 1)) Select(selected_ + 1);
  } else if (scan == sc::kUp) {
    if (selected_ > 0) Select(selected_ - 1);
  } else if (scan == sc::kPgDn) {
    // The page below, as far as the search reaches.
    const size_t rows = static_cast<size_t>(kRows);
    if (Have(top_ + rows)) {
      // top_ moves before the second search so that Have draws new finds on their new rows. With
      // 50 finds, top_ 20 and selected_ 25, the page becomes 40 and the selection 45; from
      // selected_ 35 it is held at 49, the last find.
      top_ += rows;
      Have(top_ + rows - 1);
      selected_ = std::min(selected_ + rows, source_.size() - 1);
      DrawPage();
    } else {
      Select(source_.size() - 1);
    }
  } else if (scan == sc::kPgUp) {
    const size_t rows = static_cast<size_t>(kRows);
    top_ = top_ >= rows ? top_ - rows : 0;
    selected_ = selected_ >= rows ? selected_ - rows : 0;
    DrawPage();
  } else if (scan == sc::kHome) {
    top_ = 0;
    selected_ = 0;
    DrawPage();
  }
  // The count can change only while the search is unfinished, so a key that began with the search
  // over leaves the status row alone.
  if (!was_done || !done_) ShowStatus();
  ui_.BodyWindow();
  ui_.GotoXY(1, selected_row());
  return Action::kNone;
}

FoundList::Action FoundList::Click(int row) {
  if (row < 1 || row > kRows) return Action::kNone;
  const size_t i = top_ + static_cast<size_t>(row) - 1;
  if (i >= source_.size()) return Action::kNone;
  Select(i);
  return Action::kChoose;
}

bool FoundList::Run() {
  ListInput input(ui_, platform::scan::kUp, platform::scan::kDown);
  while (true) {
    const size_t shown = source_.size() > top_ ? source_.size() - top_ : 0;
    const int rows = static_cast<int>(std::min(shown, static_cast<size_t>(kRows)));
    // Click's result is dropped here: it only selects the row, and the Enter that ListInput gives
    // for a click then makes Key choose it.
    const ListInput::Step key = input.Next(rows, [this](int row) { Click(row); });
    const Action action = Key(key.ch, key.scan);
    if (action == Action::kChoose) return true;
    if (action == Action::kClose) return false;
  }
}

}  // namespace fv::toolkit
