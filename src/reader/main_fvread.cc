#include "platform/program.h"
#include "reader/reader.h"

int main(int argc, char** argv) {
  const fv::platform::ProgramInfo info{"fvread", "Reads Folivane documents.",
                                       "fvread [FILE [FRAME]]"};
  return fv::platform::RunProgram(argc, argv, info, fv::reader::RunReader);
}
