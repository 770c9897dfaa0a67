#pragma once
// The main window: every control, every routine of the program. The methods are
// defined here in app/, a file per topic; the rules they apply live below, in
// engine/, players/ and rules/, which know nothing of the window.
#include <cstdint>
#include <string>
#include <vector>

#include "widgets/button.h"
#include "widgets/combo_box.h"
#include "widgets/edit.h"
#include "widgets/form.h"
#include "widgets/form_description.h"
#include "widgets/image.h"
#include "widgets/label.h"
#include "widgets/list_box.h"
#include "widgets/menu.h"
#include "widgets/panel.h"
#include "widgets/timer.h"

using widgets::Component;

class TForm1 : public widgets::Form {
 public:
  TForm1();

  // Controls, by their names in the form data.
  widgets::Label* Label1;
  widgets::Image* Image1;
  widgets::Label* Label2;
  widgets::Edit* Edit4;
  widgets::Edit* Edit9;
  widgets::Edit* Edit1;
  widgets::Edit* Edit8;
  widgets::Edit* Edit7;
  widgets::Edit* Edit6;
  widgets::Edit* Edit3;
  widgets::Edit* Edit5;
  widgets::Panel* Panel2;
  widgets::Button* BitBtn5;
  widgets::Panel* Panel1;
  widgets::Label* gauge;
  widgets::Panel* Fini;
  widgets::Label* Label4;
  widgets::Button* BitBtn2;
  widgets::Button* BitBtn3;
  widgets::Button* BitBtn4;
  widgets::Panel* Entree;
  widgets::Image* Image2;
  widgets::Label* Label3;
  widgets::ComboBox* ComboBox1;
  widgets::Button* BitBtn1;
  widgets::Edit* Edit2;
  widgets::Button* Button5;
  widgets::ListBox* ListBox1;
  widgets::ListBox* ListBox2;
  widgets::Button* commence;
  widgets::Timer* Timer1;
  widgets::Timer* Timer2;
  widgets::Timer* Timer3;
  widgets::MainMenu* MainMenu1;
  widgets::MenuItem* MenuItem1;
  widgets::MenuItem* MenuItem2;
  widgets::MenuItem* MenuItem3;
  widgets::MenuItem* MenuItem4;
  widgets::MenuItem* MenuItem5;
  widgets::MenuItem* MenuItem6;
  widgets::MenuItem* MenuItem7;
  widgets::MenuItem* MenuItem8;
  widgets::MenuItem* MenuItem9;
  widgets::MenuItem* MenuItem10;
  // The on-screen keyboards, beside the form: made only when the program is played
  // by touch (--tactile, --plein-ecran), nullptr otherwise.
  widgets::Panel* Keypad{nullptr};   // the digits and "Effacer"
  widgets::Panel* Letters{nullptr};  // the letters for a new pupil's name

  // Start-up and the window as a whole (app/form1.cpp).
  void FormCreate(Component& Sender);
  void FormClose(Component& Sender);
  void Timer1Timer(Component& Sender);
  void Edit9Change(Component& Sender);

  // Screens (app/screens.cpp). The entry screen shows at start.
  enum class Screen {
    Entry,  // the entry panel: choose or register a pupil
    Ready,  // "Commencer" over the game area
    Game,   // the game area, a game running
    End,    // the end panel over the finished game
    Idle,   // the game area, no game running (the end panel dismissed)
  };
  void showScreen(Screen screen);
  Screen screen() const { return screen_; }
  void jouer();
  void commenceClick(Component& Sender);
  void BitBtn1Click(Component& Sender);
  void BitBtn2Click(Component& Sender);
  void BitBtn3Click(Component& Sender);
  void BitBtn4Click(Component& Sender);
  void ComboBox1Change(Component& Sender);

  // Menu commands (app/menu.cpp).
  void MenuItem5Click(Component& Sender);
  void MenuItem7Click(Component& Sender);
  void MenuItem6Click(Component& Sender);
  void MenuItem4Click(Component& Sender);
  void MenuItem2Click(Component& Sender);
  void MenuItem1Click(Component& Sender);

  // Levels (app/levels.cpp).
  void leniveau();
  void reinitialiser();

  // Exercises (app/exercise.cpp).
  void proposer();
  bool dejaFait(std::int32_t n);
  void Timer3Timer(Component& Sender);

  // Answers (app/answers.cpp).
  void verifier();
  void controleEdits678();
  void noteVerification();
  void BitBtn5Click(Component& Sender);
  void Edit1KeyPress(Component& Sender, char& Key);
  void Edit1Change(Component& Sender);
  void Edit1Exit(Component& Sender);
  void Edit4KeyPress(Component& Sender, char& Key);
  void Edit3DblClick(Component& Sender);
  void Edit4DblClick(Component& Sender);
  void Edit5DblClick(Component& Sender);
  void Edit6DblClick(Component& Sender);
  void Edit7DblClick(Component& Sender);
  void Edit8DblClick(Component& Sender);
  void Edit3Exit(Component& Sender);
  void Edit4Exit(Component& Sender);
  void Edit5Exit(Component& Sender);
  void Edit6Exit(Component& Sender);
  void Edit7Exit(Component& Sender);
  void Edit8Exit(Component& Sender);

  // Game clock, score and gauge (app/clock.cpp).
  void Timer2Timer(Component& Sender);
  void gaugeProgress(std::int32_t p);
  void lescore(std::int32_t n);
  // The gauge's drawing alone (bar at p, score n), without telling a screen reader.
  void paintGauge(std::int32_t p);
  void paintScore(std::int32_t p, std::int32_t n);
  void FormPrepare(Component& Sender);

  // Player file (app/player_file.cpp).
  void inscrit(const std::string& nom, const std::string& niveauTexte, const std::string& repertoire);
  // written: the file's content just written by a save, shown without reading it again.
  void chargeinfos(const std::string* written = nullptr);

  // Directory and registration (app/directory.cpp).
  void Toutdebut();
  void Button5Click(Component& Sender);
  void Edit2DblClick(Component& Sender);

  // What a screen reader is told (app/announcements.cpp).
  void annonceVerification();
  void annonceExercice();
  void annoncePret();
  void annonceFin(std::int32_t pointsDeLaPartie);
  void annonceTemps(std::int32_t ecoule, std::int32_t total);
  // The outcome of the game that has just ended, before it is recorded: what the
  // end panel will show, in one line.
  std::string issuePrevue(std::int32_t pointsDeLaPartie) const;

  // The on-screen keyboards (app/keypad.cpp). A key goes through the key-press
  // handler of the box it types into, as the same key on a keyboard would.
  void KeypadKeyClick(Component& Sender);
  void LetterKeyClick(Component& Sender);
  void Edit2Click(Component& Sender);
  void showLetters(bool shown);

  // Recording (app/results.cpp).
  void sauveResultat();
  // The end panel's outcome, centred on it.
  void montreIssue(const std::string& texte);
  // Loads the pupil who plays again, after a game of theirs was written.
  void rechargeJoueur(const std::string* written = nullptr);
  void enregistrer(const std::string& nom, const std::string& resultat);

 private:
  Screen screen_{Screen::Entry};
};

// A score as a screen reader says it: "3 points sur 10", the points a level asks.
std::string pointsSurText(std::int32_t points);

// The main window, once created.
extern TForm1* Form1;

// The window's layout, as the designer would store it, with the handlers of the
// window it describes (app/form_data.cpp).
widgets::FormDescription form1Description(TForm1& form);

// The keyboards' panels and keys, and the width they add to the form's right
// (app/keypad.cpp).
constexpr int keypadColumnWidth = 300;
std::vector<widgets::ControlDescription> keypadDescription(TForm1& form);

// What a letter key types after the name so far: a capital at the start of a word,
// a small letter inside one (so "Z", "o", "é" make "Zoé"); "Espace" a space.
std::string letterTyped(const std::string& key, const std::string& nameSoFar);
