#pragma once
// Whether a server's answer may set the clock. Pure: the answer's bytes and the transmit
// timestamp of the request in, the verdict, the time and a reason out.
//
// An answer that is shorter than a header or whose originate timestamp is not the request's
// transmit timestamp does not answer this request (a late duplicate, a forged packet): the
// query passes over it and goes on waiting. Any other reject ends the query with its reason.
#include <cstddef>
#include <cstdint>
#include <string>

namespace qzt {

// Each reject has its reason; the order is the order of the checks.
enum class SntpReject : uint8_t {
  None,
  TooShort,        // fewer than 48 bytes
  NotOurRequest,   // originate timestamp differs from the request's transmit timestamp
  BadMode,         // mode neither 4 (server) nor 5 (broadcast)
  KissOfDeath,     // stratum 0: the server tells the client to go away (code in the reference id)
  Unsynchronised,  // leap indicator 3: the server's own clock is not set
  BadStratum,      // stratum above 15
  NoTransmitTime,  // transmit timestamp 0
};
inline constexpr int kSntpRejectKinds = 8;

struct SntpReply {
  SntpReject reject = SntpReject::None;
  int mode = 0;
  int stratum = 0;
  std::string kissCode;  // of a kiss-of-death answer: its four letters, '?' for unprintable bytes
  int64_t unixMs = 0;    // the transmit time of an accepted answer
};

SntpReply CheckSntpReply(const uint8_t* answer, std::size_t length, uint64_t requestTransmit);

// True for the rejects that leave the query waiting for the right answer.
bool SntpRejectIsForeign(SntpReject reject);

// The reason written into the log line, e.g. "サーバが要求を拒否 (KoD RATE)".
std::string SntpRejectText(const SntpReply& reply);

}  // namespace qzt
