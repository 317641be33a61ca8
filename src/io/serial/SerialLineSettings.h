#pragma once
// The stored speed and character-format codes of a port, and what they mean for termios.
// Pure: codes in, terminal settings out.
#include <termios.h>

#include <cstdint>
#include <string>

namespace qzt {

constexpr int kSerialDisabled = -1;
constexpr int16_t kDefaultComParamA = 12;  // 9600
constexpr int16_t kDefaultComParamB = 3;   // 8 data bits, 1 stop bit, no parity

// ComParamB bits.
constexpr int kComDataBitsMask = 0x03;  // 0 = 5 .. 3 = 8 data bits
constexpr int kComTwoStopBits = 0x04;
constexpr int kComParityMask = 0x38;
constexpr int kComParityNone = 0x00;
constexpr int kComParityOdd = 0x08;
constexpr int kComParityEven = 0x18;

// Bits per second of a speed code; 0 for a code that is none of the table's.
int SerialSpeedOf(int paramA);

// Sets `t` to a raw line (no echo, no translation, no flow control, reads never wait) with
// the speed of `paramA` and the format of `paramB`. False for an unknown speed code or an
// unknown parity.
bool MakeLineSettings(int paramA, int paramB, termios& t);

// What of `wanted` the device did not take, read back as `got` after tcsetattr (which
// succeeds when any one setting was taken): "speed 19200", "even parity", "7 data bits",
// "two stop bits", ...; empty when it took the speed and the whole format.
std::string UntakenLineSetting(const termios& wanted, const termios& got);

// Line-status bits as the device commands read them, and the control-line bits they set.
constexpr int kLineCts = 0x01;
constexpr int kLineDsr = 0x02;
constexpr int kLineRing = 0x04;
constexpr int kLineCarrier = 0x08;
constexpr int kControlDtr = 0x01;
constexpr int kControlRts = 0x02;

// Between the device commands' bits and the TIOCM_* bits of the modem-line ioctls.
int LineStatusFromModemBits(int tiocm);
int ModemBitsWithControl(int tiocm, int control);

}  // namespace qzt
