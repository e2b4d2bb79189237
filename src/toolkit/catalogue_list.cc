#include "toolkit/catalogue_list.h"

#include <algorithm>

#include "platform/keys.h"
#include "platform/text_screen.h"
#include "strings/strings.h"
#include "toolkit/list_input.h"

namespace fv::toolkit {

namespace {

// Shows the page that starts at `next` and leaves `next` after its last record; returns the
// rows of records shown.
int ShowPage(Ui& ui, int32_t count, int32_t& next,
             const std::function<std::string(int32_t)>& row_text, const ListPageStyle& style,
             const std::string& selection) {
  ui.BodyWindow();
  ui.ClrScr();
  int row = 0;
  while (row < style.page_length && next <= count - 1) {
    ++row;
    ui.GotoXY(1, row);
    ui.WriteGlyphs(row_text(next));
    ++next;
  }
  ui.GotoXY(1, row + 2);
  ui.Write(style.prompt);
  if (style.echo_selection) ui.WriteGlyphs(selection);
  return row;
}

}  // namespace

ListChoice ChooseFromCatalogue(Ui& ui, int32_t count,
                               const std::function<std::string(int32_t)>& row_text,
                               const ListPageStyle& style) {
  // The typed selection stays on the prompt's row, the cursor too.
  const size_t max_selection = static_cast<size_t>(
      std::max<int>(0, platform::TextScreen::kCols - 1 - static_cast<int>(style.prompt.size())));
  ListChoice choice;
  int32_t next = 1;
  int rows = ShowPage(ui, count, next, row_text, style, choice.selection);
  // A click on a record's row types its number, as if by hand, and is Enter; the wheel turns
  // the pages.
  ListInput input(ui, platform::scan::kPgUp, platform::scan::kPgDn, 1);
  auto click = [&](int row) {
    choice.selection = strings::NumberText(next - rows + row - 1);
    ui.GotoXY(static_cast<int>(style.prompt.size()) + 1, rows + 2);
    ui.ClrEol();
    ui.WriteGlyphs(choice.selection);
  };
  // A refusal stays beside the prompt until the next key.
  bool reason_shown = false;
  while (true) {
    choice.end_col = ui.WhereX();
    choice.end_row = ui.WhereY();
    const ListInput::Step key = input.Next(rows, click);
    const uint8_t ch = key.ch, scan = key.scan;
    if (ch == platform::ch::kEnter) {
      // A click moved the cursor after the number it wrote.
      choice.end_col = ui.WhereX();
      choice.end_row = ui.WhereY();
    }
    if (reason_shown) {
      reason_shown = false;
      ui.ClrEol();
    }
    if (ch == 0) {
      if (scan == platform::scan::kPgDn && next < count) {
        rows = ShowPage(ui, count, next, row_text, style, choice.selection);
      } else if (scan == platform::scan::kPgUp && !(key.wheel && next - rows <= 1)) {
        // PgUp goes back to the first page, the wheel one page back.
        next = key.wheel ? std::max<int32_t>(1, next - rows - style.page_length) : 1;
        rows = ShowPage(ui, count, next, row_text, style, choice.selection);
      }
    } else if (ch == platform::ch::kEnter) {
      const std::string reason =
          style.refusal && !choice.selection.empty() ? style.refusal(choice.selection) : "";
      if (reason.empty()) return choice;
      ui.Beep();
      const int row = ui.WhereY();
      ui.PutText(choice.end_col, row, "  " + reason);
      choice.selection.clear();
      // The prompt starts its row.
      ui.GotoXY(static_cast<int>(style.prompt.size()) + 1, row);
      reason_shown = true;
    } else if (ch == platform::ch::kEsc) {
      choice.cancelled = true;
      return choice;
    } else if (ch == platform::ch::kBackspace && style.backspace_erases) {
      if (!choice.selection.empty()) {
        choice.selection.pop_back();
        const int x = ui.WhereX() - 1, y = ui.WhereY();
        ui.GotoXY(x, y);
        ui.ClrEol();
      }
    } else if (choice.selection.size() < max_selection) {
      // No line editing: every other character, Backspace too, belongs to the selection.
      choice.selection.push_back(static_cast<char>(ch));
      ui.WriteGlyphs(std::string(1, static_cast<char>(ch)));
    }
  }
}

std::string CatalogueRowText(int32_t record, std::string_view description) {
  std::string row = strings::NumberText(record) + ". ";
  row.append(description);
  // The limit covers the number as well, so a longer record number leaves less room for the
  // description.
  if (row.size() > static_cast<size_t>(platform::TextScreen::kCols)) {
    row.resize(platform::TextScreen::kCols);
  }
  return row;
}

}  // namespace fv::toolkit
