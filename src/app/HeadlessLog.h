#pragma once
// The headless program's log: one line per event on a descriptor (standard output), written
// by its own thread ("qzt-log") so that a reader that stops reading (a full pipe, a stalled
// terminal) never holds up the caller, be it the main tick or a step taken under the engine
// lock. Lines wait in a fixed buffer; what does not fit is dropped and counted, and the
// count is written as a line of its own ("log: N lines dropped ...") once there is room
// again, in its place among the lines.
//
// For the journal: lines of the same cause (the same text, or a cause the caller names,
// such as a status panel) are written at most once a second; the latest of those held back
// follows when its second is over, so the last state always reaches the log. When standard
// output is the journal, each line starts with its syslog priority ("<3>", "<4>", "<6>").
// Control characters never reach the descriptor (no colour codes, one line per line).
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

namespace qzt {

// Syslog priorities of the lines.
enum class LogLevel : uint8_t { Error = 3, Warning = 4, Info = 6 };

// Where the headless host's lines go.
class LineSink {
 public:
  virtual ~LineSink() = default;
  // One line, without its newline. `cause` groups lines that report the same thing (empty:
  // the text itself).
  virtual void Line(std::string_view text, LogLevel level = LogLevel::Info,
                    std::string_view cause = {}) = 0;
};

// Straight into a stream, on the caller's thread (tests read it back at once).
class StreamLineSink final : public LineSink {
 public:
  explicit StreamLineSink(std::ostream& out) : out_(out) {}
  void Line(std::string_view text, LogLevel level = LogLevel::Info,
            std::string_view cause = {}) override;

 private:
  std::ostream& out_;
};

// True when `fd` is the stream that systemd connected to the journal: `journalStream` (the
// value of JOURNAL_STREAM, may be null) names its device and inode as "DEV:INODE". A
// variable inherited by a program whose output goes elsewhere does not count.
bool IsJournalStream(int fd, const char* journalStream);

struct HeadlessLogOptions {
  using Clock = std::chrono::steady_clock;
  bool journal = false;  // each line starts with its syslog priority
  std::chrono::milliseconds repeatGap{1000};  // least time between two lines of one cause
  std::function<Clock::time_point()> now;      // empty: the steady clock (tests step their own)
};

class HeadlessLog final : public LineSink {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::size_t kDefaultCapacity = 64 * 1024;
  static constexpr std::size_t kMaxLine = 2048;  // longer lines are cut
  static constexpr std::size_t kCauses = 32;     // causes remembered for the once-a-second rule

  // Writes to `fd` (not taken over); the buffer holds `capacity` bytes of lines.
  explicit HeadlessLog(int fd, std::size_t capacity = kDefaultCapacity,
                       HeadlessLogOptions options = {});
  ~HeadlessLog() override;
  HeadlessLog(const HeadlessLog&) = delete;
  HeadlessLog& operator=(const HeadlessLog&) = delete;

  // Never blocks on the descriptor and never allocates.
  void Line(std::string_view text, LogLevel level = LogLevel::Info,
            std::string_view cause = {}) override;

  // Takes no more lines, writes out what waits as long as the descriptor takes it within
  // `grace`, and ends the writer. Called by the destructor when not called before.
  void Finish(std::chrono::milliseconds grace);

  // Lines dropped since the start.
  uint64_t DroppedLines() const;

 private:
  // The last line written for one cause, and the latest one held back since.
  struct CauseSlot {
    uint64_t key = 0;
    bool used = false;
    Clock::time_point written{};
    int held = 0;  // lines held back since `written`; only the latest is kept
    LogLevel heldLevel = LogLevel::Info;
    std::size_t heldSize = 0;
    std::array<char, kMaxLine> heldText{};
  };

  void Run();
  bool WriteAll(const char* data, std::size_t size);
  Clock::time_point Now() const { return options_.now ? options_.now() : Clock::now(); }
  // Under mutex_: one line with its priority, or counted as dropped when it does not fit.
  void AppendLine(LogLevel level, std::string_view text, int moreHeld);
  void Append(std::string_view bytes);           // under mutex_, with room checked
  void AppendPrintable(std::string_view text);   // the same, control characters as blanks
  CauseSlot& SlotFor(uint64_t key, Clock::time_point now);  // under mutex_
  void ReleaseHeld(Clock::time_point now, bool all);        // under mutex_
  std::optional<Clock::time_point> NextRelease() const;     // under mutex_
  std::size_t Free() const { return ring_.size() - size_; }

  const int fd_;
  const HeadlessLogOptions options_;
  std::vector<CauseSlot> causes_;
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
