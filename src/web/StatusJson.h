#pragma once
// GET /status.json: the facts of the STATUS line, for a monitor that reads JSON.
#include <cstdint>
#include <string>
#include <string_view>

namespace qzt {

struct WebStatusFacts {
  std::string output;            // "running", "held", "stopped"
  std::uint64_t framesSent = 0;  // ArtDmx sent
  std::uint64_t sendFailures = 0;
  std::string run;               // "none" or "program 1 on internal clock at 00:00:12.3"
  std::string schedule;          // "off", "running, table 1" ...
  std::string devices;           // the devices panel ("NET:OK/ ...")
  std::string outputFlags;       // the output flags panel
  std::string line;              // the whole STATUS line
};

std::string StatusJson(const WebStatusFacts& facts);

// The facts read back from the STATUS line ("STATUS: output running, ArtDmx sent 1234,
// failed 0; run: none; schedule: off; devices: NET:OK/; output: -"). Fields missing from the
// line stay empty or 0; the whole line is kept in `line`.
WebStatusFacts StatusFactsFromLine(std::string_view line);

}  // namespace qzt
