/*
 * Starts the reader: it settles where the help documents are looked for, describes the program and
 * its keys, and hands RunReader to the platform's program runner.
 */
#include <cstdlib>

#include "platform/installed_files.h"
#include "platform/program.h"
#include "platform/shell_child.h"
#include "reader/reader.h"

int main(int argc, char** argv) {
  // Where the help documents are when the current folder has none; the help's own reader
  // inherits it.
  if (std::getenv("FV_HELP_DIR") == nullptr) {
    // Reached only when the variable is unset, so a value from the user's environment wins, even
    // an empty one. It has to come before RunProgram, because OpenByPath looks up help documents
    // through the environment.
    setenv("FV_HELP_DIR", fv::platform::InstalledHelpFolder().c_str(), 1);
  }
  // FRAME counts only when exactly two arguments reach OpenByPath: "fvread a.doc 5" starts at
  // frame 5, "fvread a.doc" at frame 1.
  fv::platform::ProgramInfo info{
      "fvread", "Reads Folivane documents.", "fvread [FILE [FRAME]]",
      "With no FILE, the documents of docfiles.fv in the current folder are listed, to\n"
      "choose one by its number. FILE is a frame file, FRAME the frame to start at.\n"
      "\n"
      "Keys:\n"
      "  Tab, Right, Down      next link         Shift-Tab, Left, Up  previous link\n"
      "  Enter                 follow the link   Esc  back, or leave the reader\n"
      "  PgDn, Space           next frame        PgUp, b              previous frame\n"
      "  Ctrl-PgUp             the start frame   q    quit at once, from any document\n"
      "  Home, End, G          first, last frame g, m  a frame by number, the frame map\n"
      "  Ctrl-Q F, /           search the text   n    the same search again\n"
      "  Ctrl-F10, i           search the index  Alt-F10, I           the index list\n"
      "  ,                     after i, the next index line of the same term\n"
      "  Alt-F2, h             the history       Ctrl-F2, l           the frame's links\n"
      "  F1, ?                 help              Ctrl-F1, !           a shell\n"
      "  Ctrl-L                paint the screen anew\n"
      "\n"
      "Mouse: a click on a link follows it, on a row of a list chooses it, on F1 = HELP\n"
      "shows the help; the wheel turns the frames; a right click goes back.\n",
      /*redraw_key=*/true};
  info.mouse = true;
  // RunReader returns 0 even when the document cannot be opened; the reason goes to ReportAtEnd
  // instead.
  return fv::platform::RunProgram(argc, argv, info, fv::reader::RunReader);
}
