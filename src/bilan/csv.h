#pragma once
// CSV for French spreadsheets: UTF-8 with a byte-order mark (so the spreadsheet
// does not guess another encoding), ";" between fields (the comma is the decimal
// mark), lines ended by CR LF and fields quoted as RFC 4180 says.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "bilan/pupil_report.h"
#include "bilan/report_table.h"

namespace bilan {

inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A field as written: quoted, with its quotes doubled, when it holds ";", a quote,
// a line break or surrounding spaces; as it is otherwise. Text made valid UTF-8.
std::string csvField(std::string_view text);
std::string csvRecord(const std::vector<std::string>& fields);

// The class table, written as the pupils are read: the header (with the
// byte-order mark), then one record per pupil, then the class.
std::string pupilsCsvHeader();

// The per-game table, written as the games are read.
std::string gamesCsvHeader();  // with the byte-order mark
// pupilField: csvField of the pupil's name, made once for all the pupil's games.
void appendGameCsvRecord(std::string& out, std::string_view pupilField, const Game& game);

}  // namespace bilan
