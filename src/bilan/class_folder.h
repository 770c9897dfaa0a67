#pragma once
// Reading a class folder without touching it: the pupils as the entry screen lists
// them, and each pupil's file read once, from one open to its end.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bilan/pupil_report.h"
#include "players/file_io.h"

namespace bilan {

// A pupil's file is a few kilobytes a year; anything past this is not one. The
// pupils' program refuses the same files.
constexpr std::uint64_t kMaxPupilFileBytes = maxPlayerFileBytes;

// The pupils of a folder (its entries that are not directories), in the order of
// the entry screen: letter case ignored, by the collation of the current locale.
std::vector<std::string> pupilNames(const std::string& directory);

// Reads the pupil's file `directory` + name once, without waiting on it (a pipe
// with no writer) and without creating, locking or changing anything. A file that
// is not a regular file, is larger than maxBytes or cannot be read gets its reason
// in report.problem; counted games go to onGame as they are read. A file gone
// between the listing and the open is marked gone: the pupils' program's own
// temporary file, renamed over a pupil's file meanwhile, is not a pupil.
// charts: group the games by week and month for the page's charts.
PupilReport readPupil(const std::string& directory, const std::string& name, std::optional<Date> since,
                      const std::function<void(const Game&)>& onGame = {},
                      std::uint64_t maxBytes = kMaxPupilFileBytes, bool charts = true);

// The reason for an errno value, in plain French.
std::string readFailureText(int error);

}  // namespace bilan
