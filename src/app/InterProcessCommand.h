#pragma once
// The texts other programs may send the running program over the local channel.
#include <optional>
#include <string_view>

#include "engine/Calendar.h"

namespace qzt {

struct InterProcessCommand {
  enum class Kind {
    Ignored,           // matches nothing, or a malformed EXSIM
    SimulateInput,     // "EXSIM" + input index: act as if that contact input closed
    Blackout,          // exactly "BLKOUT"
    DebugTimeOff,      // "DEBUG_TIME" with nothing after it
    DebugTimeInvalid,  // "DEBUG_TIME" + a text that is no date and time: switches off as well
    DebugTimeSet,      // "DEBUG_TIME" + a local date and time
    Status,            // "STATUS": a one-line health summary for monitoring, nothing changes
  };
  Kind kind = Kind::Ignored;
  int inputIndex = -1;   // SimulateInput: 0-based, "EXSIM0" is input 1
  LocalDateTime moment;  // DebugTimeSet, as the wall clock of the engine shows it
};

// Recognises "EXSIM" and "DEBUG_TIME" in any case, "BLKOUT" only as written, "STATUS" in
// any case and with nothing after it.
// A DEBUG_TIME value is "YYYY/MM/DD HH:MM:SS" (or with '-' in the date, or without the
// seconds, or a date alone, meaning midnight).
InterProcessCommand ParseInterProcessCommand(std::string_view text);

// Parses a local date and time in the forms above; nullopt when it is not one. The fields
// are taken as written: no time zone is involved, so an hour that a daylight-saving change
// skips or repeats is the hour the engine's clock will show.
std::optional<LocalDateTime> ParseLocalDateTime(std::string_view text);

}  // namespace qzt
