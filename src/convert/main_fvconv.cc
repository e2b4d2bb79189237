/*
 * Hands the converter's name, usage and help text, with RunConvert as the body, to the shared
 * RunProgram, and returns its result as the exit status.
 */
#include "convert/convert.h"
#include "platform/program.h"

int main(int argc, char** argv) {
  // The usage line brackets nest because an argument can be given only together with those before
  // it.
  const fv::platform::ProgramInfo info{
      "fvconv", "Turns a plain text file into a registered document of 20-line frames.",
      "fvconv [SOURCE [FOLDER [DESCRIPTION]]]",
      "Run in the installation folder (it holds docfiles.fv). The arguments answer the\n"
      "questions for the text file, the folder of the new document and its description;\n"
      "the ones not given are asked. With all three nothing is asked: the converter can run\n"
      "in a script, shows its progress on standard error when standard output is no\n"
      "terminal, and ends with exit status 0, or 1 and the reason on standard error.\n",
      /*redraw_key=*/true};
  return fv::platform::RunProgram(argc, argv, info, fv::convert::RunConvert);
}
