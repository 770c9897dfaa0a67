// The record of checks: its line reads back as written, odd box contents included,
// and anything else is not taken for a check.
#include <gtest/gtest.h>

#include <ctime>

#include "rules/answer_record.h"

namespace {

// A check that parses: the id is 32 lowercase hex digits and the time is written as date "T" time.
// The box figures add up, 3 + 50 + 3 = 56, which is 123 − 67. No step is marked wrong.
CheckedExercise sample() {
  CheckedExercise check;
  check.game = "0123456789abcdef0123456789abcdef";
  check.when = "2026-12-17T10:04:31";
  check.level = 3;
  check.start = 67;
  check.arrival = 123;
  check.boxes = {"70", "120", "3", "50", "3", "56"};
  check.wrong = {false, false, false, false};
  return check;
}

// Only the date fields are set and every other field stays zero. tm_year counts from 1900 and
// tm_mon from 0, so day(2026, 12, 17) holds 126, 11 and 17.
std::tm day(int year, int month, int dayOfMonth) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = dayOfMonth;
  return t;
}

}  // namespace

// Each case swaps in its own boxes and wrong-step flags over the same sample. The third case puts
// a tab, a backslash, a newline and a carriage return into the boxes, so the line must escape them
// all and the parser must undo it.
TEST(AnswerRecord, LinesReadBackAsWritten) {
  struct Case {
    const char* what;
    std::array<std::string, zBoxCount> boxes;
    std::array<bool, zStepCount> wrong;
  };
  const Case cases[] = {
      {"all right", {"70", "120", "3", "50", "3", "56"}, {false, false, false, false}},
      {"first jump and answer wrong", {"70", "120", "4", "50", "3", "57"}, {true, false, false, true}},
      {"empty and pasted boxes", {"", "1\t2", "a\\b", "x\ny", "\r", "0"}, {false, true, true, false}},
  };
  for (const Case& c : cases) {
    CheckedExercise check = sample();
    check.boxes = c.boxes;
    check.wrong = c.wrong;
    const std::string line = answerRecordLine(check);
    ASSERT_EQ(line.back(), '\n') << c.what;
    // The first newline must be the last character, so no box content can split the record over
    // two lines.
    EXPECT_EQ(line.find('\n'), line.size() - 1) << c.what << ": one line, whatever the boxes held";
    CheckedExercise back;
    ASSERT_TRUE(parseAnswerRecordLine(line, back)) << c.what << ": " << line;
    EXPECT_EQ(back.game, check.game) << c.what;
    EXPECT_EQ(back.when, check.when) << c.what;
    EXPECT_EQ(back.level, 3) << c.what;
    EXPECT_EQ(back.start, 67) << c.what;
    EXPECT_EQ(back.arrival, 123) << c.what;
    // The boxes must come back exactly as written, the empty first box included.
    EXPECT_EQ(back.boxes, c.boxes) << c.what;
    EXPECT_EQ(back.wrong, c.wrong) << c.what;
  }
}

// The good line is asserted to parse first, so each rejected line below differs from a valid one
// by the single piece that replaced() swaps.
TEST(AnswerRecord, OtherLinesAreNotChecks) {
  const std::string good = answerRecordLine(sample());
  ASSERT_TRUE([&] { CheckedExercise c; return parseAnswerRecordLine(good, c); }());
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string line = good;
    line.replace(line.find(from), from.size(), to);
    return line;
  };
  // These are refused in turn: an empty line, a result line, another record tag, an uppercase or a
  // short id, another date form, a leading zero, a word for a number, three flags instead of four,
  // a flag that is not 0 or 1, an extra field and an unknown escape.
  const std::string bad[] = {
      "",
      "7-1-10 -> Niveau 3. Nombres 20 à 109 : 12 point(s).",
      replaced("R1", "R2"),
      replaced("0123456789abcdef0123456789abcdef", "0123456789ABCDEF0123456789abcdef"),
      replaced("0123456789abcdef0123456789abcdef", "0123"),
      replaced("2026-12-17T10:04:31", "17/12/2026"),
      replaced("\t67\t", "\t067\t"),
      replaced("\t67\t", "\tsix\t"),
      replaced("\t0000\n", "\t000\n"),
      replaced("\t0000\n", "\t00x0\n"),
      replaced("\t0000\n", "\t0000\textra\n"),
      replaced("\t56\t", "\t5\\q\t"),
  };
  for (const std::string& line : bad) {
    CheckedExercise check;
    EXPECT_FALSE(parseAnswerRecordLine(line, check)) << line;
  }
}

TEST(AnswerRecord, TalliesReadBackAsWrittenAndNothingElseIsOne) {
  // The fields are id, day, number of checks and one error count per step.
  GameTally tally{"0123456789abcdef0123456789abcdef", "2026-12-17", 12, {3, 0, 1, 2}};
  const std::string line = gameTallyLine(tally);
  // A tally line is "T1" followed by its fields, all separated by tabs and ended by one newline.
  EXPECT_EQ(line, "T1\t0123456789abcdef0123456789abcdef\t2026-12-17\t12\t3\t0\t1\t2\n");
  GameTally read;
  ASSERT_TRUE(parseGameTallyLine(line, read));
  EXPECT_EQ(read.game, tally.game);
  EXPECT_EQ(read.day, tally.day);
  EXPECT_EQ(read.checks, 12u);
  EXPECT_EQ(read.errors, tally.errors);
  std::size_t count = 0;
  // A header line carries the number of tallies that follow, here 300.
  ASSERT_TRUE(parseTallyHeaderLine(tallyHeaderLine(300), count));
  EXPECT_EQ(count, 300u);

  // With one check, 1 at every step is refused. That agrees with stepErrors, which never counts
  // the last step together with an earlier one. 99999999999 lies beyond the 4294967295 that 32
  // bits can hold.
  const char* const notTallies[] = {
      "T1\t0123456789abcdef0123456789abcdef\t2026-12-17\t12\t3\t0\t1",        // a field missing
      "T1\t0123456789abcdef0123456789abcdef\t2026-12-17\t12\t3\t0\t1\t2\t0",  // one too many
      "T2\t0123456789abcdef0123456789abcdef\t2026-12-17\t12\t3\t0\t1\t2",
      "T1\t0123456789ABCDEF0123456789abcdef\t2026-12-17\t12\t3\t0\t1\t2",      // not our id
      "T1\t0123456789abcdef0123456789abcdef\t2026-13-17\t12\t3\t0\t1\t2",      // no such month
      "T1\t0123456789abcdef0123456789abcdef\t2026-12-17T10:00:00\t12\t3\t0\t1\t2",
      "T1\t0123456789abcdef0123456789abcdef\t2026-12-17\t-12\t3\t0\t1\t2",
      "T1\t0123456789abcdef0123456789abcdef\t2026-12-17\t012\t3\t0\t1\t2",
      "T1\t0123456789abcdef0123456789abcdef\t2026-12-17\t0\t0\t0\t0\t0",        // a game without checks
      "T1\t0123456789abcdef0123456789abcdef\t2026-12-17\t1\t1\t1\t1\t1",        // more errors than a check makes
      "T1\t0123456789abcdef0123456789abcdef\t2026-12-17\t99999999999\t3\t0\t1\t2",
  };
  for (const char* text : notTallies) EXPECT_FALSE(parseGameTallyLine(text, read)) << text;
  // A header is refused for an empty or negative count, a space instead of a tab, another tag and
  // an extra field.
  for (const char* text : {"C1\t", "C1\t-1", "C1 3", "C2\t3", "C1\t3\t4"})
    EXPECT_FALSE(parseTallyHeaderLine(text, count)) << text;
}

// A wrong difference counts at the addition only when the jumps were right.
TEST(AnswerRecord, EachCheckCountsItsErrorsOnce) {
  // wrong holds the flags as marked on the check, and counted holds what stepErrors is expected to
  // make of them.
  const struct {
    std::array<bool, zStepCount> wrong, counted;
  } cases[] = {
      {{false, false, false, false}, {false, false, false, false}},
      {{true, false, true, false}, {true, false, true, false}},
      {{false, false, false, true}, {false, false, false, true}},
      {{false, true, false, true}, {false, true, false, false}},
  };
  GameTally tally;
  for (const auto& c : cases) {
    CheckedExercise check = sample();
    check.wrong = c.wrong;
    EXPECT_EQ(stepErrors(check), c.counted);
    tally.add(check);
  }
  EXPECT_EQ(tally.checks, 4u);
  // Summing the counted rows gives 1 at every step. Step 0 and step 2 come from the second case,
  // step 1 from the fourth, and step 3 from the third, since the fourth case's last flag is
  // dropped.
  EXPECT_EQ(tally.errors, (std::array<std::uint32_t, zStepCount>{1, 1, 1, 1}));
}

// From 2025-06-16 to 2026-12-17 is 365 + 183 + 1 = 549 days. The limit sits between that and the
// same day 18 months back, which is kept.
TEST(AnswerRecord, RetentionIsAYearAndAHalf) {
  const std::tm today = day(2026, 12, 17);
  EXPECT_FALSE(isPastRetention("2026-12-17T08:00:00", today));
  EXPECT_FALSE(isPastRetention("2025-06-17T08:00:00", today)) << "18 months ago, day for day, is kept";
  EXPECT_TRUE(isPastRetention("2025-06-16T08:00:00", today)) << "549 days ago";
  EXPECT_TRUE(isPastRetention("2019-01-01T08:00:00", today));
  // A time that cannot be read returns false, so the record is kept rather than purged.
  EXPECT_FALSE(isPastRetention("not a time", today)) << "unreadable times are kept";
}

// Besides the length and two fresh ids differing, the id is fed back through a record line, which
// proves that new ids meet the parser's lowercase-hex rule.
TEST(AnswerRecord, GameIdsAreFreshHex) {
  const std::string a = newGameId(), b = newGameId();
  EXPECT_EQ(a.size(), 32u);
  EXPECT_NE(a, b);
  CheckedExercise check = sample();
  check.game = a;
  CheckedExercise back;
  EXPECT_TRUE(parseAnswerRecordLine(answerRecordLine(check), back));
}
