// The serial port layer on pseudo-terminals: line settings, the bytes of device cues, port
// probing and counting, a device that stops reading, and discarding received data.
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <array>
#include <condition_variable>
#include <fstream>
#include <future>
#include <memory>
#include <thread>

#include "PseudoTerminal.h"
#include "engine/Composition.h"
#include "engine/CueActions.h"
#include "io/serial/SerialLineSettings.h"
#include "io/serial/SerialPortSet.h"
#include "showdata/ShowData.h"

namespace qzt::testkit {
namespace {

using Bytes = std::vector<uint8_t>;
// Takes the text up to its terminating NUL when given a literal, so expected bytes that contain
// 0x00 have to be spelled out as a byte list instead.
Bytes BytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

// The two code arrays handed to ReopenSerialPorts, indexed by port number minus one. An A of -1
// leaves a port disabled, and a B of 3 means 8 data bits, no parity and one stop bit. A test
// enables port 3, for example, by setting A[2].
struct Codes {
  int16_t A[kSerialPorts] = {-1, -1, -1, -1, -1, -1, -1, -1};
  int16_t B[kSerialPorts] = {3, 3, 3, 3, 3, 3, 3, 3};
};

// Runs each pair of codes through MakeLineSettings and reads the result back with the termios
// accessors. Code a picks the speed, code b the character format.
TEST(SerialLineSettingsTest, CodesBecomeTerminalSettings) {
  struct Case {
    int a, b;
    speed_t speed;
    tcflag_t size;
    bool twoStop, parity, odd;
  };
  // The rows show how b is built: the low two bits give the data bits (3 for 8, 2 for 7), 0x04
  // adds the second stop bit, 0x08 turns parity on and 0x10 makes it even. So 0x1F = 0x10 + 0x08 +
  // 0x04 + 3 is 8 data bits, even parity, two stop bits, while 0x0B without the 0x10 is odd
  // parity.
  const Case cases[] = {
      {7, 3, B1200, CS8, false, false, false},    {9, 0x1B, B2400, CS8, false, true, false},
      {10, 0x0B, B4800, CS8, false, true, true},  {12, 3, B9600, CS8, false, false, false},
      {13, 0x1F, B19200, CS8, true, true, false}, {14, 0x07, B38400, CS8, true, false, false},
      {15, 2, B57600, CS7, false, false, false},  {16, 3, B115200, CS8, false, false, false},
  };
  for (const Case& c : cases) {
    termios t{};
    ASSERT_TRUE(MakeLineSettings(c.a, c.b, t)) << c.a;
    EXPECT_EQ(cfgetospeed(&t), c.speed) << c.a;
    EXPECT_EQ(cfgetispeed(&t), c.speed) << c.a;
    EXPECT_EQ(t.c_cflag & CSIZE, c.size) << c.a;
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.twoStop) << c.a;
    EXPECT_EQ((t.c_cflag & PARENB) != 0, c.parity) << c.a;
    EXPECT_EQ((t.c_cflag & PARODD) != 0, c.odd) << c.a;
    EXPECT_EQ(t.c_lflag & (ECHO | ICANON), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u) << "bytes go out untranslated";
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF), 0u);
  }
  termios t{};
  EXPECT_FALSE(MakeLineSettings(-1, 3, t));
  EXPECT_FALSE(MakeLineSettings(11, 3, t)) << "not a speed of the table";
  // 0x10 asks for even parity without the 0x08 that turns parity on, and this combination is
  // refused.
  EXPECT_FALSE(MakeLineSettings(12, 0x10, t)) << "not a parity of the table";
}

// UntakenLineSetting compares the settings asked for with those read back and names what was
// wanted but is missing; an empty text means that everything was taken.
TEST(SerialLineSettingsTest, WhatTheDeviceDidNotTakeIsNamed) {
  termios wanted{};
  ASSERT_TRUE(MakeLineSettings(13, 0x1F, wanted));  // 19200, even parity, two stop bits
  struct Case {
    void (*change)(termios&);
    const char* missed;
  };
  // Input and output speed are altered separately, because a difference in either one has to be
  // reported. With PARODD set, parity is still on but of the wrong kind, so the text is again
  // "even parity". Several differences are joined by a comma, parity before data bits.
  const Case cases[] = {
      {[](termios&) {}, ""},
      {[](termios& t) { cfsetospeed(&t, B9600); }, "speed 19200 (the device runs at 9600)"},
      {[](termios& t) { cfsetispeed(&t, B9600); }, "speed 19200 (the device runs at 9600)"},
      {[](termios& t) { t.c_cflag &= ~PARENB; }, "even parity"},
      {[](termios& t) { t.c_cflag |= PARODD; }, "even parity"},
      {[](termios& t) { t.c_cflag &= ~CSTOPB; }, "two stop bits"},
      {[](termios& t) { t.c_cflag = (t.c_cflag & ~(CSIZE | PARENB)) | CS7; },
       "even parity, 8 data bits"},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh copy, so one change does not carry over into the next.
    termios got = wanted;
    c.change(got);
    EXPECT_EQ(UntakenLineSetting(wanted, got), c.missed);
  }
  termios none{};
  ASSERT_TRUE(MakeLineSettings(12, 0x02, none));  // 7 data bits, no parity
  termios got = none;
  // The opposite direction: parity that nobody asked for is reported as "no parity", once,
  // although both PARENB and PARODD differ.
  got.c_cflag = (got.c_cflag & ~CSIZE) | CS8 | PARENB | PARODD;
  EXPECT_EQ(UntakenLineSetting(none, got), "no parity, 7 data bits");
}

// Input signals become status bits, and a control value becomes output signals. DTR and RTS are
// outputs, so they add nothing to the status.
TEST(SerialLineSettingsTest, LineSignalsMapBothWays) {
  EXPECT_EQ(LineStatusFromModemBits(TIOCM_DSR), kLineDsr);
  EXPECT_EQ(LineStatusFromModemBits(TIOCM_CTS | TIOCM_CD | TIOCM_RI),
            kLineCts | kLineCarrier | kLineRing);
  EXPECT_EQ(LineStatusFromModemBits(TIOCM_DTR | TIOCM_RTS), 0);
  // Value 2 raises RTS and drops DTR; other modem bits stay.
  EXPECT_EQ(ModemBitsWithControl(TIOCM_DTR | TIOCM_LE, 2), TIOCM_RTS | TIOCM_LE);
  // In the control value, 1 stands for DTR and 2 for RTS, so 3 raises both. A signal whose bit is
  // absent is dropped, as RTS is here.
  EXPECT_EQ(ModemBitsWithControl(TIOCM_RTS, 1), TIOCM_DTR);
  EXPECT_EQ(ModemBitsWithControl(0, 3), TIOCM_DTR | TIOCM_RTS);
}

class SerialPortSetTest : public ::testing::Test {
 protected:
  // Points each port at a path that does not exist, so that a test reaches only the
  // pseudo-terminals it attaches itself and no serial device of the machine.
  SerialPortSetTest() {
    for (int port = 1; port <= kSerialPorts; ++port)
      ports.SetDevicePath(port, "/nonexistent/qzt-tty" + std::to_string(port));
  }
  // Port `port` on a fresh pseudo-terminal.
  PseudoTerminal& Attach(int port) {
    // Attaching the same port again destroys the earlier pseudo-terminal, and references to it
    // then dangle. The new path takes effect at the next ReopenSerialPorts.
    ptys[port - 1] = std::make_unique<PseudoTerminal>();
    ports.SetDevicePath(port, ptys[port - 1]->Path());
    return *ptys[port - 1];
  }

  SerialPortSet ports;
  std::array<std::unique_ptr<PseudoTerminal>, kSerialPorts> ptys;
  Codes codes;
};

// Covers the combinations of enabled and present: port 3 is both, port 5 is present but disabled,
// port 1 is enabled without a device. Only port 3 may open, yet probing has to find port 5 as
// well.
TEST_F(SerialPortSetTest, OpensEnabledPortsWithTheirSettings) {
  PseudoTerminal& three = Attach(3);
  Attach(5);  // there, but disabled
  codes.A[2] = 13;
  codes.B[2] = 0x07;  // two stop bits (a pseudo-terminal refuses parity)
  codes.A[0] = 12;  // enabled, no device
  ports.ReopenSerialPorts(codes.A, codes.B);

  EXPECT_TRUE(ports.IsOpen(3));
  EXPECT_FALSE(ports.IsOpen(5));
  EXPECT_FALSE(ports.IsOpen(1));
  EXPECT_TRUE(ports.PortExists(3));
  EXPECT_TRUE(ports.PortExists(5)) << "a disabled port is probed all the same";
  EXPECT_FALSE(ports.PortExists(1));
  EXPECT_EQ(ports.OpenPortCount(), 1);
  EXPECT_EQ(ports.LastOpenPort(), 3);

  // The pseudo-terminal's master reports the settings of its slave.
  termios t{};
  ASSERT_EQ(::tcgetattr(three.Master(), &t), 0);
  EXPECT_EQ(cfgetospeed(&t), B19200);
  EXPECT_EQ(t.c_cflag & (CSIZE | CSTOPB), CS8 | CSTOPB);
  EXPECT_EQ(t.c_lflag & (ECHO | ICANON), 0u);

  // Only the enabled port that failed is reported, and only once.
  std::vector<std::string> failures = ports.TakeNewFailures();
  ASSERT_EQ(failures.size(), 1u);
  // rfind with position 0 tests for a prefix, so the system's own error wording after the path is
  // left open.
  EXPECT_EQ(failures[0].rfind("COM1: /nonexistent/qzt-tty1: ", 0), 0u) << failures[0];
  // Port 1 fails again in the same way here. A repeated failure must not be queued a second time,
  // so any line that turns up is an error.
  ports.ReopenSerialPorts(codes.A, codes.B);
  for (const std::string& line : ports.TakeNewFailures()) ADD_FAILURE() << line;
  EXPECT_TRUE(ports.IsOpen(3)) << "reopened";

  codes.A[2] = -1;
  ports.ReopenSerialPorts(codes.A, codes.B);
  EXPECT_EQ(ports.OpenPortCount(), 0);
  EXPECT_EQ(ports.LastOpenPort(), 0);
  EXPECT_TRUE(ports.PortExists(3)) << "it was open before the probe";
}

// A pseudo-terminal takes any speed and stop bits but keeps 8 data bits and no parity, and
// says so only when the settings are read back.
TEST_F(SerialPortSetTest, AFormatTheDeviceDoesNotTakeLeavesThePortClosed) {
  struct Case {
    int16_t b;
    const char* missed;
  };
  for (const Case c : {Case{0x1B, "even parity"}, Case{0x0B, "odd parity"},
                       Case{0x02, "7 data bits"}, Case{0x07, nullptr}}) {
    // A new set for each case keeps the failures of one format from mixing with those of the next.
    SerialPortSet set;
    for (int port = 1; port <= kSerialPorts; ++port) set.SetDevicePath(port, "");
    PseudoTerminal device;
    set.SetDevicePath(2, device.Path());
    codes.A[1] = 16;
    codes.B[1] = c.b;
    set.ReopenSerialPorts(codes.A, codes.B);
    EXPECT_EQ(set.IsOpen(2), c.missed == nullptr) << c.b;
    EXPECT_EQ(set.OpenPortCount(), c.missed ? 0 : 1) << c.b;
    const std::vector<std::string> failures = set.TakeNewFailures();
    if (!c.missed) {
      // The message operand is evaluated only when the check fails, and then the list has a first
      // element.
      EXPECT_TRUE(failures.empty()) << failures[0];
      continue;
    }
    ASSERT_EQ(failures.size(), 1u) << c.b;
    EXPECT_EQ(failures[0], "COM2: " + device.Path() + ": the device does not take " + c.missed);
    set.WriteByte(2, 'x');
    EXPECT_TRUE(device.ReadAll(20).empty()) << "nothing goes out on a port that is not open";
  }
}

// Closing a terminal waits until its output has drained; the engine's writes meanwhile find
// the port closed instead of waiting for the close.
TEST_F(SerialPortSetTest, ClosingNeverHoldsThePortAgainstTheEngine) {
  // Two signals fix the order of the threads: closing tells the test that the close has begun, and
  // finishClose lets it end.
  std::promise<void> closing, finishClose;
  std::shared_future<void> release = finishClose.get_future().share();
  bool first = true;
  SerialPortSet slow([&](int fd) {
    // Only the first close reports and waits. A second set_value on the same promise would throw.
    if (std::exchange(first, false)) {
      closing.set_value();
      release.wait();
    }
    ::close(fd);
  });
  for (int port = 1; port <= kSerialPorts; ++port) slow.SetDevicePath(port, "");
  PseudoTerminal device;
  slow.SetDevicePath(1, device.Path());
  codes.A[0] = 12;
  slow.ReopenSerialPorts(codes.A, codes.B);
  ASSERT_TRUE(slow.IsOpen(1));

  std::thread main([&] { slow.CloseSerialPorts(); });
  // The engine's write must start while the close is still held up, otherwise the test would prove
  // nothing.
  closing.get_future().wait();
  auto engine = std::async(std::launch::async, [&] {
    slow.WriteByte(1, 'x');
    return slow.ModemStatus(1);
  });
  // The wait is bounded, so a write stuck behind the close gives a failed check instead of a
  // hanging test.
  const bool engineWent = engine.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  // Has to come before the join and before engine.get(): the closing thread stays in the closer
  // until this is set, and a blocked engine call would stay blocked with it.
  finishClose.set_value();
  main.join();
  EXPECT_TRUE(engineWent) << "the engine's write waited for the device to close";
  EXPECT_EQ(engine.get(), 0);
  EXPECT_FALSE(slow.IsOpen(1));
  EXPECT_TRUE(device.ReadAll(20).empty());
}

TEST_F(SerialPortSetTest, DeviceCuesArriveByteExactOnTheirPort) {
  PseudoTerminal& two = Attach(2);
  PseudoTerminal& four = Attach(4);
  codes.A[1] = 12;
  codes.A[3] = 16;
  ports.ReopenSerialPorts(codes.A, codes.B);
  ASSERT_EQ(ports.OpenPortCount(), 2);

  auto show = std::make_unique<ShowData>();
  Composition parts(*show, 3);
  EngineMailbox mailbox;
  CueDevices devices;
  devices.Serial = &ports;
  CueActions actions(*show, parts, mailbox, devices, "/show/");
  // Puts one cue into the first line of the first list and fires it from there, the way from show
  // data to device.
  auto fire = [&](int16_t type, Bytes param) {
    CueLine& cue = show->Cues.Lines[0][0];
    // Clears the line first, so that no parameter bytes of the previous case remain behind a
    // shorter one.
    cue = CueLine{};
    cue.Type = type;
    std::copy_n(param.begin(), std::min<std::size_t>(param.size(), kCueParamWidth), cue.Param);
    actions.FireCue(0, 0);
  };

  struct Case {
    const char* what;
    int16_t type;
    Bytes param;  // P0 = port index (1 = port 2)
    Bytes expected;
  };
  // The frame number takes the four bytes after the port index. 98765 must come out padded to
  // seven digits, as 0098765.
  Bytes search = {1, 0, 0, 0, 0};
  SetParamU32(search.data() + 1, 98765);
  // The binary cue carries a count, here 4, and then that many raw bytes. 0x00, 0x0A and 0x0D are
  // among them to show that nothing is cut off at a zero or translated as a line end.
  const Case cases[] = {
      {"player stop", CueTypePlayerStop, {1}, BytesOf("SA\r")},
      {"player play", CueTypePlayerPlay, {1}, BytesOf("PL 1VD\r")},
      {"player search", CueTypePlayerSearch, search, BytesOf("0VD SA FR0098765SE\r")},
      {"projector on", CueTypeProjectorOn, {1}, {0x02, 'P', 'O', 'N', 0x03}},
      {"projector off", CueTypeProjectorOff, {1}, {0x02, 'P', 'O', 'F', 0x03}},
      {"XV-S1100", CueTypeXvs1100, {1, 'A', 'B', 'C', '1', '2', '3', '4', '5', '6'},
       BytesOf("\x02>ABCc123456  DC\x03")},
      {"binary", CueTypeSerialBinary, {1, 4, 0x00, 0x0A, 0x0D, 0xFF}, {0x00, 0x0A, 0x0D, 0xFF}},
  };
  for (const Case& c : cases) {
    fire(c.type, c.param);
    EXPECT_EQ(two.ReadAll(), c.expected) << c.what;
  }
  EXPECT_TRUE(four.ReadAll(50).empty());
  // A cue for a port that is not open reaches no device.
  fire(CueTypePlayerPlay, {5});
  // Index 3 is port 4. The read below finds this one command only, so the cue for index 5 has not
  // ended up here either.
  fire(CueTypePlayerPlay, {3});
  EXPECT_EQ(four.ReadAll(), BytesOf("PL 1VD\r"));
  EXPECT_TRUE(two.ReadAll(50).empty());
}

TEST_F(SerialPortSetTest, AStalledDeviceNeverBlocksAWriteAndLosesNoQueuedByte) {
  PseudoTerminal& one = Attach(1);
  codes.A[0] = 16;
  ports.ReopenSerialPorts(codes.A, codes.B);
  ASSERT_TRUE(ports.IsOpen(1));

  // The device reads nothing: the terminal's buffer fills and the rest waits in the queue.
  Bytes sent;
  // Stops at half the queue's capacity, well before bytes would be dropped. The limit of 200000
  // bytes ends the loop if the queue never fills.
  for (int i = 0; sent.size() < 200000 && ports.QueuedBytes(1) < kSerialQueueCapacity / 2; ++i) {
    uint8_t chunk[100];
    // Each byte is its position in the whole stream modulo 256, so a lost or swapped byte shows up
    // in the comparison. In the chunk that starts at 300, the third byte is 302 - 256 = 46.
    for (uint8_t& b : chunk) b = static_cast<uint8_t>(sent.size() + (&b - chunk));
    ports.Write(1, chunk, sizeof chunk);
    sent.insert(sent.end(), chunk, chunk + sizeof chunk);
  }
  // Without a backlog, the rest of the test would not exercise the queue.
  ASSERT_GT(ports.QueuedBytes(1), 0u);
  EXPECT_EQ(ports.DroppedBytes(1), 0u);

  // The device starts reading; the main tick hands the rest on, in order.
  Bytes received;
  // Each read makes room in the terminal's buffer and Service then refills it from the queue. The
  // round limit turns a lost byte into a failed comparison instead of an endless loop.
  for (int i = 0; i < 200 && received.size() < sent.size(); ++i) {
    Bytes part = one.ReadAll(20);
    received.insert(received.end(), part.begin(), part.end());
    ports.Service(false);
  }
  EXPECT_EQ(received, sent);
  EXPECT_EQ(ports.QueuedBytes(1), 0u);

  // Past the queue's capacity the newest bytes are dropped and counted.
  Bytes big(kSerialQueueCapacity * 4, 0x55);
  ports.Write(1, big.data(), big.size());
  ports.Write(1, big.data(), big.size());
  EXPECT_EQ(ports.QueuedBytes(1), kSerialQueueCapacity);
  EXPECT_GT(ports.DroppedBytes(1), 0u);
}

// One thread writes 300 blocks of 10 bytes while this one services the port and reads the device's
// side. Equal contents at the end mean that neither side lost, doubled or reordered bytes.
TEST_F(SerialPortSetTest, EngineWritesAndTheMainTickMeetOnlyAtThePortLock) {
  PseudoTerminal& one = Attach(1);
  codes.A[0] = 16;
  ports.ReopenSerialPorts(codes.A, codes.B);
  Bytes sent;
  for (int i = 0; i < 3000; ++i) sent.push_back(static_cast<uint8_t>(i * 13));
  std::thread engine([&] {
    for (std::size_t i = 0; i < sent.size(); i += 10) ports.Write(1, sent.data() + i, 10);
  });
  Bytes received;
  for (int i = 0; i < 400 && received.size() < sent.size(); ++i) {
    ports.Service(true);  // flushes the queue and drains the input, as the tick does
    Bytes part = one.ReadAll(5);
    received.insert(received.end(), part.begin(), part.end());
  }
  engine.join();
  // Picks up what the last writes left in the terminal after the loop's final read.
  Bytes rest = one.ReadAll(50);
  received.insert(received.end(), rest.begin(), rest.end());
  EXPECT_EQ(received, sent);
}

TEST_F(SerialPortSetTest, ReceivedDataStaysUntilDrained) {
  PseudoTerminal& one = Attach(1);
  PseudoTerminal& two = Attach(2);
  codes.A[0] = 12;
  codes.A[1] = 12;
  ports.ReopenSerialPorts(codes.A, codes.B);
  one.Send("ACK\r");
  two.Send("ERR\r");
  // The bytes may take a moment to reach the slave, so this polls for about 100 ms at least until
  // both four-byte answers are there.
  for (int i = 0; i < 100 && (ports.WaitingInput(1) < 4 || ports.WaitingInput(2) < 4); ++i)
    ::usleep(1000);
  ports.Service(false);
  EXPECT_EQ(ports.WaitingInput(1), 4u) << "without ClearRxData the bytes accumulate";
  // Empties port 2 alone; port 1 keeps its four bytes until Service is called with true.
  ports.DrainSerialInput(2);
  EXPECT_EQ(ports.WaitingInput(2), 0u);
  EXPECT_EQ(ports.WaitingInput(1), 4u);
  ports.Service(true);
  EXPECT_EQ(ports.WaitingInput(1), 0u);
}

TEST_F(SerialPortSetTest, TheSystemConsoleIsNeverOpened) {
  std::ifstream consoles("/proc/consoles");
  std::string line;
  // Also skips where the list cannot be opened, since getline then fails.
  if (!std::getline(consoles, line) || line.empty()) GTEST_SKIP() << "no console listed";
  // The device name is the line's text up to the first space, so a line starting with "ttyS0 "
  // gives /dev/ttyS0.
  const std::string console = "/dev/" + line.substr(0, line.find(' '));
  ports.SetDevicePath(1, console);
  codes.A[0] = 12;
  ports.ReopenSerialPorts(codes.A, codes.B);
  EXPECT_FALSE(ports.IsOpen(1));
  // The console counts as absent, not merely as closed, and LastError gives the reason.
  EXPECT_FALSE(ports.PortExists(1));
  EXPECT_NE(ports.LastError(1).find("system console"), std::string::npos) << ports.LastError(1);
}

TEST_F(SerialPortSetTest, ClosedPortsTakeNothing) {
  PseudoTerminal& one = Attach(1);
  codes.A[0] = 12;
  ports.ReopenSerialPorts(codes.A, codes.B);
  ports.CloseSerialPorts();
  EXPECT_FALSE(ports.IsOpen(1));
  EXPECT_EQ(ports.OpenPortCount(), 0);
  ports.WriteByte(1, 'x');
  // Ports are numbered from 1, so 0 has to be turned away before it is used as an index.
  ports.Write(0, reinterpret_cast<const uint8_t*>("y"), 1);
  ports.Write(9, reinterpret_cast<const uint8_t*>("y"), 1);
  EXPECT_EQ(ports.ModemStatus(1), 0);
  EXPECT_TRUE(one.ReadAll(50).empty());
}

}  // namespace
}  // namespace qzt::testkit
