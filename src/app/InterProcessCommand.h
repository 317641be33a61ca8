#pragma once
// The three texts other programs may send the running program over the local channel.
#include <ctime>
#include <optional>
#include <string_view>

namespace qzt {

struct InterProcessCommand {
  enum class Kind {
    Ignored,         // matches nothing, or a malformed EXSIM
    SimulateInput,   // "EXSIM" + input index: act as if that contact input closed
    Blackout,        // exactly "BLKOUT"
    DebugTimeOff,    // "DEBUG_TIME" with nothing (or nothing valid) after it
    DebugTimeSet,    // "DEBUG_TIME" + a local date and time
  };
  Kind kind = Kind::Ignored;
  int inputIndex = -1;     // SimulateInput
  std::time_t moment = 0;  // DebugTimeSet, local time converted to seconds since the epoch
};

// Recognises "EXSIM" and "DEBUG_TIME" in any case, "BLKOUT" only as written.
// A DEBUG_TIME value is "YYYY/MM/DD HH:MM:SS" (or with '-' in the date, or without the
// seconds, or a date alone, meaning midnight).
InterProcessCommand ParseInterProcessCommand(std::string_view text);

// Parses a local date and time in the forms above; nullopt when it is not one.
std::optional<std::time_t> ParseLocalDateTime(std::string_view text);

}  // namespace qzt
