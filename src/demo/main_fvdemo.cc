/*
 * Entry point of the demo writer: it answers version and help requests itself, leaves other
 * arguments to RunDemo, and turns a DOS error into a message and an exit status.
 */
#include <iostream>
#include <string>

#include "demo/demo.h"
#include "platform/dos_error.h"
#include "platform/environment.h"

int main(int argc, char** argv) {
  const fv::platform::Args args(argv + 1, argv + argc);
  // The same --help and --version as every other program of the system.
  if (!args.empty() && args[0] == "--version") {
    std::cout << "fvdemo " << FV_VERSION << "\n";
    return 0;
  }
  // Only the first argument is looked at, so "--force --help" reaches RunDemo, which refuses
  // --help as unknown with status 2.
  if (!args.empty() && args[0] == "--help") {
    std::cout << "Usage: fvdemo [--force] FOLDER\n"
                 "Writes a demo installation (catalogue, documents, reader help) into FOLDER.\n"
                 "\n"
                 "  --help     show this help and exit\n"
                 "  --version  show the version and exit\n"
                 "  --force    write into a FOLDER that holds a catalogue already\n";
    return 0;
  }
  const fv::platform::Environment env = fv::platform::Environment::FromProcess();
  fv::platform::DosFileSystem fs(env);
  try {
    // Only IoError is caught; the logic_error for sources that do not compile ends the program.
    return fv::demo::RunDemo(fs, std::cout, std::cerr, args);
  } catch (const fv::platform::IoError& e) {
    std::cerr << "fvdemo: " << fv::platform::DosErrorText(e.code()) << " (DOS error " << e.code()
              << ") on " << e.file() << "\n";
    return e.code();
  }
}
