// Where the help documents are read from: the current folder when it has them, else the
// folder of the built or installed ones.
#pragma once

#include <string>
#include <string_view>

#include "platform/dos_fs.h"
#include "platform/environment.h"

namespace fv::reader {

// `given` itself, unless it is the bare name "fvread.doc" or "fvhelp.doc" (in any case),
// the current folder has no such file and the folder named by FV_HELP_DIR has it: then
// that file's path.
std::string HelpDocumentPath(const platform::DosFileSystem& fs, const platform::Environment& env,
                             std::string_view given);

}  // namespace fv::reader
