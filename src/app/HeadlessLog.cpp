/*
 * Carries log lines from the calling threads to a descriptor through a ring buffer that a single
 * writer thread empties. Line finds the slot of the line's cause under mutex_ and either appends
 * the text to the ring or keeps it in the slot. Run releases held texts that are due, copies a
 * chunk out of the ring under the same mutex and writes it with the mutex released, which is why a
 * stalled descriptor does not stall callers. Finish sets stopping_, lets the writer drain for the
 * grace period, then signals the eventfd, which can reach the writer while it sleeps in poll.
 */
#include "app/HeadlessLog.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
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

// snprintf returns the length it wanted to write, so the result is cut to what really stands in
// `out`. `size` must be at least 1, or `size - 1` would wrap.
std::size_t FormatDropped(char* out, std::size_t size, uint64_t count, bool journal) {
  int n = std::snprintf(out, size, "%slog: %" PRIu64 " lines dropped (standard output did not take them)\n",
                        journal ? "<4>" : "", count);
  return n > 0 ? std::min(static_cast<std::size_t>(n), size - 1) : 0;
}

// FNV-1a: the cause's key, without allocating.
uint64_t CauseKey(std::string_view cause) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : cause) h = (h ^ c) * 1099511628211ull;
  return h;
}

}  // namespace

bool IsJournalStream(int fd, const char* journalStream) {
  if (journalStream == nullptr) return false;
  unsigned long long device = 0, inode = 0;
  char rest = 0;
  // The trailing %c catches leftovers: "8:1234" converts two fields and passes, "8:1234x" converts
  // three and is refused.
  if (std::sscanf(journalStream, "%llu:%llu%c", &device, &inode, &rest) != 2) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  return static_cast<unsigned long long>(st.st_dev) == device &&
         static_cast<unsigned long long>(st.st_ino) == inode;
}

void StreamLineSink::Line(std::string_view text, LogLevel, std::string_view) {
  out_ << text << std::endl;
}

HeadlessLog::HeadlessLog(int fd, std::size_t capacity, HeadlessLogOptions options)
    : fd_(fd), options_(std::move(options)), causes_(kCauses), ring_(std::max<std::size_t>(capacity, 256)) {
  wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  // Started last, because Run uses wake_ and the other members at once.
  writer_ = std::thread([this] { Run(); });
}

HeadlessLog::~HeadlessLog() {
  // The writer polls wake_, so it has to be joined before the descriptor is closed.
  Finish(std::chrono::seconds(5));
  if (wake_ >= 0) ::close(wake_);
}

// The caller must have checked Free(), or unread bytes would be overwritten. With a ring of 256,
// head_ 250 and size_ 4, writing starts at 254 and the third byte lands at index 0.
void HeadlessLog::Append(std::string_view bytes) {
  std::size_t tail = (head_ + size_) % ring_.size();
  for (char c : bytes) {
    ring_[tail] = c;
    tail = tail + 1 == ring_.size() ? 0 : tail + 1;
  }
  size_ += bytes.size();
}

// The whole line goes in or none of it, so its full size is added up before the first byte is
// stored. A 10-byte text for the journal with nothing held needs 3 + 10 + 0 + 1 = 14 bytes, plus
// the notice if drops are still unreported.
void HeadlessLog::AppendLine(LogLevel level, std::string_view text, int moreHeld) {
  char prefix[4] = {'<', static_cast<char>('0' + static_cast<int>(level)), '>', '\0'};
  char suffix[64];
  std::size_t suffixSize = 0;
  if (moreHeld > 0) {
    int n = std::snprintf(suffix, sizeof suffix, " (and %d more like it within 1 s)", moreHeld);
    suffixSize = n > 0 ? std::min(static_cast<std::size_t>(n), sizeof suffix - 1) : 0;
  }
  std::size_t need = (options_.journal ? 3 : 0) + text.size() + suffixSize + 1;
  char notice[128];
  std::size_t noticeSize = 0;
  if (unreported_ > 0) {
    noticeSize = FormatDropped(notice, sizeof notice, unreported_, options_.journal);
    need += noticeSize;
  }
  // A pending notice must fit together with the line, so that it stands ahead of the first line
  // after the gap. If both do not fit, this line joins the count, which is cleared only once the
  // notice is in the ring.
  if (need > Free()) {
    ++unreported_;
    ++dropped_;
    return;
  }
  if (noticeSize > 0) {
    Append({notice, noticeSize});
    unreported_ = 0;
  }
  if (options_.journal) Append({prefix, 3});
  AppendPrintable(text);
  Append({suffix, suffixSize});
  Append("\n");
}

// Finds the slot of a cause or makes one, giving up the slot written longest ago when all are
// taken.
HeadlessLog::CauseSlot& HeadlessLog::SlotFor(uint64_t key, Clock::time_point now) {
  CauseSlot* oldest = &causes_.front();
  for (CauseSlot& slot : causes_) {
    if (slot.used && slot.key == key) return slot;
    // Slots fill from the front and never become unused again, so no match can lie behind the
    // first free one.
    if (!slot.used) {
      oldest = &slot;
      break;
    }
    if (slot.written < oldest->written) oldest = &slot;
  }
  // A cause forgotten to make room: what it held goes out now rather than never.
  if (oldest->used && oldest->held > 0)
    AppendLine(oldest->heldLevel, {oldest->heldText.data(), oldest->heldSize}, oldest->held - 1);
  *oldest = CauseSlot{};
  oldest->used = true;
  oldest->key = key;
  oldest->written = now - options_.repeatGap;  // a new cause is written at once
  return *oldest;
}

void HeadlessLog::AppendPrintable(std::string_view text) {
  // Escape sequences (colours) and line breaks inside a text would not read as one line.
  std::size_t tail = (head_ + size_) % ring_.size();
  for (char c : text) {
    // Where char is signed, bytes of 0x80 and above would be negative and count as control
    // characters, which would blank out UTF-8 text. Each byte is replaced by exactly one, so the
    // size AppendLine worked out still holds.
    const auto byte = static_cast<unsigned char>(c);
    ring_[tail] = byte < 0x20 || byte == 0x7F ? ' ' : c;
    tail = tail + 1 == ring_.size() ? 0 : tail + 1;
  }
  size_ += text.size();
}

void HeadlessLog::Line(std::string_view text, LogLevel level, std::string_view cause) {
  // Cut before anything else, since heldText has room for kMaxLine bytes and the copy below does
  // not check.
  text = text.substr(0, kMaxLine);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) return;
    const Clock::time_point now = Now();
    CauseSlot& slot = SlotFor(CauseKey(cause.empty() ? text : cause), now);
    // With a gap of 1000 ms, lines of one cause at 0, 300 and 600 ms give one line at once and
    // held = 2; at 1000 ms the writer adds the last text with "(and 1 more like it within 1 s)".
    if (now - slot.written < options_.repeatGap) {
      // Too soon after the last line of this cause: kept as the latest, written when its
      // second is over.
      ++slot.held;
      slot.heldLevel = level;
      slot.heldSize = text.size();
      std::copy(text.begin(), text.end(), slot.heldText.begin());
    } else {
      slot.written = now;
      slot.held = 0;
      AppendLine(level, text, 0);
    }
  }
  work_.notify_one();  // a held line changes the writer's next deadline
}

void HeadlessLog::ReleaseHeld(Clock::time_point now, bool all) {
  for (CauseSlot& slot : causes_) {
    if (!slot.used || slot.held == 0) continue;
    if (!all && now - slot.written < options_.repeatGap) continue;
    AppendLine(slot.heldLevel, {slot.heldText.data(), slot.heldSize}, slot.held - 1);
    // The gap starts anew at the release, so a steadily repeating cause keeps to one line per gap.
    slot.written = now;
    slot.held = 0;
  }
}

// No value means that nothing is held, and the writer may sleep without a deadline.
std::optional<HeadlessLog::Clock::time_point> HeadlessLog::NextRelease() const {
  std::optional<Clock::time_point> next;
  for (const CauseSlot& slot : causes_) {
    if (!slot.used || slot.held == 0) continue;
    const Clock::time_point due = slot.written + options_.repeatGap;
    if (!next || due < *next) next = due;
  }
  return next;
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
      // Nobody reads the eventfd back, so it stays readable and every later poll in WriteAll gives
      // up as well.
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
      for (;;) {
        ReleaseHeld(Now(), stopping_);
        if (size_ > 0 || unreported_ > 0 || stopping_) break;
        if (const auto next = NextRelease()) {
          // The release may already be due, or a clock passed in the options may stand still; the
          // 1 ms minimum keeps this loop from spinning.
          work_.wait_for(lock, std::max<Clock::duration>(*next - Now(), std::chrono::milliseconds(1)));
        } else {
          work_.wait(lock);
        }
      }
      if (size_ > 0) {
        n = std::min(size_, sizeof chunk);
        for (std::size_t i = 0; i < n; ++i) chunk[i] = ring_[(head_ + i) % ring_.size()];
        head_ = (head_ + n) % ring_.size();
        size_ -= n;
      } else if (unreported_ > 0) {
        // The ring is empty, so the drops came after all that was buffered and no later line has
        // carried the notice yet.
        n = FormatDropped(chunk, sizeof chunk, unreported_, options_.journal);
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

// False tells Run to stop, after the wake signal or a failed poll. A failed write returns true
// instead, so the writer goes on emptying the ring.
bool HeadlessLog::WriteAll(const char* data, std::size_t size) {
  while (size > 0) {
    // revents starts at 0, so the test of fds[1] also holds when there is no eventfd and only the
    // first entry is polled.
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
