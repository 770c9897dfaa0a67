// The main window as the pupil first sees it: every control where the layout puts
// it, and the state after start-up.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include "test_support.h"
#include "widgets/canvas.h"

using namespace widgets;
using testing_support::FormTest;

namespace {

// Each test gets a new headless window built from the form data.
class WindowTest : public FormTest {};

// One row per control, giving its expected parent, geometry, colour, font, text, visibility,
// enabled state and tab position.
struct Expected {
  const char* name;
  const char* parent;  // "" for the window
  int left, top, width, height;
  Color color;         // clDefault: not set
  const char* font;    // "" for none
  int fontHeight;
  Color fontColor;
  bool bold;
  const char* text;
  bool visible, enabled;
  int tabOrder;        // -1 for labels and pictures
};

// Written from the layout, independently of the form data.
const Expected kControls[] = {
    {"Edit4", "", 76, 341, 95, 47, 14417082, "Ubuntu", -32, clBlack, false, "0", true, true, 7},
    {"Edit9", "", 76, 151, 95, 50, 1633784, "Ubuntu", -35, clMaroon, false, "67", true, true, 12},
    {"Edit1", "", 268, 493, 124, 71, clWhite, "Ubuntu", -53, clBlue, true, "0", true, false, 5},
    {"Edit8", "", 296, 392, 70, 47, 16571131, "Ubuntu", -32, clBlue, false, "0", true, true, 11},
    {"Edit7", "", 296, 271, 70, 47, 16571131, "Ubuntu", -32, clBlue, false, "0", true, true, 10},
    {"Edit6", "", 296, 170, 70, 47, 16571131, "Ubuntu", -32, clBlue, false, "0", true, true, 9},
    {"Edit3", "", 496, 194, 95, 47, 12319716, "Ubuntu", -32, clBlack, false, "0", true, true, 6},
    {"Edit5", "", 496, 426, 95, 50, 15387682, "Ubuntu", -35, clMaroon, false, "123", true, true, 8},
    {"Panel2", "", 631, 504, 138, 70, clDefault, "", 0, 0, false, "Panel2", true, true, 4},
    {"BitBtn5", "Panel2", 7, 12, 124, 51, clDefault, "UnBatang", -29, clFuchsia, true, "Vérifier", true, false, 0},
    {"Panel1", "", 632, 72, 137, 431, clDefault, "", 0, 0, false, "Panel1", true, true, 3},
    {"gauge", "Panel1", 8, 5, 120, 418, 11145386, "", 0, 0, false, "", true, true, -1},
    {"Fini", "", 152, 46, 363, 532, 43568, "", 0, 0, false, "", false, true, 2},
    {"BitBtn2", "Fini", 79, 40, 198, 58, clDefault, "UnBatang", -29, clBlack, true, "Continuer", true, true, 0},
    {"BitBtn3", "Fini", 79, 147, 198, 54, clDefault, "UnBatang", -24, clBlack, false, "Autre joueur", true, true, 1},
    {"BitBtn4", "Fini", 115, 414, 142, 40, clDefault, "UnBatang", -21, clBlack, false, "Quitter", true, true, 2},
    {"Entree", "", 8, 8, 764, 626, 16768477, "", 0, 0, false, "", true, true, 1},
    {"Image2", "Entree", 3, 4, 126, 127, clDefault, "", 0, 0, false, "", true, true, -1},
    {"Image1", "", 40, 72, 580, 500, clDefault, "", 0, 0, false, "", true, true, -1},
    {"ComboBox1", "Entree", 41, 364, 288, 49, clDefault, "Ubuntu", -32, clPurple, false, "Qui joue ?", true, true, 0},
    {"BitBtn1", "Entree", 133, 431, 109, 92, clDefault, "UnBatang", -32, clBlack, false, "Jouer", true, false, 1},
    {"Edit2", "Entree", 41, 156, 288, 37, 16640510, "UnBatang", -21, clBlack, false, "Inscrire nouveau joueur ici.", true, true, 2},
    {"Button5", "Entree", 139, 197, 93, 50, clDefault, "Ubuntu", -21, clBlack, true, "Inscrire", true, true, 3},
    {"ListBox1", "Entree", 354, 18, 397, 567, 13631440, "", 0, 0, false, "", true, true, 4},
    {"ListBox2", "Entree", 467, 510, 100, 80, clDefault, "", 0, 0, false, "", false, true, 5},
    {"commence", "", 223, 47, 214, 121, clBlue, "Ubuntu", -32, clRed, false, "Commencer", false, true, 0},
};

// Returns the property each kind of control shows: text for edits and combo boxes, caption for
// buttons, labels and panels. Any other kind gives "", which matches the "" text in the rows for
// images and list boxes.
std::string textOf(Control& c) {
  if (auto* e = dynamic_cast<Edit*>(&c)) return e->text();
  if (auto* b = dynamic_cast<Button*>(&c)) return b->caption();
  if (auto* l = dynamic_cast<Label*>(&c)) return l->caption();
  if (auto* p = dynamic_cast<Panel*>(&c)) return p->caption();
  if (auto* k = dynamic_cast<ComboBox*>(&c)) return k->text();
  return "";
}

// SCOPED_TRACE names the row in each failure. ASSERT_NE returns from the whole test, so a missing
// control stops the remaining rows too.
TEST_F(WindowTest, EveryControlStandsAsTheLayoutSays) {
  for (const Expected& e : kControls) {
    SCOPED_TRACE(e.name);
    Control* c = form->find<Control>(e.name);
    ASSERT_NE(c, nullptr);
    // An empty parent in the table stands for the window itself, whose name is Form1.
    EXPECT_EQ(c->parent()->name(), *e.parent ? e.parent : "Form1");
    EXPECT_EQ(c->left(), e.left);
    EXPECT_EQ(c->top(), e.top);
    EXPECT_EQ(c->width(), e.width);
    EXPECT_EQ(c->height(), e.height);
    EXPECT_EQ(c->color(), e.color);
    // The font is compared only for rows that name one; rows with "" skip the check.
    if (*e.font) {
      EXPECT_EQ(c->font(), (Font{e.font, e.fontHeight, e.fontColor, e.bold}));
    }
    EXPECT_EQ(textOf(*c), e.text);
    EXPECT_EQ(c->visible(), e.visible);
    EXPECT_EQ(c->enabled(), e.enabled);
    EXPECT_EQ(c->tabOrder(), e.tabOrder);
  }
}

TEST_F(WindowTest, BoxSettingsAndStacking) {
  for (Edit* box : {form->Edit1, form->Edit3, form->Edit4, form->Edit5, form->Edit6, form->Edit7, form->Edit8,
                    form->Edit9})
    EXPECT_EQ(box->alignment(), Edit::Alignment::Center) << box->name();
  EXPECT_EQ(form->Edit2->alignment(), Edit::Alignment::Left);
  EXPECT_TRUE(form->Edit9->readOnly());
  EXPECT_TRUE(form->Edit5->readOnly());
  EXPECT_FALSE(form->Edit3->readOnly());
  // This limit of 3 is the one that stops typing at "123" in the layer tests.
  EXPECT_EQ(form->Edit1->maxLength(), 3);
  EXPECT_EQ(form->commence->modalResult(), 1);
  // commence is the default button, which is why Enter in a box clicks it while it is shown and
  // enabled.
  EXPECT_EQ(form->defaultButton(), form->commence);
  // Only the hint's scheme and one fragment of it are checked, not the whole text.
  EXPECT_EQ(form->Image2->hint().rfind("https://", 0), 0u);
  EXPECT_NE(form->Image2->hint().find(".example."), std::string::npos);
  EXPECT_TRUE(form->Image2->showHint());

  // Creation order is stacking order: the diagram, then the boxes, then the end
  // panel, then the entry panel over the whole game area.
  const auto& top = form->children();
  // Gives a child's position among the window's top-level children, which is its stacking
  // position.
  auto at = [&](Control* c) { return std::find(top.begin(), top.end(), c) - top.begin(); };
  EXPECT_LT(at(form->Image1), at(form->Edit4));
  EXPECT_LT(at(form->Edit5), at(form->Fini));
  EXPECT_LT(at(form->Fini), at(form->Entree));
}

// Image1's picture matches its 580 by 500 control. Image2's picture is 126 by 126 while its
// control is 126 by 127.
TEST_F(WindowTest, PicturesHaveTheirNaturalSizes) {
  ASSERT_NE(form->Image1->picture(), nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(form->Image1->picture()), 580);
  EXPECT_EQ(gdk_pixbuf_get_height(form->Image1->picture()), 500);
  ASSERT_NE(form->Image2->picture(), nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(form->Image2->picture()), 126);
  EXPECT_EQ(gdk_pixbuf_get_height(form->Image2->picture()), 126);
}

TEST_F(WindowTest, LabelsSizeThemselvesToTheirTextExceptTheGauge) {
  EXPECT_EQ(form->Label2->caption(), "Combien pour aller de 67 à 123 ?  Réponse : ");
  EXPECT_EQ(form->Label1->caption(),
            "Après avoir complété le \"Z\", indiquer la différence entre les deux nombres donnés.");
  // A line break makes the label more than 1.5 times its one-line height.
  const int oneLine = form->Label4->height();
  form->Label4->setCaption("Pas assez de points.\rTu restes au niveau 3.");
  EXPECT_GT(form->Label4->height(), oneLine * 3 / 2);  // two lines
  const int twoLines = form->Label4->width();
  form->Label4->setCaption("Tu restes au niveau 3.");
  // The width equals the two-line width here because "Tu restes au niveau 3." is the longer of the
  // two lines.
  EXPECT_EQ(form->Label4->width(), twoLines);  // the longer line decides
  form->Label4->setCaption("Pas assez de points.");
  EXPECT_LT(form->Label4->width(), twoLines);
  // The gauge does not shrink to its empty text: it keeps the 120 by 418 layout size.
  EXPECT_EQ(form->gauge->width(), 120);
  EXPECT_EQ(form->gauge->height(), 418);
}

// A label is measured when its size is read: what it reports must follow every
// change made before, and a label told to stop sizing itself keeps its text's size.
TEST_F(WindowTest, ALabelsSizeFollowsItsLastFontAndCaption) {
  // Doubling the font with the same caption, then turning off auto-size with no size read in
  // between, must still leave the label sized for the big font. It ends up wider than 1.5 times
  // the normal width. With auto-size back on, the short caption "Tu" is measured again and comes
  // out below half.
  Label& label = *form->Label4;
  label.setCaption("Tu passes au niveau 4.");
  const int normal = label.width();
  Font bigger = label.font();
  bigger.height = 2 * bigger.height;
  label.setFont(bigger);
  label.setCaption("Tu passes au niveau 4.");  // same text: the font alone changed
  label.setAutoSize(false);                    // nothing read in between
  label.setCaption("Tu");
  EXPECT_GT(label.width(), normal * 3 / 2);
  label.setAutoSize(true);
  EXPECT_LT(label.width(), normal / 2);
}

TEST_F(WindowTest, StartUpLeavesTheEntryScreen) {
  EXPECT_EQ(form->caption(), "Zedix.");
  // joueur starts as "null" on the entry screen.
  EXPECT_EQ(joueur, "null");
  EXPECT_EQ(form->Label3->caption(),
            "Nombre de niveaux disponibles : 8 \rPassage au niveau suivant : 10 points minimum.");
  // The form data names Edit9, under the entry panel: the pupil list, first in the
  // tab order of what the pupil sees, takes the keys instead.
  EXPECT_EQ(form->activeControl(), form->ComboBox1);
  EXPECT_TRUE(form->Timer1->enabled());
  EXPECT_EQ(form->Timer1->interval(), 456);
  EXPECT_FALSE(form->Timer2->enabled());
  EXPECT_EQ(form->Timer2->interval(), 1000);
  EXPECT_FALSE(form->Timer3->enabled());
  EXPECT_EQ(form->Timer3->interval(), 250);
  // These globals give 113 − 65 = 48, while Edit9, Edit5 and Label2 still show 67 and 123 from the
  // form data.
  EXPECT_EQ(depart, 65);
  EXPECT_EQ(arrivee, 113);
  EXPECT_EQ(difference, 48);
}

// Timer1's handler adds one to compteur on every tick, whichever panel is shown. Two ticks on the
// entry screen give 2 from a start of 0, and one more after switching to Fini gives 3.
TEST_F(WindowTest, Timer1CountsOnWhateverTheScreen) {
  form->Timer1->tick();
  form->Timer1->tick();
  EXPECT_EQ(compteur, 2);
  form->Entree->hide();
  form->Fini->show();
  form->Timer1->tick();
  EXPECT_EQ(compteur, 3);
}

TEST_F(WindowTest, TheMenuTree) {
  // The parent is the name of the enclosing item, or "" for a top-level entry.
  struct Item {
    const char* name;
    const char* caption;
    const char* parent;
  };
  const Item items[] = {
      {"MenuItem3", "Fichier", ""},           {"MenuItem5", "Niveau précédent", "MenuItem3"},
      {"MenuItem7", "Niveau suivant", "MenuItem3"}, {"MenuItem6", "Changer de joueur", "MenuItem3"},
      {"MenuItem8", "Affichage", "MenuItem3"}, {"MenuItem9", "Fond plein écran", "MenuItem8"},
      {"MenuItem10", "Déplaçable", "MenuItem8"}, {"MenuItem4", "Quitter", "MenuItem3"},
      {"MenuItem1", "Information", ""},       {"MenuItem2", "A propos ...", "MenuItem1"},
  };
  for (const Item& i : items) {
    SCOPED_TRACE(i.name);
    MenuItem* item = form->find<MenuItem>(i.name);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->caption(), i.caption);
    // A top-level item has no parent item, so "" stands in for its parent's name.
    EXPECT_EQ(item->parentItem() ? item->parentItem()->name() : "", i.parent);
  }
  ASSERT_EQ(form->MainMenu1->items().size(), 2u);
  EXPECT_EQ(form->MainMenu1->items()[0].get(), form->MenuItem3);
  // Order within "Fichier".
  std::vector<std::string> order;
  for (auto& item : form->MenuItem3->items()) order.push_back(item->name());
  // Inside Fichier the order is the declared order, not the order of the item numbers.
  EXPECT_EQ(order, (std::vector<std::string>{"MenuItem5", "MenuItem7", "MenuItem6", "MenuItem8", "MenuItem4"}));
}

}  // namespace
