#include "app/command_line.h"

CommandLine parseCommandLine(int argc, char** argv) {
  CommandLine options;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--contraste") options.highContrast = true;
    else throw UnknownOption("option inconnue : " + option);
  }
  return options;
}

std::string usageText() {
  return "Usage : zedix [--contraste]\n"
         "  --contraste   couleurs très contrastées, pour mieux lire\n";
}
