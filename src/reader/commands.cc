// The reader's command table.
#include "reader/commands.h"

#include "platform/keys.h"
#include "reader/catalogue_search.h"

namespace fv::reader {

namespace {

namespace ch = platform::ch;
namespace scan = platform::scan;

// The cast keeps character codes above 127 from turning negative where char is signed. The scan
// code stays 0, since Matches looks only at the character for these keys.
constexpr ReaderKey Char(char c) { return {static_cast<uint8_t>(c), 0, false}; }
constexpr ReaderKey Scan(uint8_t sc) { return {0, sc, false}; }
// A function key that runs after the full-history warning.
constexpr ReaderKey Late(uint8_t sc) { return {0, sc, true}; }

// History entries run from slot 1 to history_count - 1, so an empty slot 1 means that no link is
// recorded.
bool HistoryKept(const ReaderState& s) { return !s.history_text[1].empty(); }

// Esc goes back one document at a time and quits only when document_link_next is down to 1, with
// no return point left.
void Leave(ReaderState& s) {
  if (s.link_highlighted) UnhighlightLink(s);
  if (s.document_link_next > 1) {
    ReturnFromDocument(s);
    // Must come after the return, because it compares the lowered document_link_next with the
    // level kept for the find. A find opened from level 1 keeps level 2; the return makes
    // document_link_next 1, which equals 2 - 1, and the list is shown again.
    BackToCatalogueResults(s);
  } else {
    s.ui.FullWindow();
    s.ui.ClrScr();
    s.quit = true;
  }
}
// A table action receives only the state, so the paging direction is fixed here and in
// PreviousPage.
void NextPage(ReaderState& s) { PageFrame(s, true); }
// A function pointer carries no default arguments, so ShowHistory with its in_words parameter
// cannot stand in the table itself.
void ShowHistoryRaw(ReaderState& s) { ShowHistory(s); }
void ShowIndexRaw(ReaderState& s) { ShowIndex(s); }
void PreviousPage(ReaderState& s) { PageFrame(s, false); }

// Searched from the top, so a key entered twice would run the earlier command. A command without a
// guard may run at any time, and key slots left out are all zero.
constexpr ReaderCommand kCommands[] = {
    {.description = "the next link",
     .keys = {Char(ch::kTab), Scan(scan::kRight), Scan(scan::kDown)},
     .action = NextLink},
    {.description = "the previous link",
     .keys = {Scan(scan::kShiftTab), Scan(scan::kLeft), Scan(scan::kUp)},
     .action = PrevLink},
    {.description = "follows the link", .keys = {Char(ch::kEnter)}, .action = FollowLink},
    {.description = "back from a document link, or leaves the reader",
     .keys = {Char(ch::kEsc)},
     .action = Leave},
    // This search leaves the text it found in normal colours with the cursor on it; only the
    // letter-key searches show the text found in reverse.
    {.description = "searches the text (Ctrl-Q F)",
     .keys = {Char(ch::kCtrlQ)},
     .action = SearchPrefix},
    {.description = "searches the text", .keys = {Char('/')}, .action = TextSearch},
    {.description = "the same search again", .keys = {Char('n')}, .action = RepeatSearch},
    {.description = "a shell", .keys = {Scan(scan::kCtrlF1), Char('!')}, .action = DosShell},
    {.description = "back to the start frame",
     .keys = {Late(scan::kCtrlPgUp)},
     .action = GoToStartFrame},
    {.description = "the first frame", .keys = {Late(scan::kHome)}, .action = GoToFirstFrame},
    {.description = "the last frame",
     .keys = {Late(scan::kEnd), Char('G')},
     .action = GoToLastFrame},
    {.description = "asks for a frame by its number", .keys = {Char('g')}, .action = AskForFrame},
    {.description = "the frame map", .keys = {Char('m')}, .action = ShowFrameMap},
    {.description = "the previous frame",
     .keys = {Late(scan::kPgUp), Char('b')},
     .action = PreviousPage},
    {.description = "the next frame", .keys = {Late(scan::kPgDn), Char(' ')}, .action = NextPage},
    {.description = "the history",
     .keys = {Late(scan::kAltF2)},
     .guard = HistoryKept,
     .action = ShowHistoryRaw},
    {.description = "the history in words",
     .keys = {Char('h')},
     .guard = HistoryKept,
     .action = ShowHistoryInWords},
    {.description = "the index list", .keys = {Late(scan::kAltF10)}, .action = ShowIndexRaw},
    {.description = "the index list in words", .keys = {Char('I')}, .action = ShowIndexInWords},
    {.description = "searches the index",
     .keys = {Late(scan::kCtrlF10), Char('i')},
     .action = SearchIndex},
    {.description = "the next index line of the term",
     .keys = {Char(',')},
     .action = NextIndexMatch},
    {.description = "the reader's help", .keys = {Late(scan::kF1), Char('?')}, .action = ShowHelp},
    {.description = "the frame's link lines",
     .keys = {Late(scan::kCtrlF2)},
     .action = ListFrameLinks},
    {.description = "the frame's links in words", .keys = {Char('l')}, .action = ListLinksInWords},
    {.description = "searches every document", .keys = {Char('S')}, .action = SearchAllDocuments},
    {.description = "leaves the reader at once, from any document",
     .keys = {Char('q')},
     .action = QuitReading},
};

bool Matches(const ReaderKey& k, uint8_t c, uint8_t sc) {
  if (c != 0) return k.ch == c;
  // The test for 0 keeps unused key slots from matching. Without it, an event with neither
  // character nor scan code would match the empty second slot of "follows the link" and run
  // FollowLink.
  return k.ch == 0 && k.scan == sc && sc != 0;
}

}  // namespace

std::span<const ReaderCommand> ReaderCommands() { return kCommands; }

// The matched key is handed out because keys of one command can differ: PgUp and 'b' both page
// back, but only PgUp has after_history_check set. Without a match, `key` is left untouched.
const ReaderCommand* ReaderCommandForKey(uint8_t c, uint8_t sc, const ReaderKey** key) {
  for (const ReaderCommand& command : kCommands) {
    for (const ReaderKey& k : command.keys) {
      if (!Matches(k, c, sc)) continue;
      // The loops go by reference, so both pointers lead into the static table and stay valid
      // after the return.
      if (key != nullptr) *key = &k;
      return &command;
    }
  }
  return nullptr;
}

// A refusing guard ends the command silently: 'h' without history does nothing. No key is passed
// in, so after_history_check is left to the caller.
void RunReaderCommand(ReaderState& s, const ReaderCommand& c) {
  if (c.guard == nullptr || c.guard(s)) c.action(s);
}

std::string ReaderKeyText(const ReaderKey& key) {
  if (key.ch == ' ') return "Space";
  return platform::KeyName({key.ch, key.scan, 0});
}

}  // namespace fv::reader
