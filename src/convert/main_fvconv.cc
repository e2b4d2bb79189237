/*
 * Entry point of the converter: it passes the shared program runner a name, a summary, a usage
 * line and the help text, with RunConvert as the function that does the work.
 */
#include "convert/convert.h"
#include "platform/program.h"

int main(int argc, char** argv) {
  // The values are matched by position, and the name before the last one is only a comment, so
  // their order must stay. The help is plain text: an option changed in the converter has to be
  // changed here by hand.
  const fv::platform::ProgramInfo info{
      "fvconv", "Turns a plain text file into a registered document of 20-line frames.",
      "fvconv [--wrap] [--tabs N] [--translit] [SOURCE [FOLDER [DESCRIPTION]]]",
      "Run in the installation folder (it holds docfiles.fv). The arguments answer the\n"
      "questions for the text file, the folder of the new document and its description;\n"
      "the ones not given are asked. With all three nothing is asked: the converter can run\n"
      "in a script, shows its progress on standard error when standard output is no\n"
      "terminal, and ends with exit status 0, or 1 and the reason on standard error.\n"
      "At the end it tells what the cut changed in the text (tabs, long lines, characters\n"
      "the code page lacks), on standard error too. The options keep that text:\n"
      "  --wrap      long lines go on at their last blank, on as many frame lines as needed\n"
      "  --tabs N    tabs go to stops every N columns instead of being removed\n"
      "  --translit  the nearest code page form for dashes, quotes, bullets, arrows...\n",
      /*redraw_key=*/true};
  return fv::platform::RunProgram(argc, argv, info, fv::convert::RunConvert);
}
