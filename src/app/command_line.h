#pragma once
// The pupil's program's options: display modes only. Without any, the program is
// the same as ever.
#include <string>
#include <vector>

struct CommandLine {
  bool fullScreen = false;    // --plein-ecran: the whole monitor, the form grown to fill it
  bool highContrast = false;  // --contraste: colours that stand out on any screen
  bool touch = false;         // --tactile: the keypad beside the form, boxes for a finger
};

struct ParsedCommandLine {
  enum class Outcome { Run, Help, Refused };
  Outcome outcome = Outcome::Run;
  CommandLine options;
  std::string error;  // what was refused, when it was
};

// The arguments after the program's name, the toolkit's own already taken out.
ParsedCommandLine parseCommandLine(const std::vector<std::string>& arguments);

// The help text, in French, ending with a line feed.
std::string usageText(const std::string& program);
