// Typing into the Z and the answer box, and judging the work.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/draw.h"
#include "test_support.h"
#include "widgets/canvas.h"
#include "widgets/dispatch.h"

namespace {

using std::int32_t;
using widgets::Edit;

constexpr widgets::Color red = 221, pink = 16571131, white = 16777215;

// The exercise of the form data: 67 to 123, and the Z left as the window shows it.
class AnswersTest : public testing_support::FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    form->leniveau();
    depart = 67;
    arrivee = 123;
    difference = 56;
    question = questionText(67, 123);
    form->BitBtn5->setEnabled(true);
  }

  Edit& box(int n) { return form->get<Edit>("Edit" + std::to_string(n)); }
  void fillZ(const std::string& ten1, const std::string& ten2, const std::string& j1, const std::string& j2,
             const std::string& j3) {
    for (auto [n, text] : {std::pair{3, ten1}, {4, ten2}, {6, j1}, {7, j2}, {8, j3}}) box(n).setText(text);
  }
  std::vector<widgets::Color> jumpColours() {
    return {form->Edit6->color(), form->Edit7->color(), form->Edit8->color()};
  }
  void answer(const std::string& text) {
    form->Edit1->setText("");
    form->Edit1->typeText(text);
  }
};

TEST_F(AnswersTest, AnswerIsJudgedOnItsText) {
  struct Case {
    std::string typed;
    bool scores;
  };
  const Case cases[] = {{"56", true}, {"056", false}, {"5", false}, {"65", false}, {"56.", false}, {"0", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    score = 0;
    trouve = 0;
    form->Timer3->setEnabled(false);
    form->Edit1->setColor(white);
    answer(c.typed);
    form->Edit1->typeChar('\r');
    EXPECT_EQ(score, c.scores ? 1 : 0);
    EXPECT_EQ(trouve, c.scores ? 1 : 0);
    EXPECT_EQ(form->Edit1->color(), c.scores ? white : red);
    EXPECT_EQ(form->Timer3->enabled(), c.scores);
  }
}

TEST_F(AnswersTest, BeforeTheFirstExerciseTheAnswerIs48) {
  difference = 48;  // the start values: 65 to 113
  answer("48");
  form->BitBtn5->click();
  EXPECT_EQ(score, 1);
}

TEST_F(AnswersTest, RightAnswerScoresAndStartsThePause) {
  answer("5");
  form->BitBtn5->click();
  EXPECT_EQ(form->Edit1->color(), red);
  answer("56");
  form->BitBtn5->click();
  EXPECT_EQ(score, 1);
  EXPECT_EQ(form->Edit1->color(), white);
  EXPECT_EQ(form->Edit1->text(), "56");  // kept until the next exercise
  EXPECT_EQ(attente, 0);
  EXPECT_EQ(form->Timer3->interval(), 100);
  EXPECT_TRUE(form->Timer3->enabled());

  // The gauge shows the new score: the same picture lescore(1) draws.
  auto snapshot = [this] {
    std::vector<widgets::Color> pixels;
    for (int y = 0; y < 418; ++y)
      for (int x = 0; x < 120; ++x) pixels.push_back(form->gauge->canvas().pixel(x, y));
    return pixels;
  };
  const auto shown = snapshot();
  form->lescore(0);
  EXPECT_NE(snapshot(), shown);
  form->lescore(1);
  EXPECT_EQ(snapshot(), shown);

  // During the pause nothing is judged again: no point, no colour, although the
  // Z now agrees throughout.
  ASSERT_EQ(jumpColours(), (std::vector<widgets::Color>{red, pink, red}));
  fillZ("70", "120", "3", "50", "3");
  form->Edit1->typeChar('\r');
  form->BitBtn5->click();
  EXPECT_EQ(score, 1);
  EXPECT_EQ(jumpColours(), (std::vector<widgets::Color>{red, pink, red}));
  EXPECT_EQ(form->Edit1->color(), white);
  EXPECT_TRUE(presenter.messages.empty());
}

TEST_F(AnswersTest, EmptyAnswerBoxButtonWarnsEnterStaysSilent) {
  fillZ("0", "0", "1", "1", "1");
  answer("");
  form->Edit1->typeChar('\r');
  EXPECT_TRUE(presenter.messages.empty());
  form->BitBtn5->click();
  EXPECT_EQ(presenter.messages, std::vector<std::string>{"Tu n'as rien écrit"});
  // Nothing was judged either way.
  EXPECT_EQ(jumpColours(), (std::vector<widgets::Color>{pink, pink, pink}));
  EXPECT_EQ(form->Edit1->color(), white);

  // The same while the exercise is already found: the button still warns.
  trouve = 1;
  form->BitBtn5->click();
  EXPECT_EQ(presenter.messages.size(), 2u);
}

TEST_F(AnswersTest, EachJumpIsJudgedAgainstTheBoxesBesideIt) {
  struct Case {
    std::string ten1, ten2, j1, j2, j3;
    std::vector<widgets::Color> colours;
  };
  const Case cases[] = {
      {"70", "120", "3", "50", "3", {pink, pink, pink}},
      {"70", "110", "3", "50", "3", {pink, red, red}},
      {"70", "110", "3", "40", "13", {pink, pink, pink}},
      {"70", "120", "03", "050", "003", {pink, pink, pink}},  // leading zeros are allowed
      {"80", "100", "13", "20", "23", {pink, pink, pink}},    // wrong tens go unnoticed
      {"0", "0", "0", "0", "0", {red, pink, red}},             // the Z left untouched
      {"70", "120", "4", "50", "2", {red, pink, red}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ten1 + " " + c.ten2 + " " + c.j1 + " " + c.j2 + " " + c.j3);
    fillZ(c.ten1, c.ten2, c.j1, c.j2, c.j3);
    answer("1");
    form->BitBtn5->click();
    EXPECT_EQ(jumpColours(), c.colours);
    EXPECT_EQ(form->Edit3->color(), 12319716);  // the tens are never coloured
    EXPECT_EQ(form->Edit4->color(), 14417082);
  }
  // The first jump goes from whatever start number the box shows.
  box(9).setText("65");
  fillZ("70", "120", "5", "50", "3");
  form->BitBtn5->click();
  EXPECT_EQ(form->Edit6->color(), pink);
  box(9).setText("67");

  // Red jumps do not stand in the way of the point.
  fillZ("0", "0", "0", "0", "0");
  answer("56");
  form->BitBtn5->click();
  EXPECT_EQ(score, 1);
  EXPECT_EQ(jumpColours(), (std::vector<widgets::Color>{red, pink, red}));
}

TEST_F(AnswersTest, BoxThatIsNotANumberStopsTheCheckWhereItIsRead) {
  // Boxes are read Edit3, Edit9, Edit6, Edit4, Edit3, Edit7, Edit5, Edit4, Edit8.
  struct Case {
    int bad;
    std::string text;
    int recoloured;  // how many of Edit6, Edit7, Edit8 were judged before it
  };
  const Case cases[] = {{3, ".", 0}, {6, "1.5", 0}, {4, "", 1},           {7, ".", 1},
                        {5, "", 2},  {8, ".", 2},   {8, "99999999999", 2}, {3, "2147483648", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "Edit" << c.bad << " holding '" << c.text << "'");
    presenter.errors.clear();
    score = 0;
    box(5).setText("123");
    // A Z that agrees throughout, its jumps still red from before.
    fillZ("70", "120", "3", "50", "3");
    for (Edit* jump : {form->Edit6, form->Edit7, form->Edit8}) jump->setColor(red);
    form->Edit1->setColor(red);
    box(c.bad).setText(c.text);
    answer("56");
    form->BitBtn5->click();

    ASSERT_EQ(presenter.errors.size(), 1u);
    EXPECT_EQ(presenter.errors[0], widgets::errorReportText("\"" + c.text + "\" is an invalid integer"));
    EXPECT_TRUE(presenter.errors[0].starts_with("\"" + c.text + "\" is an invalid integer.\n\n")) << presenter.errors[0];
    const std::vector<widgets::Color> colours = jumpColours();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(colours[static_cast<std::size_t>(i)], i < c.recoloured ? pink : red);
    // The answer was not judged.
    EXPECT_EQ(score, 0);
    EXPECT_EQ(trouve, 0);
    EXPECT_EQ(form->Edit1->color(), red);
  }
  // Mended, the same submission goes through.
  box(3).setText("70");
  form->BitBtn5->click();
  EXPECT_EQ(score, 1);
  EXPECT_EQ(jumpColours(), (std::vector<widgets::Color>{pink, pink, pink}));
}

TEST_F(AnswersTest, PastedExtremesNeverWrapIntoAnAgreement) {
  // Pasting skips the key filter, so a minus sign can get in. Worked out with
  // 32-bit wrap-around, each jump below would agree with its neighbours.
  box(3).setText("");
  box(3).paste("-2147483648");
  box(6).setText("2147483581");  // -2147483648 - 67 wrapped
  box(4).setText("1");
  box(7).setText("-2147483647");  // 1 - (-2147483648) wrapped
  box(8).setText("122");
  answer("56");
  form->BitBtn5->click();
  EXPECT_TRUE(presenter.errors.empty());
  EXPECT_EQ(jumpColours(), (std::vector<widgets::Color>{red, red, pink}));
  EXPECT_EQ(score, 1);
}

TEST_F(AnswersTest, KeyFilterLetsThroughDigitsFullStopBackspaceAndEnter) {
  for (Edit* z : {form->Edit3, form->Edit4, form->Edit6, form->Edit7, form->Edit8}) {
    SCOPED_TRACE(z->name());
    z->setText("");
    z->typeText("a1-b 2,+x.3é9");
    EXPECT_EQ(z->text(), "12.39");
    z->typeChar('\b');
    EXPECT_EQ(z->text(), "12.3");
    z->typeChar('\r');  // passes and does nothing more
    EXPECT_EQ(z->text(), "12.3");
  }
  EXPECT_EQ(score, 0);
  EXPECT_TRUE(presenter.errors.empty());

  answer("x4-y.");
  EXPECT_EQ(form->Edit1->text(), "4.");
  EXPECT_EQ(form->Label2->caption(), question + "4.");
  form->Edit1->typeChar('\b');
  EXPECT_EQ(form->Edit1->text(), "4");
  EXPECT_EQ(form->Label2->caption(), question + "4");
}

TEST_F(AnswersTest, QuestionLabelShowsTheTypedAnswer) {
  form->Edit1->setText("5");
  EXPECT_EQ(form->Label2->caption(), question + "5");
  form->Edit1->setText("0");
  EXPECT_EQ(form->Label2->caption(), question);
  form->Edit1->setText("");
  EXPECT_EQ(form->Label2->caption(), question);

  // Leaving the emptied box puts "0" back and shows the bare question.
  form->Edit1->setText("7");
  form->Edit1->setFocus();
  form->Edit1->setText("");
  form->Edit3->setFocus();
  EXPECT_EQ(form->Edit1->text(), "0");
  EXPECT_EQ(form->Label2->caption(), question);
}

TEST_F(AnswersTest, DoubleClickEmptiesABoxAndLeavingItPutsZeroBack) {
  for (int n : {3, 4, 5, 6, 7, 8}) {
    SCOPED_TRACE(n);
    box(n).setText("42");
    box(n).doubleClick();
    EXPECT_EQ(box(n).text(), "");
    EXPECT_TRUE(box(n).focused());
    form->Edit1->setFocus();
    EXPECT_EQ(box(n).text(), "0");
  }
  // The start number's box does nothing.
  box(9).doubleClick();
  EXPECT_EQ(box(9).text(), "67");
  form->Edit1->setFocus();
  EXPECT_EQ(box(9).text(), "67");
}

TEST_F(AnswersTest, ErasedArrivalNumberJudgesTheThirdJumpAgainstZero) {
  box(5).doubleClick();
  form->Edit3->setFocus();
  ASSERT_EQ(box(5).text(), "0");
  fillZ("70", "120", "3", "50", "3");
  answer("56");
  form->BitBtn5->click();
  EXPECT_EQ(jumpColours(), (std::vector<widgets::Color>{pink, pink, red}));
  EXPECT_EQ(score, 1);  // the answer still counts
  EXPECT_EQ(form->Label2->caption(), question + "56");

  // Only with both the second ten and the third jump at 0 does it agree.
  trouve = 0;
  fillZ("70", "0", "3", "-70", "0");
  form->BitBtn5->click();
  EXPECT_EQ(form->Edit8->color(), pink);
}

}  // namespace
