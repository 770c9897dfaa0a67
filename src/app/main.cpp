// Program start: read the display options, register the resources, start the
// widget layer, create the main window and run until it is closed or the program
// is told to quit.
#include <gtk/gtk.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/form1.h"
#include "resources/resources.h"
#include "widgets/application.h"
#include "widgets/palette.h"

int main(int argc, char** argv) {
  // The toolkit's own options (--display and the like) are taken out first; they
  // need no display to be read, nor does the help.
  gtk_parse_args(&argc, &argv);
  const ParsedCommandLine command = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  const std::string program = "zedix";
  if (command.outcome == ParsedCommandLine::Outcome::Help) {
    std::fputs(usageText(program).c_str(), stdout);
    return 0;
  }
  if (command.outcome == ParsedCommandLine::Outcome::Refused) {
    std::fprintf(stderr, "%s : %s\n%s", program.c_str(), command.error.c_str(), usageText(program).c_str());
    return 2;
  }

  const resources::Blob icon = resources::iconIco();
  widgets::registerResource("MAINICON", "ICO", icon.data, icon.size);

  widgets::Application& application = widgets::Application::instance();
  application.setFullScreen(command.options.fullScreen);
  // The board is worked with a pen: it gets the keypad as a tablet does.
  application.setTouch(command.options.touch || command.options.fullScreen);
  application.initialize(argc, argv);
  // The desktop's theme may already have asked for it, perhaps light on dark.
  if (command.options.highContrast && !widgets::highContrast()) widgets::setLook(widgets::Look::HighContrast);
  Form1 = new TForm1();
  application.createForm(*Form1);
  application.run();
  return 0;
}
