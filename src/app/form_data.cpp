// The main window's layout: every control with its properties, one entry each, in
// the order of creation. Later entries lie above earlier ones of the same parent.
#include "app/form1.h"
#include "resources/resources.h"
#include "rules/levels.h"

using namespace widgets;

namespace {

Bytes bytesOf(resources::Blob blob) { return {blob.data, blob.size}; }

// The jump boxes, the tens and the arrival number share their event handlers.
std::vector<EventBinding> zBoxEvents(const std::string& box) {
  return {{"OnDblClick", box + "DblClick"}, {"OnExit", box + "Exit"}, {"OnKeyPress", "Edit4KeyPress"}};
}

}  // namespace

FormDescription form1Description() {
  const Font unBatang19{"UnBatang", -19, clBlack, false};
  const Font ubuntu29{"Ubuntu", -29, clBlack, false};
  const Font ubuntuBox{"Ubuntu", -32, clBlack, false};
  const Font ubuntuBlueBox{"Ubuntu", -32, clBlue, false};
  const Font ubuntuNumber{"Ubuntu", -35, clMaroon, false};
  const unsigned box = CenterText;

  FormDescription form{
      .name = "Form1",
      .caption = "Zedix.",
      .width = 779,
      .height = 668,
      .menuHeight = 25,
      .color = 16756473,
      .activeControl = "Edit9",
      .onCreate = "FormCreate",
      .onClose = "FormClose",
      .menuName = "MainMenu1",
      .controls = {},
      .timers = {},
      .menu = {},
  };

  form.controls = {
      {.name = "Label1", .kind = Kind::Label, .parent = "", .left = 35, .top = 19, .width = 694, .height = 25,
       .font = unBatang19, .hasFont = true,
       .text = "Après avoir complété le \"Z\", indiquer la différence entre les deux nombres donnés."},
      {.name = "Image1", .kind = Kind::Image, .parent = "", .left = 40, .top = 72, .width = 580, .height = 500,
       .picture = bytesOf(resources::diagramPng())},
      {.name = "Label2", .kind = Kind::Label, .parent = "", .left = 20, .top = 593, .width = 588, .height = 35,
       .font = ubuntu29, .hasFont = true, .text = "Combien pour aller de 67 à 123 ?  Réponse : "},
      {.name = "Edit4", .kind = Kind::Edit, .parent = "", .left = 76, .top = 341, .width = 95, .height = 47,
       .color = 14417082, .font = ubuntuBox, .hasFont = true, .text = "0", .options = box, .tabOrder = 7,
       .events = zBoxEvents("Edit4")},
      {.name = "Edit9", .kind = Kind::Edit, .parent = "", .left = 76, .top = 151, .width = 95, .height = 50,
       .color = 1633784, .font = ubuntuNumber, .hasFont = true, .text = "67", .options = box | ReadOnly,
       .tabOrder = 12, .events = {{"OnChange", "Edit9Change"}}},
      {.name = "Edit1", .kind = Kind::Edit, .parent = "", .left = 268, .top = 493, .width = 124, .height = 71,
       .color = clWhite, .font = {"Ubuntu", -53, clBlue, true}, .hasFont = true, .text = "0",
       .options = box | Disabled, .tabOrder = 5, .maxLength = 3,
       .events = {{"OnChange", "Edit1Change"}, {"OnExit", "Edit1Exit"}, {"OnKeyPress", "Edit1KeyPress"}}},
      {.name = "Edit8", .kind = Kind::Edit, .parent = "", .left = 296, .top = 392, .width = 70, .height = 47,
       .color = 16571131, .font = ubuntuBlueBox, .hasFont = true, .text = "0", .options = box, .tabOrder = 11,
       .events = zBoxEvents("Edit8")},
      {.name = "Edit7", .kind = Kind::Edit, .parent = "", .left = 296, .top = 271, .width = 70, .height = 47,
       .color = 16571131, .font = ubuntuBlueBox, .hasFont = true, .text = "0", .options = box, .tabOrder = 10,
       .events = zBoxEvents("Edit7")},
      {.name = "Edit6", .kind = Kind::Edit, .parent = "", .left = 296, .top = 170, .width = 70, .height = 47,
       .color = 16571131, .font = ubuntuBlueBox, .hasFont = true, .text = "0", .options = box, .tabOrder = 9,
       .events = zBoxEvents("Edit6")},
      {.name = "Edit3", .kind = Kind::Edit, .parent = "", .left = 496, .top = 194, .width = 95, .height = 47,
       .color = 12319716, .font = ubuntuBox, .hasFont = true, .text = "0", .options = box, .tabOrder = 6,
       .events = zBoxEvents("Edit3")},
      {.name = "Edit5", .kind = Kind::Edit, .parent = "", .left = 496, .top = 426, .width = 95, .height = 50,
       .color = 15387682, .font = ubuntuNumber, .hasFont = true, .text = "123", .options = box | ReadOnly,
       .tabOrder = 8, .events = zBoxEvents("Edit5")},
      {.name = "Panel2", .kind = Kind::Panel, .parent = "", .left = 631, .top = 504, .width = 138, .height = 70,
       .text = "Panel2", .tabOrder = 4},
      {.name = "BitBtn5", .kind = Kind::Button, .parent = "Panel2", .left = 7, .top = 12, .width = 124,
       .height = 51, .font = {"UnBatang", -29, clFuchsia, true}, .hasFont = true, .text = "Vérifier",
       .options = Disabled, .tabOrder = 0, .events = {{"OnClick", "BitBtn5Click"}}},
      {.name = "Panel1", .kind = Kind::Panel, .parent = "", .left = 632, .top = 72, .width = 137, .height = 431,
       .text = "Panel1", .tabOrder = 3},
      {.name = "gauge", .kind = Kind::Label, .parent = "Panel1", .left = 8, .top = 5, .width = 120, .height = 418,
       .color = 11145386, .options = Opaque | FixedSize},
      {.name = "Fini", .kind = Kind::Panel, .parent = "", .left = 152, .top = 46, .width = 363, .height = 532,
       .color = 43568, .options = Hidden | BevelRaised, .tabOrder = 2},
      {.name = "Label4", .kind = Kind::Label, .parent = "Fini", .left = 46, .top = 224, .width = 141, .height = 41,
       .font = {"UnBatang", -32, clRed, false}, .hasFont = true, .text = "Tu passes"},
      {.name = "BitBtn2", .kind = Kind::Button, .parent = "Fini", .left = 79, .top = 40, .width = 198, .height = 58,
       .font = {"UnBatang", -29, clBlack, true}, .hasFont = true, .text = "Continuer", .tabOrder = 0,
       .events = {{"OnClick", "BitBtn2Click"}}},
      {.name = "BitBtn3", .kind = Kind::Button, .parent = "Fini", .left = 79, .top = 147, .width = 198,
       .height = 54, .font = {"UnBatang", -24, clBlack, false}, .hasFont = true, .text = "Autre joueur",
       .tabOrder = 1, .events = {{"OnClick", "BitBtn3Click"}}},
      {.name = "BitBtn4", .kind = Kind::Button, .parent = "Fini", .left = 115, .top = 414, .width = 142,
       .height = 40, .font = {"UnBatang", -21, clBlack, false}, .hasFont = true, .text = "Quitter",
       .tabOrder = 2, .events = {{"OnClick", "BitBtn4Click"}}},
      {.name = "Entree", .kind = Kind::Panel, .parent = "", .left = 8, .top = 8, .width = 764, .height = 626,
       .color = 16768477, .options = BevelRaised, .tabOrder = 1},
      {.name = "Image2", .kind = Kind::Image, .parent = "Entree", .left = 3, .top = 4, .width = 126, .height = 127,
       .options = ShowHint, .hint = "https://ipv-valbrune.example.org/", .picture = bytesOf(resources::logoBmp())},
      {.name = "Label3", .kind = Kind::Label, .parent = "Entree", .left = 11, .top = 563, .width = 253,
       .height = 21, .font = {"UnBatang", -16, clBlack, false}, .hasFont = true,
       .text = levelCountText()},
      {.name = "ComboBox1", .kind = Kind::ComboBox, .parent = "Entree", .left = 41, .top = 364, .width = 288,
       .height = 49, .font = {"Ubuntu", -32, clPurple, false}, .hasFont = true, .text = "Qui joue ?",
       .tabOrder = 0, .events = {{"OnChange", "ComboBox1Change"}}},
      {.name = "BitBtn1", .kind = Kind::Button, .parent = "Entree", .left = 133, .top = 431, .width = 109,
       .height = 92, .font = {"UnBatang", -32, clBlack, false}, .hasFont = true, .text = "Jouer",
       .options = Disabled, .tabOrder = 1, .events = {{"OnClick", "BitBtn1Click"}}},
      {.name = "Edit2", .kind = Kind::Edit, .parent = "Entree", .left = 41, .top = 156, .width = 288, .height = 37,
       .color = 16640510, .font = {"UnBatang", -21, clBlack, false}, .hasFont = true,
       .text = "Inscrire nouveau joueur ici.", .tabOrder = 2, .events = {{"OnDblClick", "Edit2DblClick"}}},
      {.name = "Button5", .kind = Kind::Button, .parent = "Entree", .left = 139, .top = 197, .width = 93,
       .height = 50, .font = {"Ubuntu", -21, clBlack, true}, .hasFont = true, .text = "Inscrire", .tabOrder = 3,
       .events = {{"OnClick", "Button5Click"}}},
      {.name = "ListBox1", .kind = Kind::ListBox, .parent = "Entree", .left = 354, .top = 18, .width = 397,
       .height = 567, .color = 13631440, .tabOrder = 4},
      {.name = "ListBox2", .kind = Kind::ListBox, .parent = "Entree", .left = 467, .top = 510, .width = 100,
       .height = 80, .options = Hidden, .tabOrder = 5},
      {.name = "commence", .kind = Kind::Button, .parent = "", .left = 223, .top = 47, .width = 214, .height = 121,
       .color = clBlue, .font = {"Ubuntu", -32, clRed, false}, .hasFont = true, .text = "Commencer",
       .options = Hidden | DefaultButton, .tabOrder = 0, .events = {{"OnClick", "commenceClick"}},
       .modalResult = 1},
  };

  form.timers = {
      {"Timer1", 456, true, "Timer1Timer"},
      {"Timer2", 1000, false, "Timer2Timer"},  // the period comes from the level
      {"Timer3", 250, false, "Timer3Timer"},
  };

  form.menu = {
      {"MenuItem3", "Fichier", ""},
      {"MenuItem5", "Niveau précédent", "MenuItem3", true, "MenuItem5Click"},
      {"MenuItem7", "Niveau suivant", "MenuItem3", true, "MenuItem7Click"},
      {"MenuItem6", "Changer de joueur", "MenuItem3", true, "MenuItem6Click"},
      {"MenuItem8", "Affichage", "MenuItem3", false},
      {"MenuItem9", "Fond plein écran", "MenuItem8"},
      {"MenuItem10", "Déplaçable", "MenuItem8"},
      {"MenuItem4", "Quitter", "MenuItem3", true, "MenuItem4Click"},
      {"MenuItem1", "Information", "", true, "MenuItem1Click"},
      {"MenuItem2", "A propos ...", "MenuItem1", true, "MenuItem2Click"},
  };
  return form;
}
