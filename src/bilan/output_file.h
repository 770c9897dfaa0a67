#pragma once
// An output of the report, written whole or not at all: into a new file beside the
// target, renamed over it once complete. "-" is standard output, written as it goes.
#include <cstdio>
#include <string>
#include <string_view>

namespace bilan {

class OutputFile {
 public:
  // Creates the temporary file; throws std::runtime_error with a French message.
  explicit OutputFile(std::string path);
  ~OutputFile();  // without commit: the temporary file is removed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void write(std::string_view data);
  // Flushes to disk and renames over the target; throws on failure (nothing left).
  void commit();
  const std::string& path() const { return path_; }
  // Where the spools of this output go: its own folder (the temporary directory
  // for standard output).
  std::string folder() const;
  bool isStandardOutput() const { return path_ == "-"; }

 private:
  [[noreturn]] void fail(const std::string& what, int error);

  std::string path_;
  std::string temporary_;
  std::FILE* stream_{nullptr};
  bool failed_{false};
  int error_{0};
};

// Part of an output held on disk until the parts before it are known (the page's
// table and charts follow its summary): an unnamed file beside the output, so
// memory stays flat however large the class. Gone when destroyed.
class Spool {
 public:
  // Throws std::runtime_error with a French message.
  explicit Spool(const OutputFile& besides);
  ~Spool();
  Spool(const Spool&) = delete;
  Spool& operator=(const Spool&) = delete;

  void write(std::string_view data);
  // Everything written so far, appended to out.
  void copyTo(OutputFile& out);

 private:
  std::FILE* stream_{nullptr};
  bool failed_{false};
  int error_{0};
};

}  // namespace bilan
