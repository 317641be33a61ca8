#include "app/osc/OscCommands.h"

#include <cmath>
#include <limits>

#include "app/RemoteEvent.h"
#include "engine/CueActions.h"
#include "util/TextFormat.h"

namespace qzt {
namespace {

constexpr std::size_t kPrefixLength = 9;  // "/morvath/"
constexpr const char* kCurves = "NACSO";

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

// Characters of a UTF-8 text (a Japanese letter is one character, as the sender typed it).
std::size_t CharacterCount(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// The sender's address as the status line and the log show it: control characters would
// start lines of their own in the log, so they are shown as '?'.
std::string Printable(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return text;
}

// A letter argument: exactly one character, in upper case; 0 when it is not one character.
char Letter(const std::string& s) { return CharacterCount(s) == 1 ? Upper(s[0]) : 0; }

bool OneOf(char c, const char* letters) {
  for (const char* p = letters; *p; ++p)
    if (*p == c) return true;
  return false;
}

// Seconds to engine ticks, rounded. A sender's NaN or huge value never reaches the integer
// conversion (which would be undefined): it is held to what the int range can carry.
int SecondsToTicks(float seconds) {
  double ticks = std::trunc(static_cast<double>(seconds) * kTicksPerSecond + 0.5);
  if (std::isnan(ticks)) return 0;
  if (ticks > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (ticks < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(ticks);
}

std::string CueLabel(uint32_t tenths) {
  return tenths % 10 != 0 ? StrPrintf("%4u.%1u", tenths / 10, tenths % 10)
                          : StrPrintf("%4u. ", tenths / 10);
}

// How many of the `count` values from ints[from] on are levels (0..255) before the first that is none.
int ValidLevels(const OscMessage& m, int from, int count) {
  for (int k = 0; k < count; ++k) {
    const int32_t level = m.Int(from + k);
    if (level < 0 || level > 255) return k;
  }
  return count;
}

// One remote level; false (nothing written) for a value that is no level.
bool WriteLevel(Composition& parts, int channel, int32_t level) {
  if (level < 0 || level > 255) return false;
  const uint8_t byte = static_cast<uint8_t>(level);
  parts.WriteRemoteLevels(channel, &byte, 1);
  return true;
}

}  // namespace

std::string OscCommands::OscServerUDPRead(const uint8_t* bytes, std::size_t length) {
  if (!message_.OscParse(bytes, length)) return message_.ErrorText();
  const std::string& address = message_.Address();
  if (address.size() < kPrefixLength ||
      !EqualsNoCase(std::string_view(address).substr(0, kPrefixLength), "/morvath/"))
    return {};
  const std::string rest = address.substr(kPrefixLength);
  std::string echo = "OSC: " + Printable(rest) + " ";

  const char* error = nullptr;
  const std::string_view head = std::string_view(rest).substr(0, 4);
  if (EqualsNoCase(head, "scn/"))
    error = Scene(rest.substr(4), echo);
  else if (EqualsNoCase(head, "chs/"))
    error = Chase(rest.substr(4), echo);
  else if (rest == "cue")
    error = Cue(false, echo);
  else if (rest == "trg")
    error = Cue(true, echo);
  else if (rest == "ext")
    error = ExternalEvent(echo);
  else if (rest == "blackout")
    t_.engine.Blackout();
  else if (rest == "out")
    error = Out(echo);
  else if (rest == "fill")
    error = Fill(echo);
  else
    error = kOscUnknownAddress;

  if (error) echo += std::string(" ERR:") + error;
  queue_.Post([this, echo = std::move(echo)] { steps_.ShowEcho(echo); });
  return {};
}

const char* OscCommands::Scene(const std::string& partText, std::string& echo) {
  const OscMessage& m = message_;
  const char part = Letter(partText);
  if (!OneOf(part, "ABCDE") || part == 0) return kOscBadPart;
  if (m.FloatCount() < 1 || m.StringCount() < 1) return kOscMissing;
  const char curve = Letter(m.String(0));
  if (curve == 0) return kOscBadParameter;
  if (!OneOf(curve, kCurves)) return kOscBadCurve;

  int slots[3] = {-1, -1, -1};
  const int given = m.IntCount() < 3 ? m.IntCount() : 3;
  t_.engine.WithLock([&](Composition&) {
    for (int k = 0; k < given; ++k) {
      const int number = m.Int(k);
      slots[k] = (number >= 1 && number <= kSceneNumberMax) ? t_.data.FindScene(number) : -1;
    }
  });
  t_.engine.StartScene(part, slots[0], slots[1], slots[2], SecondsToTicks(m.Float(0)), curve);
  for (int k = 0; k < given; ++k)
    if (slots[k] >= 0) echo += StrPrintf(k == 0 ? "%d" : " %d", m.Int(k));
  return nullptr;
}

const char* OscCommands::Chase(const std::string& partText, std::string& echo) {
  const OscMessage& m = message_;
  const char part = Letter(partText);
  // The part count, not the setting: the settings dialog changes both on the main thread,
  // the count under the engine lock.
  const int partCount = t_.engine.WithLock([](Composition& c) { return c.ChasePartCount(); });
  const char* parts = partCount > 3 ? "ABCDE" : "ABC";
  if (part == 0 || !OneOf(part, parts)) return kOscBadPart;
  if (m.FloatCount() < 1 || m.StringCount() < 1) return kOscMissing;
  const char partCurve = Letter(m.String(0));
  if (partCurve == 0 || !OneOf(partCurve, kCurves)) return kOscBadCurve;
  const int partFade = SecondsToTicks(m.Float(0));

  if (m.IntCount() == 0 || m.Int(0) == 0) {
    t_.engine.StartChase(part, -1, partFade, partCurve, 1, 0, 'N', 0);
    echo += "-";
    return nullptr;
  }
  const int32_t chase = m.Int(0);
  if (m.FloatCount() < 3) return kOscMissing;
  const int stepTicks = SecondsToTicks(m.Float(1));
  const int crossTicks = SecondsToTicks(m.Float(2));

  char stepCurve = 'N';
  if (m.StringCount() >= 2) {
    stepCurve = Letter(m.String(1));
    if (stepCurve == 0 || !OneOf(stepCurve, kCurves)) return kOscBadCurve;
  }
  int32_t mode = 0;
  if (m.StringCount() >= 3) {
    switch (Letter(m.String(2))) {
      case 'F': break;
      case 'B': mode |= ChaseReverse; break;
      case 'R': mode |= ChaseRandom; break;
      default: return kOscBadParameter;
    }
  }
  if (m.StringCount() == 4) {
    switch (Letter(m.String(3))) {
      case 'L': break;
      case 'S': mode |= ChaseOnce; break;
      case 'K': mode |= ChaseHold; break;
      default: return kOscBadParameter;
    }
  }
  // A chase number outside the table plays as an empty chase (the composition checks it).
  t_.engine.StartChase(part, chase - 1, partFade, partCurve, stepTicks, crossTicks, stepCurve,
                       mode);
  echo += StrPrintf("%u", static_cast<unsigned>(chase));
  return nullptr;
}

const char* OscCommands::Cue(bool trigger, std::string& echo) {
  const OscMessage& m = message_;
  int64_t cueNumber = 0;
  if (m.IntCount() == 2) {
    cueNumber = m.Int(1);
  } else if (m.IntCount() == 1 && m.FloatCount() == 1) {
    const float f = m.Float(0);
    // Out of every cue's range (or no number at all): no cue carries it.
    cueNumber = (f > -1e9f && f < 1e9f) ? static_cast<int64_t>(std::trunc(f)) : -1;
  } else {
    return kOscBadParameter;
  }
  const int32_t programNumber = m.Int(0);
  if (programNumber < 1 || programNumber > kCuePrograms) return kOscBadParameter;
  const int program = programNumber - 1;

  const int64_t tenths = cueNumber * 10;
  int index = -1, last = -1;
  bool retarget = false;
  t_.engine.WithLock([&](Composition&) {
    if (tenths < 0 || tenths > std::numeric_limits<uint32_t>::max()) return;
    // Only the used cues count; lines past the program's end may still carry numbers.
    last = t_.runner.CueCountOf(program) - 1;
    index = t_.runner.FindCue(program, static_cast<uint32_t>(tenths));
    if (index > last) index = -1;
    if (index < 0 || !trigger) return;
    // A started trigger run of this program is moved to the cue; Enter then fires it.
    CueRunnerState& s = t_.runner.State();
    if (t_.runner.IsOpen() && s.Program == program && s.Clock == ClockTrigger && s.Started) {
      s.TopCue = index;
      s.EndCue = last;
      s.Mode = 0;
      s.NextCue = t_.runner.NextPlayable(program, index);
      retarget = true;
    }
  });
  if (index < 0) return kOscNoSuchCue;

  if (!trigger) {
    t_.engine.FireCue(program, index);
  } else if (retarget) {
    queue_.Post([this] { steps_.PressEnterOnRunScreen(); });
  } else {
    QueueTriggerRun(program, index, last);
  }
  echo += StrPrintf("%d ", programNumber) + CueLabel(static_cast<uint32_t>(tenths));
  return nullptr;
}

void OscCommands::QueueTriggerRun(int program, int top, int end) {
  // Whether a run screen is open is decided on the main thread, when the steps run: a
  // datagram that arrives while earlier steps wait sees the screens as they will be.
  queue_.Post([this, program, top, end] {
    const bool wasOpen = t_.engine.WithLock([&](Composition&) { return t_.runner.IsOpen(); });
    if (wasOpen) steps_.CloseRunScreen();
    steps_.OpenTriggerRun(program, top, end);
    if (wasOpen) steps_.PressEnterOnRunScreen();
  });
}

const char* OscCommands::ExternalEvent(std::string& echo) {
  const OscMessage& m = message_;
  if (m.IntCount() < 1) return kOscMissing;
  const int32_t n = m.Int(0);
  // The input mode is part of the ENV record, which a data-set load replaces under the lock.
  const bool numbered = t_.engine.WithLock([&](Composition&) { return t_.env.Env.ExtInputs != 0; });
  const int inputs = numbered ? kContactInputNumbers : kContactInputs;
  if (n < 1 || n > inputs) return kOscBadParameter;
  echo += StrPrintf("%d", n);
  if (!t_.mailbox.AcceptInputs.load()) {
    echo += " (disable)";
    return nullptr;
  }
  TriggerExternalEvent(t_.engine, t_.data, t_.mailbox, n);
  return nullptr;
}

const char* OscCommands::Out(std::string& echo) {
  const OscMessage& m = message_;
  if (m.IntCount() < 2) return kOscMissing;
  const int32_t start = m.Int(0);
  // A negative start channel would address levels before channel 1.
  if (start < 0 || start > kChannels) return kOscBadChannel;
  echo += StrPrintf("%d ", start);
  const int count = m.IntCount() - 1;
  for (int k = 0; k < count; ++k) echo += StrPrintf(" %d", m.Int(1 + k));
  // Channel by channel: the first bad level stops the writing, the channels written before
  // it keep their new levels.
  const bool allGood = ValidLevels(m, 1, count) == count;
  t_.engine.WithLock([&](Composition& parts) {
    if (start == 0) {
      // The list repeats over the whole universe.
      for (int ch = 0; ch < kChannels; ++ch)
        if (!WriteLevel(parts, ch, m.Int(1 + ch % count))) return;
    } else {
      for (int k = 0; k < count && start - 1 + k < kChannels; ++k)
        if (!WriteLevel(parts, start - 1 + k, m.Int(1 + k))) return;
    }
  });
  return allGood ? nullptr : kOscBadLevel;
}

const char* OscCommands::Fill(std::string& echo) {
  const OscMessage& m = message_;
  if (m.IntCount() < 3) return kOscMissing;
  const int32_t first = m.Int(0), last = m.Int(1);
  if (first < 1 || first > kChannels) return kOscBadChannel;
  if (last < 1 || last > kChannels) return kOscBadChannel;
  if (first > last) return kOscBadRange;
  echo += StrPrintf("%d～%d ", first, last);
  const int count = m.IntCount() - 2;
  for (int k = 0; k < count; ++k) echo += StrPrintf(" %d", m.Int(2 + k));
  const bool allGood = ValidLevels(m, 2, count) == count;
  t_.engine.WithLock([&](Composition& parts) {
    for (int ch = first - 1; ch <= last - 1; ++ch)
      if (!WriteLevel(parts, ch, m.Int(2 + (ch - first + 1) % count))) return;
  });
  return allGood ? nullptr : kOscBadLevel;
}

}  // namespace qzt
