/*
 * Wraps one POSIX descriptor, opened by the constructor and closed by the destructor, in loops
 * that carry on after partial transfers and signals. A failed open leaves the descriptor negative,
 * so reads then return 0 and writes false.
 */
#include "showdata/DataSetRawFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "util/FileIo.h"

namespace qzt {

DataSetRawFile::DataSetRawFile(const std::string& path, Mode mode) {
  // Only a regular file: a folder or a FIFO of that name is no data file.
  fd_ = OpenRegularFile(path, mode == Mode::Read ? O_RDONLY : O_RDWR, &problem_);
}

DataSetRawFile::~DataSetRawFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::size_t DataSetRawFile::Read(void* dst, std::size_t size) {
  if (fd_ < 0) return 0;
  char* p = static_cast<char*>(dst);
  std::size_t got = 0;
  // End of file and a read error both end the loop, so a 100-byte file asked for 227 bytes returns
  // 100.
  while (got < size) {
    ssize_t n = ::read(fd_, p + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

std::size_t DataSetRawFile::ReadAt(void* dst, std::size_t size, std::size_t offset) {
  if (fd_ < 0) return 0;
  char* p = static_cast<char*>(dst);
  std::size_t got = 0;
  while (got < size) {
    ssize_t n = ::pread(fd_, p + got, size - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

bool DataSetRawFile::WriteAt(const void* src, std::size_t size, std::size_t offset) {
  if (fd_ < 0) return false;
  const char* p = static_cast<const char*>(src);
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::pwrite(fd_, p + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    // Bytes already written stay in the file; nothing is rolled back.
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  // Success also needs the flush to disk, so false can follow a complete write.
  return ::fsync(fd_) == 0;
}

}  // namespace qzt
