/*
 * Runs RunEdit through RunProgram, whose result is the exit status; a refused document still
 * returns 0.
 */
#include "editor/editor.h"
#include "platform/program.h"

int main(int argc, char** argv) {
  return fv::platform::RunProgram(
      argc, argv, {"fvedit", "Opens a document of the catalogue in the frame editor.", "fvedit"},
      fv::editor::RunEdit);
}
