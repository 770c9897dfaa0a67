// Program start: register the resources, start the widget layer, create the main
// window and run until it is closed or the program is told to quit.
#include <iostream>

#include "app/command_line.h"
#include "app/form1.h"
#include "resources/resources.h"
#include "widgets/application.h"
#include "widgets/palette.h"

int main(int argc, char** argv) {
  const resources::Blob icon = resources::iconIco();
  widgets::registerResource("MAINICON", "ICO", icon.data, icon.size);

  widgets::Application& application = widgets::Application::instance();
  application.initialize(argc, argv);
  CommandLine options;
  try {
    options = parseCommandLine(argc, argv);
  } catch (const UnknownOption& unknown) {
    std::cerr << "zedix : " << unknown.what() << "\n" << usageText();
    return 2;
  }
  // The desktop's theme may already have asked for it, perhaps light on dark.
  if (options.highContrast && !widgets::highContrast()) widgets::setLook(widgets::Look::HighContrast);
  Form1 = new TForm1();
  application.createForm(*Form1);
  application.run();
  return 0;
}
