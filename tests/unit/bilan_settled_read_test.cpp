// The teacher's report reading a pupil's file that the pupils' program rewrites in
// place at that very moment (a class folder closed to new files): the report sees
// the file before or after a rewrite, never half of each.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bilan/class_folder.h"
#include "rules/dates.h"
#include "rules/lines.h"
#include "rules/player_file.h"
#include "support/headless.h"

namespace {

namespace fs = std::filesystem;

// A writer that rewrites the file in place over and over, as the pupils' program
// does: the new bytes over the old, then the file cut to length, under a write lock.
pid_t startInPlaceWriter(const std::string& path, const std::string& shorter, const std::string& longer) {
  const pid_t child = fork();
  if (child != 0) return child;
  const int fd = open(path.c_str(), O_RDWR);
  for (unsigned round = 0; fd >= 0; ++round) {
    const std::string& content = round % 2 ? longer : shorter;
    struct flock lock {};
    lock.l_whence = SEEK_SET;
    lock.l_type = F_WRLCK;
    fcntl(fd, F_SETLKW, &lock);
    if (pwrite(fd, content.data(), content.size(), 0) != static_cast<ssize_t>(content.size())) _exit(1);
    if (ftruncate(fd, static_cast<off_t>(content.size())) != 0) _exit(1);
    lock.l_type = F_UNLCK;
    fcntl(fd, F_SETLK, &lock);
    usleep(200);  // thousands of rewrites a second: a read without the lock often meets one
  }
  _exit(1);
}

// Every read is whole: the report's shared lock keeps the writer out while it reads.
// (Where locks do not reach, it also reads until two reads agree; that is a best
// effort against a writer caught half-way, which no test can make certain.)
TEST(SettledReadTest, ReportNeverSeesHalfARewrite) {
  testing_support::TempWorkingDirectory workingDirectory;
  fs::create_directories("classe");
  std::string shorter = "Ton niveau :\n2\nTes résultats :\n";
  std::string longer = shorter;
  for (int day = 1; day <= 28; ++day) {
    shorter += resultLine(std::to_string(day) + "-2-10", 2, 50, 109, 3) + "\n";
    longer += resultLine(std::to_string(day) + "-2-10", 2, 50, 109, 3) + "\n";
    longer += resultLine(std::to_string(day) + "-3-10", 2, 50, 109, 11) + "\n";
  }
  {
    std::FILE* out = std::fopen("classe/bob", "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(longer.data(), 1, longer.size(), out);
    std::fclose(out);
  }
  const pid_t writer = startInPlaceWriter("classe/bob", shorter, longer);
  ASSERT_GT(writer, 0);
  int torn = 0, failed = 0;
  for (int read = 0; read < 1000; ++read) {
    const bilan::PupilReport report = bilan::readPupil("classe/", "bob", std::nullopt);
    if (!report.problem.empty()) ++failed;
    if (report.unrecognised != 0 || (report.games != 28 && report.games != 56)) ++torn;
  }
  kill(writer, SIGKILL);
  waitpid(writer, nullptr, 0);
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(torn, 0);
}

}  // namespace
