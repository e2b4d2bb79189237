// The real terminal: an ncursesw screen for output, raw bytes through the key decoder for
// input.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/console.h"
#include "platform/key_decoder.h"
#include "platform/text_screen.h"

struct screen;  // ncurses' SCREEN

namespace fv::platform {

// How a PC attribute byte is shown on a terminal with 16 or more colours, 8 colours, or
// none. Colours are curses colour numbers.
enum class ColorMode { kMono, k8, k16 };

struct CellStyle {
  int fg = 7;
  int bg = 0;
  bool bold = false;     // bright text colour on an 8-colour terminal, or on a monochrome one
  bool blink = false;    // attribute bit 7
  bool reverse = false;  // monochrome: a background lighter than the text
  bool blank = false;    // monochrome: text in its own background colour is not seen
};

// BIOS colour numbers have blue in bit 0 and red in bit 2; curses has them the other way.
int CursesColor(int bios_color);
CellStyle StyleFor(uint8_t attr, ColorMode mode);

// The colour pair of each background (rows, curses colours 0-7) and text colour (columns,
// 0-15), for a terminal with `color_pairs` pairs; 0 where none is left. Pair 0 is never
// handed out: it is the terminal's own default colours, which differ with its theme.
using PairTable = std::array<std::array<short, 16>, 8>;
PairTable AllocatePairTable(ColorMode mode, int color_pairs);

// A row the terminal can bring closer to its new text by inserting (count > 0) or deleting
// (count < 0) cells at col, 0-based, before the changed cells are written.
struct LineShift {
  int col = 0;
  int count = 0;
};

// Bytes the terminal library spends on a row, roughly: one for each cell it writes, and for
// a run of unchanged cells between changed ones, the cheaper of writing them again or moving
// the cursor over them.
inline constexpr int kCursorMoveBytes = 8;
inline constexpr int kMaxLineShift = 20;

// The insertion or deletion that makes a row of `width` cells cheapest to update, or nothing
// when none saves at least a cursor move. same(old_col, new_col) compares a cell shown now
// with a cell of the new row; shift_bytes(count) is what the shift itself costs, -1 when the
// terminal cannot do it.
template <typename Same, typename ShiftBytes>
std::optional<LineShift> ChooseLineShift(int width, Same same, ShiftBytes shift_bytes) {
  int first = 0;
  while (first < width && same(first, first)) ++first;
  if (first >= width) return std::nullopt;
  // Cost from `first` on of the row whose cell i shows old cell shown(i) (-1: unknown).
  auto cost = [&](auto shown, int limit) {
    int bytes = 0, gap = -1;
    for (int i = first; i < width && bytes < limit; ++i) {
      const int from = shown(i);
      if (from >= 0 && same(from, i)) {
        if (gap >= 0) ++gap;
        continue;
      }
      if (gap > 0) bytes += std::min(gap, kCursorMoveBytes);
      bytes += 1;
      gap = 0;
    }
    return bytes;
  };
  const int plain = cost([](int i) { return i; }, width * 2);
  std::optional<LineShift> best;
  int best_bytes = plain - kCursorMoveBytes;
  for (int k = 1; k <= kMaxLineShift; ++k) {
    // An insertion of k cells puts old cell `first` k cells further on; a deletion brings
    // old cell first + k to `first`. Either way that cell must match to be worth a look.
    if (first + k < width && same(first, first + k)) {
      const int op = shift_bytes(k);
      if (op >= 0 && op < best_bytes) {
        const int bytes =
            op + cost([&](int i) { return i < first + k ? -1 : i - k; }, best_bytes - op);
        if (bytes < best_bytes) {
          best_bytes = bytes;
          best = LineShift{first, k};
        }
      }
    }
    if (first + k < width && same(first + k, first)) {
      const int op = shift_bytes(-k);
      if (op >= 0 && op < best_bytes) {
        const int bytes =
            op + cost([&](int i) { return i + k < width ? i + k : -1; }, best_bytes - op);
        if (bytes < best_bytes) {
          best_bytes = bytes;
          best = LineShift{first, -k};
        }
      }
    }
  }
  return best;
}

// The terminal's insert- and delete-character strings (terminfo ich1, ich, dch1, dch);
// empty where it has none.
struct CharShiftCodes {
  std::string insert_one, insert_n, delete_one, delete_n;
  // What shifting by count cells sends (count > 0 inserts); empty when the terminal cannot.
  std::string For(int count) const;
};

// Where a mouse event on a terminal cell falls on the screen model as Draw shows it on a
// terminal of `term_rows` x `term_cols` (columns 1 to 80 on the left, rows from view_top + 1 on the
// top line): the event in model cells, or nullopt when a press or the wheel is outside the
// model or the terminal is too small to show it. A drag or release outside is put on the
// nearest cell, so that a drag always ends.
std::optional<Key> MouseOnModel(Key key, int term_rows, int term_cols, int view_top);

// The terminal is taken over at the first Present, ReadKey or KeyAvailable, so a program
// that only prints lines never switches the screen. Shutdown (also run by the destructor)
// gives it back; it may be called any number of times.
class NcursesConsole : public Console {
 public:
  NcursesConsole();
  ~NcursesConsole() override;
  NcursesConsole(const NcursesConsole&) = delete;
  NcursesConsole& operator=(const NcursesConsole&) = delete;

  void Present(const TextScreen& screen) override;
  Key ReadKey() override;
  bool KeyAvailable() override;
  void Bell() override;
  void Suspend() override;
  void Resume() override;
  // Turns the terminal's mouse reporting (press and release, drag, SGR coordinates) on or
  // off; it is off while suspended and given back off at every end.
  void EnableMouse(bool on) override;
  bool MouseEnabled() const override { return mouse_wanted_; }

  // With `on`, Ctrl-L paints the whole terminal anew and is not delivered as a key (for
  // programs that have no use for the character).
  void SetRedrawKey(bool on) { redraw_key_ = on; }

  // Restores the terminal. When `final_screen` is given and holds text, its rows are then
  // printed on the normal screen, so that a last message stays visible after the program,
  // as it would on a PC.
  void Shutdown(const TextScreen* final_screen = nullptr);

  // For signal handlers and exit hooks: puts the terminal back with async-signal-safe calls
  // only. Does nothing when no console holds the terminal.
  static void EmergencyRestore();
  // Wakes a waiting key read from a signal handler (async-signal-safe).
  static void WakeFromSignal();

 private:
  void Start();
  void Draw();
  void DrawTooSmall();
  void Redraw();
  void AllocatePairs();
  // Below 80 x 24 the screen cannot be shown and a notice stands in for it.
  bool TooSmall() const;
  // The model row shown on the terminal's top line, less one (0 or 1).
  int ViewTop() const;
  // Whether a decoded key goes to the program (keys behind the size notice and the redraw
  // key do not).
  // A mouse event gets the model's cells, or is not delivered.
  bool Accept(Key& key);
  std::optional<Key> NextKey();
  // KeyAvailable's look at what has come (and, every few milliseconds, at the terminal).
  bool LookForKey();
  void ApplyCursor();
  void TakeResize();
  // Waits up to timeout_ms (-1: no limit) for input or a resize; feeds what arrives.
  void Fill(int timeout_ms);
  void SendModes(bool on);
  void SendMouse(bool on);

  ::screen* screen_ = nullptr;
  bool started_ = false;
  bool suspended_ = false;
  ColorMode mode_ = ColorMode::kMono;
  KeyReader reader_;
  std::optional<Key> pending_;
  int64_t last_poll_ms_ = -1000;
  int quick_answers_ = 0;  // KeyAvailable's questions still answered without the clock
  TextScreen last_;
  bool has_last_ = false;
  int sent_shape_ = -1;    // cursor style last sent with Ss; -1 none
  std::string set_shape_;  // terminfo Ss, empty when the terminal has none
  std::string reset_shape_;
  bool linux_console_ = false;
  bool redraw_key_ = false;
  bool mouse_wanted_ = false;
  bool mouse_sent_ = false;  // reporting is on at the terminal
  bool alternate_screen_ = true;
  std::string clear_;  // terminfo clear
  CharShiftCodes shift_codes_;
  // Colour pair of each background (rows) and text colour (columns); 0 where none is left.
  PairTable pairs_{};
};

}  // namespace fv::platform
