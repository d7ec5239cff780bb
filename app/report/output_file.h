// A file the program writes on request (the report, the map). It is created beside its final path before
// the analysis starts, so that a path that cannot be written is found at once, and renamed into place only
// when complete, so that nothing half-written is ever left. "-" stands for standard output.
#pragma once

#include <string>

namespace quorva {

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();  // removes the temporary file unless it was committed

  // Creates the temporary file, or, for "-", takes standard output for this file and sends everything
  // else the program prints there nowhere. On failure `error` reads "cannot write 'PATH': reason".
  bool open(const std::string& path, std::string& error);

  // The file to write into by name (not for standard output).
  const std::string& temporary_path() const { return temporary_; }
  bool is_standard_output() const { return stdout_fd_ >= 0; }

  // Writes `bytes` (the whole content) and puts the file in place.
  bool write_and_commit(const std::string& bytes, std::string& error);
  // Puts the temporary file, written by name, in place.
  bool commit(std::string& error);

 private:
  bool failed(std::string& error) const;

  std::string path_;
  std::string temporary_;
  int fd_ = -1;         // the temporary file
  int stdout_fd_ = -1;  // standard output as it was, for "-"
};

}  // namespace quorva
