/*
 * Writes a report output so that it appears whole or not at all, and keeps parts of it on disk
 * until they can be appended. For a real path, OutputFile writes into a hidden file with a unique
 * name beside the target, and commit() flushes it, syncs it to disk and renames it over the
 * target. "-" goes straight to stdout. After the first failed write, later writes are dropped and
 * the saved errno is reported by commit(). Spool is an unnamed scratch file in the same folder as
 * its output; copyTo() rewinds it and appends its contents to an OutputFile.
 */
#include "bilan/output_file.h"

#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace bilan {

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
  if (isStandardOutput()) {
    stream_ = stdout;
    return;
  }
  gchar* directory = g_path_get_dirname(path_.c_str());
  gchar* base = g_path_get_basename(path_.c_str());
  // "/srv/x/bilan.html" gives "/srv/x/.bilan.html.XXXXXX": the same folder as the target, so the
  // rename at commit stays within one filesystem.
  temporary_ = std::string(directory) + "/." + base + ".XXXXXX";
  g_free(directory);
  g_free(base);
  // g_mkstemp_full rewrites the XXXXXX in temporary_'s own buffer, so temporary_ then holds the
  // real name.
  const int fd = g_mkstemp_full(temporary_.data(), O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) {
    const int error = errno;
    temporary_.clear();
    throw std::runtime_error("impossible d'écrire « " + path_ + " » : " + g_strerror(error));
  }
  // The finished file gets the usual permissions (0666 less the umask), not 0600.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  stream_ = fdopen(fd, "w");
  if (!stream_) {
    const int error = errno;
    close(fd);
    // A constructor that throws never runs the destructor, so the temporary file is removed here.
    g_unlink(temporary_.c_str());
    temporary_.clear();
    throw std::runtime_error("impossible d'écrire « " + path_ + " » : " + g_strerror(error));
  }
}

OutputFile::~OutputFile() {
  if (temporary_.empty()) return;  // standard output, or committed
  if (stream_) std::fclose(stream_);
  g_unlink(temporary_.c_str());
}

void OutputFile::write(std::string_view data) {
  // Only the first failure's errno is kept; it is reported at commit.
  if (failed_ || data.empty()) return;
  if (std::fwrite(data.data(), 1, data.size(), stream_) != data.size()) {
    failed_ = true;
    error_ = errno;
  }
}

void OutputFile::fail(const std::string& what, int error) {
  throw std::runtime_error(what + " « " + path_ + " » : " + (error ? g_strerror(error) : "erreur d'écriture"));
}

void OutputFile::commit() {
  if (isStandardOutput()) {
    // Nothing is renamed for standard output; an earlier write error is reported before a flush
    // error.
    if (failed_ || std::fflush(stdout) != 0) fail("écriture impossible sur", failed_ ? error_ : errno);
    return;
  }
  if (failed_) fail("écriture impossible dans", error_);
  // The data is synced before the rename, so the name never points at a file whose content has not
  // reached the disk.
  if (std::fflush(stream_) != 0 || fsync(fileno(stream_)) != 0) fail("écriture impossible dans", errno);
  std::FILE* stream = stream_;
  // Cleared before fclose, so a throw from here on leaves the destructor only unlinking, not
  // closing again.
  stream_ = nullptr;
  if (std::fclose(stream) != 0) fail("écriture impossible dans", errno);
  // If the rename fails, temporary_ is still set and the destructor removes the file.
  if (g_rename(temporary_.c_str(), path_.c_str()) != 0) fail("impossible de remplacer", errno);
  temporary_.clear();
}

std::string OutputFile::folder() const {
  if (isStandardOutput()) return g_get_tmp_dir();
  gchar* directory = g_path_get_dirname(path_.c_str());
  std::string out = directory;
  g_free(directory);
  return out;
}

Spool::Spool(const OutputFile& besides) {
  // The spool goes beside its output, in a folder already known to be writable.
  std::string name = besides.folder() + "/.zedix-bilan-XXXXXX";
  const int fd = g_mkstemp_full(name.data(), O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) {
    const int error = errno;
    throw std::runtime_error("impossible d'écrire dans « " + besides.folder() + " » : " + g_strerror(error));
  }
  g_unlink(name.c_str());  // nameless from now on: nothing is left behind, whatever happens
  stream_ = fdopen(fd, "w+");
  if (!stream_) {
    const int error = errno;
    close(fd);
    throw std::runtime_error(std::string("impossible d'écrire un fichier de travail : ") + g_strerror(error));
  }
}

Spool::~Spool() {
  if (stream_) std::fclose(stream_);
}

void Spool::write(std::string_view data) {
  if (failed_ || data.empty()) return;
  if (std::fwrite(data.data(), 1, data.size(), stream_) != data.size()) {
    failed_ = true;
    error_ = errno;
  }
}

void Spool::copyTo(OutputFile& out) {
  // The flush moves buffered data into the file before the rewind, so the reads see all of it.
  if (!failed_ && (std::fflush(stream_) != 0 || std::fseek(stream_, 0, SEEK_SET) != 0)) {
    failed_ = true;
    error_ = errno;
  }
  if (failed_)
    throw std::runtime_error(std::string("écriture impossible dans un fichier de travail : ") +
                             (error_ ? g_strerror(error_) : "erreur d'écriture"));
  char buffer[65536];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, stream_)) > 0) out.write(std::string_view(buffer, got));
  if (std::ferror(stream_)) throw std::runtime_error("lecture impossible d'un fichier de travail");
}

}  // namespace bilan
