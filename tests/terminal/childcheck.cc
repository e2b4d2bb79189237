// fvchildcheck COMMAND-LINE: shows a screen, runs the command line through the child runner
// as the programs do ("/C<text>" or "" for an interactive interpreter), shows the screen
// again with the result, and ends at the next key. Its screen also has a few colour samples.
#include <string>

#include "platform/program.h"

namespace {

int RunChildCheck(fv::platform::Platform& p, const fv::platform::Args& args) {
  fv::platform::TextScreen& screen = p.screen;
  screen.ClrScr();
  screen.Write("childcheck: before the child");
  screen.GotoXY(1, 3);
  screen.WriteGlyphs("markers \x10\x11 \xAE\xAF \xF0 box \xDA\xC4\xBF");
  // Colour samples: yellow on blue, black on light grey, blinking light red.
  const struct {
    int row;
    uint8_t attr;
    const char* text;
  } samples[] = {{5, 0x1E, "yellow-on-blue"}, {6, 0x70, "black-on-grey"}, {7, 0x8C, "blink-red"}};
  for (const auto& s : samples) {
    screen.GotoXY(1, s.row);
    screen.SetTextAttr(s.attr);
    screen.Write(s.text);
  }
  screen.SetTextAttr(0x07);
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
  return fv::platform::RunProgram(
      argc, argv,
      {"fvchildcheck", "Runs a child process between two screens.", "fvchildcheck COMMAND-LINE"},
      RunChildCheck);
}
