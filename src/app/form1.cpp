// The main window as a whole: its creation from the form data, start-up and close.
#include "app/form1.h"

#include <ctime>

#include "engine/game_state.h"
#include "engine/random.h"
#include "players/class_folder.h"
#include "players/pending_games.h"
#include "rules/levels.h"

using namespace widgets;

TForm1* Form1 = nullptr;

// Runs load first, because the named controls exist only once the description from
// form1Description has been loaded; each get then stores a pointer to a control the form data
// always declares. Keypad and Letters are looked up with find because keypadDescription adds them
// only when the application runs by touch, so both stay nullptr otherwise.
TForm1::TForm1() : Form("Form1") {
  load(form1Description(*this));

  Label1 = &get<Label>("Label1");
  Image1 = &get<Image>("Image1");
  Label2 = &get<Label>("Label2");
  Edit4 = &get<Edit>("Edit4");
  Edit9 = &get<Edit>("Edit9");
  Edit1 = &get<Edit>("Edit1");
  Edit8 = &get<Edit>("Edit8");
  Edit7 = &get<Edit>("Edit7");
  Edit6 = &get<Edit>("Edit6");
  Edit3 = &get<Edit>("Edit3");
  Edit5 = &get<Edit>("Edit5");
  Panel2 = &get<Panel>("Panel2");
  BitBtn5 = &get<Button>("BitBtn5");
  Panel1 = &get<Panel>("Panel1");
  gauge = &get<Label>("gauge");
  Fini = &get<Panel>("Fini");
  Label4 = &get<Label>("Label4");
  BitBtn2 = &get<Button>("BitBtn2");
  BitBtn3 = &get<Button>("BitBtn3");
  BitBtn4 = &get<Button>("BitBtn4");
  Entree = &get<Panel>("Entree");
  Image2 = &get<Image>("Image2");
  Label3 = &get<Label>("Label3");
  ComboBox1 = &get<ComboBox>("ComboBox1");
  BitBtn1 = &get<Button>("BitBtn1");
  Edit2 = &get<Edit>("Edit2");
  Button5 = &get<Button>("Button5");
  ListBox1 = &get<ListBox>("ListBox1");
  ListBox2 = &get<ListBox>("ListBox2");
  commence = &get<Button>("commence");
  Timer1 = &get<Timer>("Timer1");
  Timer2 = &get<Timer>("Timer2");
  Timer3 = &get<Timer>("Timer3");
  MainMenu1 = &get<MainMenu>("MainMenu1");
  MenuItem1 = &get<MenuItem>("MenuItem1");
  MenuItem2 = &get<MenuItem>("MenuItem2");
  MenuItem3 = &get<MenuItem>("MenuItem3");
  MenuItem4 = &get<MenuItem>("MenuItem4");
  MenuItem5 = &get<MenuItem>("MenuItem5");
  MenuItem6 = &get<MenuItem>("MenuItem6");
  MenuItem7 = &get<MenuItem>("MenuItem7");
  MenuItem8 = &get<MenuItem>("MenuItem8");
  MenuItem9 = &get<MenuItem>("MenuItem9");
  MenuItem10 = &get<MenuItem>("MenuItem10");
  Keypad = find<Panel>("Keypad");
  Letters = find<Panel>("Letters");
}

// Toutdebut fills the pupil lists (creating the folder along dossier if needed) before the private
// folder is prepared and pending games are recorded. The random generator is seeded from the clock
// so each run draws different exercises. Label3 then gets levelRulesText, replacing the
// levelCountText the form data gave it.
void TForm1::FormCreate(Component&) {
  Toutdebut();
  preparePrivateFolder(dossier);
  // Games that an earlier run could not save, kept in the user's state folder.
  recordPendingGames();
  seedRandom(static_cast<unsigned>(std::time(nullptr)));
  joueur = "null";
  Label3->setCaption(levelRulesText());
}

void TForm1::FormClose(Component&) { sauveResultat(); }

// Timer1 runs from start-up every 456 ms, so compteur keeps rising; proposer passes it to
// drawArrival and deriveExercise.
void TForm1::Timer1Timer(Component&) { compteur += 1; }

// Bound to Edit9's change event in the form data; it does nothing.
void TForm1::Edit9Change(Component&) {}
