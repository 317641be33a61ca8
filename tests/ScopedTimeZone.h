#pragma once
// Sets the process's local time zone (TZ) for the life of the object and restores the one
// before. POSIX zone strings ("JST-9", "UTC0", "GMT0BST,M3.5.0/1,M10.5.0") need no zone
// database on the machine.
#include <stdlib.h>
#include <time.h>

#include <optional>
#include <string>

namespace qzt {

// Japan, where the shows' sun times have always been computed.
inline constexpr const char* kJapanZone = "JST-9";

class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    if (const char* old = ::getenv("TZ")) old_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~ScopedTimeZone() {
    if (old_)
      ::setenv("TZ", old_->c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  std::optional<std::string> old_;
};

}  // namespace qzt
