#pragma once
// The options of the pupil's program. Without any, the program is exactly the
// one it has always been; each option only adds a way of showing the window.
#include <stdexcept>
#include <string>

struct CommandLine {
  bool fullScreen = false;
  bool highContrast = false;  // --contraste: the high-contrast look
};

// An option the program does not know: the caller shows the usage and ends with 2.
class UnknownOption : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The options after the program's name (GTK has taken its own out already).
CommandLine parseCommandLine(int argc, char** argv);

// What `zedix --help` prints, and an unknown option on standard error.
std::string usageText();
