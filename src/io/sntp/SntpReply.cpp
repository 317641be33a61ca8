#include "io/sntp/SntpReply.h"

#include "io/sntp/SntpPacket.h"

namespace qzt {
namespace {

uint64_t BigEndian64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = (v << 8) | p[i];
  return v;
}

// The reference identifier of a kiss-of-death answer is four ASCII letters; whatever else a
// server puts there must not reach the log as raw bytes.
std::string KissCode(const uint8_t* p) {
  std::string code;
  for (int i = 0; i < 4; ++i) code += p[i] >= 0x20 && p[i] < 0x7F ? static_cast<char>(p[i]) : '?';
  while (!code.empty() && p[code.size() - 1] == 0) code.pop_back();  // short codes end in NULs
  return code;
}

}  // namespace

SntpReply CheckSntpReply(const uint8_t* answer, std::size_t length, uint64_t requestTransmit) {
  SntpReply r;
  if (length < kSntpPacketSize) {
    r.reject = SntpReject::TooShort;
    return r;
  }
  const int leap = answer[0] >> 6;
  r.mode = answer[0] & 0x07;
  r.stratum = answer[1];
  if (BigEndian64(answer + 24) != requestTransmit) {
    r.reject = SntpReject::NotOurRequest;
  } else if (r.mode != 4 && r.mode != 5) {
    r.reject = SntpReject::BadMode;
  } else if (r.stratum == 0) {
    // Checked before the leap indicator: a kiss-of-death answer carries 3 there as well, and
    // its code is what tells the operator why.
    r.reject = SntpReject::KissOfDeath;
    r.kissCode = KissCode(answer + 12);
  } else if (leap == 3) {
    r.reject = SntpReject::Unsynchronised;
  } else if (r.stratum > 15) {
    r.reject = SntpReject::BadStratum;
  } else if (BigEndian64(answer + 40) == 0) {
    r.reject = SntpReject::NoTransmitTime;
  } else {
    SntpTransmitTime(answer, length, r.unixMs);
  }
  return r;
}

bool SntpRejectIsForeign(SntpReject reject) {
  return reject == SntpReject::TooShort || reject == SntpReject::NotOurRequest;
}

std::string SntpRejectText(const SntpReply& r) {
  switch (r.reject) {
    case SntpReject::None: return {};
    case SntpReject::TooShort: return "応答が短すぎる";
    case SntpReject::NotOurRequest: return "要求と対応しない応答";
    case SntpReject::BadMode: return "応答のモードが不正 (mode " + std::to_string(r.mode) + ")";
    case SntpReject::KissOfDeath: return "サーバが要求を拒否 (KoD " + r.kissCode + ")";
    case SntpReject::Unsynchronised: return "サーバの時刻が未同期 (LI 3)";
    case SntpReject::BadStratum:
      return "サーバの階層が不正 (stratum " + std::to_string(r.stratum) + ")";
    case SntpReject::NoTransmitTime: return "応答に送信時刻がない";
  }
  return {};
}

}  // namespace qzt
