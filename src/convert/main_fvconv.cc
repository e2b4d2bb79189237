#include "convert/convert.h"
#include "platform/program.h"

int main(int argc, char** argv) {
  const fv::platform::ProgramInfo info{
      "fvconv", "Turns a plain text file into a registered document of 20-line frames.", "fvconv"};
  return fv::platform::RunProgram(argc, argv, info, fv::convert::RunConvert);
}
