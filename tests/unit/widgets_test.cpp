// The rules of the component layer that the program's routines rely on.
#include <glib.h>
#include <gtest/gtest.h>

#include "test_support.h"
#include "widgets/canvas.h"
#include "rules/errors.h"

using namespace widgets;
using testing_support::FormTest;

namespace {

// Each test gets its own freshly created headless window and presenter, so the handlers assigned
// below never carry over into the next test.
class LayerTest : public FormTest {};

// setText on an Edit fires onChange only when the text really changes, and setText on the combo
// box fires nothing. Keystrokes on the combo box do fire it, once per keystroke.
TEST_F(LayerTest, EditTextFromCodeRunsChangeHandlerOnceButComboTextDoesNot) {
  int editChanges = 0, comboChanges = 0;
  form->Edit3->onChange = [&](Component&) { ++editChanges; };
  form->ComboBox1->onChange = [&](Component&) { ++comboChanges; };

  form->Edit3->setText("70");
  EXPECT_EQ(editChanges, 1);
  form->Edit3->setText("70");  // no change, no event
  EXPECT_EQ(editChanges, 1);

  form->ComboBox1->setText("Léa");
  EXPECT_EQ(comboChanges, 0);
  EXPECT_EQ(form->ComboBox1->text(), "Léa");

  // "xé" is two characters, so this gives two changes even though "é" takes two bytes in UTF-8.
  form->ComboBox1->typeText("xé");  // each typed character is a change by the pupil
  EXPECT_EQ(comboChanges, 2);
  EXPECT_EQ(form->ComboBox1->text(), "Léaxé");
  // The backspace removes the whole "é", not just its last byte, and counts as the third change.
  form->ComboBox1->typeChar('\b');
  EXPECT_EQ(form->ComboBox1->text(), "Léax");
  EXPECT_EQ(comboChanges, 3);
}

TEST_F(LayerTest, TypingGoesThroughTheKeyHandlerWhichCanDiscard) {
  Edit& box = *form->Edit3;
  // Setting the key to 0 in the handler swallows it, so typing "4x2" leaves "42".
  box.onKeyPress = [](Component&, char& key) {
    if (key == 'x') key = 0;
  };
  box.setText("");
  box.typeText("4x2");
  EXPECT_EQ(box.text(), "42");
  box.typeChar('\b');
  EXPECT_EQ(box.text(), "4");
  box.paste("x9");  // a paste is no keystroke: nothing filters it
  EXPECT_EQ(box.text(), "4x9");
}

// Edit1 starts disabled in the layout, so it is enabled first for typing to reach it. With a
// maximum length of 3, "12345" stops at "123", and a paste is held to the same limit.
TEST_F(LayerTest, MaxLengthAndReadOnlyLimitTyping) {
  form->Edit1->setEnabled(true);
  form->Edit1->setText("");
  form->Edit1->typeText("12345");
  EXPECT_EQ(form->Edit1->text(), "123");
  form->Edit1->paste("99");
  EXPECT_EQ(form->Edit1->text(), "123");

  // Edit9 is read-only, so its start text "67" stays as it is.
  form->Edit9->typeText("5");
  EXPECT_EQ(form->Edit9->text(), "67");
}

// The first click is lost because the button starts disabled. The second is lost because its
// parent panel Entree is hidden. Only after the panel is shown again does a click count.
TEST_F(LayerTest, DisabledOrHiddenControlsIgnoreThePupil) {
  int clicks = 0;
  form->BitBtn1->onClick = [&](Component&) { ++clicks; };
  form->BitBtn1->click();  // disabled at start
  form->BitBtn1->setEnabled(true);
  form->Entree->hide();  // hidden with its panel
  form->BitBtn1->click();
  EXPECT_EQ(clicks, 0);
  form->Entree->show();
  form->BitBtn1->click();
  EXPECT_EQ(clicks, 1);
}

TEST_F(LayerTest, FocusMovingOnRunsTheExitHandlerOfTheControlLeft) {
  std::vector<std::string> exits;
  form->Edit3->onExit = [&](Component& c) { exits.push_back(c.name()); };
  form->Edit4->onExit = [&](Component& c) { exits.push_back(c.name()); };
  form->Entree->hide();
  form->Edit3->setFocus();
  // Focusing the control that already has focus is not a move, so Edit3's exit handler does not
  // run here.
  form->Edit3->setFocus();
  form->Edit4->setFocus();
  form->Edit6->setFocus();
  EXPECT_EQ(exits, (std::vector<std::string>{"Edit3", "Edit4"}));
  EXPECT_TRUE(form->Edit6->focused());
}

// While commence is shown and enabled, Enter in a box clicks it and never reaches the box's key
// handler. When commence is hidden or disabled, the box gets the key. That gives clicks/keys of
// 0/1, then 1/1, then 1/2.
TEST_F(LayerTest, EnterGoesToTheDefaultButtonWhileItIsShownAndEnabled) {
  int clicks = 0, keys = 0;
  form->commence->onClick = [&](Component&) { ++clicks; };
  form->Edit3->onKeyPress = [&](Component&, char&) { ++keys; };
  form->Entree->hide();

  form->Edit3->typeChar('\r');  // "Commencer" hidden: the box gets the key
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(keys, 1);

  form->commence->show();
  form->Edit3->typeChar('\r');
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(keys, 1);

  form->commence->setEnabled(false);
  form->Edit3->typeChar('\r');
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(keys, 2);
}

// find<T> matches on both name and kind. Label2 exists but is not an Edit, so it gives null. Form1
// is the same window as form, since its Edit3 is form->Edit3.
TEST_F(LayerTest, LookUpByNameFindsEachControlOfItsKindOnly) {
  for (int n = 3; n <= 9; ++n) {
    Edit* box = Form1->find<Edit>("Edit" + std::to_string(n));
    ASSERT_NE(box, nullptr) << n;
    EXPECT_EQ(box->name(), "Edit" + std::to_string(n));
  }
  EXPECT_EQ(Form1->find<Edit>("Edit3"), form->Edit3);
  EXPECT_EQ(Form1->find<Edit>("Label2"), nullptr);
  EXPECT_EQ(Form1->findComponent("Edit10"), nullptr);
  EXPECT_EQ(Form1->find<Timer>("Timer2"), form->Timer2);
}

// strToInt throws, so step 2 never runs. The error is turned into one report whose text is the
// message plus a full stop and the OK/Cancel lines. The recording presenter answers OK, so the
// test goes on.
TEST_F(LayerTest, AnEscapingErrorEndsTheHandlerAndShowsTheDefaultReport) {
  std::vector<int> steps;
  form->BitBtn2->onClick = [&](Component&) {
    steps.push_back(1);
    strToInt(".");
    steps.push_back(2);
  };
  // BitBtn2 sits on the Fini panel, so Entree is hidden and Fini shown to make it clickable.
  form->Entree->hide();
  form->Fini->show();
  form->BitBtn2->click();
  EXPECT_EQ(steps, std::vector<int>{1});
  ASSERT_EQ(presenter.errors.size(), 1u);
  EXPECT_EQ(presenter.errors[0],
            "\".\" is an invalid integer.\n\n"
            "Press OK to ignore and risk data corruption.\n"
            "Press Cancel to kill the program.");
}

TEST(ErrorReport, AddsAFullStopOnlyWhenMissing) {
  // The first 11 characters are the same for both inputs: a full stop is added only to the text
  // without one.
  EXPECT_EQ(errorReportText("Disk full").substr(0, 11), "Disk full.\n");
  EXPECT_EQ(errorReportText("Disk full.").substr(0, 11), "Disk full.\n");
}

// A presenter that answers false plays Cancel. The death test runs this block in a child process,
// so setPresenter never touches the parent. Cancel must end the child with code 1.
TEST(ErrorReportDeathTest, CancelEndsTheProgramAtOnce) {
  struct Cancel : Presenter {
    void showMessage(const std::string&) override {}
    bool showErrorReport(const std::string&) override { return false; }
  } cancel;
  EXPECT_EXIT(
      {
        setPresenter(&cancel);
        dispatch([] { throw EInOutError("Access denied"); });
        std::exit(0);  // not reached when Cancel kills the program
      },
      ::testing::ExitedWithCode(1), "");
}

// Leading zeros, a plus sign and both 32-bit limits are accepted. One past the maximum, empty
// text, spaces, a lone sign, decimals and overlong digits are rejected. The minimum is written as
// -2147483647 - 1 because 2147483648 alone does not fit in an int.
TEST(StrToInt, ConvertsDecimalTextOrNamesTheTextInTheError) {
  struct Case {
    std::string text;
    bool valid;
    std::int32_t value;
  };
  const Case cases[] = {
      {"48", true, 48},          {"05", true, 5},         {"-2", true, -2},
      {"+7", true, 7},           {"2147483647", true, 2147483647},
      {"-2147483648", true, -2147483647 - 1},
      {"2147483648", false, 0},  {"", false, 0},          {".", false, 0},
      {"4.5", false, 0},         {" 4", false, 0},        {"-", false, 0},
      {"abc", false, 0},         {"99999999999999999999", false, 0},
  };
  for (const Case& c : cases) {
    if (c.valid) {
      EXPECT_EQ(strToInt(c.text), c.value) << c.text;
    } else {
      try {
        // If no exception is thrown, ADD_FAILURE records it. Any exception other than
        // EConvertError escapes the loop and fails the test.
        strToInt(c.text);
        ADD_FAILURE() << "accepted " << c.text;
      } catch (const EConvertError& e) {
        EXPECT_EQ(std::string(e.what()), "\"" + c.text + "\" is an invalid integer");
      }
    }
  }
}

// A new Timer runs its handler without setEnabled(true), so it starts enabled. Once disabled,
// tick() does nothing.
TEST(Timers, TickOnlyWhileEnabled) {
  Timer timer("T");
  int ticks = 0;
  timer.onTimer = [&](Component&) { ++ticks; };
  timer.tick();
  timer.setEnabled(false);
  timer.tick();
  EXPECT_EQ(ticks, 1);
}

TEST(Timers, RideOnTheMainLoopAndStopFromTheirOwnHandler) {
  Timer timer("T");
  // The timer is disabled before it is attached so that no tick arrives until setEnabled(true).
  // After that, ticks come every 5 ms until the handler stops the timer on the third.
  timer.setEnabled(false);
  timer.setInterval(5);
  int ticks = 0;
  timer.onTimer = [&](Component&) {
    if (++ticks == 3) timer.setEnabled(false);
  };
  timer.attachToMainLoop();
  timer.setEnabled(true);
  const gint64 deadline = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
  while (ticks < 3 && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, TRUE);
  EXPECT_EQ(ticks, 3);
  // Stopped: nothing more comes however long the loop runs.
  const gint64 later = g_get_monotonic_time() + 50 * 1000;
  while (g_get_monotonic_time() < later) g_main_context_iteration(nullptr, FALSE);
  EXPECT_EQ(ticks, 3);
}

// The corners (12,10) and (2,4) give columns 2..11 and rows 4..9, so the far edges are excluded.
TEST(CanvasDrawing, RectanglesExcludeTheirFarEdgesAndCentreThePen) {
  Canvas canvas(20, 20, clBlack);
  canvas.brush.color = clWhite;
  canvas.pen.color = clRed;
  canvas.pen.width = 1;
  canvas.rectangle(12, 10, 2, 4);  // corners in either order
  EXPECT_EQ(canvas.pixel(2, 4), clRed);    // outline on the first column and row
  EXPECT_EQ(canvas.pixel(11, 9), clRed);   // and on the last ones, 11 and 9
  EXPECT_EQ(canvas.pixel(12, 9), clBlack); // column 12 excluded
  EXPECT_EQ(canvas.pixel(5, 10), clBlack); // row 10 excluded
  EXPECT_EQ(canvas.pixel(5, 6), clWhite);  // filled inside

  // A 3-pixel pen is centred on the edge. On the left it covers columns -1..1, so 0 and 1 are blue
  // and 2 is white. On the right, the last column is 19, so 18 and 19 are blue and 17 is white.
  canvas.pen.width = 3;
  canvas.pen.color = clBlue;
  canvas.rectangle(0, 0, 20, 20);
  EXPECT_EQ(canvas.pixel(0, 10), clBlue);
  EXPECT_EQ(canvas.pixel(1, 10), clBlue);
  EXPECT_EQ(canvas.pixel(2, 10), clWhite);
  EXPECT_EQ(canvas.pixel(18, 10), clBlue);
  EXPECT_EQ(canvas.pixel(17, 10), clWhite);

  canvas.brush.color = clRed;
  // The corners share x = 5, so neither the red brush nor the blue pen paints anything.
  canvas.rectangle(5, 5, 5, 15);  // no width: nothing
  EXPECT_EQ(canvas.pixel(5, 8), clWhite);
}

TEST(CanvasDrawing, TextOverAClearBrushLeavesTheBackground) {
  Canvas canvas(120, 80, clWhite);
  canvas.font = Font{"Arial", 48, clBlack, true};
  const int width = canvas.textWidth("42");
  EXPECT_GT(width, 40);
  EXPECT_GT(canvas.textHeight("42"), 50);
  canvas.brush.style = Brush::Style::Clear;
  canvas.textOut(0, 0, "42");
  int dark = 0;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 120; ++x)
      if (redOf(canvas.pixel(x, y)) < 64) ++dark;
  EXPECT_GT(dark, 100);                         // the figures are drawn
  EXPECT_EQ(canvas.pixel(119, 79), clWhite);     // around them nothing is painted
}

// MenuItem8 is disabled, so clicks on its children MenuItem9 and MenuItem10 are ignored.
// MenuItem5, a sibling under the same parent, stays reachable.
TEST_F(LayerTest, AffichageIsGreyedAndItsEntriesCannotBeReached) {
  EXPECT_FALSE(form->MenuItem8->enabled());
  int chosen = 0;
  form->MenuItem9->onClick = [&](Component&) { ++chosen; };
  form->MenuItem10->onClick = [&](Component&) { ++chosen; };
  form->MenuItem9->click();
  form->MenuItem10->click();
  EXPECT_EQ(chosen, 0);
  EXPECT_TRUE(form->MenuItem5->reachable());
}

}  // namespace
