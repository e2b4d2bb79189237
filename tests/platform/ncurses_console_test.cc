/*
 * Checks the ncurses console at two levels. Colours, pairs, row shifts and mouse positions are
 * plain functions, tested by tables without a terminal. Mouse reporting is tested on a real
 * pseudo-terminal: OnPseudoTerminal runs a body in a child and collects its output, and
 * MouseSwitches reduces those bytes to a string of + and - that each case compares. The child
 * keeps signals, crashes and ncurses state out of the test process.
 */
#include "platform/ncurses_console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/mouse_option.h"
#include "platform/orderly_end.h"
#include "platform/program.h"

namespace fv::platform {
namespace {

TEST(TerminalColours, BiosNumbersSwapRedAndBlue) {
  // BIOS: 1 blue, 2 green, 4 red; curses: 1 red, 2 green, 4 blue. Bright keeps bit 3.
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  // Bits 0 and 2 change places and the others stay: 6 (green and red) becomes 2 + 1 = 3, and 12
  // (bright red) becomes 8 + 1 = 9.
  for (int c = 0; c < 16; ++c) EXPECT_EQ(CursesColor(c), expected[c]) << "BIOS colour " << c;
}

TEST(TerminalColours, AttributesOnEachKindOfTerminal) {
  struct Case {
    uint8_t attr;
    ColorMode mode;
    CellStyle style;
  };
  // The low four bits are the text, bits 4 to 6 the background and bit 7 blink. 0x1E is text 14 on
  // background 1: 14 is 8 + 6, which turns into 8 + 3 = 11, and 1 turns into 4. With 8 colours the
  // 8 becomes bold and 3 is left. Without colours, text and background stay 7 and 0, and only the
  // flags differ.
  const Case cases[] = {
      // 16 colours: bright text directly, blink from bit 7.
      {0x1E, ColorMode::k16, {.fg = 11, .bg = 4}},
      {0x8C, ColorMode::k16, {.fg = 9, .bg = 0, .blink = true}},
      {0x70, ColorMode::k16, {.fg = 0, .bg = 7}},
      // 8 colours: bright is the base colour in bold.
      {0x1E, ColorMode::k8, {.fg = 3, .bg = 4, .bold = true}},
      {0x08, ColorMode::k8, {.fg = 0, .bg = 0, .bold = true}},
      // No colours: a lighter background is reverse video; same colours are not seen.
      {0x07, ColorMode::kMono, {.fg = 7, .bg = 0}},
      {0x70, ColorMode::kMono, {.fg = 7, .bg = 0, .reverse = true}},
      {0x17, ColorMode::kMono, {.fg = 7, .bg = 0}},
      {0x0F, ColorMode::kMono, {.fg = 7, .bg = 0, .bold = true}},
      {0xF0, ColorMode::kMono, {.fg = 7, .bg = 0, .blink = true, .reverse = true}},
      {0x00, ColorMode::kMono, {.fg = 7, .bg = 0, .blank = true}},
  };
  for (const Case& c : cases) {
    CellStyle s = StyleFor(c.attr, c.mode);
    SCOPED_TRACE(testing::Message() << "attr " << int(c.attr) << " mode " << int(c.mode));
    EXPECT_EQ(s.fg, c.style.fg);
    EXPECT_EQ(s.bg, c.style.bg);
    EXPECT_EQ(s.bold, c.style.bold);
    EXPECT_EQ(s.blink, c.style.blink);
    EXPECT_EQ(s.reverse, c.style.reverse);
    EXPECT_EQ(s.blank, c.style.blank);
  }
}

TEST(TerminalColours, EveryVisibleCombinationHasAPairOfItsOwnAndNoneIsPairZero) {
  struct Case {
    ColorMode mode;
    // How many pairs the terminal offers, pair 0 included. 16 text colours on 8 backgrounds make
    // 128 combinations, which with pair 0 reserved need 129. Offered 128, the table has 127 to
    // give, so the 8 combinations of equal colours go without and the other 120 still fit. With 8
    // colours and 64 pairs, 56 visible combinations share 63.
    int pairs;
    int text_colours;
    bool same_colours_too;  // text in its own background colour gets a pair as well
  } cases[] = {
      {ColorMode::k16, 65536, 16, true}, {ColorMode::k16, 129, 16, true},
      {ColorMode::k16, 128, 16, false},  // one short: the invisible ones go first
      {ColorMode::k8, 64, 8, false},     // xterm
      {ColorMode::k8, 256, 8, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " pairs " << c.pairs);
    const PairTable table = AllocatePairTable(c.mode, c.pairs);
    std::set<short> seen;
    // Eight backgrounds even with 16 colours, because the top bit of an attribute is blink.
    for (int bg = 0; bg < 8; ++bg) {
      for (int fg = 0; fg < c.text_colours; ++fg) {
        const short pair = table[static_cast<size_t>(bg)][static_cast<size_t>(fg)];
        // Without enough pairs, the value stored for text in its own background colour is left
        // open.
        if (fg == bg && !c.same_colours_too) continue;
        EXPECT_GT(pair, 0) << "fg " << fg << " bg " << bg;
        EXPECT_LT(pair, c.pairs);
        // insert reports false for a number already there, so two combinations that share a pair
        // fail here.
        EXPECT_TRUE(seen.insert(pair).second) << "pair " << pair << " twice";
      }
    }
  }
  // Without colours each entry is pair 0, even though 64 pairs are offered.
  const PairTable mono = AllocatePairTable(ColorMode::kMono, 64);
  for (const auto& row : mono) {
    for (short pair : row) EXPECT_EQ(pair, 0);
  }
}

// Rows as the terminal shows them and as they are to become, 80 cells each.
std::optional<LineShift> ShiftFor(std::string shown, std::string wanted, bool can_shift = true) {
  // Padding to the full width makes the blanks after the text part of the comparison, as they are
  // on the screen.
  shown.resize(80, ' ');
  wanted.resize(80, ' ');
  auto same = [&](int shown_col, int col) { return shown[shown_col] == wanted[col]; };
  // The price of a shift in bytes: 3 for one cell, 4 for more, and -1 when the terminal has no way
  // to do it. ChooseLineShift weighs this against rewriting the changed cells.
  auto bytes = [&](int count) { return can_shift ? (count == 1 || count == -1 ? 3 : 4) : -1; };
  return ChooseLineShift(80, same, bytes);
}

TEST(RowShift, TakesTheInsertionOrDeletionThatSparesRewritingTheRestOfTheRow) {
  // 70 characters, so 10 blank cells are left for insertions to push off the right edge. Column 29
  // is the blank after "with", and "words " fills 30 to 35.
  const std::string line = "Line 10 of a full frame, with words the editor shifts right when typed";
  struct Case {
    const char* what;
    std::string wanted;
    // The column where the shift starts, counted from 0, and the number of cells: positive
    // inserts, negative deletes. Taking "words " out gives column 30 and -6. No value means that
    // writing the changed cells is better, as when a single cell differs.
    std::optional<LineShift> shift;
  } cases[] = {
      {"a typed character", line.substr(0, 29) + "x" + line.substr(29), LineShift{29, 1}},
      {"a character typed at the start", "z" + line, LineShift{0, 1}},
      // The blank at 29 stays where it is.
      {"a tab's blanks", line.substr(0, 29) + "        " + line.substr(29), LineShift{30, 8}},
      {"a backspace", line.substr(0, 28) + line.substr(29), LineShift{28, -1}},
      {"a deleted word", line.substr(0, 30) + line.substr(36), LineShift{30, -6}},
      // The first changed cell matches what follows: the shift starts there.
      {"a doubled letter", line.substr(0, 2) + "n" + line.substr(2), LineShift{3, 1}},
      {"unchanged", line, std::nullopt},
      {"an overwritten character", line.substr(0, 29) + "y" + line.substr(30), std::nullopt},
      {"a character typed near the end", line + "s", std::nullopt},
      {"another line", "Frame 2 has different words altogether, nothing to shift", std::nullopt},
      {"more than a shift may take",
       line.substr(0, 10) + std::string(kMaxLineShift + 1, '-') + line.substr(10), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<LineShift> got = ShiftFor(line, c.wanted);
    // Stops before the values are read when only one side holds a shift.
    ASSERT_EQ(got.has_value(), c.shift.has_value());
    if (got) {
      EXPECT_EQ(got->col, c.shift->col);
      EXPECT_EQ(got->count, c.shift->count);
    }
  }
  // A terminal that cannot shift cells gets the row written as before.
  EXPECT_FALSE(ShiftFor(line, "x" + line, false));
}

TEST(RowShift, TerminalStringsForEachCount) {
  // The multi-cell strings are terminfo templates in which %p1%d stands for the count.
  const CharShiftCodes xterm{.insert_one = "",
                             .insert_n = "\x1b[%p1%d@",
                             .delete_one = "\x1b[P",
                             .delete_n = "\x1b[%p1%dP"};
  // One cell is inserted here through insert_n with a count of 1, while one cell is deleted with
  // delete_one as it stands.
  EXPECT_EQ(xterm.For(1), "\x1b[1@");
  EXPECT_EQ(xterm.For(8), "\x1b[8@");
  EXPECT_EQ(xterm.For(-1), "\x1b[P");
  // The sign only picks deletion; the number put into delete_n is 3.
  EXPECT_EQ(xterm.For(-3), "\x1b[3P");
  EXPECT_EQ(xterm.For(0), "");
  const CharShiftCodes single{
      .insert_one = "\x1b[@", .insert_n = "", .delete_one = "", .delete_n = ""};
  EXPECT_EQ(single.For(1), "\x1b[@");
  EXPECT_EQ(single.For(2), "");
  EXPECT_EQ(single.For(-1), "");
}

TEST(MouseOnTheScreen, TerminalCellsBecomeCellsOfTheModelAsItIsShown) {
  using B = MouseButton;
  using A = MouseAction;
  struct Case {
    const char* what;
    // The size of the terminal, and how many rows of the model are hidden above its first line.
    int rows, cols, view_top;
    Key event;
    // Column and row on the 80 x 25 model, both from 1. The row is the terminal's row plus
    // view_top, so row 24 with one hidden row is 25. A press or wheel turn outside the model gives
    // nothing, while a drag or release is moved to the nearest edge: column 100 becomes 80. Below
    // 24 rows or 80 columns there is no model to hit, and even a release is dropped.
    std::optional<std::pair<int, int>> cell;
  } cases[] = {
      {"the model's corner", 25, 80, 0, MouseKey(B::kLeft, A::kPress, 80, 25), {{80, 25}}},
      {"the top left", 25, 80, 0, MouseKey(B::kLeft, A::kPress, 1, 1), {{1, 1}}},
      {"a bigger terminal, beside the model", 40, 120, 0, MouseKey(B::kLeft, A::kPress, 81, 5),
       std::nullopt},
      {"a bigger terminal, below the model", 40, 120, 0, MouseKey(B::kWheelUp, A::kPress, 5, 26),
       std::nullopt},
      {"a bigger terminal, on the model",
       40,
       120,
       0,
       MouseKey(B::kRight, A::kPress, 79, 24),
       {{79, 24}}},
      // 24 rows show rows 1 to 24, or 2 to 25 when the last row holds text.
      {"24 rows", 24, 80, 0, MouseKey(B::kLeft, A::kPress, 3, 24), {{3, 24}}},
      {"24 rows shown one higher", 24, 80, 1, MouseKey(B::kLeft, A::kPress, 3, 24), {{3, 25}}},
      {"24 rows shown one higher, top line",
       24,
       80,
       1,
       MouseKey(B::kLeft, A::kPress, 3, 1),
       {{3, 2}}},
      {"the too-small notice", 23, 80, 0, MouseKey(B::kLeft, A::kPress, 3, 3), std::nullopt},
      {"too narrow", 25, 79, 0, MouseKey(B::kLeft, A::kRelease, 3, 3), std::nullopt},
      // A drag and its release outside keep to the edge, so that the drag ends.
      {"a drag beside", 40, 120, 0, MouseKey(B::kLeft, A::kDrag, 100, 10), {{80, 10}}},
      {"a release below", 40, 120, 0, MouseKey(B::kLeft, A::kRelease, 100, 30), {{80, 25}}},
      {"a release below, 24 rows shown one higher",
       24,
       80,
       1,
       MouseKey(B::kLeft, A::kRelease, 10, 30),
       {{10, 25}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<Key> got = MouseOnModel(c.event, c.rows, c.cols, c.view_top);
    ASSERT_EQ(got.has_value(), c.cell.has_value());
    if (!got) continue;
    EXPECT_EQ(got->mouse.col, c.cell->first);
    EXPECT_EQ(got->mouse.row, c.cell->second);
    // Only the position may change; button and action must come through as they were.
    EXPECT_EQ(got->mouse.button, c.event.mouse.button);
    EXPECT_EQ(got->mouse.action, c.event.mouse.action);
  }
}

// Runs `body` in a child process whose terminal is a pseudo-terminal of 80 x 25, and gives
// back every byte the child wrote to it; with `status`, the child's wait status goes there,
// else the child must end with 0.
std::string OnPseudoTerminal(const std::function<void()>& body, int* status_out = nullptr) {
  // O_NOCTTY keeps the new terminal from becoming the controlling one of the test process. grantpt
  // and unlockpt must both succeed before the other side can be opened.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    ADD_FAILURE() << "no pseudo-terminal";
    return {};
  }
  struct winsize ws {};
  ws.ws_row = 25;
  ws.ws_col = 80;
  // Set before the fork, so that the child finds 80 x 25 from its first look at the terminal.
  ioctl(master, TIOCSWINSZ, &ws);
  // Copied at once, because ptsname may return a buffer that a later call overwrites.
  const std::string slave_name = ptsname(master);
  const pid_t pid = fork();
  if (pid == 0) {
    // A new session has no controlling terminal, so the child is detached from the one the tests
    // run on.
    setsid();
    const int slave = open(slave_name.c_str(), O_RDWR);
    if (slave < 0) _exit(2);
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    close(master);
    // A fixed terminal type keeps the bytes independent of where the tests are run.
    setenv("TERM", "xterm-256color", 1);
    body();
    // _exit does not flush stdio, so output still buffered would be lost. _exit itself is used so
    // that the child does not run the exit handlers inherited from the test process.
    std::fflush(stdout);
    _exit(0);
  }
  std::string out;
  char buf[4096];
  // Reads to the end before waiting for the child: with waitpid first, a child blocked on a full
  // terminal buffer would never end, and neither would the wait.
  while (true) {
    const ssize_t n = read(master, buf, sizeof buf);
    if (n > 0) {
      out.append(buf, static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      // An interrupted read is no end of output and is tried again.
      continue;
    } else {
      break;  // EIO once the child has gone
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  if (status_out != nullptr) {
    *status_out = status;
  } else {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  }
  return out;
}

constexpr char kOn[] = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
// The same three modes in reverse order, with l to reset where h sets.
constexpr char kOff[] = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";

// The mode switches in the order they were written: "+" on, "-" off.
std::string MouseSwitches(const std::string& bytes) {
  std::string out;
  for (size_t at = 0; at < bytes.size(); ++at) {
    // sizeof counts the closing zero byte, hence the - 1. Near the end of the text compare sees a
    // shorter piece, which cannot be equal. Only the full sequence of three modes counts as a
    // switch.
    if (bytes.compare(at, sizeof kOn - 1, kOn) == 0) out += '+';
    if (bytes.compare(at, sizeof kOff - 1, kOff) == 0) out += '-';
  }
  // Half of a switch would leave a mode on.
  EXPECT_EQ(bytes.find("1000h") == std::string::npos, out.find('+') == std::string::npos);
  return out;
}

TEST(MouseReporting, OnWhileAskedForOffForChildrenAndAtEveryEnd) {
  const TextScreen screen;
  struct Case {
    const char* what;
    std::function<void()> run;
    // What MouseSwitches must return. A program that never asks for the mouse writes neither
    // switch, not even an off one to be sure.
    const char* switches;
  } cases[] = {
      {"never asked for",
       [&] {
         NcursesConsole console;
         console.Present(screen);
         console.Suspend();
         console.Resume();
         console.Shutdown();
       },
       ""},
      {"asked for before the start, a child, the end",
       [&] {
         NcursesConsole console;
         // Asked for before the first Present, the mode still goes on only once. Suspend turns it
         // off for the child, Resume on again, and Shutdown off for good, which gives +-+-.
         console.EnableMouse(true);
         console.Present(screen);
         console.Suspend();
         console.Resume();
         console.Present(screen);
         console.Shutdown();
       },
       "+-+-"},
      {"asked for while running, then given up",
       [&] {
         NcursesConsole console;
         console.Present(screen);
         console.EnableMouse(true);
         // Asking again while it is on must not write a second switch.
         console.EnableMouse(true);
         console.Present(screen);
         // The request is gone from here on, so neither Resume nor Shutdown may add another
         // switch.
         console.EnableMouse(false);
         console.Suspend();
         console.Resume();
         console.Shutdown();
       },
       "+-"},
      {"given up while a child runs",
       [&] {
         NcursesConsole console;
         console.EnableMouse(true);
         console.Present(screen);
         console.Suspend();
         // Suspend has already written the off switch; this call only keeps Resume from turning
         // the mode back on.
         console.EnableMouse(false);
         console.Resume();
         console.Shutdown();
       },
       "+-"},
      {"the emergency restore of a signal or a crash",
       [&] {
         static NcursesConsole* console = new NcursesConsole;  // never shut down
         console->EnableMouse(true);
         console->Present(screen);
         NcursesConsole::EmergencyRestore();
         // A second call, as when one failure follows another, must write nothing more.
         NcursesConsole::EmergencyRestore();
       },
       "+-"},
      {"the emergency restore after a child",
       [&] {
         // Held by a pointer that is never deleted, so no destructor runs and the last - can come
         // only from EmergencyRestore.
         static NcursesConsole* console = new NcursesConsole;
         console->EnableMouse(true);
         console->Present(screen);
         console->Suspend();
         console->Resume();
         // Resume turned the mode on again, so the emergency restore has to know the present state
         // and not just that of the first start.
         NcursesConsole::EmergencyRestore();
       },
       "+-+-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bytes = OnPseudoTerminal(c.run);
    EXPECT_EQ(MouseSwitches(bytes), c.switches);
  }
}

// A whole program that takes the mouse, ended by a signal it ends in order on, or by a
// crash: a signal sent, or a real fault (a write to a page that cannot be written).
TEST(MouseReporting, OffAfterTheOrderlyEndAndAfterACrash) {
  enum class End { kOrderly, kCrashSignal, kFault };
  for (const End end : {End::kOrderly, End::kCrashSignal, End::kFault}) {
    SCOPED_TRACE(static_cast<int>(end));
    // Handed to the helper, which then leaves judging the end to this test, since these programs
    // must not end with 0.
    int status = 0;
    const std::string bytes = OnPseudoTerminal(
        [end] {
          const ProgramInfo info{.name = "fvtest", .summary = "S.", .usage = "fvtest"};
          std::vector<char*> argv{const_cast<char*>("fvtest")};
          RunProgram(1, argv.data(), info, [end](Platform& p, const Args& args) {
            // Comes before Present, so the mode is on by the time the program ends.
            TakeMouse(p, args);
            TextScreen screen;
            p.console.Present(screen);
            if (end == End::kOrderly) {
              // With this allowed, SIGTERM does not end the process at raise; the request is met
              // at the next ReadKey, and the exception unwinds the program.
              AllowOrderlyEnd(true);
              raise(SIGTERM);
              p.console.ReadKey();  // throws EndRequested
            } else if (end == End::kCrashSignal) {
              // A sent signal differs from a fault: if its handler merely returned, the program
              // would go on after raise.
              raise(SIGSEGV);
            } else {
              // A page mapped for reading only, so the store faults on the instruction itself.
              // volatile keeps the compiler from dropping a store whose value is never read.
              void* page = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
              *static_cast<volatile char*>(page) = 1;
            }
            return 0;
          });
          _exit(3);  // not reached: the program ends as its signal would
        },
        &status);
    EXPECT_EQ(MouseSwitches(bytes), "+-");
    // Death by a signal passes, and so does an exit code that tells of failure. 0 would mean a
    // normal end, and 3 that RunProgram came back to the lambda.
    EXPECT_FALSE(WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 3))
        << "status " << status;
  }
}

}  // namespace
}  // namespace fv::platform
