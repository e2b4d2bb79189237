#include <iostream>

#include "platform/dos_fs.h"
#include "platform/environment.h"
#include "source/source.h"

int main(int argc, char** argv) {
  const fv::platform::Args args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "--version")) {
    if (args[0] == "--version") {
      std::cout << "fvdoc " << FV_VERSION << "\n";
    } else {
      std::cout
          << "usage: fvdoc compile SOURCE [-o FOLDER] [--name BASE] [--register [DESCRIPTION]]\n"
             "       fvdoc decompile DOC\n"
             "       fvdoc check [--repair] [DOC]\n"
             "       fvdoc init FOLDER\n"
             "Documents as text: compiles a source into a document's files, prints the\n"
             "source of a document, checks documents for what a reader would trip over,\n"
             "and starts a new installation. check --repair first finishes an editing\n"
             "session that was interrupted.\n";
    }
    return 0;
  }
  const fv::platform::Environment env = fv::platform::Environment::FromProcess();
  fv::platform::DosFileSystem fs(env);
  return fv::source::RunFvdoc(fs, env, std::cout, std::cerr, args);
}
