// Drawing exercises: the pure rules fed with chosen r values, and proposer putting
// the exercise on the Z.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <set>
#include <vector>

#include "engine/draw.h"
#include "rules/levels.h"
#include "test_support.h"

namespace {

using std::int32_t;

// Hands out r values in turn and records the ranges asked for.
struct ScriptedR {
  explicit ScriptedR(std::vector<int32_t> given = {}) : values(std::move(given)) {}

  std::vector<int32_t> values;
  std::size_t next{0};
  std::vector<int32_t> ranges;

  int32_t operator()(int32_t range) {
    ranges.push_back(range);
    return values.at(next++);
  }
};

// The r that makes (r + compteur) mod (nmax + 1) come out as the wanted number.
int32_t rFor(int32_t wanted, int32_t compteurValue, int32_t nmaxValue) {
  const int32_t modulus = nmaxValue + 1;
  return ((wanted - compteurValue) % modulus + modulus) % modulus;
}

TEST(AdmissibleNumbers, CountPerLevelMatchesTheTable) {
  // Before the ring bars any: numbers of the range not ending in 0 or 9.
  const int32_t expected[] = {32, 48, 72, 56, 64, 96, 120, 80};
  for (const LevelRow& row : levelTable) {
    int32_t count = 0;
    for (int32_t n = 0; n <= row.nmax; ++n) count += admissible(n, row.nmin, false) ? 1 : 0;
    EXPECT_EQ(count, expected[row.niveau - 1]) << "level " << row.niveau;
  }
  EXPECT_FALSE(admissible(99, 99, false));  // level 8: 99 is in range but ends in 9
  EXPECT_TRUE(admissible(101, 99, false));
  EXPECT_FALSE(admissible(101, 99, true));
}

TEST(DrawArrival, RejectsUntilAdmissibleAndFoldsWithCompteur) {
  // Level 3, compteur 1234: (r + 1234) mod 110.
  const Historique ring{81, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  auto recent = [&ring](int32_t n) { return inHistorique(ring, n); };
  ScriptedR r({rFor(40, 1234, 109), rFor(39, 1234, 109), rFor(15, 1234, 109), rFor(81, 1234, 109), 110,
               rFor(82, 1234, 109)});
  // 110 folds onto 1234 mod 110 = 24, like r = 0: the one value that comes twice.
  ASSERT_EQ(1234 % 110, 24);
  const ArrivalDraw draw = drawArrival(1234, 20, 109, recent, std::ref(r));
  EXPECT_EQ(draw.tirage, 24);
  EXPECT_EQ(draw.attempts, 5);
  EXPECT_EQ(r.ranges, std::vector<int32_t>(5, 111));  // nmax + 2 values of r
}

TEST(DrawArrival, ZerosOfAFreshRingBarNothing) {
  const Historique ring{};
  // 0 is never admissible anyway; a first candidate that is admissible is taken.
  ScriptedR r({rFor(21, 0, 59)});
  const ArrivalDraw draw = drawArrival(0, 20, 59, [&ring](int32_t n) { return inHistorique(ring, n); }, std::ref(r));
  EXPECT_EQ(draw.tirage, 21);
  EXPECT_EQ(draw.attempts, 1);
}

class ProposerTest : public testing_support::FormTest {
 protected:
  void useLevel(int32_t level) {
    niveau = level;
    form->leniveau();
  }
  void feed(std::vector<int32_t> values) {
    scripted = ScriptedR(std::move(values));
    setRandomSource(std::ref(scripted));
  }
  std::string text(int n) { return form->get<widgets::Edit>("Edit" + std::to_string(n)).text(); }

  ScriptedR scripted;
};

TEST_F(ProposerTest, WorkedExamplesShowTheExercise) {
  struct Case {
    int32_t level, compteurValue, drawn, depart, arrivee;
  };
  const Case cases[] = {
      {3, 1234, 81, 48, 81},  // the worked example: r = 57 out of 0 to 110
      {1, 1237, 57, 27, 52},  // exchange 2 and 7; the ring keeps 57
      {1, 1237, 25, 15, 22},  // step 6 gives 10: plus 2, then exchange
      {1, 1237, 33, 14, 33},  // equal digits: plus 1
      {1, 1234, 48, 29, 48},  // 28 against 48 gives 29
      {1, 1235, 21, 4, 21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "compteur " << c.compteurValue << ", drawn " << c.drawn);
    useLevel(c.level);
    compteur = c.compteurValue;
    const int32_t slot = indexHisto;
    feed({rFor(c.drawn, c.compteurValue, nmax)});
    form->proposer();

    EXPECT_EQ(tirage, c.drawn);
    EXPECT_EQ(historique[static_cast<std::size_t>(slot)], c.drawn);
    EXPECT_EQ(indexHisto, (slot + 1) % 11);
    EXPECT_EQ(depart, c.depart);
    EXPECT_EQ(arrivee, c.arrivee);
    EXPECT_EQ(difference, c.arrivee - c.depart);
    EXPECT_EQ(text(9), std::to_string(c.depart));
    EXPECT_EQ(text(5), std::to_string(c.arrivee));
    const std::string expected =
        "Combien pour aller de " + std::to_string(c.depart) + " à " + std::to_string(c.arrivee) + " ?  Réponse : ";
    EXPECT_EQ(question, expected);
    EXPECT_EQ(form->Label2->caption(), expected);
    EXPECT_EQ(scripted.ranges, std::vector<int32_t>{nmax + 2});
  }
}

TEST_F(ProposerTest, ResetsTheBoxesForTheNewExercise) {
  useLevel(1);
  for (int n : {3, 4, 6, 7, 8}) form->get<widgets::Edit>("Edit" + std::to_string(n)).setText("12");
  for (widgets::Edit* jump : {form->Edit6, form->Edit7, form->Edit8}) jump->setColor(221);
  form->Edit1->setColor(221);
  form->Edit1->setText("5");
  form->Edit1->setEnabled(false);
  trouve = 1;
  form->Edit3->setFocus();

  feed({rFor(57, compteur, nmax)});
  form->proposer();

  for (int n : {3, 4, 6, 7, 8}) EXPECT_EQ(text(n), "0") << "Edit" << n;
  for (widgets::Edit* jump : {form->Edit6, form->Edit7, form->Edit8}) EXPECT_EQ(jump->color(), 16571131);
  EXPECT_EQ(form->Edit1->color(), 16777215);
  EXPECT_TRUE(form->Edit1->enabled());
  EXPECT_EQ(form->Edit1->text(), "0");
  EXPECT_TRUE(form->Edit1->focused());
  EXPECT_EQ(form->Label2->caption(), question);  // the "0" is not shown after it
  EXPECT_EQ(trouve, 0);
  EXPECT_TRUE(form->BitBtn5->enabled());
}

TEST_F(ProposerTest, RingCarriesOverBetweenGames) {
  useLevel(1);
  compteur = 0;
  std::vector<int32_t> drawn;
  for (int32_t n : {21, 22, 23, 24, 25, 26, 27, 28, 31, 32, 33}) {
    feed({rFor(n, compteur, nmax)});
    form->proposer();
    drawn.push_back(tirage);
  }
  // A new game at another level: the first draw still avoids the 11 numbers,
  // while 34, one that the ring does not hold, is taken.
  useLevel(3);
  compteur = 77;
  feed({rFor(21, compteur, nmax), rFor(33, compteur, nmax), rFor(27, compteur, nmax), rFor(34, compteur, nmax)});
  form->proposer();
  EXPECT_EQ(tirage, 34);
  EXPECT_EQ(scripted.next, 4u);
  // The oldest slot was overwritten: 21 is free again for the next draw.
  EXPECT_EQ(historique[0], 34);
  feed({rFor(21, compteur, nmax)});
  form->proposer();
  EXPECT_EQ(tirage, 21);
}

// Many real draws at every level, compteur moving as Timer1 makes it.
TEST_F(ProposerTest, EveryDrawAtEveryLevelKeepsTheRules) {
  seedRandom(20240611u);
  std::mt19937 ticks(7u);
  for (const LevelRow& row : levelTable) {
    SCOPED_TRACE(testing::Message() << "level " << row.niveau);
    useLevel(row.niveau);
    std::vector<int32_t> lastEleven;
    for (int i = 0; i < 2000; ++i) {
      compteur += static_cast<int32_t>(ticks() % 7);
      form->proposer();
      ASSERT_GE(arrivee, row.nmin);
      ASSERT_LE(arrivee, row.nmax);
      ASSERT_NE(arrivee % 10, 0);
      ASSERT_NE(arrivee % 10, 9);
      ASSERT_LT(depart / 10, arrivee / 10) << depart << " to " << arrivee;
      ASSERT_GT(depart % 10, arrivee % 10) << depart << " to " << arrivee;
      ASSERT_GE(difference, 3);
      ASSERT_EQ(difference, arrivee - depart);
      for (int32_t previous : lastEleven) ASSERT_NE(tirage, previous);
      lastEleven.push_back(tirage);
      if (lastEleven.size() > 11) lastEleven.erase(lastEleven.begin());
    }
  }
}

TEST(DrawArrival, AveragesAtMostThreeAttemptsAtEveryLevel) {
  std::mt19937 generator(99u);
  auto uniform = [&generator](int32_t range) { return std::uniform_int_distribution<int32_t>(0, range - 1)(generator); };
  for (const LevelRow& row : levelTable) {
    Historique ring{};
    std::size_t slot = 0;
    std::int64_t attempts = 0;
    int32_t compteurValue = 0;
    constexpr int draws = 50000;
    for (int i = 0; i < draws; ++i) {
      compteurValue += static_cast<int32_t>(generator() % 7);
      const ArrivalDraw draw =
          drawArrival(compteurValue, row.nmin, row.nmax, [&ring](int32_t n) { return inHistorique(ring, n); }, uniform);
      ring[slot] = draw.tirage;
      slot = (slot + 1) % ring.size();
      attempts += draw.attempts;
    }
    EXPECT_LE(static_cast<double>(attempts) / draws, 3.0) << "level " << row.niveau;
  }
}

TEST_F(ProposerTest, PauseDrawsTheNextExerciseOnTheFifthTick) {
  useLevel(1);
  feed({rFor(57, compteur, nmax), rFor(25, compteur, nmax)});
  form->proposer();
  form->Edit1->setEnabled(false);  // as if the menu had left the game meanwhile
  attente = 0;
  form->Timer3->setInterval(100);
  form->Timer3->setEnabled(true);
  for (int i = 1; i <= 4; ++i) {
    form->Timer3->tick();
    EXPECT_EQ(attente, i);
    EXPECT_EQ(tirage, 57);
  }
  form->Timer3->tick();
  EXPECT_EQ(tirage, 25);
  EXPECT_FALSE(form->Timer3->enabled());
  EXPECT_TRUE(form->Edit1->enabled());
  EXPECT_EQ(attente, 5);
}

}  // namespace
