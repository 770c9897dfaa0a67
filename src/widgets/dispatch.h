#pragma once
// The one place through which the layer calls the program's handlers, and the modal
// boxes that the program shows.
#include <functional>
#include <string>

namespace widgets {

// Runs a handler. An exception that escapes it ends the handler where it stood and
// goes to the default error report: OK returns here, Cancel ends the program at once.
// Says whether the handler ran to its end.
bool dispatch(const std::function<void()>& handler);

// The text of the default error report for an error message.
std::string errorReportText(const std::string& message);

// Where the modal boxes go. With a display they are real dialogs that run a nested
// main loop; without one (unit tests) a presenter decides what happens.
class Presenter {
 public:
  virtual ~Presenter() = default;
  // A modal information box with one button; returns when it is closed.
  virtual void showMessage(const std::string& text) = 0;
  // The same box with more for a screen reader than it shows: `spoken` is what the
  // box says as a whole, and again on its button, whatever the reader follows.
  virtual void showAlert(const std::string& text, const std::string& spoken) {
    (void)spoken;
    showMessage(text);
  }
  // The default error report; returns true for OK, false for Cancel.
  virtual bool showErrorReport(const std::string& text) = 0;
};

// Replaces the presenter; returns the previous one. Passing nullptr restores the
// built-in one (dialogs with a display, otherwise a silent OK).
Presenter* setPresenter(Presenter* presenter);

// Modal information box (the platform's ShowMessage).
void showMessage(const std::string& text);
// The same, with a text told to a screen reader along with it.
void showAlert(const std::string& text, const std::string& spoken);

}  // namespace widgets
