/* The baseline of the start-up benchmark: the least a GTK 2 program does to show
 * a window of Zedix's size, borderless and centred like it, and nothing more.
 * With --text it also shows one line of text, which is what loading the font
 * machinery (fontconfig, FreeType, Pango) costs on its own. */
#include <gtk/gtk.h>
#include <string.h>

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Bare window");
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  gtk_widget_set_size_request(window, 779, 668);
  if (argc > 1 && strcmp(argv[1], "--text") == 0) {
    GtkWidget* label = gtk_label_new(NULL);
    gtk_label_set_markup(GTK_LABEL(label), "<span font_desc=\"Sans Bold 40\">Qui joue ?</span>");
    gtk_container_add(GTK_CONTAINER(window), label);
  }
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
