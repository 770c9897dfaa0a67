// The main window's layout: every control with its properties, one entry each, in
// the order of creation. Later entries lie above earlier ones of the same parent.
#include "app/form1.h"
#include "resources/art.h"
#include "resources/resources.h"
#include "rules/levels.h"
#include "widgets/application.h"

using namespace widgets;

namespace {

// Builds Bytes from the blob's data pointer and size, for the two pictures below.
Bytes bytesOf(resources::Blob blob) { return {blob.data, blob.size}; }

using Handler = void (TForm1::*)(Component&);
using KeyHandler = void (TForm1::*)(Component&, char&);

// A method of the window as an event handler: a name that is wrong does not build.
Notify handler(TForm1& form, Handler method) {
  // The lambda keeps the window by reference, so the window must outlive every control built from
  // this description. A method with another signature does not convert to Handler, so a wrong
  // binding fails to build.
  return [&form, method](Component& sender) { (form.*method)(sender); };
}
// The key arrives as char&, so the bound handler can change the typed character before the box
// takes it.
KeyNotify keyHandler(TForm1& form, KeyHandler method) {
  return [&form, method](Component& sender, char& key) { (form.*method)(sender, key); };
}

// The jump boxes, the tens and the arrival number share the key filter.
std::vector<EventBinding> zBoxEvents(TForm1& form, Handler onDblClick, Handler onExit) {
  // Used for Edit3 to Edit8, Edit5 included though it is read-only; Edit9 and Edit1 bind their own
  // events instead.
  return {{Event::OnDblClick, handler(form, onDblClick)},
          {Event::OnExit, handler(form, onExit)},
          {Event::OnKeyPress, keyHandler(form, &TForm1::Edit4KeyPress)}};
}

}  // namespace

// The parameter is called window here because form names the description being built.
FormDescription form1Description(TForm1& window) {
  // Shorthands that bind a method of this window; every handler in the description goes through
  // them.
  auto on = [&window](Handler method) { return handler(window, method); };
  auto onKey = [&window](KeyHandler method) { return keyHandler(window, method); };
  // Fonts shared by several controls; the others are written inline in their entries.
  const Font unBatang19{"UnBatang", -19, clBlack, false};
  const Font ubuntu29{"Ubuntu", -29, clBlack, false};
  const Font ubuntuBox{"Ubuntu", -32, clBlack, false};
  const Font ubuntuBlueBox{"Ubuntu", -32, clBlue, false};
  const Font ubuntuNumber{"Ubuntu", -35, clMaroon, false};
  // Options are bit flags combined with |, so a box can be centred and ReadOnly (Edit9, Edit5) or
  // centred and Disabled (Edit1).
  const unsigned box = CenterText;

  // Designated initializers must follow the declaration order of FormDescription's fields. Focus
  // starts on Edit9, the starting number. The controls, timers and menu stay empty here and are
  // filled below, so the touch branch can extend controls before the description is returned.
  FormDescription form{
      .name = "Form1",
      .caption = "Zedix.",
      .width = 779,
      .height = 668,
      .menuHeight = 25,
      .color = 16756473,
      .activeControl = "Edit9",
      .onCreate = on(&TForm1::FormCreate),
      .onClose = on(&TForm1::FormClose),
      .onPrepare = on(&TForm1::FormPrepare),
      .menuName = "MainMenu1",
      .controls = {},
      .timers = {},
      .menu = {},
  };

  // Creation order decides stacking: Fini comes after the Z boxes, so when shown it covers them.
  // Entree, a panel nearly the size of the form, comes later still and hides the game area on the
  // entry screen. commence comes last among top-level controls and lies above them all, hidden at
  // first. The texts 67 and 123 in Label2, Edit9 and Edit5 match one another and are replaced once
  // proposer runs. Edit1 takes at most three characters and stays disabled until proposer enables
  // it.
  form.controls = {
      {.name = "Label1", .kind = Kind::Label, .parent = "", .left = 35, .top = 19, .width = 694, .height = 25,
       .font = unBatang19, .hasFont = true,
       .text = "Après avoir complété le \"Z\", indiquer la différence entre les deux nombres donnés."},
      {.name = "Image1", .kind = Kind::Image, .parent = "", .left = 40, .top = 72, .width = 580, .height = 500,
       .picture = bytesOf(resources::diagramPng()), .drawPicture = {art::paintDiagramAt, art::kDiagramWidth, art::kDiagramHeight},
       .accessible = {.name = "Le Z", .description = "Le Z va du nombre de départ, en haut à gauche, à la première dizaine, en haut à droite, redescend à la deuxième dizaine, à gauche, et finit au nombre d'arrivée, en bas à droite. Les trois sauts sont sur la barre du milieu, la différence en bas.", .role = Role::Picture}},
      {.name = "Label2", .kind = Kind::Label, .parent = "", .left = 20, .top = 593, .width = 588, .height = 35,
       .font = ubuntu29, .hasFont = true, .text = "Combien pour aller de 67 à 123 ?  Réponse : "},
      {.name = "Edit4", .kind = Kind::Edit, .parent = "", .left = 76, .top = 341, .width = 95, .height = 47,
       .color = 14417082, .font = ubuntuBox, .hasFont = true, .text = "0", .options = box, .tabOrder = 7,
       .events = zBoxEvents(window, &TForm1::Edit4DblClick, &TForm1::Edit4Exit),
       .accessible = {.name = "Deuxième dizaine", .description = "La dizaine juste en dessous du nombre d'arrivée."}},
      {.name = "Edit9", .kind = Kind::Edit, .parent = "", .left = 76, .top = 151, .width = 95, .height = 50,
       .color = 1633784, .font = ubuntuNumber, .hasFont = true, .text = "67", .options = box | ReadOnly,
       .tabOrder = 12, .events = {{Event::OnChange, on(&TForm1::Edit9Change)}},
       .accessible = {.name = "Nombre de départ", .description = "Le plus petit nombre, où commence le Z."}},
      {.name = "Edit1", .kind = Kind::Edit, .parent = "", .left = 268, .top = 493, .width = 124, .height = 71,
       .color = clWhite, .font = {"Ubuntu", -53, clBlue, true}, .hasFont = true, .text = "0",
       .options = box | Disabled, .tabOrder = 5, .maxLength = 3,
       .events = {{Event::OnChange, on(&TForm1::Edit1Change)},
                  {Event::OnExit, on(&TForm1::Edit1Exit)},
                  {Event::OnKeyPress, onKey(&TForm1::Edit1KeyPress)}},
       .accessible = {.name = "Différence", .description = "Ta réponse : combien pour aller du nombre de départ au nombre d'arrivée. Entrée pour vérifier.", .labelledBy = "Label2"}},
      {.name = "Edit8", .kind = Kind::Edit, .parent = "", .left = 296, .top = 392, .width = 70, .height = 47,
       .color = 16571131, .font = ubuntuBlueBox, .hasFont = true, .text = "0", .options = box, .tabOrder = 11,
       .events = zBoxEvents(window, &TForm1::Edit8DblClick, &TForm1::Edit8Exit),
       .accessible = {.name = "Troisième saut", .description = "De la deuxième dizaine au nombre d'arrivée."}},
      {.name = "Edit7", .kind = Kind::Edit, .parent = "", .left = 296, .top = 271, .width = 70, .height = 47,
       .color = 16571131, .font = ubuntuBlueBox, .hasFont = true, .text = "0", .options = box, .tabOrder = 10,
       .events = zBoxEvents(window, &TForm1::Edit7DblClick, &TForm1::Edit7Exit),
       .accessible = {.name = "Deuxième saut", .description = "De la première dizaine à la deuxième dizaine."}},
      {.name = "Edit6", .kind = Kind::Edit, .parent = "", .left = 296, .top = 170, .width = 70, .height = 47,
       .color = 16571131, .font = ubuntuBlueBox, .hasFont = true, .text = "0", .options = box, .tabOrder = 9,
       .events = zBoxEvents(window, &TForm1::Edit6DblClick, &TForm1::Edit6Exit),
       .accessible = {.name = "Premier saut", .description = "Du nombre de départ à la première dizaine."}},
      {.name = "Edit3", .kind = Kind::Edit, .parent = "", .left = 496, .top = 194, .width = 95, .height = 47,
       .color = 12319716, .font = ubuntuBox, .hasFont = true, .text = "0", .options = box, .tabOrder = 6,
       .events = zBoxEvents(window, &TForm1::Edit3DblClick, &TForm1::Edit3Exit),
       .accessible = {.name = "Première dizaine", .description = "La dizaine juste au-dessus du nombre de départ."}},
      {.name = "Edit5", .kind = Kind::Edit, .parent = "", .left = 496, .top = 426, .width = 95, .height = 50,
       .color = 15387682, .font = ubuntuNumber, .hasFont = true, .text = "123", .options = box | ReadOnly,
       .tabOrder = 8, .events = zBoxEvents(window, &TForm1::Edit5DblClick, &TForm1::Edit5Exit),
       .accessible = {.name = "Nombre d'arrivée", .description = "Le plus grand nombre, où finit le Z."}},
      {.name = "Panel2", .kind = Kind::Panel, .parent = "", .left = 631, .top = 504, .width = 138, .height = 70,
       .text = "Panel2", .tabOrder = 4,
       .accessible = {.name = "Vérification"}},
      {.name = "BitBtn5", .kind = Kind::Button, .parent = "Panel2", .left = 7, .top = 12, .width = 124,
       .height = 51, .font = {"UnBatang", -29, clFuchsia, true}, .hasFont = true, .text = "Vérifier",
       .options = Disabled, .tabOrder = 0, .events = {{Event::OnClick, on(&TForm1::BitBtn5Click)}},
       .accessible = {.description = "Vérifier ta réponse."}},
      {.name = "Panel1", .kind = Kind::Panel, .parent = "", .left = 632, .top = 72, .width = 137, .height = 431,
       .text = "Panel1", .tabOrder = 3,
       .accessible = {.name = "Jauge"}},
      {.name = "gauge", .kind = Kind::Label, .parent = "Panel1", .left = 8, .top = 5, .width = 120, .height = 418,
       .color = 11145386, .options = Opaque | FixedSize,
       .accessible = {.name = "Temps", .role = Role::ProgressBar, .maximum = 100, .partName = "Points",
                      .partMaximum = passingScore, .partText = pointsSurText(0)}},
      {.name = "Fini", .kind = Kind::Panel, .parent = "", .left = 152, .top = 46, .width = 363, .height = 532,
       .color = 43568, .options = Hidden | BevelRaised, .tabOrder = 2,
       .accessible = {.name = "Fin de la partie"}},
      {.name = "Label4", .kind = Kind::Label, .parent = "Fini", .left = 46, .top = 224, .width = 141, .height = 41,
       .font = {"UnBatang", -32, clRed, false}, .hasFont = true, .text = "Tu passes"},
      {.name = "BitBtn2", .kind = Kind::Button, .parent = "Fini", .left = 79, .top = 40, .width = 198, .height = 58,
       .font = {"UnBatang", -29, clBlack, true}, .hasFont = true, .text = "Continuer", .tabOrder = 0,
       .events = {{Event::OnClick, on(&TForm1::BitBtn2Click)}},
       .accessible = {.description = "Rejouer au niveau où tu es arrivé."}},
      {.name = "BitBtn3", .kind = Kind::Button, .parent = "Fini", .left = 79, .top = 147, .width = 198,
       .height = 54, .font = {"UnBatang", -24, clBlack, false}, .hasFont = true, .text = "Autre joueur",
       .tabOrder = 1, .events = {{Event::OnClick, on(&TForm1::BitBtn3Click)}},
       .accessible = {.description = "Revenir au choix du joueur."}},
      {.name = "BitBtn4", .kind = Kind::Button, .parent = "Fini", .left = 115, .top = 414, .width = 142,
       .height = 40, .font = {"UnBatang", -21, clBlack, false}, .hasFont = true, .text = "Quitter",
       .tabOrder = 2, .events = {{Event::OnClick, on(&TForm1::BitBtn4Click)}},
       .accessible = {.description = "Fermer Zedix."}},
      {.name = "Entree", .kind = Kind::Panel, .parent = "", .left = 8, .top = 8, .width = 764, .height = 626,
       .color = 16768477, .options = BevelRaised, .tabOrder = 1,
       .accessible = {.name = "Choix du joueur"}},
      {.name = "Image2", .kind = Kind::Image, .parent = "Entree", .left = 3, .top = 4, .width = 126, .height = 127,
       .options = ShowHint, .hint = "https://ipv-valbrune.example.org/", .picture = bytesOf(resources::logoBmp()),
       .drawPicture = {art::paintLogoAt, art::kLogoSize, art::kLogoSize},
       .accessible = {.name = "Logo de l'école", .description = "https://ipv-valbrune.example.org/"}},
      {.name = "Label3", .kind = Kind::Label, .parent = "Entree", .left = 11, .top = 563, .width = 253,
       .height = 21, .font = {"UnBatang", -16, clBlack, false}, .hasFont = true,
       .text = levelCountText()},
      {.name = "ComboBox1", .kind = Kind::ComboBox, .parent = "Entree", .left = 41, .top = 364, .width = 288,
       .height = 49, .font = {"Ubuntu", -32, clPurple, false}, .hasFont = true, .text = "Qui joue ?",
       .tabOrder = 0, .events = {{Event::OnChange, on(&TForm1::ComboBox1Change)}},
       .accessible = {.name = "Nom du joueur", .description = "Choisis ton nom dans la liste ou tape-le."}},
      {.name = "BitBtn1", .kind = Kind::Button, .parent = "Entree", .left = 133, .top = 431, .width = 109,
       .height = 92, .font = {"UnBatang", -32, clBlack, false}, .hasFont = true, .text = "Jouer",
       .options = Disabled, .tabOrder = 1, .events = {{Event::OnClick, on(&TForm1::BitBtn1Click)}},
       .accessible = {.description = "Jouer avec le joueur choisi."}},
      {.name = "Edit2", .kind = Kind::Edit, .parent = "Entree", .left = 41, .top = 156, .width = 288, .height = 37,
       .color = 16640510, .font = {"UnBatang", -21, clBlack, false}, .hasFont = true,
       .text = "Inscrire nouveau joueur ici.", .tabOrder = 2,
       .events = {{Event::OnDblClick, on(&TForm1::Edit2DblClick)}},
       .accessible = {.name = "Nom du nouveau joueur", .description = "Double-clique pour vider la case, tape ton nom, puis « Inscrire »."}},
      {.name = "Button5", .kind = Kind::Button, .parent = "Entree", .left = 139, .top = 197, .width = 93,
       .height = 50, .font = {"Ubuntu", -21, clBlack, true}, .hasFont = true, .text = "Inscrire", .tabOrder = 3,
       .events = {{Event::OnClick, on(&TForm1::Button5Click)}},
       .accessible = {.description = "Inscrire le nouveau joueur."}},
      {.name = "ListBox1", .kind = Kind::ListBox, .parent = "Entree", .left = 354, .top = 18, .width = 397,
       .height = 567, .color = 13631440, .tabOrder = 4,
       .accessible = {.name = "Tes résultats", .description = "Ton niveau et une ligne par partie enregistrée."}},
      {.name = "ListBox2", .kind = Kind::ListBox, .parent = "Entree", .left = 467, .top = 510, .width = 100,
       .height = 80, .options = Hidden, .tabOrder = 5,
       .accessible = {.name = "Joueurs inscrits"}},
      {.name = "commence", .kind = Kind::Button, .parent = "", .left = 223, .top = 47, .width = 214, .height = 121,
       .color = clBlue, .font = {"Ubuntu", -32, clRed, false}, .hasFont = true, .text = "Commencer",
       .options = Hidden | DefaultButton, .tabOrder = 0, .events = {{Event::OnClick, on(&TForm1::commenceClick)}},
       .modalResult = 1,
       .accessible = {.description = "Commencer la partie : le temps part."}},
  };

  // Played by touch, the keyboards take a column on the form's right, where the
  // window grows: nothing of the form moves or is covered.
  if (Application::instance().touch()) {
    // 779 becomes 1079. The keyboards' column starts at x 779, the old right edge, so it fills
    // only the added strip.
    form.width += keypadColumnWidth;
    // The keyboards' panels and keys are moved to the end of the list, so they are created after
    // every other control.
    for (ControlDescription& key : keypadDescription(window)) form.controls.push_back(std::move(key));
    // Edit2 keeps its double-click binding and gains a click binding. Edit2Click empties the box
    // and shows the letters. It is found by name rather than by its place in the list.
    for (ControlDescription& control : form.controls)
      if (control.name == "Edit2") control.events.push_back({Event::OnClick, on(&TForm1::Edit2Click)});
  }

  // Each timer gives a name, a period in milliseconds, whether it runs from the start, and its
  // handler. Timer1 counts from start-up, and Timer2 waits for a game. Timer3Timer turns itself
  // off and calls proposer once attente reaches 5; if attente starts at 0, that is the fifth tick,
  // 5 × 250 = 1250 ms later.
  form.timers = {
      {"Timer1", 456, true, on(&TForm1::Timer1Timer)},
      {"Timer2", 1000, false, on(&TForm1::Timer2Timer)},  // the period comes from the level
      {"Timer3", 250, false, on(&TForm1::Timer3Timer)},
  };

  // Each entry gives a name, a caption, a parent and, for most, a flag and a handler. An empty
  // parent makes a top-level menu, here "Fichier" and "Information". Every child names a parent
  // that appears above it in the list.
  form.menu = {
      {"MenuItem3", "Fichier", ""},
      {"MenuItem5", "Niveau précédent", "MenuItem3", true, on(&TForm1::MenuItem5Click)},
      {"MenuItem7", "Niveau suivant", "MenuItem3", true, on(&TForm1::MenuItem7Click)},
      {"MenuItem6", "Changer de joueur", "MenuItem3", true, on(&TForm1::MenuItem6Click)},
      {"MenuItem8", "Affichage", "MenuItem3", false},
      {"MenuItem9", "Fond plein écran", "MenuItem8"},
      {"MenuItem10", "Déplaçable", "MenuItem8"},
      {"MenuItem4", "Quitter", "MenuItem3", true, on(&TForm1::MenuItem4Click)},
      {"MenuItem1", "Information", "", true, on(&TForm1::MenuItem1Click)},
      {"MenuItem2", "A propos ...", "MenuItem1", true, on(&TForm1::MenuItem2Click)},
  };
  // Returned by value; the handlers inside still point at window, not at the description.
  return form;
}
