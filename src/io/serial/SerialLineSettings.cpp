#include "io/serial/SerialLineSettings.h"

#include <sys/ioctl.h>

#include <cstring>

namespace qzt {
namespace {

struct SpeedCode {
  int Code;
  int Bits;
  speed_t Speed;
};

constexpr SpeedCode kSpeeds[] = {
    {7, 1200, B1200},   {9, 2400, B2400},   {10, 4800, B4800},   {12, 9600, B9600},
    {13, 19200, B19200}, {14, 38400, B38400}, {15, 57600, B57600}, {16, 115200, B115200},
};

const SpeedCode* FindSpeed(int code) {
  for (const SpeedCode& s : kSpeeds)
    if (s.Code == code) return &s;
  return nullptr;
}

}  // namespace

int SerialSpeedOf(int paramA) {
  const SpeedCode* s = FindSpeed(paramA);
  return s ? s->Bits : 0;
}

bool MakeLineSettings(int paramA, int paramB, termios& t) {
  const SpeedCode* speed = FindSpeed(paramA);
  if (!speed) return false;
  const int parity = paramB & kComParityMask;
  if (parity != kComParityNone && parity != kComParityOdd && parity != kComParityEven)
    return false;
  std::memset(&t, 0, sizeof t);
  cfmakeraw(&t);
  static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
  t.c_cflag &= ~(CSIZE | CSTOPB | PARENB | PARODD | CRTSCTS);
  t.c_cflag |= kSizes[paramB & kComDataBitsMask] | CREAD | CLOCAL;
  if (paramB & kComTwoStopBits) t.c_cflag |= CSTOPB;
  if (parity == kComParityOdd) t.c_cflag |= PARENB | PARODD;
  if (parity == kComParityEven) t.c_cflag |= PARENB;
  t.c_iflag &= ~(IXON | IXOFF | IXANY);
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  cfsetispeed(&t, speed->Speed);
  cfsetospeed(&t, speed->Speed);
  return true;
}

int LineStatusFromModemBits(int tiocm) {
  int status = 0;
  if (tiocm & TIOCM_CTS) status |= kLineCts;
  if (tiocm & TIOCM_DSR) status |= kLineDsr;
  if (tiocm & TIOCM_RI) status |= kLineRing;
  if (tiocm & TIOCM_CD) status |= kLineCarrier;
  return status;
}

int ModemBitsWithControl(int tiocm, int control) {
  tiocm &= ~(TIOCM_DTR | TIOCM_RTS);
  if (control & kControlDtr) tiocm |= TIOCM_DTR;
  if (control & kControlRts) tiocm |= TIOCM_RTS;
  return tiocm;
}

}  // namespace qzt
