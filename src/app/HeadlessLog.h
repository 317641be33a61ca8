#pragma once
// The headless program's log: one line per event on a descriptor (standard output), written
// by its own thread ("qzt-log") so that a reader that stops reading (a full pipe, a stalled
// terminal) never holds up the caller, be it the main tick or a step taken under the engine
// lock. Lines wait in a fixed buffer; what does not fit is dropped and counted, and the
// count is written as a line of its own ("log: N lines dropped ...") once there is room
// again, in its place among the lines.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

namespace qzt {

// Where the headless host's lines go.
class LineSink {
 public:
  virtual ~LineSink() = default;
  // One line, without its newline.
  virtual void Line(std::string_view text) = 0;
};

// Straight into a stream, on the caller's thread (tests read it back at once).
class StreamLineSink final : public LineSink {
 public:
  explicit StreamLineSink(std::ostream& out) : out_(out) {}
  void Line(std::string_view text) override;

 private:
  std::ostream& out_;
};

class HeadlessLog final : public LineSink {
 public:
  static constexpr std::size_t kDefaultCapacity = 64 * 1024;
  static constexpr std::size_t kMaxLine = 2048;  // longer lines are cut

  // Writes to `fd` (not taken over); the buffer holds `capacity` bytes of lines.
  explicit HeadlessLog(int fd, std::size_t capacity = kDefaultCapacity);
  ~HeadlessLog() override;
  HeadlessLog(const HeadlessLog&) = delete;
  HeadlessLog& operator=(const HeadlessLog&) = delete;

  // Never blocks on the descriptor and never allocates.
  void Line(std::string_view text) override;

  // Takes no more lines, writes out what waits as long as the descriptor takes it within
  // `grace`, and ends the writer. Called by the destructor when not called before.
  void Finish(std::chrono::milliseconds grace);

  // Lines dropped since the start.
  uint64_t DroppedLines() const;

 private:
  void Run();
  bool WriteAll(const char* data, std::size_t size);
  void Append(std::string_view bytes);  // under mutex_, with room checked
  std::size_t Free() const { return ring_.size() - size_; }

  const int fd_;
  int wake_ = -1;  // eventfd: tells a writer stuck on the descriptor to give up
  mutable std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable done_;
  std::vector<char> ring_;
  std::size_t head_ = 0;
  std::size_t size_ = 0;
  uint64_t unreported_ = 0;  // dropped since the last "dropped" line
  uint64_t dropped_ = 0;
  bool stopping_ = false;
  bool finished_ = false;
  std::thread writer_;
};

}  // namespace qzt
