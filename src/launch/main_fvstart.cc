/*
 * Hands the launcher to the shared program runner and returns its result as exit status.
 */
#include "launch/launch.h"
#include "platform/program.h"

int main(int argc, char** argv) {
  const fv::platform::ProgramInfo info{
      "fvstart", "Starts the reader in the installation folder named by FOLV.", "fvstart"};
  return fv::platform::RunProgram(argc, argv, info, fv::launch::RunLauncher);
}
