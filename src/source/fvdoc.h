// fvdoc's command forms, for its --help and its refusals of a wrong command line.
#pragma once

namespace fv::source {

// "Usage: fvdoc compile ...", one line for each command, each ending with a newline.
extern const char kFvdocUsage[];

}  // namespace fv::source
