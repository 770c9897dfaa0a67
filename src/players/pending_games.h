#pragma once
// Games that were finished but could not be written to the pupil's file (a full
// disk, a file locked too long, a file the account may not write). Each is kept in
// the user's own state folder ($XDG_STATE_HOME/zedix/, by default
// ~/.local/state/zedix/) from the moment its save fails, so that neither the end
// of the program nor its death loses it, and is written to the pupil's file at the
// next save point, or at the next start, that can write it.
#include <cstdint>
#include <string>
#include <vector>

struct PendingGame {
  std::string folder;  // the class folder, as an absolute path with its trailing "/"
  std::string name;    // the pupil's file in it
  std::int32_t level{0};  // the level the file is to hold (it keeps a higher one it holds)
  std::string resultLine;
  // The game's id (32 hexadecimal digits): its game file in the class folder is
  // named by it, so recording it twice (a crash between the recording and the
  // removal of the kept file) finds it there and adds nothing.
  std::string id;
  std::string answers;  // the record of its checks, one line each
};

// A kept game's file is a few hundred bytes; one larger than this, or one that
// cannot be read as a kept game, is set aside (renamed with this suffix, which
// no later start reads) with a message on standard error.
inline constexpr std::uint64_t maxPendingGameBytes = std::uint64_t{1} << 20;
inline constexpr const char* setAsideSuffix = ".ecartee";

// The state folder in use: $XDG_STATE_HOME/zedix/, or ~/.local/state/zedix/.
std::string pendingGamesFolder();

// Keeps a game to be recorded later. Kept in memory as well, when the state
// folder cannot take it. folder may be relative: it is made absolute here. A game
// without an id gets one.
void keepPendingGame(PendingGame game);

// Tries to record every game kept (by this run, or by an earlier one that ended
// first), each under its pupil's lock, added to what the file holds then. Those
// recorded are forgotten; those that still fail stay, silently: their failure was
// reported when it first happened. Returns how many were recorded.
int recordPendingGames();

// The games still waiting, in the order they were kept.
std::vector<PendingGame> pendingGames();

// For tests: forgets the games kept in memory (the state folder stays).
void forgetPendingGamesInMemory();
