// What a pupil who cannot see the screen is given, headless: the name and role of
// every control a pupil can see on each screen, where the focus is, and what the
// window tells the screen reader as a game goes. Also the high-contrast look's
// colours and the option that asks for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <string>
#include <vector>

#include "test_support.h"
#include "widgets/canvas.h"
#include "widgets/focus_ring.h"
#include "widgets/palette.h"

using testing_support::FormTest;
using widgets::Control;

namespace {

// Each test starts on the entry screen of a fresh form. SetUp makes the class folder Eleves/TAVEX
// that ready() writes into. TearDown puts the form-colour look back before the base teardown, so a
// test that switches to high contrast does not leak its palette into the next test.
class AccessibilityTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    std::filesystem::create_directories("Eleves/TAVEX");
  }
  void TearDown() override {
    widgets::setLook(widgets::Look::FormColours);
    FormTest::TearDown();
  }

  // Overwrites Léa's file with the given level and no results, picks her in ComboBox1 and presses
  // BitBtn1 ("Jouer"). That leads to the ready screen, where commence waits. Calling it again
  // truncates the file, so the level always starts from the argument.
  void ready(int level = 3) {
    std::ofstream("Eleves/TAVEX/Léa") << "Ton niveau :\n" << level << "\nTes résultats :\n";
    form->ComboBox1->userSetText("Léa");
    form->BitBtn1->click();
  }
  // Same as ready() and then a click on commence, so the first exercise is on screen and Timer2,
  // the game clock, runs.
  void game(int level = 3) {
    ready(level);
    form->commence->click();
  }
  // Types the expected difference for the exercise on screen and presses BitBtn5 ("Vérifier"). The
  // tests below expect the next exercise, with its question announced, once these five Timer3
  // ticks have passed. Timer2 is not ticked here, so the gauge's time value does not move.
  void answerRight() {
    form->Edit1->setText(std::to_string(difference));
    form->BitBtn5->click();
    for (int i = 0; i < 5; ++i) form->Timer3->tick();
  }
  // Ticks the game clock until it switches itself off, which ends the game. The half-time test
  // shows 50 ticks reach half of it and 90 the last tenth.
  void runClockOut() {
    while (form->Timer2->enabled()) form->Timer2->tick();
  }

  // "control: name (role)" for each control the pupil can see now: showing, and
  // not under a panel.
  std::vector<std::string> seen() const {
    std::vector<std::string> lines;
    // Walks kControls in its fixed order, so every expected list in these tests must follow that
    // order, not the order on the screen.
    for (const char* name : kControls) {
      const Control& c = form->get<Control>(name);
      if (c.isShowing() && !c.covered())
        lines.push_back(std::string(name) + ": " + c.accessibleName() + " (" + roleName(roleOf(c)) + ")");
    }
    return lines;
  }
  std::string lastAnnouncement() const {
    // Gives an empty string when nothing has been said yet, so an expectation fails with a
    // readable value instead of calling back() on an empty list.
    return form->announcements().empty() ? "" : form->announcements().back();
  }
  // The Z filled in rightly for the exercise on the screen.
  void fillZ() {
    // Rounds the start up to the next ten and the arrival down to its ten. For 67 to 123: first =
    // (6+1)*10 = 70 and last = 120, so the jumps are 3, 50 and 3. A start already on a ten, such
    // as 60, still gives 70.
    const int first = (depart / 10 + 1) * 10, last = arrivee / 10 * 10;
    form->Edit3->setText(std::to_string(first));
    form->Edit6->setText(std::to_string(first - depart));
    form->Edit4->setText(std::to_string(last));
    form->Edit7->setText(std::to_string(last - first));
    form->Edit8->setText(std::to_string(arrivee - last));
  }

  // Every control any test inspects by name; seen() lists only the ones showing and not covered,
  // in this order.
  static constexpr const char* kControls[] = {
      "Label1", "Image1", "Label2",  "Edit4",  "Edit9",  "Edit1",   "Edit8",     "Edit7",  "Edit6",   "Edit3",
      "Edit5",  "Panel2", "BitBtn5", "Panel1", "gauge",  "Fini",    "Label4",    "BitBtn2", "BitBtn3", "BitBtn4",
      "Entree", "Image2", "Label3",  "ComboBox1", "BitBtn1", "Edit2", "Button5", "ListBox1", "ListBox2", "commence"};
};

const std::string kInstruction =
    "Label1: Après avoir complété le \"Z\", indiquer la différence entre les deux nombres donnés. (label)";

// The lines seen() gives for the Z area. With underEndPanel set, the four jump and answer boxes
// that the end panel hides drop out, while the other boxes stay listed. Those others are still
// under cover in part, as the tab test below shows.
std::vector<std::string> gameArea(const std::string& question, bool underEndPanel) {
  std::vector<std::string> lines = {kInstruction, "Image1: Le Z (image)", "Label2: " + question + " (label)",
                                    "Edit4: Deuxième dizaine (text)", "Edit9: Nombre de départ (text)"};
  if (!underEndPanel)
    lines.insert(lines.end(), {"Edit1: Différence (text)", "Edit8: Troisième saut (text)",
                               "Edit7: Deuxième saut (text)", "Edit6: Premier saut (text)"});
  lines.insert(lines.end(), {"Edit3: Première dizaine (text)", "Edit5: Nombre d'arrivée (text)",
                             "Panel2: Vérification (panel)", "BitBtn5: Vérifier (push button)",
                             "Panel1: Jauge (panel)", "gauge: Temps (progress bar)"});
  return lines;
}

TEST_F(AccessibilityTest, EveryControlOfEveryScreenHasANameARoleAndTheFocusIsWhereTheNextActionIs) {
  const std::vector<std::string> entry = {
      "Entree: Choix du joueur (panel)",
      "Image2: Logo de l'école (image)",
      "Label3: Nombre de niveaux disponibles : 8  Passage au niveau suivant : 10 points minimum. (label)",
      "ComboBox1: Nom du joueur (combo box)",
      "BitBtn1: Jouer (push button)",
      "Edit2: Nom du nouveau joueur (text)",
      "Button5: Inscrire (push button)",
      "ListBox1: Tes résultats (list)"};
  // The entry panel is up, so none of the Z's boxes may appear here.
  EXPECT_EQ(seen(), entry);
  // The form data names Edit9, under the entry panel.
  EXPECT_EQ(form->activeControl(), form->ComboBox1);

  ready();
  // Before commence the ready screen already shows a question, and it is always 67 to 123. After
  // the click, the fixture's question replaces it.
  std::vector<std::string> readyScreen = gameArea("Combien pour aller de 67 à 123 ?  Réponse : ", false);
  readyScreen.push_back("commence: Commencer (push button)");
  EXPECT_EQ(seen(), readyScreen);
  EXPECT_EQ(form->activeControl(), form->commence);

  form->commence->click();
  EXPECT_EQ(seen(), gameArea(question, false));
  EXPECT_EQ(form->activeControl(), form->Edit1);

  answerRight();
  runClockOut();
  // One right answer at level 3 is one point, too few to pass, so the end panel keeps the pupil at
  // level 3.
  std::vector<std::string> endScreen = gameArea(question, true);
  endScreen.insert(endScreen.end(), {"Fini: Fin de la partie (panel)",
                                     "Label4: Pas assez de points. Tu restes au niveau 3. (label)",
                                     "BitBtn2: Continuer (push button)", "BitBtn3: Autre joueur (push button)",
                                     "BitBtn4: Quitter (push button)"});
  EXPECT_EQ(seen(), endScreen);
  EXPECT_EQ(form->activeControl(), form->BitBtn2);

  // Leaving by "Autre joueur" must give back exactly the first screen, focus included.
  form->BitBtn3->click();  // "Autre joueur"
  EXPECT_EQ(seen(), entry);
  EXPECT_EQ(form->activeControl(), form->ComboBox1);
}

// Tab and the first focus: nothing a panel covers even in part, on any screen.
TEST_F(AccessibilityTest, NoControlUnderAPanelEvenInPartTakesTheFocus) {
  // The eight boxes of the Z, checked for being under a panel even in part.
  const std::vector<const char*> boxes = {"Edit1", "Edit3", "Edit4", "Edit5", "Edit6", "Edit7", "Edit8", "Edit9"};
  auto underCover = [&] {
    std::vector<std::string> names;
    for (const char* name : boxes)
      if (form->get<Control>(name).underCover()) names.push_back(name);
    return names;
  };
  const std::vector<std::string> all(boxes.begin(), boxes.end());
  // On the entry screen the entry panel lies over every box of the Z.
  EXPECT_EQ(underCover(), all);
  ready();
  EXPECT_TRUE(underCover().empty()) << "the ready screen leaves the Z in sight";
  form->commence->click();
  EXPECT_TRUE(underCover().empty());
  runClockOut();
  // The end panel lies over part of the start number, the tens and the arrival number.
  EXPECT_EQ(underCover(), all);
  EXPECT_FALSE(form->BitBtn2->underCover());
  // The first control in tab order must be the end panel's Continuer, the same control the focus
  // lands on.
  EXPECT_EQ(form->firstInTabOrder(form.get()), form->BitBtn2);
}

TEST_F(AccessibilityTest, TheAnswerBoxIsLabelledByTheQuestionAndTheGaugeSaysTimeAndPointsApart) {
  // The answer box takes its accessible name from the question label, even before any game.
  EXPECT_EQ(form->Edit1->accessible().labelledBy, "Label2");
  game();
  const widgets::Accessible& gauge = form->gauge->accessible();
  // The gauge carries two quantities: value is the clock (maximum 100) and partValue/partText are
  // the points out of 10. "point" stays singular for 0 and 1 and takes an s from 2.
  EXPECT_EQ(gauge.value, 0);
  EXPECT_EQ(gauge.maximum, 100);
  EXPECT_EQ(gauge.partText, "0 point sur 10");
  answerRight();
  EXPECT_EQ(gauge.partText, "1 point sur 10");
  answerRight();
  EXPECT_EQ(gauge.partValue, 2);
  EXPECT_EQ(gauge.partText, "2 points sur 10");
  // Right answers move only the points; the clock value is still 0 until Timer2 ticks.
  EXPECT_EQ(gauge.value, 0);
  form->Timer2->tick();
  form->Timer2->tick();
  form->Timer2->tick();
  EXPECT_EQ(gauge.value, 3);
  EXPECT_EQ(gauge.partValue, 2);
}

// On the board the gauge is painted ahead, while the entry panel hides it: it must
// be the very gauge of a new game, and tell a screen reader nothing meanwhile.
TEST_F(AccessibilityTest, TheGaugePaintedAheadIsANewGamesAndSaysNothing) {
  // A copy taken before the painting ahead, while gauge below is a reference that follows the live
  // state.
  const widgets::Accessible before = form->gauge->accessible();
  form->onPrepare(*form);
  const widgets::Accessible& gauge = form->gauge->accessible();
  EXPECT_EQ(gauge.value, before.value);
  EXPECT_EQ(gauge.partValue, before.partValue);
  EXPECT_EQ(gauge.partText, before.partText);
  auto pixels = [this] {
    widgets::Canvas& canvas = form->gauge->canvas();
    std::vector<widgets::Color> all;
    for (int y = 0; y < canvas.height(); ++y)
      for (int x = 0; x < canvas.width(); ++x) all.push_back(canvas.pixel(x, y));
    return all;
  };
  const std::vector<widgets::Color> painted = pixels();
  ready();
  // The ready screen's gauge must match, pixel for pixel, the one painted while the entry panel
  // hid it.
  EXPECT_TRUE(pixels() == painted) << "the gauge of the ready screen differs from the one painted ahead";
  EXPECT_EQ(gauge.partText, "0 point sur 10");
}

TEST_F(AccessibilityTest, HalfTheTimeAndTheLastTenthAreSaidOnceAGame) {
  // Counts exact matches among all the announcements made since the form was built, not only those
  // of this game.
  auto count = [this](const std::string& text) {
    return std::count(form->announcements().begin(), form->announcements().end(), text);
  };
  // Two games in a row prove that the once-a-game rule starts again with each game: after 49 ticks
  // only the previous game's half-time message is counted.
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    game();
    for (int tick = 1; tick <= 49; ++tick) form->Timer2->tick();
    EXPECT_EQ(count("Il reste la moitié du temps."), round - 1);
    // The 50th tick is half of the clock and brings the message.
    form->Timer2->tick();
    EXPECT_EQ(lastAnnouncement(), "Il reste la moitié du temps.");
    // Ticks 51 to 90 reach the last tenth, which has its own message.
    for (int tick = 51; tick <= 90; ++tick) form->Timer2->tick();
    EXPECT_EQ(lastAnnouncement(), "Il reste peu de temps.");
    runClockOut();
    EXPECT_EQ(count("Il reste la moitié du temps."), round);
    EXPECT_EQ(count("Il reste peu de temps."), round);
    // Back to the entry screen, so the next round's game() starts from there like the first.
    form->BitBtn3->click();  // "Autre joueur"
  }
}

TEST_F(AccessibilityTest, RegistrationIsSaidWhetherItWorksOrNot) {
  struct Case {
    std::string name, said;
  };
  // The cases run in order on the same form. The second "Zoé" is refused only because the first
  // one was registered. A name of 241 characters is too long.
  const std::vector<Case> cases = {
      {"Zoé", "Zoé est dans la liste des joueurs."},
      {"Zoé", "Ce nom existe déjà."},
      {"", "Écris d'abord ton nom dans la case."},
      {" ", "Écris d'abord ton nom dans la case."},
      {"Inscrire nouveau joueur ici.", "Écris d'abord ton nom dans la case."},
      {"a/b", "Un nom ne peut pas contenir de barre oblique."},
      {"a\tb", "Ce nom contient un caractère qui ne s'écrit pas."},
      {std::string(241, 'z'), "Ce nom est trop long."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    form->Edit2->setText(c.name);
    form->Button5->click();
    EXPECT_EQ(lastAnnouncement(), c.said);
  }
  // Every refusal and success was announced, none through a dialog box.
  EXPECT_TRUE(presenter.messages.empty());
}

TEST_F(AccessibilityTest, AWrongBoxIsSaidWrongOnlyUntilThePupilChangesIt) {
  game();
  fillZ();
  // A wrong first jump and a wrong answer, checked together, so both boxes are judged wrong.
  form->Edit6->setText("99");
  form->Edit1->setText(std::to_string(difference + 1));
  form->BitBtn5->click();
  EXPECT_EQ(form->Edit6->spokenDescription(), "Du nombre de départ à la première dizaine. Faux.");
  EXPECT_EQ(form->Edit1->spokenDescription(),
            "Ta réponse : combien pour aller du nombre de départ au nombre d'arrivée. Entrée pour vérifier. Faux.");
  form->Edit6->setText("98");  // changed, still wrong: not judged until the next check
  EXPECT_EQ(form->Edit6->spokenDescription(), "Du nombre de départ à la première dizaine.");
  EXPECT_EQ(form->Edit6->mark(), widgets::Mark::Wrong) << "the colour stays until the next check";
  // A changed box is judged again only when the next check is made.
  form->BitBtn5->click();  // checked again: judged anew
  EXPECT_EQ(form->Edit6->spokenDescription(), "Du nombre de départ à la première dizaine. Faux.");
}

TEST_F(AccessibilityTest, EachCheckSaysTheJudgementWhichJumpsDoNotFitAndTheScore) {
  struct Case {
    const char* what;
    std::function<void()> fill;
    bool rightAnswer;
    std::string said;
  };
  const std::vector<Case> cases = {
      {"all right", [this] { fillZ(); }, true, "Juste ! Tu as 1 point."},
      {"Z right, answer wrong", [this] { fillZ(); }, false, "Faux. Les sauts du Z vont bien."},
      {"first jump off, answer right",
       [this] {
         fillZ();
         form->Edit6->setText("99");
       },
       true, "Juste ! Tu as 1 point. Mais dans le Z, le premier saut ne va pas."},
      {"second ten off by ten: second and third jumps no longer fit",
       [this] {
         fillZ();
         // Moving the second ten down by ten spoils the two jumps that use it. For 67 to 123 the
         // second ten becomes 110, while the boxes still hold 50 and 3 where 40 and 13 are now
         // needed.
         form->Edit4->setText(std::to_string(arrivee / 10 * 10 - 10));
       },
       false, "Faux. Le deuxième saut et le troisième saut ne vont pas."},
      {"every jump off",
       [this] {
         fillZ();
         // All three jumps wrong at once are reported as a single phrase, not one per jump.
         for (widgets::Edit* jump : {form->Edit6, form->Edit7, form->Edit8}) jump->setText("999");
       },
       false, "Faux. Les trois sauts ne vont pas."},
  };
  // A single game() at the start; each case then calls jouer() and clicks commence. Two cases each
  // expect exactly "1 point", so each case relies on jouer() starting a fresh game.
  game();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    form->jouer();
    form->commence->click();
    c.fill();
    form->Edit1->setText(std::to_string(c.rightAnswer ? difference : difference + 1));
    form->BitBtn5->click();
    EXPECT_EQ(lastAnnouncement(), c.said);
    EXPECT_EQ(form->Edit1->mark(), c.rightAnswer ? widgets::Mark::Right : widgets::Mark::Wrong);
  }
}

TEST_F(AccessibilityTest, TheNextQuestionTheLevelAndTheEndAreSaid) {
  ready(3);
  EXPECT_EQ(lastAnnouncement(), "Niveau 3. Appuie sur Commencer quand tu es prêt.");
  // The menu's next level changes the level before the game starts, and says so.
  form->MenuItem7->click();  // "Niveau suivant"
  EXPECT_EQ(lastAnnouncement(), "Niveau 4. Appuie sur Commencer quand tu es prêt.");

  form->commence->click();
  EXPECT_EQ(lastAnnouncement(), "Combien pour aller de " + std::to_string(depart) + " à " +
                                    std::to_string(arrivee) + " ?");
  // Ten right answers are the ten points needed to pass. The last announcement is the next
  // question, not the verdict.
  for (int i = 0; i < 10; ++i) answerRight();
  EXPECT_EQ(lastAnnouncement(), "Combien pour aller de " + std::to_string(depart) + " à " +
                                    std::to_string(arrivee) + " ?");
  runClockOut();
  // 10 points at level 4 lead to level 5.
  const std::string outcome = "Fin de la partie : 10 points. Bravo ! Tu passes au niveau 5.";
  // Said by the alert, which has the focus, and again on the end panel's button.
  EXPECT_EQ(presenter.messages.back(), "C'est fini pour cette fois.");
  EXPECT_EQ(presenter.spoken.back(), outcome);
  EXPECT_EQ(lastAnnouncement(), outcome);
  EXPECT_EQ(form->activeControl(), form->BitBtn2);
  EXPECT_EQ(form->BitBtn2->accessible().description, outcome + " Rejouer au niveau où tu es arrivé.");

  // A game without a point is not recorded, and the panel says so.
  form->BitBtn2->click();
  // Continuer replays at the level just reached.
  EXPECT_EQ(lastAnnouncement(), "Niveau 5. Appuie sur Commencer quand tu es prêt.");
  form->commence->click();
  // The clock runs out without an answer, so the game ends with no point.
  runClockOut();
  EXPECT_EQ(presenter.spoken.back(), "Fin de la partie. Pas de point. Tu restes au niveau 5.");
  EXPECT_EQ(lastAnnouncement(), "Fin de la partie. Pas de point. Tu restes au niveau 5.");
  // The caption breaks its two sentences with a carriage return.
  EXPECT_EQ(form->Label4->caption(), "Pas de point.\rTu restes au niveau 5.");
  // The label is centred in the end panel: its left is half of what remains, by integer division.
  EXPECT_EQ(form->Label4->left(), (form->Fini->width() - form->Label4->width()) / 2);
}

TEST_F(AccessibilityTest, AFirstGameOfNoPointSaysSoNotTheLabelsOwnText) {
  game(2);
  runClockOut();
  EXPECT_EQ(form->Label4->caption(), "Pas de point.\rTu restes au niveau 2.");
  std::ifstream file("Eleves/TAVEX/Léa");
  const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // A first game with no point leaves the pupil's file as ready() wrote it: no result line is
  // added.
  EXPECT_EQ(content, "Ton niveau :\n2\nTes résultats :\n");
}

TEST_F(AccessibilityTest, AJudgedBoxSaysSoInItsDescriptionUntilTheNextExercise) {
  game();
  fillZ();
  // Only the second jump and the answer are wrong, so Edit6, filled rightly, is described without
  // a judgement.
  form->Edit7->setText("1");
  form->Edit1->setText("1");
  form->BitBtn5->click();
  EXPECT_EQ(form->Edit7->spokenDescription(), "De la première dizaine à la deuxième dizaine. Faux.");
  EXPECT_EQ(form->Edit6->spokenDescription(), "Du nombre de départ à la première dizaine.");
  EXPECT_EQ(form->Edit1->mark(), widgets::Mark::Wrong);
  answerRight();  // the next exercise clears every judgement
  // The casts give both boxes one type so the braced list can be iterated.
  for (Control* box : {static_cast<Control*>(form->Edit1), static_cast<Control*>(form->Edit7)})
    EXPECT_EQ(box->mark(), widgets::Mark::None) << box->name();
}

TEST(PaletteTest, DesktopThemesThatAskForHighContrast) {
  struct Case {
    const char* theme;
    bool high, inverse;
  };
  for (const Case& c : {Case{"HighContrast", true, false}, Case{"HighContrastInverse", true, true},
                        Case{"ContrastHigh", true, false}, Case{"ContrastHighInverse", true, true},
                        Case{"highcontrast", true, false}, Case{"Adwaita", false, false},
                        Case{"Raleigh", false, false}, Case{"", false, false}}) {
    // The check ignores case ("highcontrast" counts) and accepts both word orders. Only a name
    // ending in "Inverse" asks for the inverse palette.
    EXPECT_EQ(widgets::themeAsksHighContrast(c.theme), c.high) << c.theme;
    EXPECT_EQ(widgets::themeIsInverse(c.theme), c.inverse) << c.theme;
  }
}

// Every text/background pair that the high-contrast look paints, in both palettes.
TEST(PaletteTest, EveryPairOfTheHighContrastLookReachesFourAndAHalfToOne) {
  for (widgets::Look look : {widgets::Look::HighContrast, widgets::Look::HighContrastInverse}) {
    widgets::setLook(look);
    const widgets::Palette& p = widgets::palette();
    // The contrast ratio of two colours, each one's relative luminance taken from its red, green
    // and blue channels.
    auto ratio = [](widgets::Color a, widgets::Color b) {
      using widgets::relativeLuminance;
      return widgets::contrastRatio(relativeLuminance(widgets::redOf(a), widgets::greenOf(a), widgets::blueOf(a)),
                                    relativeLuminance(widgets::redOf(b), widgets::greenOf(b), widgets::blueOf(b)));
    };
    const std::pair<const char*, std::pair<widgets::Color, widgets::Color>> pairs[] = {
        {"text", {p.ink, p.paper}},          {"disabled text", {p.dim, p.paper}},
        {"hovered button", {p.ink, p.hover}}, {"pressed button", {p.ink, p.pressed}},
        {"inactive selection", {p.paper, p.dim}}};
    // Each pair must reach at least 4.5 to 1. The pair's name is printed when it falls short.
    for (const auto& [what, colours] : pairs) EXPECT_GE(ratio(colours.first, colours.second), 4.5) << what;
  }
  // A plain TEST has no fixture teardown, so the look is put back by hand.
  widgets::setLook(widgets::Look::FormColours);
}

TEST_F(AccessibilityTest, TheGaugeInTheHighContrastLookIsInkOnPaper) {
  // The fixture's TearDown undoes this look after the test.
  widgets::setLook(widgets::Look::HighContrast);
  game();
  // Sets the progression and repaints through lescore, so the canvas holds both the field and the
  // bar.
  progression = 50;
  form->lescore(7);
  widgets::Canvas& canvas = form->gauge->canvas();
  EXPECT_EQ(canvas.pixel(60, 100), widgets::clWhite);  // the field, above the bar
  EXPECT_EQ(canvas.pixel(10, 380), widgets::clBlack);  // the bar
  EXPECT_EQ(canvas.pixel(1, 1), widgets::clBlack);     // the frame
}

}  // namespace
