#include "platform/ncurses_console.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <stdexcept>
#include <string>
#include <vector>

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

#include "platform/cp437.h"
#include "platform/orderly_end.h"

namespace fv::platform {
namespace {

// Terminal modes switched on while the program runs, each with its counterpart at exit.
// Alt sends Esc (xterm: save, set / restore).
constexpr char kAltEscOn[] = "\x1b[?1036s\x1b[?1036h";
constexpr char kAltEscOff[] = "\x1b[?1036r";
// Modified Enter and friends reported distinctly (xterm modifyOtherKeys, kitty).
constexpr char kModKeysOn[] = "\x1b[>4;1m\x1b[>1u";
constexpr char kModKeysOff[] = "\x1b[>4m\x1b[<u";

// Mouse reporting: press and release (1000), drag (1002), coordinates in the SGR form
// (1006); a terminal without the SGR form sends the X10 one, which the decoder reads too.
constexpr char kMouseOn[] = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
constexpr char kMouseOff[] = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";

constexpr int64_t kPollIntervalMs = 5;
// Questions answered "no" by a count alone before the clock is read again.
constexpr int kQuickAnswers = 256;
// The screen model is 80 x 25; the common 80 x 24 terminal shows all of it but its last row.
constexpr int kMinRows = TextScreen::kRows - 1;
// Ctrl-L, the key that asks terminal programs to paint their screen anew.
constexpr uint8_t kRedrawKey = 12;

// What a signal handler needs to give the terminal back. Filled at start-up, only read by
// the handler.
struct Emergency {
  volatile sig_atomic_t active = 0;
  struct termios saved {};
  char bytes[512] = {};
  size_t length = 0;
};
Emergency g_emergency;
// Mouse reporting is on at the terminal: a signal handler turns it off.
volatile sig_atomic_t g_mouse_on = 0;

// Resize notices from SIGWINCH, through a pipe so that a waiting poll wakes up.
volatile sig_atomic_t g_resized = 0;
int g_wake[2] = {-1, -1};
struct sigaction g_old_winch {};

void OnWinch(int) {
  int saved = errno;
  g_resized = 1;
  if (g_wake[1] >= 0) {
    char c = 'w';
    [[maybe_unused]] ssize_t n = write(g_wake[1], &c, 1);
  }
  errno = saved;
}

int64_t NowMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);  // served by the vDSO: no system call
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void WriteAll(const char* data, size_t length) {
  while (length > 0) {
    ssize_t n = write(STDOUT_FILENO, data, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    data += n;
    length -= static_cast<size_t>(n);
  }
}

void WriteAll(const std::string& s) { WriteAll(s.data(), s.size()); }

// A terminfo string as bytes to send: delays such as "$<50>" (vt100's clear) are terminfo's
// notation for padding, which today's terminals do not need, and must not reach the screen.
std::string Capability(const char* name) {
  char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
  std::string out;
  for (const char* c = s; *c != '\0'; ++c) {
    if (c[0] == '$' && c[1] == '<') {
      const char* end = std::strchr(c, '>');
      if (end != nullptr) {
        c = end;
        continue;
      }
    }
    out += *c;
  }
  return out;
}

bool CodesetIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  if (codeset == nullptr) return false;
  std::string name;
  for (const char* c = codeset; *c != '\0'; ++c) {
    if (*c != '-' && *c != '_') name += static_cast<char>(*c >= 'a' && *c <= 'z' ? *c - 32 : *c);
  }
  return name == "UTF8";
}

// The glyphs go out as UTF-8, which ncursesw writes only under a UTF-8 character type. With
// LANG unset or "C" (a Linux console, a CI job) the user's locale is not one, so a UTF-8
// locale of the system is taken for the character type alone.
void UseUtf8CharacterType() {
  std::setlocale(LC_CTYPE, "");
  if (CodesetIsUtf8()) return;
  for (const char* name : {"C.UTF-8", "en_US.UTF-8"}) {
    if (std::setlocale(LC_CTYPE, name) != nullptr && CodesetIsUtf8()) return;
  }
}

int Luma(int bios_color) {
  // Green looks brightest, then red, then blue.
  return ((bios_color & 2) ? 4 : 0) + ((bios_color & 4) ? 2 : 0) + ((bios_color & 1) ? 1 : 0);
}

bool HasCapability(const char* name) { return !Capability(name).empty(); }

bool RowIsBlank(const TextScreen& screen, int row) {
  for (int col = 1; col <= TextScreen::kCols; ++col) {
    uint8_t ch = screen.At(col, row).ch;
    if (ch != ' ' && ch != 0) return false;
  }
  return true;
}

// ncurses' row update uses the terminal's insert-character only when nothing but blanks
// follows the inserted cells, so a character typed into the middle of a line would rewrite
// the rest of it. The shift is made here instead, before the new row reaches ncurses:
// ncurses puts the cursor at the shift (its update ends with the terminal in normal
// attributes), the terminal shifts the cells, and ncurses' record of what the terminal
// shows (curscr) is shifted the same way. The update that follows writes only the cells
// that still differ, comparing with what is really shown, so a shift that does not pay
// costs bytes, never correctness.
void ShiftRow(int y, const cchar_t* line, const CharShiftCodes& codes) {
  cchar_t head[TextScreen::kCols + 1];  // the model's columns as shown, and a terminator
  if (mvwin_wchnstr(curscr, y, 0, head, TextScreen::kCols) == ERR) return;
  auto same = [&](int shown_col, int col) {
    return std::memcmp(&head[shown_col], &line[col], sizeof(cchar_t)) == 0;
  };
  // On a wider terminal an insertion pushes the row's last cell into the columns beyond,
  // which then need clearing.
  const int width = COLS;
  const int beyond = width > TextScreen::kCols ? kCursorMoveBytes + 2 : 0;
  auto cost = [&](int count) {
    const std::string bytes = codes.For(count);
    return bytes.empty() ? -1 : static_cast<int>(bytes.size()) + beyond;
  };
  const std::optional<LineShift> shift = ChooseLineShift(TextScreen::kCols, same, cost);
  if (!shift) return;
  std::vector<cchar_t> shown(static_cast<size_t>(width) + 1);
  if (mvwin_wchnstr(curscr, y, 0, shown.data(), width) == ERR) return;
  // Cells are shifted one column each; a glyph of two columns (or none) would not be.
  for (int col = 0; col < width; ++col) {
    wchar_t text[CCHARW_MAX + 1] = {};
    attr_t attrs = 0;
    short pair = 0;
    getcchar(&shown[static_cast<size_t>(col)], text, &attrs, &pair, nullptr);
    if (wcwidth(text[0]) != 1) return;
  }
  // stdscr still holds what the terminal shows, so this update only moves the cursor.
  move(y, shift->col);
  refresh();
  WriteAll(codes.For(shift->count));

  // New cells get attributes that are never drawn, so that ncurses surely writes them.
  cchar_t unknown;
  setcchar(&unknown, L" ", A_UNDERLINE | A_INVIS, 0, nullptr);
  std::vector<cchar_t> now(static_cast<size_t>(width));
  for (int col = 0; col < width; ++col) {
    int from = col;
    if (col >= shift->col) {
      from = shift->count > 0 ? (col < shift->col + shift->count ? -1 : col - shift->count)
                              : (col - shift->count < width ? col - shift->count : -1);
    }
    now[static_cast<size_t>(col)] = from < 0 ? unknown : shown[static_cast<size_t>(from)];
  }
  int cursor_y = 0, cursor_x = 0;
  getyx(curscr, cursor_y, cursor_x);
  mvwadd_wchnstr(curscr, y, 0, now.data(), width);
  wmove(curscr, cursor_y, cursor_x);
  // Not a change for the terminal: the next update of other rows must leave this one alone.
  wtouchln(curscr, y, 1, 0);
}

}  // namespace

std::string CharShiftCodes::For(int count) const {
  if (count == 0) return {};
  const std::string& one = count > 0 ? insert_one : delete_one;
  const std::string& many = count > 0 ? insert_n : delete_n;
  if (count == 1 || count == -1) {
    if (!one.empty()) return one;
  }
  if (many.empty()) return {};
  const char* s = tiparm(many.c_str(), count > 0 ? count : -count);
  return s != nullptr ? std::string(s) : std::string();
}

int CursesColor(int bios_color) {
  int base = ((bios_color & 1) << 2) | (bios_color & 2) | ((bios_color & 4) >> 2);
  return base | (bios_color & 8);
}

CellStyle StyleFor(uint8_t attr, ColorMode mode) {
  int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
  CellStyle s;
  s.blink = (attr & 0x80) != 0;
  switch (mode) {
    case ColorMode::k16:
      s.fg = CursesColor(fg);
      s.bg = CursesColor(bg);
      break;
    case ColorMode::k8:
      s.fg = CursesColor(fg & 7);
      s.bg = CursesColor(bg);
      s.bold = (fg & 8) != 0;
      break;
    case ColorMode::kMono:
      s.fg = COLOR_WHITE;
      s.bg = COLOR_BLACK;
      s.bold = (fg & 8) != 0;
      s.reverse = Luma(bg) > Luma(fg & 7);
      s.blank = (fg & 7) == bg && !s.bold;
      break;
  }
  return s;
}

NcursesConsole::NcursesConsole() {
  const char* term = std::getenv("TERM");
  linux_console_ = term != nullptr && std::strncmp(term, "linux", 5) == 0;
  reader_ = KeyReader(DecoderOptions{.linux_console = linux_console_});
}

NcursesConsole::~NcursesConsole() { Shutdown(); }

void NcursesConsole::SendMouse(bool on) {
  if (on == mouse_sent_) return;
  // Marked on before the handler may turn it off; marked off once the handler need not.
  if (on) {
    g_mouse_on = 1;
    WriteAll(kMouseOn, sizeof kMouseOn - 1);
  } else {
    WriteAll(kMouseOff, sizeof kMouseOff - 1);
    g_mouse_on = 0;
  }
  mouse_sent_ = on;
}

void NcursesConsole::SendModes(bool on) {
  if (!on) SendMouse(false);
  // The Linux console knows none of the key modes (it takes the mouse ones it knows, from
  // gpm, in the X10 form).
  if (!linux_console_) {
    if (on) {
      WriteAll(kAltEscOn, sizeof kAltEscOn - 1);
      WriteAll(kModKeysOn, sizeof kModKeysOn - 1);
    } else {
      WriteAll(kModKeysOff, sizeof kModKeysOff - 1);
      WriteAll(kAltEscOff, sizeof kAltEscOff - 1);
      if (sent_shape_ >= 0 && !reset_shape_.empty()) WriteAll(reset_shape_);
      sent_shape_ = -1;
    }
  }
  if (on && mouse_wanted_) SendMouse(true);
}

void NcursesConsole::EnableMouse(bool on) {
  mouse_wanted_ = on;
  if (!on && pending_ && IsMouse(*pending_)) pending_.reset();
  if (started_ && !suspended_) SendMouse(on);
}

std::optional<Key> MouseOnModel(Key key, int term_rows, int term_cols, int view_top) {
  if (term_rows < kMinRows || term_cols < TextScreen::kCols) return std::nullopt;
  // Terminal row 1 shows model row view_top + 1.
  const int first = view_top + 1;
  const int last = std::min(view_top + std::min(term_rows, TextScreen::kRows), TextScreen::kRows);
  int col = key.mouse.col;
  int row = key.mouse.row + view_top;
  if (col < 1 || col > TextScreen::kCols || row < first || row > last) {
    if (key.mouse.action == MouseAction::kPress) return std::nullopt;
    col = std::clamp(col, 1, TextScreen::kCols);
    row = std::clamp(row, first, last);
  }
  key.mouse.col = static_cast<uint16_t>(col);
  key.mouse.row = static_cast<uint16_t>(row);
  return key;
}

void NcursesConsole::Start() {
  if (started_) return;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    throw std::runtime_error("standard input and output must be a terminal");
  }
  struct termios saved;
  if (tcgetattr(STDIN_FILENO, &saved) != 0) {
    throw std::runtime_error("cannot read the terminal settings");
  }

  // Our own resize handler, in place before ncurses looks, so that ncurses leaves it alone.
  if (g_wake[0] < 0 && pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    g_wake[0] = g_wake[1] = -1;
  }
  struct sigaction sa {};
  sa.sa_handler = OnWinch;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGWINCH, &sa, &g_old_winch);
  g_resized = 0;

  UseUtf8CharacterType();
  use_extended_names(TRUE);
  // Ask about the terminal type first: a failed newterm cannot be cleaned up after.
  int setup_error = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &setup_error) != OK) {
    sigaction(SIGWINCH, &g_old_winch, nullptr);
    const char* term = std::getenv("TERM");
    throw std::runtime_error(std::string("cannot use the terminal type \"") + (term ? term : "") +
                             "\"");
  }
  // A terminal that cannot place the cursor (TERM=dumb, a printing terminal) cannot show a
  // screen of 80 x 25 cells at all.
  if (!HasCapability("cup")) {
    del_curterm(cur_term);
    sigaction(SIGWINCH, &g_old_winch, nullptr);
    const char* term = std::getenv("TERM");
    throw std::runtime_error(std::string("cannot use the terminal type \"") + (term ? term : "") +
                             "\": it cannot place the cursor");
  }
  del_curterm(cur_term);
  screen_ = newterm(nullptr, stdout, stdin);
  if (screen_ == nullptr) {
    sigaction(SIGWINCH, &g_old_winch, nullptr);
    throw std::runtime_error("cannot set up the terminal");
  }
  set_term(screen_);
  raw();  // Ctrl-C, Ctrl-S, Ctrl-Q and Ctrl-Z arrive as characters, as on DOS
  noecho();
  nonl();                 // Enter is 13 and Ctrl-J is 10
  keypad(stdscr, FALSE);  // the key decoder reads the bytes itself
  // ncurses would otherwise stop an update half way when keys are waiting, and only finish
  // it at a later refresh: the screen must be complete before every key read.
  typeahead(-1);

  mode_ = ColorMode::kMono;
  if (has_colors() && start_color() == OK) {
    if (COLORS >= 16 && COLOR_PAIRS >= 128) {
      mode_ = ColorMode::k16;
    } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
      mode_ = ColorMode::k8;
    }
  }
  // Pair 0 is then the terminal's own colours, which ncurses must never take for one of ours.
  if (mode_ != ColorMode::kMono) use_default_colors();
  AllocatePairs();
  // Every cell is painted with its own colours, blanks too: on a terminal that clears with
  // the current background ncurses would otherwise erase runs of blanks, and a terminal (or
  // tmux) may keep such cells in its default colours, which differ with the user's theme.
  if (mode_ != ColorMode::kMono) back_color_erase = FALSE;

  set_shape_ = Capability("Ss");
  reset_shape_ = Capability("Se");
  // The Linux console and vt100 have no second screen to leave: the last frame would stay
  // on the terminal under the shell's prompt unless it is cleared.
  alternate_screen_ = HasCapability("smcup") && HasCapability("rmcup");
  clear_ = Capability("clear");
  // ich1 alone is a shift only where the terminal has no insert mode; on others it is what
  // precedes each character typed in that mode.
  shift_codes_ = CharShiftCodes{
      .insert_one = HasCapability("smir") ? std::string() : Capability("ich1"),
      .insert_n = Capability("ich"),
      .delete_one = Capability("dch1"),
      .delete_n = Capability("dch"),
  };

  // The bytes that undo everything, for a signal handler that cannot call ncurses.
  std::string restore;
  if (!linux_console_) {
    restore += kModKeysOff;
    restore += kAltEscOff;
    restore += reset_shape_;
  }
  restore += Capability("sgr0");
  restore += Capability("cnorm");
  restore += Capability("rmcup");
  if (!alternate_screen_) restore += clear_;
  g_emergency.active = 0;
  g_emergency.saved = saved;
  g_emergency.length = std::min(restore.size(), sizeof g_emergency.bytes);
  std::memcpy(g_emergency.bytes, restore.data(), g_emergency.length);
  g_emergency.active = 1;

  started_ = true;
  sent_shape_ = -1;
  erase();
  refresh();
  SendModes(true);
}

PairTable AllocatePairTable(ColorMode mode, int color_pairs) {
  PairTable table{};
  if (mode == ColorMode::kMono) return table;
  // Pair 0 stands for the terminal's own default colours, so every combination, light grey
  // on black too, gets a pair of its own. A terminal with too few pairs (xterm has 64 for
  // its 8 x 8 combinations) leaves out text in its own background colour, which is not seen
  // anyway and is drawn as a blank.
  const int n = mode == ColorMode::k16 ? 16 : 8;
  int next = 1;
  auto allocate = [&](int fg, int bg) {
    if (next >= color_pairs) return;
    table[static_cast<size_t>(bg)][static_cast<size_t>(fg)] = static_cast<short>(next++);
  };
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < n; ++fg) {
      if (fg != bg) allocate(fg, bg);
    }
  }
  for (int c = 0; c < 8; ++c) allocate(c, c);
  return table;
}

void NcursesConsole::AllocatePairs() {
  pairs_ = AllocatePairTable(mode_, COLOR_PAIRS);
  for (size_t bg = 0; bg < pairs_.size(); ++bg) {
    for (size_t fg = 0; fg < pairs_[bg].size(); ++fg) {
      if (pairs_[bg][fg] != 0) {
        init_pair(pairs_[bg][fg], static_cast<short>(fg), static_cast<short>(bg));
      }
    }
  }
}

void NcursesConsole::EmergencyRestore() {
  if (!g_emergency.active) return;
  g_emergency.active = 0;
  if (g_mouse_on) {
    g_mouse_on = 0;
    WriteAll(kMouseOff, sizeof kMouseOff - 1);
  }
  WriteAll(g_emergency.bytes, g_emergency.length);
  tcsetattr(STDIN_FILENO, TCSANOW, &g_emergency.saved);
}

void NcursesConsole::TakeResize() {
  if (!g_resized) return;
  g_resized = 0;
  struct winsize ws {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    resizeterm(ws.ws_row, ws.ws_col);
  }
  clearok(curscr, TRUE);
  if (has_last_) Draw();
}

void NcursesConsole::DrawTooSmall() {
  erase();
  attrset(A_NORMAL);
  char size[64];
  std::snprintf(size, sizeof size, "This terminal is %d x %d.", COLS, LINES);
  const char* text[] = {size, "Folivane needs at least 80 x 24:", "please make it larger."};
  int top = std::max(0, (LINES - 3) / 2);
  for (int i = 0; i < 3 && top + i < LINES; ++i) {
    int len = static_cast<int>(std::strlen(text[i]));
    int x = std::max(0, (COLS - len) / 2);
    mvaddnstr(top + i, x, text[i], std::max(0, COLS - x));
  }
  curs_set(0);
  refresh();
}

bool NcursesConsole::TooSmall() const {
  return started_ && (LINES < kMinRows || COLS < TextScreen::kCols);
}

int NcursesConsole::ViewTop() const {
  // A 24-row terminal leaves out the model's last row, which the programs keep empty; a
  // screen that does write there (a list scrolled to the bottom) is shown one row higher.
  if (LINES >= TextScreen::kRows || RowIsBlank(last_, TextScreen::kRows)) return 0;
  return 1;
}

void NcursesConsole::Draw() {
  if (TooSmall()) {
    DrawTooSmall();
    return;
  }
  const int top = ViewTop();
  const int rows = std::min(LINES, TextScreen::kRows);
  cchar_t frame[TextScreen::kRows][TextScreen::kCols];
  for (int y = 0; y < rows; ++y) {
    const int row = top + y + 1;
    for (int col = 1; col <= TextScreen::kCols; ++col) {
      const Cell& cell = last_.At(col, row);
      CellStyle s = StyleFor(cell.attr, mode_);
      short pair = 0;
      if (mode_ != ColorMode::kMono) {
        pair = pairs_[static_cast<size_t>(s.bg)][static_cast<size_t>(s.fg)];
        if (pair == 0) {
          // Text in its own background colour on a terminal short of pairs.
          s.blank = true;
          s.bold = false;
          pair = pairs_[static_cast<size_t>(s.bg)][s.bg == COLOR_WHITE ? COLOR_BLACK : COLOR_WHITE];
        }
      }
      wchar_t text[2] = {static_cast<wchar_t>(s.blank ? U' ' : Cp437ToUnicode(cell.ch)), 0};
      attr_t attrs = A_NORMAL;
      if (s.bold) attrs |= A_BOLD;
      if (s.blink) attrs |= A_BLINK;
      if (s.reverse) attrs |= A_REVERSE;
      setcchar(&frame[y][col - 1], text, attrs, pair, nullptr);
    }
  }
  // A screen about to be painted anew has nothing to shift.
  if (!is_cleared(curscr)) {
    for (int y = 0; y < rows; ++y) ShiftRow(y, frame[y], shift_codes_);
  }
  if (LINES > TextScreen::kRows || COLS > TextScreen::kCols) erase();
  for (int y = 0; y < rows; ++y) mvadd_wchnstr(y, 0, frame[y], TextScreen::kCols);
  ApplyCursor();
}

void NcursesConsole::Redraw() {
  clearok(curscr, TRUE);
  if (has_last_) Draw();
}

void NcursesConsole::ApplyCursor() {
  CursorShape shape = last_.cursor_shape();
  const int rows = std::min(LINES, TextScreen::kRows);
  const int y = std::clamp(last_.CursorRow() - 1 - ViewTop(), 0, rows - 1);
  move(y, last_.CursorCol() - 1);
  curs_set(shape == CursorShape::kHidden ? 0 : 1);
  refresh();
  if (shape == CursorShape::kHidden || set_shape_.empty()) return;
  // DECSCUSR styles: 1 blinking block, 3 blinking underline (the PC's cursor blinks).
  int style = shape == CursorShape::kUnderline ? 3 : 1;
  if (style == sent_shape_) return;
  const char* s = tiparm(set_shape_.c_str(), style);
  if (s != nullptr) WriteAll(s, std::strlen(s));
  sent_shape_ = style;
}

void NcursesConsole::Present(const TextScreen& screen) {
  quick_answers_ = 0;
  last_ = screen;
  has_last_ = true;
  if (suspended_) return;
  Start();
  TakeResize();
  Draw();
}

void NcursesConsole::Fill(int timeout_ms) {
  struct pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {g_wake[0], POLLIN, 0}};
  int nfds = g_wake[0] >= 0 ? 2 : 1;
  int rc = poll(fds, static_cast<nfds_t>(nfds), timeout_ms);
  if (rc <= 0) return;  // timeout, or a signal
  if (nfds == 2 && (fds[1].revents & POLLIN)) {
    char buf[64];
    while (read(g_wake[0], buf, sizeof buf) > 0) {
    }
  }
  if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
    char buf[256];
    ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    if (n > 0) {
      reader_.Feed(std::string_view(buf, static_cast<size_t>(n)), NowMs());
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      if (OrderlyEndAllowed()) {
        RequestOrderlyEnd(SIGHUP);
        throw EndRequested();
      }
      throw std::runtime_error("the terminal has gone away");
    }
  }
}

bool NcursesConsole::Accept(Key& key) {
  // Reports still on their way when the mouse was turned off are not the program's.
  if (IsMouse(key) && !mouse_wanted_) return false;
  TakeResize();
  // Keys typed while the screen cannot be shown are not acted on unseen.
  if (TooSmall()) return false;
  if (IsMouse(key)) {
    const std::optional<Key> on_model = MouseOnModel(key, LINES, COLS, ViewTop());
    if (!on_model) return false;
    key = *on_model;
    return true;
  }
  if (redraw_key_ && key.ch == kRedrawKey && key.scan == 0) {
    Redraw();
    return false;
  }
  return true;
}

std::optional<Key> NcursesConsole::NextKey() {
  if (pending_) {
    Key k = *pending_;
    pending_.reset();
    return k;
  }
  while (auto k = reader_.Next(NowMs())) {
    if (Accept(*k)) return k;
  }
  return std::nullopt;
}

Key NcursesConsole::ReadKey() {
  quick_answers_ = 0;
  Start();
  while (true) {
    if (OrderlyEndRequested()) throw EndRequested();
    if (auto k = NextKey()) return *k;
    TakeResize();
    int timeout = -1;
    if (auto deadline = reader_.Deadline()) {
      timeout = static_cast<int>(std::clamp<int64_t>(*deadline - NowMs() + 1, 0, 60000));
    }
    Fill(timeout);
  }
}

bool NcursesConsole::KeyAvailable() {
  // A long search asks after every line, hundreds of thousands of times a second: after a
  // "no", the next kQuickAnswers questions are answered "no" by a count, without the clock
  // (a line takes nanoseconds, so an Esc still stops the search at once). Any other use of
  // the console ends the count, so a question asked on its own always looks.
  if (quick_answers_ > 0) {
    --quick_answers_;
    return false;
  }
  return LookForKey();
}

// Not inlined into KeyAvailable, whose count then costs no saving of registers.
[[gnu::noinline]] bool NcursesConsole::LookForKey() {
  // A long search stops and its key read then ends the program in order.
  if (pending_ || OrderlyEndRequested()) return true;
  Start();
  int64_t now = NowMs();
  pending_ = NextKey();
  if (pending_) return true;
  // A long search asks after every line: look at the terminal only every few milliseconds.
  if (now - last_poll_ms_ >= kPollIntervalMs) {
    last_poll_ms_ = now;
    TakeResize();
    Fill(0);
    pending_ = NextKey();
    if (pending_) return true;
  }
  quick_answers_ = kQuickAnswers;
  return false;
}

void NcursesConsole::WakeFromSignal() {
  if (g_wake[1] >= 0) {
    char c = 'e';
    [[maybe_unused]] ssize_t n = write(g_wake[1], &c, 1);
  }
}

void NcursesConsole::Bell() {
  if (started_ && !suspended_) {
    beep();
  } else if (isatty(STDOUT_FILENO)) {
    WriteAll("\a", 1);
  }
}

void NcursesConsole::Suspend() {
  if (suspended_) return;
  suspended_ = true;
  if (!started_) return;
  SendModes(false);
  curs_set(1);
  endwin();
  fflush(stdout);
  // The programs clear their screen before a child runs; the child writes on the normal
  // screen, which still holds whatever the shell showed before, so clear that one as well.
  WriteAll(clear_);
}

void NcursesConsole::Resume() {
  if (!suspended_) return;
  suspended_ = false;
  if (!started_) return;
  refresh();
  SendModes(true);
  // The child may have changed the size: ask again, and redraw everything.
  g_resized = 1;
  TakeResize();
}

void NcursesConsole::Shutdown(const TextScreen* final_screen) {
  if (started_) {
    started_ = false;
    if (!suspended_) {
      SendModes(false);
      curs_set(1);
      endwin();
      // Without a second screen the program's last frame is still on the terminal.
      if (!alternate_screen_) {
        fflush(stdout);
        WriteAll(clear_);
      }
    }
    g_emergency.active = 0;
    delscreen(screen_);
    screen_ = nullptr;
    fflush(stdout);
    sigaction(SIGWINCH, &g_old_winch, nullptr);
  }
  suspended_ = false;
  if (final_screen == nullptr) return;
  int first = 1, last = TextScreen::kRows;
  while (first <= last && RowIsBlank(*final_screen, first)) ++first;
  while (last >= first && RowIsBlank(*final_screen, last)) --last;
  std::string text;
  for (int row = first; row <= last; ++row) {
    std::string bytes = final_screen->RowText(row);
    while (!bytes.empty() && (bytes.back() == ' ' || bytes.back() == '\0')) bytes.pop_back();
    text += Cp437ToUtf8(bytes);
    text += '\n';
  }
  fflush(stdout);
  WriteAll(text);
}

}  // namespace fv::platform
