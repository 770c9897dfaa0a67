#pragma once
// Shared by the unit tests and the benchmarks: a scratch working directory, and the
// main window made as the program makes it, without a display or (benchmarks) with.
#include <gtk/gtk.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/form1.h"
#include "widgets/application.h"

namespace testing_support {

// A temporary directory made the working directory for the object's lifetime, then
// removed with everything in it. It is made in the system's temporary directory
// unless another is given.
class TempWorkingDirectory {
 public:
  explicit TempWorkingDirectory(const std::string& prefix = "zedix-test",
                                const std::filesystem::path& base = std::filesystem::temp_directory_path())
      : previous_(std::filesystem::current_path()) {
    std::string pattern = (base / (prefix + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    std::filesystem::current_path(path_);
  }
  ~TempWorkingDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  TempWorkingDirectory(const TempWorkingDirectory&) = delete;
  TempWorkingDirectory& operator=(const TempWorkingDirectory&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

// The main window created from its form data (FormCreate runs, in the working
// directory) and shown, with no display; Form1 points at it.
inline std::unique_ptr<TForm1> createHeadlessWindow() {
  widgets::Application::instance().initializeHeadless();
  auto form = std::make_unique<TForm1>();
  Form1 = form.get();
  widgets::Application::instance().createForm(*form);
  form->showForm();
  return form;
}

// The main window on the display, as the program makes it and shows it, once drawn;
// nullptr when there is no display. Form1 points at it.
inline std::unique_ptr<TForm1> createWindowOnDisplay() {
  int argc = 0;
  char** argv = nullptr;
  if (!gtk_init_check(&argc, &argv)) return nullptr;
  widgets::Application::instance().initialize(argc, argv);
  auto form = std::make_unique<TForm1>();
  Form1 = form.get();
  widgets::Application::instance().createForm(*form);
  form->showForm();
  return form;
}

// Runs what the toolkit has pending (store syncs, layout, drawing) and waits for the
// X server to have done the drawing it was sent.
inline void drawPending() {
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  gdk_window_process_all_updates();
  gdk_display_sync(gdk_display_get_default());
}

}  // namespace testing_support
