/*
 * Lets the user pick a frame from a list with one row per frame. FrameMapSource presents the
 * frames to LazyList as lines whose offsets are frame numbers less one, so rows are read as the
 * list asks for them. ChooseFrameFromMap turns keys and clicks into list moves and converts the
 * selected line back to a frame number.
 */
#include "toolkit/frame_map.h"

#include "platform/keys.h"
#include "strings/strings.h"
#include "toolkit/list_input.h"

namespace fv::toolkit {

namespace {

// The offsets the map may keep: one per kLinesPerMark frames, so 1 MiB covers more than eight
// million frames.
constexpr size_t kMapMemory = size_t{1} << 20;
constexpr int kNumberWidth = 6;

}  // namespace

// Offsets count frames, not bytes: offset 41 reads frame 42 and sets `next` to 42. On false,
// `line` and `next` are left untouched.
bool FrameMapSource::ReadAt(int64_t offset, std::string* line, int64_t* next) {
  if (offset < 0 || offset >= last_) return false;
  const int32_t n = static_cast<int32_t>(offset + 1);
  if (!frames_.FirstLine(n, &text_)) return false;
  *line = FrameMapRow(n, text_);
  *next = offset + 1;
  return true;
}

// Frame 42 gets four blanks before it and two after. A number of more than six digits is not cut
// but pushes the text to the right.
std::string FrameMapRow(int32_t n, std::string_view first_line) {
  std::string row = strings::NumberText(n);
  if (row.size() < static_cast<size_t>(kNumberWidth)) {
    row.insert(0, static_cast<size_t>(kNumberWidth) - row.size(), ' ');
  }
  row += "  ";
  row += first_line;
  return row;
}

std::string FirstTextLine(const std::string* lines, int count) {
  for (int k = 0; k < count; ++k) {
    const std::string& line = lines[k];
    const size_t first = line.find_first_not_of(' ');
    // Leading blanks are dropped, trailing ones kept; lines of blanks only are passed over.
    if (first != std::string::npos) return line.substr(first);
  }
  return {};
}

int32_t ChooseFrameFromMap(Ui& ui, FrameTexts& frames) {
  FrameMapSource source(frames);
  LazyList list(ui, source, kMapMemory);
  list.Open(/*select_first=*/true);
  int32_t chosen = 0;
  ListInput input(ui, platform::scan::kUp, platform::scan::kDown);
  while (true) {
    const ListInput::Step key =
        input.Next(list.rows_used(), [&list](int row) { list.SelectRow(row); });
    const uint8_t ch = key.ch, scan = key.scan;
    if (ch == platform::ch::kEsc) break;
    // With no rows there is no selected line to return, so only Esc has an effect.
    if (list.empty()) continue;
    if (ch == platform::ch::kEnter) {
      chosen = static_cast<int32_t>(list.selected_line() + 1);
      break;
    }
    if (ch != 0) continue;
    switch (scan) {
      case platform::scan::kUp:
        list.Up();
        break;
      case platform::scan::kDown:
        list.Down();
        break;
      case platform::scan::kPgUp:
        // Moves at most kRows - 1 lines, and stops early when Up reports anything but kMoved.
        for (int k = 1; k < LazyList::kRows && list.Up() == LazyList::Move::kMoved; ++k) {
        }
        break;
      case platform::scan::kPgDn:
        for (int k = 1; k < LazyList::kRows && list.Down() == LazyList::Move::kMoved; ++k) {
        }
        break;
      // The first and the last frame, read on the way as scrolling reads them.
      case platform::scan::kHome:
        while (list.Up() == LazyList::Move::kMoved) {
        }
        break;
      case platform::scan::kEnd:
        while (list.Down() == LazyList::Move::kMoved) {
        }
        break;
      default:
        break;
    }
  }
  list.Close();
  // 0 means nothing was chosen, as frame numbers start at 1.
  return chosen;
}

}  // namespace fv::toolkit
