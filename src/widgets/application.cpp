/*
 * Holds the single application object and a table of resources registered by name and type.
 * initialize or initializeHeadless decides whether peers are built. createForm records the main
 * form and runs its creation handler. run shows that form and enters the GTK loop, which terminate
 * ends; a terminate before the loop starts makes run return right after the form is shown.
 */
#include "widgets/application.h"

#include <gtk/gtk.h>

#include <map>
#include <utility>

#include "widgets/dispatch.h"
#include "widgets/form.h"
#include "widgets/palette.h"

namespace widgets {

GdkPixbuf* decodePicture(const unsigned char* data, std::size_t size);

namespace {
std::map<std::pair<std::string, std::string>, ResourceBytes>& resourceTable() {
  static std::map<std::pair<std::string, std::string>, ResourceBytes> table;
  return table;
}
}  // namespace

void registerResource(const std::string& name, const std::string& type, const unsigned char* data,
                      std::size_t size) {
  // A second registration of the same name and type replaces the first. Only the pointer and size
  // are stored, so the bytes must stay valid for every later lookup.
  resourceTable()[{name, type}] = {data, size};
}

ResourceBytes findResource(const std::string& name, const std::string& type) {
  auto it = resourceTable().find({name, type});
  // An unknown pair gives null data and size zero, which callers test before using the bytes.
  return it == resourceTable().end() ? ResourceBytes{} : it->second;
}

Application& Application::instance() {
  static Application application;
  return application;
}

void Application::initialize(int& argc, char**& argv) {
  gtk_init(&argc, &argv);  // without a display GTK says so and ends the program
  hasDisplay_ = true;
  // The desktop's high-contrast theme asks for our high-contrast look too.
  gchar* theme = nullptr;
  g_object_get(gtk_settings_get_default(), "gtk-theme-name", &theme, nullptr);
  if (theme && themeAsksHighContrast(theme))
    setLook(themeIsInverse(theme) ? Look::HighContrastInverse : Look::HighContrast);
  g_free(theme);
  // The menu bar must fit its fixed height: no padding around its items.
  gtk_rc_parse_string(
      "style \"zedix-menu-bar\" { GtkMenuBar::internal-padding = 0 GtkMenuBar::shadow-type = GTK_SHADOW_NONE "
      "xthickness = 0 ythickness = 0 }\n"
      "widget \"*.zedix-menu-bar\" style \"zedix-menu-bar\"\n");
  const ResourceBytes icon = findResource("MAINICON", "ICO");
  if (icon.data) {
    GdkPixbuf* pixbuf = decodePicture(icon.data, icon.size);
    gtk_window_set_default_icon(pixbuf);
    g_object_unref(pixbuf);
  }
}

void Application::initializeHeadless() {
  hasDisplay_ = false;
  terminated_ = false;
  mainForm_ = nullptr;
}

void Application::createForm(Form& form) {
  mainForm_ = &form;
  if (hasDisplay_) form.createWindow();
  if (form.onCreate) dispatch([&form] { form.onCreate(form); });
}

void Application::run() {
  if (mainForm_) mainForm_->showForm();
  // A terminate called while the form was being shown keeps the loop from ever starting.
  if (terminated_) return;
  running_ = true;
  gtk_main();
  running_ = false;
}

void Application::terminate() {
  terminated_ = true;
  // Outside the loop there is nothing to quit, and the flag alone stops a later run.
  if (running_) gtk_main_quit();
}

}  // namespace widgets
