// fvdoc grep: the lines of every document of the catalogue that hold a text, one line of
// output each, as grep prints them.
#pragma once

#include <ostream>

#include "platform/dos_fs.h"
#include "platform/environment.h"
#include "platform/platform.h"

namespace fv::source {

// `args`: "grep", then [-s] TEXT. Prints DIRECTORY\NAME.DOC:FRAME:LINE:text for every line
// that holds TEXT (the reader's rule: case ignored for a to z, link markers part of the
// line), in UTF-8 when the host's locale is UTF-8 and in code page 437 otherwise. Returns 0
// when a line was found, 1 when none, 2 on an error (a document that could not be searched
// counts, as it does for grep; -s leaves out its message, not the status).
int GrepCommand(const platform::DosFileSystem& fs, const platform::Environment& env,
                std::ostream& out, std::ostream& err, const platform::Args& args);

// Whether text for the host is UTF-8: the first of LC_ALL, LC_CTYPE and LANG that is set
// and not empty names a UTF-8 character set.
bool HostIsUtf8(const platform::Environment& env);

}  // namespace fv::source
