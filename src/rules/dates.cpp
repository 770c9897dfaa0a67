/*
 * Formats a date the way result lines show it, and tells leap years and the lengths of months.
 */
#include "rules/dates.h"

#include "rules/errors.h"

std::string resultDate(const std::tm& date) {
  // The added 100 keeps the two-digit year within 0 to 99 even for negative years; 2007 gives 7,
  // written "07".
  const int year = ((date.tm_year + 1900) % 100 + 100) % 100;
  return intToStr(date.tm_mday) + "-" + intToStr(date.tm_mon + 1) + "-" + (year < 10 ? "0" : "") +
         intToStr(year);
}

std::string todayResultDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return resultDate(local);
}

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int month, int year) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}
