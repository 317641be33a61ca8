#pragma once
// A data-set file opened for one load or one in-place update, closed when it goes out of
// scope. Reads land straight in the tables: no buffer and no allocation per record.
#include <cstddef>
#include <string>

#include "util/FileIo.h"

namespace qzt {

class DataSetRawFile {
 public:
  enum class Mode { Read, Update };  // "rb" and "r+b": both need an existing file
  DataSetRawFile(const std::string& path, Mode mode);
  ~DataSetRawFile();
  DataSetRawFile(const DataSetRawFile&) = delete;
  DataSetRawFile& operator=(const DataSetRawFile&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  // Why the file did not open: missing, or there but unreadable.
  const FileProblem& Problem() const { return problem_; }
  // Reads up to `size` bytes at the current position; returns how many arrived.
  std::size_t Read(void* dst, std::size_t size);
  // Reads up to `size` bytes at `offset` without moving the position.
  std::size_t ReadAt(void* dst, std::size_t size, std::size_t offset);
  // Writes all `size` bytes at `offset`; false unless every byte was written.
  bool WriteAt(const void* src, std::size_t size, std::size_t offset);

 private:
  int fd_ = -1;
  FileProblem problem_;
};

}  // namespace qzt
