#pragma once
// The application object: starts the widget layer, creates the main window, runs
// the event loop and ends it.
#include <memory>
#include <string>

namespace widgets {

class Form;

class Application {
 public:
  static Application& instance();

  // Starts GTK. Without a display GTK reports it and ends the program. The icon
  // registered as "MAINICON" of type "ICO" becomes the icon of every window.
  void initialize(int& argc, char**& argv);
  // For tests: no display, no peers; boxes go to the presenter.
  void initializeHeadless();
  bool hasDisplay() const { return hasDisplay_; }
  const std::string& title() const { return title_; }

  // The main window covers its whole monitor, the form scaled to fill it. Set
  // before the window is created.
  bool fullScreen() const { return fullScreen_; }
  void setFullScreen(bool fullScreen) { fullScreen_ = fullScreen; }
  void setTitle(const std::string& title) { title_ = title; }
  // Played by pen or finger: a tap on a box selects its text, and the message
  // boxes' buttons are made big enough for a finger. Set before the window is made.
  bool touch() const { return touch_; }
  void setTouch(bool touch) { touch_ = touch; }

  // Takes the main window, builds its peers when there is a display, and runs its
  // creation handler.
  void createForm(Form& form);
  Form* mainForm() const { return mainForm_; }

  // Shows the main window and runs the event loop until terminate().
  void run();
  void terminate();
  bool terminated() const { return terminated_; }

 private:
  bool hasDisplay_{false};
  bool terminated_{false};
  bool running_{false};
  bool fullScreen_{false};
  bool touch_{false};
  Form* mainForm_{nullptr};
  std::string title_{"zedix"};
};

// Resources registered by the program at start-up, found again by name and type.
void registerResource(const std::string& name, const std::string& type,
                      const unsigned char* data, std::size_t size);
struct ResourceBytes {
  const unsigned char* data{nullptr};
  std::size_t size{0};
};
ResourceBytes findResource(const std::string& name, const std::string& type);

}  // namespace widgets
