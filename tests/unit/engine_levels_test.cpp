// Applying the level table and resetting a game.
#include <gtest/gtest.h>

#include <cstdint>

#include "rules/levels.h"
#include "widgets/canvas.h"
#include "test_support.h"

namespace {

using std::int32_t;

class LevelsTest : public testing_support::FormTest {};

TEST_F(LevelsTest, EachLevelSetsClockAndRange) {
  struct Row {
    int32_t level, period, low, high;
  };
  const Row rows[] = {{1, 3000, 20, 59},  {2, 3000, 40, 99},  {3, 4000, 20, 109}, {4, 4000, 50, 119},
                      {5, 4000, 60, 139}, {6, 4000, 40, 159}, {7, 4000, 50, 199}, {8, 4000, 99, 199},
                      // above 8: lowered to 8, the variable itself too
                      {9, 4000, 99, 199}, {42, 4000, 99, 199}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "niveau " << row.level);
    niveau = row.level;
    form->leniveau();
    EXPECT_EQ(niveau, row.level > 8 ? 8 : row.level);
    EXPECT_EQ(form->Timer2->interval(), row.period);
    EXPECT_EQ(nmin, row.low);
    EXPECT_EQ(nmax, row.high);
    EXPECT_FALSE(form->Timer2->enabled());  // the period only: starting is the caller's
  }
}

TEST_F(LevelsTest, LevelZeroOrBelowKeepsTheSettingsItFinds) {
  // Nothing applied yet in this run: the start values and the timer's default.
  niveau = 0;
  form->leniveau();
  EXPECT_EQ(form->Timer2->interval(), 1000);
  EXPECT_EQ(nmin, 50);
  EXPECT_EQ(nmax, 109);
  EXPECT_EQ(niveau, 0);
  EXPECT_EQ(form->caption(), " Zedix. Tu es null et tu joues au niveau 0.");

  niveau = 2;
  form->leniveau();
  niveau = -3;
  form->leniveau();
  EXPECT_EQ(form->Timer2->interval(), 3000);
  EXPECT_EQ(nmin, 40);
  EXPECT_EQ(nmax, 99);
  EXPECT_EQ(form->caption(), " Zedix. Tu es null et tu joues au niveau -3.");
}

TEST_F(LevelsTest, ResetsTheGameWhateverTheLevel) {
  for (int32_t level : {5, 0}) {
    joueur = "Zoé";
    niveau = level;
    score = 12;
    progression = 77;
    form->Edit1->setEnabled(false);
    form->gauge->canvas().brush.color = 0;
    form->gauge->canvas().rectangle(0, 0, 120, 418);  // a stale picture
    form->leniveau();
    EXPECT_TRUE(form->Edit1->enabled());
    EXPECT_EQ(score, 0);
    EXPECT_EQ(progression, 0);
    EXPECT_EQ(form->caption(), " Zedix. Tu es Zoé et tu joues au niveau " + std::to_string(level) + ".");
    // The gauge is redrawn empty: purple inside the green frame.
    EXPECT_EQ(form->gauge->canvas().pixel(60, 100), 11145386);
    EXPECT_EQ(form->gauge->canvas().pixel(0, 0), 32768);
  }
}

}  // namespace
