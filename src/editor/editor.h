// The frame editor shared by fvnew and fvedit: its session state and its operations, grouped
// by subject in session.cc (start, key loop, status line, frame moves, session end),
// text_edit.cc (typing and line editing), menus.cc (menu bar and pull-downs), programs.cc
// (fvnew, fvedit), links.cc (text and program links, link deletion, the link-file rewrite),
// and one file for each tool that is still to come (blocks.cc, drawing.cc, index_terms.cc,
// text_search.cc, text_files.cc, shell_help.cc, document_links.cc, frames.cc).
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "docstore/catalogue.h"
#include "docstore/frame_file.h"
#include "docstore/journal.h"
#include "docstore/links.h"
#include "docstore/records.h"
#include "platform/file_lock.h"
#include "platform/platform.h"
#include "toolkit/ui.h"

namespace fv::editor {

constexpr int kFrameRows = 20;
constexpr int kMaxTypedLine = 78;    // longest line typing, Enter, Tab and joins produce
constexpr int kMaxRightColumn = 77;  // Right stops here
constexpr int kWrapColumn = 78;      // typing here wraps the word
constexpr int kStoredLine = 80;      // StoreCursorLine cuts longer working lines
constexpr int kTabWidth = 5;
constexpr int kMaxLinkStartLine = 76;  // a line may hold at most this when a link is started

constexpr int kSessionLinkSlots = 125;
constexpr int kNewLinkLimit = 100;  // new links are refused from this many lines on
constexpr int kDeletedLinkSlots = 25;
constexpr int kDeletedLinkLimit = 24;
constexpr int kIndexEntrySlots = 100;

// ShowStatus codes.
namespace status {
constexpr int kEditMode = 0, kInsertOn = 5, kRepeatOn = 6, kDrawBoxOn = 7, kMarkBlockOn = 8,
              kLastFrameOn = 9, kInsertOff = 10, kRepeatOff = 11, kDrawBoxOff = 12,
              kMarkBlockOff = 13, kLastFrameOff = 14, kPendingLink = 15, kLinkEstablished = 20,
              kBottomOnly = -1;
}  // namespace status

enum class BlockAction { kNone, kCopy, kMove, kWrite };

// One editing session per program run.
struct EditorState {
  explicit EditorState(platform::Platform& p) : ui(p) {}

  toolkit::Ui ui;

  // The document: its catalogue entry and record; fvnew keeps the catalogue open for the
  // whole session and writes the entry back at its end.
  docstore::CatalogueEntry entry;
  int32_t entry_record = 0;
  docstore::Catalogue catalogue;
  bool new_document = false;  // fvnew
  docstore::FrameFile frames;
  // The session's hold on its document: a second editor on it is refused.
  platform::FileLock document_lock;
  docstore::LocationFile locations;
  docstore::LinkFile links;
  bool link_file_present = false;  // LinkFilePresent

  int32_t current_frame = 1;
  int32_t last_frame = 1;
  docstore::FrameRecord frame;  // the frame buffer
  int line_count = 1;           // 1..20
  int row = 1;                  // cursor row 1..20 in the body window
  int col = 1;                  // cursor column 1..80
  std::string cursor_line;      // working copy of the line at the cursor row
  bool insert_mode = true;
  std::array<bool, kStoredLine + 1> tab_stops{};  // index = column
  // Status indicators: whether the word is shown on the status line.
  bool show_insert = true, show_repeat = false, show_draw_box = false, show_mark_block = false,
       show_last_frame = false;
  bool cursor_on_link = false;  // CursorOnLink
  uint8_t repeat_char = 0;
  bool menu_mode = false;
  bool quit = false;

  // Links. SessionLinks: slots 1..n hold definition lines; slot 0 is exchange space.
  std::array<std::string, kSessionLinkSlots + 1> session_links{};
  int session_link_count = 0;       // n
  std::string pending_link_record;  // PendingLinkRecord
  std::string pending_link_text;    // PendingLinkText
  bool link_pending = false;        // LinkPending
  bool links_changed = false;       // LinksChanged
  // DeletedLinks: slots 1..k; slot 0 is exchange space.
  std::array<std::string, kDeletedLinkSlots + 1> deleted_links{};
  int deleted_link_count = 0;      // k
  bool deletions_pending = false;  // DeletionsPending
  // Frames whose definition lines were taken into the session. Their location records read
  // as 0 for the session, but the file keeps the old offsets until the session end rewrites
  // it, so an editor that dies leaves every link reachable as before.
  std::set<int32_t> taken_frames;

  // State of the tools still to come, reset at the start.
  bool index_changed = false;  // IndexChanged
  BlockAction pending_block_action = BlockAction::kNone;
  int block_line_count = 0;
  // The block of lines (BlockBuffer): slots 1..block_line_count hold its lines, first line in
  // slot 1; slot 0 is unused.
  std::array<std::string, kFrameRows + 1> block_buffer{};
  int block_start_row = 1;           // BlockStartRow: the row on which the marking began
  int32_t block_from_frame = 0;      // BlockFromFrame: the frame a moved block was cut from
  bool block_carries_links = false;  // BlockCarriesLinks: the cut block held link markers
  // MovedLinkLines: the definition lines a cut block took along (also added to DeletedLinks).
  std::vector<std::string> moved_link_lines;
  // The text search: its text in upper case (LastTextSearch) and the frame of its last find,
  // 0 when the next search starts at frame 1 (TextSearchFrame).
  std::string last_text_search;
  int32_t text_search_frame = 0;
  // The box style ChooseBoxStyle chose for BoxMode: 1 single, 2 double, 0 none (given up).
  int box_style = 0;
  // Index terms added in this session (NewIndexEntries): slots 1..next_index_slot - 1 hold
  // index lines in the order they were added; slot 0 is unused.
  std::array<std::string, kIndexEntrySlots + 1> new_index_entries{};
  int next_index_slot = 1;        // 1..101
  std::string last_index_search;  // LastIndexSearch, in upper case once searched
  // The index search's hold on the index file: open from the first search on, positioned
  // after the line found last; closed when the list was shown and at the session end.
  platform::DosFile index_search_file;

  // Set when the session must end without questions (the terminal closed, the system
  // shuts down): a pending text link's markers are dropped and no key is waited for.
  bool ending_on_signal = false;

  // The session's journal (journal.cc): what it holds, so that it is written again only
  // when the session's state moved away from it.
  bool journal_written = false;
  uint32_t journal_state = 0;                        // JournalState() when last written
  std::vector<docstore::FrameImage> journal_frames;  // the frames it holds
  std::string journal_path;                          // where it was written
  // The current frame as the frame file holds it; a frame saved unchanged needs no journal.
  docstore::FrameRecord disk_frame;
  bool disk_frame_known = false;
  int32_t first_new_frame = 0;  // the frames from here on were appended in the session
};

// ---- session.cc -------------------------------------------------------------------------
// The editing session on an opened document: start, key loop, end.
void EditorSession(EditorState& s);
void ResetSessionState(EditorState& s);
void KeyLoop(EditorState& s);
// One key of the key loop: its command from the command table (commands.h), or a character
// typed.
void HandleKey(EditorState& s, uint8_t ch, uint8_t scan);
void ShowStatus(EditorState& s, int code);
void StoreCursorLine(EditorState& s);
void LoadCursorLine(EditorState& s);
void SaveFrame(EditorState& s);
// Writes lines 1..line count into the body window from the top (callers clear it first).
void RedrawFrame(EditorState& s);
// Body window cleared and the frame redrawn.
void ClearAndRedraw(EditorState& s);
// Selects the body window and puts the cursor at the cursor column and row.
void PlaceCursor(EditorState& s);
// Status row 1 cleared, ShowStatus(0), cursor back: the ending of most commands.
void RestoreStatus(EditorState& s);
void PreviousFrame(EditorState& s);
void NextFrame(EditorState& s);
void FirstFrame(EditorState& s);
void LastFrame(EditorState& s);
void NewFrame(EditorState& s);
void QuitEditing(EditorState& s);
// The session end in its order: frame, catalogue entry (fvnew), links, ring, index.
void EndSession(EditorState& s);
// Reads frame n into the frame buffer (line count from the record, kept within 1..20).
void ReadFrame(EditorState& s, int32_t n);
// Whether the frame file holds frame n (from `lowest` on); otherwise the author is told
// "Frame N Does Not Exist - Press A Key" and the status row is cleared after the key. A
// damaged ring, start frame or index line would otherwise end the program.
bool FrameInFile(EditorState& s, int32_t n, int32_t lowest = 1);
// The location record of frame n as the session sees it (0 for a taken frame).
int32_t LinkOffset(EditorState& s, int32_t n);

// ---- text_edit.cc -----------------------------------------------------------------------
void SetTabStops(EditorState& s);
void TypeCharacter(EditorState& s, uint8_t ch);
void WrapWord(EditorState& s, uint8_t ch);
void Enter(EditorState& s);
void Tab(EditorState& s);
void DeleteLeft(EditorState& s);
void DeleteCharacter(EditorState& s);
void DeleteCharacterAsked(EditorState& s);
void DeleteLine(EditorState& s);
void CursorUp(EditorState& s);
void CursorDown(EditorState& s);
void CursorLeft(EditorState& s);
void CursorRight(EditorState& s);
void CursorHome(EditorState& s);
void CursorEnd(EditorState& s);
void CtrlHome(EditorState& s);
void WordLeft(EditorState& s);
void WordRight(EditorState& s);
void LastLine(EditorState& s);
// Writes the cursor line on its screen row from column 1, followed by `blanks` blanks
// (which clear what a shorter line left behind).
void WriteCursorLine(EditorState& s, int blanks = 0);
// The character of the cursor line at 1-based column `col`, or 0 past its end.
uint8_t CharAt(const EditorState& s, int col);

// ---- journal.cc -------------------------------------------------------------------------
// The journal of the session as it stands: frames (the current one as a session end would
// write it, and a pending link's source frame without its markers), links, index terms.
docstore::SessionJournal BuildJournal(EditorState& s, bool with_frames = true);
// Writes the journal now, after what the session wrote to the frame and location files is
// on the disk. Without frames during a renumbering of the frames.
void SyncJournal(EditorState& s, bool with_frames = true);
void WriteSessionJournal(EditorState& s, docstore::SessionJournal journal);
// Writes the journal when the links, the index terms, the ring or the names changed since it
// was written; the key loop asks after every command.
void SyncJournalIfChanged(EditorState& s);
// Whether writing `record` as frame n changes what the files and the journal say of it.
bool FrameNeedsJournal(const EditorState& s, int32_t n, const docstore::FrameRecord& record);
// The record as the frame file receives it: the ring stays closed on the disk.
docstore::FrameRecord InRing(const EditorState& s, int32_t n, docstore::FrameRecord f);

// ---- menus.cc ---------------------------------------------------------------------------
void EditorMenu(EditorState& s);

// ---- programs.cc ------------------------------------------------------------------------
int RunNew(platform::Platform& p, const platform::Args& args);   // fvnew
int RunEdit(platform::Platform& p, const platform::Args& args);  // fvedit
// Start-up common to both programs: screen, colours from FV.CFG.
void StartEditorProgram(EditorState& s);

// ---- links.cc ---------------------------------------------------------------------------
void TakeFrameLinks(EditorState& s, int32_t frame);
void MakeTextLink(EditorState& s);
void CompleteTextLink(EditorState& s);
void MakeProgramLink(EditorState& s);
void DeleteLink(EditorState& s);
// Sorts lines 1..n of a slot list by source frame, exchanging through slot 0.
template <size_t N>
void SortLinkRecords(std::array<std::string, N>& list, int n);
// The link part of the journal: the session's lines sorted as the link file gets them, with
// the old lines of frames the session has lines for but never took, and the deletions.
void JournalLinks(EditorState& s, docstore::SessionJournal& journal);
// Appends a definition line to SessionLinks (the caller checked the limit).
void AddSessionLink(EditorState& s, std::string line);
// A link made in the session: as AddSessionLink, but a line deleted earlier in the session
// is taken back from DeletedLinks instead of being added a second time.
void AddNewSessionLink(EditorState& s, std::string line);
// Whether a new link may be made; otherwise the two "Link Array is Full" messages are shown.
bool RoomForNewLink(EditorState& s);
// Whether TakeFrameLinks(frame) and then `new_lines` more lines fit in the 125 slots of
// SessionLinks; otherwise "Link Array is Full" and the advice to end the session are shown.
// A command that takes a frame's lines asks first, so that a refusal changes nothing.
bool RoomForFrameLinks(EditorState& s, int32_t frame, int new_lines);

// ---- tools still to come: each does nothing yet -----------------------------------------
// blocks.cc
void BlockCommand(EditorState& s);
void MarkBlockLines(EditorState& s);
void PasteCopiedBlock(EditorState& s);
void InsertMovedBlock(EditorState& s);
// drawing.cc
void RepeatMode(EditorState& s);
void ChooseBoxStyle(EditorState& s);
void BoxMode(EditorState& s);
// Whether the cursor column of the cursor line holds a link character or lies inside a link,
// from its start marker to its end marker; for operations that move the cursor on their own.
bool CursorWithinLink(const EditorState& s);
// index_terms.cc
void AddIndexTerm(EditorState& s);
void FindInIndex(EditorState& s);
void ShowIndexList(EditorState& s);
// Empties the session's index terms and lets go of the index file; the session start calls it.
void ResetIndexState(EditorState& s);
// text_search.cc
void CtrlQCommand(EditorState& s);
void FindText(EditorState& s);
// Clears the text search state; the session start calls it.
void ResetSearchState(EditorState& s);
// text_files.cc
void ImportTextFile(EditorState& s);
void WriteBlockFile(EditorState& s);
// shell_help.cc
void DosShell(EditorState& s);
void EditorHelp(EditorState& s);
// document_links.cc
void ShowFrameLinks(EditorState& s);
void LinkToDocument(EditorState& s);
// frames.cc
void GotoFrameNumber(EditorState& s);
void MarkFrameForDeletion(EditorState& s);
void DeleteMarkedFrames(EditorState& s);
// Whether frame f has links: a location record, a line in SessionLinks, or a pending text
// link started on it.
bool FrameHasLinks(EditorState& s, int32_t frame);
// document_info.cc
void DocumentInfoForm(EditorState& s);

// ---- template definitions ---------------------------------------------------------------
template <size_t N>
void SortLinkRecords(std::array<std::string, N>& list, int n) {
  // A selection sort with the exchanges through slot 0: lines of one frame may change their
  // order, and that order is what the link file receives.
  for (int i = 1; i < n; ++i) {
    int j = i;
    int32_t smallest = docstore::SourceFrame(list[static_cast<size_t>(i)]);
    for (int k = i + 1; k <= n; ++k) {
      const int32_t f = docstore::SourceFrame(list[static_cast<size_t>(k)]);
      if (f < smallest) {
        smallest = f;
        j = k;
      }
    }
    if (j != i) {
      list[0] = list[static_cast<size_t>(i)];
      list[static_cast<size_t>(i)] = list[static_cast<size_t>(j)];
      list[static_cast<size_t>(j)] = list[0];
    }
  }
}

}  // namespace fv::editor
