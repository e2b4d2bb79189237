#include "keys/keycheck.h"
#include "platform/program.h"

int main(int argc, char** argv) {
  return fv::platform::RunProgram(
      argc, argv,
      {.name = "fvkeys",
       .summary = "Shows the character and scan code of each key pressed; Esc twice ends.",
       .usage = "fvkeys",
       .mouse = true},
      fv::keys::RunKeyCheck);
}
