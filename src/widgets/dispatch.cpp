#include "widgets/dispatch.h"

#include <gtk/gtk.h>

#include <cmath>
#include <cstdlib>
#include <exception>

#include "widgets/application.h"
#include "widgets/form.h"
#include "widgets/gtk_util.h"
#include "widgets/scale.h"

namespace widgets {

namespace {

GtkWindow* mainWindow() {
  Form* form = Application::instance().mainForm();
  return form && form->peer() ? GTK_WINDOW(form->peer()) : nullptr;
}

// The real boxes: dialogs that run a nested main loop, so timers keep ticking.
class DialogPresenter : public Presenter {
 public:
  void showMessage(const std::string& text) override { run(GTK_MESSAGE_INFO, false, text); }
  void showAlert(const std::string& text, const std::string& spoken) override {
    run(GTK_MESSAGE_INFO, false, text, spoken);
  }
  bool showErrorReport(const std::string& text) override {
    return run(GTK_MESSAGE_ERROR, true, text) == GTK_RESPONSE_OK;
  }

 private:
  // The buttons carry plain "OK" and "Cancel", which the report's text names;
  // GTK's stock buttons would be translated ("Valider", "Annuler").
  // A finger's target: 48 pixels high at the form's own size, grown with it.
  static void sizeForAFinger(GtkWidget* ok, GtkWidget* cancel) {
    const int height = static_cast<int>(std::lround(48 * formScale()));
    const int width = static_cast<int>(std::lround(120 * formScale()));
    for (GtkWidget* button : {ok, cancel})
      if (button) gtk_widget_set_size_request(button, width, height);
  }

  static int run(GtkMessageType type, bool withCancel, const std::string& text, const std::string& spoken = {}) {
    const std::string shown = displayText(text);
    GtkWidget* dialog =
        gtk_message_dialog_new(mainWindow(), GTK_DIALOG_MODAL, type, GTK_BUTTONS_NONE, "%s", shown.c_str());
    GtkWidget* cancel =
        withCancel ? gtk_dialog_add_button(GTK_DIALOG(dialog), "Cancel", GTK_RESPONSE_CANCEL) : nullptr;
    GtkWidget* ok = gtk_dialog_add_button(GTK_DIALOG(dialog), "OK", GTK_RESPONSE_OK);
    if (Application::instance().touch()) sizeForAFinger(ok, cancel);
    if (!spoken.empty()) {
      // The alert is read with its description when it appears; the button that
      // has the focus says it again.
      atk_object_set_description(gtk_widget_get_accessible(dialog), spoken.c_str());
      atk_object_set_description(gtk_widget_get_accessible(ok), spoken.c_str());
    }
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    gtk_window_set_title(GTK_WINDOW(dialog), Application::instance().title().c_str());
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER_ON_PARENT);
    const int response = gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    return response;
  }
};

// Without a display nobody can answer: the message is passed over and errors are
// ignored, as OK would.
class SilentPresenter : public Presenter {
 public:
  void showMessage(const std::string&) override {}
  bool showErrorReport(const std::string&) override { return true; }
};

Presenter* chosen = nullptr;

Presenter& presenter() {
  static DialogPresenter dialogs;
  static SilentPresenter silent;
  if (chosen) return *chosen;
  if (Application::instance().hasDisplay()) return dialogs;
  return silent;
}

void reportError(const std::string& message) {
  if (!presenter().showErrorReport(errorReportText(message))) std::_Exit(1);
}

}  // namespace

std::string errorReportText(const std::string& message) {
  std::string text = message;
  if (text.empty() || text.back() != '.') text += '.';
  return text + "\n\nPress OK to ignore and risk data corruption.\nPress Cancel to kill the program.";
}

bool dispatch(const std::function<void()>& handler) {
  try {
    handler();
    return true;
  } catch (const std::exception& error) {
    reportError(error.what());
  } catch (...) {
    reportError("Unknown error");
  }
  return false;
}

Presenter* setPresenter(Presenter* replacement) {
  Presenter* previous = chosen;
  chosen = replacement;
  return previous;
}

void showMessage(const std::string& text) { presenter().showMessage(text); }
void showAlert(const std::string& text, const std::string& spoken) { presenter().showAlert(text, spoken); }

}  // namespace widgets
