#include "io/recorder/DmxRecorder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace qzt {
namespace {

uint32_t SteadyMs() {
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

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

DmxRecorder::DmxRecorder(int periodMs, MsClock clock)
    : clock_(clock ? std::move(clock) : MsClock(SteadyMs)), periodMs_(periodMs > 0 ? periodMs : 20) {
  startMs_ = clock_();
}

DmxRecorder::~DmxRecorder() { CloseRecorder(); }

uint32_t DmxRecorder::NowMs() const { return clock_(); }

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
      h.PeriodMs = periodMs_;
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
    h.PeriodMs = periodMs_;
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
  // The periods count from the next boundary, also when no step ran for a while before.
  lastTick_ = (NowMs() - startMs_) / static_cast<uint32_t>(periodMs_);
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

void DmxRecorder::RecorderStep(uint8_t* out) {
  std::lock_guard<std::mutex> lock(mutex_);
  const uint32_t ticks = (NowMs() - startMs_) / static_cast<uint32_t>(periodMs_);
  const uint32_t n = ticks - lastTick_;
  lastTick_ = ticks;
  if (fd_ >= 0 && recording_.load()) {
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
    for (uint32_t i = 0; i < n; ++i) {
      const int32_t frame = currentFrame_.load();
      // A full disk ends nothing: the frames that reached the file stay playable.
      WriteAllAt(fd_, input_.data(), size,
                 static_cast<off_t>(kDmxHdrHeaderSize) + static_cast<off_t>(frame) * frameSize_);
      currentFrame_.store(frame + 1);
    }
    if (n > 0) std::memcpy(out, input_.data(), 512);
    return;
  }
  if (fd_ >= 0 && playing_.load() && n > 0) {
    // Frame k of a play is shown in the k-th period after it started; a late step skips
    // the frames of the periods it missed.
    int32_t frame = currentFrame_.load() + static_cast<int32_t>(n);
    const std::size_t size = static_cast<std::size_t>(frameSize_);
    uint8_t* buffer = playback_.data();
    std::array<uint8_t, kDmxHdrMaxFrameSize> next;
    const std::size_t got = ReadAt(
        fd_, next.data(), size,
        static_cast<off_t>(kDmxHdrHeaderSize) + static_cast<off_t>(frame - 1) * frameSize_);
    if (got == size) {
      std::memcpy(buffer, next.data(), size);
      currentFrame_.store(frame);
    } else {
      // The end of the file: the last whole frame stays. A late step that jumped past it
      // still shows it, so a play always ends on the recording's own last look.
      struct stat st{};
      if (::fstat(fd_, &st) == 0 && st.st_size > static_cast<off_t>(kDmxHdrHeaderSize)) {
        const int32_t whole = static_cast<int32_t>(
            (st.st_size - static_cast<off_t>(kDmxHdrHeaderSize)) / frameSize_);
        if (whole > 0 && currentFrame_.load() < whole &&
            ReadAt(fd_, next.data(), size,
                   static_cast<off_t>(kDmxHdrHeaderSize) +
                       static_cast<off_t>(whole - 1) * frameSize_) == size) {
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
  }
  std::memcpy(out, playback_.data(), 512);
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
