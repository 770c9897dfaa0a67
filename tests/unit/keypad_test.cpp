// The on-screen keyboards, headless: what each key types into each kind of box, and
// that it goes through the box's own key-press handler; the letters of a new name.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "test_support.h"

using testing_support::FormTest;
using widgets::Button;
using widgets::Edit;

namespace {

// Played by touch: the keyboards are part of the form.
class KeypadTest : public FormTest {
 protected:
  void SetUp() override {
    widgets::Application::instance().setTouch(true);
    FormTest::SetUp();
    std::filesystem::create_directories("Eleves/TAVEX");
  }
  void TearDown() override {
    FormTest::TearDown();
    widgets::Application::instance().setTouch(false);
  }

  void startGame() {
    std::ofstream("Eleves/TAVEX/Léa") << "Ton niveau :\n1\nTes résultats :\n";
    form->ComboBox1->userSetText("Léa");
    form->BitBtn1->click();
    form->commence->click();
  }
  Button& key(const std::string& name) { return form->get<Button>(name); }
  // The key of a label: "0" to "9", "Effacer".
  void press(const std::string& label) {
    key(label == "Effacer" ? "KeypadErase" : "KeypadKey" + label).click();
  }
  void pressLetter(const std::string& label) {
    for (widgets::Control* child : form->Letters->children())
      if (auto* letter = dynamic_cast<Button*>(child); letter && letter->caption() == label) return letter->click();
    FAIL() << "no letter key " << label;
  }
};

TEST(PlainWindowTest, HasNoKeyboardAndKeepsItsWidth) {
  testing_support::TempWorkingDirectory directory;
  const auto form = testing_support::createHeadlessWindow();
  EXPECT_EQ(form->Keypad, nullptr);
  EXPECT_EQ(form->Letters, nullptr);
  EXPECT_EQ(form->width(), 779);
  // Without touch a click on a box only places the cursor: typing goes after the "0".
  form->Edit3->tap();
  EXPECT_FALSE(form->Edit3->allSelected());
  Form1 = nullptr;
}

TEST_F(KeypadTest, EachKeyTypesThroughTheKeyPressHandlerOfTheFocusedBox) {
  startGame();
  struct Case {
    const char* box;
    const char* before;
    bool tapped;  // a tap selects the text; otherwise the box only has the focus
    std::vector<std::string> keys;
    const char* after;
  };
  const Case cases[] = {
      {"Edit1", "0", true, {"4", "8"}, "48"},         // the answer: the first digit replaces the "0"
      {"Edit1", "0", false, {"4"}, "04"},             // as the keyboard types after the cursor
      {"Edit1", "123", false, {"4"}, "123"},          // full at its 3 characters
      {"Edit1", "123", true, {"4"}, "4"},             // full, but selected: replaced
      {"Edit1", "48", false, {"Effacer"}, "4"},       // the last digit goes
      {"Edit1", "48", true, {"Effacer", "5"}, "45"},  // "Effacer" too, selected or not
      {"Edit1", "", false, {"Effacer"}, ""},
      {"Edit6", "0", true, {"1", "2"}, "12"},  // a jump
      {"Edit3", "0", true, {"7", "0"}, "70"},  // a ten
      {"Edit4", "70", false, {"Effacer", "Effacer", "9"}, "9"},
      {"Edit5", "123", true, {"4", "Effacer"}, "123"},  // the arrival number: read-only
      {"Edit9", "67", true, {"4", "Effacer"}, "67"},    // the start number: read-only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.box) + " \"" + c.before + "\"" + (c.tapped ? " tapped" : ""));
    Edit& box = form->get<Edit>(c.box);
    box.setText(c.before);
    if (c.tapped) box.tap();
    else box.setFocus();
    ASSERT_EQ(form->activeControl(), &box);
    std::vector<int> handled;
    const widgets::KeyNotify own = box.onKeyPress;
    if (own)
      box.onKeyPress = [&](widgets::Component& sender, char& k) {
        handled.push_back(k);
        own(sender, k);
      };
    for (const std::string& label : c.keys) press(label);
    box.onKeyPress = own;
    EXPECT_EQ(box.text(), c.after);
    std::vector<int> expected;
    for (const std::string& label : c.keys) expected.push_back(label == "Effacer" ? 8 : label[0]);
    EXPECT_EQ(handled, own ? expected : std::vector<int>{});
  }
  // The answer's change handler ran too: the question shows it.
  form->Edit1->setText("0");
  form->Edit1->tap();
  press("3");
  EXPECT_EQ(form->Label2->caption(), question + "3");
}

TEST_F(KeypadTest, KeysDoNothingWhileNoBoxOfTheGameCanTakeThem) {
  // The entry screen has no box for digits: no digits either.
  EXPECT_FALSE(form->Keypad->visible());

  // The focus on "Vérifier", not on a box.
  startGame();
  form->Edit1->setText("12");
  form->BitBtn5->setFocus();
  ASSERT_EQ(form->activeControl(), form->BitBtn5);
  press("5");
  press("Effacer");
  EXPECT_EQ(form->Edit1->text(), "12");

  // The game over: the answer box is disabled.
  form->Edit1->tap();
  while (form->Timer2->enabled()) form->Timer2->tick();
  press("5");
  EXPECT_EQ(form->Edit1->text(), "12");
}

TEST(LetterTest, CapitalAtTheStartOfEachWordSmallLettersInside) {
  struct Case {
    const char *key, *before, *typed;
  };
  const Case cases[] = {
      {"Z", "", "Z"},         {"O", "Z", "o"},      {"é", "Zo", "é"},     {"é", "", "É"},
      {"ç", "", "Ç"},         {"M", "Jean-", "M"},  {"D", "O'", "D"},     {"L", "Anne ", "L"},
      {"Espace", "Zoé", " "}, {"-", "Jean", "-"},   {"'", "O", "'"},      {"ï", "Anaï", "ï"},
  };
  for (const Case& c : cases) EXPECT_EQ(letterTyped(c.key, c.before), c.typed) << c.key << " after " << c.before;
}

TEST_F(KeypadTest, ANewPupilRegisteredWithTheLetterKeys) {
  EXPECT_FALSE(form->Keypad->visible());
  EXPECT_FALSE(form->Letters->visible());

  form->Edit2->tap();  // the first tap empties the box, as a double click
  EXPECT_EQ(form->Edit2->text(), "");
  EXPECT_TRUE(form->Letters->visible());
  EXPECT_FALSE(form->Keypad->visible());

  pressLetter("Inscrire");  // nothing to register: the letters stay
  EXPECT_TRUE(form->Letters->visible());

  for (const char* label : {"Z", "O", "é", "è", "Effacer"}) pressLetter(label);
  EXPECT_EQ(form->Edit2->text(), "Zoé");  // "Effacer" took the whole "è"
  form->Edit2->tap();                     // a later tap keeps the name
  EXPECT_EQ(form->Edit2->text(), "Zoé");

  pressLetter("Inscrire");
  EXPECT_TRUE(std::filesystem::exists("Eleves/TAVEX/Zoé"));
  const auto& names = form->ComboBox1->items();
  EXPECT_NE(std::find(names.begin(), names.end(), "Zoé"), names.end());
  EXPECT_FALSE(form->Letters->visible());
}

TEST_F(KeypadTest, TheGameScreensShowTheDigits) {
  form->Edit2->tap();
  ASSERT_TRUE(form->Letters->visible());
  startGame();
  EXPECT_FALSE(form->Letters->visible());
  EXPECT_TRUE(form->Keypad->visible());
  form->MenuItem6Click(*form);  // "Changer de joueur": the entry screen again
  EXPECT_FALSE(form->Keypad->visible());
  EXPECT_FALSE(form->Letters->visible());
}

}  // namespace
