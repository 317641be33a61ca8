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

std::string SpeedText(speed_t speed) {
  for (const SpeedCode& s : kSpeeds)
    if (s.Speed == speed) return std::to_string(s.Bits);
  return "code " + std::to_string(speed);
}

std::string ParityText(tcflag_t cflag) {
  if (!(cflag & PARENB)) return "no parity";
  return (cflag & PARODD) ? "odd parity" : "even parity";
}

int DataBitsOf(tcflag_t cflag) {
  switch (cflag & CSIZE) {
    case CS5: return 5;
    case CS6: return 6;
    case CS7: return 7;
    default: return 8;
  }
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

std::string UntakenLineSetting(const termios& wanted, const termios& got) {
  std::string missed;
  auto add = [&](const std::string& text) { missed += (missed.empty() ? "" : ", ") + text; };
  const speed_t speed = cfgetospeed(&wanted);
  const speed_t runs = cfgetospeed(&got) != speed ? cfgetospeed(&got) : cfgetispeed(&got);
  if (runs != speed || cfgetispeed(&got) != cfgetispeed(&wanted))
    add("speed " + SpeedText(speed) + " (the device runs at " + SpeedText(runs) + ")");
  if ((got.c_cflag & (PARENB | PARODD)) != (wanted.c_cflag & (PARENB | PARODD)))
    add(ParityText(wanted.c_cflag));
  if ((got.c_cflag & CSIZE) != (wanted.c_cflag & CSIZE))
    add(std::to_string(DataBitsOf(wanted.c_cflag)) + " data bits");
  if ((got.c_cflag & CSTOPB) != (wanted.c_cflag & CSTOPB))
    add((wanted.c_cflag & CSTOPB) ? "two stop bits" : "one stop bit");
  return missed;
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
