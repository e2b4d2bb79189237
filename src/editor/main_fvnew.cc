/*
 * Starts RunNew through RunProgram with the mouse requested, and returns its result as exit
 * status.
 */
#include "editor/editor.h"
#include "platform/program.h"

int main(int argc, char** argv) {
  fv::platform::ProgramInfo info{
      "fvnew", "Creates a new document in the catalogue and opens it in the frame editor.",
      "fvnew"};
  info.mouse = true;
  return fv::platform::RunProgram(argc, argv, info, fv::editor::RunNew);
}
