/*
 * Maps session ids to their last use; Open and Touch drop expired entries before anything else, so
 * an expired id cannot be renewed.
 */
#include "web/SessionStore.h"

#include <sodium.h>

#include <algorithm>
#include <cstdint>

namespace qzt {

std::string SessionStore::Open(Clock::time_point now) {
  DropExpired(now);
  if (lastUse_.size() >= kMaxSessions) {
    auto oldest = std::min_element(lastUse_.begin(), lastUse_.end(),
                                   [](const auto& a, const auto& b) { return a.second < b.second; });
    // Room is made before the insert, so the map does not grow past 64.
    lastUse_.erase(oldest);
  }
  // An empty id tells the caller that no session was stored.
  if (sodium_init() < 0) return {};
  std::uint8_t bytes[32];
  randombytes_buf(bytes, sizeof bytes);
  static const char digits[] = "0123456789abcdef";
  std::string id;
  for (std::uint8_t b : bytes) {
    // High half first: the byte 0x3f becomes "3f".
    id += digits[b >> 4];
    id += digits[b & 15];
  }
  lastUse_[id] = now;
  return id;
}

bool SessionStore::Touch(const std::string& id, Clock::time_point now) {
  DropExpired(now);
  auto it = lastUse_.find(id);
  if (it == lastUse_.end()) return false;
  it->second = now;
  return true;
}

void SessionStore::Close(const std::string& id) { lastUse_.erase(id); }

void SessionStore::DropExpired(Clock::time_point now) {
  std::erase_if(lastUse_, [&](const auto& entry) { return now - entry.second >= kIdleLifetime; });
}

}  // namespace qzt
