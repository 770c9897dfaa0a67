// Program start: register the resources, start the widget layer, create the main
// window and run until it is closed or the program is told to quit.
#include "app/form1.h"
#include "resources/resources.h"
#include "widgets/application.h"

int main(int argc, char** argv) {
  const resources::Blob icon = resources::iconIco();
  widgets::registerResource("MAINICON", "ICO", icon.data, icon.size);

  widgets::Application& application = widgets::Application::instance();
  application.initialize(argc, argv);
  Form1 = new TForm1();
  application.createForm(*Form1);
  application.run();
  return 0;
}
