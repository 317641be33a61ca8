#include "io/recorder/DmxRecorder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qzt {
namespace {

bool WriteAllAt(int fd, const uint8_t* bytes, std::size_t length, off_t offset) {
  while (length > 0) {
    ssize_t n = ::pwrite(fd, bytes, length, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    length -= static_cast<std::size_t>(n);
    offset += n;
  }
  return true;
}

// Reads up to `length` bytes at `offset`; the number read.
std::size_t ReadAt(int fd, uint8_t* bytes, std::size_t length, off_t offset) {
  std::size_t done = 0;
  while (done < length) {
    ssize_t n = ::pread(fd, bytes + done, length - done, offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

}  // namespace

DmxRecorder::~DmxRecorder() { CloseRecorder(); }

std::string DmxRecorder::FileName() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return fileName_;
}

std::string DmxRecorder::Comment() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return comment_;
}

void DmxRecorder::SetComment(const std::string& ansi) {
  std::lock_guard<std::mutex> lock(mutex_);
  comment_ = ansi;
}

std::string DmxRecorder::LastError() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return error_;
}

void DmxRecorder::SetWaitingForData(bool waiting) { waiting_.store(waiting); }

void DmxRecorder::CloseLocked() {
  if (fd_ >= 0) {
    if (recording_.load()) {
      DmxHdrHeader h;
      h.Comment = comment_;
      h.FrameSize = frameSize_;
      h.FrameCount = currentFrame_.load();
      h.PeriodMs = kPeriodMs;
      const auto image = EncodeDmxHdrHeader(h);
      // No fsync here: the engine's step waits for this lock. A header lost with the power
      // still leaves a file that plays every whole frame that reached the disk.
      WriteAllAt(fd_, image.data(), image.size(), 0);
      saved_.store(true);
    }
    ::close(fd_);
    fd_ = -1;
  }
  fileOpen_.store(false);
  recording_.store(false);
  playing_.store(false);
}

bool DmxRecorder::Open(const std::string& path, bool forRecording) {
  saved_.store(false);
  CloseLocked();
  error_.clear();
  if (!path.empty()) fileName_ = path;
  if (fileName_.empty()) {
    error_ = "no file";
    return false;
  }
  if (forRecording) {
    fd_ = ::open(fileName_.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) {
      error_ = fileName_ + ": " + std::strerror(errno);
      return false;
    }
    currentFrame_.store(0);
    frameSize_ = kDmxHdrMinFrameSize;  // one universe
    DmxHdrHeader h;
    h.Comment = comment_.substr(0, kDmxHdrCommentBytes);
    h.FrameSize = frameSize_;
    h.FrameCount = 0;
    h.PeriodMs = kPeriodMs;
    const auto image = EncodeDmxHdrHeader(h);
    if (!WriteAllAt(fd_, image.data(), image.size(), 0)) {
      error_ = fileName_ + ": " + std::strerror(errno);
      ::close(fd_);
      fd_ = -1;
      return false;
    }
  } else {
    fd_ = ::open(fileName_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
      error_ = fileName_ + ": " + std::strerror(errno);
      return false;
    }
    uint8_t image[kDmxHdrHeaderSize];
    DmxHdrHeader h;
    const DmxHdrProblem problem = ParseDmxHdrHeader(image, ReadAt(fd_, image, sizeof image, 0), h);
    if (problem != DmxHdrProblem::None) {
      error_ = fileName_ + ": " + DmxHdrProblemText(problem);
      ::close(fd_);
      fd_ = -1;
      return false;
    }
    comment_ = h.Comment;
    frameSize_ = PlaybackFrameSize(h.FrameSize);
  }
  fileOpen_.store(true);
  return true;
}

bool DmxRecorder::StartRecording(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!Open(path, true)) return false;
  recording_.store(true);
  return true;
}

bool DmxRecorder::StartPlayback(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!Open(path, false)) return false;
  // A file without a single whole frame plays nothing.
  struct stat st {};
  if (::fstat(fd_, &st) != 0 ||
      static_cast<uint64_t>(st.st_size) < kDmxHdrHeaderSize + static_cast<uint64_t>(frameSize_)) {
    error_ = fileName_ + ": no frames";
    CloseLocked();
    return false;
  }
  playing_.store(true);
  playsDone_ = 1;
  currentFrame_.store(0);
  return true;
}

void DmxRecorder::CloseRecorder() {
  std::lock_guard<std::mutex> lock(mutex_);
  CloseLocked();
}

void DmxRecorder::ClearRecorderFrame() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::memset(playback_.data(), 0, static_cast<std::size_t>(frameSize_));
}

void DmxRecorder::StopPlayback() {
  std::lock_guard<std::mutex> lock(mutex_);
  CloseLocked();
  playback_.fill(0);
}

void DmxRecorder::FeedRecorderInput(const uint8_t* levels) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::memcpy(input_.data(), levels, 512);
}

void DmxRecorder::CopyMonitorFrame(uint8_t out[512]) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::memcpy(out, playing_.load() ? playback_.data() : input_.data(), 512);
}

void DmxRecorder::RecorderStep(int frames, uint8_t* out) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (frames < 0) frames = 0;
  if (fd_ >= 0 && recording_.load()) {
    RecordFrames(frames, out);
    return;
  }
  if (fd_ >= 0 && playing_.load() && frames > 0) PlayFrames(frames);
  std::memcpy(out, playback_.data(), 512);
}

void DmxRecorder::RecordFrames(int frames, uint8_t* out) {
  const std::size_t size = static_cast<std::size_t>(frameSize_);
  if (waiting_.load()) {
    bool allZero = true;
    for (std::size_t i = 0; i < size && allZero; ++i) allZero = input_[i] == 0;
    if (allZero) {
      std::memcpy(out, input_.data(), 512);
      return;
    }
    waiting_.store(false);
  }
  for (int i = 0; i < frames; ++i) {
    const int32_t frame = currentFrame_.load();
    // A full disk ends nothing: the frames that reached the file stay playable.
    WriteAllAt(fd_, input_.data(), size,
               static_cast<off_t>(kDmxHdrHeaderSize) + static_cast<off_t>(frame) * frameSize_);
    currentFrame_.store(frame + 1);
  }
  if (frames > 0) std::memcpy(out, input_.data(), 512);
}

void DmxRecorder::PlayFrames(int frames) {
  // Frame k of a play is shown in the k-th engine frame after it started; a step that
  // covers several frames skips to the last of them.
  const int32_t frame = currentFrame_.load() + frames;
  const std::size_t size = static_cast<std::size_t>(frameSize_);
  uint8_t* buffer = playback_.data();
  std::array<uint8_t, kDmxHdrMaxFrameSize> next;
  const std::size_t got = ReadAt(
      fd_, next.data(), size,
      static_cast<off_t>(kDmxHdrHeaderSize) + static_cast<off_t>(frame - 1) * frameSize_);
  if (got == size) {
    std::memcpy(buffer, next.data(), size);
    currentFrame_.store(frame);
    return;
  }
  // The end of the file: the last whole frame stays. A step that jumped past it still
  // shows it, so a play always ends on the recording's own last look.
  struct stat st {};
  if (::fstat(fd_, &st) == 0 && st.st_size > static_cast<off_t>(kDmxHdrHeaderSize)) {
    const int32_t whole = static_cast<int32_t>(
        (st.st_size - static_cast<off_t>(kDmxHdrHeaderSize)) / frameSize_);
    if (whole > 0 && currentFrame_.load() < whole &&
        ReadAt(fd_, next.data(), size,
               static_cast<off_t>(kDmxHdrHeaderSize) + static_cast<off_t>(whole - 1) * frameSize_) ==
            size) {
      std::memcpy(buffer, next.data(), size);
    }
  }
  const int32_t played = playsDone_++;
  const int repeat = repeatCount_.load();
  if (repeat == kRepeatEndless || played < repeat) {
    currentFrame_.store(0);
  } else {
    CloseLocked();
  }
}

}  // namespace qzt

namespace qzt {

bool DmxRecorder::CheckDmxHdrFile(const std::string& path, DmxHdrHeader* header, std::string* why) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (why) *why = path + ": " + std::strerror(errno);
    return false;
  }
  uint8_t image[kDmxHdrHeaderSize];
  DmxHdrHeader h;
  const std::size_t got = ReadAt(fd, image, sizeof image, 0);
  ::close(fd);
  const DmxHdrProblem problem = ParseDmxHdrHeader(image, got, h);
  if (problem != DmxHdrProblem::None) {
    if (why) *why = path + ": " + DmxHdrProblemText(problem);
    return false;
  }
  if (header) *header = h;
  return true;
}

}  // namespace qzt
