// The editor's command table and the two ways into it: a key and a pull-down entry.
#include "editor/commands.h"

#include <algorithm>
#include <string>

#include "platform/keys.h"

namespace fv::editor {

namespace {

namespace ch = platform::ch;
namespace scan = platform::scan;
namespace entry = menu::entry;

// Fields go in as prefix, character, scan code. KeyMatches compares character and scan code for a
// key typed alone, so the one left 0 here must also be 0 in the key read.
constexpr CommandKey Char(uint8_t c) { return {0, c, 0}; }
constexpr CommandKey Scan(uint8_t sc) { return {0, 0, sc}; }
// The letter must be a capital: KeyMatches works out the small letter and the control character
// from it, and KeyText prints it as it stands.
constexpr CommandKey Block(char letter) { return {ch::kCtrlK, static_cast<uint8_t>(letter), 0}; }
constexpr CommandKey Quick(char letter) { return {ch::kCtrlQ, static_cast<uint8_t>(letter), 0}; }

// ---- guards: each refusal as the author has always met it --------------------------------
bool NotOnLink(EditorState& s) {
  // A link's markers go only with the link (F9), and a new link's markers inside another link
  // would leave neither link whole.
  if (!s.cursor_on_link) return true;
  s.ui.Beep();
  return false;
}
// This guard refuses without a beep or message, so F5 or Ctrl-F4 with no pending link changes
// nothing.
bool LinkPending(EditorState& s) { return s.link_session.link_pending; }
bool NoLinkPending(EditorState& s) { return !s.link_session.link_pending; }
// Only a cut block passes. One marked for copying or writing is left as it was, still waiting for
// its own command.
bool MoveMarked(EditorState& s) { return s.block.pending_block_action == BlockAction::kMove; }
bool WriteMarked(EditorState& s) { return s.block.pending_block_action == BlockAction::kWrite; }
// Once index_changed is set, the search is refused until something clears it. The message holds
// the screen for a key, then the edit mode status takes its place.
bool IndexSearchable(EditorState& s) {
  if (!s.index_session.index_changed) return true;
  s.ui.MessageAndWait("Index Is Being Updated, Cannot Search - Press A Key");
  ShowStatus(s, Status::kEditMode);
  return false;
}

// ---- actions that are more than one call ------------------------------------------------
void ToggleInsert(EditorState& s) {
  // The flag flips before the status is chosen, so the row names the new state, not the one just
  // left.
  s.insert_mode = !s.insert_mode;
  ShowStatus(s, s.insert_mode ? Status::kInsertOn : Status::kInsertOff);
}
void OpenMenu(EditorState& s) {
  // The cursor's line is edited in its own copy, s.cursor_line. It is stored first so that
  // commands picked from the menu, and the redraws around them, find the latest typing in the
  // frame.
  StoreCursorLine(s);
  EditorMenu(s);
}
void DrawBox(EditorState& s) {
  ChooseBoxStyle(s);
  BoxMode(s);
}
void EditDocumentInfo(EditorState& s) {
  DocumentInfoForm(s);
  ClearAndRedraw(s);
}

// ---- what a key asks first --------------------------------------------------------------
bool AskAddToIndex(EditorState& s) {
  // Only the key asks this, since RunFromMenu skips key_prelude. An answer other than y or Y
  // counts as no, and the status row is then put back here because the action that would follow
  // never runs.
  s.ui.ShowMessage("Add To Index (y/n) ? ");
  if (const char a = s.ui.ReadChoice(); a == 'y' || a == 'Y') return true;
  RestoreStatus(s);
  return false;
}

// ---- what a closed pull-down leaves to do ------------------------------------------------
// Most entries uncover the frame text first: a command that does nothing or leaves the body
// alone must not leave the box over the text.
bool RedrawFirst(EditorState& s) {
  // The result is a constant true, so as a menu_before it can only prepare the screen and never
  // stop the command.
  ClearAndRedraw(s);
  return true;
}
void RedrawAfter(EditorState& s) { ClearAndRedraw(s); }
bool RedrawThenEditMode(EditorState& s) {
  ClearAndRedraw(s);
  ClearStatusRow(s);
  ShowStatus(s, Status::kEditMode);
  return true;
}
// The same steps as RedrawThenEditMode with the redraw last, so the marking starts straight after
// the frame text is drawn.
bool EditModeThenRedraw(EditorState& s) {
  ClearStatusRow(s);
  ShowStatus(s, Status::kEditMode);
  ClearAndRedraw(s);
  return true;
}
// The menu's repeat mode asks for its character (F2 repeats the key typed last).
bool AskRepeatCharacter(EditorState& s) {
  // The pull-down is uncovered and the status row cleared before the prompt is written, so the
  // question stands alone on that row.
  ClearAndRedraw(s);
  ClearStatusRow(s);
  s.ui.Write("Enter a character: ");
  uint8_t c = 0, sc = 0;
  s.ui.GetKey(c, sc);
  // A key that has a scan code is kept by that code, another key by its character.
  s.repeat_char = sc != 0 ? sc : c;
  // False makes RunFromMenu return at once, so Esc keeps RepeatMode from starting.
  if (c == ch::kEsc) return false;
  ClearStatusRow(s);
  ShowStatus(s, Status::kEditMode);
  return true;
}
bool ClearBodyFirst(EditorState& s) {
  // The body window is selected before clearing because ClrScr works on the current window; in the
  // other order the clearing could hit the wrong part of the screen.
  s.ui.BodyWindow();
  s.ui.ClrScr();
  return true;
}
void DeletedCharacterShown(EditorState& s) {
  // Storing comes before the redraw: the deletion was made in the cursor line's own copy, and the
  // frame must hold it before the text is drawn again.
  StoreCursorLine(s);
  ClearStatusRow(s);
  ShowStatus(s, Status::kEditMode);
  ClearAndRedraw(s);
}

using menu::kBlock, menu::kDelete, menu::kFile, menu::kIndex, menu::kLinks, menu::kMode,
    menu::kSearch;

// Order matters in two ways. The lookups return the first match, so a key, menu place or action
// listed twice would reach only its first row. Within a row, keys[0] is the key shown beside the
// menu entry and in the hints, while keys[1] works but is not shown: WordRight shows Ctrl-D,
// though Ctrl-Right runs it too. A row without .menu keeps item -1 and is reached by key alone.
constexpr Command kCommands[] = {
    // Typing and the cursor.
    {.description = "deletes the character left of the cursor",
     .keys = {Char(ch::kBackspace)},
     .guard = NotOnLink,
     .action = DeleteLeft},
    {.description = "moves to the next tab stop", .keys = {Char(ch::kTab)}, .action = Tab},
    {.description = "splits the line or opens a new one",
     .keys = {Char(ch::kEnter)},
     .action = Enter},
    {.description = "the next word",
     .keys = {Char(ch::kCtrlD), Scan(scan::kCtrlRight)},
     .action = WordRight},
    {.description = "the word before",
     .keys = {Char(ch::kCtrlS), Scan(scan::kCtrlLeft)},
     .action = WordLeft},
    {.description = "one row up", .keys = {Scan(scan::kUp)}, .action = CursorUp},
    {.description = "one row down",
     .hint = "Marks",
     .keys = {Scan(scan::kDown)},
     .action = CursorDown},
    {.description = "one column left", .keys = {Scan(scan::kLeft)}, .action = CursorLeft},
    {.description = "one column right", .keys = {Scan(scan::kRight)}, .action = CursorRight},
    {.description = "the start of the line", .keys = {Scan(scan::kHome)}, .action = CursorHome},
    {.description = "the end of the line", .keys = {Scan(scan::kEnd)}, .action = CursorEnd},
    {.description = "row 1, column 1", .keys = {Scan(scan::kCtrlHome)}, .action = CtrlHome},
    {.description = "the last line of the frame",
     .keys = {Scan(scan::kCtrlEnd)},
     .action = LastLine},
    {.description = "insert or overwrite", .keys = {Scan(scan::kIns)}, .action = ToggleInsert},
    {.description = "deletes the character under the cursor",
     .keys = {Scan(scan::kDel)},
     .guard = NotOnLink,
     .action = DeleteCharacter},
    {.description = "asks, then deletes the character under the cursor, even a link's",
     .keys = {Scan(scan::kF8)},
     .menu = {kDelete, entry::kAbsolute},
     .action = DeleteCharacterAsked,
     .menu_after = DeletedCharacterShown},
    {.description = "deletes the cursor's line",
     .keys = {Char(ch::kCtrlY)},
     .menu = {kDelete, entry::kLine},
     .action = DeleteLine,
     .menu_after = RedrawAfter,
     .menu_cursor_hidden = true},
    {.description = "the menu bar", .keys = {Char(ch::kEsc)}, .action = OpenMenu},
    {.description = "repeats the key typed last",
     .keys = {Scan(scan::kF2)},
     .menu = {kMode, entry::kRepeatChar},
     .action = RepeatMode,
     .menu_before = AskRepeatCharacter},
    {.description = "draws boxes with the cursor keys",
     .keys = {Scan(scan::kF3)},
     .menu = {kMode, entry::kDrawBox},
     .action = DrawBox,
     .menu_before = RedrawThenEditMode},

    // Frames.
    {.description = "the previous frame", .keys = {Scan(scan::kPgUp)}, .action = PreviousFrame},
    {.description = "the next frame", .keys = {Scan(scan::kPgDn)}, .action = NextFrame},
    {.description = "frame 1", .keys = {Scan(scan::kCtrlPgUp)}, .action = FirstFrame},
    {.description = "the last frame", .keys = {Scan(scan::kCtrlPgDn)}, .action = LastFrame},
    {.description = "appends a new frame and goes to it",
     .hint = "New Frame",
     .keys = {Char(ch::kCtrlEnter)},
     .action = NewFrame},
    {.description = "goes to a frame by its number",
     .keys = {Scan(scan::kCtrlF3)},
     .action = GotoFrameNumber},
    {.description = "marks the frame for deletion",
     .keys = {Scan(scan::kCtrlF6)},
     .menu = {kBlock, entry::kMarkFrame},
     .action = MarkFrameForDeletion,
     .menu_after = RedrawAfter},
    {.description = "deletes the marked frames",
     .keys = {Scan(scan::kCtrlF7)},
     .menu = {kDelete, entry::kFrames},
     .action = DeleteMarkedFrames,
     .menu_after = RedrawAfter},
    {.description = "inserts an empty frame after this one, renumbering the rest",
     .keys = {Block('I')},
     .menu = {kBlock, entry::kInsertFrame},
     .action = InsertFrameAfter,
     .menu_after = RedrawAfter},
    {.description = "moves this frame before another one, renumbering the frames",
     .keys = {Block('F')},
     .menu = {kBlock, entry::kMoveFrame},
     .action = MoveFrameBefore,
     .menu_after = RedrawAfter},

    // Links.
    {.description = "starts a text link",
     .hint = "Link",
     .keys = {Scan(scan::kF4)},
     .menu = {kLinks, entry::kText},
     .guard = NotOnLink,
     .action = MakeTextLink,
     .menu_before = RedrawFirst},
    {.description = "ends a pending text link on this frame",
     .hint = "on the target frame",
     .keys = {Scan(scan::kF5)},
     .guard = LinkPending,
     .action = CompleteTextLink},
    {.description = "gives up the pending text link: its markers go, as before F4",
     .hint = "cancels",
     .keys = {Scan(scan::kCtrlF4)},
     .menu = {kLinks, entry::kCancelLink},
     .guard = LinkPending,
     .action = CancelPendingLink,
     .menu_before = RedrawFirst},
    {.description = "makes a program link",
     .keys = {Scan(scan::kF6)},
     .menu = {kLinks, entry::kProgram},
     .guard = NotOnLink,
     .action = MakeProgramLink,
     .menu_before = RedrawFirst},
    {.description = "makes a link to another document",
     .keys = {Scan(scan::kCtrlF5)},
     .menu = {kLinks, entry::kDocument},
     .action = LinkToDocument,
     .menu_before = RedrawFirst},
    {.description = "lists the frame's links",
     .keys = {Scan(scan::kCtrlF2)},
     .menu = {kLinks, entry::kShow},
     .action = ShowFrameLinks,
     .menu_before = ClearBodyFirst,
     .menu_cursor_hidden = true},
    {.description = "deletes the link at the cursor (not while a link is pending)",
     .keys = {Scan(scan::kF9)},
     .menu = {kLinks, entry::kDeleteLink},
     .guard = NoLinkPending,
     .action = DeleteLink,
     .menu_before = RedrawFirst},

    // Blocks of lines.
    {.description = "the block commands", .keys = {Char(ch::kCtrlK)}, .action = BlockCommand},
    {.description = "marks a block of lines",
     .keys = {Block('B')},
     .menu = {kBlock, entry::kMarkBegin},
     .action = MarkBlockLines,
     .menu_before = EditModeThenRedraw},
    {.description = "copies the block at the cursor",
     .hint = "Copy Here",
     .keys = {Block('C')},
     .menu = {kBlock, entry::kCopy},
     .action = PasteCopiedBlock,
     .menu_before = RedrawFirst,
     .menu_cursor_hidden = true},
    {.description = "moves the block to the cursor",
     .hint = "Move Here",
     .keys = {Block('V')},
     .menu = {kBlock, entry::kMove},
     .guard = MoveMarked,
     .action = InsertMovedBlock,
     .menu_before = RedrawFirst,
     .menu_cursor_hidden = true},
    {.description = "writes the block to a text file",
     .hint = "Write Block",
     .keys = {Block('W')},
     .menu = {kBlock, entry::kWrite},
     .guard = WriteMarked,
     .action = WriteBlockFile,
     .menu_before = RedrawFirst},
    {.description = "reads a text file into the frame (not while a link is pending)",
     .keys = {Block('R')},
     .menu = {kBlock, entry::kRead},
     .guard = NoLinkPending,
     .action = ImportTextFile,
     .menu_before = RedrawFirst},

    // Searching and the index.
    {.description = "the quick commands", .keys = {Char(ch::kCtrlQ)}, .action = CtrlQCommand},
    {.description = "searches the document's text",
     .keys = {Quick('F')},
     .menu = {kSearch, entry::kSearchDocument},
     .action = FindText,
     .menu_after = RedrawAfter},
    {.description = "the frame map: a frame chosen from the list of all frames",
     .keys = {Scan(scan::kAltF3)},
     .menu = {kSearch, entry::kFrameMap},
     .action = FrameMap},
    {.description = "searches every document of the catalogue for a text",
     .keys = {Scan(scan::kAltF9)},
     .menu = {kSearch, entry::kAllDocuments},
     .action = SearchAllDocuments},
    {.description = "adds an index term for the frame",
     .keys = {Scan(scan::kCtrlF9)},
     .menu = {kIndex, entry::kAddTo},
     .action = AddIndexTerm,
     .key_prelude = AskAddToIndex,
     .menu_after = RedrawAfter},
    {.description = "finds a term in the index (not after terms were added)",
     .keys = {Scan(scan::kCtrlF10)},
     .menu = {kSearch, entry::kSearchIndex},
     .guard = IndexSearchable,
     .action = FindInIndex,
     .menu_after = RedrawAfter},
    {.description = "the index list",
     .keys = {Scan(scan::kAltF10)},
     .menu = {kIndex, entry::kView},
     .action = ShowIndexList,
     .menu_after = RedrawAfter},

    // The session and beyond it.
    {.description = "the editor's help",
     .hint = "Help",
     .keys = {Scan(scan::kF1)},
     .action = EditorHelp},
    {.description = "a shell",
     .keys = {Scan(scan::kCtrlF1)},
     .menu = {kFile, entry::kShell},
     .action = DosShell},
    {.description = "the document's catalogue entry",
     .keys = {Scan(scan::kAltF8)},
     .menu = {kFile, entry::kDocumentInfo},
     .action = EditDocumentInfo},
    {.description = "ends the editing session", .keys = {Scan(scan::kF10)}, .action = QuitEditing},
};

// Tells whether a typed key is the table's key k. The prefix must agree first, so the F of Ctrl-K
// F, the F of Ctrl-Q F and a plain F stay three different keys.
bool KeyMatches(const CommandKey& k, uint8_t prefix, uint8_t c, uint8_t sc) {
  if (k.prefix != prefix) return false;
  // The last test is needed because a command with one key leaves its second slot all zero;
  // without it a reading of 0 and 0 would match that empty slot.
  if (prefix == 0) return k.ch == c && k.scan == sc && (c != 0 || sc != 0);
  // After a prefix a letter counts in either case and as its control character.
  return c != 0 && (c == k.ch || c == k.ch + ('a' - 'A') || c == k.ch - '@');
}

}  // namespace

// The span looks into the constant table itself, so it and the pointers the lookups return stay
// valid for the whole run.
std::span<const Command> Commands() { return kCommands; }

// Ordinary text characters have no row, so with prefix 0 they give nullptr and the caller must be
// ready for that. For a two-key command the caller reads the second key itself and passes the
// first as prefix.
const Command* CommandForKey(uint8_t prefix, uint8_t c, uint8_t sc) {
  for (const Command& command : kCommands) {
    for (const CommandKey& k : command.keys) {
      if (KeyMatches(k, prefix, c, sc)) return &command;
    }
  }
  return nullptr;
}

// The item must be a real one from the menu bar. Commands outside the menus all carry item -1 and
// entry 0, so asking for that pair would return the first of them, DeleteLeft.
const Command* CommandForMenu(int item, int entry) {
  const auto it = std::find_if(std::begin(kCommands), std::end(kCommands), [&](const Command& c) {
    return c.menu.item == item && c.menu.entry == entry;
  });
  return it == std::end(kCommands) ? nullptr : &*it;
}

// The menu hooks are left out because no pull-down covers the text. The prelude's question comes
// before the guard, and a false from either ends the command with nothing more run.
void RunFromKey(EditorState& s, const Command& c) {
  if (c.key_prelude != nullptr && !c.key_prelude(s)) return;
  if (c.guard != nullptr && !c.guard(s)) return;
  c.action(s);
}

// Commands are told apart by the address of their action function, so the hints need no separate
// names or numbers for them. Each action should therefore stand in one row only.
const Command* CommandForAction(void (*action)(EditorState&)) {
  for (const Command& c : kCommands) {
    if (c.action == action) return &c;
  }
  return nullptr;
}

// Unlike a key, a menu choice has a screen to repair, so the ways out differ. A false from
// menu_before skips everything, menu_after included. A refusing guard skips only the action.
void RunFromMenu(EditorState& s, const Command& c) {
  if (c.menu_before != nullptr && !c.menu_before(s)) return;
  if (c.guard == nullptr || c.guard(s)) c.action(s);
  // This runs even after a refusal: when IndexSearchable turns FindInIndex down, RedrawAfter still
  // takes the closed pull-down off the text.
  if (c.menu_after != nullptr) c.menu_after(s);
}

namespace {

// The first key of the command with `action`: a hint names the key the table gives it.
HintPart FromTable(void (*action)(EditorState&)) {
  // An action missing from the table gives a part with an empty key and no words instead of a null
  // dereference. An action with no .hint would show its key alone.
  const Command* c = CommandForAction(action);
  return c != nullptr ? HintPart{c->keys[0], c->hint} : HintPart{};
}

}  // namespace

// Several of these states can hold at once, and the order of the tests decides which is named.
// Marking, box drawing and repeating come first because they read their own keys. A pending link
// comes before a waiting block, so with both the row shows F5 and Ctrl-F4.
Mode CurrentMode(const EditorState& s) {
  if (s.show_mark_block) return Mode::kMarking;
  if (s.show_draw_box) return Mode::kBoxDrawing;
  if (s.show_repeat) return Mode::kRepeat;
  if (s.link_session.link_pending) return Mode::kLinkPending;
  if (s.block.pending_block_action == BlockAction::kMove) return Mode::kBlockCut;
  // kMove has been dealt with above, so what is left here is a block waiting to be copied or
  // written.
  if (s.block.pending_block_action != BlockAction::kNone) return Mode::kBlockReady;
  return Mode::kEditing;
}

std::vector<HintPart> ModeHintParts(Mode mode, const EditorState& s) {
  // Built before the switch because it serves twice: as the whole hint in plain editing and as the
  // tail after a waiting block's key.
  const std::vector<HintPart> editing = {FromTable(EditorHelp), FromTable(MakeTextLink),
                                         FromTable(NewFrame)};
  std::vector<HintPart> parts;
  switch (mode) {
    case Mode::kEditing:
      return editing;
    case Mode::kLinkPending:
      return {FromTable(CompleteTextLink), FromTable(CancelPendingLink)};
    // The marking loop reads its own keys, so two parts come from mode_key. Down is the exception:
    // its key and its word "Marks" come from the CursorDown row.
    case Mode::kMarking:
      // From the Block menu, Esc opens the marking's own small menu.
      return {FromTable(CursorDown),
              {mode_key::kMarkEnd, "End Block"},
              {mode_key::kMarkCancel, s.menu_mode ? "Block Menu" : "Cancels"}};
    case Mode::kBoxDrawing:
      return {{mode_key::kBoxEnd, "Ends Box Drawing"}};
    case Mode::kRepeat:
      return {{mode_key::kRepeatEnd, "Ends Repeating"}};
    case Mode::kBlockCut:
      // The block cases break instead of returning, to reach the insert below. A cut block gives
      // Move Here first, then Help, Link and New Frame, as normal editing goes on while the block
      // waits.
      parts = {FromTable(InsertMovedBlock)};
      break;
    case Mode::kBlockReady:
      // CurrentMode gives kBlockReady only for kCopy or kWrite, so whatever is not a copy is a
      // write.
      parts = {s.block.pending_block_action == BlockAction::kCopy ? FromTable(PasteCopiedBlock)
                                                                  : FromTable(WriteBlockFile)};
      break;
  }
  parts.insert(parts.end(), editing.begin(), editing.end());
  return parts;
}

std::string ModeHint(const EditorState& s, size_t width) {
  // The space after \xFA also ends the hex escape; a hex digit directly behind it would be read as
  // part of the number.
  constexpr char kDot[] = " \xFA ";  // the middle dot of code page 437
  std::string hint;
  for (const HintPart& part : ModeHintParts(CurrentMode(s), s)) {
    std::string text = KeyText(part.key) + " " + std::string(part.words);
    // The separator is joined to the part before measuring, so a dot is never left at the end
    // without words after it.
    if (!hint.empty()) text = kDot + text;
    // Each character is one byte, so size() counts columns. "F1 Help" takes 7 and " · F4 Link" 10
    // more: width 17 holds both, width 16 only the first. The loop stops at the first part that
    // does not fit, even if a later one would, so the hint is always the beginning of the list.
    if (hint.size() + text.size() > width) break;
    hint += text;
  }
  return hint;
}

// Entries the table does not hold, such as those under Other, get an empty text, so the menu can
// ask for any row without checking first.
std::string EntryKeyText(int item, int entry) {
  const Command* c = CommandForMenu(item, entry);
  return c == nullptr ? std::string() : KeyText(c->keys[0]);
}

std::string KeyText(const CommandKey& key) {
  // A two-key command is named in two halves: the prefix goes to KeyName as if it were a plain
  // character, then the table's letter follows a space, giving "Ctrl-K V".
  if (key.prefix != 0) {
    return platform::KeyName({key.prefix, 0, 0}) + " " + std::string(1, static_cast<char>(key.ch));
  }
  return platform::KeyName({key.ch, key.scan, 0});
}

}  // namespace fv::editor
