/*
 * Answers a lone --help or --version on standard output, and otherwise hands the arguments to
 * RunDemo and returns its status.
 */
#include <iostream>
#include <string>

#include "demo/demo.h"
#include "platform/dos_error.h"
#include "platform/environment.h"

int main(int argc, char** argv) {
  const fv::platform::Args args(argv + 1, argv + argc);
  // Next to a second argument neither word is special; both then go to RunDemo.
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "--version")) {
    if (args[0] == "--version") {
      std::cout << "fvdemo " << FV_VERSION << "\n";
    } else {
      std::cout << "usage: fvdemo [--force] FOLDER\n"
                   "Writes a demo installation (catalogue, documents, reader help) into FOLDER.\n"
                   "A FOLDER that holds a catalogue already is left alone unless --force is\n"
                   "given.\n";
    }
    return 0;
  }
  const fv::platform::Environment env = fv::platform::Environment::FromProcess();
  fv::platform::DosFileSystem fs(env);
  try {
    return fv::demo::RunDemo(fs, std::cout, std::cerr, args);
  } catch (const fv::platform::IoError& e) {
    std::cerr << "fvdemo: " << fv::platform::DosErrorText(e.code()) << " (DOS error " << e.code()
              << ") on " << e.file() << "\n";
    // The DOS error code doubles as the exit status, so a build that runs the program sees the
    // failure.
    return e.code();
  }
}
