// FOLIANTE: formatted printing for people who listen to their computer.
#include <clocale>

#include "app/program_flow.h"
#include "console/window.h"
#include "platform/dirs.h"

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  platform::RememberStartDirectory();
  platform::SetDataDirectoryFallback(FOLIANTE_DATA_DIR);
  platform::EnsureSystemDirectory();
  RunProgram(argc, argv);
}
