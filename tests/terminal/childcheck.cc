// fvchildcheck COMMAND-LINE: shows a screen, runs the command line through the child runner
// as the programs do ("/C<text>" or "" for an interactive interpreter), shows the screen
// again with the result, and ends at the next key.
#include <string>

#include "platform/program.h"

namespace {

int RunChildCheck(fv::platform::Platform& p, const fv::platform::Args& args) {
  fv::platform::TextScreen& screen = p.screen;
  screen.ClrScr();
  screen.Write("childcheck: before the child");
  screen.GotoXY(1, 3);
  screen.WriteGlyphs("markers \x10\x11 \xAE\xAF \xF0 box \xDA\xC4\xBF");
  p.console.Present(screen);

  int code = p.children.Run(args.empty() ? "" : args[0]);

  screen.GotoXY(1, 1);
  screen.ClrEol();
  screen.Write("childcheck: back from the child, code " + std::to_string(code));
  p.console.Present(screen);
  p.console.ReadKey();
  screen.ClrScr();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return fv::platform::RunProgram(argc, argv,
                                  {"fvchildcheck", "Runs a child process between two screens.",
                                   "fvchildcheck COMMAND-LINE"},
                                  RunChildCheck);
}
