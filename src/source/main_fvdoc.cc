/*
 * Starts the fvdoc program: it answers --version and --help itself and hands other command lines
 * to RunFvdoc, whose result becomes the exit status. The file system is built on the process's
 * environment, so the environment comes first.
 */
#include <iostream>

#include "platform/dos_fs.h"
#include "platform/environment.h"
#include "source/fvdoc.h"
#include "source/source.h"

int main(int argc, char** argv) {
  const fv::platform::Args args(argv + 1, argv + argc);
  // The same --help and --version as every other program of the system.
  if (!args.empty() && args[0] == "--version") {
    std::cout << "fvdoc " << FV_VERSION << "\n";
    return 0;
  }
  // Only the first argument is looked at, so --help after a command goes on to RunFvdoc. Both
  // answers come before the environment is read.
  if (!args.empty() && args[0] == "--help") {
    std::cout
        << fv::source::kFvdocUsage
        << "Documents as text: compiles a source into a document's files, prints the source\n"
           "of a document, checks documents for what a reader would trip over, searches them\n"
           "and keeps installations.\n"
           "\n"
           "  --help     show this help and exit\n"
           "  --version  show the version and exit\n"
           "\n"
           "check --repair first finishes an editing session that was interrupted. relocate\n"
           "makes the catalogue's folders that lie under OLDFOLDER (where the installation\n"
           "was) relative to the installation, so that it can be moved.\n";
    return 0;
  }
  const fv::platform::Environment env = fv::platform::Environment::FromProcess();
  fv::platform::DosFileSystem fs(env);
  return fv::source::RunFvdoc(fs, env, std::cout, std::cerr, args);
}
