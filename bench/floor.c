/* The floor of the start-up benchmarks: Zedix's entry screen written straight in
 * GTK 2 C, with no layer in between. Same window, menu bar, violet margin, entry
 * panel, logo, name box, buttons, combo box (the pupils' folder listed into it),
 * pupil list, label, fonts, colours and window icon: a screenshot of it is the
 * program's entry screen, pixel for pixel (tests/e2e/test_floor.py checks it). It is
 * the least that any implementation of that screen pays in this toolkit.
 *
 *   floor              the entry screen
 *   floor --game-area  also the game's controls, which lie hidden under the entry
 *                      panel at start-up, to price them
 *
 * Built with the program (build/bench/floor), with the program's own pictures. */
#include <dirent.h>
#include <gtk/gtk.h>
#include <string.h>
#include <sys/stat.h>

#include "floor_pictures.h"

#define VIOLET 249, 174, 255
#define UBUNTU "Ubuntu,Liberation Sans" /* the family list the program asks for */

static GdkPixbuf *picture(const unsigned char *bytes, unsigned int size, const char *format) {
  GdkPixbufLoader *loader = gdk_pixbuf_loader_new_with_type(format, NULL);
  gdk_pixbuf_loader_write(loader, bytes, size, NULL);
  gdk_pixbuf_loader_close(loader, NULL);
  GdkPixbuf *pixbuf = g_object_ref(gdk_pixbuf_loader_get_pixbuf(loader));
  g_object_unref(loader);
  return pixbuf;
}

static GdkColor colour(int r, int g, int b) {
  GdkColor c = {0, (guint16)(r * 257), (guint16)(g * 257), (guint16)(b * 257)};
  return c;
}

/* A font as the form data gives it: family, em in pixels, weight. */
static void font(GtkWidget *widget, const char *family, int pixels, gboolean bold) {
  PangoFontDescription *description = pango_font_description_new();
  pango_font_description_set_family_static(description, family);
  pango_font_description_set_absolute_size(description, pixels * PANGO_SCALE);
  if (bold) pango_font_description_set_weight(description, PANGO_WEIGHT_BOLD);
  gtk_widget_modify_font(widget, description);
  pango_font_description_free(description);
}

static GtkWidget *place(GtkWidget *fixed, GtkWidget *widget, int x, int y, int width, int height) {
  gtk_fixed_put(GTK_FIXED(fixed), widget, x, y);
  gtk_widget_set_size_request(widget, width, height);
  return widget;
}

/* A panel's bevel: white on the top and left, grey on the bottom and right; the
 * game's panels show their names too. */
static gboolean paint_bevel(GtkWidget *widget, GdkEventExpose *event, gpointer name) {
  (void)event;
  GtkAllocation a;
  gtk_widget_get_allocation(widget, &a);
  cairo_t *cr = gdk_cairo_create(gtk_widget_get_window(widget));
  if (name) {
    PangoLayout *layout = gtk_widget_create_pango_layout(widget, name);
    int width, height;
    pango_layout_get_pixel_size(layout, &width, &height);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_move_to(cr, (a.width - width) / 2, (a.height - height) / 2);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
  }
  cairo_set_line_width(cr, 1);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_move_to(cr, 0.5, a.height - 1);
  cairo_line_to(cr, 0.5, 0.5);
  cairo_line_to(cr, a.width - 1, 0.5);
  cairo_stroke(cr);
  cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
  cairo_move_to(cr, a.width - 0.5, 0);
  cairo_line_to(cr, a.width - 0.5, a.height - 0.5);
  cairo_line_to(cr, 0, a.height - 0.5);
  cairo_stroke(cr);
  cairo_destroy(cr);
  return FALSE;
}

static GtkWidget *add_panel(GtkWidget *parent, int x, int y, int width, int height, GdkColor ground,
                            const char *name, gboolean raised) {
  GtkWidget *panel = place(parent, gtk_fixed_new(), x, y, width, height);
  gtk_fixed_set_has_window(GTK_FIXED(panel), TRUE);
  gtk_widget_modify_bg(panel, GTK_STATE_NORMAL, &ground);
  gtk_widget_modify_bg(panel, GTK_STATE_INSENSITIVE, &ground);
  if (raised || name) g_signal_connect(panel, "expose-event", G_CALLBACK(paint_bevel), (gpointer)name);
  return panel;
}

struct box_look {
  const char *family;
  int pixels;
  gboolean bold;
  const GdkColor *ground, *ink;
  gboolean centred;
};

static GtkWidget *add_box(GtkWidget *parent, int x, int y, int width, int height, const char *text,
                          struct box_look look) {
  GtkWidget *box = place(parent, gtk_entry_new(), x, y, width, height);
  gtk_entry_set_text(GTK_ENTRY(box), text);
  if (look.ground) gtk_widget_modify_base(box, GTK_STATE_NORMAL, look.ground);
  font(box, look.family, look.pixels, look.bold);
  if (look.ink) gtk_widget_modify_text(box, GTK_STATE_NORMAL, look.ink);
  if (look.centred) gtk_entry_set_alignment(GTK_ENTRY(box), 0.5f);
  return box;
}

static GtkWidget *add_button(GtkWidget *parent, int x, int y, int width, int height, const char *caption,
                             const char *family, int pixels, gboolean bold, const GdkColor *ink) {
  GtkWidget *button = place(parent, gtk_button_new_with_label(caption), x, y, width, height);
  GtkWidget *text = gtk_bin_get_child(GTK_BIN(button));
  font(text, family, pixels, bold);
  if (ink) {
    GtkStateType states[] = {GTK_STATE_NORMAL, GTK_STATE_PRELIGHT, GTK_STATE_ACTIVE};
    for (unsigned i = 0; i < G_N_ELEMENTS(states); ++i) gtk_widget_modify_fg(text, states[i], ink);
  }
  return button;
}

static GtkWidget *add_label(GtkWidget *parent, int x, int y, const char *text, const char *family, int pixels) {
  GtkWidget *label = gtk_label_new(text);
  gtk_misc_set_alignment(GTK_MISC(label), 0, 0);
  gtk_fixed_put(GTK_FIXED(parent), label, x, y);
  font(label, family, pixels, FALSE);
  return label;
}

static GtkWidget *menu_item(GtkWidget *shell, const char *caption, gboolean enabled) {
  GtkWidget *item = gtk_menu_item_new_with_label(caption);
  gtk_widget_set_sensitive(item, enabled);
  gtk_menu_shell_append(GTK_MENU_SHELL(shell), item);
  return item;
}

static GtkWidget *menu_of(GtkWidget *item) {
  GtkWidget *menu = gtk_menu_new();
  gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), menu);
  return menu;
}

static gboolean paint_gauge(GtkWidget *widget, GdkEventExpose *event, gpointer data) {
  (void)event;
  (void)data;
  cairo_t *cr = gdk_cairo_create(gtk_widget_get_window(widget));
  cairo_set_source_rgb(cr, 170 / 255.0, 16 / 255.0, 170 / 255.0);
  cairo_paint(cr);
  cairo_destroy(cr);
  return TRUE;
}

/* The ring the program draws round the focused edit box: two pixels of black, the
 * colour that stands out most on its white. */
static gboolean paint_focus_ring(GtkWidget *widget, GdkEventExpose *event, gpointer data) {
  (void)data;
  if (!gtk_widget_has_focus(widget) || event->window != gtk_widget_get_window(widget)) return FALSE;
  GtkAllocation a;
  gtk_widget_get_allocation(widget, &a);
  cairo_t *cr = gdk_cairo_create(event->window);
  gdk_cairo_region(cr, event->region);
  cairo_clip(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, 2);
  cairo_rectangle(cr, 1, 1, a.width - 2, a.height - 2); /* in the entry's own window */
  cairo_stroke(cr);
  cairo_destroy(cr);
  return FALSE;
}

/* The game's controls, built by the program under the entry panel. */
static void add_game_area(GtkWidget *client) {
  const GdkColor black = colour(0, 0, 0), blue = colour(0, 0, 255), maroon = colour(128, 0, 0);
  const GdkColor fuchsia = colour(255, 0, 255), white = colour(255, 255, 255), jump = colour(251, 218, 252);
  const GdkColor arrival10 = colour(186, 252, 219), start = colour(248, 237, 24), first10 = colour(228, 251, 187);
  const GdkColor arrival = colour(34, 204, 234);
  add_label(client, 35, 19, "Après avoir complété le \"Z\", indiquer la différence entre les deux nombres donnés.",
            "UnBatang", 19);
  GdkPixbuf *diagram = picture(diagram_png, diagram_png_len, "png");
  GtkWidget *image = place(client, gtk_image_new_from_pixbuf(diagram), 40, 72, 580, 500);
  gtk_misc_set_alignment(GTK_MISC(image), 0, 0);
  g_object_unref(diagram);
  add_label(client, 20, 593, "Combien pour aller de 67 à 123 ?  Réponse : ", UBUNTU, 29);
  const struct box_look boxLook = {UBUNTU, 32, FALSE, NULL, &blue, TRUE};
  struct box_look look = boxLook;
  look.ground = &arrival10, look.ink = &black;
  add_box(client, 76, 341, 95, 47, "0", look);
  look = (struct box_look){UBUNTU, 35, FALSE, &start, &maroon, TRUE};
  GtkWidget *startBox = add_box(client, 76, 151, 95, 50, "67", look);
  gtk_editable_set_editable(GTK_EDITABLE(startBox), FALSE);
  look = (struct box_look){UBUNTU, 53, TRUE, &white, &blue, TRUE};
  GtkWidget *answer = add_box(client, 268, 493, 124, 71, "0", look);
  gtk_entry_set_max_length(GTK_ENTRY(answer), 3);
  gtk_widget_set_sensitive(answer, FALSE);
  look = boxLook;
  look.ground = &jump;
  add_box(client, 296, 392, 70, 47, "0", look);
  add_box(client, 296, 271, 70, 47, "0", look);
  add_box(client, 296, 170, 70, 47, "0", look);
  look = boxLook;
  look.ground = &first10, look.ink = &black;
  add_box(client, 496, 194, 95, 47, "0", look);
  look = (struct box_look){UBUNTU, 35, FALSE, &arrival, &maroon, TRUE};
  GtkWidget *arrivalBox = add_box(client, 496, 426, 95, 50, "123", look);
  gtk_editable_set_editable(GTK_EDITABLE(arrivalBox), FALSE);
  GtkWidget *checkPanel = add_panel(client, 631, 504, 138, 70, colour(VIOLET), "Panel2", FALSE);
  GtkWidget *check = add_button(checkPanel, 7, 12, 124, 51, "Vérifier", "UnBatang", 29, TRUE, &fuchsia);
  gtk_widget_set_sensitive(check, FALSE);
  GtkWidget *gaugePanel = add_panel(client, 632, 72, 137, 431, colour(VIOLET), "Panel1", FALSE);
  GtkWidget *gauge = place(gaugePanel, gtk_drawing_area_new(), 8, 5, 120, 418);
  g_signal_connect(gauge, "expose-event", G_CALLBACK(paint_gauge), NULL);
}

/* The pupils: every entry of ./Eleves/TAVEX/ that is not a folder, sorted. */
static void list_pupils(GtkWidget *combo) {
  mkdir("Eleves", 0777);
  mkdir("Eleves/TAVEX", 0777);
  GtkListStore *names = gtk_list_store_new(1, G_TYPE_STRING);
  DIR *folder = opendir("Eleves/TAVEX");
  for (struct dirent *entry; folder && (entry = readdir(folder));)
    if (entry->d_type != DT_DIR) gtk_list_store_insert_with_values(names, NULL, -1, 0, entry->d_name, -1);
  if (folder) closedir(folder);
  gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(names), 0, GTK_SORT_ASCENDING);
  gtk_combo_box_set_model(GTK_COMBO_BOX(combo), GTK_TREE_MODEL(names));
  g_object_unref(names);
}

int main(int argc, char **argv) {
  gtk_init(&argc, &argv);
  const gboolean gameArea = argc > 1 && strcmp(argv[1], "--game-area") == 0;
  gtk_rc_parse_string(
      "style \"floor-bar\" { GtkMenuBar::internal-padding = 0 GtkMenuBar::shadow-type = GTK_SHADOW_NONE"
      " xthickness = 0 ythickness = 0 }\nwidget \"*.floor-bar\" style \"floor-bar\"\n");
  GdkPixbuf *icon = picture(icon_ico, icon_ico_len, "ico");
  gtk_window_set_default_icon(icon);
  g_object_unref(icon);

  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Zedix.");
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  g_signal_connect(window, "delete-event", G_CALLBACK(gtk_main_quit), NULL);
  GtkWidget *column = gtk_vbox_new(FALSE, 0);
  gtk_container_add(GTK_CONTAINER(window), column);

  GtkWidget *bar = gtk_menu_bar_new();
  gtk_widget_set_name(bar, "floor-bar");
  gtk_widget_set_size_request(bar, -1, 25);
  GtkWidget *file = menu_of(menu_item(bar, "Fichier", TRUE));
  menu_item(file, "Niveau précédent", TRUE);
  menu_item(file, "Niveau suivant", TRUE);
  menu_item(file, "Changer de joueur", TRUE);
  GtkWidget *view = menu_of(menu_item(file, "Affichage", FALSE));
  menu_item(view, "Fond plein écran", TRUE);
  menu_item(view, "Déplaçable", TRUE);
  menu_item(file, "Quitter", TRUE);
  menu_item(menu_of(menu_item(bar, "Information", TRUE)), "A propos ...", TRUE);
  gtk_box_pack_start(GTK_BOX(column), bar, FALSE, FALSE, 0);

  GtkWidget *client = gtk_fixed_new();
  gtk_fixed_set_has_window(GTK_FIXED(client), TRUE);
  gtk_widget_set_size_request(client, 779, 668 - 25);
  const GdkColor violet = colour(VIOLET);
  gtk_widget_modify_bg(client, GTK_STATE_NORMAL, &violet);
  gtk_box_pack_start(GTK_BOX(column), client, FALSE, FALSE, 0);
  if (gameArea) add_game_area(client);

  /* The entry panel. */
  const GdkColor pink = colour(254, 233, 253), green = colour(208, 255, 207), purple = colour(128, 0, 128);
  GtkWidget *entree = add_panel(client, 8, 8, 764, 626, colour(221, 221, 255), NULL, TRUE);
  GdkPixbuf *logo = picture(logo_bmp, logo_bmp_len, "bmp");
  GtkWidget *logoImage = place(entree, gtk_image_new_from_pixbuf(logo), 3, 4, 126, 127);
  g_object_unref(logo);
  gtk_misc_set_alignment(GTK_MISC(logoImage), 0, 0);
  gtk_widget_set_tooltip_text(logoImage, "https://ipv-valbrune.example.org/");
  add_label(entree, 11, 563, "Nombre de niveaux disponibles : 8 \nPassage au niveau suivant : 10 points minimum.",
            "UnBatang", 16);

  GtkWidget *combo = place(entree, gtk_combo_box_text_new_with_entry(), 41, 364, 288, 49);
  GtkWidget *comboText = gtk_bin_get_child(GTK_BIN(combo));
  gtk_entry_set_text(GTK_ENTRY(comboText), "Qui joue ?");
  font(comboText, UBUNTU, 32, FALSE);
  gtk_widget_modify_text(comboText, GTK_STATE_NORMAL, &purple);
  g_signal_connect_after(comboText, "expose-event", G_CALLBACK(paint_focus_ring), NULL);

  GtkWidget *play = add_button(entree, 133, 431, 109, 92, "Jouer", "UnBatang", 32, FALSE, NULL);
  gtk_widget_set_sensitive(play, FALSE);
  add_box(entree, 41, 156, 288, 37, "Inscrire nouveau joueur ici.",
          (struct box_look){"UnBatang", 21, FALSE, &pink, NULL, FALSE});
  add_button(entree, 139, 197, 93, 50, "Inscrire", UBUNTU, 21, TRUE, NULL);

  GtkWidget *scrolled = place(entree, gtk_scrolled_window_new(NULL, NULL), 354, 18, 397, 567);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scrolled), GTK_SHADOW_IN);
  GtkListStore *lines = gtk_list_store_new(1, G_TYPE_STRING);
  GtkWidget *results = gtk_tree_view_new_with_model(GTK_TREE_MODEL(lines));
  g_object_unref(lines);
  gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(results), FALSE);
  GtkTreeViewColumn *text = gtk_tree_view_column_new_with_attributes("", gtk_cell_renderer_text_new(), "text", 0, NULL);
  gtk_tree_view_column_set_sizing(text, GTK_TREE_VIEW_COLUMN_FIXED);
  gtk_tree_view_append_column(GTK_TREE_VIEW(results), text);
  gtk_tree_view_set_fixed_height_mode(GTK_TREE_VIEW(results), TRUE);
  gtk_widget_modify_base(results, GTK_STATE_NORMAL, &green);
  gtk_container_add(GTK_CONTAINER(scrolled), results);

  list_pupils(combo);

  /* The focus, as in the program: the first control of the tab order that shows,
   * its text selected, placed before the window appears. */
  gtk_widget_grab_focus(comboText);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
