// The frame editor shared by fvnew and fvedit: the session state and the operations of the
// session itself (session.cc: start, key loop, status line, frame moves, session end), of
// typing (text_edit.cc), the menus (menus.cc), the programs (programs.cc) and the smaller
// tools. The links, blocks, index terms, text search, drawing and the journal keep their
// state and operations in their own headers; the commands are in commands.h.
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
#include "editor/blocks.h"
#include "editor/drawing.h"
#include "editor/frame_view.h"
#include "editor/frames.h"
#include "editor/index_terms.h"
#include "editor/journal.h"
#include "editor/links.h"
#include "editor/text_search.h"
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

// One editing session per program run.
struct EditorState {
  explicit EditorState(platform::Platform& p) : ui(p), fs(p.fs) {}

  toolkit::Ui ui;
  // The files, for the tools that need no screen to reach them.
  platform::DosFileSystem& fs;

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

  // The state of each tool, declared in its header; the session start resets it.
  LinkSession link_session;
  BlockState block;
  IndexSession index_session;
  TextSearchState text_search;
  DrawingState drawing;
  FrameMarks frame_marks;
  JournalStatus journal;

  // Set when the session must end without questions (the terminal closed, the system
  // shuts down): a pending text link's markers are dropped and no key is waited for.
  bool ending_on_signal = false;
};

// ---- session.cc -------------------------------------------------------------------------
// The editing session on an opened document: start, key loop, end.
void EditorSession(EditorState& s);
void ResetSessionState(EditorState& s);
void KeyLoop(EditorState& s);
// One key of the key loop: its command from the command table (commands.h), or a character
// typed.
void HandleKey(EditorState& s, uint8_t ch, uint8_t scan);
void PreviousFrame(EditorState& s);
void NextFrame(EditorState& s);
void FirstFrame(EditorState& s);
void LastFrame(EditorState& s);
void NewFrame(EditorState& s);
void QuitEditing(EditorState& s);
// The session end in its order: frame, catalogue entry (fvnew), links, ring, index.
void EndSession(EditorState& s);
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
// The cursor column's place among the link markers of the cursor line.
docstore::MarkerScan ScanCursorMarkers(const EditorState& s);
// The cursor stands on a start marker or inside a closed link of the cursor line, so that Del
// or typing there would take the link apart. The movement rules keep `cursor_on_link` apart
// from it where they differ (a frame just shown, a marker without its partner), and every text
// operation ends with the flag set where this holds.
bool CursorOnLink(const EditorState& s);

// ---- menus.cc ---------------------------------------------------------------------------
void EditorMenu(EditorState& s);

// ---- programs.cc ------------------------------------------------------------------------
int RunNew(platform::Platform& p, const platform::Args& args);   // fvnew
int RunEdit(platform::Platform& p, const platform::Args& args);  // fvedit
// Start-up common to both programs: screen, colours from FV.CFG.
void StartEditorProgram(EditorState& s);

// ---- the smaller tools -----------------------------------------------------------------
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

}  // namespace fv::editor
