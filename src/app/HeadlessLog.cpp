#include "app/HeadlessLog.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <ostream>

namespace qzt {
namespace {

// At most this much goes to the descriptor in one write: a pipe with room for one more
// page takes it without blocking.
constexpr std::size_t kChunk = 4096;

std::size_t FormatDropped(char* out, std::size_t size, uint64_t count) {
  int n = std::snprintf(out, size, "log: %" PRIu64 " lines dropped (standard output did not take them)\n",
                        count);
  return n > 0 ? std::min(static_cast<std::size_t>(n), size - 1) : 0;
}

}  // namespace

void StreamLineSink::Line(std::string_view text) { out_ << text << std::endl; }

HeadlessLog::HeadlessLog(int fd, std::size_t capacity)
    : fd_(fd), ring_(std::max<std::size_t>(capacity, 256)) {
  wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  writer_ = std::thread([this] { Run(); });
}

HeadlessLog::~HeadlessLog() {
  Finish(std::chrono::seconds(5));
  if (wake_ >= 0) ::close(wake_);
}

void HeadlessLog::Append(std::string_view bytes) {
  std::size_t tail = (head_ + size_) % ring_.size();
  for (char c : bytes) {
    ring_[tail] = c;
    tail = tail + 1 == ring_.size() ? 0 : tail + 1;
  }
  size_ += bytes.size();
}

void HeadlessLog::Line(std::string_view text) {
  text = text.substr(0, kMaxLine);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) return;
    std::size_t need = text.size() + 1;
    char notice[128];
    std::size_t noticeSize = 0;
    if (unreported_ > 0) {
      noticeSize = FormatDropped(notice, sizeof notice, unreported_);
      need += noticeSize;
    }
    if (need > Free()) {
      ++unreported_;
      ++dropped_;
      return;
    }
    if (noticeSize > 0) {
      Append({notice, noticeSize});
      unreported_ = 0;
    }
    Append(text);
    Append("\n");
  }
  work_.notify_one();
}

uint64_t HeadlessLog::DroppedLines() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return dropped_;
}

void HeadlessLog::Finish(std::chrono::milliseconds grace) {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    stopping_ = true;
    work_.notify_one();
    // A reader that takes nothing more would keep the program from ending.
    if (!done_.wait_for(lock, grace, [this] { return finished_; })) {
      const uint64_t one = 1;
      (void)!::write(wake_, &one, sizeof one);
    }
  }
  if (writer_.joinable()) writer_.join();
}

void HeadlessLog::Run() {
  pthread_setname_np(pthread_self(), "qzt-log");
  // A reader that went away gives EPIPE here instead of ending the program.
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

  char chunk[kChunk];
  for (;;) {
    std::size_t n = 0;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      work_.wait(lock, [this] { return size_ > 0 || unreported_ > 0 || stopping_; });
      if (size_ > 0) {
        n = std::min(size_, sizeof chunk);
        for (std::size_t i = 0; i < n; ++i) chunk[i] = ring_[(head_ + i) % ring_.size()];
        head_ = (head_ + n) % ring_.size();
        size_ -= n;
      } else if (unreported_ > 0) {
        n = FormatDropped(chunk, sizeof chunk, unreported_);
        unreported_ = 0;
      } else {
        break;  // stopping, and everything is written
      }
    }
    if (!WriteAll(chunk, n)) break;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  finished_ = true;
  done_.notify_all();
}

bool HeadlessLog::WriteAll(const char* data, std::size_t size) {
  while (size > 0) {
    pollfd fds[2] = {{fd_, POLLOUT, 0}, {wake_, POLLIN, 0}};
    int ready = ::poll(fds, wake_ >= 0 ? 2 : 1, -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0 || (fds[1].revents & POLLIN)) return false;
    ssize_t n = ::write(fd_, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
    } else if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
      continue;
    } else {
      return true;  // the reader is gone (or the descriptor broken): the lines go nowhere
    }
  }
  return true;
}

}  // namespace qzt
