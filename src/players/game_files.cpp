#include "players/game_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "players/answer_records.h"
#include "players/class_folder.h"
#include "players/existence.h"
#include "players/file_descriptor.h"
#include "players/file_io.h"
#include "rules/errors.h"
#include "rules/lines.h"
#include "rules/player_file.h"

namespace {

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr std::size_t lineHashLength = 16;
constexpr std::size_t idLength = 32;

bool isHex(std::string_view text, std::size_t length) {
  return text.size() == length &&
         std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// FNV-1a of the result line.
std::uint64_t lineHashValue(std::string_view line) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const unsigned char c : line) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

// The same, as the 16 hexadecimal digits of a game file's name.
std::string lineHash(std::string_view line) {
  const std::uint64_t hash = lineHashValue(line);
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

// A pupil's name that can be a folder's: "", "." and ".." cannot.
bool isFolderName(const std::string& name) { return isPlainFileName(name) && name != "" && name != "." && name != ".."; }

// The pupil's game folder, made when missing and make is set; -1 with errno.
int openGameFolder(int folder, const std::string& name, bool make) {
  if (!isFolderName(name)) {
    errno = EINVAL;
    return -1;
  }
  // One call where it is there (the usual case).
  const std::string path = std::string(privateFolderName) + "/" + gameFolderName + "/" + name;
  const int fd = openat(folder, path.c_str(), folderFlags);
  if (fd >= 0 || errno != ENOENT || !make) return fd;
  FileDescriptor privateFolder(openPrivateFolder(folder));
  if (privateFolder.get() < 0) return -1;
  FileDescriptor games(openOrMakeFolder(privateFolder.get(), gameFolderName));
  if (games.get() < 0) return -1;
  return openOrMakeFolder(games.get(), name.c_str());
}

// The names of an open folder, read with getdents64 from its start (the descriptor
// is a fresh one): no fstat of the folder as fdopendir makes, a round trip less.
std::vector<std::string> namesIn(int fd) {
  struct LinuxDirent64 {
    ino64_t d_ino;
    off64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[1];
  };
  std::vector<std::string> names;
  alignas(8) char buffer[32768];
  for (;;) {
    const long got = syscall(SYS_getdents64, fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return names;
    for (long at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const LinuxDirent64*>(buffer + at);
      const std::string_view entryName(entry->d_name);
      if (entryName != "." && entryName != "..") names.emplace_back(entryName);
      at += entry->d_reclen;
    }
  }
}

// A file of the folder, whole, up to maxGameFileBytes; nullopt when it cannot be
// read or is larger.
std::optional<std::string> readSmallFile(int folder, const std::string& name,
                                         std::uint64_t maxBytes = maxGameFileBytes) {
  FileDescriptor fd(openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) return std::nullopt;
  std::string text(8192, '\0');
  std::size_t size = 0;
  for (;;) {
    if (size == text.size()) {
      if (text.size() > maxBytes) return std::nullopt;
      text.resize(2 * text.size());
    }
    const std::size_t asked = text.size() - size;
    const ssize_t got = pread(fd.get(), text.data() + size, asked, static_cast<off_t>(size));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    size += static_cast<std::size_t>(got);
    if (got == 0 || static_cast<std::size_t>(got) < asked) break;
  }
  if (size > maxBytes) return std::nullopt;
  text.resize(size);
  return text;
}

// The tallies a record batch opens with, read from its head only; false when it
// has none or they cannot be read whole (the batch is then read as lines).
bool readBatchTallies(int folder, const std::string& name, std::vector<GameTally>& tallies) {
  FileDescriptor fd(openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) return false;
  // Kept from one batch to the next: a report reads one for every pupil.
  static thread_local std::string head;
  std::size_t size = 0;
  bool atEnd = false;
  // More of the head: up to `want` bytes in all, or twice what is held; false at
  // the end of the file.
  const auto readMore = [&](std::size_t want = 0) {
    if (atEnd || size >= maxGameFileBytes) return false;
    const std::size_t room = std::min<std::size_t>(std::max<std::size_t>({want, size == 0 ? 32768 : 2 * size}),
                                                   maxGameFileBytes);
    if (head.size() < room) head.resize(room);
    for (;;) {
      const std::size_t asked = room - size;
      const ssize_t got = pread(fd.get(), head.data() + size, asked, static_cast<off_t>(size));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return false;
      size += static_cast<std::size_t>(got);
      atEnd = static_cast<std::size_t>(got) < asked;
      return got > 0;
    }
  };
  std::size_t at = 0;
  // The next whole line (with its line feed), or false.
  const auto nextLine = [&](std::string_view& line) {
    for (;;) {
      const std::size_t end = std::string_view(head.data(), size).find('\n', at);
      if (end != std::string_view::npos) {
        line = std::string_view(head.data() + at, end + 1 - at);
        at = end + 1;
        return true;
      }
      if (!readMore()) return false;
    }
  };
  std::string_view line;
  std::size_t count = 0;
  // No more tallies than the batch's bound could hold: a spoilt count allocates nothing.
  constexpr std::size_t shortestTallyLine = 56;
  if (!nextLine(line) || !parseTallyHeaderLine(line, count) || count > maxGameFileBytes / shortestTallyLine)
    return false;
  // A longer head in one more read: a line is some 60 bytes.
  if (size - at < count * 64) readMore(at + count * 64 + 64);
  tallies.resize(count);
  for (GameTally& tally : tallies)
    if (!nextLine(line) || !parseGameTallyLine(line, tally)) return false;
  return true;
}

struct GameFileName {
  std::string_view hash;
  std::string_view id;
};

std::optional<GameFileName> parseGameFileName(std::string_view name) {
  const std::size_t prefix = std::strlen(gameFilePrefix);
  if (name.size() != prefix + lineHashLength + 1 + idLength || name.substr(0, prefix) != gameFilePrefix ||
      name[prefix + lineHashLength] != '.')
    return std::nullopt;
  GameFileName parts{name.substr(prefix, lineHashLength), name.substr(prefix + lineHashLength + 1)};
  if (!isHex(parts.hash, lineHashLength) || !isHex(parts.id, idLength)) return std::nullopt;
  return parts;
}

int dateKey(std::string_view line) {
  ResultLineFields fields;
  if (!parseResultLine(line, fields)) return 0;
  return fields.year * 10000 + fields.month * 100 + fields.day;
}

// The games the union must add to `lines` (what the pupil's file holds, as a
// multiset): those of every game file whose line the file holds fewer times than
// the game files carry it. Only those game files are read. own, when listed, is
// taken from memory.
struct KeptGames {
  std::vector<FinishedGame> games;  // in the order of their dates
  bool ownListed{false};
  // When some are to be added: every game file's game, to put the games back in
  // the order they were played.
  std::vector<FinishedGame> all;
};

bool playedBefore(const FinishedGame& a, const FinishedGame& b) {
  const int dateA = dateKey(a.resultLine), dateB = dateKey(b.resultLine);
  return dateA != dateB ? dateA < dateB : a.written < b.written;
}

// The lines of content that are the games' lines, put in the order the games
// were played (by their date, then the time their writer gave them), in the
// places these lines hold: a game that a late writer dropped and a save put back
// goes back among the games of its time, not after those recorded since. The
// other lines (games whose files are gone, anything else) stay where they are.
std::string inPlayedOrder(const std::string& content, std::vector<FinishedGame> games) {
  std::stable_sort(games.begin(), games.end(), playedBefore);
  std::vector<std::string_view> lines = splitLines(content);
  std::unordered_map<std::string_view, std::size_t> left;
  for (const FinishedGame& game : games) ++left[game.resultLine];
  std::vector<std::size_t> places;
  for (std::size_t i = levelLineIndex + 1; i < lines.size(); ++i) {
    const auto found = left.find(lines[i]);
    if (found != left.end() && found->second > 0) {
      --found->second;
      places.push_back(i);
    }
  }
  if (places.size() != games.size()) return content;
  for (std::size_t k = 0; k < places.size(); ++k) lines[places[k]] = games[k].resultLine;
  std::string ordered;
  ordered.reserve(content.size());
  for (const std::string_view line : lines) {
    ordered += line;
    ordered += '\n';
  }
  return ordered;
}

KeptGames gamesToAdd(int games, const std::vector<std::string>& names, const std::vector<std::string_view>& lines,
                     const std::vector<std::string_view>& loadedLines, const FinishedGame* own, bool ordered) {
  KeptGames result;
  std::unordered_set<std::uint64_t> missing;
  const std::string ownName = own ? gameFileName(*own) : std::string();
  std::unordered_map<std::uint64_t, std::vector<const std::string*>> byHash;
  for (const std::string& name : names) {
    const auto parts = parseGameFileName(name);
    if (!parts) continue;
    if (name == ownName) result.ownListed = true;
    byHash[std::stoull(std::string(parts->hash), nullptr, 16)].push_back(&name);
  }
  if (byHash.empty()) return result;
  // How many times the file holds each game file's line: the larger of what it
  // holds and what was loaded (the merge keeps the loaded lines the file lacks).
  // Only the lines of game files are counted, without a copy of any.
  std::unordered_map<std::uint64_t, std::pair<std::size_t, std::size_t>> counts;
  for (const auto& entry : byHash) counts[entry.first];
  for (std::size_t i = levelLineIndex + 1; i < lines.size(); ++i)
    if (const auto found = counts.find(lineHashValue(lines[i])); found != counts.end()) ++found->second.first;
  for (std::size_t i = levelLineIndex + 1; i < loadedLines.size(); ++i)
    if (const auto found = counts.find(lineHashValue(loadedLines[i])); found != counts.end()) ++found->second.second;
  for (const auto& [hash, group] : byHash) {
    const auto& [onFile, loaded] = counts[hash];
    const std::size_t held = std::max(onFile, loaded);
    if (group.size() <= held) continue;
    missing.insert(hash);
    for (const std::string* name : group) {
      if (*name == ownName) {
        result.games.push_back(*own);
        result.games.back().written = INT64_MAX;  // after the others of its day
        continue;
      }
      FinishedGame game;
      const std::optional<std::string> text = readSmallFile(games, *name);
      if (text && parseGameFile(*text, game)) result.games.push_back(std::move(game));
    }
  }
  std::stable_sort(result.games.begin(), result.games.end(), playedBefore);
  // Some are put back (rare: a late writer, a stale view): the others are read
  // too, to put them all in the order they were played.
  if (!result.games.empty() && ordered) {
    result.all = result.games;
    for (const auto& [hash, group] : byHash) {
      if (missing.count(hash) != 0) continue;
      for (const std::string* name : group) {
        FinishedGame game;
        if (*name == ownName) {
          game = *own;
          game.written = INT64_MAX;
        } else if (const std::optional<std::string> text = readSmallFile(games, *name); !text || !parseGameFile(*text, game)) {
          continue;
        }
        result.all.push_back(std::move(game));
      }
    }
  }
  return result;
}

std::vector<KeptGame> asKept(const std::vector<FinishedGame>& games) {
  std::vector<KeptGame> kept;
  kept.reserve(games.size());
  for (const FinishedGame& game : games) kept.push_back({game.resultLine, game.level});
  return kept;
}

bool refused(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// The game file being flushed to disk on a thread of its own while the pupil's
// new file is written and flushed: two flushes at once, which a disk's journal
// makes in one commit and a network folder in one round trip's time. finish()
// waits for it (before the rename), raising its failure; the game file is then
// removed, as nothing of the save took place.
class GameFileFlush {
 public:
  GameFileFlush() = default;
  GameFileFlush(const GameFileFlush&) = delete;
  GameFileFlush& operator=(const GameFileFlush&) = delete;
  ~GameFileFlush() {
    if (flusher_.joinable()) flusher_.join();
  }
  void start(int games, std::string name, int fd) {
    games_ = games;
    name_ = std::move(name);
    flusher_ = std::thread([this, fd] {
      int error = fsync(fd) == 0 ? 0 : errno;
      // A network folder may report a failed write only at the close.
      if (close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
      error_ = error;
    });
  }
  void finish() {
    if (!flusher_.joinable()) return;
    flusher_.join();
    if (error_ == 0) return;
    unlinkat(games_, name_.c_str(), 0);
    failWithFileError(error_);
  }

 private:
  std::thread flusher_;
  int games_{-1};
  std::string name_;
  int error_{0};
};

// Writes the game file: made with O_EXCL, written, then flushed and closed by
// flush. False when this account may not make it there (the save goes on without
// it); a failure of the disk raises.
bool writeGameFile(int games, const FinishedGame& game, GameFileFlush& flush) {
  const std::string name = gameFileName(game);
  const int fd = openat(games, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == EEXIST) return true;  // written by an earlier attempt
    if (refused(errno)) return false;
    failWithFileError(errno);
  }
  FinishedGame stamped = game;
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  stamped.written = static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
  const int error = writeAll(fd, gameFileContent(stamped));
  if (error == 0) {
    flush.start(games, name, fd);
    return true;
  }
  close(fd);
  unlinkat(games, name.c_str(), 0);
  failWithFileError(error);
}

}  // namespace

std::string gameFileContent(const FinishedGame& game) {
  std::string text = game.id + " " + std::to_string(game.written) + "\n" + intToStr(game.level) + "\n" + game.resultLine + "\n";
  text += game.answers;
  return text;
}

bool parseGameFile(std::string_view text, FinishedGame& game) {
  const std::vector<std::string_view> lines = splitLines(text);
  if (lines.size() < 3 || lines[0].size() < idLength + 2 || !isHex(lines[0].substr(0, idLength), idLength) ||
      lines[0][idLength] != ' ' || text.back() != '\n')
    return false;
  FinishedGame read;
  const std::string_view when = lines[0].substr(idLength + 1);
  if (when.size() > 19 || !std::all_of(when.begin(), when.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  read.written = std::stoll(std::string(when));
  ResultLineFields fields;
  if (!parseLevelLine(lines[1], read.level) || !parseResultLine(lines[2], fields)) return false;
  read.id = lines[0].substr(0, idLength);
  read.resultLine = lines[2];
  for (std::size_t i = 3; i < lines.size(); ++i) {
    read.answers += lines[i];
    read.answers += '\n';
  }
  game = std::move(read);
  return true;
}

std::string gameFileName(const FinishedGame& game) {
  return gameFilePrefix + lineHash(game.resultLine) + "." + game.id;
}

std::string recordGame(const std::string& directory, const std::string& name, const FinishedGame& game,
                const std::vector<std::string_view>& loadedLines, bool mustExist) {
  if (!isPlainFileName(name)) failWithFileError(ENOENT);
  FileDescriptor folder(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) failWithFileError(errno);
  FileDescriptor games(openGameFolder(folder.get(), name, true));
  if (games.get() < 0) {
    // No game folder this account may use: the file alone, as before.
    const int error = errno;
    if (!refused(error) && error != ENOTDIR && error != ELOOP && error != EINVAL) failWithFileError(error);
    std::string content;
    rewriteFile(directory, name, [&](std::optional<std::string_view> current) {
      if (!current && mustExist) throw EInOutError("File not found");
      content = mergedPlayerFileContent(game.level, loadedLines, current, game.resultLine);
      if (content.size() > maxPlayerFileBytes) failWithFileError(EFBIG);
      return content;
    });
    return content;
  }
  bool written = false;
  std::string result;
  std::size_t gameFiles = 0;
  GameFileFlush flush;
  rewriteFileThrough(directory, folder.get(), name, games.get(), [&](std::optional<std::string_view> current) {
    // The file is gone: the teacher may have taken the pupil away.
    if (!current && mustExist) throw EInOutError("File not found");
    const std::vector<std::string_view> lines = current ? splitLines(*current) : std::vector<std::string_view>();
    const std::vector<std::string> names = namesIn(games.get());
    gameFiles = names.size();
    const KeptGames kept = gamesToAdd(games.get(), names, lines, loadedLines, &game, true);
    // Already there: an earlier attempt wrote it, and it is one of the kept games.
    const bool there = written || kept.ownListed;
    std::string content = unionPlayerFileContent(game.level, loadedLines, current, asKept(kept.games),
                                                 there ? std::string() : game.resultLine);
    if (!kept.all.empty()) {
      std::vector<FinishedGame> all = kept.all;
      if (!there) {
        all.push_back(game);
        all.back().written = INT64_MAX;
      }
      content = inPlayedOrder(content, std::move(all));
    }
    // Refused before anything is written: the game is kept by the caller.
    if (content.size() > maxPlayerFileBytes) failWithFileError(EFBIG);
    if (!there) written = writeGameFile(games.get(), game, flush);
    result = content;
    return content;
  }, [&flush] { flush.finish(); });
  // Now and then (one save in sixteen, by the game's random id), once the pupil
  // has many game files: the old ones folded away.
  if (gameFiles >= foldThreshold && !game.id.empty() && game.id.front() == '0') tidyGameFiles(directory, name);
  return result;
}

void tidyGameFiles(const std::string& directory, const std::string& name) {
  FileDescriptor folder(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) return;
  FileDescriptor games(openGameFolder(folder.get(), name, false));
  if (games.get() < 0) return;
  // The server's time now: that of a file made now. Only the server's times are
  // compared, never this computer's clock with another's.
  struct stat probeInfo;
  {
    const std::string probe = std::string(temporaryPrefix) + newGameId();
    FileDescriptor fd(openat(games.get(), probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (fd.get() < 0) return;
    const bool stamped = fstat(fd.get(), &probeInfo) == 0;
    unlinkat(games.get(), probe.c_str(), 0);
    if (!stamped) return;
  }
  const auto ageInDays = [&](const std::string& entry) -> double {
    struct stat info;
    if (fstatat(games.get(), entry.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return -1;
    return static_cast<double>(probeInfo.st_mtime - info.st_mtime) / 86400.0;
  };
  // What the pupil's file holds: a game file is folded only when the file holds
  // its line as many times as the game files carry it.
  std::string bytes;
  {
    const int fd = openPlayerFile(directory, name);
    if (fd < 0) return;
    FileDescriptor file(fd);
    if (readSettledFile(fd, bytes, maxPlayerFileBytes) != 0) return;
  }
  const std::vector<std::string_view> lines = splitLines(bytes);
  std::unordered_map<std::string, std::size_t> onFile;
  for (std::size_t i = levelLineIndex + 1; i < lines.size(); ++i) ++onFile[lineHash(lines[i])];
  std::unordered_map<std::string, std::vector<std::string>> byHash;
  std::vector<std::string> batches;
  for (const std::string& entry : namesIn(games.get())) {
    if (const auto parts = parseGameFileName(entry)) {
      byHash[std::string(parts->hash)].push_back(entry);
    } else if (entry.rfind(recordBatchPrefix, 0) == 0) {
      batches.push_back(entry);
    } else if (entry.rfind(temporaryPrefix, 0) == 0 && ageInDays(entry) > 1) {
      unlinkat(games.get(), entry.c_str(), 0);  // a crash's, a day ago
    }
  }
  std::vector<std::string> old;
  for (const auto& [hash, group] : byHash) {
    if (group.size() > onFile[hash]) continue;  // not all held: kept, to be put back
    for (const std::string& entry : group)
      if (ageInDays(entry) >= gameFileRetentionDays) old.push_back(entry);
  }
  if (old.empty()) return;
  // The new batch: the batches there and the old games' checks, within the retention.
  const std::time_t now = std::time(nullptr);
  std::tm today{};
  localtime_r(&now, &today);
  // A game's checks are taken from the first file that holds them: two copies may
  // have folded the same game into two batches. The batch opens with the tallies of
  // what it keeps, for the report.
  std::string batch;
  std::vector<GameTally> tallies;
  std::unordered_map<std::string, std::size_t> tallyOf;  // game and day -> index in tallies
  FirstFileOfEachGame once;
  CheckedExercise check;
  auto keepFrom = [&](std::string_view text) {
    once.startFile();
    for (const std::string_view line : splitLines(text)) {
      if (!parseAnswerRecordLine(line, check) || isPastRetention(check.when, today)) continue;
      if (!once.takes(check.game)) continue;
      batch += line;
      batch += '\n';
      const std::string day = check.when.substr(0, 10);
      const auto [place, added] = tallyOf.try_emplace(check.game + '\t' + day, tallies.size());
      if (added) tallies.push_back(GameTally{check.game, day});
      tallies[place->second].add(check);
    }
    once.endFile();
  };
  for (const std::string& entry : batches) {
    const std::optional<std::string> text = readSmallFile(games.get(), entry);
    if (!text) return;
    keepFrom(*text);
  }
  for (const std::string& entry : old) {
    FinishedGame game;
    const std::optional<std::string> text = readSmallFile(games.get(), entry);
    if (!text || !parseGameFile(*text, game)) return;
    keepFrom(game.answers);
  }
  if (!batch.empty() || !batches.empty()) {
    std::string head = tallyHeaderLine(tallies.size());
    for (const GameTally& tally : tallies) head += gameTallyLine(tally);
    batch.insert(0, head);
    const std::string batchName = recordBatchPrefix + newGameId();
    const int fd = openat(games.get(), batchName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return;
    bool ok = writeAll(fd, batch) == 0;
    ok = ok && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (!ok) {
      unlinkat(games.get(), batchName.c_str(), 0);
      return;
    }
  }
  for (const std::string& entry : batches) unlinkat(games.get(), entry.c_str(), 0);
  for (const std::string& entry : old) unlinkat(games.get(), entry.c_str(), 0);
}

void addKeptGames(const std::string& directory, const std::string& name, std::string& bytes) {
  FileDescriptor folder(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) return;
  FileDescriptor games(openGameFolder(folder.get(), name, false));
  if (games.get() < 0) return;
  const std::vector<std::string> names = namesIn(games.get());
  // Most of the time the folder holds record batches only: nothing to add.
  if (std::none_of(names.begin(), names.end(), [](const std::string& n) { return parseGameFileName(n).has_value(); }))
    return;
  const std::vector<std::string_view> lines = splitLines(bytes);
  const KeptGames kept = gamesToAdd(games.get(), names, lines, {}, nullptr, false);
  if (kept.games.empty()) return;
  std::int32_t level = 0;
  if (lines.size() > levelLineIndex && parseLevelLine(lines[levelLineIndex], level)) {
    bytes = unionPlayerFileContent(level, {}, bytes, asKept(kept.games), std::string());
    return;
  }
  // No level to write back: the lines are added as they are.
  if (!bytes.empty() && bytes.back() != '\n') bytes += '\n';
  for (const FinishedGame& game : kept.games) bytes += game.resultLine + "\n";
}

namespace {

struct RecordFile {
  int folder;
  std::string entry;
  std::uint64_t maxBytes;
  bool batch;
  bool last;
};

// The files of a pupil's record, oldest first: the record file of
// ".zedix/reponses/", the batches, the game files.
void forEachRecordFile(const std::string& directory, const std::string& name,
                       const std::function<void(const RecordFile&)>& visit) {
  FileDescriptor folder(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) return;
  FileDescriptor records(-1);
  if (isFolderName(name)) {
    const std::string path = std::string(privateFolderName) + "/" + answerRecordFolderName;
    records = FileDescriptor(openat(folder.get(), path.c_str(), folderFlags));
  }
  FileDescriptor games(openGameFolder(folder.get(), name, false));
  std::vector<std::string> names;
  if (games.get() >= 0) {
    names = namesIn(games.get());
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const std::string& n) {
                                 return n.rfind(recordBatchPrefix, 0) != 0 && !parseGameFileName(n);
                               }),
                names.end());
    std::sort(names.begin(), names.end());
    // The batches first: they hold the older games.
    std::stable_partition(names.begin(), names.end(),
                          [](const std::string& n) { return n.rfind(recordBatchPrefix, 0) == 0; });
  }
  if (records.get() >= 0) visit({records.get(), name, maxPlayerFileBytes, false, names.empty()});
  for (std::size_t i = 0; i < names.size(); ++i)
    visit({games.get(), names[i], maxGameFileBytes, names[i].rfind(recordBatchPrefix, 0) == 0, i + 1 == names.size()});
}

}  // namespace

void forEachKeptRecord(const std::string& directory, const std::string& name,
                       const std::function<void(std::string_view text)>& visit) {
  forEachRecordFile(directory, name, [&](const RecordFile& file) {
    if (const std::optional<std::string> text = readSmallFile(file.folder, file.entry, file.maxBytes)) visit(*text);
  });
}

void forEachKeptTallyOrRecord(const std::string& directory, const std::string& name,
                              const std::function<void(const std::vector<GameTally>& tallies, bool last)>& tallies,
                              const std::function<void(std::string_view text, bool last)>& text) {
  // Kept from one pupil to the next: the room of its strings is used again.
  static thread_local std::vector<GameTally> read;
  forEachRecordFile(directory, name, [&](const RecordFile& file) {
    if (file.batch && readBatchTallies(file.folder, file.entry, read)) {
      tallies(read, file.last);
    } else if (const std::optional<std::string> whole = readSmallFile(file.folder, file.entry, file.maxBytes)) {
      text(*whole, file.last);
    }
  });
}

void eraseRecordsOfRemovedPupils(const std::string& directory) {
  FileDescriptor folder(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) return;
  const auto gone = [&](const std::string& pupil) {
    struct stat info;
    return fstatat(folder.get(), pupil.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
  };
  FileDescriptor records(
      openat(folder.get(), (std::string(privateFolderName) + "/" + answerRecordFolderName).c_str(), folderFlags));
  if (records.get() >= 0)
    for (const std::string& pupil : namesIn(records.get()))
      if (gone(pupil)) unlinkat(records.get(), pupil.c_str(), 0);
  FileDescriptor games(openat(folder.get(), (std::string(privateFolderName) + "/" + gameFolderName).c_str(), folderFlags));
  if (games.get() < 0) return;
  for (const std::string& pupil : namesIn(games.get())) {
    struct stat info;
    if (fstatat(folder.get(), pupil.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT) continue;
    FileDescriptor kept(openat(games.get(), pupil.c_str(), folderFlags));
    if (kept.get() < 0) continue;
    for (const std::string& entry : namesIn(kept.get())) unlinkat(kept.get(), entry.c_str(), 0);
    unlinkat(games.get(), pupil.c_str(), AT_REMOVEDIR);
  }
}
