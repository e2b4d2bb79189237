// The reader: its state record and its operations, grouped by subject in
// reader_start.cc (start and document choice), reading_loop.cc (frames, link cursor, keys),
// follow_links.cc (links, history, document links, help, link listing) and search.cc
// (index view, index search, text search).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "docstore/catalogue.h"
#include "docstore/frame_file.h"
#include "docstore/links.h"
#include "docstore/records.h"
#include "platform/platform.h"
#include "toolkit/ui.h"

namespace fv::reader {

constexpr int kMaxFrameLinkLines = 50;
constexpr int kMaxHistory = 100;
constexpr int kMaxDocumentLinks = 20;
extern const char kTitle[];       // "Folivane Reader" + 55 blanks + "F1 = HELP"
extern const char kShortTitle[];  // "Folivane Reader "

struct ReaderState {
  explicit ReaderState(platform::Platform& p) : ui(p) {}

  toolkit::Ui ui;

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
  docstore::Catalogue catalogue;  // open in catalogue mode only
  bool catalogue_mode = false;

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
  std::string search_term;
  int32_t search_frame = 0;

  bool quit = false;  // set when Esc at the first document ends the loop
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
int RunChild(ReaderState& s, const std::string& command_line);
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

// Following links.
void FollowLink(ReaderState& s);
void FollowTextLink(ReaderState& s, const std::string& marked, const std::string& line);
void RunProgramLink(ReaderState& s, const std::string& marked, const std::string& line);
void FollowDocumentLink(ReaderState& s, const std::string& marked);
void ReturnFromDocument(ReaderState& s);
void ShowHistory(ReaderState& s);
void ShowHelp(ReaderState& s);
void ListFrameLinks(ReaderState& s);

// Index and search.
void ShowIndex(ReaderState& s);
void SearchIndex(ReaderState& s);
void SearchPrefix(ReaderState& s);
void SearchFrames(ReaderState& s);

}  // namespace fv::reader
