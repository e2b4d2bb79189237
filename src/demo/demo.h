// fvdemo: writes a small installation that shows every reader feature: a catalogue of
// documents with text, program and document links, an index, and the reader's help.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_fs.h"
#include "platform/platform.h"  // Args

namespace fv::demo {

// A document written from marked-up frames. In a frame line, {text|7} is a text link to
// frame 7, {text|!command} a program link and {=Description} a document link; the link
// file and the location file are made from them.
struct DemoDocument {
  std::string description;  // empty: not catalogued (the reader's help)
  std::string directory;    // DOS form, "" or ending with a backslash
  std::string frame_file;   // "TOUR.DOC"
  std::string base_name;    // "TOUR"
  std::vector<std::vector<std::string>> frames;
  std::vector<std::string> index_lines;  // "TERM:frame"
};

// The frame text and definition lines of one marked-up line of frame `frame`.
struct ParsedLine {
  std::string text;
  std::vector<std::string> definitions;
};
ParsedLine ParseMarkup(std::string_view line, int32_t frame);

// The documents of the demo installation, catalogued ones first in catalogue order.
std::vector<DemoDocument> DemoDocuments();

// Writes a document's frame, link, location and index files (folders are made as needed).
void WriteDemoDocument(const platform::DosFileSystem& fs, const DemoDocument& doc);
// Writes the whole installation into the current directory.
void WriteDemo(const platform::DosFileSystem& fs);

// fvdemo [--force] FOLDER: makes the folder if needed and writes the installation into it;
// a folder that holds a catalogue already is refused (status 1) unless --force is given.
// Messages go to `out`, usage and refusals to `err`. The program needs no terminal, as it
// also runs during the build.
int RunDemo(platform::DosFileSystem& fs, std::ostream& out, std::ostream& err,
            const platform::Args& args);

}  // namespace fv::demo
