#include "keys/keycheck.h"
#include "platform/program.h"

int main(int argc, char** argv) {
  return fv::platform::RunProgram(
      argc, argv,
      {"fvkeys", "Shows the character and scan code of each key pressed; Esc twice ends.",
       "fvkeys"},
      fv::keys::RunKeyCheck);
}
