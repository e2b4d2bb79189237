// The reader: its state record and its operations, grouped by subject in
// reader_start.cc (start and document choice), reading_loop.cc (frames, link cursor, keys),
// follow_links.cc (links, history, document links, help, link listing) and search.cc
// (index view, index search, text search).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "docstore/catalogue.h"
#include "docstore/frame_file.h"
#include "docstore/links.h"
#include "docstore/records.h"
#include "docstore/state_files.h"
#include "platform/platform.h"
#include "toolkit/ui.h"

namespace fv::reader {

constexpr int kMaxFrameLinkLines = 50;
constexpr int kMaxHistory = 100;
constexpr int kMaxDocumentLinks = 20;
extern const char kTitle[];       // "Folivane Reader" + 55 blanks + "F1 = HELP"
extern const char kShortTitle[];  // "Folivane Reader "
// What OpenDocumentFiles returns for a file that opens but is no frame file.
constexpr int kNotADocument = -1;
struct CatalogueResults;  // the search of all documents (catalogue_search.h)

struct ReaderState {
  explicit ReaderState(platform::Platform& p) : ui(p), fs(p.fs), state_folder(p.env) {}

  toolkit::Ui ui;
  // The files, for the operations that need no screen to reach them.
  platform::DosFileSystem& fs;
  // Where the history of a document left through a document link is parked.
  docstore::StateFolder state_folder;

  // The open document.
  std::string frame_path;
  docstore::FrameFile frames;
  docstore::LinkFile links;
  docstore::LocationFile locations;
  std::string index_path;
  std::string link_path;  // the paths SetDocumentPaths names and OpenDocumentFiles opens
  std::string location_path;
  // The document named on the command line, kept while a document link leads away from it.
  std::string origin_frame_path;
  int32_t current_frame = 1;
  int32_t start_frame = 1;
  int16_t document_record = 0;
  docstore::Catalogue catalogue;  // open in catalogue mode, or once a document link needs it
  bool catalogue_mode = false;
  // The folder of the open catalogue when it is not the current directory ("" when it is,
  // else ending with a backslash): its entries' relative directories start there.
  std::string catalogue_dir;
  // For the row below the frame: the document's description and its last frame.
  std::string description;
  int32_t last_frame = 0;

  // The frame shown and the link cursor (1-based, relative to the body window).
  docstore::FrameRecord frame;
  int col = 1;
  int row = 1;
  int32_t link_offset = 0;
  std::vector<std::string> frame_link_lines;  // FrameLinkLines 1..: index 0 is line 1
  int link_count = 1;                         // LinkCount
  bool link_found = false;
  bool link_highlighted = false;

  // History (indexes 1..kMaxHistory; index 0 unused).
  std::vector<std::string> history_text = std::vector<std::string>(kMaxHistory + 1);
  std::vector<std::string> history_links = std::vector<std::string>(kMaxHistory + 1);
  int history_count = 1;
  std::vector<std::string> document_links = std::vector<std::string>(kMaxDocumentLinks + 1);
  int document_link_next = 1;
  int state_level = 1;

  // Searches.
  std::string index_term;
  // Where the next index line after the last one found starts, and in which index: "," goes
  // on from there.
  int64_t index_next = 0;
  std::string index_next_path;
  std::string search_term;
  int32_t search_frame = 0;

  // The text a search found, shown in reverse until the next key (length 0: none).
  int mark_col = 0, mark_row = 0, mark_length = 0;

  bool quit = false;  // set when Esc at the first document ends the loop
  std::shared_ptr<CatalogueResults> catalogue_results;  // kept while a find is read
};

// The program.
int RunReader(platform::Platform& p, const platform::Args& args);

// Start and document selection.
int ReaderMain(ReaderState& s, const platform::Args& args);
bool OpenByPath(ReaderState& s, const platform::Args& args);
bool OpenByCatalogue(ReaderState& s);
// Returns false when the choice was cancelled; `selection` holds the typed text.
bool ChooseDocument(ReaderState& s, int32_t count, std::string& selection);
void ResetReading(ReaderState& s);
// Names the document to open: its frame file and, from `base_path` (directory and base
// name), its link, location and index files.
void SetDocumentPaths(ReaderState& s, const std::string& frame_path, const std::string& base_path);
// Opens frame, link and location files of the current paths; returns the frame file's code.
int OpenDocumentFiles(ReaderState& s);
void CloseDocumentFiles(ReaderState& s);

// Reading loop and navigation.
void ReadingLoop(ReaderState& s);
void ShowFrame(ReaderState& s);
void LoadFrameLinks(ReaderState& s);
void FindNextLink(ReaderState& s);
void FindPrevLink(ReaderState& s);
void NextLink(ReaderState& s);
void PrevLink(ReaderState& s);
void HighlightLink(ReaderState& s);
void UnhighlightLink(ReaderState& s);
void GoToFrame(ReaderState& s, int32_t n);
void RestoreTitle(ReaderState& s);
void RestoreShortTitle(ReaderState& s);
void RedrawReader(ReaderState& s);
// The body drawn again as it was: the frame's lines, the cursor and a highlighted link.
void RedrawFrame(ReaderState& s);
// `help_reader`: the child is a reader showing help, which keeps its state files inside
// this reader's folder; every other child starts afresh.
int RunChild(ReaderState& s, const std::string& command_line, bool help_reader = false);
// A program link's command run as RunChild runs it, and then, on the program's own screen,
// kPauseText and a key, so that what it printed can be read.
extern const char kPauseText[];  // "Press A Key To Return To The Document"
int RunProgram(ReaderState& s, const std::string& command);
// Line `row` (1-based) of the frame shown, empty outside the lines that hold text.
const std::string& FrameLine(const ReaderState& s, int row);
// A message with outside text on the status row (Ui::TextMessageAndWait), then the title
// comes back.
void Refuse(ReaderState& s, std::string_view text, bool beep = false);
// Whether the frame file holds frame n; otherwise the reader says so, waits for a key and
// brings the title back. Reading a frame that is not there would end the reader.
bool FrameAvailable(ReaderState& s, int32_t n);
// Reads frame n and its location record into the state (no drawing); false when the frame
// cannot be read, after the reader has said so.
bool ReadFrame(ReaderState& s, int32_t n);

// The message for a frame file that cannot be opened (code from OpenDocumentFiles), empty
// for codes that have none.
std::string OpenFailureMessage(int code);
// The directory of a catalogue entry as the reader reaches it, and its frame file and its
// directory + base name.
std::string EntryDirectory(const ReaderState& s, const docstore::CatalogueEntry& e);
std::string EntryFramePath(const ReaderState& s, const docstore::CatalogueEntry& e);
std::string EntryBasePath(const ReaderState& s, const docstore::CatalogueEntry& e);
// In command-line mode the catalogue is found for document links: the current folder, the
// document's folder and its parents, then the installation named by FOLV.
bool FindCatalogue(ReaderState& s);

// The row below the frame: description, "Frame N of M" and where the highlighted link
// leads. Drawn before every key the reading loop reads; the window, cursor and colours
// are left as they were.
void ShowWhereLine(ReaderState& s);
std::string WhereLineText(const ReaderState& s);
void QuitReading(ReaderState& s);
// "/": the text search without its Ctrl-Q prefix; "n": the last search again, unasked.
void TextSearch(ReaderState& s);
void RepeatSearch(ReaderState& s);
// After a search: the text found shown in reverse; at the next key, normal again.
void MarkFoundText(ReaderState& s);
void UnmarkFoundText(ReaderState& s);
void DosShell(ReaderState& s);
void PageFrame(ReaderState& s, bool forward);
void GoToStartFrame(ReaderState& s);
// "g" asks for a frame number, Home and End go to the first and the last frame, "m" shows
// the frame map.
void AskForFrame(ReaderState& s);
void GoToFirstFrame(ReaderState& s);
void GoToLastFrame(ReaderState& s);
void ShowFrameMap(ReaderState& s);

// The mouse (reader_mouse.cc). A mouse event of the reading loop as the key of the command
// table it stands for: a click on a link highlights it and is Enter, a click on the title's
// "F1 = HELP" is F1, the wheel is PgDn and PgUp, a right click is Esc; false for the rest.
bool MouseCommandKey(ReaderState& s, const platform::MouseEvent& m, uint8_t* ch, uint8_t* scan);
// The marker's column of the link whose text (markers included) covers column `col` of body
// row `row`, 0 when no link does.
int LinkMarkerAt(const ReaderState& s, int col, int row);
// The link cursor moved to (col, row) and the link there highlighted.
void PlaceLinkCursor(ReaderState& s, int col, int row);
// The command of a key, run as the reading loop runs it (its guard first).
void RunKeyCommand(ReaderState& s, uint8_t ch, uint8_t scan);

// Following links.
void FollowLink(ReaderState& s);
void FollowTextLink(ReaderState& s, const std::string& marked, const std::string& line);
void RunProgramLink(ReaderState& s, const std::string& marked, const std::string& line);
void FollowDocumentLink(ReaderState& s, const std::string& marked);
// Opens catalogue record `record` at `frame` as a document link does (Esc comes back); false,
// after saying why, when it cannot be shown.
bool OpenCatalogueDocument(ReaderState& s, int32_t record, const docstore::CatalogueEntry& target,
                           int32_t frame);
void ReturnFromDocument(ReaderState& s);
// In words (the letter keys): a title row and each entry with where it leads.
void ShowHistory(ReaderState& s, bool in_words = false);
void ShowHistoryInWords(ReaderState& s);
void ShowHelp(ReaderState& s);
void ListFrameLinks(ReaderState& s);
// The frame's links as their texts and where they lead ("Robin \x1A frame 2").
void ListLinksInWords(ReaderState& s);
// A link in words: its text without the marker, the arrow and where the definition line
// leads ("frame 2", "runs: date", "opens document").
std::string LinkInWords(std::string_view marked, std::string_view definition);

// Index and search.
// In words, an index line TERM:N is shown as "TERM ... frame N".
void ShowIndex(ReaderState& s, bool in_words = false);
void ShowIndexInWords(ReaderState& s);
std::string IndexLineInWords(const std::string& line);
void SearchIndex(ReaderState& s);
// ",": the next index line after the last one found that holds the term.
void NextIndexMatch(ReaderState& s);
void SearchPrefix(ReaderState& s);
void SearchFrames(ReaderState& s);

}  // namespace fv::reader
