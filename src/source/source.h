// Documents as text: the source format (UTF-8 text that names every byte of a document's
// files), its compiler into frame, link, location and index files, the decompiler that
// gives the source of any document back, and the check of what a reader would trip over.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "docstore/records.h"
#include "platform/dos_fs.h"
#include "platform/environment.h"
#include "platform/platform.h"  // Args

namespace fv::source {

// One error of a source file, at a 1-based line and column (columns count characters).
struct Diagnostic {
  int line = 0;
  int col = 0;
  std::string message;
};

// A document as its source describes it, every byte decided, ready to be written.
struct CompiledDocument {
  docstore::FrameRecord header = {};          // record 0
  std::vector<docstore::FrameRecord> frames;  // frames 1..L
  // Every frame's group of definition lines, frames in ascending order.
  std::vector<std::string> link_lines;
  bool hash_when_empty = false;              // "#" rather than "0" for a file without links
  std::optional<std::string> raw_link_file;  // the link file's bytes, given whole
  std::optional<std::vector<int32_t>> raw_locations;
  std::vector<std::string> index_lines;  // "TERM:frame" and verbatim lines, unsorted
  std::optional<std::string> raw_index_file;
  std::string description;  // the catalogue description; may be empty
  int32_t start_frame = 1;
};

struct ParseResult {
  CompiledDocument doc;
  std::vector<Diagnostic> errors;  // in source order; the document is unusable when any
  // With translit: the characters written in a near form, and the first source lines holding
  // them.
  int64_t near_forms = 0;
  std::vector<int> near_form_lines;
};

struct ParseOptions {
  // Characters without a code page 437 byte take their nearest form (typographic dashes,
  // quotes, bullets and the like) instead of being an error.
  bool translit = false;
  // One frame (or the lines before the first) of a source of `frame_total` frames, checked
  // apart: its frames are numbered from `first_frame` and targets go up to `frame_total`.
  // 0: the text is the whole source.
  int32_t frame_total = 0;
  int32_t first_frame = 1;
};

ParseResult ParseSource(std::string_view text, const ParseOptions& options = {});

// What a first reading of a source finds: its frames and the first frame of each name.
struct SourceOutline {
  int32_t frames = 0;
  bool has_raw = false;  // a @raw block, which a frame-at-a-time reading cannot take
  std::map<std::string, size_t> names;
};
SourceOutline OutlineSource(std::istream& in);
// Each finished frame: its number, record and definition lines.
using FrameSink = std::function<void(int32_t number, const docstore::FrameRecord& record,
                                     const std::vector<std::string>& group)>;
// The source read again, a frame at a time, with what its outline found: each frame goes to
// `sink` as it is finished and is not kept (doc.frames and doc.link_lines stay empty); the
// errors are ParseSource's. For a source whose outline has frames and no @raw block.
ParseResult ParseSourceStream(std::istream& in, const SourceOutline& outline,
                              const ParseOptions& options, const FrameSink& sink);

// The DOS paths of a document's four files.
struct DocumentFiles {
  std::string frame, link, location, index;
};
// dir (DOS form, "" or ending in a backslash) + base + ".doc"/".lnk"/... in the case of the
// base name: lower-case extensions for an all lower-case base name, upper case otherwise.
DocumentFiles FilesFor(std::string_view dir, std::string_view base_name);
// The files of the document whose frame file is `frame_path`: the side files share its
// folder and name.
DocumentFiles FilesOfFrameFile(const platform::DosFileSystem& fs, std::string_view frame_path);

// Writes the document's files, each complete under a temporary name first and then put in
// place in one step; an index file is removed when the document has no index. Throws
// platform::IoError. With `frame_file` false the frame file is not written.
void WriteCompiled(const platform::DosFileSystem& fs, const CompiledDocument& doc,
                   const DocumentFiles& files, bool frame_file = true);

// WriteCompiled for a source read a frame at a time: the frame file and the link file are
// written under their temporary names as each frame is finished, the rest at Finish, and
// nothing is put in place before then. Begin, Frame and Finish throw platform::IoError; the
// temporary files go when the writer does unless Finish put them in place.
class StreamedWriter {
 public:
  StreamedWriter(const platform::DosFileSystem& fs, const DocumentFiles& files);
  ~StreamedWriter();
  void Begin();
  void Frame(int32_t number, const docstore::FrameRecord& record,
             const std::vector<std::string>& group);
  // `doc` gives the header, the empty link file's form and the index lines.
  void Finish(const CompiledDocument& doc, int32_t frames);

 private:
  struct State;
  std::unique_ptr<State> s_;
};

struct DecompileResult {
  std::string source;
  // What the source cannot give back byte for byte (a damaged document); empty otherwise.
  std::vector<std::string> warnings;
};
// The source of the document at `files`. `entry` (its catalogue entry, if any) gives the
// description and start frame. Throws platform::IoError when the frame file cannot be read.
DecompileResult Decompile(const platform::DosFileSystem& fs, const DocumentFiles& files,
                          const docstore::CatalogueEntry* entry);

// The same, written to `out` a frame at a time; the warnings are returned. A document whose
// side files follow the rules (and whose definition lines the compiler takes back) is read
// once and never held whole; any other is decompiled as Decompile does.
std::vector<std::string> DecompileTo(const platform::DosFileSystem& fs, const DocumentFiles& files,
                                     const docstore::CatalogueEntry* entry, std::ostream& out);

// What a reader would trip over in one document; `descriptions` are the live catalogue
// descriptions (nullptr: there is no catalogue). Each finding is one line without the
// document's name. Throws platform::IoError when the frame file cannot be read.
std::vector<std::string> CheckDocument(const platform::DosFileSystem& fs,
                                       const DocumentFiles& files,
                                       const std::vector<std::string>* descriptions);

// The folder holding the built or installed help documents for `env`: FV_HELP_DIR when it
// is set, else the first of the program's ../share/folivane, the installed and the built
// folder that holds them (empty when none does).
std::string HelpFolder(const platform::Environment& env);

// fvdoc compile | decompile | check | init. Returns the exit status.
int RunFvdoc(platform::DosFileSystem& fs, const platform::Environment& env, std::ostream& out,
             std::ostream& err, const platform::Args& args);

}  // namespace fv::source
