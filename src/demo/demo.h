// fvdemo: writes a small installation that shows every reader feature: a catalogue of
// documents with text, program and document links, an index, and the reader's help. The
// documents are sources (docs/demo, and docs/help/fvread.fvs for the help) built into the
// program and compiled by the source compiler, as `fvdoc build docs/demo` would.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "platform/dos_fs.h"
#include "platform/platform.h"  // Args

namespace fv::demo {

// A file of the demo's source folder: its name as the manifest gives it, and its text.
struct EmbeddedFile {
  const char* name;
  std::string_view text;
};
// The manifest (installation.fvm) and every source it names.
const std::vector<EmbeddedFile>& DemoSources();

// Writes the whole installation into the current directory. Throws platform::IoError, and
// std::logic_error when the built-in sources do not compile (the build's own tests catch it).
void WriteDemo(const platform::DosFileSystem& fs);

// fvdemo [--force] FOLDER: makes the folder if needed and writes the installation into it;
// a folder that holds a catalogue already is refused (status 1) unless --force is given.
// Messages go to `out`, usage and refusals to `err`. The program needs no terminal, as it
// also runs during the build.
int RunDemo(platform::DosFileSystem& fs, std::ostream& out, std::ostream& err,
            const platform::Args& args);

}  // namespace fv::demo
