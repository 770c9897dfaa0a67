// The game clock, the gauge and the score drawn on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "test_support.h"
#include "widgets/canvas.h"

namespace {

using std::int32_t;
using widgets::Color;

constexpr Color purple = 11145386, frameGreen = 32768, lime = 65280, barRed = 255, black = 0;

class GaugeTest : public testing_support::FormTest {
 protected:
  Color at(int x, int y) { return form->gauge->canvas().pixel(x, y); }

  // The box around the black pixels, or an empty box.
  struct Ink {
    int left{1 << 20}, top{1 << 20}, right{-1}, bottom{-1};
  };
  Ink ink() {
    Ink box;
    for (int y = 0; y < 418; ++y)
      for (int x = 0; x < 120; ++x)
        if (at(x, y) == black) {
          box.left = std::min(box.left, x);
          box.right = std::max(box.right, x);
          box.top = std::min(box.top, y);
          box.bottom = std::max(box.bottom, y);
        }
    return box;
  }
};

TEST_F(GaugeTest, BarRisesFromTheBottomInsideTheFrame) {
  struct Case {
    int32_t p;
    std::vector<std::pair<int, Color>> column;  // rows down the middle column
  };
  const Case cases[] = {
      // the top (420) lies below the bottom limit: rows 416 to 419, two of them inside
      {0, {{1, frameGreen}, {2, purple}, {415, purple}, {416, barRed}, {417, lime}}},
      // the top equals the bottom limit: no bar at all
      {1, {{2, purple}, {415, purple}, {416, frameGreen}, {417, frameGreen}}},
      {2, {{411, purple}, {412, barRed}, {413, lime}, {414, lime}, {415, barRed}, {416, frameGreen}}},
      {50, {{210, purple}, {211, barRed}, {212, lime}, {414, lime}, {415, barRed}}},
      {99, {{6, purple}, {7, barRed}, {8, lime}, {415, barRed}}},
      {100, {{0, frameGreen}, {1, frameGreen}, {2, barRed}, {3, lime}, {414, lime}, {415, barRed}, {416, frameGreen}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "p = " << c.p);
    form->gaugeProgress(c.p);
    for (auto [y, colour] : c.column) EXPECT_EQ(at(60, y), colour) << "row " << y;
  }
  // The full bar leaves a margin of 2 on every side: columns 2 to 117.
  form->gaugeProgress(100);
  const std::vector<std::pair<int, Color>> row{{0, frameGreen}, {1, frameGreen}, {2, barRed}, {3, lime},
                                               {116, lime},     {117, barRed},   {118, frameGreen}, {119, frameGreen}};
  for (auto [x, colour] : row) EXPECT_EQ(at(x, 200), colour) << "column " << x;
  // Below a low bar the frame is three pixels wide drawn on the outermost ones.
  form->gaugeProgress(1);
  EXPECT_EQ(at(1, 200), frameGreen);
  EXPECT_EQ(at(2, 200), purple);
}

TEST_F(GaugeTest, ScoreIsCentredOnTheWholeGaugeOverAFreshBar) {
  // At 100 the bar covers the middle: the figures stand on lime, whatever was
  // drawn there before.
  progression = 100;
  form->lescore(88);
  Ink box = ink();
  ASSERT_GE(box.right, box.left);
  // Centred across the gauge, whose middle lies between columns 59 and 60.
  EXPECT_LE(std::abs((box.left + box.right) - 119), 6) << box.left << ".." << box.right;
  EXPECT_LT(box.top, 209);
  EXPECT_GT(box.bottom, 209);
  EXPECT_EQ(at(box.left - 2, (box.top + box.bottom) / 2), lime);

  // At 50 the figures stay where they were, straddling the top of the bar: the
  // centring is on the gauge, not on the bar.
  progression = 50;
  form->lescore(88);
  const Ink again = ink();
  EXPECT_EQ(again.left, box.left);
  EXPECT_EQ(again.top, box.top);
  EXPECT_LT(again.top, 211);
  EXPECT_GT(again.bottom, 211);
  EXPECT_EQ(at(again.left - 2, again.top + 1), purple);
  EXPECT_EQ(at(again.left - 2, again.bottom - 1), lime);

  // A score too wide for the gauge is clipped at both edges.
  form->lescore(123456789);
  box = ink();
  EXPECT_LE(box.left, 3);
  EXPECT_GE(box.right, 116);
}

class GameClockTest : public GaugeTest {
 protected:
  void SetUp() override {
    GaugeTest::SetUp();
    niveau = 1;
    form->leniveau();
    form->Timer2->setEnabled(true);
    form->BitBtn5->setEnabled(true);
  }
};

TEST_F(GameClockTest, EachTickAdvancesTheGaugeAndRedrawsTheScore) {
  score = 7;
  form->Timer2->tick();
  form->Timer2->tick();
  EXPECT_EQ(progression, 2);
  EXPECT_EQ(at(60, 412), barRed);
  EXPECT_EQ(at(60, 411), purple);
  EXPECT_GE(ink().right, 0);  // the score is on it
  for (int i = 0; i < 97; ++i) form->Timer2->tick();
  EXPECT_EQ(progression, 99);
  EXPECT_TRUE(form->Timer2->enabled());
  EXPECT_TRUE(form->Edit1->enabled());
  EXPECT_TRUE(presenter.messages.empty());
  EXPECT_FALSE(form->Fini->visible());
}

TEST_F(GameClockTest, HundredthTickEndsTheGameInOrder) {
  score = 12;
  progression = 99;
  // The pause after a right answer is running: its exercise must never come.
  form->Timer3->setEnabled(true);
  const std::string shownBefore = form->Edit9->text();

  bool checkedWhileOpen = false;
  presenter.whileMessageOpen = [&](const std::string&) {
    checkedWhileOpen = true;
    EXPECT_FALSE(form->Timer2->enabled());
    EXPECT_FALSE(form->Timer3->enabled());
    EXPECT_FALSE(form->Edit1->enabled());
    EXPECT_FALSE(form->BitBtn5->enabled());
    EXPECT_FALSE(form->Fini->visible());  // only once the message is closed
    // The gauge is already full, with the final score on it.
    EXPECT_EQ(at(60, 2), barRed);
    EXPECT_GE(ink().right, 0);
  };
  form->Timer2->tick();

  EXPECT_TRUE(checkedWhileOpen);
  EXPECT_EQ(presenter.messages, std::vector<std::string>{"C'est fini pour cette fois."});
  EXPECT_TRUE(form->Fini->visible());
  EXPECT_EQ(progression, 100);
  form->Timer3->tick();  // a stopped timer brings nothing
  EXPECT_EQ(form->Edit9->text(), shownBefore);
  // The boxes of the Z stay enabled.
  for (widgets::Edit* z : {form->Edit3, form->Edit4, form->Edit6, form->Edit7, form->Edit8})
    EXPECT_TRUE(z->enabled());
  // A stopped clock ticks no more.
  form->Timer2->tick();
  EXPECT_EQ(progression, 100);
}

}  // namespace
