/*
 * Hands the arguments, a program description and RunInfo to RunProgram, whose result becomes the
 * exit status.
 */
#include "docinfo/docinfo.h"
#include "platform/program.h"

int main(int argc, char** argv) {
  fv::platform::ProgramInfo info{
      "fvinfo", "Changes, imports and deletes the documents of the catalogue.", "fvinfo"};
  info.mouse = true;
  return fv::platform::RunProgram(argc, argv, info, fv::docinfo::RunInfo);
}
