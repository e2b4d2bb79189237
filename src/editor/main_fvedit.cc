/*
 * Describes the program in a ProgramInfo, asks for the mouse and hands RunEdit to RunProgram,
 * whose result becomes the exit status.
 */
#include "editor/editor.h"
#include "platform/program.h"

int main(int argc, char** argv) {
  // The strings go in by position, so their order matters; adjacent literals join into one help
  // text.
  fv::platform::ProgramInfo info{
      "fvedit", "Opens a document of the catalogue in the frame editor.", "fvedit",
      "Run in the installation folder (it holds docfiles.fv): the documents are listed, to\n"
      "choose one by its number and Enter.\n"
      "\n"
      "Main keys:\n"
      "  F10                 end the session       Esc      the menu bar (every command)\n"
      "  PgDn, PgUp          next, previous frame  Ctrl-F3  go to a frame\n"
      "  Ctrl-Enter, Ctrl-J  append a frame        Ins      insert or overwrite\n"
      "  F4, then F5         a text link           F6       a program link\n"
      "  Ctrl-F5             a document link       F9       delete a link\n"
      "  Ctrl-K              block commands        Alt-F8   the document's entry\n"
      "  F1                  help\n"};
  // Set before RunProgram gets info, since the editor's menus also act on mouse presses.
  info.mouse = true;
  return fv::platform::RunProgram(argc, argv, info, fv::editor::RunEdit);
}
