#include "bilan/class_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "players/file_descriptor.h"
#include "players/file_io.h"
#include "players/game_files.h"
#include "rules/player_file.h"
#include "players/pupil_list.h"

namespace bilan {

std::vector<std::string> pupilNames(const std::string& directory) {
  std::vector<std::string> names = listDirectory(directory).others;
  sortPupilNames(names);
  return names;
}

std::string readFailureText(int error) {
  switch (error) {
    case ENOENT: return "fichier disparu pendant la lecture";
    case EACCES:
    case EPERM: return "lecture refusée (droits d'accès)";
    case ELOOP: return "lien symbolique en boucle";
    case ENXIO: return "ce n'est pas un fichier ordinaire (tube, périphérique ou socket)";  // a socket
    case ENAMETOOLONG: return "nom trop long";
    case EIO: return "erreur de lecture du disque";
    case EMFILE:
    case ENFILE: return "trop de fichiers ouverts";
    case ENOMEM: return "mémoire insuffisante";
    default: return std::string("lecture impossible (") + std::strerror(error) + ")";
  }
}

namespace {

std::string sizeText(std::uint64_t bytes) {
  return bytes >= (1u << 20) ? std::to_string(bytes >> 20) + " Mo" : std::to_string(bytes >> 10) + " ko";
}

// A file that fails part-way shows only its reason: half a summary would mislead.
// (The games already handed to onGame stay in the per-game export.)
PupilReport failedWhileReading(const std::string& name, std::string problem) {
  PupilReport report;
  report.name = name;
  report.problem = std::move(problem);
  return report;
}

}  // namespace

PupilReport readPupil(const std::string& directory, const std::string& name, std::optional<Date> since,
                      const std::function<void(const Game&)>& onGame, std::uint64_t maxBytes, bool charts) {
  PupilReport report;
  report.name = name;
  // Opened as the pupils' program opens it: only a file of the class folder itself,
  // non-blocking, so that a pipe with no writer returns at once. No O_CREAT, no
  // lock, and O_NOATIME where the owner allows it, so not even the access time moves.
  int fd = openPlayerFile(directory, name, O_NOATIME);
  if (fd < 0 && errno == EPERM) fd = openPlayerFile(directory, name);
  FileDescriptor file(fd);
  if (file.get() < 0) {
    report.gone = errno == ENOENT;
    report.problem = readFailureText(errno);
    return report;
  }
  struct stat info;
  if (fstat(file.get(), &info) != 0) {
    report.problem = readFailureText(errno);
    return report;
  }
  if (S_ISDIR(info.st_mode)) {
    report.problem = "c'est un dossier, pas un fichier";
    return report;
  }
  if (!S_ISREG(info.st_mode)) {
    report.problem = "ce n'est pas un fichier ordinaire (tube, périphérique ou socket)";
    return report;
  }
  const std::string tooLarge = "fichier trop grand (plus de " + sizeText(maxBytes) + ") : ce n'est pas un fichier d'élève";
  if (static_cast<std::uint64_t>(info.st_size) > maxBytes) {
    report.problem = tooLarge;
    return report;
  }

  // The open file stays the old one, whole, when the pupils' program renames a new
  // file over it; one rewritten in place (a folder closed to new files) is read
  // between two writes.
  std::string bytes;
  if (const int error = readSettledFile(file.get(), bytes, maxBytes); error != 0)
    return failedWhileReading(name, error == EFBIG ? tooLarge : "lecture interrompue : " + readFailureText(error));
  addKeptGames(directory, name, bytes);  // the games not yet in the file, from their own files
  PupilParser parser(report, since, onGame, charts);
  LineSplitter splitter;
  auto take = [&parser](std::string_view line) { parser.line(line); };
  splitter.feed(bytes, take);
  splitter.finish(take);
  parser.finish();
  return report;
}

}  // namespace bilan
