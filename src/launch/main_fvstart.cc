#include "launch/launch.h"
#include "platform/program.h"

int main(int argc, char** argv) {
  fv::platform::ProgramInfo info{
      "fvstart", "Starts the reader in the installation folder named by FOLV.", "fvstart"};
  info.mouse = true;  // passed on to the reader
  return fv::platform::RunProgram(argc, argv, info, fv::launch::RunLauncher);
}
