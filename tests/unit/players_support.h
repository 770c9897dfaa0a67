#pragma once
// Shared by the tests of the player files, the pupil list and the recording.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "players/pending_games.h"
#include "rules/dates.h"
#include "rules/player_file.h"
#include "test_support.h"
#include "widgets/dispatch.h"

namespace players_testing {

inline const std::string dataDirectory = "Eleves/TAVEX/";

inline std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void writeBytes(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

// The lines of a file as a reader that knows nothing of our splitter sees them:
// every ending made a line feed, then cut at line feeds.
inline std::vector<std::string> referenceLines(const std::string& text) {
  std::string unified;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      unified += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      unified += text[i];
    }
  }
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < unified.size()) {
    std::size_t end = unified.find('\n', start);
    if (end == std::string::npos) end = unified.size();
    lines.push_back(unified.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The names in a directory, sorted by their bytes.
inline std::vector<std::string> entriesOf(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Sets the whole locale for a scope; the program takes it from the environment.
class LocaleScope {
 public:
  explicit LocaleScope(const char* name) : previous_(std::setlocale(LC_ALL, nullptr)) {
    ok_ = std::setlocale(LC_ALL, name) != nullptr;
  }
  ~LocaleScope() { std::setlocale(LC_ALL, previous_.c_str()); }
  bool ok() const { return ok_; }

 private:
  std::string previous_;
  bool ok_{false};
};

// Root reads and writes whatever the permissions say, so as root the check runs
// in a child that has given root up; its failures are reported by the child and
// make it exit non-zero. The working directory is opened to the child's user.
template <class Check>
void runWithoutRoot(Check check) {
  if (geteuid() != 0) {
    check();
    return;
  }
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    bool dropped = chmod(".", 0777) == 0 && chmod("Eleves", 0755) == 0 && setgid(65534) == 0 && setuid(65534) == 0;
    if (dropped) check();
    _exit(dropped && !::testing::Test::HasFailure() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the unprivileged check failed (see above)";
}

// The window with its data directory, and the pupil's ways of reaching this code.
class PlayersTest : public testing_support::FormTest {
 protected:
  std::string pupilPath(const std::string& name) const { return dataDirectory + name; }
  void putPupilFile(const std::string& name, const std::string& content) { writeBytes(pupilPath(name), content); }
  std::string pupilFile(const std::string& name) const { return readBytes(pupilPath(name)); }

  // The pupil types or picks a name in the combo box: the change handler loads it.
  void choose(const std::string& name) { form->ComboBox1->userSetText(name); }

  void registerPupil(const std::string& name) {
    form->Edit2->setText(name);
    form->Button5->click();
  }

  // A game ends with this many points, recorded as the end of the clock would.
  void endGame(std::int32_t points) {
    score = points;
    widgets::dispatch([this] { form->sauveResultat(); });
  }

  std::string lastError() const { return presenter.errors.empty() ? std::string() : presenter.errors.back(); }

  // A game of this many points, played at this level, that could not be recorded:
  // the one error report so far, the pupil's file as it was, and the game kept to
  // be recorded later, its level decided.
  void expectNotRecorded(const std::string& error, const std::string& name, const std::string& content,
                         std::int32_t points, std::int32_t level) {
    EXPECT_EQ(presenter.errors, std::vector<std::string>{widgets::errorReportText(error)});
    EXPECT_EQ(pupilFile(name), content);
    EXPECT_EQ(score, 0);
    EXPECT_EQ(niveau, points > 9 ? level + 1 : level);
    const std::vector<PendingGame> pending = pendingGames();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].name, name);
    EXPECT_EQ(pending[0].level, niveau);
    EXPECT_EQ(pending[0].resultLine, resultLine(todayResultDate(), level, nmin, nmax, points));
  }

  // The program started again in the same working directory.
  void startAgain() {
    Form1 = nullptr;
    form.reset();
    resetGameState();
    form = testing_support::createHeadlessWindow();
  }
};

}  // namespace players_testing
