#pragma once
// The date of a result line, and the calendar both programs check dates against.
#include <ctime>
#include <string>

// The date of a result line: day-month-two-digit year, no leading zeros on the day
// or the month (7-1-10), whatever the locale says.
std::string resultDate(const std::tm& date);
std::string todayResultDate();

// The Gregorian calendar: leap years, and the days of a month (1 to 12) in a year.
bool isLeapYear(int year);
int daysInMonth(int month, int year);
