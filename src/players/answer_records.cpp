#include "players/answer_records.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "players/class_folder.h"
#include "players/file_descriptor.h"
#include "players/file_io.h"
#include "rules/lines.h"

void forEachCheckedExercise(const std::string& directory, const std::string& name,
                            const std::function<void(const CheckedExercise&)>& visit) {
  std::string folder = directory;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  folder += std::string(privateFolderName) + '/' + answerRecordFolderName + '/';
  std::string bytes;
  {
    const int fd = openPlayerFile(folder, name);
    if (fd < 0) {
      if (errno == ENOENT) return;
      failWithFileError(errno);
    }
    const FileDescriptor file(fd);
    if (const int error = readSettledFile(fd, bytes, maxPlayerFileBytes)) failWithFileError(error);
  }
  CheckedExercise check;
  LineSplitter splitter;
  auto take = [&](std::string_view line) {
    if (parseAnswerRecordLine(line, check)) visit(check);
  };
  splitter.feed(bytes, take);
  splitter.finish(take);
}
