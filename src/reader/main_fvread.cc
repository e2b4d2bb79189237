#include <cstdlib>

#include "platform/program.h"
#include "reader/help_documents.h"
#include "reader/reader.h"

int main(int argc, char** argv) {
  // Where the help documents are when the current folder has none; the help's own reader
  // inherits it.
  if (std::getenv("FV_HELP_DIR") == nullptr) {
    setenv("FV_HELP_DIR", fv::reader::DefaultHelpFolder().c_str(), 1);
  }
  const fv::platform::ProgramInfo info{"fvread", "Reads Folivane documents.",
                                       "fvread [FILE [FRAME]]"};
  return fv::platform::RunProgram(argc, argv, info, fv::reader::RunReader);
}
