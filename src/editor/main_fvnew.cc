/*
 * Runs RunNew through RunProgram, whose result is the exit status; an empty description registers
 * nothing.
 */
#include "editor/editor.h"
#include "platform/program.h"

int main(int argc, char** argv) {
  return fv::platform::RunProgram(
      argc, argv,
      {"fvnew", "Creates a new document in the catalogue and opens it in the frame editor.",
       "fvnew"},
      fv::editor::RunNew);
}
